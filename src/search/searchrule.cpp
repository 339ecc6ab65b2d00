#include "search/searchrule.h"

#include "base/cp932.h"
#include "schedule/scheduleentry.h"
#include "schedule/schedulelist.h"

#include <cstring>

namespace search {

namespace {

constexpr qsizetype YearLength = 4;

QByteArrayView rtrimmed(QByteArrayView s)
{
    while (!s.isEmpty() && s.back() == ' ')
        s.chop(1);
    return s;
}

QByteArrayView from(QByteArrayView s, qsizetype pos)
{
    return s.size() > pos ? s.sliced(pos) : QByteArrayView();
}

} // namespace

Kind Criteria::kind() const
{
    if (!item.isEmpty())
        return Kind::Item;
    if (!sub.isEmpty())
        return Kind::Sub;
    if (!year.isEmpty())
        return Kind::Year;
    return Kind::None;
}

SubMatcher::SubMatcher(QByteArrayView sub)
    : m_sub(sub.toByteArray())
{}

qsizetype SubMatcher::find(const char *data, qsizetype n, qsizetype from) const
{
    // An entry is short: its bytes by memchr for the first byte of the sub item, then a
    // compare, beat a search that sets anything up per entry.
    const qsizetype m = m_sub.size();
    const char *sub = m_sub.constData();
    for (qsizetype at = from; at + m <= n; ++at) {
        const void *hit = std::memchr(data + at, sub[0], size_t(n - m + 1 - at));
        if (!hit)
            return -1;
        at = static_cast<const char *>(hit) - data;
        if (std::memcmp(data + at + 1, sub + 1, size_t(m - 1)) == 0)
            return at;
    }
    return -1;
}

bool SubMatcher::operator()(QByteArrayView s) const
{
    if (m_sub.isEmpty())
        return true;
    const char *data = s.data();
    const qsizetype n = s.size();
    qsizetype charStart = 0; // the start of a character of s, never past the hit
    for (qsizetype at = find(data, n, 0); at >= 0; at = find(data, n, at + 1)) {
        while (charStart < at) {
            const auto c = uchar(data[charStart]);
            charStart += (cp932::isLeadByte(c) && charStart + 1 < n &&
                          cp932::isTrailByte(uchar(data[charStart + 1])))
                             ? 2
                             : 1;
        }
        if (charStart == at)
            return true;
    }
    return false;
}

bool containsAtCharStart(QByteArrayView s, QByteArrayView sub)
{
    return SubMatcher(sub)(s);
}

namespace {

// The lines of the entries in range that match, in one pass: the entries lie in the list's
// order, not in memory order, so each is read once.
template<class Match>
ResultLines collect(const ScheduleList &list, ScheduleList::Range range, Match match,
                    bool withoutItem)
{
    ResultLines out;
    for (qsizetype i = range.first; i < range.second; ++i) {
        const QByteArrayView s = list.at(i);
        if (!match(s))
            continue;
        if (withoutItem)
            out.append(s.first(entry::ItemPos), from(s, entry::TextPos));
        else
            out.append(s);
    }
    return out;
}

} // namespace

ResultLines run(const ScheduleList &list, const Criteria &c)
{
    const Kind kind = c.kind();
    if (kind == Kind::None)
        return {};

    // The year fits when it is not given or bytes 1-4 of the entry equal it. Its entries stand
    // together in the sorted list, so a given year narrows the scan to them.
    const QByteArrayView year = c.year;
    ScheduleList::Range range{0, list.size()};
    if (!year.isEmpty())
        range = list.range(year);
    auto yearFits = [year](QByteArrayView s) {
        return year.isEmpty() || (s.size() >= YearLength && s.first(YearLength) == year);
    };
    const SubMatcher sub(rtrimmed(c.sub));

    switch (kind) {
    case Kind::Item: {
        if (c.item.size() > entry::ItemLength)
            return {}; // no key, nothing found
        const QByteArray key = cp932::pad(c.item, entry::ItemLength);
        const bool bySub = !c.sub.isEmpty();
        return collect(
            list, range,
            [&](QByteArrayView s) {
                return entry::item(s) == key && yearFits(s) && (!bySub || sub(s));
            },
            true);
    }
    case Kind::Sub:
        return collect(
            list, range, [&](QByteArrayView s) { return yearFits(s) && sub(s); }, false);
    case Kind::Year:
        return collect(list, range, yearFits, false);
    case Kind::None:
        break;
    }
    return {};
}

QList<QByteArray> yearChoices(int y)
{
    QList<QByteArray> years{QByteArray()};
    for (int offset : {0, -1, -2, 1})
        years.append(QByteArray::number(y + offset));
    return years;
}

QByteArray dragEntry(QByteArrayView line, QByteArrayView itemBox)
{
    const QByteArrayView l = rtrimmed(line);
    if (itemBox.isEmpty())
        return l.toByteArray();
    const QByteArrayView item = rtrimmed(itemBox);
    if (item.size() > entry::ItemLength || l.size() < entry::ItemPos)
        return {};
    QByteArray e;
    e.reserve(l.size() + entry::ItemLength + 1);
    e.append(l.first(entry::ItemPos));
    e.append(item);
    e.append(entry::ItemLength - item.size(), ' ');
    e.append(l.sliced(entry::DateLength));
    return e;
}

ScheduleRecord exportRecord(QByteArrayView line, Kind kind, QByteArrayView itemBox)
{
    const QByteArrayView date = line.first(std::min(line.size(), entry::DateLength));
    if (kind == Kind::Item)
        return {date, rtrimmed(itemBox), rtrimmed(from(line, entry::ItemPos))};
    return {date, rtrimmed(entry::item(line)), rtrimmed(from(line, entry::TextPos))};
}

bool exportLines(const QString &path, const ResultLines &lines, Kind kind, QByteArrayView itemBox,
                 QString *error)
{
    return writeRecordFile(
        path, lines.size(), [&](qsizetype i) { return exportRecord(lines.at(i), kind, itemBox); },
        error);
}

} // namespace search
