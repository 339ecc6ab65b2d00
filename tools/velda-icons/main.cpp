// velda-icons OUTDIR NAME: writes the program icon at the sizes of the desktop's icon theme,
// OUTDIR/<n>x<n>/apps/NAME.png, for the installed copy's menu entry.
//
// The icon is drawn as 32 × 32 pixel art: it is blown up by whole pixels to the first multiple
// of 32 that is at least the size asked for, then scaled down smoothly where that overshoots,
// so the large icons stay crisp and the small ones keep every line.

#include "forms/images.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: velda-icons OUTDIR NAME\n", stderr);
        return 2;
    }
    // Drawing into an image needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QImage icon = forms::programIcon();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const int factor = (size + icon.width() - 1) / icon.width();
        QImage img =
            icon.scaled(icon.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (img.width() != size)
            img = img.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(dir, name);
        if (!QDir().mkpath(dir) || !img.save(file, "PNG")) {
            std::fprintf(stderr, "velda-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
