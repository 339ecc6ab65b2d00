#include "ical/icalendar.h"

#include "base/cp932.h"
#include "schedule/scheduleentry.h"
#include "schedule/schedulefile.h"
#include "schedule/schedulelist.h"
#include "schedule/timeprefix.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <libical/ical.h>
#include <memory>

namespace ics {

namespace {

constexpr char EntryProp[] = "X-VELDA-ENTRY";
constexpr char ItemFieldProp[] = "X-VELDA-ITEM-FIELD";
constexpr char KeptAsideProp[] = "X-VELDA-KEPT-ASIDE";
constexpr char UndatedProp[] = "X-VELDA-UNDATED";

struct ComponentFree
{
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

void addX(icalcomponent *c, const char *name, const QByteArray &value)
{
    icalproperty *p = icalproperty_new_x(value.constData());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(c, p);
}

QList<QByteArray> xValues(icalcomponent *c, const char *name)
{
    QList<QByteArray> values;
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
        if (qstricmp(icalproperty_get_x_name(p), name) == 0)
            values.append(QByteArray(icalproperty_get_x(p)));
    }
    return values;
}

QByteArray rtrimmed(QByteArrayView item)
{
    while (!item.isEmpty() && item.back() == ' ')
        item.chop(1);
    return item.toByteArray();
}

std::optional<Date> calendarDate(QByteArrayView text)
{
    const std::optional<Date> d = Date::parse(text);
    if (!d || d->toText() != text)
        return std::nullopt;
    return d;
}

} // namespace

QByteArray exportSchedule(const QByteArray &scheduleData, QList<QString> *notes)
{
    ScheduleList list;
    readScheduleData(scheduleData, list);
    Component cal(icalcomponent_new_vcalendar());
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//VELDA//velda-tool 2.2//JA"));
    QByteArrayView data(scheduleData);
    if (data.endsWith('\x1A'))
        data.chop(1);
    const bool padded = !list.isEmpty() && data == scheduleFileData(list, false) &&
                        data != scheduleFileData(list, true);
    addX(cal.get(), ItemFieldProp, padded ? "PADDED" : "TRIMMED");
    if (!list.oddRecords().isEmpty()) {
        ScheduleList odd;
        for (const OddRecord &r : list.oddRecords())
            odd.addOddRecord(r);
        addX(cal.get(), KeptAsideProp, scheduleFileData(odd, true).toBase64());
    }

    const icaltimetype stamp =
        icaltime_from_timet_with_zone(time(nullptr), 0, icaltimezone_get_utc_timezone());
    QHash<QByteArray, int> seen;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QByteArray e = list.entry(i);
        const std::optional<Date> date = calendarDate(entry::date(e));
        if (!date) {
            addX(cal.get(), UndatedProp, e.toBase64());
            if (notes)
                notes->append(QStringLiteral("entry %1 (%2): no calendar date, carried in %3 only")
                                  .arg(i + 1)
                                  .arg(cp932::toUnicode(entry::date(e)), UndatedProp));
            continue;
        }
        const QByteArrayView text = entry::text(e);
        icalcomponent *ev = icalcomponent_new_vevent();
        const QByteArray hash =
            QCryptographicHash::hash(e, QCryptographicHash::Sha1).toHex().left(20);
        const QByteArray uid = hash + '-' + QByteArray::number(seen[e]++) + "@velda.invalid";
        icalcomponent_add_property(ev, icalproperty_new_uid(uid.constData()));
        icalcomponent_add_property(ev, icalproperty_new_dtstamp(stamp));
        icaltimetype start = icaltime_null_time();
        start.is_date = 1;
        start.year = date->year();
        start.month = date->month();
        start.day = date->day();
        if (const std::optional<int> minutes = timeprefix::timeOfDay(text)) {
            start.is_date = 0;
            start.hour = *minutes / 60;
            start.minute = *minutes % 60;
        }
        icalcomponent_add_property(ev, icalproperty_new_dtstart(start));
        // An empty text has no SUMMARY: a property without a value is not iCalendar.
        if (!text.isEmpty())
            icalcomponent_add_property(
                ev, icalproperty_new_summary(cp932::toUnicode(text).toUtf8().constData()));
        const QByteArray item = rtrimmed(entry::item(e));
        if (!item.isEmpty())
            icalcomponent_add_property(
                ev, icalproperty_new_categories(cp932::toUnicode(item).toUtf8().constData()));
        addX(ev, EntryProp, e.toBase64());
        icalcomponent_add_component(cal.get(), ev);
    }
    char *text = icalcomponent_as_ical_string_r(cal.get());
    QByteArray out(text);
    icalmemory_free_buffer(text);
    return out;
}

