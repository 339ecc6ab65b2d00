#pragma once
// The program's folder holds velda.ini and, by default, the data files: the folder of the
// executable when a velda.ini stands there (a portable copy), otherwise the per-user data
// folder ($XDG_DATA_HOME/velda, created on first use). A build tree never holds a schedule.

#include <QString>

// The program's folder; call after the application object exists.
QString programFolder();
// The same for an executable in exeDir.
QString programFolderFor(const QString &exeDir);
// The settings path: the folder with exactly one separator before "velda.ini".
QString settingsPathFor(const QString &folder);
