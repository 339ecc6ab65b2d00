#pragma once
// The comma-separated field format of the data files: fields in double quotes, separated by
// commas, lines ended by CR LF.

#include <QByteArray>
#include <QByteArrayView>
#include <initializer_list>

// Reads fields one after the other in one pass over the raw bytes of a whole file.
//
// - A field that begins with a double quote ends at the next double quote; what follows up
//   to the next comma or line end is skipped. A doubled quote inside it stands for one quote.
// - Any other field ends at the next comma or line end; its leading blanks are skipped.
// - A line end (CR LF, CR or LF) ends a field like a comma. A line that holds nothing at
//   all gives no field.
class FieldReader
{
public:
    // A field as a view: into the data, or into the field's own storage where a doubled
    // quote had to be undone. Valid until the next call that fills it.
    struct FieldView
    {
        QByteArrayView text;
        QByteArray storage;
        int line = 0;            // 1-based line on which the field starts
        bool quoted = false;     // it began with a double quote
        bool closed = true;      // a quoted field found its closing quote
        bool endsLine = false;   // the field ended at a line end or at the end of the data
        bool afterQuote = false; // bytes other than blanks stood after the closing quote
    };
    // The same with the text as its own bytes.
    struct Field
    {
        QByteArray text;
        int line = 0;
        bool quoted = false;
        bool closed = true;
        bool endsLine = false;
    };

    explicit FieldReader(QByteArrayView data);

    // The next field; false at the end of the data.
    bool next(FieldView &field);
    bool next(Field &field);
    bool atEnd() const;

private:
    void skipEmptyLines();
    // Consumes a line end at m_pos, if one stands there; true when it did.
    bool takeLineEnd();

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    int m_line = 1;
};

namespace fields {

// Writes one field in double quotes at p, a quote inside it doubled; returns the end. The
// buffer needs room for 2 * field.size() + 2 bytes. The writer of large files uses this on a
// raw buffer, so a million lines go out at copying speed.
char *putQuoted(char *p, QByteArrayView field);
// Appends one field in double quotes; a quote inside it is doubled.
void appendQuoted(QByteArray &out, QByteArrayView field);
// Appends a whole record: quoted fields separated by commas, ended by CR LF.
void appendRecord(QByteArray &out, std::initializer_list<QByteArrayView> record);

} // namespace fields
