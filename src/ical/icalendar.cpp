/*
 * Writes a schedule as iCalendar text and reads calendar files back into schedule entries. Export
 * makes one event of each dated entry and adds its exact bytes in base64; what cannot be an event
 * travels in properties of the calendar. Import reads a file twice: readComponents supplies texts
 * and line numbers, libical supplies dates and recurrence, and Importer pairs the two by position.
 * It gathers entries, refusals and dropped details over all calendars until finish() builds the
 * result, and a single refusal leaves that result without entries. entriesToAdd then finds which
 * entries a schedule still lacks.
 */
#include "ical/icalendar.h"

#include "base/cp932.h"
#include "ical/contentline.h"
#include "schedule/scheduleentry.h"
#include "schedule/schedulefile.h"
#include "schedule/schedulelist.h"
#include "schedule/timeprefix.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>
#include <QTimeZone>
#include <algorithm>
#include <ctime>
#include <libical/ical.h>
#include <memory>

namespace ics {

namespace {

// Export writes these names and import looks for them again, so renaming one makes the data in
// files already exported go unrecognised. Three of them carry base64 bytes; the item field one
// carries the word PADDED or TRIMMED.
constexpr char EntryProp[] = "X-VELDA-ENTRY";
constexpr char ItemFieldProp[] = "X-VELDA-ITEM-FIELD";
constexpr char KeptAsideProp[] = "X-VELDA-KEPT-ASIDE";
constexpr char UndatedProp[] = "X-VELDA-UNDATED";

// Item fields may be filled up with blanks at the end; blanks at the front or in the middle belong
// to the item and stay.
QByteArray rtrimmed(QByteArrayView item)
{
    while (!item.isEmpty() && item.back() == ' ')
        item.chop(1);
    return item.toByteArray();
}

// The date has to survive a round trip: a text that parses but is not exactly what toText() writes
// counts as undated. Otherwise the event's date could not lead back to the same bytes in the
// entry.
std::optional<Date> calendarDate(QByteArrayView text)
{
    const std::optional<Date> d = Date::parse(text);
    if (!d || d->toText() != text)
        return std::nullopt;
    return d;
}

// The text of an entry as its event's title: a timed entry's time prefix and the blank after
// it are left out, since the event's start says the time.
QByteArray summaryText(QByteArrayView text)
{
    if (!timeprefix::timeOfDay(text))
        return text.toByteArray();
    // Skips the colon and the two minute digits. In "PM3:05 Dentist" the colon is at 3, so n is 6,
    // then 7 after the blank, and "Dentist" is left. An entry that is nothing but a time gives an
    // empty title.
    qsizetype n = text.indexOf(':') + 3;
    if (n < text.size() && text[n] == ' ')
        ++n;
    return text.sliced(n).toByteArray();
}

QByteArray utf8(QByteArrayView cp932Bytes)
{
    return cp932::toUnicode(cp932Bytes).toUtf8();
}

// Pads each part with zeros to the fixed width iCalendar needs: 9 March 2024 gives "20240309".
QByteArray dateValue(const Date &d)
{
    return QByteArray::number(d.year()).rightJustified(4, '0') +
           QByteArray::number(d.month()).rightJustified(2, '0') +
           QByteArray::number(d.day()).rightJustified(2, '0');
}

QByteArray stampNow()
{
    // The trailing Z in the format says UTC, so the time is broken down with gmtime_r and not as
    // local time.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return QByteArray(text);
}

// The caller has already checked that e reaches the text field and that its date is a calendar
// date. The start is written without zone or Z, so it is a floating time and keeps the entry's
// wall clock time wherever it is read.
void appendEvent(QByteArray &out, QByteArrayView e, const Date &date, QByteArrayView uid,
                 const QByteArray &stamp)
{
    const QByteArrayView text = entry::text(e);
    appendLine(out, "BEGIN:VEVENT");
    appendLine(out, "UID:" + escapeText(uid));
    appendLine(out, "DTSTAMP:" + stamp);
    // Minutes count from midnight: 905 gives 905 / 60 = 15 and 905 % 60 = 5, so the value ends in
    // "T150500". An entry without a time becomes an all-day event.
    if (const std::optional<int> minutes = timeprefix::timeOfDay(text)) {
        appendLine(out, "DTSTART:" + dateValue(date) + 'T' +
                            QByteArray::number(*minutes / 60).rightJustified(2, '0') +
                            QByteArray::number(*minutes % 60).rightJustified(2, '0') + "00");
    } else {
        appendLine(out, "DTSTART;VALUE=DATE:" + dateValue(date));
    }
    // Written also when empty: an event without a title makes some calendars fail.
    appendLine(out, "SUMMARY:" + escapeText(utf8(summaryText(text))));
    // The padding would show up in other calendars, so it is cut here. An item of blanks writes no
    // CATEGORIES at all, which Importer::add() expects when it compares an empty item.
    const QByteArray item = rtrimmed(entry::item(e));
    if (!item.isEmpty())
        appendLine(out, "CATEGORIES:" + escapeText(utf8(item)));
    // The untouched entry, padding included. Importer::add() takes these bytes back if the event
    // still says the same.
    appendLine(out, QByteArray(EntryProp) + ':' + e.toByteArray().toBase64());
    appendLine(out, "END:VEVENT");
}

// Leaves the calendar open; the caller appends the events and the END line.
void beginCalendar(QByteArray &out)
{
    appendLine(out, "BEGIN:VCALENDAR");
    appendLine(out, "VERSION:2.0");
    appendLine(out, "PRODID:-//VELDA//velda-tool 2.2//JA");
}

} // namespace

// The UID depends on nothing but the entry's bytes and its ordinal, so exporting the same entry
// again gives the same UID. An edited entry gets a new one. The ordinal keeps apart entries whose
// bytes are equal.
QByteArray entryUid(QByteArrayView entry, int ordinal)
{
    return QCryptographicHash::hash(entry, QCryptographicHash::Sha1).toHex().left(20) + '-' +
           QByteArray::number(ordinal) + "@velda.invalid";
}

std::optional<QByteArray> entryEvent(QByteArrayView e, QByteArrayView uid)
{
    // Gives nothing for an entry without a calendar date or one too short to reach its text field,
    // since appendEvent relies on both.
    const std::optional<Date> date = calendarDate(entry::date(e));
    if (!date || e.size() < entry::TextPos)
        return std::nullopt;
    QByteArray out;
    appendEvent(out, e, *date, uid, stampNow());
    return out;
}

std::optional<QByteArray> entryCalendar(QByteArrayView e, QByteArrayView uid)
{
    const std::optional<QByteArray> event = entryEvent(e, uid);
    if (!event)
        return std::nullopt;
    QByteArray out;
    beginCalendar(out);
    out += *event;
    appendLine(out, "END:VCALENDAR");
    return out;
}

// Finds out how the file was written by writing the list both ways and comparing bytes; the second
// argument of scheduleFileData is true for trimmed items. If both forms come out the same, the
// file counts as trimmed. An empty list has no items to judge by and counts as trimmed too.
bool itemsPadded(QByteArrayView data, const ScheduleList &list)
{
    // An end-of-file mark at the end would make both comparisons fail, so it is left out of them.
    if (data.endsWith('\x1A'))
        data.chop(1);
    return !list.isEmpty() && data == scheduleFileData(list, false) &&
           data != scheduleFileData(list, true);
}

QByteArray exportSchedule(const QByteArray &scheduleData, QList<QString> *notes)
{
    ScheduleList list;
    readScheduleData(scheduleData, list);
    QByteArray out;
    beginCalendar(out);
    // This property and the next two kinds belong to the calendar itself, so they are written
    // before the first event.
    appendLine(out, QByteArray(ItemFieldProp) +
                        (itemsPadded(scheduleData, list) ? ":PADDED" : ":TRIMMED"));
    if (!list.oddRecords().isEmpty()) {
        // The odd records get a list of their own so that the normal file writer produces their
        // bytes; on import, finish() puts those bytes after the schedule.
        ScheduleList odd;
        for (const OddRecord &r : list.oddRecords())
            odd.addOddRecord(r);
        appendLine(out, QByteArray(KeptAsideProp) + ':' + scheduleFileData(odd, true).toBase64());
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QByteArrayView e = list.at(i);
        // Dated entries are skipped here and become events in the second loop, so each entry is
        // written exactly once.
        if (calendarDate(entry::date(e)))
            continue;
        appendLine(out, QByteArray(UndatedProp) + ':' + e.toByteArray().toBase64());
        if (notes)
            notes->append(QStringLiteral("entry %1 (%2): no calendar date, carried in %3 only")
                              .arg(i + 1)
                              .arg(cp932::toUnicode(entry::date(e)), UndatedProp));
    }

    // Taken once, so that all events of one export carry the same stamp.
    const QByteArray stamp = stampNow();
    QHash<QByteArray, int> seen;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Needs bytes of its own, not a view, because it also serves as a key in seen. A new key
        // starts at 0, so the first of several equal entries gets ordinal 0, the next 1.
        const QByteArray e = list.entry(i);
        if (const std::optional<Date> date = calendarDate(entry::date(e)))
            appendEvent(out, e, *date, entryUid(e, seen[e]++), stamp);
    }
    appendLine(out, "END:VCALENDAR");
    return out;
}

