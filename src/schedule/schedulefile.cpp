#include "schedule/schedulefile.h"

#include "base/fields.h"
#include "base/linescan.h"
#include "base/records.h"
#include "platform/files/atomicsave.h"
#include "schedule/scheduleentry.h"
#include "schedule/scheduleformat.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// The schedule file, read and written on one thread: the line rules first, then the record
// reader, then the writer. Large files are read, ordered and written in parts by
// scheduleparallel.cpp, which uses the same rules.

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

bool isOldDateField(QByteArrayView f)
{
    return f.size() == 8 && isDigit(f[0]) && isDigit(f[1]) && f[2] == '/' && isDigit(f[3]) &&
           isDigit(f[4]) && f[5] == '/' && isDigit(f[6]) && isDigit(f[7]);
}

// ---- The line rules ----

namespace scheduleformat {

namespace {
// The fields of a line of the usual shape (CanonicalLine); length 0 for a line of another
// shape. Only the bytes of the line itself are judged, so the line may stand anywhere in data
// that goes on to end.
struct UsualLine
{
    const char *item = nullptr;
    const char *itemEnd = nullptr;
    const char *text = nullptr;
    const char *textEnd = nullptr;
    qsizetype length = 0; // with its CR LF
};

Q_ALWAYS_INLINE UsualLine usualLine(const char *p, const char *end)
{
    // The shortest such line: "YYYY/MM/DD","","" CR LF.
    constexpr qsizetype Shortest = 20;
    if (end - p < Shortest)
        return {};
    if (p[0] != '"' || p[5] != '/' || p[8] != '/' || p[11] != '"' || p[12] != ',' || p[13] != '"')
        return {};
    // Every digit at once, without a branch for each.
    const auto digit = [p](int i) {
        return unsigned(uchar(p[i]) - '0') <= 9;
    };
    if (!(digit(1) & digit(2) & digit(3) & digit(4) & digit(6) & digit(7) & digit(9) & digit(10)))
        return {};
    const char *item = p + 14;
    const char *const itemLimit = std::min(end, item + entry::ItemLength + 1);
    const char *itemEnd = linescan::findQuoteOrLineEndWithin(item, itemLimit, end);
    if (itemEnd == itemLimit || *itemEnd != '"' || end - itemEnd < 3 || itemEnd[1] != ',' ||
        itemEnd[2] != '"')
        return {};
    const char *text = itemEnd + 3;
    const char *textEnd = linescan::findQuoteOrLineEnd(text, end);
    if (end - textEnd < 3 || textEnd[0] != '"' || textEnd[1] != '\r' || textEnd[2] != '\n')
        return {};
    return {item, itemEnd, text, textEnd, textEnd + 3 - p};
}
} // namespace

CanonicalLine buildCanonicalLine(char *p, const char *end)
{
    const UsualLine line = usualLine(p, end);
    if (line.length == 0)
        return {};
    const char *const item = line.item;
    const char *const itemEnd = line.itemEnd;
    const char *const text = line.text;
    const char *const textEnd = line.textEnd;

    const qsizetype itemLength = itemEnd - item;
    const qsizetype textLength = textEnd - text;
    // The date and the item are taken into registers first (the text's move may cover the
    // item's bytes) and written after it straight into place: a head built on the stack and
    // copied would be read back before its byte stores have left, which stalls every line.
    quint64 date8;
    quint16 date2;
    std::memcpy(&date8, p + 1, 8);
    std::memcpy(&date2, p + 9, 2);
    // The item and its blanks as one word: its bytes kept, the rest blanks.
    static_assert(entry::ItemLength == 8);
    quint64 word = 0;
    std::memcpy(&word, item, size_t(end - item >= 8 ? 8 : itemLength));
    const quint64 keep = itemLength == 8 ? ~quint64(0) : (quint64(1) << (8 * itemLength)) - 1;
    word = qToLittleEndian((qFromLittleEndian(word) & keep) | (0x2020202020202020ULL & ~keep));
    std::memmove(p + entry::TextPos, text, size_t(textLength));
    std::memcpy(p, &date8, 8);
    std::memcpy(p + 8, &date2, 2);
    p[entry::DateLength] = '|';
    std::memcpy(p + entry::ItemPos, &word, 8);
    p[entry::TextPos - 1] = '|';
    return {textEnd + 3 - p, entry::TextPos + textLength};
}

} // namespace scheduleformat

