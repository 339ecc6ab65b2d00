/*
 * Fills its area with the Window colour of its own palette, which is the only place the colour is
 * kept.
 */
#include "forms/plainpanel.h"

#include "forms/twips.h"

PlainPanel::PlainPanel(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackColor(forms::vbColor(0xC0C0C0));
}

QColor PlainPanel::backColor() const
{
    return palette().color(QPalette::Window);
}

void PlainPanel::setBackColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}
