#pragma once
// A record of a schedule file that does not fit the fixed layout of an entry string (a date
// that is neither "YYYY/MM/DD" nor the older "YY/MM/DD", an item longer than 8 bytes, a line
// break inside a field, or the fields of an incomplete last record). It is not shown
// anywhere, but kept beside the list with its fields exactly as read and written back after
// the entries at every save, so no byte of it is lost.

#include <QByteArray>
#include <QList>

struct OddRecord
{
    enum class Kind
    {
        OddDate,    // a date field of another length or shape
        LongItem,   // an item field longer than 8 bytes
        LineBreak,  // a field holding a line break (a quote closed on a later line)
        Incomplete, // fewer than three fields before the end of the file
    };

    Kind kind = Kind::OddDate;
    int line = 0;             // 1-based line of the record's first field
    QList<QByteArray> fields; // as read (a doubled quote already undone)
};