namespace {

using namespace scheduleformat;

// ---- The record reader ----

ScheduleReadNote::Kind noteKind(OddRecord::Kind k)
{
    using K = OddRecord::Kind;
    using N = ScheduleReadNote::Kind;
    switch (k) {
    case K::OddDate:
        return N::OddDate;
    case K::LongItem:
        return N::LongItem;
    case K::UnclosedQuote:
        return N::UnclosedQuote;
    case K::AfterQuote:
        return N::AfterQuote;
    case K::FieldCount:
        return N::FieldCount;
    case K::Incomplete:
        break;
    }
    return N::Incomplete;
}

void keepAside(OddRecord r, ReadPosition &at, ScheduleList &list, ScheduleReadResult &result)
{
    result.notes.append({noteKind(r.kind), r.line});
    r.afterEntry = at.entrySinceOdd && !list.oddRecords().isEmpty();
    at.entrySinceOdd = false;
    list.addOddRecord(std::move(r));
}

OddRecord::Kind oddKind(records::Damage d)
{
    switch (d) {
    case records::Damage::UnclosedQuote:
        return OddRecord::Kind::UnclosedQuote;
    case records::Damage::AfterQuote:
        return OddRecord::Kind::AfterQuote;
    case records::Damage::FieldCount:
        return OddRecord::Kind::FieldCount;
    case records::Damage::None:
    case records::Damage::Incomplete:
        break;
    }
    return OddRecord::Kind::Incomplete;
}

// Three whole fields, begun on `line`: an entry, or a record kept aside when they do not fit
// the entry layout.
void takeRecord(const FieldReader::FieldView *f, int line, ReadPosition &at, ScheduleList &list,
                ScheduleReadResult &result)
{
    using Kind = OddRecord::Kind;
    std::optional<Kind> odd;
    if (f[0].text.size() != entry::DateLength && !isOldDateField(f[0].text))
        odd = Kind::OddDate;
    else if (f[1].text.size() > entry::ItemLength)
        odd = Kind::LongItem;
    if (odd) {
        OddRecord r;
        r.kind = *odd;
        r.line = line;
        r.fields = {f[0].text.toByteArray(), f[1].text.toByteArray(), f[2].text.toByteArray()};
        keepAside(std::move(r), at, list, result);
        return;
    }
    at.entrySinceOdd = true;
    if (f[0].text.size() == 8) {
        result.notes.append({ScheduleReadNote::Kind::OldDate, line});
        char date[entry::DateLength] = {'1', '9'};
        std::memcpy(date + 2, f[0].text.data(), 8);
        list.appendUnsorted(QByteArrayView(date, entry::DateLength), f[1].text, f[2].text);
    } else {
        list.appendUnsorted(f[0].text, f[1].text, f[2].text);
    }
}

} // namespace

namespace scheduleformat {

// The record rule is that of every data file (base/records.h). When the line makes no record,
// it alone is damaged: it is kept aside as the bytes it had and reading goes on with the next
// line, so the lines after it are read as if it were not there.
void readRecord(const char *d, qsizetype n, ReadPosition &at, ScheduleList &list,
                ScheduleReadResult &result, qsizetype nextBuilt)
{
    FieldReader::FieldView f[3];
    const records::Record rec = records::readRecord(d, n, at.pos, 3, f, nextBuilt);
    if (rec.damage != records::Damage::None) {
        OddRecord r;
        r.kind = oddKind(rec.damage);
        r.line = at.line;
        r.bytes = QByteArray(d + rec.first.begin, rec.first.end - rec.first.begin);
        keepAside(std::move(r), at, list, result);
        at.pos = rec.next;
        ++at.line;
        return;
    }
    const int line = at.line;
    at.pos = rec.next;
    at.line += rec.lines;
    ++result.records;
    if (rec.fieldLines > 1)
        result.notes.append({ScheduleReadNote::Kind::FieldsAcrossLines, line});
    takeRecord(f, line, at, list, result);
}

void dropEndOfFileMark(QByteArray &data)
{
    data.truncate(records::dataSize(data));
}

void readLines(char *buf, qsizetype n, ScheduleList &list, ScheduleReadResult &result)
{
    const char *const end = buf + n;
    ReadPosition at;
    for (;;) {
        // In locals: the position escapes to the general reader, which would make every
        // store in this loop go to memory.
        qsizetype pos = at.pos;
        int built = 0;
        while (pos < n) {
            const CanonicalLine c = buildCanonicalLine(buf + pos, end);
            if (c.length == 0)
                break;
            list.appendBuilt(pos, c.entryLength);
            pos += c.length;
            ++built;
        }
        if (built > 0) {
            at.pos = pos;
            at.line += built;
            at.entrySinceOdd = true;
            result.records += built;
        }
        if (at.pos >= n)
            break;
        if (buf[at.pos] == '\r' || buf[at.pos] == '\n') {
            // An empty line gives nothing.
            at.pos = lineAt(buf, at.pos, n).next;
            ++at.line;
            continue;
        }
        readRecord(buf, n, at, list, result, n);
    }
}

} // namespace scheduleformat

