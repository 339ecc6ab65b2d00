/*
 * Turns the record of the last sync into a line-based text file and back. The first line is a
 * fixed marker, and each later line is a keyword followed by base64 fields with single spaces
 * between them. Writing goes from the state through the serializer to an atomic save; reading
 * checks the file itself first, then hands its bytes to the parser, which refuses the whole file
 * at the first line it can't understand. Serializer and parser must change together, since they
 * share the keywords and the field order.
 */
#include "sync/syncstate.h"

#include "platform/files/atomicsave.h"

#include <QFile>

namespace caldav {

namespace {

constexpr char Magic[] = "VELDA-SYNC 1";

// Every value is base64, so no byte of an href, ETag or entry can break a line or a field.
QByteArray b64(const QByteArray &v)
{
    return v.toBase64();
}

// Strict decoding: a stray character is an error instead of being skipped, and `out` keeps its old
// value then. An empty field decodes to an empty value, so a missing token or ETag survives the
// round trip.
bool unb64(QByteArrayView v, QByteArray &out)
{
    auto r =
        QByteArray::fromBase64Encoding(v.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return false;
    out = std::move(*r);
    return true;
}

} // namespace

QString stateFilePath(const QString &schedulePath)
{
    return schedulePath + QStringLiteral(".sync");
}

QByteArray syncStateData(const SyncState &state)
{
    QByteArray out = Magic;
    out += '\n';
    out += "url " + b64(state.url.toUtf8()) + '\n';
    out += "token " + b64(state.syncToken) + '\n';
    out += "ctag " + b64(state.ctag) + '\n';
    for (const SyncRecord &r : state.records) {
        // The keyword itself carries the `written` flag. Entries come last because their number
        // varies: a record with two entries has six fields, one with none has four.
        out +=
            (r.written ? "wrote " : "event ") + b64(r.href) + ' ' + b64(r.etag) + ' ' + b64(r.uid);
        for (const QByteArray &e : r.entries)
            out += ' ' + b64(e);
        out += '\n';
    }
    for (const Carry &c : state.carried)
        out += "carry " + b64(c.from) + ' ' + b64(c.to) + '\n';
    return out;
}

bool parseSyncState(const QByteArray &data, SyncState &state)
{
    state = {};
    const QList<QByteArray> lines = data.split('\n');
    if (lines.isEmpty() || lines[0] != Magic)
        return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Splitting keeps empty parts, so an empty ETag, written as two spaces in a row, still
        // holds its place and the UID stays at index 3.
        const QList<QByteArray> f = lines[i].split(' ');
        // The newline that ends the last line leaves one empty piece here.
        if (lines[i].isEmpty())
            continue;
        QByteArray v;
        // Bad base64 makes this condition false, and the line then falls through to the final
        // else, which rejects the file.
        if (f[0] == "url" && f.size() == 2 && unb64(f[1], v)) {
            state.url = QString::fromUtf8(v);
        } else if (f[0] == "token" && f.size() == 2 && unb64(f[1], v)) {
            state.syncToken = v;
        } else if (f[0] == "ctag" && f.size() == 2 && unb64(f[1], v)) {
            state.ctag = v;
        } else if ((f[0] == "event" || f[0] == "wrote") && f.size() >= 4) {
            SyncRecord r;
            r.written = f[0] == "wrote";
            if (!unb64(f[1], r.href) || !unb64(f[2], r.etag) || !unb64(f[3], r.uid))
                return false;
            for (qsizetype k = 4; k < f.size(); ++k) {
                if (!unb64(f[k], v))
                    return false;
                r.entries.append(v);
            }
            state.records.append(std::move(r));
        } else if (f[0] == "carry" && f.size() == 3) {
            Carry c;
            if (!unb64(f[1], c.from) || !unb64(f[2], c.to))
                return false;
            state.carried.append(std::move(c));
        } else {
            return false;
        }
    }
    return true;
}

bool readSyncState(const QString &path, SyncState &state, QString *error)
{
    state = {};
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    // readAll() returns what it got even when reading broke off, so only the file's error state
    // tells a short read from a full one.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!parseSyncState(data, state)) {
        if (error)
            *error = QStringLiteral("not a sync state file");
        return false;
    }
    return true;
}

bool writeSyncState(const QString &path, const SyncState &state, QString *error)
{
    return atomicSave(path, syncStateData(state), error);
}

} // namespace caldav
