/*
 * Draws a box of two offset rectangles and lays the caption over its top line. The background
 * colour lives in the palette, caption and text colour in fields.
 */
#include "forms/frame3d.h"

#include "forms/twips.h"

#include <QPainter>

Frame3D::Frame3D(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, forms::vbColor(0xC0C0C0));
    setPalette(pal);
}

void Frame3D::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void Frame3D::setTextColor(const QColor &color)
{
    m_text = color;
    update();
}

void Frame3D::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics fm(font());
    // The top line runs through the middle of the caption: a font 12 pixels high puts it at 6.
    const int lineY = m_caption.isEmpty() ? 0 : fm.height() / 2;
    // An etched line: shadow, then light one pixel right and below.
    const QRect r(0, lineY, width() - 2, height() - lineY - 2);
    p.setPen(forms::vbColor(0x808080));
    p.drawRect(r);
    p.setPen(Qt::white);
    p.drawRect(r.translated(1, 1));
    if (!m_caption.isEmpty()) {
        const int w = fm.horizontalAdvance(m_caption) + 4;
        const QRect cap(6, 0, qMin(w, width() - 8), fm.height());
        // Clears the lines behind the caption, so it must come after them and before the text.
        p.fillRect(cap, palette().color(QPalette::Window));
        p.setPen(m_text);
        p.drawText(cap, Qt::AlignCenter, m_caption);
    }
}
