#include "platform/adapters/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QTranslator *installQtTranslations()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    // "qt_ja" gathers the Japanese catalogues of every Qt module (qtbase_ja, qtmultimedia_ja,
    // ...).
    if (!translator->load(QStringLiteral("qt_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}
