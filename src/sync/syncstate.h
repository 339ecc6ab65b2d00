#pragma once
// What the last sync of a schedule file agreed with its calendar server, kept in a file beside
// the schedule (velda.txt.sync): the collection, the server's sync token and, per event on the
// server, its href, ETag, UID and the entries it stood for when last synced. An entry of the
// schedule that no event holds is new; an event whose entries are gone from the schedule was
// deleted there. Edits made in the program since the last sync that are saved in the schedule
// but not yet sent are kept there too, so an event keeps its UID across a restart.

#include <QByteArray>
#include <QList>
#include <QString>

namespace caldav {

struct SyncRecord
{
    QByteArray href; // the resource's path on the server, as the server wrote it
    QByteArray etag;
    QByteArray uid;
    // The entry strings the event stood for at the last sync (usually one; an all-day event
    // over several days gives one per day). Empty for an event the schedule cannot hold (a
    // repeating one, say): it stays on the server untouched.
    QList<QByteArray> entries;
    // Written by the sync that kept this state, after the server gave its sync token: a server
    // may list no change since that token of an event that came and went, or went back to what
    // it held, after it.
    bool written = false;

    bool operator==(const SyncRecord &) const = default;
};

// An entry the program changed (one step of the history: the old string and the new one), so
// the event keeps its UID and other calendars see a change, not a deletion and a new event.
struct Carry
{
    QByteArray from, to;

    bool operator==(const Carry &) const = default;
};

struct SyncState
{
    QString url;          // the calendar collection this state belongs to
    QByteArray syncToken; // RFC 6578; empty when the server offers none
    QByteArray ctag;      // the collection's getctag, where the server offers one
    QList<SyncRecord> records;
    // Edits saved in the schedule since the last sync, oldest first; a sync sends them as
    // changes and leaves none.
    QList<Carry> carried;

    bool operator==(const SyncState &) const = default;
};

// The state file for a schedule file: its path with ".sync" added.
QString stateFilePath(const QString &schedulePath);

// Reads the state file; a missing file gives an empty state (true), an unreadable or damaged
// one false with the reason.
bool readSyncState(const QString &path, SyncState &state, QString *error = nullptr);
// Writes it through the atomic save; false, the old file as it was, on any failure.
bool writeSyncState(const QString &path, const SyncState &state, QString *error = nullptr);

QByteArray syncStateData(const SyncState &state);
bool parseSyncState(const QByteArray &data, SyncState &state);

} // namespace caldav