namespace {

// Freeing the root frees the whole libical tree, so the component pointers taken from it are
// borrowed and must not be used afterwards.
struct ComponentFree
{
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using IcalComponent = std::unique_ptr<icalcomponent, ComponentFree>;

struct Moment
{
    Date date;
    // Nothing means an all-day date; 0 is midnight, a real time. The two must not be mixed up in
    // comparisons.
    std::optional<int> minutes; // time of day, local
};

// How a property's wall time is read: as it is (floating), in UTC, in a VTIMEZONE of the
// file, or in a zone of the system's time-zone data.
struct Zone
{
    enum class Kind
    {
        Floating,
        Utc,
        Ical,
        System
    } kind = Kind::Floating;
    // Read only for Kind::Ical. It belongs to the parsed calendar, so a Zone must not outlive that
    // calendar.
    icaltimezone *ical = nullptr;
    // Read only for Kind::System.
    QTimeZone system;
};

// Brings a libical time to the computer's local date and minute; seconds are dropped. With a local
// offset of +09:00, 23:30 UTC on 9 March becomes 10 March and minute 510, so the day can change as
// well as the time. A null time gives nothing.
std::optional<Moment> momentOf(icaltimetype t, const Zone &zone)
{
    if (icaltime_is_null_time(t))
        return std::nullopt;
    // A date without a time names a day, not an instant, so no zone may shift it.
    if (t.is_date)
        return Moment{Date::fromYmd(t.year, t.month, t.day), std::nullopt};
    QDateTime local;
    switch (zone.kind) {
    // A floating time is already wall clock time and is taken over as written.
    case Zone::Kind::Floating:
        return Moment{Date::fromYmd(t.year, t.month, t.day), t.hour * 60 + t.minute};
    case Zone::Kind::Utc:
    case Zone::Kind::Ical:
        local =
            QDateTime::fromSecsSinceEpoch(
                icaltime_as_timet_with_zone(
                    t, zone.kind == Zone::Kind::Utc ? icaltimezone_get_utc_timezone() : zone.ical))
                .toLocalTime();
        break;
    case Zone::Kind::System:
        local =
            QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), zone.system)
                .toLocalTime();
        break;
    }
    const QDate d = local.date();
    return Moment{Date::fromYmd(d.year(), d.month(), d.day()),
                  local.time().hour() * 60 + local.time().minute()};
}

// A date or time that no calendar has: month 13, 30 February, hour 25, minute 60.
bool possible(const icaltimetype &t)
{
    // The month is tested first, so icaltime_days_in_month is asked only about months from 1 to
    // 12.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > icaltime_days_in_month(t.month, t.year))
        return false;
    // Second 60 is let through because leap seconds are written that way.
    return t.is_date || (t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 &&
                         t.second >= 0 && t.second <= 60);
}

