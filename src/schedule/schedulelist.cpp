#include "schedule/schedulelist.h"

#include "base/cp932.h"
#include "base/parallel.h"
#include "platform/tuning/largepages.h"
#include "schedule/scheduleentry.h"

#include <QtAlgorithms>
#include <QtEndian>

#include <algorithm>
#include <barrier>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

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
    m_loadChunk = -1;
    m_storedBytes = 0;
    m_loadInOrder = true;
    m_sortedOnLoad = false;
    if (m_observer.p)
        m_observer.p->cleared();
}

QByteArray &ScheduleList::bufferFor(qsizetype n)
{
    if (m_chunks.empty() || qsizetype(m_chunks.size()) - 1 == m_loadChunk ||
        m_chunks.back().capacity() - m_chunks.back().size() < n) {
        // Buffers of its own grow with what it stored in them so far; the file's buffer of a
        // load does not count, so a few insertions into a large schedule take little room.
        const qsizetype cap = std::max(n, std::clamp(m_storedBytes / 2, MinChunk, MaxChunk));
        m_chunks.emplace_back();
        m_chunks.back().reserve(cap);
    }
    return m_chunks.back();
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
        const qsizetype k =
            i + qCountTrailingZeroBits(qFromLittleEndian(a) ^ qFromLittleEndian(b)) / 8;
        const uchar ca = uchar(e[k]);
        const uchar cb = uchar(previous[k]);
        if (!(ca >= 'A' && ca <= 'Z') && !(cb >= 'A' && cb <= 'Z'))
            return ca >= cb;
        break;
    }
    return cp932::compareFolded(e, previous) >= 0;
}

void ScheduleList::addLoaded(const Ref &r)
{
    if (m_loadInOrder && !m_refs.empty() && !inLoadOrder(view(m_refs.back()), view(r)))
        m_loadInOrder = false;
    m_refs.push_back(r);
}

void ScheduleList::appendUnsorted(QByteArrayView date, QByteArrayView item, QByteArrayView text)
{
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
    const size_t before = m_refs.capacity();
    m_refs.reserve(m_refs.size() + size_t(entriesExpected));
    if (m_refs.capacity() != before)
        adviseLargePages(m_refs.data() + m_refs.size(),
                         (m_refs.capacity() - m_refs.size()) * sizeof(Ref));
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
    if (m_loadInOrder) {
        if (!inOrder)
            m_loadInOrder = false;
        else if (!m_refs.empty() &&
                 !inLoadOrder(view(m_refs.back()), view(Ref{chunk, first->offset, first->length})))
            m_loadInOrder = false;
    }
    const size_t at = m_refs.size();
    m_refs.resize(at + size_t(count));
    Ref *out = m_refs.data() + at;
    for (qsizetype i = 0; i < count; ++i)
        out[i] = Ref{chunk, first[i].offset, first[i].length};
}

qsizetype ScheduleList::openBuiltRoom(qsizetype room)
{
    Q_ASSERT(m_loadChunk >= 0);
    const size_t at = m_refs.size();
    m_refs.resize(at + size_t(room));
    return qsizetype(at);
}

void ScheduleList::closeBuiltRoom(qsizetype roomStart, const std::vector<BuiltRun> &runs)
{
    // The order where stretches meet is judged here; within one its part judged it.
    size_t to = size_t(roomStart);
    const Ref *last = to > 0 ? &m_refs[to - 1] : nullptr;
    for (const BuiltRun &r : runs) {
        if (r.count <= 0)
            continue;
        const Ref *first = &m_refs[size_t(r.first)];
        if (m_loadInOrder && (!r.inOrder || (last && !inLoadOrder(view(*last), view(*first)))))
            m_loadInOrder = false;
        // Closed up: a stretch only ever moves down, into room the ones before it left.
        if (size_t(r.first) != to)
            std::memmove(&m_refs[to], first, size_t(r.count) * sizeof(Ref));
        to += size_t(r.count);
        last = &m_refs[to - 1];
    }
    m_refs.resize(to);
}

namespace {

// The day of an entry that begins "YYYY/MM/DD|" (digits, a month up to 12 and a day up to 31)
// as a number in the same order as the text; -1 for any other beginning.
int dayKey(QByteArrayView e)
{
    if (e.size() <= entry::DateLength)
        return -1;
    const char *d = e.data();
    auto digit = [&](int i) {
        return unsigned(uchar(d[i]) - '0');
    };
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (digit(i) > 9)
            return -1;
    }
    if (d[4] != '/' || d[7] != '/' || d[entry::DateLength] != '|')
        return -1;
    const unsigned year = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
    const unsigned month = digit(5) * 10 + digit(6);
    const unsigned day = digit(8) * 10 + digit(9);
    if (month > 12 || day > 31)
        return -1;
    return int(year * 416 + month * 32 + day);
}

constexpr quint64 eachByte(uchar c)
{
    return 0x0101010101010101ull * c;
}

