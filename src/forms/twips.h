#pragma once
// Window geometry is kept in twips (1/1440 inch) and colours as &H00BBGGRR numbers, the units
// the window tables are written in. These two functions are the only conversions.

#include <QColor>
#include <QRect>

namespace forms {

// 15 twips are one device independent pixel; Qt's high-DPI scaling does the rest.
constexpr int twipsPerPixel = 15;
int twipsToPx(int twips);
// A rectangle given as left, top, width and height in twips. Both edges are rounded, so that
// neighbouring controls meet without a gap.
QRect twipsRect(int left, int top, int width, int height);

// &H00BBGGRR: red in the low byte, blue in the high byte.
QColor vbColor(quint32 bbggrr);

} // namespace forms
