#include "platform/atomicsave.h"

#include <QSaveFile>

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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail();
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
