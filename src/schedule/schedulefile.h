#pragma once
// The schedule file: one entry per line, three fields in double quotes (date, item, text)
// separated by commas, lines ended by CR LF, code page 932.
//
// Reading takes three fields as one entry: those of one line, or of a few lines that together
// hold exactly three whole fields. A date field of the older "YY/MM/DD" shape gets "19" in
// front. A record that does not fit the entry layout, and a damaged line (one that makes no
// record, alone or with the lines after it), are kept aside (OddRecord) and written back
// after the entries, so a save never drops a byte of them; a damaged line never takes the
// lines after it along: reading goes on with the next line.

#include "schedule/oddrecord.h"
#include "schedule/schedulelist.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// What the reader noticed, for velda-tool check.
struct ScheduleReadNote
{
    enum class Kind
    {
        OldDate,          // "YY/MM/DD" read as "19YY/MM/DD"
        OddDate,          // kept aside, as OddRecord::Kind of the same name
        LongItem,         // kept aside
        UnclosedQuote,    // kept aside
        AfterQuote,       // kept aside
        FieldCount,       // kept aside
        Incomplete,       // kept aside
        FieldsAcrossLines // a record over several lines, read as one
    };
    Kind kind;
    int line;
};

struct ScheduleReadResult
{
    bool opened = false; // the file could be opened and read
    qint64 fileSize = 0;
    int records = 0;
    QList<ScheduleReadNote> notes;
};

// True for "YY/MM/DD": two digits, "/", two digits, "/", two digits.
bool isOldDateField(QByteArrayView field);

// Reads the file's bytes into list (emptied by the caller): entries appended, then ordered.
// The bytes become the list's own buffer (a shared copy is copied first).
ScheduleReadResult readScheduleData(QByteArray data, ScheduleList &list);

// Reads the file; a file that cannot be opened or read gives an empty list (opened false).
// beforeReading runs once the file is open, with its size.
// With contentHash, the hash of the file's bytes as read (scheduleContentHash,
// schedule/schedulehash.h) is put there, so a caller that watches the file for changes need not
// read it a second time.
ScheduleReadResult ReadScheduleFile(const QString &path, ScheduleList &list,
                                    const std::function<void(qint64 size)> &beforeReading = {},
                                    size_t *contentHash = nullptr);

// The entries of one day of the file, as ReadScheduleFile and then list.dayRange(day) give
// them, without building the others: a file whose every line has the usual shape is looked at
// a piece at a time and only the day's lines become entries; any other file is loaded whole
// (list then holds all of it). list is emptied first; opened as for ReadScheduleFile.
ScheduleReadResult ReadScheduleDay(const QString &path, const Date &day, ScheduleList &list);

// The file's bytes for list: every entry first to last, then the odd records. With trimItem
// the item field is written without its trailing blanks, otherwise in its 8-byte form.
QByteArray scheduleFileData(const ScheduleList &list, bool trimItem);
// Writes through the atomic save; false, and the old file as it was, on any failure. mayReplace
// is the atomic save's last look at the file, right before the rename. With contentHash, the
// hash of the bytes written (scheduleContentHash) is put there, so the file need not be read
// again to be known by it.
bool WriteScheduleFile(const QString &path, const ScheduleList &list, bool trimItem,
                       QString *error = nullptr, const std::function<bool()> &mayReplace = {},
                       size_t *contentHash = nullptr);

// One record of a schedule file as it is written: three fields, each put in double quotes.
struct ScheduleRecord
{
    QByteArrayView date, item, text;
};
// Writes the records 0 to count - 1, record(i) giving each in turn, in the format of the
// schedule file (so the file opens as a schedule), through the atomic save; false, and the
// old file as it was, on any failure. The views record() returns need to live only until the
// next call.
bool writeRecordFile(const QString &path, qsizetype count,
                     const std::function<ScheduleRecord(qsizetype i)> &record,
                     QString *error = nullptr);

const char *noteKindName(ScheduleReadNote::Kind kind);
