#pragma once
// The phone book as vCards: one vCard 3.0 (RFC 2426) per entry, its name as FN and N, its
// number as TEL, and the entry's own bytes in X-VELDA-NAME and X-VELDA-TEL, so a book exported
// and imported again is the same byte for byte. Reading takes vCard 2.1 (with its CHARSET and
// quoted-printable, as phones write it), 3.0 and 4.0: one entry per TEL of a card.

#include "ical/icalendar.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vcard {

// Code page 932 bytes without trailing blanks, as the phone book file holds them.
struct PhoneEntry
{
    QByteArray name, number;
    bool operator==(const PhoneEntry &) const = default;
};

QByteArray exportPhoneBook(const QList<PhoneEntry> &entries);

struct Limits
{
    qsizetype nameBytes, numberBytes; // what a phone book entry holds
};

struct PhoneImport
{
    QList<PhoneEntry> entries;   // in the file's order
    QList<ics::Report> refusals; // nothing may be written when there are any
    int cards = 0;               // vCards read
    QList<int> withoutNumber;    // the lines of cards that have no TEL, left out
    QString summary() const;     // one line: cards, entries, cards left out
};

// Names and numbers over the limits or outside code page 932 are refused with their lines.
PhoneImport importVCards(const QByteArray &data, const Limits &limits);

} // namespace vcard
