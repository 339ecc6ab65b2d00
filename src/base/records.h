#pragma once
// Records of the data files (schedule, phone book, category file), read by one rule over the
// field reader:
//
// - A record is a fixed number of whole fields ending at a line end: the fields of one line,
//   or of a few lines (empty ones pass) that together hold exactly that many. A field is whole
//   unless it is quoted and either not closed on its line or followed by text after its
//   closing quote. So a quoted field never runs on over a line end, and no field holds a line
//   break.
// - A line that makes no record (alone or with the lines after it) is damaged: its owner keeps
//   it aside as the bytes it had, without its line end, writes it back unchanged, and reading
//   goes on with the next line as if it were not there.
// - A DOS end-of-file mark (0x1A) at the very end closes many old files; it is no record.

#include "base/fields.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <functional>

namespace records {

// The length of a file's data: its bytes without a final end-of-file mark.
qsizetype dataSize(QByteArrayView file);
inline QByteArrayView dataOf(QByteArrayView file)
{
    return file.first(dataSize(file));
}

// Why a line made no record.
enum class Damage
{
    None,
    UnclosedQuote, // a quoted field not closed on its line
    AfterQuote,    // text after a field's closing quote
    FieldCount,    // its fields, alone or with the next lines', are not as many as a record's
    Incomplete,    // fewer fields than a record's before the end of the data
};

// One line: its bytes [begin, end) and next, where the line after it starts (its line end is
// CR LF, CR or LF, as for the field reader).
struct Line
{
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype next = 0;

    bool isEmpty() const { return end == begin; }
};
Line lineAt(const char *d, qsizetype pos, qsizetype n);

// The fields of one line (its bytes without the line end), one after the other. A comma at the
// end of the line is followed by an empty field, whether a line end follows or the data ends,
// so a line reads the same once a save has given it its line end. Reading stops after a field
// that is not whole (damage() says which way).
class LineFields
{
public:
    explicit LineFields(QByteArrayView line);
    bool next(FieldReader::FieldView &field);
    Damage damage() const { return m_damage; }

private:
    FieldReader m_reader;
    bool m_commaAtEnd = false;
    bool m_done = false;
    Damage m_damage = Damage::None;
};

// The record that begins on the line at pos (not an empty line), of `want` fields put into
// f[0] to f[want - 1]. stop, when below n, is where reading must not go on (the schedule's
// reader has built the lines from there on already): a record reaching it has too many fields.
struct Record
{
    Damage damage = Damage::None;
    Line first;         // the record's first line; the one kept aside when damaged
    qsizetype next = 0; // where reading goes on: after the record, or after `first` if damaged
    int lines = 0;      // lines from the first to the record's last, empty ones included
    int fieldLines = 0; // of those, the lines that gave fields
};
Record readRecord(const char *d, qsizetype n, qsizetype pos, int want, FieldReader::FieldView *f,
                  qsizetype stop);

// The records of a whole data one after the other, and the damaged lines in their place.
class RecordReader
{
public:
    // data without its end-of-file mark (dataOf); want fields a record.
    RecordReader(QByteArrayView data, int want);
    // The next record (r.damage None, its fields in f[0] to f[want - 1]) or damaged line;
    // false at the end. r.lines counts from line(), the 1-based line it begins on.
    bool next(Record &r, FieldReader::FieldView *f);
    int line() const { return m_recordLine; }
    // The bytes of the line r.first.
    QByteArrayView bytes(const Line &l) const { return m_data.sliced(l.begin, l.end - l.begin); }

private:
    QByteArrayView m_data;
    int m_want;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_recordLine = 0;
};

// A damaged line kept aside by a file's owner while the file is in use.
struct KeptLine
{
    QByteArray bytes; // without its line end
    int line = 0;     // 1-based, in the file as read
    Damage damage = Damage::None;
    // A record stood between it and the line kept aside before it.
    bool afterRecord = false;
};

// Reads the whole data (end-of-file mark and all) into records of `want` fields, each given to
// record(f) with its fields in f[0] to f[want - 1], and the damaged lines into kept, in file
// order.
void read(QByteArrayView file, int want, QList<KeptLine> &kept,
          const std::function<void(const FieldReader::FieldView *f)> &record);

// Writes `count` records, putRecord(out, i) appending record i with its line end, and the lines
// kept aside after them, each with CR LF. Two lines kept aside that a record stood between in
// the file and that would now join into a record get one of the last records between them
// again, so reading the file back gives what was read.
void writeBack(QByteArray &out, qsizetype count, const QList<KeptLine> &kept, int want,
               const std::function<void(QByteArray &out, qsizetype i)> &putRecord);

// A damaged line that would join the lines next to it into a record of `want` fields: fewer
// whole fields than that. Two such lines kept aside that something stood between in the file
// must not meet when they are written back.
bool joinable(QByteArrayView line, int want);

} // namespace records
