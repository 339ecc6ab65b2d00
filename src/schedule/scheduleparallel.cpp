#include "schedule/schedulefile.h"

#include "base/cp932.h"

#include "base/linescan.h"
#include "base/parallel.h"
#include "platform/files/atomicsave.h"
#include "platform/tuning/largepages.h"
#include "platform/tuning/vectorstate.h"
#include "schedule/scheduleentry.h"
#include "schedule/scheduleformat.h"
#include "schedule/schedulehash.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <barrier>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A large schedule file read, ordered and written in parts at once, with the format's own
// rules (schedulefile.cpp); a small one goes through those rules alone, on the caller's thread.

using namespace scheduleformat;

namespace {

// ---- Reading the bytes in parts ----

// A large file is read in parts at once, each part the lines that start in its range of bytes
// (a range starts after a line feed, so at a line start as the reader sees it). A part builds
// the lines of the usual shape into entries where they stand and notes every other line; the
// notes are then read in file order by the general reader, with the built entries put in
// between. This gives what reading line after line gives: a line of the usual shape is always
// read as a record of its own (a record gathered over several lines stops at a line of three
// fields), and the general reader is never shown a built line's bytes. A part looks at no
// byte outside its range, so no part sees another at work.
constexpr qsizetype MinPartBytes = 2 * 1024 * 1024;
// A look at one day does little with each byte: past a few parts, more of them only add the
// work of starting them.
constexpr qsizetype DayPartBytes = 8 * 1024 * 1024;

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

// The parts' ranges of bytes, each ending after a line feed (the last at the end).
std::vector<Part> cutIntoParts(const char *buf, qsizetype n, int partCount)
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
    return parts;
}

// Room in the list's position table for every part, each its own stretch; returns where the
// room starts. A part builds at most one entry a line: its line ends and one line without.
qsizetype openRoom(const char *buf, std::vector<Part> &parts, ScheduleList &list)
{
    std::vector<qsizetype> bound(parts.size());
    parallel::run(int(parts.size()), [&](int k) {
        const Part &p = parts[size_t(k)];
        bound[size_t(k)] = linescan::countLineEnds(buf + p.from, p.to - p.from) + 1;
    });
    qsizetype room = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        parts[k].place = room;
        room += bound[k];
    }
    const qsizetype roomStart = list.openBuiltRoom(room);
    for (Part &p : parts)
        p.place += roomStart;
    return roomStart;
}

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

// Where the line built next starts, after the part's first `done` built entries: in the part,
// or the first of a later one; n when there is none.
qsizetype nextBuiltLine(const std::vector<Part> &parts, size_t k, qsizetype done, qsizetype n)
{
    const Part &p = parts[k];
    if (done < qsizetype(p.built.size()))
        return p.built[size_t(done)].offset;
    for (size_t j = k + 1; j < parts.size(); ++j) {
        if (!parts[j].built.empty())
            return parts[j].built.front().offset;
    }
    return n;
}

// Some part noted lines of another shape: the notes are read between the entries, which
// therefore go in one by one.
void readNotesBetween(const char *buf, qsizetype n, std::vector<Part> &parts, qsizetype roomStart,
                      ScheduleList &list, ScheduleReadResult &result)
{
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
        for (const PartNote &note : p.notes) {
            appendBuilt(note.built);
            if (note.pos < at.pos)
                continue; // read already, with a record over several lines before it
            at.pos = note.pos;
            at.line = 1 + lineBase + note.line;
            readRecord(buf, n, at, list, result, nextBuiltLine(parts, k, done, n));
        }
        appendBuilt(qsizetype(p.built.size()));
        lineBase += p.lines;
    }
}