// Eight bytes of the entry from pos on as a number, most significant first, zeros past the
// end, with ASCII upper-case letters folded as compareFolded folds them: a letter after an
// odd run of lead-range bytes is the trail byte of a double-byte character and stays. Judged
// on the entry alone, this orders the same as the pairwise rule: where the two disagree, the
// bytes differ and folding cannot change their order.
quint64 foldedKey(QByteArrayView e, qsizetype pos)
{
    const uchar *p = reinterpret_cast<const uchar *>(e.data());
    quint64 w = 0;
    if (e.size() - pos >= 8) {
        w = qFromBigEndian<quint64>(p + pos);
    } else {
        for (qsizetype i = pos; i < e.size(); ++i)
            w |= quint64(p[i]) << (8 * (7 - (i - pos)));
    }
    // The top bit of each byte from 'A' to 'Z'.
    const quint64 low7 = w & eachByte(0x7F);
    quint64 upper =
        (low7 + eachByte(0x80 - 'A')) & ~(low7 + eachByte(0x80 - 'Z' - 1)) & ~w & eachByte(0x80);
    while (upper) {
        const int bit = 63 - qCountLeadingZeroBits(upper);
        upper &= ~(quint64(1) << bit);
        const qsizetype at = pos + 7 - bit / 8;
        qsizetype j = at;
        while (j > 0 && cp932::isLeadByte(p[j - 1]))
            --j;
        if (((at - j) & 1) == 0)
            w += quint64('a' - 'A') << (bit - 7);
    }
    return w;
}

} // namespace

