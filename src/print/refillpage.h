#pragma once
// The two weeks from a Sunday as a refill page of a paper organizer: the first week down the
// left half, the second down the right, each under its month caption ("YYYY/MM" of its
// Sunday), one box a day with the day's number and weekday at its top (red on a Sunday or a
// holiday, with the holiday's name; blue on a Saturday) and the day's entries below, each as
// the day list shows it (item, "|", text). What does not fit a box is cut at its edge, and its
// last line says how many entries more the day holds.

#include <QPageLayout>
#include <QRectF>

class Date;
class QPagedPaintDevice;
class ScheduleList;

namespace refill {

// Where the page puts things, in points from the page's top-left corner (paper, not the
// printable area): a PDF rendered at 72 dots per inch has them at these pixels.
struct Layout
{
    QRectF caption[2];  // the month captions of the two weeks
    QRectF day[14];     // the day boxes: 0-6 the first week Sunday to Saturday, 7-13 the second
    QRectF entries[14]; // the part of each day box below its heading, where the entries stand
};
Layout layoutFor(const QPageLayout &page);

// Paints the page on the device's current page, in the device's page layout. False when the
// device could not be painted on (a printer that did not start, a file that cannot be made).
bool paint(QPagedPaintDevice &device, const ScheduleList &list, const Date &firstSunday);

// The page layout of a printed page: portrait A4 or A5 with 10 mm margins.
QPageLayout pageLayout(bool a5);

} // namespace refill
