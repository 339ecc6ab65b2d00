#include "schedule/schedulefile.h"

#include "base/fields.h"
#include "base/parallel.h"
#include "base/records.h"
#include "platform/files/atomicsave.h"
#include "platform/tuning/largepages.h"
#include "platform/tuning/vectorstate.h"
#include "schedule/scheduleentry.h"

#include <QFile>
#include <QtAlgorithms>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The first double quote, CR or LF in [p, end); end when there is none. None of them can be
// the trail byte of a double-byte character, so a plain byte scan finds them.
Q_ALWAYS_INLINE const char *findQuoteOrLineEnd(const char *p, const char *end)
{
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, lf));
        const int mask = _mm_movemask_epi8(hit);
        if (mask)
            return p + qCountTrailingZeroBits(uint(mask));
    }
#endif
    for (; p < end; ++p) {
        if (*p == '"' || *p == '\r' || *p == '\n')
            break;
    }
    return p;
}

// LF bytes in the data: the number of entries to expect.
qsizetype countLineEnds(const char *p, qsizetype n)
{
    qsizetype count = 0;
    qsizetype i = 0;
#ifdef __SSE2__
    // A byte counter per lane (a match subtracts -1), summed before it can overflow.
    const __m128i lf = _mm_set1_epi8('\n');
    while (i + 16 <= n) {
        __m128i counts = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v, lf));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        count += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
    }
#endif
    for (; i < n; ++i)
        count += p[i] == '\n';
    return count;
}

// A line as the program writes it: "YYYY/MM/DD","item","text" CR LF, with digits in the
// date, an item of at most 8 bytes and no double quote, CR or LF inside the fields. Such a
// line reads the same through the general reader, without notes; it is built into an entry
// string in its own bytes (which always suffice: the entry is two bytes shorter than the
// line at least). Returns the line's length with its CR LF and the entry's length, or 0.
struct CanonicalLine
{
    qsizetype length = 0;
    qsizetype entryLength = 0;
};

