#pragma once
// What a schedule file holds that is not an entry, kept beside the list and written back after
// the entries at every save, so no byte of it is lost:
//
// - a whole record (three fields) that does not fit the fixed layout of an entry string: a
//   date that is neither "YYYY/MM/DD" nor the older "YY/MM/DD", or an item longer than 8
//   bytes; kept as its three fields;
// - a damaged line, one that does not make three whole fields, alone or with the lines after
//   it (a quote not closed on its line, text after a closing quote, fields that are too many
//   or too few); kept as the bytes it had, without its line end, and written back as it was.

#include <QByteArray>
#include <QList>

struct OddRecord
{
    enum class Kind
    {
        OddDate,       // a date field of another length or shape
        LongItem,      // an item field longer than 8 bytes
        UnclosedQuote, // a line: a quoted field not closed on its line
        AfterQuote,    // a line: text after a field's closing quote
        FieldCount,    // a line: its fields, alone or with the next lines', are not three
        Incomplete,    // a line: fewer than three fields before the end of the file
    };

    Kind kind = Kind::OddDate;
    int line = 0;             // 1-based line of the record's first field
    QList<QByteArray> fields; // a record: its three fields as read (a doubled quote undone)
    QByteArray bytes;         // a line: its bytes without the line end
    // A line: an entry stood between it and the record kept aside before it. Entries are
    // written sorted, ahead of what is kept aside, so such lines meet there for the first time.
    bool afterEntry = false;

    bool isLine() const { return kind >= Kind::UnclosedQuote; }
};
