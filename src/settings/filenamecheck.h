#pragma once
// File names from velda.ini, which may have been edited by hand. A name holding a NUL byte
// names no file the system can open: the part before the NUL would be read while the save
// went nowhere. Such a name is refused when the settings are loaded and the default used.

#include "settings/settings.h"

#include <QByteArray>
#include <QList>

struct RefusedFileName
{
    QByteArray key;          // the key in velda.ini, such as DATAFILE
    QByteArray defaultValue; // the name used instead
};

// Replaces every file-name value of s that holds a NUL byte (DATAFILE, TEL-FILE,
// CATEGORYFILE, alarmfile, clockfile) by its default; the keys replaced, in file order.
QList<RefusedFileName> refuseUnusableFileNames(Settings &s);