void readInParts(char *buf, qsizetype n, int partCount, ScheduleList &list,
                 ScheduleReadResult &result)
{
    std::vector<Part> parts = cutIntoParts(buf, n, partCount);
    const qsizetype roomStart = openRoom(buf, parts, list);
    parallel::run(partCount, [&](int k) { buildPart(buf, parts[size_t(k)], list); });
    if (!std::all_of(parts.begin(), parts.end(), [](const Part &p) { return p.notes.empty(); })) {
        readNotesBetween(buf, n, parts, roomStart, list, result);
        return;
    }
    // Every line of the usual shape (the files the program writes): the parts' entries, one
    // after the other, are the list.
    std::vector<ScheduleList::BuiltRun> runs;
    for (const Part &p : parts) {
        runs.push_back({p.place, p.count, p.inOrder});
        result.records += int(p.count);
    }
    list.closeBuiltRoom(roomStart, runs);
}

ScheduleReadResult readData(QByteArray data, qsizetype lineEnds, ScheduleList &list)
{
    ScheduleReadResult result;
    result.opened = true;
    result.fileSize = data.size();
    dropEndOfFileMark(data);
    const qsizetype n = data.size();
    // The file's bytes become the list's buffer: lines of the usual shape are turned into
    // entry strings where they stand, everything else goes through the general reader, which
    // only ever looks at bytes after those already built.
    // In parts, each may count one line without a line end: room for those too, so the
    // position table never grows during the load.
    const int parts = parallel::partsFor(size_t(n), MinPartBytes);
    char *const buf = list.adoptLoadBuffer(std::move(data), lineEnds + std::max(parts, 1));
    if (parts > 1)
        readInParts(buf, n, parts, list, result);
    else
        readLines(buf, n, list, result);
    list.finishLoading();
    return result;
}

// ---- Reading the file ----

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
        lineEnds += linescan::countLineEnds(data + pos, qsizetype(r));
        pos += r;
    }
    return pos - from;
}

// Reads f.data (the size the file had when opened), a large file in pieces at once; returns
// the bytes read without a gap from the start: a piece cut short (the file shrank, or a read
// failed) ends them.
qsizetype readInPieces(int fd, FileRead &f)
{
    struct Piece
    {
        qsizetype from, to, got = 0, lineEnds = 0;
        bool failed = false;
    };
    QByteArray &data = f.data;
    const int parts = parallel::partsFor(size_t(data.size()), MinPartBytes);
    std::vector<Piece> pieces(static_cast<size_t>(parts));
    for (int k = 0; k < parts; ++k) {
        pieces[size_t(k)].from = data.size() / parts * k;
        pieces[size_t(k)].to = k + 1 < parts ? data.size() / parts * (k + 1) : data.size();
    }
    parallel::run(parts, [&](int k) {
        Piece &p = pieces[size_t(k)];
        p.got = readRange(fd, data.data(), p.from, p.to, p.lineEnds, p.failed);
    });
    qsizetype got = 0;
    for (const Piece &p : pieces) {
        got += p.got;
        f.lineEnds += p.lineEnds;
        if (p.failed)
            f.whole = false;
        if (p.failed || p.got < p.to - p.from)
            break;
    }
    return got;
}

// Whatever stands after the first `got` bytes (a file that grew meanwhile), read on to its end.
void readRest(QFile &file, qsizetype got, FileRead &f)
{
    QByteArray &data = f.data;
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
        f.lineEnds += linescan::countLineEnds(data.constData() + got, qsizetype(r));
        got += qsizetype(r);
        // Room ahead, so a file that keeps growing is not copied at every block.
        data.resize(std::max(data.size(), got + got / 2 + qsizetype(sizeof more)));
    }
    data.resize(got);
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
    f.data = QByteArray(std::max<qint64>(size, 0), Qt::Uninitialized);
    adviseLargePages(f.data.data(), size_t(f.data.size()));
    qsizetype got = 0;
    if (file.handle() >= 0) {
        got = readInPieces(file.handle(), f);
        if (!f.whole || !file.seek(got)) {
            f.whole = false;
            f.data.resize(got);
            return f;
        }
    }
    readRest(file, got, f);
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

// What runs before reading (the size warning, waiting for the user) gives the time to read the
// file already, into a list of its own. The file is stamped before that read and again once
// the caller goes on: when anything changed in between, the early read is dropped and the
// file read as it is now, so the list holds what reading only now would give.
ScheduleReadResult readWhileWaiting(QFile &file, qint64 size, ScheduleList &list,
                                    const std::function<void(qint64 size)> &beforeReading,
                                    size_t *contentHash)
{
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

} // namespace