// Where the reports point and what the schedule cannot keep, gathered by kind.
struct Dropped
{
    // Both the wording for the message and the key by which drop() finds the kind again.
    QString what;
    QList<int> lines;
};

// Holds the state of one import. calendar() is called for each VCALENDAR in turn, then finish()
// once, which moves the result out and leaves the object used up. A private helper that returns
// false or nothing has already recorded a refusal, except single(), which also returns false for a
// changed occurrence outside the range. add() returns nothing either way, so event() compares the
// number of refusals instead.
class Importer
{
public:
    Importer(bool version1, const std::optional<Range> &range)
        : m_v1(version1)
        , m_range(range)
    {}

    void calendar(const Component &src, icalcomponent *cal);
    ImportResult finish();
    void refuseFile(const QString &text) { m_result.refusals.append({0, text}); }

private:
    struct Texts
    {
        // Already decoded and unescaped; empty when the event has no SUMMARY.
        QString summary;
        QStringList categories;
    };
    // Where the event starts: DTSTART as written, the zone it is read in, the local moment.
    struct Start
    {
        icaltimetype first;
        Zone zone;
        Moment moment;
    };
    using Occurrence = std::pair<icaltimetype, Zone>;

    // One event: refused whole (a report), or its entries taken.
    void event(const Component &src, icalcomponent *ev, icalcomponent *cal);
    // False (refused) when libical could not read the event.
    bool readable(const Component &src, icalcomponent *ev);
    // False (refused) when a date or time of the event is one no calendar has.
    bool datesPossible(const Component &src, icalcomponent *ev);
    // An event that does not repeat, on its day or its days; false when it is left out.
    bool single(const Component &src, icalcomponent *ev, const Texts &texts, const Moment &start,
                TakenEvent &taken);
    // A repeating event written out over the range; false when it is refused.
    bool repeating(const Component &src, icalcomponent *ev, icalcomponent *cal, icalproperty *rrule,
                   const Texts &texts, const Start &start, TakenEvent &taken);
    std::optional<QList<Occurrence>> ruleOccurrences(const Component &src, icalproperty *rrule,
                                                     const Start &start);
    bool addExtraDates(const Component &src, icalcomponent *ev, icalcomponent *cal,
                       const Zone &startZone, QList<Occurrence> &occurrences);
    std::optional<QList<Moment>> excludedMoments(const Component &src, icalcomponent *ev,
                                                 icalcomponent *cal, const Zone &startZone,
                                                 const QByteArray &uid);
    std::optional<Zone> zoneOrStart(const Component &src, icalproperty *p, const icaltimetype &t,
                                    icalcomponent *cal, const Zone &startZone);
    void add(const Component &src, const Texts &texts, const Moment &m, bool exactAllowed,
             TakenEvent &taken);
    std::optional<Zone> zoneOf(const Component &src, icalproperty *p, const icaltimetype &t,
                               icalcomponent *cal);
    std::optional<Texts> texts(const Component &src);
    void noteDropped(const Component &src, bool timed);
    void drop(const QString &what, int line);
    void refuse(const Component &src, QByteArrayView property, const QString &text)
    {
        // A report points to the first line of the named property, or to the event's BEGIN when it
        // has no such property.
        const ContentLine *p = src.property(property);
        m_result.refusals.append({p ? p->line : src.begin, text});
    }

    // Holds for the whole file: it switches how texts are decoded, whether a TZ property counts
    // and whether RRULE is refused.
    bool m_v1;
    std::optional<Range> m_range;
    std::optional<QTimeZone> m_v1Zone; // a vCalendar 1.0 TZ: the offset of its floating times
    QHash<QByteArray, QList<Moment>> m_replaced; // UID -> the occurrences changed on their own
    ScheduleList m_list;
    // How finish() writes the item fields; stays false, meaning trimmed, when the file has no
    // X-VELDA-ITEM-FIELD.
    bool m_padded = false;
    QList<Dropped> m_dropped;
    ImportResult m_result;
};

void Importer::drop(const QString &what, int line)
{
    // A plain search is enough for a handful of kinds, and it keeps them in the order they were
    // first met, which is the order of the messages.
    auto it = std::find_if(m_dropped.begin(), m_dropped.end(),
                           [&](const Dropped &d) { return d.what == what; });
    if (it == m_dropped.end()) {
        m_dropped.append({what, {}});
        it = m_dropped.end() - 1;
    }
    it->lines.append(line);
}

// Called for events that were taken, so the messages speak of nothing that was refused. Properties
// with an empty value lose nothing and are not counted.
void Importer::noteDropped(const Component &src, bool timed)
{
    for (const ContentLine &p : src.properties) {
        if (p.value.trimmed().isEmpty())
            continue;
        for (const char *name : {"DESCRIPTION", "LOCATION", "ATTENDEE", "ORGANIZER", "URL",
                                 "ATTACH", "COMMENT", "CONTACT", "RESOURCES", "GEO"}) {
            if (p.name == name)
                drop(QString::fromLatin1(name), p.line);
        }
        if (p.name == "AALARM" || p.name == "DALARM" || p.name == "PALARM" || p.name == "MALARM")
            drop(QStringLiteral("alarm (%1)").arg(QString::fromLatin1(p.name)), p.line);
        // An all-day event's end is not reported, because single() turns it into entries for the
        // further days.
        if (timed && (p.name == "DTEND" || p.name == "DURATION"))
            drop(QStringLiteral("end time (DTEND, DURATION)"), p.line);
    }
    for (const Component &c : src.children) {
        if (c.name == "VALARM")
            drop(QStringLiteral("alarm (VALARM)"), c.begin);
    }
}

