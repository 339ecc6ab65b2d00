#pragma once
// A schedule file to and from iCalendar (RFC 5545), through libical.
//
// Each entry is one VEVENT on its date: a timed event (floating local time) when its text
// starts with a time as the input panel writes it, an all-day event otherwise; the item is
// its CATEGORIES, the text its SUMMARY, and its UID comes from the entry string and how many
// equal entries came before it, so it stays the same from one export to the next. What
// iCalendar cannot carry exactly travels in X- properties: the entry string's bytes
// (X-VELDA-ENTRY), whether the items were written padded (X-VELDA-ITEM-FIELD), the records
// kept aside (X-VELDA-KEPT-ASIDE) and entries without a calendar date (X-VELDA-UNDATED). So a
// file as the organizer saves it comes back byte for byte; an event changed in another
// calendar is taken from its standard properties.

#include "base/dates.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace ics {

struct Report
{
    int line = 0; // 1-based line of the iCalendar file; 0 for the whole file
    QString text;
};

// The iCalendar text for a schedule file's bytes; notes on entries carried in X- only.
QByteArray exportSchedule(const QByteArray &scheduleData, QList<QString> *notes);

struct Range
{
    Date from, to; // both included
};

struct ImportResult
{
    QByteArray scheduleData; // the schedule file to write, when refusals is empty
    QList<Report> refusals;  // nothing may be written when there are any
    int events = 0;
};

// Recurring events are expanded over `range`, and refused without one.
ImportResult importCalendar(const QByteArray &icsData, const std::optional<Range> &range);

// One entry string (with a calendar date) as an iCalendar object holding one VEVENT with the
// given UID, mapped as exportSchedule maps each entry; empty for an entry without a calendar
// date.
QByteArray entryCalendar(QByteArrayView entryString, const QByteArray &uid);

// The entry strings one iCalendar object (a calendar server's resource) gives, in date order,
// mapped as importCalendar maps events; nothing and the reasons when it cannot be taken.
struct EventEntries
{
    QList<QByteArray> entries;
    QList<Report> refusals;
};
EventEntries eventEntries(const QByteArray &icsData);

} // namespace ics