namespace {

// Where each VEVENT and its properties stand in the file, for the reports: the nth VEVENT
// libical gives is the nth "BEGIN:VEVENT" of the text.
struct EventLines
{
    int begin = 0;
    QHash<QByteArray, int> properties; // upper-case name -> first line
};

QList<EventLines> eventLines(const QByteArray &data)
{
    QList<EventLines> events;
    const QList<QByteArray> lines = data.split('\n');
    int depth = 0; // inside a VEVENT, counting nested components
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &l = lines[i];
        if (l.startsWith(' ') || l.startsWith('\t'))
            continue; // a folded line goes on the property above
        const QByteArray upper = l.trimmed().toUpper();
        qsizetype end = upper.size();
        for (char c : {':', ';'}) {
            const qsizetype k = upper.indexOf(c);
            if (k >= 0 && k < end)
                end = k;
        }
        const QByteArray name = upper.left(end);
        if (upper == "BEGIN:VEVENT" && depth == 0) {
            events.append(EventLines{int(i + 1), {}});
            depth = 1;
        } else if (depth > 0 && name == "BEGIN") {
            ++depth;
        } else if (depth > 0 && name == "END") {
            --depth;
        } else if (depth == 1 && !events.last().properties.contains(name)) {
            events.last().properties.insert(name, int(i + 1));
        }
    }
    return events;
}

struct Moment
{
    Date date;
    std::optional<int> minutes; // time of day, local
};

std::optional<Moment> localMoment(icaltimetype t)
{
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return std::nullopt;
    if (t.is_date)
        return Moment{Date::fromYmd(t.year, t.month, t.day), std::nullopt};
    if (icaltime_is_utc(t) || t.zone) {
        const QDateTime local =
            QDateTime::fromSecsSinceEpoch(
                icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone()))
                .toLocalTime();
        const QDate d = local.date();
        return Moment{Date::fromYmd(d.year(), d.month(), d.day()),
                      local.time().hour() * 60 + local.time().minute()};
    }
    return Moment{Date::fromYmd(t.year, t.month, t.day), t.hour * 60 + t.minute};
}

class Importer
{
public:
    Importer(const QByteArray &data, const std::optional<Range> &range)
        : m_lines(eventLines(data))
        , m_range(range)
    {}

    void calendar(icalcomponent *cal);
    ImportResult finish();

private:
    void event(icalcomponent *ev, const EventLines &at);
    void add(icalcomponent *ev, const EventLines &at, const Moment &m, bool exactAllowed);
    void refuse(const EventLines &at, const char *property, const QString &text)
    {
        m_result.refusals.append({at.properties.value(property, at.begin), text});
    }

    QList<EventLines> m_lines;
    std::optional<Range> m_range;
    QHash<QByteArray, QList<Moment>> m_replaced; // UID -> the occurrences changed on their own
    qsizetype m_next = 0;
    ScheduleList m_list;
    QByteArray m_keptAside;
    bool m_padded = false;
    ImportResult m_result;
};

void Importer::calendar(icalcomponent *cal)
{
    for (const QByteArray &v : xValues(cal, ItemFieldProp))
        m_padded = v.trimmed().toUpper() == "PADDED";
    for (const QByteArray &v : xValues(cal, KeptAsideProp))
        m_keptAside += QByteArray::fromBase64(v);
    for (const QByteArray &v : xValues(cal, UndatedProp)) {
        const QByteArray e = QByteArray::fromBase64(v);
        if (e.size() >= entry::TextPos && e[entry::ItemPos - 1] == '|' &&
            e[entry::TextPos - 1] == '|')
            m_list.appendUnsorted(entry::date(e), entry::item(e), entry::text(e));
    }
    // A changed occurrence of a repeating event is an event of its own with the same UID and
    // a RECURRENCE-ID; it stands in for the occurrence the rule gives on that day.
    for (icalcomponent *ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        if (!icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY))
            continue;
        if (const std::optional<Moment> m = localMoment(icalcomponent_get_recurrenceid(ev)))
            m_replaced[QByteArray(icalcomponent_get_uid(ev))].append(*m);
    }
    for (icalcomponent *ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        const EventLines at = m_next < m_lines.size() ? m_lines[m_next] : EventLines{};
        ++m_next;
        ++m_result.events;
        event(ev, at);
    }
}

