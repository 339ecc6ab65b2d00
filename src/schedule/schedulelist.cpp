/*
 * Keeps the entries as a sorted table of references (buffer number, offset, length) into byte
 * buffers, so sorting in and removing move references and not text. insert and removeAt keep the
 * order of cp932::compareFolded, shift the current and top index along and tell the observer; the
 * prefix lookups are binary searches that rest on this order. A load goes another way:
 * adoptLoadBuffer takes the file's bytes, references are added in file order while m_loadInOrder
 * notes whether that is sorted, and finishLoading sorts if it was not. Until then the lookups
 * cannot be relied on.
 */
#include "schedule/schedulelist.h"

#include "base/cp932.h"
#include "base/parallel.h"
#include "platform/tuning/largepages.h"
#include "schedule/scheduleentry.h"

#include <QtAlgorithms>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
constexpr qsizetype MinChunk = 64 * 1024;
constexpr qsizetype MaxChunk = 4 * 1024 * 1024;

// Compares the start of s with prefix: <0, 0 (s begins with prefix) or >0.
int comparePrefix(QByteArrayView s, QByteArrayView prefix)
{
    // Cutting s to the prefix's length makes whatever follows the prefix irrelevant.
    return cp932::compareFolded(s.first(std::min(s.size(), prefix.size())), prefix);
}
} // namespace

constinit const ScheduleList::RefTable::Vector ScheduleList::RefTable::s_none;

QByteArrayView ScheduleList::at(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < size());
    return view(m_refs[size_t(i)]);
}

void ScheduleList::clear()
{
    m_chunks.clear();
    m_refs.release();
    m_odd.clear();
    m_current = -1;
    m_top = -1;
    m_loadChunk = -1;
    m_storedBytes = 0;
    m_loadInOrder = true;
    m_sortedOnLoad = false;
    // Told last, when the list is already empty.
    if (m_observer.p)
        m_observer.p->cleared();
}

QByteArray &ScheduleList::bufferFor(qsizetype n)
{
    // During a load the file's buffer is passed over even if it is the last, so nothing is
    // appended to bytes still being read. A buffer is otherwise filled only within its capacity.
    if (m_chunks.empty() || qsizetype(m_chunks.size()) - 1 == m_loadChunk ||
        m_chunks.back().capacity() - m_chunks.back().size() < n) {
        // Buffers of its own grow with what it stored in them so far; the file's buffer of a
        // load does not count, so a few insertions into a large schedule take little room.
        const qsizetype cap = std::max(n, std::clamp(m_storedBytes / 2, MinChunk, MaxChunk));
        // A count of 1 MiB gives 512 KiB here, a count under 128 KiB gives the minimum of 64 KiB,
        // and an entry larger than the result gets a buffer of its own size.
        m_chunks.emplace_back();
        m_chunks.back().reserve(cap);
    }
    return m_chunks.back();
}

ScheduleList::Ref ScheduleList::store(QByteArrayView bytes)
{
    QByteArray &buf = bufferFor(bytes.size());
    // Taken before the append, while the buffer's size is still the offset of the new bytes;
    // bufferFor returns the last buffer, hence size() - 1.
    Ref r{quint32(m_chunks.size() - 1), quint32(buf.size()), quint32(bytes.size())};
    buf.append(bytes);
    return r;
}

qsizetype ScheduleList::insert(QByteArrayView e)
{
    // upper_bound puts an entry after those that compare equal; ScheduleHistory::putAt relies on
    // that to restore places.
    const auto it =
        std::upper_bound(m_refs.begin(), m_refs.end(), e, [this](QByteArrayView v, const Ref &r) {
            return cp932::compareFolded(v, view(r)) < 0;
        });
    const qsizetype pos = it - m_refs.begin();
    RefTable::Vector &refs = m_refs.own();
    // Store first: it may add a buffer, which does not move the table.
    const Ref r = store(e);
    refs.insert(refs.begin() + pos, r);
    // The same entry stays current: with index 3 current, an insertion at 3 makes it 4. An index
    // of -1 is below any pos and stays.
    if (m_current >= pos)
        ++m_current;
    if (m_top >= pos)
        ++m_top;
    // After the insertion, because the observer reads the entry at pos.
    if (m_observer.p)
        m_observer.p->inserted(pos);
    return pos;
}

