#include "forms/images.h"

#include "forms/twips.h"

#include <QPainter>
#include <QPixmap>

namespace forms {

namespace {

const QColor black = vbColor(0x0);
const QColor white = vbColor(0xFFFFFF);
const QColor grey = vbColor(0xC0C0C0);
const QColor darkGrey = vbColor(0x808080);
const QColor navy = vbColor(0x800000);
const QColor red = vbColor(0xFF);
const QColor maroon = vbColor(0x80);

} // namespace

QImage programIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Drawn on a grid of 32: at 32 pixel by pixel, elsewhere scaled and smooth, the thin lines
    // through the middle of their grid cells so that they stand where the pixel art has them.
    const bool pixelArt = size == 32;
    const qreal mid = pixelArt ? 0 : 0.5;
    if (!pixelArt) {
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
    }
    const auto pen = [&](const QColor &c, int width) {
        QPen pen(c, pixelArt && width == 1 ? 0 : width);
        pen.setCapStyle(pixelArt ? Qt::SquareCap : Qt::FlatCap);
        return pen;
    };
    const auto line = [&](qreal x1, qreal y1, qreal x2, qreal y2) {
        p.drawLine(QPointF(x1 + mid, y1 + mid), QPointF(x2 + mid, y2 + mid));
    };
    // A desk calendar page: shadow, white page, navy band with two red rings, a big "V".
    p.fillRect(QRectF(4, 5, 26, 26), darkGrey);
    p.fillRect(QRectF(2, 3, 26, 26), white);
    p.setPen(pen(black, 1));
    p.drawRect(QRectF(2 + mid, 3 + mid, 25, 25));
    p.fillRect(QRectF(3, 4, 24, 7), navy);
    for (int x : {8, 20}) {
        p.fillRect(QRectF(x, 1, 3, 6), red);
        p.setPen(pen(maroon, 1));
        line(x + 2, 1, x + 2, pixelArt ? 6 : 7 - mid);
    }
    // Ruled lines of the page.
    p.setPen(pen(grey, 1));
    for (int y = 14; y <= 26; y += 3)
        line(5, y, pixelArt ? 24 : 25 - mid, y);
    // The "V", two pixels wide, in navy with a red edge.
    p.setPen(pen(navy, 2));
    line(8, 13, 15, 26);
    line(22, 13, 15, 26);
    p.setPen(pen(red, 1));
    line(10, 13, 15, 23);
    p.end();
    return img;
}

QIcon programWindowIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(programIcon(size)));
    return icon;
}

QImage decorBitmap()
{
    QImage img(67, 412, QImage::Format_RGB32);
    img.fill(grey);
    QPainter p(&img);
    const QColor lightGrey = vbColor(0xE0E0E0);
    // The spine: a shaded groove down the middle.
    p.fillRect(27, 0, 13, 412, darkGrey);
    p.fillRect(29, 0, 9, 412, vbColor(0xA0A0A0));
    p.setPen(white);
    p.drawLine(26, 0, 26, 411);
    p.setPen(black);
    p.drawLine(40, 0, 40, 411);
    // Page edges on both sides.
    p.setPen(white);
    p.drawLine(3, 0, 3, 411);
    p.drawLine(63, 0, 63, 411);
    p.setPen(darkGrey);
    p.drawLine(4, 0, 4, 411);
    p.drawLine(64, 0, 64, 411);
    // Rings every 24 pixels: a punched hole on each page and the wire between them.
    for (int y = 10; y + 12 < 412; y += 24) {
        for (int x : {12, 49}) {
            p.setPen(darkGrey);
            p.setBrush(black);
            p.drawEllipse(x, y + 2, 6, 6);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(darkGrey, 3));
        p.drawArc(15, y - 2, 37, 14, 0, 180 * 16);
        p.setPen(QPen(lightGrey, 1));
        p.drawArc(15, y - 3, 37, 14, 20 * 16, 140 * 16);
        p.setPen(QPen(white, 1));
        p.drawArc(16, y - 3, 35, 13, 60 * 16, 60 * 16);
    }
    p.end();
    return img;
}

} // namespace forms