// ---- One day of a file ----

namespace {
// What a look at one day reads at a time: lines are judged in the buffer while it is warm.
constexpr qsizetype DayPieceBytes = 1 << 20;
// Bytes after the read ones that a line's judging may look at (it reads sixteen at a time).
constexpr qsizetype DayLookAhead = 64;

// The double quotes, CRs and LFs of 64 bytes at p, one bit a byte.
struct Marks
{
    quint64 quote = 0, cr = 0, lf = 0;
};

Q_ALWAYS_INLINE Marks marksOf(const char *p)
{
    Marks m;
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
        m.quote |= quint64(uint(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)))) << (16 * i);
        m.cr |= quint64(uint(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))) << (16 * i);
        m.lf |= quint64(uint(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))) << (16 * i);
    }
#else
    for (int i = 0; i < 64; ++i) {
        m.quote |= quint64(p[i] == '"') << i;
        m.cr |= quint64(p[i] == '\r') << i;
        m.lf |= quint64(p[i] == '\n') << i;
    }
#endif
    return m;
}

// Whether the line [s, lf] has the six double quotes and the CR of a line of the usual shape
// where they stand: "YYYY/MM/DD","item","text" CR LF, the item at most 8 bytes. Its other
// bytes are not looked at: that no other quote or CR stands in the line is told by the count
// of them in all the lines together. Reads up to 30 bytes from s whatever the line's length.
// The text starts at s + *textAt.
Q_ALWAYS_INLINE bool usualMarks(const char *s, const char *lf, qsizetype *textAt)
{
    const qsizetype length = lf + 1 - s;
    bool bad = length < 20;
#ifdef __SSE2__
    // The head: the quotes, slashes and comma where they stand, digits between.
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    const __m128i shape = _mm_setr_epi8('"', 0, 0, 0, 0, '/', 0, 0, '/', 0, 0, '"', ',', '"', 0, 0);
    constexpr uint ShapeBits = 0x3921; // bytes 0, 5, 8, 11, 12, 13
    constexpr uint DigitBits = 0x06DE; // bytes 1-4, 6-7, 9-10
    const __m128i d = _mm_sub_epi8(head, _mm_set1_epi8('0'));
    const uint digits =
        uint(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d)));
    bad |= (uint(_mm_movemask_epi8(_mm_cmpeq_epi8(head, shape))) & ShapeBits) != ShapeBits;
    bad |= (digits & DigitBits) != DigitBits;
    // The item's closing quote within 8 bytes, then ,"
    const __m128i item = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 14));
    const uint quotes = uint(_mm_movemask_epi8(_mm_cmpeq_epi8(item, _mm_set1_epi8('"'))));
    const qsizetype k = qCountTrailingZeroBits(quotes | (1u << 9));
#else
    static constexpr char Shape[] = "\"0000/00/00\",\"";
    for (int i = 0; i < 14; ++i) {
        const bool digit = unsigned(uchar(s[i]) - '0') <= 9;
        bad |= Shape[i] == '0' ? !digit : s[i] != Shape[i];
    }
    qsizetype k = 0;
    while (k < 9 && s[14 + k] != '"')
        ++k;
