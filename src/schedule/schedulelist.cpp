#include "schedule/schedulelist.h"

#include "base/cp932.h"
#include "schedule/scheduleentry.h"

#include <algorithm>

namespace {
constexpr qsizetype MinChunk = 64 * 1024;
constexpr qsizetype MaxChunk = 4 * 1024 * 1024;

// Compares the start of s with prefix: <0, 0 (s begins with prefix) or >0.
int comparePrefix(QByteArrayView s, QByteArrayView prefix)
{
    return cp932::compareFolded(s.first(std::min(s.size(), prefix.size())), prefix);
}
} // namespace

QByteArrayView ScheduleList::at(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < size());
    return view(m_refs[size_t(i)]);
}

void ScheduleList::clear()
{
    m_chunks.clear();
    m_refs.clear();
    m_refs.shrink_to_fit();
    m_odd.clear();
    m_current = -1;
    m_top = -1;
    m_loadInOrder = true;
    m_sortedOnLoad = false;
    if (m_observer.p)
        m_observer.p->cleared();
}

QByteArray &ScheduleList::bufferFor(qsizetype n)
{
    if (m_chunks.empty() || m_chunks.back().capacity() - m_chunks.back().size() < n) {
        qsizetype total = 0;
        for (const QByteArray &c : m_chunks)
            total += c.size();
        const qsizetype cap = std::max(n, std::clamp(total / 16, MinChunk, MaxChunk));
        m_chunks.emplace_back();
        m_chunks.back().reserve(cap);
    }
    return m_chunks.back();
}

void ScheduleList::reserveBytes(qsizetype bytes)
{
    if (!m_chunks.empty() && m_chunks.back().capacity() - m_chunks.back().size() >= bytes)
        return;
    m_chunks.emplace_back();
    m_chunks.back().reserve(std::max(bytes, MinChunk));
}

ScheduleList::Ref ScheduleList::store(QByteArrayView bytes)
{
    QByteArray &buf = bufferFor(bytes.size());
    Ref r{quint32(m_chunks.size() - 1), quint32(buf.size()), quint32(bytes.size())};
    buf.append(bytes);
    return r;
}

qsizetype ScheduleList::insert(QByteArrayView e)
{
    const auto it =
        std::upper_bound(m_refs.begin(), m_refs.end(), e, [this](QByteArrayView v, const Ref &r) {
            return cp932::compareFolded(v, view(r)) < 0;
        });
    const qsizetype pos = it - m_refs.begin();
    // Store first: it may add a buffer, which does not move the table.
    const Ref r = store(e);
    m_refs.insert(m_refs.begin() + pos, r);
    if (m_current >= pos)
        ++m_current;
    if (m_top >= pos)
        ++m_top;
    if (m_observer.p)
        m_observer.p->inserted(pos);
    return pos;
}

void ScheduleList::removeAt(qsizetype i)
{
    Q_ASSERT(i >= 0 && i < size());
    if (m_observer.p)
        m_observer.p->removing(i);
    m_refs.erase(m_refs.begin() + i);
    if (m_current == i)
        m_current = -1;
    else if (m_current > i)
        --m_current;
    if (m_top > i || m_top >= size())
        --m_top;
    if (isEmpty())
        m_top = -1;
}

qsizetype ScheduleList::lowerBound(QByteArrayView prefix) const
{
    const auto it = std::partition_point(m_refs.begin(), m_refs.end(), [&](const Ref &r) {
        return comparePrefix(view(r), prefix) < 0;
    });
    return it - m_refs.begin();
}

qsizetype ScheduleList::upperBoundPrefix(QByteArrayView prefix) const
{
    const auto it = std::partition_point(m_refs.begin(), m_refs.end(), [&](const Ref &r) {
        return comparePrefix(view(r), prefix) <= 0;
    });
    return it - m_refs.begin();
}

qsizetype ScheduleList::findFirst(QByteArrayView prefix) const
{
    const qsizetype i = lowerBound(prefix);
    if (i < size() && comparePrefix(at(i), prefix) == 0)
        return i;
    return -1;
}

ScheduleList::Range ScheduleList::range(QByteArrayView prefix) const
{
    const qsizetype first = lowerBound(prefix);
    return {first, std::max(first, upperBoundPrefix(prefix))};
}

ScheduleList::Range ScheduleList::monthRange(int year, int month) const
{
    // "YYYY/MM" of the month's first day.
    return range(Date::fromYmd(year, month, 1).toText().first(7));
}

QList<QByteArray> ScheduleList::textsOf(const Date &day) const
{
    QList<QByteArray> texts;
    const auto [first, last] = dayRange(day);
    texts.reserve(last - first);
    for (qsizetype i = first; i < last; ++i)
        texts.append(entry::text(at(i)).toByteArray());
    return texts;
}

void ScheduleList::setCurrentIndex(qsizetype i)
{
    m_current = (i >= 0 && i < size()) ? i : -1;
}

void ScheduleList::setTopIndex(qsizetype i)
{
    m_top = (i >= 0 && i < size()) ? i : -1;
}

bool ScheduleList::selectPrefix(QByteArrayView prefix)
{
    const qsizetype i = findFirst(prefix);
    if (i < 0)
        return false;
    m_current = i;
    m_top = i;
    return true;
}

void ScheduleList::appendUnsorted(QByteArrayView date, QByteArrayView item, QByteArrayView text)
{
    const qsizetype n = date.size() + std::max(item.size(), entry::ItemLength) + text.size() + 2;
    QByteArray &buf = bufferFor(n);
    const Ref r{quint32(m_chunks.size() - 1), quint32(buf.size()), quint32(n)};
    entry::append(buf, date, item, text);
    if (m_loadInOrder && !m_refs.empty() && cp932::compareFolded(view(r), view(m_refs.back())) < 0)
        m_loadInOrder = false;
    m_refs.push_back(r);
}

void ScheduleList::finishLoading()
{
    m_sortedOnLoad = false;
    if (!m_loadInOrder) {
        std::stable_sort(m_refs.begin(), m_refs.end(), [this](const Ref &a, const Ref &b) {
            return cp932::compareFolded(view(a), view(b)) < 0;
        });
        m_sortedOnLoad = true;
    }
    m_loadInOrder = true;
    m_current = -1;
    m_top = isEmpty() ? -1 : 0;
}

qsizetype ScheduleList::memoryUsed() const
{
    qsizetype bytes = qsizetype(m_refs.capacity() * sizeof(Ref));
    for (const QByteArray &c : m_chunks)
        bytes += c.capacity();
    return bytes;
}