std::optional<Zone> Importer::zoneOf(const Component &src, icalproperty *p, const icaltimetype &t,
                                     icalcomponent *cal)
{
    // Starts out as floating, which is the answer for a plain date and for a time without any zone
    // information.
    Zone zone;
    if (t.is_date)
        return zone;
    if (icaltime_is_utc(t)) {
        zone.kind = Zone::Kind::Utc;
        return zone;
    }
    icalparameter *param = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    if (!param) {
        // The calendar's TZ applies just to times with neither Z nor TZID; those that name a zone
        // keep it.
        if (m_v1Zone) {
            zone.kind = Zone::Kind::System;
            zone.system = *m_v1Zone;
        }
        return zone;
    }
    const char *tzid = icalparameter_get_tzid(param);
    // A VTIMEZONE in the file goes before the system's data, because a file may define a zone
    // under any name it likes.
    if (icaltimezone *own = cal ? icalcomponent_get_timezone(cal, tzid) : nullptr) {
        zone.kind = Zone::Kind::Ical;
        zone.ical = own;
        return zone;
    }
    // A zone named without its VTIMEZONE: an IANA name ("America/New_York") or a Windows one
    // ("Eastern Standard Time"), as the system's time-zone data knows them.
    const QByteArray name(tzid);
    QTimeZone system(name);
    if (!system.isValid()) {
        const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(name);
        if (!iana.isEmpty())
            system = QTimeZone(iana);
    }
    // Reading the time as floating instead would put the entry at a wrong hour without a word, so
    // the event is refused.
    if (!system.isValid()) {
        refuse(src, icalproperty_get_property_name(p),
               QStringLiteral("unknown time zone \"%1\" (no VTIMEZONE for it in the file, and "
                              "not a zone the system knows)")
                   .arg(QString::fromUtf8(name)));
        return std::nullopt;
    }
    zone.kind = Zone::Kind::System;
    zone.system = system;
    return zone;
}

// Reads the texts from the file's own lines, not from libical, because for vCalendar 1.0 libical
// is given no texts at all. A missing SUMMARY is no error and gives an empty title.
std::optional<Importer::Texts> Importer::texts(const Component &src)
{
    Texts t;
    QString error;
    auto decode = [&](const ContentLine &p, QByteArrayView value) -> std::optional<QString> {
        // vCalendar 1.0 has no backslash escapes; its values may be quoted-printable in a
        // charset of their own.
        if (m_v1)
            return decodedText(p, value, &error);
        // No error is possible here: importCalendar has already refused a file that is not UTF-8.
        return QString::fromUtf8(unescapeText(value));
    };
    if (const ContentLine *p = src.property("SUMMARY")) {
        const std::optional<QString> s = decode(*p, p->value);
        if (!s) {
            m_result.refusals.append({p->line, error});
            return std::nullopt;
        }
        t.summary = *s;
    }
    for (const ContentLine &p : src.properties) {
        // CATEGORIES may appear several times; the loop gathers all of them in file order, and
        // add() uses the first as the item.
        if (p.name != "CATEGORIES")
            continue;
        if (m_v1) {
            const std::optional<QString> s = decode(p, p.value);
            if (!s) {
                m_result.refusals.append({p.line, error});
                return std::nullopt;
            }
            // vCalendar 1.0 separates categories with semicolons.
            for (const QString &c : s->split(QLatin1Char(';'), Qt::SkipEmptyParts))
                t.categories.append(c);
        } else {
            // Split first, unescape afterwards: "a\,b,c" has to give "a,b" and "c". The other way
            // round the escaped comma would become a separator.
            for (const QByteArray &c : splitList(p.value))
                t.categories.append(QString::fromUtf8(unescapeText(c)));
        }
    }
    return t;
}

void Importer::calendar(const Component &src, icalcomponent *cal)
{
    // Goes over the calendar's own properties before its events, since zoneOf() needs m_v1Zone for
    // their times.
    for (const ContentLine &p : src.properties) {
        if (p.name == ItemFieldProp)
            m_padded = p.value.trimmed().toUpper() == "PADDED";
        else if (p.name == KeptAsideProp)
            m_result.keptAside += QByteArray::fromBase64(p.value);
        else if (p.name == UndatedProp) {
            // The separators before the item and the text are checked first, because the entry
            // functions cut at fixed positions and would take fields from unrelated bytes.
            const QByteArray e = QByteArray::fromBase64(p.value);
            if (e.size() >= entry::TextPos && e[entry::ItemPos - 1] == '|' &&
                e[entry::TextPos - 1] == '|')
                m_list.appendUnsorted(entry::date(e), entry::item(e), entry::text(e));
        } else if (m_v1 && p.name == "TZ") {
            // "+09:00", "-0500", "+09"; any other value is no zone, and the times are read as
            // they are written.
            QByteArray v = p.value.trimmed();
            // Without the colon both spellings look alike: "+09:00" becomes "+0900", whose digits
            // are hours 09 and minutes 00.
            v.replace(':', QByteArray());
            const QByteArray digits = v.mid(1);
            const bool shape = (v.startsWith('+') || v.startsWith('-')) &&
                               (digits.size() == 2 || digits.size() == 4) &&
                               std::all_of(digits.begin(), digits.end(),
                                           [](char c) { return c >= '0' && c <= '9'; });
            const int hours = shape ? digits.left(2).toInt() : 0;
            const int minutes = shape && digits.size() == 4 ? digits.mid(2).toInt() : 0;
            // The sign covers hours and minutes together: "-0330" gives -(3 * 3600 + 30 * 60) =
            // -12600 seconds.
            if (shape && hours <= 14 && minutes < 60)
                m_v1Zone = QTimeZone((v[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60));
        }
    }
    // Pointers into src.children, in file order, to be matched by index with libical's events
    // below.
    QList<const Component *> events;
    for (const Component &c : src.children) {
        if (c.name == "VEVENT") {
            // VTIMEZONE is not counted as skipped, since zoneOf() makes use of it; other kinds are
            // counted by name for the summary.
            events.append(&c);
        } else if (c.name != "VTIMEZONE") {
            const QString kind = QString::fromLatin1(c.name);
            auto it = std::find_if(m_result.skipped.begin(), m_result.skipped.end(),
                                   [&](const auto &s) { return s.first == kind; });
            if (it == m_result.skipped.end())
                m_result.skipped.append({kind, 1});
            else
                ++it->second;
        }
    }
    QList<icalcomponent *> own;
    // cal is null when libical found fewer calendars than the file has. That is harmless for a
    // calendar without events; with events the counts below differ.
    if (cal) {
        for (icalcomponent *ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
             ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT))
            own.append(ev);
    }
    // The pairing goes by position alone. With different counts, one event's title could end up on
    // another event's date, so the whole calendar is refused.
    if (own.size() != events.size()) {
        m_result.refusals.append(
            {src.begin, QStringLiteral("the events of this calendar could not be read")});
        return;
    }
    // A changed occurrence of a repeating event is an event of its own with the same UID and
    // a RECURRENCE-ID; it stands in for the occurrence the rule gives on that day.
    for (qsizetype i = 0; i < own.size(); ++i) {
        // A pass of its own before any event is read, because a changed occurrence may stand
        // before or after its repeating event in the file.
        icalproperty *p = icalcomponent_get_first_property(own[i], ICAL_RECURRENCEID_PROPERTY);
        if (!p)
            continue;
        const icaltimetype t = icalproperty_get_recurrenceid(p);
        if (!possible(t))
            continue; // refused with its event
        if (const std::optional<Zone> zone = zoneOf(*events[i], p, t, cal)) {
            // Stored as a local moment, the form in which excludedMoments() compares it with the
            // rule's occurrences, whatever zone either was written in.
            if (const std::optional<Moment> m = momentOf(t, *zone))
                m_replaced[QByteArray(icalcomponent_get_uid(own[i]))].append(*m);
        }
    }
    for (qsizetype i = 0; i < own.size(); ++i) {
        // Counts refused events as well, so it is the number found, not the number taken.
        ++m_result.events;
        event(*events[i], own[i], cal);
    }
}

