#pragma once
// The program's own images, drawn in code so that no binary asset is needed: the program
// icon and the vertical bitmap that lies between the two columns of the week view.

#include <QImage>

namespace forms {

// 32 × 32, in the sixteen colours of the period.
QImage programIcon();
// 67 × 412, mostly grey shades: the rings of a bound notebook.
QImage decorBitmap();

} // namespace forms
