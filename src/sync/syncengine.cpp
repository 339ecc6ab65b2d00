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
    Local local = Local::Same;
    QByteArray changedTo; // Local::Changed
    Remote remote = Remote::Same;
    QByteArray newEtag;
    EventEntries remoteEntries; // Remote::Changed
};

struct RemoteNew
{
    QByteArray href, etag;
    EventEntries entries;
    QByteArray uid;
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
    bool fullListing();
    bool fetch(const QList<QByteArray> &hrefs, QHash<QByteArray, DavItem> &out);
    bool write();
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
    // What changed since the token, in one request.
    if (!m_state.syncToken.isEmpty()) {
        const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<D:sync-collection xmlns:D=\"DAV:\"><D:sync-token>" +
                                xmlEscaped(m_state.syncToken) +
                                "</D:sync-token><D:sync-level>1</D:sync-level>"
                                "<D:prop><D:getetag/></D:prop></D:sync-collection>";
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
            for (const DavItem &it : ms.items) {
                const QByteArray k = key(it.href);
                if (k == self || it.collection)
                    continue;
                const auto w = m_byKey.constFind(k);
                if (it.status == 404) {
                    if (w != m_byKey.cend())
                        m_work[*w].remote = Remote::Removed;
                } else if (w != m_byKey.cend()) {
                    if (it.etag.isEmpty() || it.etag != m_work[*w].rec.etag) {
                        m_work[*w].remote = Remote::Changed;
                        m_work[*w].newEtag = it.etag;
                    }
                } else if (it.calendarResource) {
                    m_remoteNew.append(RemoteNew{it.href, it.etag, {}, {}});
                }
            }
            m_newToken = ms.syncToken;
            m_tokenValid = true;
            return true;
        }
        // An expired or unknown token (403 or 409 with valid-sync-token, some servers 400 or
        // 404): list everything.
        if (r.status >= 500 || r.status == 401)
            return fail(r, QStringLiteral("REPORT sync-collection"));
    }
    return fullListing();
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
            m_remoteNew.append(RemoteNew{it.href, it.etag, {}, {}});
        }
    }
    for (Work &w : m_work) {
        if (!seen.contains(key(w.rec.href)))
            w.remote = Remote::Removed;
    }
    return true;
}

