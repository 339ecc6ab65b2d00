#pragma once
// The code page 932 bytes of a text written in the test as UTF-8; a text code page 932
// cannot hold is a fault in the test and throws.

#include "base/cp932.h"

#include <QByteArray>
#include <QString>

inline QByteArray sj(const QString &s)
{
    return cp932::fromUnicode(s).value();
}

// One record of a schedule file as the organizer writes it: date, item and text, quoted, in
// code page 932, ending in CR LF.
inline QByteArray scheduleRecord(const char *date, const QString &item, const QString &text)
{
    return QByteArray("\"") + date + "\",\"" + sj(item) + "\",\"" + sj(text) + "\"\r\n";
}
