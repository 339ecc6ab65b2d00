#pragma once
// A schedule file to and from iCalendar (RFC 5545); libical reads the dates, time zones and
// repeat rules.
//
// Each entry is one VEVENT on its date: a timed event (floating local time) when its text
// starts with a time as the input panel writes it, an all-day event otherwise; the item is
// its CATEGORIES, the text its SUMMARY (without the time prefix of a timed event, which
// DTSTART already says), and its UID comes from the entry string and how many equal entries
// came before it, so it stays the same from one export to the next. What iCalendar cannot
// carry exactly travels in X- properties: the entry string's bytes (X-VELDA-ENTRY), whether
// the items were written padded (X-VELDA-ITEM-FIELD), the records kept aside
// (X-VELDA-KEPT-ASIDE) and entries without a calendar date (X-VELDA-UNDATED). So a file as the
// organizer saves it comes back byte for byte; an event changed in another calendar is taken
// from its standard properties (its DTSTART decides the date and the time in front of the
// text).

#include "base/dates.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

class ScheduleList;

namespace ics {

struct Report
{
    int line = 0; // 1-based line of the iCalendar file; 0 for the whole file
    QString text;
};

// One entry, one event. The UID of the entry string that is the ordinal-th (from 0) of the
// equal entries of its schedule.
QByteArray entryUid(QByteArrayView entry, int ordinal);
// The VEVENT of one entry string ("BEGIN:VEVENT" to "END:VEVENT", CR LF, folded) with that
// UID; nothing for an entry whose date is no calendar day.
std::optional<QByteArray> entryEvent(QByteArrayView entry, QByteArrayView uid);
// A whole iCalendar object holding that one event (a calendar object of a CalDAV server).
std::optional<QByteArray> entryCalendar(QByteArrayView entry, QByteArrayView uid);

// The iCalendar text for a schedule file's bytes; notes on entries carried in X- only.
QByteArray exportSchedule(const QByteArray &scheduleData, QList<QString> *notes);

struct Range
{
    Date from, to; // both included
};

// The entries one VEVENT gave (more than one for an event over several days or one that
// repeats), under its UID.
struct TakenEvent
{
    QByteArray uid;
    int line = 0;              // its BEGIN:VEVENT
    QList<QByteArray> entries; // entry strings, as MakeEntry builds them
};

struct ImportResult
{
    QByteArray scheduleData; // the schedule file to write, when refusals is empty
    QList<Report> refusals;  // nothing may be written when there are any
    // What the schedule has no place for and was left out, one line per kind ("DESCRIPTION of
    // 3 events (lines 12, 40, 77)").
    QList<QString> dropped;
    // Components other than events (VTODO, VJOURNAL, ...) and how many of each, in the order
    // first met.
    QList<std::pair<QString, int>> skipped;
    QList<TakenEvent> taken;
    QList<QByteArray> entries; // every entry taken, in schedule order (also the undated ones)
    QByteArray keptAside;      // records an organizer kept aside, as its file held them
    int events = 0;            // VEVENTs taken

    // One line: events taken, entries they gave, components skipped by kind.
    QString summary() const;
    // Nothing in the file for a schedule: no event, no entry, no record kept aside.
    bool nothingToTake() const;
};

// Recurring events are expanded over `range`, and refused without one. A UTF-8 BOM at the
// start is passed over; a vCalendar 1.0 file is read with its CHARSET and quoted-printable.
ImportResult importCalendar(const QByteArray &icsData, const std::optional<Range> &range);

// Whether a schedule file's bytes hold their items blank-filled to 8 bytes (as Save As writes
// them) rather than trimmed (as a save writes them); list is what they read as.
bool itemsPadded(QByteArrayView scheduleData, const ScheduleList &list);

// Merging into a schedule: of `entries`, those not already in `list` (the same date, item and
// text); each entry of the list stands for one equal entry only, so an entry given twice is
// added twice to a list that holds it nowhere. *present counts the others.
QList<QByteArray> entriesToAdd(const ScheduleList &list, const QList<QByteArray> &entries,
                               int *present);

} // namespace ics
