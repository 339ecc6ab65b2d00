#pragma once
// The phone-book file (setting TEL-FILE, default "vdphon.txt"): one line per entry, the name
// and the number each in double quotes, separated by a comma, CR LF, code page 932. Both are
// written without trailing blanks. There is no header and no count.
//
// A record is a name and a number ending at a line end, by the rule of every data file
// (base/records.h); a line that makes no record is kept aside as its bytes and written back
// after the entries unchanged, so no line break ever reaches an entry and nothing is lost.

#include "base/records.h"
#include "platform/files/datafileread.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct PhoneBookRead
{
    QList<QByteArray> lines; // MakePhoneLine of every complete pair, in the book's order
    // The lines that made no entry, in file order.
    QList<records::KeptLine> kept;
    // The file could be opened and read to its end, and its last name had a number.
    bool complete = false;
    // Whether the file was there and could be read: one that could not must not be written
    // over by the book the failed read gave.
    DataFileRead::State file = DataFileRead::State::Missing;
};

// Every record of two fields makes one entry, name first.
PhoneBookRead readPhoneBookData(const QByteArray &data);
// Reads the file; one that cannot be opened or read is incomplete. An empty path too.
PhoneBookRead readPhoneBook(const QString &path);

// The file's bytes for the list lines, in their order, then the lines kept aside.
QByteArray phoneBookData(const QList<QByteArray> &lines, const QList<records::KeptLine> &kept = {});
// Writes through the atomic save; false, and the old file as it was, on any failure (also for
// an empty path).
bool writePhoneBook(const QString &path, const QList<QByteArray> &lines,
                    const QList<records::KeptLine> &kept = {}, QString *error = nullptr);