CanonicalLine buildCanonicalLine(char *p, const char *end)
{
    // The shortest such line: "YYYY/MM/DD","","" CR LF.
    constexpr qsizetype Shortest = 20;
    if (end - p < Shortest)
        return {};
    if (p[0] != '"' || p[5] != '/' || p[8] != '/' || p[11] != '"' || p[12] != ',' || p[13] != '"')
        return {};
    for (int i : {1, 2, 3, 4, 6, 7, 9, 10}) {
        if (!isDigit(p[i]))
            return {};
    }
    const char *item = p + 14;
    const char *const itemLimit = std::min(end, item + entry::ItemLength + 1);
    const char *itemEnd = findQuoteOrLineEnd(item, itemLimit);
    if (itemEnd == itemLimit || *itemEnd != '"' || end - itemEnd < 3 || itemEnd[1] != ',' ||
        itemEnd[2] != '"')
        return {};
    const char *text = itemEnd + 3;
    const char *textEnd = findQuoteOrLineEnd(text, end);
    if (end - textEnd < 3 || textEnd[0] != '"' || textEnd[1] != '\r' || textEnd[2] != '\n')
        return {};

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

using records::lineAt;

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

// Where reading stands: the position (at the start of a line), its line number, and whether an
// entry was read since the last record kept aside.
struct ReadPosition
{
    qsizetype pos = 0;
    int line = 1;
    bool entrySinceOdd = false;
};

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

// Reads the record that begins on the line at `at` (not an empty line) by the rule of the data
// files (base/records.h): three whole fields ending at a line end, of that line or of it and
// the lines after it. When the line makes no record, it alone is damaged: it is kept aside as
// the bytes it had and reading goes on with the next line, so the lines after it are read as
// if it were not there.
//
// nextBuilt is where the next line already built into an entry starts (n when there is none):
// such a line held three fields, so a record reaching it has too many, and its bytes are no
// longer those of the file.
void readRecord(const char *d, qsizetype n, ReadPosition &at, ScheduleList &list,
                ScheduleReadResult &result, qsizetype nextBuilt)
{
    using Kind = OddRecord::Kind;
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

bool isOldDateField(QByteArrayView f)
{
    return f.size() == 8 && isDigit(f[0]) && isDigit(f[1]) && f[2] == '/' && isDigit(f[3]) &&
           isDigit(f[4]) && f[5] == '/' && isDigit(f[6]) && isDigit(f[7]);
}

namespace {
ScheduleReadResult readData(QByteArray data, qsizetype lineEnds, ScheduleList &list);
} // namespace

ScheduleReadResult readScheduleData(QByteArray data, ScheduleList &list)
{
    const qsizetype lineEnds = countLineEnds(data.constData(), data.size());
    return readData(std::move(data), lineEnds, list);
}

namespace {

// A large file is read in parts at once, each part the lines that start in its range of bytes
// (a range starts after a line feed, so at a line start as the reader sees it). A part builds
// the lines of the usual shape into entries where they stand and notes every other line; the
// notes are then read in file order by the general reader, with the built entries put in
// between. This gives what reading line after line gives: a line of the usual shape is always
// read as a record of its own (a record gathered over several lines stops at a line of three
// fields), and the general reader is never shown a built line's bytes. A part looks at no
// byte outside its range, so no part sees another at work.
constexpr qsizetype MinPartBytes = 2 * 1024 * 1024;

struct PartNote
{
    qsizetype pos;   // where a line of another shape starts
    int line;        // its line number within the part, from 0
    qsizetype built; // entries the part built before it
};

struct Part
{
    qsizetype from = 0;
    qsizetype to = 0;
    qsizetype place = 0; // its stretch of the list's room
    qsizetype count = 0; // entries it built there
    std::vector<PartNote> notes;
    int lines = 0;
    bool inOrder = true;
    // Its entries again, only when some part has notes.
    std::vector<ScheduleList::BuiltEntry> built;
};

void buildPart(char *buf, Part &part, ScheduleList &list)
{
    const char *const end = buf + part.to;
    qsizetype pos = part.from;
    int line = 0;
    QByteArrayView previous;
    while (pos < part.to) {
        const CanonicalLine c = buildCanonicalLine(buf + pos, end);
        if (c.length > 0) {
            const QByteArrayView e(buf + pos, c.entryLength);
            if (part.inOrder && part.count > 0 && !ScheduleList::inLoadOrder(previous, e))
                part.inOrder = false;
            previous = e;
            list.putBuilt(part.place + part.count++, pos, c.entryLength);
            pos += c.length;
        } else {
            if (buf[pos] != '\r' && buf[pos] != '\n')
                part.notes.push_back({pos, line, part.count});
            pos = lineAt(buf, pos, part.to).next;
        }
        ++line;
    }
    part.lines = line;
}

void readInParts(char *buf, qsizetype n, int partCount, ScheduleList &list,
                 ScheduleReadResult &result)
{
    std::vector<Part> parts(static_cast<size_t>(partCount));
    qsizetype from = 0;
    for (int k = 0; k < partCount; ++k) {
        parts[size_t(k)].from = from;
        qsizetype to = n;
        if (k + 1 < partCount) {
            const qsizetype mark = std::max(from, n / partCount * (k + 1));
            const void *lf = std::memchr(buf + mark, '\n', size_t(n - mark));
            to = lf ? static_cast<const char *>(lf) - buf + 1 : n;
        }
        parts[size_t(k)].to = to;
        from = to;
    }
    // A part builds at most one entry a line: its line ends and one line without.
    std::vector<qsizetype> bound(parts.size());
    parallel::run(partCount, [&](int k) {
        const Part &p = parts[size_t(k)];
        bound[size_t(k)] = countLineEnds(buf + p.from, p.to - p.from) + 1;
    });
    qsizetype room = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        parts[k].place = room;
        room += bound[k];
    }
    const qsizetype roomStart = list.openBuiltRoom(room);
    for (Part &p : parts)
        p.place += roomStart;
    parallel::run(partCount, [&](int k) { buildPart(buf, parts[size_t(k)], list); });

    // Every line of the usual shape (the files the program writes): the parts' entries, one
    // after the other, are the list.
    if (std::all_of(parts.begin(), parts.end(), [](const Part &p) { return p.notes.empty(); })) {
        std::vector<ScheduleList::BuiltRun> runs;
        for (const Part &p : parts) {
            runs.push_back({p.place, p.count, p.inOrder});
            result.records += int(p.count);
        }
        list.closeBuiltRoom(roomStart, runs);
        return;
    }
    // Otherwise the notes are read between the entries: these go in one by one.
    for (Part &p : parts) {
        p.built.resize(size_t(p.count));
        for (qsizetype i = 0; i < p.count; ++i)
            p.built[size_t(i)] = list.builtAt(p.place + i);
    }
    list.dropBuiltRoom(roomStart);
    ReadPosition at;
    int lineBase = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        const Part &p = parts[k];
        qsizetype done = 0; // built entries of the part already in the list
        const auto appendBuilt = [&](qsizetype upTo) {
            if (upTo > done) {
                list.appendBuiltRun(p.built.data() + done, upTo - done, p.inOrder);
                result.records += int(upTo - done);
                at.entrySinceOdd = true;
                done = upTo;
            }
        };
        // Where the line built next starts: in this part, or the first of a later one.
        const auto nextBuilt = [&]() -> qsizetype {
            if (done < qsizetype(p.built.size()))
                return p.built[size_t(done)].offset;
            for (size_t j = k + 1; j < parts.size(); ++j) {
                if (!parts[j].built.empty())
                    return parts[j].built.front().offset;
            }
            return n;
        };
        for (const PartNote &note : p.notes) {
            appendBuilt(note.built);
            if (note.pos < at.pos)
                continue; // read already, with a record over several lines before it
            at.pos = note.pos;
            at.line = 1 + lineBase + note.line;
            readRecord(buf, n, at, list, result, nextBuilt());
        }
        appendBuilt(qsizetype(p.built.size()));
        lineBase += p.lines;
    }
}

ScheduleReadResult readData(QByteArray data, qsizetype lineEnds, ScheduleList &list)
{
    ScheduleReadResult result;
    result.opened = true;
    result.fileSize = data.size();
    // A DOS end-of-file mark closes many old files; it ends the data, it is no record.
    data.truncate(records::dataSize(data));
    const qsizetype n = data.size();
    // The file's bytes become the list's buffer: lines of the usual shape are turned into
    // entry strings where they stand, everything else goes through the general reader, which
    // only ever looks at bytes after those already built.
    // In parts, each may count one line without a line end: room for those too, so the
    // position table never grows during the load.
    const int parts = parallel::partsFor(size_t(n), MinPartBytes);
    char *const buf = list.adoptLoadBuffer(std::move(data), lineEnds + std::max(parts, 1));
    if (parts > 1) {
        readInParts(buf, n, parts, list, result);
        list.finishLoading();
        return result;
    }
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
    list.finishLoading();
    return result;
}

} // namespace

