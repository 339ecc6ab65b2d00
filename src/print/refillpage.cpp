/*
 * Lays out and draws two weeks on one page, a column for each week under its caption. layoutFor()
 * works in points on the page, and paint() turns its rectangles into device units. For each day
 * paint() then draws the box, the heading in the day's colour and as many entries as fit, with a
 * count in place of the rest. Sizes are held for A4 and scaled by the printable width, so lines,
 * fonts and boxes shrink together.
 */
#include "print/refillpage.h"

#include "base/cp932.h"
#include "base/dates.h"
#include "base/holidays.h"
#include "schedule/scheduleentry.h"
#include "schedule/schedulelist.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

namespace refill {

namespace {

// Sizes in points for an A4 page; an A5 page scales them with its width.
constexpr double A4Width = 595.0 - 2 * 28.35;
constexpr double CaptionHeight = 22;
constexpr double ColumnGap = 12;
constexpr double HeadingHeight = 13;
constexpr double CaptionPoints = 13;
constexpr double HeadingPoints = 8.5;
constexpr double EntryPoints = 7.5;

// About 1 on A4; on A5, some 363 printable points against 538 give about 0.67.
double scaleOf(const QRectF &paint)
{
    return paint.width() / A4Width;
}

QFont gothic(double points, bool bold = false)
{
    // The face the program's windows use.
    QFont f(QStringLiteral("IPAGothic"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Indexed by weekday() - 1, so weekday 1 is Sunday and 7 is Saturday.
const QString weekdayNames[7] = {QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"),
                                 QStringLiteral("水"), QStringLiteral("木"), QStringLiteral("金"),
                                 QStringLiteral("土")};

} // namespace

QPageLayout pageLayout(bool a5)
{
    return QPageLayout(QPageSize(a5 ? QPageSize::A5 : QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

Layout layoutFor(const QPageLayout &page)
{
    const QRectF r = page.paintRectPoints().toRectF();
    const double s = scaleOf(r);
    const double columnWidth = (r.width() - ColumnGap * s) / 2;
    const double captionHeight = CaptionHeight * s;
    // The seven days share what the caption leaves: on A4 about 763 points, so some 109 each.
    const double dayHeight = (r.height() - captionHeight) / 7;
    Layout l;
    for (int w = 0; w < 2; ++w) {
        const double x = r.left() + w * (columnWidth + ColumnGap * s);
        l.caption[w] = QRectF(x, r.top(), columnWidth, captionHeight);
        for (int d = 0; d < 7; ++d) {
            const QRectF box(x, r.top() + captionHeight + d * dayHeight, columnWidth, dayHeight);
            // Days run down the first column, then the second: w = 1, d = 3 is index 10, the date
            // ten days after the first.
            l.day[w * 7 + d] = box;
            // The top inset is the heading's height, which paint() uses again for the line under
            // the heading; change both together.
            l.entries[w * 7 + d] = box.adjusted(3 * s, HeadingHeight * s, -3 * s, -1 * s);
        }
    }
    return l;
}

bool paint(QPagedPaintDevice &device, const ScheduleList &list, const Date &firstSunday)
{
    const QPageLayout page = device.pageLayout();
    const Layout l = layoutFor(page);
    // Points on the page to the device's units, whose origin is the printable area's corner.
    const QPointF origin = page.paintRectPoints().toRectF().topLeft();
    // At 600 dpi f is 8.33, so a point 30 points right of the printable corner lands at unit 250.
    const double f = device.logicalDpiY() / 72.0;
    auto dev = [&](const QRectF &pt) {
        return QRectF((pt.topLeft() - origin) * f, pt.size() * f);
    };
    const double s = scaleOf(page.paintRectPoints().toRectF());

    QPainter p(&device);
    // The painter is inactive when the device could not be started, and nothing has been drawn
    // yet.
    if (!p.isActive())
        return false;
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(0xC0, 0, 0), blue(0, 0, 0xC0);
    const QFont captionFont = gothic(CaptionPoints * s, true);
    const QFont headingFont = gothic(HeadingPoints * s, true);
    const QFont holidayFont = gothic(HeadingPoints * s);
    const QFont entryFont = gothic(EntryPoints * s);

    for (int w = 0; w < 2; ++w) {
        const Date sunday = firstSunday.addDays(7 * w);
        p.setFont(captionFont);
        p.setPen(Qt::black);
        // first(7) requires a text of at least seven characters.
        p.drawText(dev(l.caption[w]), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(sunday.toText().first(7)));
    }

    for (int i = 0; i < 14; ++i) {
        const Date d = firstSunday.addDays(i);
        const QRectF box = dev(l.day[i]);
        p.setPen(QPen(Qt::black, 0.6 * s * f));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        const QRectF heading(box.left() + 3 * s * f, box.top(), box.width() - 6 * s * f,
                             HeadingHeight * s * f);
        p.setPen(QPen(Qt::gray, 0.3 * s * f));
        p.drawLine(QPointF(box.left(), heading.bottom()), QPointF(box.right(), heading.bottom()));

        // Each day is looked up in its own year, so a page across New Year is right in both.
        const QString holiday = holidays::nameOf(d);
        const int weekday = d.weekday();
        // A holiday wins over Saturday, so a Saturday holiday is red, not blue.
        const QColor colour = (!holiday.isEmpty() || weekday == 1) ? red
                              : weekday == 7                       ? blue
                                                                   : QColor(Qt::black);
        // The first of a month says which month it starts.
        const QString number =
            d.day() == 1 ? QStringLiteral("%1/%2").arg(d.month()).arg(1) : QString::number(d.day());
        p.setPen(colour);
        p.setFont(headingFont);
        const QString head = number + QStringLiteral(" (") + weekdayNames[weekday - 1] + u')';
        p.drawText(heading, Qt::AlignLeft | Qt::AlignVCenter, head);
        if (!holiday.isEmpty()) {
            p.setFont(holidayFont);
            p.drawText(heading, Qt::AlignRight | Qt::AlignVCenter, holiday);
        }

        // The range is half-open: last is one past the day's final entry, and equal ends mean an
        // empty day.
        const auto [first, last] = list.dayRange(d);
        if (first >= last)
            continue;
        const QRectF area = dev(l.entries[i]);
        // The clip holds for this day's entries only; without the matching restore() the next box
        // and heading would be cut off.
        p.save();
        p.setClipRect(area);
        p.setFont(entryFont);
        p.setPen(Qt::black);
        // Measured for the device, so row heights and elided widths match its resolution, not the
        // screen's.
        const QFontMetricsF fm(entryFont, &device);
        const double lineHeight = fm.lineSpacing();
        // An area lower than one line still gets one row, which the clip cuts.
        const qsizetype fits = std::max<qsizetype>(1, qsizetype(area.height() / lineHeight));
        const qsizetype count = last - first;
        for (qsizetype k = 0; k < count && k < fits; ++k) {
            QString line;
            // The last row gives way to the count when not all fit: with 10 entries and 6 rows,
            // five are printed and the sixth row counts the other 5.
            if (k == fits - 1 && count > fits)
                line = QStringLiteral("…他 %1 件").arg(count - k);
            else
                line = cp932::toUnicode(entry::dayLine(list.at(first + k)));
            const QRectF row(area.left(), area.top() + k * lineHeight, area.width(), lineHeight);
            p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(line, Qt::ElideRight, area.width()));
        }
        p.restore();
    }
    // Ended here rather than by the destructor, so that the result reaches the caller.
    return p.end();
}

} // namespace refill
