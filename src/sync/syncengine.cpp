#include "sync/syncengine.h"

#include "base/dates.h"
#include "ical/icalendar.h"
#include "schedule/scheduleentry.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

namespace caldav {

namespace {

constexpr int MultigetBatch = 200;

QByteArray xmlEscaped(QByteArrayView s)
{
    return QString::fromUtf8(s).toHtmlEscaped().toUtf8();
}

bool hasCalendarDate(QByteArrayView e)
{
    const std::optional<Date> d = Date::parse(entry::date(e));
    return d && d->toText() == entry::date(e) && e.size() >= entry::TextPos;
}

// A multiset of entry strings, for matching the schedule against the state.
class EntryBag
{
public:
    void add(const QByteArray &e) { ++m_count[e]; }
    bool take(const QByteArray &e)
    {
        auto it = m_count.find(e);
        if (it == m_count.end() || *it == 0)
            return false;
        --*it;
        return true;
    }
    // All of them or none.
    bool takeAll(const QList<QByteArray> &es)
    {
        for (qsizetype i = 0; i < es.size(); ++i) {
            if (!take(es[i])) {
                for (qsizetype k = 0; k < i; ++k)
                    add(es[k]);
                return false;
            }
        }
        return true;
    }

private:
    QHash<QByteArray, int> m_count;
};

// The entries one calendar object of the server gives, mapped as an import maps events;
// nothing and the reasons when the schedule cannot hold it.
struct EventEntries
{
    QList<QByteArray> entries;
    QList<ics::Report> refusals;
};

EventEntries eventEntries(const QByteArray &icsData)
{
    ics::ImportResult r = ics::importCalendar(icsData, std::nullopt);
    return EventEntries{r.refusals.isEmpty() ? std::move(r.entries) : QList<QByteArray>{},
                        std::move(r.refusals)};
}

enum class Local
{
    Same,
    Gone,
    Changed
};
enum class Remote
{
    Same,
    Changed,
    Removed
};

struct Work
{
    SyncRecord rec;
    bool writtenAfterToken = false; // by the last sync, after the token it kept
    bool unlisted = false;          // such an event the changes since the token leave out
    Local local = Local::Same;
    QByteArray changedTo; // Local::Changed
    Remote remote = Remote::Same;
    QByteArray newEtag;
    QByteArray newData;         // as the changes since the token gave it, with newEtag
    EventEntries remoteEntries; // Remote::Changed
};

struct RemoteNew
{
    QByteArray href, etag;
    EventEntries entries;
    QByteArray uid;
    QByteArray calendarData; // as the changes since the token gave it, with the ETag
};

QByteArray eventUid(const QByteArray &ics)
{
    // The UID line of the VEVENT, unfolded enough for the plain case; only used to remember it.
    for (const QByteArray &line : ics.split('\n')) {
        if (line.startsWith("UID:"))
            return line.mid(4).trimmed();
    }
    return {};
}

// A request this sync sends.
struct SendOp
{
    enum Kind
    {
        PutNew,
        PutChange,
        Delete
    } kind;
    QByteArray entry;
    SyncRecord rec; // PutChange, Delete: the event as last synced; PutNew: its uid and href
};

class Syncer
{
public:
    Syncer(DavClient &client, const SyncState &previous)
        : m_client(client)
    {
        const QString url = client.collection().toString();
        if (previous.url == url)
            m_state = previous;
        m_state.url = url;
    }

