#include "forms/panel3d.h"

#include "forms/twips.h"

#include <QPainter>

Panel3D::Panel3D(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackColor(forms::vbColor(0xC0C0C0));
}

void Panel3D::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void Panel3D::setTextColor(const QColor &color)
{
    m_text = color;
    update();
}

QColor Panel3D::backColor() const
{
    return palette().color(QPalette::Window);
}

void Panel3D::setBackColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void Panel3D::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A raised bevel one pixel wide on the panel's outermost pixels: light top and left,
    // shadow bottom and right (right() and bottom() are the last column and row).
    const QRect r = rect();
    p.setPen(Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(forms::vbColor(0x808080));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    if (!m_caption.isEmpty()) {
        p.setPen(m_text);
        p.setFont(font());
        p.drawText(rect().adjusted(2, 1, -2, -1), Qt::AlignCenter, m_caption);
    }
}
