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
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    QByteArray piece;
    bool more = true;
    while (more) {
        piece.resize(0); // keeps the capacity for the next piece
        more = next(piece);
        if (!piece.isEmpty() && file.write(piece) != piece.size())
            return fail();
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