#endif
    bad |= k > entry::ItemLength;
    bad |= (s[14 + k + 1] != ',') | (s[14 + k + 2] != '"');
    *textAt = 14 + k + 3;
    // The text's closing quote after its opening one, then CR LF. (A line too short is judged
    // already; its tail is not looked for before s.)
    const char *const end = length >= 20 ? lf : s + 19;
    bad |= (length - 3 < *textAt) | (end[-1] != '\r') | (end[-2] != '"');
    return !bad;
}
} // namespace

namespace scheduleformat {

// Judges the lines that start in [p, limit) of the whole lines [p, stop) (stop is after a line
// feed): each line's marks where a usual line has them, and all the lines' quotes and CRs
// together no more than those. Appends the day's lines to found; returns where the next line
// starts, or nullptr at a line of another shape.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// The bits are counted by the processor's own instruction where it has one.
__attribute__((target_clones("popcnt", "default")))
#endif
const char *scanUsualLines(const char *p, const char *stop, const char *limit, QByteArrayView day,
                           ScheduleList &found)
{
    const char *s = p; // the line being judged starts here
    qsizetype lines = 0, quotes = 0, crs = 0;
    bool bad = false;
    for (const char *block = p; block < stop && s < limit; block += 64) {
        Marks m = marksOf(block);
        if (stop - block < 64) {
            const quint64 keep = (quint64(1) << (stop - block)) - 1;
            m.quote &= keep;
            m.cr &= keep;
            m.lf &= keep;
        }
        for (quint64 lfs = m.lf; lfs != 0 && s < limit; lfs &= lfs - 1) {
            const char *const lf = block + qCountTrailingZeroBits(lfs);
            qsizetype textAt = 0;
            const bool usual = usualMarks(s, lf, &textAt);
            bad |= !usual;
            if (usual && std::memcmp(s + 1, day.data(), entry::DateLength) == 0)
                found.appendUnsorted(QByteArrayView(s + 1, entry::DateLength),
                                     QByteArrayView(s + 14, s + textAt - 3),
                                     QByteArrayView(s + textAt, lf - 2));
            ++lines;
            s = lf + 1;
        }
        if (s >= limit && s - block < 64) {
            // The next line is the next part's: its marks are not counted. (s was set in this
            // block, as it was before limit when the block began.)
            const quint64 judged = (quint64(1) << (s - block)) - 1;
            m.quote &= judged;
            m.cr &= judged;
        }
        quotes += qPopulationCount(m.quote);
        crs += qPopulationCount(m.cr);
        if (bad)
            return nullptr;
    }
    return quotes == 6 * lines && crs == lines ? s : nullptr;
}

bool scanDayLines(int fd, qint64 from, qint64 to, QByteArrayView day, ScheduleList &found)
{
    QByteArray buf(DayPieceBytes + DayLookAhead, '\0');
    // The file's offset of buf[0]; once a line start has been found, buf starts with a line.
    qint64 bufStart = from > 0 ? from - 1 : 0;
    bool atLine = from == 0;
    qsizetype have = 0;
    for (;;) {
        if (atLine && bufStart >= to)
            return true; // the rest starts in the next part
        if (have == buf.size() - DayLookAhead) {
            // A line longer than the buffer.
            buf.resize(2 * (buf.size() - DayLookAhead) + DayLookAhead);
            std::memset(buf.data() + have, 0, size_t(buf.size() - have));
        }
        const ssize_t r = ::pread(fd, buf.data() + have, size_t(buf.size() - DayLookAhead - have),
                                  off_t(bufStart + have));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r == 0)
            return !atLine || have == 0; // bytes after the last line end: no line of the shape
        have += qsizetype(r);
        char *const data = buf.data();
        qsizetype taken = 0;
        if (!atLine) {
            // The first line that starts at from or after it.
            const void *lf = std::memchr(data, '\n', size_t(have));
            if (!lf) {
                bufStart += have;
                have = 0;
                continue;
            }
            taken = static_cast<const char *>(lf) + 1 - data;
            atLine = true;
        }
        const void *lastLf = ::memrchr(data + taken, '\n', size_t(have - taken));
        const char *const stop = lastLf ? static_cast<const char *>(lastLf) + 1 : data + taken;
        // Lines that start at to or after it are the next part's.
        const char *const limit = to - bufStart >= have ? stop : data + (to - bufStart);
        const char *p = data + taken;
        if (p < stop && p < limit) {
            p = scanUsualLines(p, stop, limit, day, found);
            if (!p)
                return false;
        }
        taken = p - data;
        bufStart += taken;
        have -= taken;
        std::memmove(data, p, size_t(have));
    }
}

} // namespace scheduleformat

