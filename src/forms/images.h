#pragma once
// The program's own images, drawn in code so that no binary asset is needed: the program
// icon and the vertical bitmap that lies between the two columns of the week view.

#include <QIcon>
#include <QImage>

namespace forms {

// The icon at size × size pixels, in the sixteen colours of the period: at 32 the pixel art as
// drawn, at other sizes the same drawing on that grid, smooth, with nothing blown up.
QImage programIcon(int size = 32);
// The window icon at every size the desktop installs, each drawn at its size.
QIcon programWindowIcon();
// 67 × 412, mostly grey shades: the rings of a bound notebook.
QImage decorBitmap();

} // namespace forms