namespace {

struct FileRead
{
    QByteArray data;
    qsizetype lineEnds = 0;
    bool whole = true; // no read error
};

// Reads [from, to) of the file at fd with pread, counting the line ends of each block while it
// is still in the cache. Returns the bytes read (fewer when the file ended sooner); failed is
// set on a read error.
qsizetype readRange(int fd, char *data, qsizetype from, qsizetype to, qsizetype &lineEnds,
                    bool &failed)
{
    constexpr qsizetype Block = 1 << 20;
    qsizetype pos = from;
    while (pos < to) {
        const ssize_t r = ::pread(fd, data + pos, size_t(std::min(Block, to - pos)), off_t(pos));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            failed = true;
        if (r <= 0)
            break;
        lineEnds += countLineEnds(data + pos, qsizetype(r));
        pos += r;
    }
    return pos - from;
}

// Reads the open file from its start to its end: one buffer of the size it had when opened,
// read straight into; a file that grew meanwhile is read to its end all the same.
FileRead readWholeFile(QFile &file, qint64 size)
{
    // The toolkit may leave the AVX upper state dirty (a thread started from its thread takes
    // that state along), which on some processors makes every SSE instruction after it pay:
    // cleared where the reading starts, on the thread that reads.
    clearVectorUpperState();
    FileRead f;
    QByteArray &data = f.data;
    data = QByteArray(std::max<qint64>(size, 0), Qt::Uninitialized);
    adviseLargePages(data.data(), size_t(data.size()));
    qsizetype got = 0;
    if (file.handle() >= 0) {
        // The size it had when opened, a large file in pieces at once.
        struct Piece
        {
            qsizetype from, to, got = 0, lineEnds = 0;
            bool failed = false;
        };
        const int parts = parallel::partsFor(size_t(data.size()), MinPartBytes);
        std::vector<Piece> pieces(static_cast<size_t>(parts));
        for (int k = 0; k < parts; ++k) {
            pieces[size_t(k)].from = data.size() / parts * k;
            pieces[size_t(k)].to = k + 1 < parts ? data.size() / parts * (k + 1) : data.size();
        }
        parallel::run(parts, [&](int k) {
            Piece &p = pieces[size_t(k)];
            p.got = readRange(file.handle(), data.data(), p.from, p.to, p.lineEnds, p.failed);
        });
        // What was read without a gap from the start counts; a piece cut short (the file
        // shrank, or a read failed) ends it.
        for (const Piece &p : pieces) {
            got += p.got;
            f.lineEnds += p.lineEnds;
            if (p.failed)
                f.whole = false;
            if (p.failed || p.got < p.to - p.from)
                break;
        }
        if (!f.whole || !file.seek(got)) {
            f.whole = false;
            data.resize(got);
            return f;
        }
    }
    // Whatever stands after that (a file that grew meanwhile) is read on to its end.
    for (;;) {
        char more[4096];
        const qint64 r = file.read(more, sizeof more);
        if (r < 0) {
            f.whole = false;
            break;
        }
        if (r == 0)
            break;
        data.resize(got);
        data.append(more, qsizetype(r));
        f.lineEnds += countLineEnds(data.constData() + got, qsizetype(r));
        got += qsizetype(r);
        // Room ahead, so a file that keeps growing is not copied at every block.
        data.resize(std::max(data.size(), got + got / 2 + qsizetype(sizeof more)));
    }
    data.resize(got);
    return f;
}

ScheduleReadResult readOpenFile(QFile &file, qint64 size, ScheduleList &list, size_t *contentHash)
{
    FileRead f = readWholeFile(file, size);
    // Before the entries are built in the buffer, which changes its bytes.
    if (contentHash)
        *contentHash = scheduleContentHash(f.data);
    ScheduleReadResult result = readData(std::move(f.data), f.lineEnds, list);
    // A read error keeps what was read, as a failing read always has.
    result.opened = f.whole;
    return result;
}

// What tells whether an open file changed: its size, its times of change and its identity.
struct FileStamp
{
    bool valid = false;
    struct stat st
    {
    };
    bool operator==(const FileStamp &o) const
    {
        return valid && o.valid && st.st_dev == o.st.st_dev && st.st_ino == o.st.st_ino &&
               st.st_size == o.st.st_size && st.st_mtim.tv_sec == o.st.st_mtim.tv_sec &&
               st.st_mtim.tv_nsec == o.st.st_mtim.tv_nsec &&
               st.st_ctim.tv_sec == o.st.st_ctim.tv_sec &&
               st.st_ctim.tv_nsec == o.st.st_ctim.tv_nsec;
    }
};

FileStamp stampOf(const QFile &file)
{
    FileStamp s;
    s.valid = file.handle() >= 0 && ::fstat(file.handle(), &s.st) == 0;
    return s;
}

} // namespace