ScheduleReadResult readScheduleData(QByteArray data, ScheduleList &list)
{
    const qsizetype lineEnds = linescan::countLineEnds(data.constData(), data.size());
    return readData(std::move(data), lineEnds, list);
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
    return readWhileWaiting(file, size, list, beforeReading, contentHash);
}

ScheduleReadResult ReadScheduleDay(const QString &path, const Date &day, ScheduleList &list)
{
    list.clear();
    const QByteArray date = day.toText();
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st;
    bool usual =
        fd >= 0 && date.size() == entry::DateLength && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (usual) {
        // The parts look at the lines that start in their share of the file, the last one on to
        // the file's end; their finds, one after the other, are the day's lines in file order.
        const qint64 size = st.st_size;
        const int parts = parallel::partsFor(size_t(std::max<qint64>(size, 0)), DayPartBytes);
        std::vector<ScheduleList> found(static_cast<size_t>(parts));
        std::vector<char> fine(static_cast<size_t>(parts), 0);
        parallel::run(parts, [&](int k) {
            const qint64 from = size * k / parts;
            const qint64 to =
                k + 1 < parts ? size * (k + 1) / parts : std::numeric_limits<qint64>::max();
            fine[size_t(k)] = scanDayLines(fd, from, to, date, found[size_t(k)]);
        });
        usual = std::all_of(fine.begin(), fine.end(), [](char f) { return f != 0; });
        for (size_t k = 0; usual && k < found.size(); ++k) {
            for (qsizetype i = 0; i < found[k].size(); ++i) {
                const QByteArrayView e = found[k].at(i);
                list.appendUnsorted(e.first(entry::DateLength),
                                    e.sliced(entry::ItemPos, entry::ItemLength),
                                    e.sliced(entry::TextPos));
            }
        }
    }
    if (fd >= 0)
        ::close(fd);
    if (usual) {
        list.finishLoading();
        ScheduleReadResult result;
        result.opened = true;
        result.fileSize = st.st_size;
        return result;
    }
    // The whole load, for what only the general reader reads exactly as a load does.
    list.clear();
    return ReadScheduleFile(path, list);
}

// ---- Writing in pieces ----

namespace {

constexpr qsizetype pieceBytes = 1 << 20;

// The lines of a save, handed out in pieces of about pieceBytes: a few pieces ahead are made
// at once, each by a part of its own, and then handed out one by one.
class PieceWriter
{
public:
    PieceWriter(const ScheduleList &list, bool trimItem)
        : m_list(list)
        , m_lines(list, trimItem)
    {}

    // The next piece into piece (empty); false once everything is written.
    bool nextPiece(QByteArray &piece)
    {
        if (m_ready == m_pieces.size() && m_index < m_lines.body())
            makePieces();
        if (m_ready < m_pieces.size()) {
            piece.swap(m_pieces[m_ready]);
            m_pieces[m_ready++] = QByteArray();
            return true;
        }
        m_index = m_lines.putLines(piece, m_index, m_lines.body(), pieceBytes);
        if (m_index < m_lines.body())
            return true;
        m_lines.appendKeptAside(piece);
        return false;
    }

private:
    // Entries to a piece, from the length of a few of them spread over the list.
    qsizetype entriesPerPiece() const
    {
        const qsizetype body = m_lines.body();
        qsizetype bytes = 0, seen = 0;
        for (qsizetype i = 0; i < body; i += std::max<qsizetype>(1, body / 256), ++seen)
            bytes += m_list.at(i).size() + 8;
        return std::max<qsizetype>(1, pieceBytes * std::max<qsizetype>(seen, 1) /
                                          std::max<qsizetype>(bytes, 1));
    }