bool Importer::readable(const Component &src, icalcomponent *ev)
{
    // libical does not stop at something it cannot parse but leaves an X-LIC-ERROR property in its
    // place; those are what is looked for here.
    for (icalproperty *p = icalcomponent_get_first_property(ev, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_XLICERROR_PROPERTY)) {
        // Other calendars write properties without a value ("SUMMARY:"); read here as empty.
        if (QByteArray(icalproperty_get_xlicerror(p)).startsWith("No value for"))
            continue;
        m_result.refusals.append(
            {src.begin, QStringLiteral("event not readable: %1")
                            .arg(QString::fromUtf8(icalproperty_get_xlicerror(p)))});
        // One report for an event is enough, so later errors in it are not listed.
        return false;
    }
    return true;
}

bool Importer::datesPossible(const Component &src, icalcomponent *ev)
{
    for (icalproperty_kind kind :
         {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_RECURRENCEID_PROPERTY,
          ICAL_EXDATE_PROPERTY, ICAL_RDATE_PROPERTY}) {
        for (icalproperty *p = icalcomponent_get_first_property(ev, kind); p;
             p = icalcomponent_get_next_property(ev, kind)) {
            icaltimetype t = icaltime_null_time();
            // RDATE is read through its own getter because it can hold a period as well as a time;
            // the time part is what counts here.
            if (kind == ICAL_RDATE_PROPERTY)
                t = icalproperty_get_rdate(p).time;
            else if (kind == ICAL_EXDATE_PROPERTY)
                t = icalproperty_get_exdate(p);
            else
                t = icalvalue_get_datetime(icalproperty_get_value(p));
            // Null times pass this test; event() reports a DTSTART that gives no moment.
            if (icaltime_is_null_time(t) || possible(t))
                continue;
            const QByteArray name = icalproperty_get_property_name(p);
            const ContentLine *line = src.property(name);
            refuse(src, name,
                   QStringLiteral("impossible date or time in %1: %2")
                       .arg(QString::fromLatin1(name),
                            line ? QString::fromUtf8(line->value) : QString()));
            return false;
        }
    }
    return true;
}

// Works through the checks first and returns at the first one that fails, so that single() or
// repeating() starts with a known start, zone and texts.
void Importer::event(const Component &src, icalcomponent *ev, icalcomponent *cal)
{
    // Compared at the end, because add() can refuse an event while single() or repeating() still
    // returns true.
    const qsizetype refusedBefore = m_result.refusals.size();
    if (!readable(src, ev))
        return;
    // Has to ask the file's own lines: version2Dates does not pass RRULE on, so libical would show
    // a repeating event as a single one.
    if (m_v1 && src.property("RRULE")) {
        refuse(src, "RRULE",
               QStringLiteral("repeating event in the vCalendar 1.0 form: not taken"));
        return;
    }
    icalproperty *dtstart = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
    if (!dtstart) {
        refuse(src, "DTSTART", QStringLiteral("event without a date (no DTSTART)"));
        return;
    }
    // Every date and time the event gives must be one a calendar has.
    if (!datesPossible(src, ev))
        return;
    Start start;
    start.first = icalproperty_get_dtstart(dtstart);
    const std::optional<Zone> startZone = zoneOf(src, dtstart, start.first, cal);
    if (!startZone)
        return;
    start.zone = *startZone;
    const std::optional<Moment> moment = momentOf(start.first, start.zone);
    if (!moment) {
        refuse(src, "DTSTART", QStringLiteral("event without a date (no DTSTART)"));
        return;
    }
    start.moment = *moment;
    const std::optional<Texts> texts = this->texts(src);
    if (!texts)
        return;

    TakenEvent taken;
    // The UID may be missing and libical then returns null, which gives an empty UID here.
    taken.uid = icalcomponent_get_uid(ev) ? QByteArray(icalcomponent_get_uid(ev)) : QByteArray();
    taken.line = src.begin;
    icalproperty *rrule = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY);
    icalproperty *rdate = icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY);
    // Extra dates alone make an event repeating too, even without a rule.
    const bool takes = (rrule || rdate) ? repeating(src, ev, cal, rrule, *texts, start, taken)
                                        : single(src, ev, *texts, start.moment, taken);
    // A refused event is not listed as taken. Entries that add() had already put into m_list stay
    // there, but finish() writes out nothing once there is a refusal.
    if (takes && m_result.refusals.size() == refusedBefore) {
        noteDropped(src, start.moment.minutes.has_value());
        m_result.taken.append(std::move(taken));
    }
}

