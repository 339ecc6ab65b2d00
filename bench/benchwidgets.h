#pragma once
// What the benchmarks on the real widgets share: their application.

#include "forms/fonts.h"

#include <QApplication>
#include <memory>

namespace bench {

// The application, offscreen unless QT_QPA_PLATFORM names another platform, with the
// program's look. `argc` must outlive it.
inline std::unique_ptr<QApplication> widgetApplication(int &argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QApplication>(argc, argv);
    forms::installLook();
    return app;
}

} // namespace bench
