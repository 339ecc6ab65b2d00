#include "base/cp932.h"
#include "settings/programfolder.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--print-program-folder") == 0) {
        QCoreApplication core(argc, argv);
        std::printf("%s\n", programFolder().toLocal8Bit().constData());
        return 0;
    }
    QApplication app(argc, argv);
    if (!cp932::converterAvailable()) {
        QMessageBox::critical(nullptr, QStringLiteral("VELDA"),
                              QStringLiteral("The code page 932 converter is missing."));
        return 1;
    }
    QLabel placeholder(QStringLiteral("VELDA"));
    placeholder.show();
    return app.exec();
}