bool Importer::single(const Component &src, icalcomponent *ev, const Texts &texts,
                      const Moment &start, TakenEvent &taken)
{
    // A changed occurrence counts when the repeating event is written out over the range.
    if (icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY) && m_range &&
        (start.date < m_range->from || start.date > m_range->to))
        return false;
    // The exact bytes may be used for this day only, since the entry they hold carries one date.
    add(src, texts, start, true, taken);
    // An all-day event over several days (DTEND is the day after the last) is an entry on
    // each of them.
    const icaltimetype end = icalcomponent_get_dtend(ev);
    // DTEND names the day after the last: a start on 10 March with DTEND 12 March gives last = 11
    // March, so entries on the 10th and 11th. Without a DTEND that is a plain date, the start day
    // is all there is.
    if (!start.minutes && end.is_date && !icaltime_is_null_time(end)) {
        const Date last = Date::fromYmd(end.year, end.month, end.day).addDays(-1);
        // The day limit keeps a mistyped end year from flooding the schedule: the loop adds at
        // most 365 days to the first.
        for (Date d = start.date.addDays(1); d <= last && start.date.daysTo(d) < 366;
             d = d.addDays(1))
            add(src, texts, Moment{d, std::nullopt}, false, taken);
    }
    return true;
}

bool Importer::repeating(const Component &src, icalcomponent *ev, icalcomponent *cal,
                         icalproperty *rrule, const Texts &texts, const Start &start,
                         TakenEvent &taken)
{
    // A rule may have no end, so without a range there is no telling where to stop. From here on
    // m_range is set, and ruleOccurrences() relies on that.
    if (!m_range) {
        refuse(src, rrule ? "RRULE" : "RDATE",
               QStringLiteral("recurring event; give --from YYYY/MM/DD --to YYYY/MM/DD to "
                              "expand it over those days"));
        return false;
    }
    // Every occurrence from the rule and the extra dates, less the excluded ones, that falls
    // into the range.
    std::optional<QList<Occurrence>> occurrences = ruleOccurrences(src, rrule, start);
    if (!occurrences || !addExtraDates(src, ev, cal, start.zone, *occurrences))
        return false;
    const std::optional<QList<Moment>> excluded =
        excludedMoments(src, ev, cal, start.zone, taken.uid);
    if (!excluded)
        return false;
    QList<Date> days;
    for (const auto &[t, zone] : *occurrences) {
        const std::optional<Moment> m = momentOf(t, zone);
        // Occurrences before the range are still in the list, because the rule has to be run from
        // its start; they are left out here.
        if (!m || m->date < m_range->from || m->date > m_range->to)
            continue;
        const bool skip = std::any_of(excluded->begin(), excluded->end(), [&](const Moment &x) {
            // An exclusion without a time takes out the whole day; one with a time takes out just
            // the occurrence at that minute.
            return x.date == m->date && (!x.minutes || x.minutes == m->minutes);
        });
        // At most one entry for each day, so a day given by both the rule and an extra date is not
        // entered twice.
        if (skip || days.contains(m->date))
            continue;
        days.append(m->date);
        // The exact bytes were exported for the start's own day, so the other days are built from
        // the texts.
        add(src, texts, *m, m->date == start.moment.date, taken);
    }
    return true;
}

std::optional<QList<Importer::Occurrence>>
Importer::ruleOccurrences(const Component &src, icalproperty *rrule, const Start &start)
{
    // With extra dates alone, the start itself is the first occurrence and the dates are added to
    // it.
    if (!rrule)
        return QList<Occurrence>{{start.first, start.zone}};
    icaltimetype ruleStart = start.first;
    if (start.zone.kind == Zone::Kind::Ical)
        ruleStart.zone = start.zone.ical;
    icalrecur_iterator *it = icalrecur_iterator_new(icalproperty_get_rrule(rrule), ruleStart);
    if (!it) {
        refuse(src, "RRULE", QStringLiteral("recurrence rule not understood"));
        return std::nullopt;
    }
    QList<Occurrence> occurrences;
    // The count is a second brake for rules that stay before the end of the range or give no
    // usable moment; normally the loop ends at the first occurrence after the range, which works
    // because the rule runs forward in time.
    for (int n = 0; n < 1000000; ++n) {
        const icaltimetype t = icalrecur_iterator_next(it);
        if (icaltime_is_null_time(t))
            break;
        const std::optional<Moment> m = momentOf(t, start.zone);
        if (m && m->date > m_range->to)
            break;
        occurrences.append({t, start.zone});
    }
    // Both ways out of the loop pass here, so the iterator is freed exactly once.
    icalrecur_iterator_free(it);
    return occurrences;
}

std::optional<Zone> Importer::zoneOrStart(const Component &src, icalproperty *p,
                                          const icaltimetype &t, icalcomponent *cal,
                                          const Zone &startZone)
{
    // A date without a zone of its own is in the zone of the start.
    if (!icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) && !icaltime_is_utc(t))
        return t.is_date ? Zone{} : startZone;
    // Reached by values with a TZID or in UTC, which say themselves how they are to be read.
    return zoneOf(src, p, t, cal);
}

bool Importer::addExtraDates(const Component &src, icalcomponent *ev, icalcomponent *cal,
                             const Zone &startZone, QList<Occurrence> &occurrences)
{
    // (libical keeps one property cursor per component: reading DTSTART moved it.)
    for (icalproperty *p = icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_RDATE_PROPERTY)) {
        const icaltimetype t = icalproperty_get_rdate(p).time;
        if (icaltime_is_null_time(t))
            continue;
        const std::optional<Zone> zone = zoneOrStart(src, p, t, cal, startZone);
        if (!zone)
            return false;
        // Not checked against the range or for duplicates here; repeating() does both for all
        // occurrences together.
        occurrences.append({t, *zone});
    }
    return true;
}

