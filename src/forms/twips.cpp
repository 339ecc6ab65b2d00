/*
 * Converts twips to whole pixels and packed colour numbers to QColor.
 */
#include "forms/twips.h"

#include <cmath>

namespace forms {

int twipsToPx(int twips)
{
    return static_cast<int>(std::lround(twips / double(twipsPerPixel)));
}

QRect twipsRect(int left, int top, int width, int height)
{
    const int x = twipsToPx(left);
    const int y = twipsToPx(top);
    // Left 100, width 100: the edges round to 7 and 13, giving width 6, not 7.
    return QRect(x, y, twipsToPx(left + width) - x, twipsToPx(top + height) - y);
}

QColor vbColor(quint32 bbggrr)
{
    return QColor(int(bbggrr & 0xFF), int((bbggrr >> 8) & 0xFF), int((bbggrr >> 16) & 0xFF));
}

} // namespace forms
