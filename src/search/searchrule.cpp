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

bool containsAtCharStart(QByteArrayView s, QByteArrayView sub)
{
    if (sub.isEmpty())
        return true;
    const char *data = s.data();
    const qsizetype n = s.size();
    const qsizetype m = sub.size();
    const char first = sub.front();
    qsizetype charStart = 0; // the start of a character of s, never past the candidate
    qsizetype pos = 0;
    while (pos + m <= n) {
        const void *hit = std::memchr(data + pos, first, size_t(n - m - pos + 1));
        if (!hit)
            return false;
        const qsizetype at = static_cast<const char *>(hit) - data;
        while (charStart < at)
            charStart += cp932::charLength(s, charStart);
        if (charStart == at && std::memcmp(data + at, sub.data(), size_t(m)) == 0)
            return true;
        pos = at + 1;
    }
    return false;
}

ResultLines run(const ScheduleList &list, const Criteria &c)
{
    ResultLines out;
    const Kind kind = c.kind();
    if (kind == Kind::None)
        return out;

    // The year fits when it is not given or bytes 1-4 of the entry equal it. Its entries stand
    // together in the sorted list, so a given year narrows the scan to them.
    const QByteArrayView year = c.year;
    ScheduleList::Range range{0, list.size()};
    if (!year.isEmpty())
        range = list.range(year);
    auto yearFits = [&](QByteArrayView s) {
        return year.isEmpty() || (s.size() >= YearLength && s.first(YearLength) == year);
    };

    switch (kind) {
    case Kind::Item: {
        if (c.item.size() > entry::ItemLength)
            break; // no key, nothing found
        const QByteArray key = cp932::pad(c.item, entry::ItemLength);
        const bool bySub = !c.sub.isEmpty();
        const QByteArrayView sub = rtrimmed(c.sub);
        for (qsizetype i = range.first; i < range.second; ++i) {
            const QByteArrayView s = list.at(i);
            if (entry::item(s) == key && yearFits(s) && (!bySub || containsAtCharStart(s, sub)))
                out.append(s.first(entry::ItemPos), from(s, entry::TextPos));
        }
        break;
    }
    case Kind::Sub: {
        const QByteArrayView sub = rtrimmed(c.sub);
        for (qsizetype i = range.first; i < range.second; ++i) {
            const QByteArrayView s = list.at(i);
            if (yearFits(s) && containsAtCharStart(s, sub))
                out.append(s);
        }
        break;
    }
    case Kind::Year:
        for (qsizetype i = range.first; i < range.second; ++i) {
            const QByteArrayView s = list.at(i);
            if (yearFits(s))
                out.append(s);
        }
        break;
    case Kind::None:
        break;
    }
    return out;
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
    return WriteRecordFile(
        path, lines.size(), [&](qsizetype i) { return exportRecord(lines.at(i), kind, itemBox); },
        error);
}

} // namespace search