// ---- The writer ----

namespace {

// Pieces of about 1 MB, so the buffer stays warm and the file is never whole in memory.
constexpr qsizetype pieceBytes = 1 << 20;

QByteArrayView itemField(QByteArrayView e, bool trimItem)
{
    QByteArrayView item = entry::item(e);
    if (trimItem) {
        while (!item.isEmpty() && item.back() == ' ')
            item.chop(1);
    }
    return item;
}

// Puts one line at p; it needs room for 2 * (the fields' bytes) + 10. Returns the end.
char *putRecord(char *p, const ScheduleRecord &r)
{
    p = fields::putQuoted(p, r.date);
    *p++ = ',';
    p = fields::putQuoted(p, r.item);
    *p++ = ',';
    p = fields::putQuoted(p, r.text);
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

// Writes the line of entry e at p, which has room for 2 * e.size() + 10 bytes; returns the
// end.
char *putEntryLine(char *p, QByteArrayView e, bool trimItem)
{
    if (e.size() < entry::TextPos || std::memchr(e.data(), '"', size_t(e.size())))
        return putRecord(p, {entry::date(e), itemField(e, trimItem), entry::text(e)});
    // No quote to double: the fields go out as they stand, in a few fixed moves.
    const char *s = e.data();
    qsizetype itemLength = entry::ItemLength;
    if (trimItem) {
        while (itemLength > 0 && s[entry::ItemPos + itemLength - 1] == ' ')
            --itemLength;
    }
    const qsizetype textLength = e.size() - entry::TextPos;
    *p = '"';
    std::memcpy(p + 1, s, entry::DateLength);
    std::memcpy(p + 1 + entry::DateLength, "\",\"", 3);
    p += 4 + entry::DateLength;
    std::memcpy(p, s + entry::ItemPos, entry::ItemLength); // the blanks are written over
    p += itemLength;
    std::memcpy(p, "\",\"", 3);
    std::memcpy(p + 3, s + entry::TextPos, size_t(textLength));
    p += 3 + textLength;
    std::memcpy(p, "\"\r\n", 3);
    return p + 3;
}

void appendEntryLine(QByteArray &out, QByteArrayView e, bool trimItem)
{
    const qsizetype pos = out.size();
    out.resize(pos + 2 * e.size() + 10);
    out.resize(putEntryLine(out.data() + pos, e, trimItem) - out.constData());
}

// What is kept aside goes after the entries, in the order it was read, so damaged lines that
// stood together stay together. Two lines that an entry stood between meet there for the first
// time; when each could join another line into a record (one or two whole fields), they might
// now make one that was never there, so one of the last entries is written between them, as
// one stood between them in the file.
bool needsEntryBetween(const OddRecord &before, const OddRecord &r)
{
    return r.isLine() && r.afterEntry && before.isLine() && records::joinable(before.bytes, 3) &&
           records::joinable(r.bytes, 3);
}

void appendOddRecord(QByteArray &out, const OddRecord &r)
{
    if (r.isLine()) {
        out.append(r.bytes);
    } else {
        for (qsizetype f = 0; f < r.fields.size(); ++f) {
            if (f > 0)
                out.append(',');
            fields::appendQuoted(out, r.fields[f]);
        }
    }
    out.append("\r\n", 2);
}

} // namespace

namespace scheduleformat {

LineWriter::LineWriter(const ScheduleList &list, bool trimItem)
    : m_list(list)
    , m_trimItem(trimItem)
    , m_body(list.size())
{
    const QList<OddRecord> &odd = list.oddRecords();
    qsizetype between = 0;
    for (qsizetype i = 1; i < odd.size(); ++i)
        between += needsEntryBetween(odd[i - 1], odd[i]);
    m_body -= std::min(between, m_body);
}

qsizetype LineWriter::putLines(QByteArray &out, qsizetype from, qsizetype to, qsizetype limit) const
{
    qsizetype pos = out.size();
    while (from < to && pos < limit) {
        const QByteArrayView e = m_list.at(from++);
        // Room for the worst case, every byte a doubled quote.
        const qsizetype worst = 2 * e.size() + 10;
        if (pos + worst > out.size()) {
            // Within the room reserved, else half as much again.
            const qsizetype room =
                out.capacity() >= pos + worst ? out.capacity() : out.size() + out.size() / 2;
            out.resize(std::max(room, pos + worst));
        }
        pos = putEntryLine(out.data() + pos, e, m_trimItem) - out.constData();
    }
    out.resize(pos);
    return from;
}

void LineWriter::appendKeptAside(QByteArray &out) const
{
    const QList<OddRecord> &odd = m_list.oddRecords();
    qsizetype held = m_body;
    for (qsizetype i = 0; i < odd.size(); ++i) {
        if (i > 0 && held < m_list.size() && needsEntryBetween(odd[i - 1], odd[i]))
            appendEntryLine(out, m_list.at(held++), m_trimItem);
        appendOddRecord(out, odd[i]);
    }
    // Entries held back for lines that no longer need them (none, as counted).
    while (held < m_list.size())
        appendEntryLine(out, m_list.at(held++), m_trimItem);
}

} // namespace scheduleformat

QByteArray scheduleFileData(const ScheduleList &list, bool trimItem)
{
    // The image's size is known closely enough beforehand (a line is its entry and 8 bytes,
    // less the trimmed blanks, more for doubled quotes): one buffer, never copied to grow.
    qsizetype bytes = 64;
    for (qsizetype i = 0; i < list.size(); ++i)
        bytes += list.at(i).size() + 8;
    QByteArray out;
    out.reserve(bytes);
    const LineWriter writer(list, trimItem);
    writer.putLines(out, 0, writer.body(), std::numeric_limits<qsizetype>::max());
    writer.appendKeptAside(out);
    return out;
}

bool writeRecordFile(const QString &path, qsizetype count,
                     const std::function<ScheduleRecord(qsizetype i)> &record, QString *error)
{
    qsizetype index = 0;
    return atomicSave(
        path,
        [&](QByteArray &piece) {
            piece.reserve(pieceBytes + 4096);
            qsizetype pos = 0;
            while (index < count && pos < pieceBytes) {
                const ScheduleRecord r = record(index++);
                const qsizetype worst = 2 * (r.date.size() + r.item.size() + r.text.size()) + 10;
                if (pos + worst > piece.size())
                    piece.resize(std::max(piece.size() + piece.size() / 2, pos + worst));
                pos = putRecord(piece.data() + pos, r) - piece.constData();
            }
            piece.resize(pos);
            return index < count;
        },
        error);
}

const char *noteKindName(ScheduleReadNote::Kind kind)
{
    switch (kind) {
    case ScheduleReadNote::Kind::OldDate:
        return "old date form YY/MM/DD, read as 19YY/MM/DD";
    case ScheduleReadNote::Kind::OddDate:
        return "date field neither YYYY/MM/DD nor YY/MM/DD, kept aside unchanged";
    case ScheduleReadNote::Kind::LongItem:
        return "item field longer than 8 bytes, kept aside unchanged";
    case ScheduleReadNote::Kind::UnclosedQuote:
        return "quote not closed on its line, line kept aside unchanged";
    case ScheduleReadNote::Kind::AfterQuote:
        return "text after a closing quote, line kept aside unchanged";
    case ScheduleReadNote::Kind::FieldCount:
        return "not three fields, alone or with the lines after it, line kept aside unchanged";
    case ScheduleReadNote::Kind::Incomplete:
        return "incomplete last record (fewer than three fields before the end of the file), "
               "line kept aside unchanged";
    case ScheduleReadNote::Kind::FieldsAcrossLines:
        return "fields of one entry are spread over more than one line";
    }
    return "";
}