bool Syncer::fetch(const QList<QByteArray> &hrefs, QHash<QByteArray, DavItem> &out)
{
    QList<DavRequest> requests;
    for (qsizetype i = 0; i < hrefs.size(); i += MultigetBatch) {
        QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<C:calendar-multiget xmlns:D=\"DAV:\" "
                          "xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
                          "<D:prop><D:getetag/><C:calendar-data/></D:prop>";
        for (qsizetype k = i; k < std::min(hrefs.size(), i + MultigetBatch); ++k)
            body += "<D:href>" + xmlEscaped(hrefs[k]) + "</D:href>";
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
    // This side: which events still have their entries.
    EntryBag bag;
    for (const QByteArray &e : entries) {
        if (hasCalendarDate(e))
            bag.add(e);
    }
    for (const SyncRecord &r : std::as_const(m_state.records)) {
        Work w;
        w.rec = r;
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
    // An entry changed in the program stays the same event.
    const QList<Carry> edits = m_state.carried + carried;
    m_state.carried.clear();
    if (!edits.isEmpty()) {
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

    // That side.
    if (!listChanges())
        return std::move(m_result);
    QList<QByteArray> wanted;
    for (const Work &w : std::as_const(m_work)) {
        if (w.remote == Remote::Changed)
            wanted.append(w.rec.href);
    }
    for (const RemoteNew &n : std::as_const(m_remoteNew))
        wanted.append(n.href);
    QHash<QByteArray, DavItem> fetched;
    if (!wanted.isEmpty() && !fetch(wanted, fetched))
        return std::move(m_result);
    for (Work &w : m_work) {
        if (w.remote != Remote::Changed)
            continue;
        const auto it = fetched.constFind(key(w.rec.href));
        if (it == fetched.cend() || it->status == 404) {
            w.remote = Remote::Removed;
            continue;
        }
        w.newEtag = it->etag;
        w.remoteEntries = eventEntries(it->calendarData);
        if (w.remoteEntries.entries.isEmpty() && w.remoteEntries.refusals.isEmpty())
            w.remoteEntries.refusals.append({0, QStringLiteral("no event")});
    }
    for (RemoteNew &n : m_remoteNew) {
        const auto it = fetched.constFind(key(n.href));
        if (it == fetched.cend() || it->status == 404) {
            n.href.clear(); // gone again meanwhile
            continue;
        }
        n.etag = it->etag;
        n.entries = eventEntries(it->calendarData);
        if (n.entries.entries.isEmpty() && n.entries.refusals.isEmpty())
            n.entries.refusals.append({0, QStringLiteral("no event")});
        n.uid = eventUid(it->calendarData);
    }

    if (!write())
        return std::move(m_result);
    m_state.syncToken = m_tokenValid ? m_newToken : QByteArray();
    m_result.state = m_state;
    return std::move(m_result);
}

bool Syncer::write()
{
    SyncCounts &c = m_result.counts;
    QList<SyncRecord> records;
    auto note = [&](const QByteArray &href, const EventEntries &e) {
        ++c.notTaken;
        const QString why = e.refusals.isEmpty() ? QString() : e.refusals.first().text;
        m_result.notes.append(
            QStringLiteral("%1: not taken: %2").arg(QString::fromUtf8(href), why));
    };

    // Events new on the server: an entry here that is not synced yet and says the same is that
    // event (written by an earlier sync that did not finish, or made alike on both sides).
    EntryBag fresh;
    for (const QByteArray &e : std::as_const(m_localNew))
        fresh.add(e);
    for (const RemoteNew &n : std::as_const(m_remoteNew)) {
        if (n.href.isEmpty())
            continue;
        SyncRecord r{n.href, n.etag, n.uid, n.entries.entries};
        m_uids.insert(n.uid);
        if (!n.entries.refusals.isEmpty()) {
            note(n.href, n.entries);
        } else if (fresh.takeAll(n.entries.entries)) {
            for (const QByteArray &e : n.entries.entries)
                m_localNew.removeOne(e);
        } else {
            m_result.add += n.entries.entries;
            ++c.tookAdded;
        }
        records.append(std::move(r));
    }

    // What to send.
    struct Op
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
    QList<Op> ops;
    for (Work &w : m_work) {
        const bool remoteTakeable =
            w.remote == Remote::Changed && w.remoteEntries.refusals.isEmpty();
        if (w.remote == Remote::Changed && !remoteTakeable)
            note(w.rec.href, w.remoteEntries);
        switch (w.local) {
        case Local::Same:
            if (w.remote == Remote::Same) {
                records.append(w.rec);
            } else if (w.remote == Remote::Removed) {
                m_result.remove += w.rec.entries;
                ++c.tookDeleted;
            } else if (remoteTakeable) {
                if (w.remoteEntries.entries != w.rec.entries) {
                    m_result.remove += w.rec.entries;
                    m_result.add += w.remoteEntries.entries;
                    ++c.tookChanged;
                }
                w.rec.etag = w.newEtag;
                w.rec.entries = w.remoteEntries.entries;
                records.append(w.rec);
            } else {
                // Changed there into something the schedule cannot hold: ours stays as it was,
                // and so does theirs.
                w.rec.etag = w.newEtag;
                records.append(w.rec);
            }
            break;
        case Local::Gone:
            if (w.remote == Remote::Same) {
                ops.append(Op{Op::Delete, {}, w.rec});
            } else if (w.remote == Remote::Changed) {
                // Deleted here, changed there: the change is kept.
                w.rec.etag = w.newEtag;
                if (remoteTakeable) {
                    w.rec.entries = w.remoteEntries.entries;
                    // Here already when an earlier sync took it and could not keep its state.
                    if (fresh.takeAll(w.rec.entries)) {
                        for (const QByteArray &e : std::as_const(w.rec.entries))
                            m_localNew.removeOne(e);
                    } else {
                        m_result.add += w.rec.entries;
                        ++c.conflicts;
                    }
                } else {
                    w.rec.entries.clear();
                }
                records.append(w.rec);
            }
            break;
        case Local::Changed:
            if (w.remote == Remote::Same) {
                ops.append(Op{Op::PutChange, w.changedTo, w.rec});
            } else if (w.remote == Remote::Removed) {
                // Deleted there, changed here: the change comes back as the same event.
                w.rec.etag.clear();
                ops.append(
                    Op{Op::PutNew, w.changedTo, SyncRecord{hrefFor(w.rec.uid), {}, w.rec.uid, {}}});
            } else if (remoteTakeable && w.remoteEntries.entries == QList{w.changedTo}) {
                w.rec.etag = w.newEtag;
                w.rec.entries = w.remoteEntries.entries;
                records.append(w.rec);
            } else {
                // Changed on both sides: theirs becomes an entry here, ours a new event.
                w.rec.etag = w.newEtag;
                w.rec.entries = remoteTakeable ? w.remoteEntries.entries : QList<QByteArray>{};
                m_result.add += w.rec.entries;
                records.append(w.rec);
                ++c.conflicts;
                const QByteArray uid = freshUid(w.changedTo);
                ops.append(Op{Op::PutNew, w.changedTo, SyncRecord{hrefFor(uid), {}, uid, {}}});
            }
            break;
        }
    }

    for (const QByteArray &e : std::as_const(m_localNew)) {
        const QByteArray uid = freshUid(e);
        ops.append(Op{Op::PutNew, e, SyncRecord{hrefFor(uid), {}, uid, {}}});
    }

    // Send, in rounds: an answer that another device wrote in between (412) is looked at and
    // gives the next round's requests.
    for (int round = 0; !ops.isEmpty(); ++round) {
        if (round == 4) {
            m_result.fault = Fault::Server;
            m_result.message = QStringLiteral("the calendar keeps changing while it is written");
            return false;
        }
        QList<DavRequest> requests;
        for (const Op &op : std::as_const(ops)) {
            const QUrl url = m_client.resolve(op.rec.href);
            if (op.kind == Op::Delete) {
                requests.append(DavRequest{"DELETE", url, {}, {}, {{"If-Match", op.rec.etag}}});
            } else {
                const QByteArray ics =
                    ics::entryCalendar(op.entry, op.rec.uid).value_or(QByteArray());
                QList<std::pair<QByteArray, QByteArray>> h;
                if (op.kind == Op::PutNew)
                    h.append({QByteArray("If-None-Match"), QByteArray("*")});
                else
                    h.append({QByteArray("If-Match"), op.rec.etag});
                requests.append(DavRequest{"PUT", url, ics, "text/calendar; charset=utf-8", h});
            }
        }
        const QList<DavResponse> answers = m_client.run(requests, 8);
        QList<Op> again, looks;
        for (qsizetype i = 0; i < ops.size(); ++i) {
            const Op &op = ops[i];
            const DavResponse &a = answers[i];
            if (a.fault != Fault::None)
                return fail(a, QStringLiteral("%1 %2").arg(QString::fromLatin1(requests[i].verb),
                                                           QString::fromUtf8(op.rec.href)));
            const bool done = a.status >= 200 && a.status < 300;
            if (op.kind == Op::Delete && (done || a.status == 404)) {
                ++c.sentDeleted;
            } else if (op.kind != Op::Delete && done) {
                SyncRecord r = op.rec;
                r.etag = a.etag;
                r.entries = {op.entry};
                records.append(r);
                ++(op.kind == Op::PutNew ? c.sentAdded : c.sentChanged);
            } else if (a.status == 412 || (op.kind == Op::PutChange && a.status == 404)) {
                looks.append(op);
            } else {
                return fail(a, QStringLiteral("%1 %2").arg(QString::fromLatin1(requests[i].verb),
                                                           QString::fromUtf8(op.rec.href)));
            }
        }
        if (!looks.isEmpty()) {
            QList<QByteArray> hrefs;
            for (const Op &op : std::as_const(looks))
                hrefs.append(op.rec.href);
            QHash<QByteArray, DavItem> now;
            if (!fetch(hrefs, now))
                return false;
            for (const Op &op : std::as_const(looks)) {
                const auto it = now.constFind(key(op.rec.href));
                const bool exists = it != now.cend() && it->status != 404;
                const EventEntries there = exists ? eventEntries(it->calendarData) : EventEntries{};
                if (!exists) {
                    if (op.kind == Op::PutChange)
                        again.append(Op{Op::PutNew, op.entry, op.rec});
                    else if (op.kind == Op::PutNew)
                        again.append(op); // gone again: try once more
                    else
                        ++c.sentDeleted;
                    continue;
                }
                SyncRecord r = op.rec;
                r.etag = it->etag;
                r.entries = there.refusals.isEmpty() ? there.entries : QList<QByteArray>{};
                if (op.kind == Op::PutNew && there.entries == QList{op.entry}) {
                    // Ours already, from a sync that did not finish.
                    records.append(r);
                    ++c.sentAdded;
                    continue;
                }
                if (op.kind == Op::PutNew) {
                    // Someone else's event under this name: ours goes under another.
                    const QByteArray uid = freshUid(op.entry);
                    again.append(Op{Op::PutNew, op.entry, SyncRecord{hrefFor(uid), {}, uid, {}}});
                    continue;
                }
                // Another device changed the event in between: theirs is kept as an entry, and
                // a change of ours goes up as an event of its own.
                if (!there.refusals.isEmpty())
                    note(op.rec.href, there);
                if (op.kind == Op::PutChange || !r.entries.isEmpty())
                    ++c.conflicts;
                m_result.add += r.entries;
                records.append(r);
                if (op.kind == Op::PutChange) {
                    const QByteArray uid = freshUid(op.entry);
                    again.append(Op{Op::PutNew, op.entry, SyncRecord{hrefFor(uid), {}, uid, {}}});
                }
            }
        }
        ops = again;
    }
    m_state.records = records;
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