void Importer::event(icalcomponent *ev, const EventLines &at)
{
    for (icalproperty *p = icalcomponent_get_first_property(ev, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_XLICERROR_PROPERTY)) {
        // Other calendars write properties without a value ("SUMMARY:"); they mean nothing.
        if (QByteArray(icalproperty_get_xlicerror(p)).startsWith("No value for"))
            continue;
        m_result.refusals.append(
            {at.begin, QStringLiteral("event not readable: %1")
                           .arg(QString::fromUtf8(icalproperty_get_xlicerror(p)))});
        return;
    }
    icalproperty *dtstart = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
    const std::optional<Moment> start =
        dtstart ? localMoment(icalcomponent_get_dtstart(ev)) : std::nullopt;
    if (!start) {
        refuse(at, "DTSTART", QStringLiteral("event without a date (no DTSTART)"));
        return;
    }
    icalproperty *rrule = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY);
    icalproperty *rdate = icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY);
    if (!rrule && !rdate) {
        // A changed occurrence counts when the repeating event is written out over the range.
        if (icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY) && m_range &&
            (start->date < m_range->from || start->date > m_range->to))
            return;
        add(ev, at, *start, true);
        // An all-day event over several days (DTEND is the day after the last) is an entry on
        // each of them.
        const icaltimetype end = icalcomponent_get_dtend(ev);
        if (!start->minutes && end.is_date && !icaltime_is_null_time(end)) {
            const Date last = Date::fromYmd(end.year, end.month, end.day).addDays(-1);
            for (Date d = start->date.addDays(1); d <= last && start->date.daysTo(d) < 366;
                 d = d.addDays(1))
                add(ev, at, Moment{d, std::nullopt}, false);
        }
        return;
    }
    if (!m_range) {
        refuse(at, rrule ? "RRULE" : "RDATE",
               QStringLiteral("recurring event; give --from YYYY/MM/DD --to YYYY/MM/DD to "
                              "expand it over those days"));
        return;
    }
    // Every occurrence from the rule and the extra dates, less the excluded ones, that falls
    // into the range.
    QList<icaltimetype> occurrences;
    const icaltimetype first = icalcomponent_get_dtstart(ev);
    if (rrule) {
        icalrecur_iterator *it = icalrecur_iterator_new(icalproperty_get_rrule(rrule), first);
        if (!it) {
            refuse(at, "RRULE", QStringLiteral("recurrence rule not understood"));
            return;
        }
        for (int n = 0; n < 1000000; ++n) {
            const icaltimetype t = icalrecur_iterator_next(it);
            if (icaltime_is_null_time(t))
                break;
            const std::optional<Moment> m = localMoment(t);
            if (m && m->date > m_range->to)
                break;
            occurrences.append(t);
        }
        icalrecur_iterator_free(it);
    } else {
        occurrences.append(first);
    }
    // (libical keeps one property cursor per component: reading DTSTART above moved it.)
    for (icalproperty *p = icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_RDATE_PROPERTY)) {
        icaltimetype t = icalproperty_get_rdate(p).time;
        if (!icaltime_is_null_time(t)) {
            if (!t.is_date && !t.zone && !icaltime_is_utc(t))
                t.zone = first.zone;
            occurrences.append(t);
        }
    }
    QList<Moment> excluded = m_replaced.value(QByteArray(icalcomponent_get_uid(ev)));
    for (icalproperty *p = icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_EXDATE_PROPERTY)) {
        if (const std::optional<Moment> m = localMoment(icalproperty_get_exdate(p)))
            excluded.append(*m);
    }
    QList<Date> done;
    for (const icaltimetype &t : occurrences) {
        const std::optional<Moment> m = localMoment(t);
        if (!m || m->date < m_range->from || m->date > m_range->to)
            continue;
        const bool skip = std::any_of(excluded.begin(), excluded.end(), [&](const Moment &x) {
            return x.date == m->date && (!x.minutes || x.minutes == m->minutes);
        });
        if (skip || done.contains(m->date))
            continue;
        done.append(m->date);
        add(ev, at, *m, m->date == start->date);
    }
}