std::optional<QList<Moment>> Importer::excludedMoments(const Component &src, icalcomponent *ev,
                                                       icalcomponent *cal, const Zone &startZone,
                                                       const QByteArray &uid)
{
    // Changed occurrences count as excluded. They arrive as events of their own through single(),
    // so the day the rule gives would otherwise get an entry for the old version too.
    QList<Moment> excluded = m_replaced.value(uid);
    for (icalproperty *p = icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype t = icalproperty_get_exdate(p);
        const std::optional<Zone> zone = zoneOrStart(src, p, t, cal, startZone);
        if (!zone)
            return std::nullopt;
        if (const std::optional<Moment> m = momentOf(t, *zone))
            excluded.append(*m);
    }
    return excluded;
}

// Turns one moment of an event into one entry, either from the exact bytes of an earlier export or
// built anew from the texts. What the schedule cannot hold is refused rather than shortened or
// replaced.
void Importer::add(const Component &src, const Texts &texts, const Moment &m, bool exactAllowed,
                   TakenEvent &taken)
{
    const QByteArray date = m.date.toText();
    const QString &summary = texts.summary;
    const QString category = texts.categories.value(0);

    // The exact bytes, as long as every field they encode still says the same: the date, the
    // time of a timed entry, the title and the item. (Earlier exports wrote the title with
    // its time and an item's comma as a list separator; they count too.)
    for (const ContentLine &p : src.properties) {
        if (p.name != EntryProp)
            continue;
        const QByteArray e = QByteArray::fromBase64(p.value);
        // A missing separator or a day other than the start rules out the exact bytes, and the
        // entry is built from the texts below.
        if (!exactAllowed || e.size() < entry::TextPos || e[entry::ItemPos - 1] != '|' ||
            e[entry::TextPos - 1] != '|')
            break;
        const QByteArrayView text = entry::text(e);
        const QString item = cp932::toUnicode(rtrimmed(entry::item(e)));
        // An item of blanks was exported without CATEGORIES, so it matches an empty list and not a
        // list with some category in it.
        const bool sameItem = item.isEmpty() ? texts.categories.isEmpty()
                                             : (texts.categories == QStringList{item} ||
                                                texts.categories.join(QLatin1Char(',')) == item);
        const QString wholeText = cp932::toUnicode(text);
        // All of it has to match. If someone moved, renamed or recategorised the event in another
        // calendar, the old bytes would undo that change. Two missing times compare as equal, so
        // all-day entries match as well.
        if (entry::date(e) == date && timeprefix::timeOfDay(text) == m.minutes && sameItem &&
            (cp932::toUnicode(summaryText(text)) == summary || wholeText == summary)) {
            // Keeps details that rebuilding from date, title and category would lose, such as the
            // way the time was typed.
            m_list.appendUnsorted(entry::date(e), entry::item(e), text);
            taken.entries.append(MakeEntry(entry::date(e), entry::item(e), text));
            return;
        }
        // Looks at the first X-VELDA-ENTRY and no further.
        break;
    }

    // The date field has room for a year of four digits.
    if (m.date.year() < 1000 || m.date.year() > 9999) {
        refuse(src, "DTSTART", QStringLiteral("date outside the years 1000 to 9999"));
        return;
    }
    const std::optional<QByteArray> item = cp932::fromUnicode(category);
    if (!item) {
        refuse(src, "CATEGORIES",
               QStringLiteral("code page 932 cannot hold \"%1\" in CATEGORIES")
                   .arg(cp932::firstUnencodable(category)));
        return;
    }
    // Counts bytes, not characters: a double-byte character takes two, so four of them fill the
    // field.
    if (item->size() > entry::ItemLength) {
        refuse(src, "CATEGORIES",
               QStringLiteral("category \"%1\" longer than 8 bytes").arg(category));
        return;
    }
    if (summary.contains(QLatin1Char('\n')) || summary.contains(QLatin1Char('\r'))) {
        refuse(src, "SUMMARY", QStringLiteral("SUMMARY holds a line break"));
        return;
    }
    const std::optional<QByteArray> title = cp932::fromUnicode(summary);
    if (!title) {
        refuse(src, "SUMMARY",
               QStringLiteral("code page 932 cannot hold \"%1\" in SUMMARY")
                   .arg(cp932::firstUnencodable(summary)));
        return;
    }
    // The event's start decides the time in front of the text, as the clock writes it, so the
    // reminder rings then; a time the title itself starts with (an earlier export's) gives way.
    QByteArray text = summaryText(*title);
    // An all-day event gets no time in front. For minute 905 time12 is called with 15 and 5. An
    // event without a title becomes the time alone, without a blank after it.
    if (m.minutes) {
        const QByteArray time = clocktext::time12(*m.minutes / 60, *m.minutes % 60);
        text = text.isEmpty() ? time : time + ' ' + text;
    }
    // The list is not in order until finish() calls finishLoading(), so nothing may look entries
    // up in it before then.
    m_list.appendUnsorted(date, *item, text);
    taken.entries.append(MakeEntry(date, *item, text));
}

ImportResult Importer::finish()
{
    // Has to come before the list is written or read by index, because the entries were appended
    // unsorted.
    m_list.finishLoading();
    // All or nothing: one refusal in any calendar means no schedule data, so a file is not taken
    // in part.
    if (m_result.refusals.isEmpty()) {
        // The records kept aside go after the schedule, in the bytes the export wrote.
        m_result.scheduleData = scheduleFileData(m_list, !m_padded) + m_result.keptAside;
        m_result.entries.reserve(m_list.size());
        for (qsizetype i = 0; i < m_list.size(); ++i)
            m_result.entries.append(m_list.entry(i));
        for (const Dropped &d : m_dropped) {
            QStringList lines;
            // Ten line numbers at most, then "..."; the count in the message still covers all of
            // them.
            for (qsizetype i = 0; i < d.lines.size() && i < 10; ++i)
                lines.append(QString::number(d.lines[i]));
            if (d.lines.size() > 10)
                lines.append(QStringLiteral("..."));
            m_result.dropped.append(
                QStringLiteral("%1 not kept, the schedule has no place for it (%2 %3 %4)")
                    .arg(d.what)
                    .arg(d.lines.size())
                    .arg(d.lines.size() == 1 ? QStringLiteral("time, line")
                                             : QStringLiteral("times, lines"))
                    .arg(lines.join(QStringLiteral(", "))));
        }
    } else {
        // Schedule data and entries were not filled in this case, so these two lists are what is
        // left to empty. The event and skipped counts stay for the summary.
        m_result.taken.clear();
        m_result.keptAside.clear();
    }
    std::stable_sort(m_result.refusals.begin(), m_result.refusals.end(),
                     [](const Report &a, const Report &b) { return a.line < b.line; });
    // m_result is a member, so without std::move the return would copy it.
    return std::move(m_result);
}