    void makePieces()
    {
        if (m_perPiece == 0)
            m_perPiece = entriesPerPiece();
        const qsizetype body = m_lines.body();
        const int parts = parallel::partsFor(size_t(body - m_index), size_t(m_perPiece));
        const qsizetype first = m_index;
        m_pieces.assign(size_t(parts), QByteArray());
        m_ready = 0;
        parallel::run(parts, [&](int k) {
            const qsizetype from = first + m_perPiece * k;
            const qsizetype to = std::min(body, from + m_perPiece);
            if (from >= to)
                return;
            QByteArray &out = m_pieces[size_t(k)];
            out.reserve(pieceBytes + pieceBytes / 4);
            m_lines.putLines(out, from, to, std::numeric_limits<qsizetype>::max());
        });
        m_index = std::min(body, first + m_perPiece * parts);
    }

    const ScheduleList &m_list;
    const LineWriter m_lines;
    qsizetype m_index = 0;
    qsizetype m_perPiece = 0;
    std::vector<QByteArray> m_pieces; // made ahead, handed out from m_ready on
    size_t m_ready = 0;
};

} // namespace

bool WriteScheduleFile(const QString &path, const ScheduleList &list, bool trimItem, QString *error,
                       const std::function<bool()> &mayReplace, size_t *contentHash)
{
    PieceWriter writer(list, trimItem);
    ContentHasher hasher;
    const bool written = atomicSave(
        path,
        [&](QByteArray &piece) {
            const bool more = writer.nextPiece(piece);
            if (contentHash)
                hasher.add(piece);
            return more;
        },
        error, mayReplace);
    if (written && contentHash)
        *contentHash = hasher.value();
    return written;
}

// ---- Ordering a loaded list ----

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

constexpr quint32 OtherShape = std::numeric_limits<quint32>::max();

} // namespace

// Entries of one day stand together in the order, and the day of a date of digits is a small
// number. Each part of the file order finds its entries' days (findDays) and counts them into
// groups of neighbouring days (countGroups); the counts of all parts give each part the places
// its entries of each group go to, in file order (placesFound), so moving them there
// (moveToGroups) keeps equal entries in file order. The groups, shared out between the parts,
// are then put in order one by one (sortGroups): by day (a count of the group's days), then by
// the item and the start of the text through keys taken on the way, so the compare seldom
// reaches the entries' bytes. The parts wait for each other between the steps rather than
// starting threads anew: on a busy machine starting a thread costs more than a step's work.
//
// Entries with a date of another shape go to a group of their own after the others, are put
// in order by the plain compare and merged in (mergeOthers). No letter stands in the first
// eleven bytes of the usual shape, so an entry equal to one of that shape has the same first
// eleven bytes: equal entries never stand on both sides of the merge.
class ScheduleList::LoadSorter
{
public:
    explicit LoadSorter(ScheduleList &list)
        : m_list(list)
        , m_n(list.m_refs.size())
        , m_parts(parallel::partsFor(m_n, 16 * 1024))
        // Groups of 2^shift days: few enough that every part's counts and the places it
        // writes its entries to stay in the cache (with thousands of groups, moving the
        // entries to their groups missed the cache at nearly every entry), and no more than
        // a quarter of the entries.
        , m_maxGroups(std::clamp<size_t>(m_n / 4, 1, 256))
        , m_days(new quint32[m_n]) // left unwritten: every element is written before it is read
        , m_keyed(new Keyed[m_n])
        , m_partDays(size_t(m_parts))
        , m_next(size_t(m_parts) * (m_maxGroups + 1))
        , m_groupStart(m_maxGroups + 2)
    {
        adviseLargePages(m_days.get(), m_n * sizeof(quint32));
        adviseLargePages(m_keyed.get(), m_n * sizeof(Keyed));
    }

    void run()
    {
        std::barrier daysDone(m_parts, [this]() noexcept { rangeFound(); });
        std::barrier countsDone(m_parts, [this]() noexcept { placesFound(); });
        std::barrier moved(m_parts);
        parallel::run(m_parts, [&](int part) {
            findDays(part);
            daysDone.arrive_and_wait();
            countGroups(part);
            countsDone.arrive_and_wait();
            moveToGroups(part);
            moved.arrive_and_wait();
            sortGroups(part);
        });
        mergeOthers();
    }

private:
    struct Keyed
    {
        quint64 item; // bytes 11-18, the item
        quint64 text; // bytes 19-26, "|" and the start of the text
        Ref ref;
        quint32 day;
    };
    struct PartDays
    {
        int lo = std::numeric_limits<int>::max();
        int hi = -1;
    };