    SyncResult run(const QList<QByteArray> &entries, const QList<Carry> &carried);

private:
    QByteArray key(const QByteArray &href) const
    {
        return m_client.resolve(href).path(QUrl::FullyEncoded).toUtf8();
    }
    bool fail(const DavResponse &r, const QString &what)
    {
        m_result.fault = r.fault == Fault::None ? Fault::Server : r.fault;
        m_result.message =
            r.fault == Fault::Login ? r.errorText
            : r.fault == Fault::Certificate
                ? QStringLiteral("the server's certificate does not verify (%1)").arg(r.errorText)
            : r.status ? QStringLiteral("%1: HTTP %2").arg(what).arg(r.status)
                       : QStringLiteral("%1: %2").arg(what, r.errorText);
        return false;
    }
    bool listChanges();
    bool wholeCalendar(const QList<DavItem> &items, const QByteArray &self) const;
    bool fullListing();
    void takeListing(const QList<DavItem> &items);
    bool fetch(const QList<QByteArray> &hrefs, QHash<QByteArray, DavItem> &out);
    bool fetchWhole(qsizetype wanted, QHash<QByteArray, DavItem> &out, bool &done);
    void compareWithState(const QList<QByteArray> &entries);
    void applyCarries(const QList<Carry> &edits);
    bool fetchChanged();
    bool write();
    void noteNotTaken(const QByteArray &href, const EventEntries &e);
    bool takeFresh(EntryBag &fresh, const QList<QByteArray> &entries);
    void takeNewFromServer(EntryBag &fresh, QList<SyncRecord> &records);
    void keptHere(Work &w, bool takeable, QList<SyncRecord> &records);
    void goneHere(Work &w, bool takeable, EntryBag &fresh, QList<SyncRecord> &records,
                  QList<SendOp> &ops);
    void changedHere(Work &w, bool takeable, QList<SyncRecord> &records, QList<SendOp> &ops);
    SendOp putNew(const QByteArray &entry);
    QList<DavRequest> requestsFor(const QList<SendOp> &ops) const;
    bool send(QList<SendOp> ops, QList<SyncRecord> &records);
    bool lookAgain(const QList<SendOp> &looks, QList<SendOp> &again, QList<SyncRecord> &records);
    QByteArray freshUid(QByteArrayView entry);
    QByteArray hrefFor(const QByteArray &uid) const
    {
        return m_client.collection().path(QUrl::FullyEncoded).toUtf8() + uid + ".ics";
    }

