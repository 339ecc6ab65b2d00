#pragma once
// The colours the week view, the last-year panel and the calendar mark days with.

#include "forms/twips.h"

#include <QColor>

namespace viewcolour {

inline QColor today()
{
    return forms::vbColor(0xFFFFC0);
}
inline QColor chosen()
{
    return forms::vbColor(0xC0FFC0);
}
inline QColor white()
{
    return forms::vbColor(0xFFFFFF);
}
inline QColor red()
{
    return forms::vbColor(0xFF);
}
inline QColor blue()
{
    return forms::vbColor(0xFF0000);
}
// The system's window background and window text colours.
QColor windowBackground();
QColor windowText();
// The weekday colour of column c of a grid that starts on Sunday.
QColor ofColumn(int column);

} // namespace viewcolour
