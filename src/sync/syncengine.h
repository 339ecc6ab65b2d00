#pragma once
// One two-way sync of a schedule's entries with a CalDAV calendar collection.
//
// The state of the last sync tells what changed on each side since: an entry no event holds
// was added here, an event whose entries are gone was deleted (or changed) here, and the
// server's sync token (RFC 6578; else its ctag and the ETags) tells what changed there (the
// token kept is the one given before this side's writes, and an event written after it that
// the server then leaves out of the changes is fetched: it may be gone, or back as it was). Each
// side gets the other's additions, changes and deletions. When both sides changed the same
// event, both versions are kept: the server's as an entry of its own, ours as a new event. A
// deletion here of an event changed there keeps the changed event.
//
// Nothing is applied to the schedule by the sync itself: the result lists the entries to take
// out and to put in, and the state to keep, and the caller applies both (or, after a fault,
// neither). A sync that failed half way may have written some events already; the next one
// recognises them (an event whose entries match an entry not yet synced is that entry), so
// nothing is lost or doubled.

#include "sync/davclient.h"
#include "sync/syncstate.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace caldav {

struct SyncCounts
{
    int sentAdded = 0, sentChanged = 0, sentDeleted = 0;
    int tookAdded = 0, tookChanged = 0, tookDeleted = 0;
    int conflicts = 0; // both versions kept
    int notTaken = 0;  // events the schedule cannot hold, left on the server as they are
};

struct SyncResult
{
    Fault fault = Fault::None;
    QString message; // what went wrong, for the user; never holds the password
    // The changes to the schedule: take out `remove` (one entry string each), then put in `add`.
    QList<QByteArray> remove, add;
    SyncState state;
    SyncCounts counts;
    QStringList notes; // events not taken and why
    bool ok() const { return fault == Fault::None; }
};

// The edits of previous.carried, then those of `carried` (made since the state was written),
// are sent as changes of their events; the state of the result carries none.
SyncResult syncCalendar(DavClient &client, const QList<QByteArray> &entries,
                        const SyncState &previous, const QList<Carry> &carried = {});

// The href a new event of uid goes to: the collection's path and "<uid>.ics", the UID made of
// characters that need no escaping.
QByteArray newEventUid(QByteArrayView entry, int n);

} // namespace caldav