size_t scheduleContentHash(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return 0;
    // Blocks of a fixed size, each hashed alone and the hashes then combined in order: what
    // the parts are does not change the value.
    constexpr qsizetype Block = 1 << 20;
    const qsizetype blocks = (bytes.size() + Block - 1) / Block;
    if (blocks == 1)
        return qHash(bytes, 0);
    std::vector<size_t> hashes(static_cast<size_t>(blocks));
    const int parts = parallel::partsFor(size_t(bytes.size()), MinPartBytes);
    parallel::run(parts, [&](int k) {
        for (qsizetype b = blocks * k / parts; b < blocks * (k + 1) / parts; ++b)
            hashes[size_t(b)] =
                qHash(bytes.sliced(b * Block, std::min(Block, bytes.size() - b * Block)), 0);
    });
    size_t seed = 0;
    for (const size_t h : hashes)
        seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}

bool scheduleFileHash(int fd, qint64 size, size_t *hash)
{
    *hash = 0;
    if (size <= 0)
        return true;
    constexpr qsizetype Block = 1 << 20;
    const qsizetype blocks = qsizetype((size + Block - 1) / Block);
    std::vector<size_t> hashes(static_cast<size_t>(blocks));
    std::atomic<bool> failed = false;
    const int parts = parallel::partsFor(size_t(size), MinPartBytes);
    parallel::run(parts, [&](int k) {
        QByteArray buf(Block, Qt::Uninitialized);
        for (qsizetype b = blocks * k / parts; b < blocks * (k + 1) / parts && !failed; ++b) {
            const qsizetype length = qsizetype(std::min<qint64>(Block, size - qint64(b) * Block));
            for (qsizetype done = 0; done < length;) {
                const ssize_t n = ::pread(fd, buf.data() + done, size_t(length - done),
                                          off_t(qint64(b) * Block + done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    failed = true;
                    return;
                }
                done += n;
            }
            hashes[size_t(b)] = qHash(QByteArrayView(buf.constData(), length), 0);
        }
    });
    if (failed)
        return false;
    if (blocks == 1) {
        *hash = hashes[0];
        return true;
    }
    size_t seed = 0;
    for (const size_t h : hashes)
        seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    *hash = seed;
    return true;
}

ScheduleReadResult ReadScheduleFile(const QString &path, ScheduleList &list,
                                    const std::function<void(qint64 size)> &beforeReading,
                                    size_t *contentHash)
{
    // Without blocking, and only a regular file: a FIFO or a device in the file's place would
    // hang the program or never end.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st;
    QFile file;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0 && !file.isOpen())
            ::close(fd);
        list.finishLoading();
        return {};
    }
    const qint64 size = file.size();
    // A file small enough for one part reads in less time than a thread takes to start.
    if (!beforeReading || parallel::partsFor(size_t(std::max<qint64>(size, 0)), MinPartBytes) < 2) {
        if (beforeReading)
            beforeReading(size);
        return readOpenFile(file, size, list, contentHash);
    }
    // What runs before reading (the size warning, waiting for the user) gives the time to
    // read the file already, into a list of its own. The file is stamped before that read
    // and again once the caller goes on: when anything changed in between, the early read
    // is dropped and the file read as it is now, so the list holds what reading only now
    // would give.
    const FileStamp stamp = stampOf(file);
    ScheduleList early;
    ScheduleReadResult earlyResult;
    size_t earlyHash = 0;
    std::thread reader;
    try {
        reader = std::thread([&] { earlyResult = readOpenFile(file, size, early, &earlyHash); });
    } catch (const std::system_error &) {
        // No thread to be had: read once the caller is done, as a small file is.
        beforeReading(size);
        return readOpenFile(file, size, list, contentHash);
    }
    beforeReading(size);
    reader.join();
    if (stamp == stampOf(file)) {
        list = std::move(early);
        if (contentHash)
            *contentHash = earlyHash;
        return earlyResult;
    }
    early.clear();
    if (!file.seek(0)) {
        list.finishLoading();
        ScheduleReadResult failed;
        failed.fileSize = size;
        return failed;
    }
    return readOpenFile(file, file.size(), list, contentHash);
}