    DavClient &m_client;
    SyncState m_state;
    SyncResult m_result;
    QList<Work> m_work;
    QHash<QByteArray, qsizetype> m_byKey; // href key -> m_work index
    QList<RemoteNew> m_remoteNew;
    QList<QByteArray> m_localNew;
    QSet<QByteArray> m_uids;
    QByteArray m_newToken;
    bool m_tokenValid = false;
};

QByteArray Syncer::freshUid(QByteArrayView entry)
{
    for (int n = 0;; ++n) {
        const QByteArray uid = newEventUid(entry, n);
        if (!m_uids.contains(uid)) {
            m_uids.insert(uid);
            return uid;
        }
    }
}

bool Syncer::listChanges()
{
    // What changed since the token, in one request, with the events changed there: where the
    // server gives their data in the answer (Radicale does, Xandikos does not), they need no
    // request of their own. Only here: without a token every event would come.
    if (!m_state.syncToken.isEmpty()) {
        const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<D:sync-collection xmlns:D=\"DAV:\" "
                                "xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:sync-token>" +
                                xmlEscaped(m_state.syncToken) +
                                "</D:sync-token><D:sync-level>1</D:sync-level>"
                                "<D:prop><D:getetag/><C:calendar-data/></D:prop>"
                                "</D:sync-collection>";
        const DavResponse r = m_client.run(DavRequest{
            "REPORT", m_client.collection(), body, "application/xml; charset=utf-8", {}});
        if (r.fault != Fault::None)
            return fail(r, QStringLiteral("REPORT sync-collection"));
        if (r.status == 207) {
            const Multistatus ms = parseMultistatus(r.body);
            if (!ms.valid)
                return fail(
                    DavResponse{0, Fault::Server, QStringLiteral("not a multistatus"), {}, {}},
                    QStringLiteral("REPORT sync-collection"));
            const QByteArray self = key(m_client.collection().path().toUtf8());
            if (wholeCalendar(ms.items, self))
                return fullListing();
            QSet<QByteArray> listed;
            for (const DavItem &it : ms.items) {
                const QByteArray k = key(it.href);
                if (k == self || it.collection)
                    continue;
                listed.insert(k);
                const auto w = m_byKey.constFind(k);
                if (it.status == 404) {
                    if (w != m_byKey.cend())
                        m_work[*w].remote = Remote::Removed;
                } else if (w != m_byKey.cend()) {
                    if (it.etag.isEmpty() || it.etag != m_work[*w].rec.etag) {
                        m_work[*w].remote = Remote::Changed;
                        m_work[*w].newEtag = it.etag;
                        m_work[*w].newData = it.etag.isEmpty() ? QByteArray() : it.calendarData;
                    }
                } else if (it.calendarResource) {
                    m_remoteNew.append(
                        RemoteNew{it.href,
                                  it.etag,
                                  {},
                                  {},
                                  it.etag.isEmpty() ? QByteArray() : it.calendarData});
                }
            }
            // An event the last sync wrote after the token and that the server does not list
            // may be gone or back to what it held at the token: it is fetched to know.
            for (Work &w : m_work) {
                if (w.writtenAfterToken && w.remote == Remote::Same &&
                    !listed.contains(key(w.rec.href))) {
                    w.remote = Remote::Changed;
                    w.newEtag.clear();
                    w.unlisted = true;
                }
            }
            m_newToken = ms.syncToken;
            m_tokenValid = true;
            return true;
        }
        // An expired or unknown token (403 or 409 with valid-sync-token, some servers 400 or
        // 404, and some 500: Xandikos, when the token names no state of the calendar it has,
        // as after the calendar was made anew): list everything. A server that fails every
        // request fails the listing too.
        if (r.status == 401)
            return fail(r, QStringLiteral("REPORT sync-collection"));
    }
    return fullListing();
}

// Whether an answer to the changes since the token is the whole calendar instead: a server
// that does not know the token may give that rather than refuse it (DAViCal, for a token it
// forgot after a week or never gave), and it leaves out what was deleted there. It lists events
// that did not change since the token: the ETag they had at the last sync, which did not write
// them after its token. DAViCal lists one such event in the changes anyway (the write that made
// the token and the token share one time), so it takes two. (Events changed there and back
// again do it too; the calendar is then listed once more for nothing.)
bool Syncer::wholeCalendar(const QList<DavItem> &items, const QByteArray &self) const
{
    int unchanged = 0;
    for (const DavItem &it : items) {
        const QByteArray k = key(it.href);
        if (k == self || it.collection || it.status == 404 || it.etag.isEmpty())
            continue;
        const auto w = m_byKey.constFind(k);
        if (w != m_byKey.cend() && !m_work[*w].writtenAfterToken &&
            it.etag == m_work[*w].rec.etag && ++unchanged == 2)
            return true;
    }
    return false;
}

bool Syncer::fullListing()
{
    // Where there is no token, the collection's ctag tells in one request that nothing
    // changed there.
    if (m_state.syncToken.isEmpty() && !m_state.ctag.isEmpty()) {
        const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<D:propfind xmlns:D=\"DAV:\" "
                                "xmlns:CS=\"http://calendarserver.org/ns/\"><D:prop>"
                                "<CS:getctag/></D:prop></D:propfind>";
        const DavResponse r = m_client.run(DavRequest{"PROPFIND",
                                                      m_client.collection(),
                                                      body,
                                                      "application/xml; charset=utf-8",
                                                      {{"Depth", "0"}}});
        if (r.fault != Fault::None)
            return fail(r, QStringLiteral("PROPFIND"));
        const Multistatus ms = parseMultistatus(r.body);
        if (r.status == 207 && ms.valid && !ms.ctag.isEmpty() && ms.ctag == m_state.ctag)
            return true;
    }
    // Every member with its ETag: a sync-collection without a token where the server offers
    // it (it also gives the token for next time), else a PROPFIND of depth 1.
    QList<DavItem> items;
    bool listed = false;
    {
        const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<D:sync-collection xmlns:D=\"DAV:\"><D:sync-token/>"
                                "<D:sync-level>1</D:sync-level>"
                                "<D:prop><D:getetag/><D:getcontenttype/></D:prop>"
                                "</D:sync-collection>";
        const DavResponse r = m_client.run(DavRequest{
            "REPORT", m_client.collection(), body, "application/xml; charset=utf-8", {}});
        if (r.fault != Fault::None)
            return fail(r, QStringLiteral("REPORT sync-collection"));
        const Multistatus ms = r.status == 207 ? parseMultistatus(r.body) : Multistatus{};
        if (ms.valid && !ms.syncToken.isEmpty()) {
            items = ms.items;
            m_newToken = ms.syncToken;
            m_tokenValid = true;
            listed = true;
        }
    }
    if (!listed) {
        const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<D:propfind xmlns:D=\"DAV:\" "
                                "xmlns:CS=\"http://calendarserver.org/ns/\"><D:prop>"
                                "<D:getetag/><D:getcontenttype/><D:resourcetype/><CS:getctag/>"
                                "</D:prop></D:propfind>";
        const DavResponse r = m_client.run(DavRequest{"PROPFIND",
                                                      m_client.collection(),
                                                      body,
                                                      "application/xml; charset=utf-8",
                                                      {{"Depth", "1"}}});
        if (r.fault != Fault::None)
            return fail(r, QStringLiteral("PROPFIND"));
        const Multistatus ms = r.status == 207 ? parseMultistatus(r.body) : Multistatus{};
        if (!ms.valid)
            return fail(r, QStringLiteral("PROPFIND of the calendar"));
        items = ms.items;
        m_state.ctag = ms.ctag;
        m_newToken.clear();
        m_tokenValid = true;
    }
    takeListing(items);
    return true;
}

// What the listing of every member says of each event known here and of those new there.
void Syncer::takeListing(const QList<DavItem> &items)
{
    const QByteArray self = key(m_client.collection().path().toUtf8());
    QSet<QByteArray> seen;
    for (const DavItem &it : items) {
        const QByteArray k = key(it.href);
        if (k == self || it.collection || it.status == 404 || !it.calendarResource)
            continue;
        seen.insert(k);
        const auto w = m_byKey.constFind(k);
        if (w != m_byKey.cend()) {
            if (it.etag.isEmpty() || it.etag != m_work[*w].rec.etag) {
                m_work[*w].remote = Remote::Changed;
                m_work[*w].newEtag = it.etag;
            }
        } else {
            m_remoteNew.append(RemoteNew{it.href, it.etag, {}, {}, {}});
        }
    }
    for (Work &w : m_work) {
        if (!seen.contains(key(w.rec.href)))
            w.remote = Remote::Removed;
    }
}

bool Syncer::fetchWhole(qsizetype wanted, QHash<QByteArray, DavItem> &out, bool &done)
{
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<C:calendar-query xmlns:D=\"DAV:\" "
                            "xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
                            "<D:prop><D:getetag/><C:calendar-data/></D:prop>"
                            "<C:filter><C:comp-filter name=\"VCALENDAR\"/></C:filter>"
                            "</C:calendar-query>";
    // It does the work of a multiget per batch, and a server may write no byte of it before it
    // has read every event (Radicale, 10 000 events not read before: 30 s): it waits longer
    // than one request, up to ten times as long.
    const qsizetype batches = (wanted + MultigetBatch - 1) / MultigetBatch;
    DavRequest q{
        "REPORT", m_client.collection(), body, "application/xml; charset=utf-8", {{"Depth", "1"}}};
    q.timeoutMs = int(qint64(m_client.timeoutMs()) * std::clamp<qsizetype>(batches, 1, 10));
    const DavResponse r = m_client.run(q);
    if (r.fault == Fault::Login || r.fault == Fault::Certificate)
        return fail(r, QStringLiteral("REPORT calendar-query"));
    // Any other answer than the events (given up, a proxy in front that gave up waiting, a
    // server without the query): they are asked for by href.
    const Multistatus ms = r.status == 207 ? parseMultistatus(r.body) : Multistatus{};
    done = ms.valid;
    for (const DavItem &it : ms.items) {
        if (!it.calendarData.isEmpty())
            out.insert(key(it.href), it);
    }
    return true;
}

bool Syncer::fetch(const QList<QByteArray> &hrefs, QHash<QByteArray, DavItem> &out)
{
    // When most of the calendar is wanted, all of it in one answer: some servers look each
    // href of a multiget up among all their events (Xandikos: a first sync of 10 000 events
    // took minutes that way). What that answer lacks is asked for by href.
    QList<QByteArray> rest = hrefs;
    if (hrefs.size() > MultigetBatch &&
        hrefs.size() * 2 >= qsizetype(m_work.size() + m_remoteNew.size())) {
        bool whole = false;
        if (!fetchWhole(hrefs.size(), out, whole))
            return false;
        if (whole)
            rest.removeIf([&](const QByteArray &h) { return out.contains(key(h)); });
    }
    QList<DavRequest> requests;
    for (qsizetype i = 0; i < rest.size(); i += MultigetBatch) {
        QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<C:calendar-multiget xmlns:D=\"DAV:\" "
                          "xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
                          "<D:prop><D:getetag/><C:calendar-data/></D:prop>";
        for (qsizetype k = i; k < std::min(rest.size(), i + MultigetBatch); ++k)
            body += "<D:href>" + xmlEscaped(rest[k]) + "</D:href>";
        body += "</C:calendar-multiget>";
        requests.append(DavRequest{"REPORT",
                                   m_client.collection(),
                                   body,
                                   "application/xml; charset=utf-8",
                                   {{"Depth", "1"}}});
    }
    const QList<DavResponse> answers = m_client.run(requests, 4);
    for (const DavResponse &r : answers) {
        if (r.fault != Fault::None || r.status != 207)
            return fail(r, QStringLiteral("REPORT calendar-multiget"));
        const Multistatus ms = parseMultistatus(r.body);
        if (!ms.valid)
            return fail(r, QStringLiteral("REPORT calendar-multiget"));
        for (const DavItem &it : ms.items)
            out.insert(key(it.href), it);
    }
    return true;
}

SyncResult Syncer::run(const QList<QByteArray> &entries, const QList<Carry> &carried)
{
    compareWithState(entries);
    applyCarries(m_state.carried + carried);
    m_state.carried.clear();
    if (!listChanges() || !fetchChanged() || !write())
        return std::move(m_result);
    m_state.syncToken = m_tokenValid ? m_newToken : QByteArray();
    m_result.state = m_state;
    return std::move(m_result);
}

// This side: which events still have their entries, and which entries are new.
void Syncer::compareWithState(const QList<QByteArray> &entries)
{
    EntryBag bag;
    for (const QByteArray &e : entries) {
        if (hasCalendarDate(e))
            bag.add(e);
    }
    for (const SyncRecord &r : std::as_const(m_state.records)) {
        Work w;
        w.rec = r;
        w.writtenAfterToken = r.written;
        w.rec.written = false; // the token this sync keeps comes after it
        if (!r.entries.isEmpty() && !bag.takeAll(r.entries))
            w.local = Local::Gone;
        m_uids.insert(r.uid);
        m_byKey.insert(key(r.href), m_work.size());
        m_work.append(std::move(w));
    }
    for (const QByteArray &e : entries) {
        if (hasCalendarDate(e) && bag.take(e))
            m_localNew.append(e);
    }
}

// An entry changed in the program stays the same event.
void Syncer::applyCarries(const QList<Carry> &edits)
{
    if (edits.isEmpty())
        return;
    QHash<QByteArray, QByteArray> next;
    for (const Carry &c : edits)
        next.insert(c.from, c.to);
    for (Work &w : m_work) {
        if (w.local != Local::Gone || w.rec.entries.size() != 1)
            continue;
        QByteArray to = w.rec.entries.first();
        for (int step = 0; step < 1000 && next.contains(to); ++step) {
            to = next.value(to);
            const qsizetype i = m_localNew.indexOf(to);
            if (i >= 0) {
                w.local = Local::Changed;
                w.changedTo = to;
                m_localNew.removeAt(i);
                break;
            }
        }
    }
}

// The entries of one calendar object of the server; one that gives none is not taken.
EventEntries entriesOfObject(const QByteArray &calendarData)
{
    EventEntries e = eventEntries(calendarData);
    if (e.entries.isEmpty() && e.refusals.isEmpty())
        e.refusals.append({0, QStringLiteral("no event")});
    return e;
}

// That side: the events changed or new there, fetched.
bool Syncer::fetchChanged()
{
    // What the changes since the token gave with its ETag is taken as it is; the rest is asked
    // for.
    QHash<QByteArray, DavItem> fetched;
    QList<QByteArray> wanted;
    for (Work &w : m_work) {
        if (w.remote != Remote::Changed)
            continue;
        if (w.newData.isEmpty())
            wanted.append(w.rec.href);
        else
            fetched.insert(key(w.rec.href), DavItem{w.rec.href, 200, w.newEtag,
                                                    std::exchange(w.newData, {}), false, true});
    }
    for (RemoteNew &n : m_remoteNew) {
        if (n.calendarData.isEmpty())
            wanted.append(n.href);
        else
            fetched.insert(key(n.href), DavItem{n.href, 200, n.etag,
                                                std::exchange(n.calendarData, {}), false, true});
    }
    if (!wanted.isEmpty() && !fetch(wanted, fetched))
        return false;
    for (Work &w : m_work) {
        if (w.remote != Remote::Changed)
            continue;
        const auto it = fetched.constFind(key(w.rec.href));
        if (it == fetched.cend() || it->status == 404) {
            w.remote = Remote::Removed;
            continue;
        }
        if (w.unlisted && !it->etag.isEmpty() && it->etag == w.rec.etag) {
            w.remote = Remote::Same; // as it was written
            continue;
        }
        w.newEtag = it->etag;
        w.remoteEntries = entriesOfObject(it->calendarData);
    }
    for (RemoteNew &n : m_remoteNew) {
        const auto it = fetched.constFind(key(n.href));
        if (it == fetched.cend() || it->status == 404) {
            n.href.clear(); // gone again meanwhile
            continue;
        }
        n.etag = it->etag;
        n.entries = entriesOfObject(it->calendarData);
        n.uid = eventUid(it->calendarData);
    }
    return true;
}

bool Syncer::write()
{
    // What is known of the calendar after this sync, as the state will hold it.
    QList<SyncRecord> records;
    // Entries here that are not synced yet: one that says the same as an event new on the
    // server is that event (written by an earlier sync that did not finish, or made alike on
    // both sides).
    EntryBag fresh;
    for (const QByteArray &e : std::as_const(m_localNew))
        fresh.add(e);
    takeNewFromServer(fresh, records);

    QList<SendOp> ops;
    for (Work &w : m_work) {
        const bool takeable = w.remote == Remote::Changed && w.remoteEntries.refusals.isEmpty();
        if (w.remote == Remote::Changed && !takeable)
            noteNotTaken(w.rec.href, w.remoteEntries);
        switch (w.local) {
        case Local::Same:
            keptHere(w, takeable, records);
            break;
        case Local::Gone:
            goneHere(w, takeable, fresh, records, ops);
            break;
        case Local::Changed:
            changedHere(w, takeable, records, ops);
            break;
        }
    }
    for (const QByteArray &e : std::as_const(m_localNew))
        ops.append(putNew(e));

    if (!send(std::move(ops), records))
        return false;
    m_state.records = records;
    return true;
}

void Syncer::noteNotTaken(const QByteArray &href, const EventEntries &e)
{
    ++m_result.counts.notTaken;
    const QString why = e.refusals.isEmpty() ? QString() : e.refusals.first().text;
    m_result.notes.append(QStringLiteral("%1: not taken: %2").arg(QString::fromUtf8(href), why));
}

// Takes the entries of fresh out of the list of entries not synced yet; false, and nothing
// taken, when not all of them are there.
bool Syncer::takeFresh(EntryBag &fresh, const QList<QByteArray> &entries)
{
    if (!fresh.takeAll(entries))
        return false;
    for (const QByteArray &e : entries)
        m_localNew.removeOne(e);
    return true;
}

void Syncer::takeNewFromServer(EntryBag &fresh, QList<SyncRecord> &records)
{
    for (const RemoteNew &n : std::as_const(m_remoteNew)) {
        if (n.href.isEmpty())
            continue;
        m_uids.insert(n.uid);
        if (!n.entries.refusals.isEmpty()) {
            noteNotTaken(n.href, n.entries);
        } else if (!takeFresh(fresh, n.entries.entries)) {
            m_result.add += n.entries.entries;
            ++m_result.counts.tookAdded;
        }
        records.append(SyncRecord{n.href, n.etag, n.uid, n.entries.entries});
    }
}

// An event whose entries stand here as last synced: it takes what the server did to it.
void Syncer::keptHere(Work &w, bool takeable, QList<SyncRecord> &records)
{
    if (w.remote == Remote::Same) {
        records.append(w.rec);
        return;
    }
    if (w.remote == Remote::Removed) {
        m_result.remove += w.rec.entries;
        ++m_result.counts.tookDeleted;
        return;
    }
    if (takeable) {
        if (w.remoteEntries.entries != w.rec.entries) {
            m_result.remove += w.rec.entries;
            m_result.add += w.remoteEntries.entries;
            ++m_result.counts.tookChanged;
        }
        w.rec.entries = w.remoteEntries.entries;
    }
    // Otherwise it was changed there into something the schedule cannot hold: ours stays as it
    // was, and so does theirs.
    w.rec.etag = w.newEtag;
    records.append(w.rec);
}

void Syncer::goneHere(Work &w, bool takeable, EntryBag &fresh, QList<SyncRecord> &records,
                      QList<SendOp> &ops)
{
    if (w.remote == Remote::Same) {
        ops.append(SendOp{SendOp::Delete, {}, w.rec});
        return;
    }
    if (w.remote != Remote::Changed)
        return;
    // Deleted here, changed there: the change is kept.
    w.rec.etag = w.newEtag;
    if (takeable) {
        w.rec.entries = w.remoteEntries.entries;
        // Here already when an earlier sync took it and could not keep its state.
        if (!takeFresh(fresh, w.rec.entries)) {
            m_result.add += w.rec.entries;
            ++m_result.counts.conflicts;
        }
    } else {
        w.rec.entries.clear();
    }
    records.append(w.rec);
}

void Syncer::changedHere(Work &w, bool takeable, QList<SyncRecord> &records, QList<SendOp> &ops)
{
    if (w.remote == Remote::Same) {
        ops.append(SendOp{SendOp::PutChange, w.changedTo, w.rec});
    } else if (w.remote == Remote::Removed) {
        // Deleted there, changed here: the change comes back as the same event.
        w.rec.etag.clear();
        ops.append(
            SendOp{SendOp::PutNew, w.changedTo, SyncRecord{hrefFor(w.rec.uid), {}, w.rec.uid, {}}});
    } else if (takeable && w.remoteEntries.entries == QList{w.changedTo}) {
        w.rec.etag = w.newEtag;
        w.rec.entries = w.remoteEntries.entries;
        records.append(w.rec);
    } else {
        // Changed on both sides: theirs becomes an entry here, ours a new event.
        w.rec.etag = w.newEtag;
        w.rec.entries = takeable ? w.remoteEntries.entries : QList<QByteArray>{};
        m_result.add += w.rec.entries;
        records.append(w.rec);
        ++m_result.counts.conflicts;
        ops.append(putNew(w.changedTo));
    }
}

SendOp Syncer::putNew(const QByteArray &entry)
{
    const QByteArray uid = freshUid(entry);
    return SendOp{SendOp::PutNew, entry, SyncRecord{hrefFor(uid), {}, uid, {}}};
}

QList<DavRequest> Syncer::requestsFor(const QList<SendOp> &ops) const
{
    QList<DavRequest> requests;
    for (const SendOp &op : ops) {
        const QUrl url = m_client.resolve(op.rec.href);
        if (op.kind == SendOp::Delete) {
            requests.append(DavRequest{"DELETE", url, {}, {}, {{"If-Match", op.rec.etag}}});
            continue;
        }
        const QByteArray ics = ics::entryCalendar(op.entry, op.rec.uid).value_or(QByteArray());
        QList<std::pair<QByteArray, QByteArray>> h;
        if (op.kind == SendOp::PutNew)
            h.append({QByteArray("If-None-Match"), QByteArray("*")});
        else
            h.append({QByteArray("If-Match"), op.rec.etag});
        requests.append(DavRequest{"PUT", url, ics, "text/calendar; charset=utf-8", h});
    }
    return requests;
}

// Sends, in rounds: an answer that another device wrote in between (412) is looked at and
// gives the next round's requests.
bool Syncer::send(QList<SendOp> ops, QList<SyncRecord> &records)
{
    SyncCounts &c = m_result.counts;
    for (int round = 0; !ops.isEmpty(); ++round) {
        if (round == 4) {
            m_result.fault = Fault::Server;
            m_result.message = QStringLiteral("the calendar keeps changing while it is written");
            return false;
        }
        const QList<DavRequest> requests = requestsFor(ops);
        const QList<DavResponse> answers = m_client.run(requests, 8);
        QList<SendOp> again, looks;
        for (qsizetype i = 0; i < ops.size(); ++i) {
            const SendOp &op = ops[i];
            const DavResponse &a = answers[i];
            const QString what = QStringLiteral("%1 %2").arg(QString::fromLatin1(requests[i].verb),
                                                             QString::fromUtf8(op.rec.href));
            if (a.fault != Fault::None)
                return fail(a, what);
            // A multistatus answer to a request on one event is a refusal with its reasons
            // (Xandikos: the UID is taken by another event there).
            const bool done = a.status >= 200 && a.status < 300 && a.status != 207;
            if (op.kind == SendOp::PutNew && a.status == 207) {
                again.append(putNew(op.entry)); // under a UID of its own
            } else if (op.kind == SendOp::Delete && (done || a.status == 404)) {
                ++c.sentDeleted;
            } else if (op.kind != SendOp::Delete && done) {
                SyncRecord r = op.rec;
                r.etag = a.etag;
                r.entries = {op.entry};
                r.written = true;
                records.append(r);
                ++(op.kind == SendOp::PutNew ? c.sentAdded : c.sentChanged);
            } else if (a.status == 412 || (op.kind == SendOp::PutChange && a.status == 404)) {
                looks.append(op);
            } else {
                return fail(a, what);
            }
        }
        if (!looks.isEmpty() && !lookAgain(looks, again, records))
            return false;
        ops = again;
    }
    return true;
}

// The events whose request found them written by someone else in between: what is there now
// decides what is kept and what goes in the next round.
bool Syncer::lookAgain(const QList<SendOp> &looks, QList<SendOp> &again, QList<SyncRecord> &records)
{
    QList<QByteArray> hrefs;
    for (const SendOp &op : looks)
        hrefs.append(op.rec.href);
    QHash<QByteArray, DavItem> now;
    if (!fetch(hrefs, now))
        return false;
    for (const SendOp &op : looks) {
        const auto it = now.constFind(key(op.rec.href));
        const bool exists = it != now.cend() && it->status != 404;
        if (!exists) {
            if (op.kind == SendOp::PutChange)
                again.append(SendOp{SendOp::PutNew, op.entry, op.rec});
            else if (op.kind == SendOp::PutNew)
                again.append(op); // gone again: try once more
            else
                ++m_result.counts.sentDeleted;
            continue;
        }
        const EventEntries there = eventEntries(it->calendarData);
        SyncRecord r = op.rec;
        r.etag = it->etag;
        r.written = true; // looked at after the token
        r.entries = there.refusals.isEmpty() ? there.entries : QList<QByteArray>{};
        if (op.kind == SendOp::PutNew && there.entries == QList{op.entry}) {
            // Ours already, from a sync that did not finish.
            records.append(r);
            ++m_result.counts.sentAdded;
            continue;
        }
        if (op.kind == SendOp::PutNew) {
            // Someone else's event under this name: ours goes under another.
            again.append(putNew(op.entry));
            continue;
        }
        // Another device changed the event in between: theirs is kept as an entry, and a
        // change of ours goes up as an event of its own.
        if (!there.refusals.isEmpty())
            noteNotTaken(op.rec.href, there);
        if (op.kind == SendOp::PutChange || !r.entries.isEmpty())
            ++m_result.counts.conflicts;
        m_result.add += r.entries;
        records.append(r);
        if (op.kind == SendOp::PutChange)
            again.append(putNew(op.entry));
    }
    return true;
}

} // namespace

QByteArray newEventUid(QByteArrayView entry, int n)
{
    return QCryptographicHash::hash(entry, QCryptographicHash::Sha1).toHex().left(20) + '-' +
           QByteArray::number(n) + "-velda";
}

SyncResult syncCalendar(DavClient &client, const QList<QByteArray> &entries,
                        const SyncState &previous, const QList<Carry> &carried)
{
    return Syncer(client, previous).run(entries, carried);
}

} // namespace caldav