void Importer::add(icalcomponent *ev, const EventLines &at, const Moment &m, bool exactAllowed)
{
    const QString summary = QString::fromUtf8(icalcomponent_get_summary(ev));
    // libical writes an item's comma as a list separator and reads each value as a property of
    // its own: joined again they give the item. Of another calendar's list the first is the item.
    QStringList values;
    for (icalproperty *p = icalcomponent_get_first_property(ev, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_CATEGORIES_PROPERTY))
        values.append(QString::fromUtf8(icalproperty_get_categories(p)));
    const QString categories = values.join(QLatin1Char(','));
    const QString category = values.value(0);
    const QByteArray date = m.date.toText();

    // The exact bytes, as long as the event still says what they say.
    for (const QByteArray &v : xValues(ev, EntryProp)) {
        const QByteArray e = QByteArray::fromBase64(v);
        if (!exactAllowed || e.size() < entry::TextPos || e[entry::ItemPos - 1] != '|' ||
            e[entry::TextPos - 1] != '|')
            break;
        if (entry::date(e) == date && cp932::toUnicode(entry::text(e)) == summary &&
            cp932::toUnicode(rtrimmed(entry::item(e))) == categories) {
            m_list.appendUnsorted(entry::date(e), entry::item(e), entry::text(e));
            return;
        }
    }

    if (m.date.year() < 1000 || m.date.year() > 9999) {
        refuse(at, "DTSTART", QStringLiteral("date outside the years 1000 to 9999"));
        return;
    }
    const std::optional<QByteArray> item = cp932::fromUnicode(category);
    if (!item) {
        refuse(at, "CATEGORIES",
               QStringLiteral("code page 932 cannot hold \"%1\" in CATEGORIES")
                   .arg(cp932::firstUnencodable(category)));
        return;
    }
    if (item->size() > entry::ItemLength) {
        refuse(at, "CATEGORIES",
               QStringLiteral("category \"%1\" longer than 8 bytes").arg(category));
        return;
    }
    if (summary.contains(QLatin1Char('\n')) || summary.contains(QLatin1Char('\r'))) {
        refuse(at, "SUMMARY", QStringLiteral("SUMMARY holds a line break"));
        return;
    }
    std::optional<QByteArray> text = cp932::fromUnicode(summary);
    if (!text) {
        refuse(at, "SUMMARY",
               QStringLiteral("code page 932 cannot hold \"%1\" in SUMMARY")
                   .arg(cp932::firstUnencodable(summary)));
        return;
    }
    // A timed event from elsewhere gets its time at the start of the text, as the clock writes
    // it, so the reminder finds it.
    if (m.minutes && !timeprefix::timeOfDay(*text)) {
        const QByteArray time = clocktext::time12(*m.minutes / 60, *m.minutes % 60);
        text = text->isEmpty() ? time : time + ' ' + *text;
    }
    m_list.appendUnsorted(date, *item, *text);
}

ImportResult Importer::finish()
{
    m_list.finishLoading();
    if (m_result.refusals.isEmpty())
        m_result.scheduleData = scheduleFileData(m_list, !m_padded) + m_keptAside;
    std::stable_sort(m_result.refusals.begin(), m_result.refusals.end(),
                     [](const Report &a, const Report &b) { return a.line < b.line; });
    return std::move(m_result);
}

} // namespace

ImportResult importCalendar(const QByteArray &icsData, const std::optional<Range> &range)
{
    ImportResult failed;
    if (QString::fromUtf8(icsData).toUtf8() != icsData) {
        failed.refusals.append({0, QStringLiteral("not UTF-8 text")});
        return failed;
    }
    Component root(icalparser_parse_string(icsData.constData()));
    if (!root) {
        failed.refusals.append({0, QStringLiteral("no iCalendar data")});
        return failed;
    }
    Importer importer(icsData, range);
    const icalcomponent_kind kind = icalcomponent_isa(root.get());
    if (kind == ICAL_VCALENDAR_COMPONENT) {
        importer.calendar(root.get());
    } else if (kind == ICAL_XROOT_COMPONENT) {
        for (icalcomponent *c =
                 icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
             c; c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            importer.calendar(c);
    } else {
        failed.refusals.append({0, QStringLiteral("no VCALENDAR")});
        return failed;
    }
    return importer.finish();
}

} // namespace ics
