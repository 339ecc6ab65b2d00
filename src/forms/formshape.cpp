/*
 * Draws one shape from stored properties. The setters store a value and call update(), which only
 * schedules painting, so several changes in a row can share one paintEvent, and that reads the
 * fields afresh.
 */
#include "forms/formshape.h"

#include <QPainter>

FormShape::FormShape(QWidget *parent)
    : QWidget(parent)
{
    // Shapes are decoration: clicks reach whatever lies behind them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FormShape::setKind(Kind kind)
{
    m_kind = kind;
    update();
}

void FormShape::setFilled(bool filled)
{
    m_filled = filled;
    update();
}

void FormShape::setFillColor(const QColor &color)
{
    m_fill = color;
    update();
}

void FormShape::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

void FormShape::setBorderWidth(int pixels)
{
    m_borderWidth = pixels;
    update();
}

void FormShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, m_kind == Kind::RoundedRectangle);
    const qreal half = m_borderWidth / 2.0;
    // A pen straddles its path, so the outline moves in by half the border width: width 1 on a
    // shape 19 pixels wide gives edges at 0.5 and 18.5.
    const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    if (m_borderWidth > 0) {
        QPen pen(m_borderColor, m_borderWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(m_filled ? QBrush(m_fill) : QBrush(Qt::NoBrush));
    if (m_kind == Kind::RoundedRectangle) {
        // The corner radius of the period: a sixth of the shorter side.
        const qreal radius = qMin(r.width(), r.height()) / 6.0 + 1;
        p.drawRoundedRect(r, radius, radius);
    } else if (m_borderWidth > 0) {
        p.drawRect(r);
    } else {
        // Without a border the fill covers the whole widget; an unfilled shape has an empty brush
        // and paints nothing.
        p.fillRect(rect(), p.brush());
    }
}
