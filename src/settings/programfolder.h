#pragma once
// The program's folder holds velda.ini and, by default, the data files. A copy of the program
// keeps them in its own folder (a portable copy) when a velda.ini stands there, or when the
// user can write that folder and it is neither an installed copy's nor part of a build tree;
// otherwise they go to the per-user data folder ($XDG_DATA_HOME/velda, created on first use).
// So a build tree never holds anyone's schedule, and a user who deletes velda.ini to start
// the settings afresh still finds the schedule beside the program.

#include <QString>

// The program's folder; call after the application object exists.
QString programFolder();
// The same for an executable in exeDir.
QString programFolderFor(const QString &exeDir);
// The settings path: the folder with exactly one separator before "velda.ini".
QString settingsPathFor(const QString &folder);