// vCalendar 1.0 for libical, which reads only iCalendar: the calendars and events with the
// properties that give dates (their values are plain ASCII in both), the texts being read from
// the file's own lines.
QByteArray version2Dates(const QList<Component> &top)
{
    // Writes one calendar for each VCALENDAR and one event for each VEVENT, even one without
    // dates, because Importer::calendar() pairs events by position and refuses differing counts.
    QByteArray out;
    for (const Component &cal : top) {
        if (cal.name != "VCALENDAR")
            continue;
        out += "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//vCalendar 1.0//\r\n";
        for (const Component &c : cal.children) {
            if (c.name != "VEVENT")
                continue;
            out += "BEGIN:VEVENT\r\n";
            for (const ContentLine &p : c.properties) {
                if (p.name != "UID" && p.name != "DTSTART" && p.name != "DTEND" &&
                    p.name != "EXDATE" && p.name != "RDATE")
                    continue;
                QByteArray value = p.value.trimmed();
                // vCalendar 1.0 separates several dates with semicolons, iCalendar with commas.
                if (p.name == "EXDATE" || p.name == "RDATE")
                    value.replace(';', ',');
                // Parameters are left out, so libical sees no TZID here and zoneOf() falls back on
                // the calendar's TZ.
                out += p.name + ':' + value + "\r\n";
            }
            out += "END:VEVENT\r\n";
        }
        out += "END:VCALENDAR\r\n";
    }
    return out;
}

} // namespace

QString ImportResult::summary() const
{
    // Gives for example "3 events taken as 4 entries; skipped: 2 VTODO".
    QString s = QStringLiteral("%1 %2 taken as %3 %4")
                    .arg(events)
                    .arg(events == 1 ? QStringLiteral("event") : QStringLiteral("events"))
                    .arg(entries.size())
                    .arg(entries.size() == 1 ? QStringLiteral("entry") : QStringLiteral("entries"));
    if (!skipped.isEmpty()) {
        QStringList kinds;
        for (const auto &[kind, n] : skipped)
            kinds.append(QStringLiteral("%1 %2").arg(n).arg(kind));
        s += QStringLiteral("; skipped: ") + kinds.join(QStringLiteral(", "));
    }
    return s;
}

// Records kept aside count as something to take, even without a single entry. After a refusal both
// are empty, so this is true then as well.
bool ImportResult::nothingToTake() const
{
    return entries.isEmpty() && keptAside.isEmpty();
}

ImportResult importCalendar(const QByteArray &icsData, const std::optional<Range> &range)
{
    QByteArrayView data(icsData);
    // Left in place, the byte order mark would become part of the first line's name, and BEGIN
    // would not be recognised.
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    const QList<Component> top = readComponents(data);
    bool version1 = false;
    bool anyCalendar = false;
    for (const Component &c : top) {
        if (c.name != "VCALENDAR")
            continue;
        anyCalendar = true;
        // One calendar of version 1.0 makes the whole file count as such.
        if (const ContentLine *v = c.property("VERSION"); v && v->value.trimmed() == "1.0")
            version1 = true;
    }
    Importer importer(version1, range);
    ImportResult failed;
    if (!anyCalendar) {
        failed.refusals.append({0, QStringLiteral("no iCalendar data (no VCALENDAR)")});
        return failed;
    }
    // iCalendar is UTF-8; vCalendar 1.0 says the charset of each value.
    QByteArray libicalText;
    if (version1) {
        libicalText = version2Dates(top);
    } else {
        // Runs over the whole file for the error flag alone; the text itself is thrown away.
        // texts() relies on this check.
        QStringDecoder decoder(QStringDecoder::Utf8);
        (void)QString(decoder(data));
        if (decoder.hasError()) {
            failed.refusals.append({0, QStringLiteral("not UTF-8 text")});
            return failed;
        }
        libicalText = data.toByteArray();
    }
    // Owns the tree that the calendar pointers and any zone from a VTIMEZONE lead into, so it has
    // to live until the last calendar has been read.
    IcalComponent root(icalparser_parse_string(libicalText.constData()));
    QList<icalcomponent *> calendars;
    // libical returns a single calendar directly and wraps several in an XROOT component; both end
    // up in one list.
    if (root && icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.append(root.get());
    } else if (root && icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent *c =
                 icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
             c; c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.append(c);
    }
    qsizetype k = 0;
    for (const Component &c : top) {
        if (c.name != "VCALENDAR")
            continue;
        // k counts VCALENDAR components alone, in step with libical's list. A calendar libical did
        // not deliver is passed as null, and calendar() reports it if it has events.
        importer.calendar(c, k < calendars.size() ? calendars[k] : nullptr);
        ++k;
    }
    return importer.finish();
}

// Compares by count, not just by presence: if the schedule has an entry twice and the import three
// times, two count as present and one is added. Importing the same file again therefore adds
// nothing.
QList<QByteArray> entriesToAdd(const ScheduleList &list, const QList<QByteArray> &entries,
                               int *present)
{
    QList<QByteArray> add;
    QHash<QByteArray, int> matched;
    int found = 0;
    for (const QByteArray &e : entries) {
        // Equal entries share their date, so searching that date's range, with last not included,
        // is enough.
        const auto [first, last] = list.range(entry::date(e));
        int equal = 0;
        for (qsizetype i = first; i < last; ++i)
            equal += list.at(i) == e;
        // How many of the schedule's equal entries earlier rounds have already used up; a new key
        // starts at 0.
        int &used = matched[e];
        if (used < equal) {
            ++used;
            ++found;
        } else {
            add.append(e);
        }
    }
    // A caller that does not need the count passes null.
    if (present)
        *present = found;
    return add;
}

} // namespace ics
