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
