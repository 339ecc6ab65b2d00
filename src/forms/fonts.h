#pragma once
// The faces the windows are designed in and the installed faces that stand in for them.

#include <QFont>
#include <QString>

namespace forms {

enum class Face
{
    Default,
    M,
    G,
    MM,
    PM,
    PG,
    TNR,
    SER
};

// The family name a window table asks for, e.g. "標準明朝" for M; empty for Default.
QString faceName(Face face);

// Registers the substitutes once: the mincho names go to IPA Mincho, the gothic names to IPA
// Gothic, the two serif names to Liberation Serif. Safe to call more than once.
void installFontSubstitutes();

// The application-wide look: substitutes, the default user-interface font and the grey
// palette of the period. Called once by the program and by the tools that render windows.
void installLook();

// A font in points; Default gives the application font at that size (or as it is when
// points is 0).
QFont formFont(Face face, double points = 0, bool bold = false);

} // namespace forms