void ScheduleList::sortLoaded()
{
    // Entries of one day stand together in the order, and the day of a date of digits is a
    // small number. Each part of the file order finds its entries' days and counts them into
    // groups of neighbouring days; the counts of all parts give each part the places its
    // entries of each group go to, in file order, so moving them there keeps equal entries in
    // file order. The groups, shared out between the parts, are then put in order one by one:
    // by day (a count of the group's days), then by the item and the start of the text
    // through keys taken on the way, so the compare seldom reaches the entries' bytes.
    // The parts wait for each other between the steps rather than starting threads anew: on
    // a busy machine starting a thread costs more than a step's work.
    //
    // Entries with a date of another shape go to a group of their own after the others, are
    // put in order by the plain compare and merged in. No letter stands in the first eleven
    // bytes of the usual shape, so an entry equal to one of that shape has the same first
    // eleven bytes: equal entries never stand on both sides of the merge.
    const size_t n = m_refs.size();
    const int parts = parallel::partsFor(n, 16 * 1024);
    const auto share = [&](int part) {
        return std::pair{n * size_t(part) / size_t(parts), n * size_t(part + 1) / size_t(parts)};
    };
    struct Keyed
    {
        quint64 item; // bytes 11-18, the item
        quint64 text; // bytes 19-26, "|" and the start of the text
        Ref ref;
        quint32 day;
    };
    constexpr quint32 OtherShape = std::numeric_limits<quint32>::max();
    // Left uninitialised: every element is written before it is read.
    std::unique_ptr<quint32[]> days(new quint32[n]);
    adviseLargePages(days.get(), n * sizeof(quint32));
    std::unique_ptr<Keyed[]> keyed(new Keyed[n]);
    adviseLargePages(keyed.get(), n * sizeof(Keyed));

    // Groups of 2^shift days: few enough that every part's counts stay in the cache, and no
    // more than a quarter of the entries.
    const size_t maxGroups = std::clamp<size_t>(n / 4, 1, 4096);
    struct PartDays
    {
        int lo = std::numeric_limits<int>::max();
        int hi = -1;
    };
    std::vector<PartDays> partDays(static_cast<size_t>(parts));
    // Per part and group (the last one for other shapes): the count, then the place of the
    // part's next entry of the group.
    std::vector<size_t> next(size_t(parts) * (maxGroups + 1));
    std::vector<size_t> groupStart(maxGroups + 2);
    quint32 lo = 0;
    int shift = 0;
    size_t groups = 0; // of dates of digits
    const auto rangeFound = [&]() noexcept {
        int low = std::numeric_limits<int>::max();
        int high = -1;
        for (const PartDays &d : partDays) {
            low = std::min(low, d.lo);
            high = std::max(high, d.hi);
        }
        if (high < 0)
            return; // no date of digits at all
        lo = quint32(low);
        const quint32 range = quint32(high) - lo;
        while ((range >> shift) >= maxGroups)
            ++shift;
        groups = (range >> shift) + 1;
    };
    const auto placesFound = [&]() noexcept {
        size_t sum = 0;
        for (size_t g = 0; g <= groups; ++g) {
            groupStart[g] = sum;
            for (int part = 0; part < parts; ++part)
                sum += std::exchange(next[size_t(part) * (groups + 1) + g], sum);
        }
        groupStart[groups + 1] = sum;
    };
    std::barrier daysDone(parts, rangeFound);
    std::barrier countsDone(parts, placesFound);
    std::barrier moved(parts);

    const auto groupOf = [&](quint32 day) {
        return day == OtherShape ? groups : size_t((day - lo) >> shift);
    };
    const auto lessInDay = [this](const Keyed &a, const Keyed &b) {
        if (a.item != b.item)
            return a.item < b.item;
        if (a.text != b.text)
            return a.text < b.text;
        return cp932::compareFolded(view(a.ref), view(b.ref)) < 0;
    };
    const auto less = [&](const Keyed &a, const Keyed &b) {
        if (a.day != b.day)
            return a.day < b.day;
        return lessInDay(a, b);
    };
    // Stable: insertion for a few, a merge sort for more.
    const auto stableSort = [](Keyed *first, Keyed *last, const auto &lessThan) {
        if (last - first > 16) {
            std::stable_sort(first, last, lessThan);
            return;
        }
        for (Keyed *it = first + 1; it < last; ++it) {
            const Keyed k = *it;
            Keyed *j = it;
            for (; j > first && lessThan(k, *(j - 1)); --j)
                *j = *(j - 1);
            *j = k;
        }
    };

    parallel::run(parts, [&](int part) {
        const auto [first, last] = share(part);
        PartDays found; // written back at the end: the parts' results share a cache line
        for (size_t i = first; i < last; ++i) {
            const int day = dayKey(view(m_refs[i]));
            if (day >= 0) {
                found.lo = std::min(found.lo, day);
                found.hi = std::max(found.hi, day);
            }
            days[i] = day >= 0 ? quint32(day) : OtherShape;
        }
        partDays[size_t(part)] = found;
        daysDone.arrive_and_wait();

        size_t *const place = next.data() + size_t(part) * (groups + 1);
        for (size_t i = first; i < last; ++i)
            ++place[groupOf(days[i])];
        countsDone.arrive_and_wait();

        for (size_t i = first; i < last; ++i) {
            const Ref &r = m_refs[i];
            const QByteArrayView e = view(r);
            const quint32 day = days[i];
            keyed[place[groupOf(day)]++] = {foldedKey(e, entry::ItemPos),
                                            foldedKey(e, entry::ItemPos + 8), r, day};
        }
        moved.arrive_and_wait();

        // The groups that start in the part's share of the list.
        const quint32 dayMask = (quint32(1) << shift) - 1;
        auto g = size_t(std::lower_bound(groupStart.begin(), groupStart.begin() + groups, first) -
                        groupStart.begin());
        std::vector<Keyed> sorted;
        std::vector<size_t> dayEnd;
        for (; g < groups && groupStart[g] < last; ++g) {
            Keyed *const from = keyed.get() + groupStart[g];
            Keyed *const to = keyed.get() + groupStart[g + 1];
            const size_t size = size_t(to - from);
            Keyed *done = from;
            // Counting the days pays where the group holds a few entries a day or more.
            if (shift == 0 || size <= 16 || (size_t(dayMask) + 1) / 4 > size) {
                stableSort(from, to, less);
            } else {
                // A count of the group's days puts each day's entries together, in file order.
                dayEnd.assign(size_t(dayMask) + 2, 0);
                for (Keyed *k = from; k != to; ++k)
                    ++dayEnd[((k->day - lo) & dayMask) + 1];
                for (size_t d = 1; d < dayEnd.size(); ++d)
                    dayEnd[d] += dayEnd[d - 1];
                sorted.resize(size);
                for (Keyed *k = from; k != to; ++k)
                    sorted[dayEnd[(k->day - lo) & dayMask]++] = *k;
                size_t dayFirst = 0;
                for (size_t d = 0; d <= dayMask; ++d) {
                    stableSort(sorted.data() + dayFirst, sorted.data() + dayEnd[d], lessInDay);
                    dayFirst = dayEnd[d];
                }
                done = sorted.data();
            }
            for (size_t k = 0; k < size; ++k)
                m_refs[groupStart[g] + k] = done[k].ref;
        }
    });

    const size_t others = groupStart[groups];
    if (others < n) {
        for (size_t i = others; i < n; ++i)
            m_refs[i] = keyed[i].ref;
        days.reset();
        keyed.reset();
        const auto plainLess = [this](const Ref &a, const Ref &b) {
            return cp932::compareFolded(view(a), view(b)) < 0;
        };
        const auto middle = m_refs.begin() + qsizetype(others);
        std::stable_sort(middle, m_refs.end(), plainLess);
        std::inplace_merge(m_refs.begin(), middle, m_refs.end(), plainLess);
    }
}

void ScheduleList::finishLoading()
{
    m_sortedOnLoad = false;
    if (!m_loadInOrder) {
        sortLoaded();
        m_sortedOnLoad = true;
    }
    m_loadChunk = -1;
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
