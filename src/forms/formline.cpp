/*
 * Draws one line across a widget that spans its end points and lets mouse events through.
 */
#include "forms/formline.h"

#include <QPainter>

FormLine::FormLine(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FormLine::setPoints(QPoint from, QPoint to)
{
    m_from = from;
    m_to = to;
    // Both corners are inclusive, so a level line from x 10 to 50 is 41 by 1 pixels.
    setGeometry(QRect(QPoint(qMin(from.x(), to.x()), qMin(from.y(), to.y())),
                      QPoint(qMax(from.x(), to.x()), qMax(from.y(), to.y()))));
    update();
}

void FormLine::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void FormLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_color);
    p.drawLine(m_from - pos(), m_to - pos());
}