void ScheduleList::removeAt(qsizetype i)
{
    Q_ASSERT(i >= 0 && i < size());
    // Before the removal, while the observer can still read the entry.
    if (m_observer.p)
        m_observer.p->removing(i);
    RefTable::Vector &refs = m_refs.own();
    // Only the reference goes; the entry's bytes stay in their buffer.
    refs.erase(refs.begin() + i);
    if (m_current == i)
        m_current = -1;
    else if (m_current > i)
        --m_current;
    // size() is already the new one. With 5 entries and top 4, removing entry 4 leaves 4, so top
    // becomes 3; removing the top entry elsewhere lets the next one take its place.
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
    // With <= the entries that begin with the prefix are passed too: for "2024/05" this ends at
    // the first entry after that May.
    const auto it = std::partition_point(m_refs.begin(), m_refs.end(), [&](const Ref &r) {
        return comparePrefix(view(r), prefix) <= 0;
    });
    return it - m_refs.begin();
}

qsizetype ScheduleList::findFirst(QByteArrayView prefix) const
{
    const qsizetype i = lowerBound(prefix);
    // The lower bound may be an entry past the prefix, so it still has to be checked.
    if (i < size() && comparePrefix(at(i), prefix) == 0)
        return i;
    return -1;
}

ScheduleList::Range ScheduleList::range(QByteArrayView prefix) const
{
    const qsizetype first = lowerBound(prefix);
    // Half open; without a match both ends are equal, which marks the place where one would stand.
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

// Without a match the current and top index stay as they were.
bool ScheduleList::selectPrefix(QByteArrayView prefix)
{
    const qsizetype i = findFirst(prefix);
    if (i < 0)
        return false;
    m_current = i;
    m_top = i;
    return true;
}

bool ScheduleList::inLoadOrder(QByteArrayView previous, QByteArrayView e)
{
    // The first differing byte of the first 24 (date, item and the start of the text)
    // decides unless it is an upper-case letter: compareFolded's own first step, here
    // without the call for most lines.
    const qsizetype common = std::min<qsizetype>(std::min(e.size(), previous.size()), 24);
    for (qsizetype i = 0; i + 8 <= common; i += 8) {
        quint64 a, b;
        std::memcpy(&a, e.data() + i, 8);
        std::memcpy(&b, previous.data() + i, 8);
        if (a == b)
            continue;
        // Read as little endian, the lowest set bit of the XOR lies in the first differing byte: a
        // first difference at byte 2 gives 16 to 23 trailing zeros, and / 8 gives 2.
        const qsizetype k =
            i + qCountTrailingZeroBits(qFromLittleEndian(a) ^ qFromLittleEndian(b)) / 8;
        const uchar ca = uchar(e[k]);
        const uchar cb = uchar(previous[k]);
        // Letter case would mislead here: 'B' is below 'a' as a byte but after it when folded.
        if (!(ca >= 'A' && ca <= 'Z') && !(cb >= 'A' && cb <= 'Z'))
            return ca >= cb;
        break;
    }
    // Equal entries count as in order.
    return cp932::compareFolded(e, previous) >= 0;
}

void ScheduleList::addLoaded(const Ref &r)
{
    // Comparing neighbours is enough, and after the first one out of order no more are compared.
    if (m_loadInOrder && !m_refs.empty() && !inLoadOrder(view(m_refs.back()), view(r)))
        m_loadInOrder = false;
    m_refs.own().push_back(r);
}

void ScheduleList::appendUnsorted(QByteArrayView date, QByteArrayView item, QByteArrayView text)
{
    // Has to match what entry::append writes, since the reference gets its length before the bytes
    // are there. An item shorter than ItemLength counts as ItemLength.
    const qsizetype n = date.size() + std::max(item.size(), entry::ItemLength) + text.size() + 2;
    QByteArray &buf = bufferFor(n);
    const Ref r{quint32(m_chunks.size() - 1), quint32(buf.size()), quint32(n)};
    entry::append(buf, date, item, text);
    m_storedBytes += n;
    addLoaded(r);
}

char *ScheduleList::adoptLoadBuffer(QByteArray &&data, qsizetype entriesExpected)
{
    m_chunks.push_back(std::move(data));
    m_loadChunk = qsizetype(m_chunks.size()) - 1;
    RefTable::Vector &refs = m_refs.own();
    const size_t before = refs.capacity();
    refs.reserve(refs.size() + size_t(entriesExpected));
    // Only newly allocated room is advised, and only the part behind the references already held.
    if (refs.capacity() != before)
        adviseLargePages(refs.data() + refs.size(), (refs.capacity() - refs.size()) * sizeof(Ref));
    return m_chunks.back().data(); // its own copy, should the caller still share it
}

void ScheduleList::appendBuilt(qsizetype offset, qsizetype length)
{
    Q_ASSERT(m_loadChunk >= 0 && offset + length <= m_chunks[size_t(m_loadChunk)].size());
    addLoaded(Ref{quint32(m_loadChunk), quint32(offset), quint32(length)});
}

void ScheduleList::appendBuiltRun(const BuiltEntry *first, qsizetype count, bool inOrder)
{
    if (count <= 0)
        return;
    Q_ASSERT(m_loadChunk >= 0);
    const quint32 chunk = quint32(m_loadChunk);
    // Only the seam to the entries before is compared here; inOrder vouches for the run itself.
    // This comes before the resize, after which back() would be a blank reference.
    if (m_loadInOrder) {
        if (!inOrder)
            m_loadInOrder = false;
        else if (!m_refs.empty() &&
                 !inLoadOrder(view(m_refs.back()), view(Ref{chunk, first->offset, first->length})))
            m_loadInOrder = false;
    }
    RefTable::Vector &refs = m_refs.own();
    const size_t at = refs.size();
    refs.resize(at + size_t(count));
    Ref *out = refs.data() + at;
    for (qsizetype i = 0; i < count; ++i)
        out[i] = Ref{chunk, first[i].offset, first[i].length};
}

// Adds room blank references to be filled in place and returns the index of the first.
// closeBuiltRoom must follow, as it drops the ones left unused.
qsizetype ScheduleList::openBuiltRoom(qsizetype room)
{
    Q_ASSERT(m_loadChunk >= 0);
    RefTable::Vector &refs = m_refs.own();
    const size_t at = refs.size();
    refs.resize(at + size_t(room));
    return qsizetype(at);
}

void ScheduleList::closeBuiltRoom(qsizetype roomStart, const std::vector<BuiltRun> &runs)
{
    // The order where stretches meet is judged here; within one its part judged it.
    RefTable::Vector &refs = m_refs.own();
    // With roomStart 10 and runs of 3 at 10 and 2 at 15, the second moves to 13 and the table ends
    // at 15. The runs must come in rising order without overlap.
    size_t to = size_t(roomStart);
    const Ref *last = to > 0 ? &refs[to - 1] : nullptr;
    for (const BuiltRun &r : runs) {
        if (r.count <= 0)
            continue;
        const Ref *first = &refs[size_t(r.first)];
        // Judged before the move, which may overwrite the slot first points to.
        if (m_loadInOrder && (!r.inOrder || (last && !inLoadOrder(view(*last), view(*first)))))
            m_loadInOrder = false;
        // Closed up: a stretch only ever moves down, into room the ones before it left.
        if (size_t(r.first) != to)
            std::memmove(&refs[to], first, size_t(r.count) * sizeof(Ref));
        to += size_t(r.count);
        last = &refs[to - 1];
    }
    refs.resize(to);
}

void ScheduleList::finishLoading()
{
    m_sortedOnLoad = false;
    if (!m_loadInOrder) {
        sortLoaded();
        m_sortedOnLoad = true;
    }
    // From here on the file's buffer is one like the others, and bufferFor may use spare room in
    // it.
    m_loadChunk = -1;
    m_loadInOrder = true;
    m_current = -1;
    m_top = isEmpty() ? -1 : 0;
}

qsizetype ScheduleList::memoryUsed() const
{
    // Counts capacity, so unused room and the bytes of removed entries are included.
    qsizetype bytes = qsizetype(m_refs.capacity() * sizeof(Ref));
    for (const QByteArray &c : m_chunks)
        bytes += c.capacity();
    return bytes;
}
