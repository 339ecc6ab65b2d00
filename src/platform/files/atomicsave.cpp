#include "platform/files/atomicsave.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <unistd.h>

namespace {

// Writes data over the existing file itself, for a file whose folder takes no new file (a
// folder the user may not write into, a name too long for the temporary file's suffix). The
// old content is kept in memory and put back when the write fails half way.
bool saveInPlace(const QString &path, const QByteArray &data, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray old = file.readAll();
    const bool readWhole = file.error() == QFileDevice::NoError;
    file.close();
    if (!readWhole) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QString reason;
    auto writeAll = [&file, &reason](const QByteArray &bytes) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            reason = file.errorString();
            return false;
        }
        bool ok = file.write(bytes) == bytes.size() && file.flush();
        if (ok && ::fsync(file.handle()) != 0)
            ok = false;
        if (!ok)
            reason = file.errorString();
        file.close();
        if (ok && file.error() != QFileDevice::NoError) {
            reason = file.errorString();
            ok = false;
        }
        return ok;
    };
    if (writeAll(data))
        return true;
    if (error)
        *error = reason;
    writeAll(old);
    return false;
}

} // namespace

bool atomicSave(const QString &path, const std::function<bool(QByteArray &piece)> &next,
                QString *error)
{
    QSaveFile file(path);
    auto fail = [&] {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    // Unbuffered, so a write that fails reports the system's reason ("No space left on
    // device"): a buffered short write is passed over and leaves no reason behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // No temporary file beside the target: an existing file we may write is written in
        // place, once its whole new content stands ready.
        const QFileInfo target(path);
        if (!target.isFile() || !target.isWritable())
            return fail();
        QByteArray all;
        QByteArray piece;
        for (bool more = true; more;) {
            piece.resize(0);
            more = next(piece);
            all += piece;
        }
        return saveInPlace(path, all, error);
    }
    QByteArray piece;
    bool more = true;
    while (more) {
        piece.resize(0); // keeps the capacity for the next piece
        more = next(piece);
        // A short write is not yet a failure; the next one on a full disk fails with errno.
        for (qint64 done = 0; done < piece.size();) {
            const qint64 n = file.write(piece.constData() + done, piece.size() - done);
            if (n <= 0)
                return fail();
            done += n;
        }
    }
    if (!file.flush())
        return fail();
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool atomicSave(const QString &path, const QByteArray &data, QString *error)
{
    return atomicSave(
        path,
        [&](QByteArray &piece) {
            piece = data;
            return false;
        },
        error);
}
