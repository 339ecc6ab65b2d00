#pragma once
// The schedule file's format as the load and save of a large file use it (schedulefile.cpp):
// the line rules, the record reader and the line writer, each on the thread that calls it.

#include "base/records.h"
#include "schedule/schedulefile.h"
#include "schedule/schedulelist.h"

#include <QByteArray>
#include <QByteArrayView>

namespace scheduleformat {

// A line as the program writes it: "YYYY/MM/DD","item","text" CR LF, with digits in the
// date, an item of at most 8 bytes and no double quote, CR or LF inside the fields. Such a
// line reads the same through the general reader, without notes. buildCanonicalLine builds it
// into an entry string in its own bytes (which always suffice: the entry is two bytes shorter
// than the line at least) and gives the line's length with its CR LF and the entry's length;
// both 0 for a line of another shape, whose bytes stay as they were.
struct CanonicalLine
{
    qsizetype length = 0;
    qsizetype entryLength = 0;
};
CanonicalLine buildCanonicalLine(char *p, const char *end);

// One line of the data: its bytes [begin, end), and next, where the line after it starts.
using LineSpan = records::Line;
using records::lineAt;

// Where reading stands: the position (at the start of a line), its line number, and whether an
// entry was read since the last record kept aside.
struct ReadPosition
{
    qsizetype pos = 0;
    int line = 1;
    bool entrySinceOdd = false;
};

// Reads the record that begins on the line at `at` (not an empty line) with the general
// reader and moves `at` past it. nextBuilt is where the next line already built into an entry
// starts (n when there is none): a record cannot reach into it.
void readRecord(const char *d, qsizetype n, ReadPosition &at, ScheduleList &list,
                ScheduleReadResult &result, qsizetype nextBuilt);

// A DOS end-of-file mark closes many old files; it ends the data, it is no record.
void dropEndOfFileMark(QByteArray &data);
// Reads the n bytes of the list's load buffer line after line: lines of the usual shape are
// built into entries where they stand, every other through the general reader.
void readLines(char *buf, qsizetype n, ScheduleList &list, ScheduleReadResult &result);

// Looks at the lines of the open file fd that start in [from, to) (a line starts at 0 and after
// every line feed), a piece at a time, and appends those of day (its "YYYY/MM/DD") to found,
// unsorted. False at a line of another shape, a line without a line end or a read error: the
// file is then to be loaded whole.
bool scanDayLines(int fd, qint64 from, qint64 to, QByteArrayView day, ScheduleList &found);

// Writes a list's lines: the entries in list order, then what is kept aside. A few entries
// may be held back to stand between two kept-aside lines (needsEntryBetween in the source).
class LineWriter
{
public:
    LineWriter(const ScheduleList &list, bool trimItem);
    // The entries written before what is kept aside: 0 to body() - 1.
    qsizetype body() const { return m_body; }
    // Lines of the entries from, from + 1, ... before to, until out holds at least limit
    // bytes; returns the entry after the last one written.
    qsizetype putLines(QByteArray &out, qsizetype from, qsizetype to, qsizetype limit) const;
    // What is kept aside, and the entries held back for it.
    void appendKeptAside(QByteArray &out) const;

private:
    const ScheduleList &m_list;
    const bool m_trimItem;
    qsizetype m_body;
};

} // namespace scheduleformat
