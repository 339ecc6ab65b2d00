/*
 * Reads the application palette at each call, so a palette change shows at the next query; columns
 * 1 to 5 use its text colour.
 */
#include "state/viewcolours.h"

#include <QApplication>
#include <QPalette>

namespace viewcolour {

QColor windowBackground()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

QColor windowText()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Text);
}

QColor ofColumn(int column)
{
    if (column == 0)
        return red();
    if (column == 6)
        return blue();
    return windowText();
}

} // namespace viewcolour