namespace {
QByteArrayView itemField(QByteArrayView e, bool trimItem)
{
    QByteArrayView item = entry::item(e);
    if (trimItem) {
        while (!item.isEmpty() && item.back() == ' ')
            item.chop(1);
    }
    return item;
}
} // namespace

namespace {

// Pieces of about 1 MB, so the buffer stays warm and the file is never whole in memory.
constexpr qsizetype pieceBytes = 1 << 20;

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
    if (e.size() >= entry::TextPos && !std::memchr(e.data(), '"', size_t(e.size()))) {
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
    return putRecord(p, {entry::date(e), itemField(e, trimItem), entry::text(e)});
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

// The lines of a save, written piece by piece.
class LineWriter
{
public:
    LineWriter(const ScheduleList &list, bool trimItem)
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

    // Appends lines until out holds at least limit bytes; false once everything is written.
    bool append(QByteArray &out, qsizetype limit)
    {
        m_index = putLines(out, m_index, m_body, limit);
        if (m_index < m_body)
            return true;
        appendKeptAside(out);
        return false;
    }

    // The same for a save, the next piece of about pieceBytes: a few pieces ahead are made at
    // once, each by a part of its own, and then handed out one by one.
    bool nextPiece(QByteArray &piece)
    {
        if (m_ready == m_pieces.size() && m_index < m_body)
            makePieces();
        if (m_ready < m_pieces.size()) {
            piece.swap(m_pieces[m_ready]);
            m_pieces[m_ready++] = QByteArray();
            return true;
        }
        return append(piece, pieceBytes);
    }

private:
    // Lines of the entries from, from + 1, ... before to, until out holds at least limit
    // bytes; returns the entry after the last one written.
    qsizetype putLines(QByteArray &out, qsizetype from, qsizetype to, qsizetype limit) const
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

    void makePieces()
    {
        if (m_perPiece == 0) {
            // Entries to a piece, from the length of a few of them spread over the list.
            qsizetype bytes = 0, seen = 0;
            for (qsizetype i = 0; i < m_body; i += std::max<qsizetype>(1, m_body / 256), ++seen)
                bytes += m_list.at(i).size() + 8;
            m_perPiece = std::max<qsizetype>(1, pieceBytes * std::max<qsizetype>(seen, 1) /
                                                    std::max<qsizetype>(bytes, 1));
        }
        const qsizetype left = m_body - m_index;
        const int parts = parallel::partsFor(size_t(left), size_t(m_perPiece));
        const qsizetype first = m_index;
        m_pieces.assign(size_t(parts), QByteArray());
        m_ready = 0;
        parallel::run(parts, [&](int k) {
            const qsizetype from = first + m_perPiece * k;
            const qsizetype to = std::min(m_body, from + m_perPiece);
            if (from >= to)
                return;
            QByteArray &out = m_pieces[size_t(k)];
            out.reserve(pieceBytes + pieceBytes / 4);
            putLines(out, from, to, std::numeric_limits<qsizetype>::max());
        });
        m_index = std::min(m_body, first + m_perPiece * parts);
    }

    void appendKeptAside(QByteArray &out)
    {
        const QList<OddRecord> &odd = m_list.oddRecords();
        for (qsizetype i = 0; i < odd.size(); ++i) {
            const OddRecord &r = odd[i];
            if (i > 0 && m_index < m_list.size() && needsEntryBetween(odd[i - 1], r))
                appendEntryLine(out, m_list.at(m_index++), m_trimItem);
            if (r.isLine()) {
                out.append(r.bytes);
                out.append("\r\n", 2);
                continue;
            }
            for (qsizetype f = 0; f < r.fields.size(); ++f) {
                if (f > 0)
                    out.append(',');
                fields::appendQuoted(out, r.fields[f]);
            }
            out.append("\r\n", 2);
        }
        // Entries held back for lines that no longer need them (none, as counted).
        while (m_index < m_list.size())
            appendEntryLine(out, m_list.at(m_index++), m_trimItem);
    }

    const ScheduleList &m_list;
    const bool m_trimItem;
    qsizetype m_body;
    qsizetype m_index = 0;
    qsizetype m_perPiece = 0;
    std::vector<QByteArray> m_pieces; // made ahead, handed out from m_ready on
    size_t m_ready = 0;
};

} // namespace

QByteArray scheduleFileData(const ScheduleList &list, bool trimItem)
{
    // The image's size is known closely enough beforehand (a line is its entry and 8 bytes,
    // less the trimmed blanks, more for doubled quotes): one buffer, never copied to grow.
    qsizetype bytes = 64;
    for (qsizetype i = 0; i < list.size(); ++i)
        bytes += list.at(i).size() + 8;
    QByteArray out;
    out.reserve(bytes);
    LineWriter(list, trimItem).append(out, std::numeric_limits<qsizetype>::max());
    return out;
}

bool WriteScheduleFile(const QString &path, const ScheduleList &list, bool trimItem, QString *error,
                       const std::function<bool()> &mayReplace)
{
    LineWriter writer(list, trimItem);
    return atomicSave(
        path, [&](QByteArray &piece) { return writer.nextPiece(piece); }, error, mayReplace);
}

bool WriteRecordFile(const QString &path, qsizetype count,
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
