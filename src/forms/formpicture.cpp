/*
 * Paints an image at its own size from the top left corner, or scaled to fill the widget when
 * stretched.
 */
#include "forms/formpicture.h"

#include <QPainter>

FormPicture::FormPicture(QWidget *parent)
    : QWidget(parent)
{}

void FormPicture::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void FormPicture::setStretched(bool stretch)
{
    m_stretch = stretch;
    update();
}

void FormPicture::paintEvent(QPaintEvent *)
{
    // Without an image nothing is painted.
    if (m_image.isNull())
        return;
    QPainter p(this);
    if (m_stretch) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), m_image);
    } else {
        p.drawImage(0, 0, m_image);
    }
}
