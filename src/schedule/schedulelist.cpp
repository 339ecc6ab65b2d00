#include "schedule/schedulelist.h"

#include "base/cp932.h"
#include "platform/largepages.h"
#include "schedule/scheduleentry.h"

#include <QtAlgorithms>
#include <QtEndian>

#include <algorithm>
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

// The day of a "YYYY/MM/DD" of digits with a month up to 12 and a day up to 31, as a number
// in the same order as the text; -1 for any other date field.
int dayKey(QByteArrayView e)
{
    if (e.size() < entry::DateLength)
        return -1;
    const char *d = e.data();
    auto digit = [&](int i) {
        return unsigned(uchar(d[i]) - '0');
    };
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (digit(i) > 9)
            return -1;
    }
    if (d[4] != '/' || d[7] != '/')
        return -1;
    const unsigned year = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
    const unsigned month = digit(5) * 10 + digit(6);
    const unsigned day = digit(8) * 10 + digit(9);
    if (month > 12 || day > 31)
        return -1;
    return int(year * 416 + month * 32 + day);
}

// Eight (count) bytes of the entry from pos on, ASCII letters folded as compareFolded folds them,
// most significant first, zeros past the end; `trail` carries whether the byte at pos is the
// trail byte of a double-byte character (judged on the entry alone, which orders the same as
// the pairwise rule: where the two disagree, the bytes differ and folding cannot change their
// order).
quint64 foldedKey(QByteArrayView e, qsizetype pos, bool &trail, qsizetype count = 8)
{
    quint64 key = 0;
    for (qsizetype i = pos; i < pos + count; ++i) {
        uchar c = 0;
        if (i < e.size()) {
            c = uchar(e[i]);
            if (!trail && c >= 'A' && c <= 'Z')
                c = uchar(c + ('a' - 'A'));
            trail = !trail && cp932::isLeadByte(uchar(e[i])) && i + 1 < e.size() &&
                    cp932::isTrailByte(uchar(e[i + 1]));
        }
        key = (key << 8) | c;
    }
    return key;
}

} // namespace

void ScheduleList::sortLoaded()
{
    // Entries of one day stand together in the order, and the day of a date of digits is a
    // small number: a radix sort on it (stable, a few passes that write each in a few thousand
    // places, so the caches keep up) brings every entry to its day, and only the few entries
    // of each day are compared. Within a day the item and the start of the text decide
    // through keys taken in file order, so the compare seldom reaches the entries' bytes.
    const size_t n = m_refs.size();
    struct Keyed
    {
        quint64 item;
        quint64 text;
        Ref ref;
        quint32 day;
    };
    // Left uninitialised: every element is written before it is read.
    std::unique_ptr<Keyed[]> keyed(new Keyed[n]);
    adviseLargePages(keyed.get(), n * sizeof(Keyed));
    int lo = std::numeric_limits<int>::max();
    int hi = -1;
    for (size_t i = 0; i < n; ++i) {
        const QByteArrayView e = view(m_refs[i]);
        const int day = dayKey(e);
        if (day < 0) {
            hi = -1;
            break;
        }
        lo = std::min(lo, day);
        hi = std::max(hi, day);
        // Bytes 0-10 are the date and "|": never a lead byte, so byte 11 starts a character.
        bool trail = false;
        const quint64 item = foldedKey(e, entry::ItemPos, trail);
        foldedKey(e, entry::ItemPos + entry::ItemLength, trail, 1); // the "|"
        const quint64 text = foldedKey(e, entry::TextPos, trail);
        keyed[i] = {item, text, m_refs[i], quint32(day)};
    }
    if (hi < 0) {
        // A date of another shape: the plain compare sort, slower but exact.
        keyed.reset();
        std::stable_sort(m_refs.begin(), m_refs.end(), [this](const Ref &a, const Ref &b) {
            return cp932::compareFolded(view(a), view(b)) < 0;
        });
        return;
    }

    constexpr int DigitBits = 11;
    constexpr quint32 Digits = 1u << DigitBits;
    const quint32 range = quint32(hi - lo);
    int passes = 0;
    while (passes == 0 || (range >> (passes * DigitBits)) != 0)
        ++passes;
    std::unique_ptr<Keyed[]> other(new Keyed[n]);
    adviseLargePages(other.get(), n * sizeof(Keyed));
    std::vector<quint32> next(Digits);
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * DigitBits;
        std::fill(next.begin(), next.end(), 0);
        for (size_t i = 0; i < n; ++i)
            ++next[((keyed[i].day - quint32(lo)) >> shift) & (Digits - 1)];
        quint32 sum = 0;
        for (quint32 &c : next)
            sum += std::exchange(c, sum);
        for (size_t i = 0; i < n; ++i)
            other[next[((keyed[i].day - quint32(lo)) >> shift) & (Digits - 1)]++] = keyed[i];
        keyed.swap(other);
    }
    other.reset();

    const auto less = [this](const Keyed &a, const Keyed &b) {
        if (a.item != b.item)
            return a.item < b.item;
        if (a.text != b.text)
            return a.text < b.text;
        return cp932::compareFolded(view(a.ref), view(b.ref)) < 0;
    };
    Keyed *const end = keyed.get() + n;
    for (Keyed *first = keyed.get(); first != end;) {
        Keyed *last = first + 1;
        while (last != end && last->day == first->day)
            ++last;
        if (last - first <= 16) {
            // Insertion, which keeps equal entries in file order.
            for (Keyed *it = first + 1; it < last; ++it) {
                const Keyed k = *it;
                Keyed *j = it;
                for (; j > first && less(k, *(j - 1)); --j)
                    *j = *(j - 1);
                *j = k;
            }
        } else {
            std::stable_sort(first, last, less);
        }
        first = last;
    }
    for (size_t i = 0; i < n; ++i)
        m_refs[i] = keyed[i].ref;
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