    std::pair<size_t, size_t> share(int part) const
    {
        return {m_n * size_t(part) / size_t(m_parts), m_n * size_t(part + 1) / size_t(m_parts)};
    }
    size_t groupOf(quint32 day) const
    {
        return day == OtherShape ? m_groups : size_t((day - m_lo) >> m_shift);
    }
    bool lessInDay(const Keyed &a, const Keyed &b) const
    {
        if (a.item != b.item)
            return a.item < b.item;
        if (a.text != b.text)
            return a.text < b.text;
        return cp932::compareFolded(m_list.view(a.ref), m_list.view(b.ref)) < 0;
    }
    bool less(const Keyed &a, const Keyed &b) const
    {
        if (a.day != b.day)
            return a.day < b.day;
        return lessInDay(a, b);
    }

    void findDays(int part);
    void rangeFound();
    void countGroups(int part);
    void placesFound();
    void moveToGroups(int part);
    void sortGroups(int part);
    const Keyed *sortByDays(Keyed *from, Keyed *to, std::vector<Keyed> &sorted,
                            std::vector<size_t> &dayEnd) const;
    void mergeOthers();

    ScheduleList &m_list;
    const size_t m_n;
    const int m_parts;
    const size_t m_maxGroups;
    std::unique_ptr<quint32[]> m_days;
    std::unique_ptr<Keyed[]> m_keyed;
    std::vector<PartDays> m_partDays;
    // Per part and group (the last one for other shapes): the count, then the place of the
    // part's next entry of the group.
    std::vector<size_t> m_next;
    std::vector<size_t> m_groupStart;
    quint32 m_lo = 0;
    int m_shift = 0;
    size_t m_groups = 0; // of dates of digits
};

namespace {
// Stable: insertion for a few, a merge sort for more.
template<typename T, typename Less> void stableSort(T *first, T *last, const Less &lessThan)
{
    if (last - first > 16) {
        std::stable_sort(first, last, lessThan);
        return;
    }
    for (T *it = first + 1; it < last; ++it) {
        const T k = *it;
        T *j = it;
        for (; j > first && lessThan(k, *(j - 1)); --j)
            *j = *(j - 1);
        *j = k;
    }
}
} // namespace

void ScheduleList::LoadSorter::findDays(int part)
{
    const auto [first, last] = share(part);
    PartDays found; // written back at the end: the parts' results share a cache line
    for (size_t i = first; i < last; ++i) {
        const int day = dayKey(m_list.view(m_list.m_refs[i]));
        if (day >= 0) {
            found.lo = std::min(found.lo, day);
            found.hi = std::max(found.hi, day);
        }
        m_days[i] = day >= 0 ? quint32(day) : OtherShape;
    }
    m_partDays[size_t(part)] = found;
}

void ScheduleList::LoadSorter::rangeFound()
{
    int low = std::numeric_limits<int>::max();
    int high = -1;
    for (const PartDays &d : m_partDays) {
        low = std::min(low, d.lo);
        high = std::max(high, d.hi);
    }
    if (high < 0)
        return; // no date of digits at all
    m_lo = quint32(low);
    const quint32 range = quint32(high) - m_lo;
    while ((range >> m_shift) >= m_maxGroups)
        ++m_shift;
    m_groups = (range >> m_shift) + 1;
}

void ScheduleList::LoadSorter::countGroups(int part)
{
    const auto [first, last] = share(part);
    size_t *const place = m_next.data() + size_t(part) * (m_groups + 1);
    for (size_t i = first; i < last; ++i)
        ++place[groupOf(m_days[i])];
}

void ScheduleList::LoadSorter::placesFound()
{
    size_t sum = 0;
    for (size_t g = 0; g <= m_groups; ++g) {
        m_groupStart[g] = sum;
        for (int part = 0; part < m_parts; ++part)
            sum += std::exchange(m_next[size_t(part) * (m_groups + 1) + g], sum);
    }
    m_groupStart[m_groups + 1] = sum;
}

