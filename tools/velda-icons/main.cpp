// velda-icons OUTDIR NAME: writes the program icon at the sizes of the desktop's icon theme,
// OUTDIR/<n>x<n>/apps/NAME.png, for the installed copy's menu entry.
//
// Each size is drawn at that size from the program's own drawing (the 32 pixel one is its pixel
// art), so no size is a blow-up of another.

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
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage img = forms::programIcon(size);
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(dir, name);
        if (!QDir().mkpath(dir) || !img.save(file, "PNG")) {
            std::fprintf(stderr, "velda-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
