/*
 * Maps each face of a window table to a family name and sets up the application's fonts, style and
 * palette. installLook() registers the substitutes and then sets the application font, which
 * formFont() copies as its starting point. So formFont() gives the intended default face and size
 * only after installLook() has run.
 */
#include "forms/fonts.h"

#include "forms/twips.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace forms {

QString faceName(Face face)
{
    switch (face) {
    case Face::Default:
        return {};
    case Face::M:
        return QStringLiteral("標準明朝");
    case Face::G:
        return QStringLiteral("標準ゴシック");
    case Face::MM:
        return QStringLiteral("ＭＳ 明朝");
    case Face::PM:
        return QStringLiteral("ＭＳ Ｐ明朝");
    case Face::PG:
        return QStringLiteral("ＭＳ Ｐゴシック");
    case Face::TNR:
        return QStringLiteral("Times New Roman");
    case Face::SER:
        return QStringLiteral("MS Serif");
    }
    return {};
}

void installFontSubstitutes()
{
    // Both spellings of each IPA family, as fontconfig lists them.
    const QStringList mincho{QStringLiteral("IPAMincho"), QStringLiteral("IPA明朝")};
    const QStringList gothic{QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")};
    const QStringList serif{QStringLiteral("Liberation Serif")};
    // The keys come from faceName(), so they match the family formFont() asks for; a name spelled
    // differently in either place would miss its substitutes.
    for (Face f : {Face::M, Face::MM, Face::PM})
        QFont::insertSubstitutions(faceName(f), mincho);
    for (Face f : {Face::G, Face::PG})
        QFont::insertSubstitutions(faceName(f), gothic);
    for (Face f : {Face::TNR, Face::SER})
        QFont::insertSubstitutions(faceName(f), serif);
}

void installLook()
{
    installFontSubstitutes();
    // create() returns null when the style is not available, and the current style then stays.
    // setStyle() takes ownership.
    if (auto *style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
    // The system font of a Japanese desktop: a gothic face at 9 points.
    QFont ui(QStringLiteral("IPAGothic"));
    ui.setPointSizeF(9);
    QApplication::setFont(ui);
    QPalette pal;
    const QColor grey = vbColor(0xC0C0C0);
    pal.setColor(QPalette::Window, grey);
    pal.setColor(QPalette::Button, grey);
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Light, Qt::white);
    pal.setColor(QPalette::Midlight, vbColor(0xDFDFDF));
    pal.setColor(QPalette::Mid, vbColor(0xA0A0A0));
    pal.setColor(QPalette::Dark, vbColor(0x808080));
    pal.setColor(QPalette::Shadow, Qt::black);
    pal.setColor(QPalette::Highlight, vbColor(0x800000));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    // setColor() without a group writes all colour groups, so these disabled greys must come after
    // the blacks above or they would be overwritten.
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, vbColor(0x808080));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, vbColor(0x808080));
    pal.setColor(QPalette::Disabled, QPalette::Text, vbColor(0x808080));
    QApplication::setPalette(pal);
}

QFont formFont(Face face, double points, bool bold)
{
    QFont f = QApplication::font();
    if (face != Face::Default)
        f.setFamilies({faceName(face)});
    // At 0 the size of the application font stays, which is 9 points after installLook().
    if (points > 0)
        f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace forms
