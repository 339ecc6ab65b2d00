#include "settings/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An installed copy stands in PREFIX/bin beside PREFIX/share with its desktop entry; root may
// write /usr/bin, but it is no place for a schedule.
bool isInstalledCopy(const QDir &exeDir)
{
    return QFileInfo::exists(exeDir.absoluteFilePath(
        QStringLiteral("../share/applications/invalid.velda.Velda.desktop")));
}

// CMake leaves CMakeCache.txt at the top of every build tree (and of a source tree built in
// place); a program built there is run by its developers, whose schedules are not build output.
bool isInBuildTree(const QString &exeDir)
{
    QDir dir(QDir::cleanPath(QDir(exeDir).absolutePath()));
    do {
        if (QFileInfo::exists(dir.filePath(QStringLiteral("CMakeCache.txt"))))
            return true;
    } while (dir.cdUp());
    return false;
}

bool userCanWrite(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

QString settingsPathFor(const QString &folder)
{
    // A folder that ends in a separator (the root folder) gets no second one.
    QString base = folder;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/velda.ini");
}

QString programFolder()
{
    return programFolderFor(QCoreApplication::applicationDirPath());
}

QString programFolderFor(const QString &exeDir)
{
    if (QFileInfo::exists(settingsPathFor(exeDir)))
        return exeDir;
    if (userCanWrite(exeDir) && !isInstalledCopy(QDir(exeDir)) && !isInBuildTree(exeDir))
        return exeDir;
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = QDir::cleanPath(base + QStringLiteral("/velda"));
    // The schedule and the phone book are personal: a folder made here is the user's alone.
    // One that exists keeps its mode.
    QDir().mkpath(base);
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return folder;
}