void ScheduleList::LoadSorter::moveToGroups(int part)
{
    const auto [first, last] = share(part);
    size_t *const place = m_next.data() + size_t(part) * (m_groups + 1);
    for (size_t i = first; i < last; ++i) {
        const Ref &r = m_list.m_refs[i];
        const QByteArrayView e = m_list.view(r);
        const quint32 day = m_days[i];
        m_keyed[place[groupOf(day)]++] = {foldedKey(e, entry::ItemPos),
                                          foldedKey(e, entry::ItemPos + 8), r, day};
    }
}

// A count of the group's days puts each day's entries together, in file order; each day is
// then sorted alone. Returns where the group's order stands (in sorted).
const ScheduleList::LoadSorter::Keyed *
ScheduleList::LoadSorter::sortByDays(Keyed *from, Keyed *to, std::vector<Keyed> &sorted,
                                     std::vector<size_t> &dayEnd) const
{
    const quint32 dayMask = (quint32(1) << m_shift) - 1;
    dayEnd.assign(size_t(dayMask) + 2, 0);
    for (Keyed *k = from; k != to; ++k)
        ++dayEnd[((k->day - m_lo) & dayMask) + 1];
    for (size_t d = 1; d < dayEnd.size(); ++d)
        dayEnd[d] += dayEnd[d - 1];
    sorted.resize(size_t(to - from));
    for (Keyed *k = from; k != to; ++k)
        sorted[dayEnd[(k->day - m_lo) & dayMask]++] = *k;
    size_t dayFirst = 0;
    const auto inDay = [this](const Keyed &a, const Keyed &b) {
        return lessInDay(a, b);
    };
    for (size_t d = 0; d <= dayMask; ++d) {
        stableSort(sorted.data() + dayFirst, sorted.data() + dayEnd[d], inDay);
        dayFirst = dayEnd[d];
    }
    return sorted.data();
}

// The groups that start in the part's share of the list.
void ScheduleList::LoadSorter::sortGroups(int part)
{
    const auto [first, last] = share(part);
    const size_t daysInGroup = size_t(1) << m_shift;
    auto g = size_t(std::lower_bound(m_groupStart.begin(), m_groupStart.begin() + m_groups, first) -
                    m_groupStart.begin());
    std::vector<Keyed> sorted;
    std::vector<size_t> dayEnd;
    const auto byDay = [this](const Keyed &a, const Keyed &b) {
        return less(a, b);
    };
    Ref *const refs = m_list.m_refs.own().data();
    for (; g < m_groups && m_groupStart[g] < last; ++g) {
        Keyed *const from = m_keyed.get() + m_groupStart[g];
        Keyed *const to = m_keyed.get() + m_groupStart[g + 1];
        const size_t size = size_t(to - from);
        const Keyed *done = from;
        // Counting the days pays where the group holds a few entries a day or more.
        if (m_shift == 0 || size <= 16 || daysInGroup / 4 > size)
            stableSort(from, to, byDay);
        else
            done = sortByDays(from, to, sorted, dayEnd);
        for (size_t k = 0; k < size; ++k)
            refs[m_groupStart[g] + k] = done[k].ref;
    }
}

void ScheduleList::LoadSorter::mergeOthers()
{
    const size_t others = m_groupStart[m_groups];
    if (others >= m_n)
        return;
    ScheduleList::RefTable::Vector &refs = m_list.m_refs.own();
    for (size_t i = others; i < m_n; ++i)
        refs[i] = m_keyed[i].ref;
    m_days.reset();
    m_keyed.reset();
    const auto plainLess = [this](const Ref &a, const Ref &b) {
        return cp932::compareFolded(m_list.view(a), m_list.view(b)) < 0;
    };
    const auto middle = refs.begin() + qsizetype(others);
    std::stable_sort(middle, refs.end(), plainLess);
    std::inplace_merge(refs.begin(), middle, refs.end(), plainLess);
}

void ScheduleList::sortLoaded()
{
    LoadSorter(*this).run();
}
