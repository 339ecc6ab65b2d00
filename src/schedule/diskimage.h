#pragma once
// A schedule file as this program last read or wrote it, to notice another program's change:
// its size, its time of change and the hash of its bytes.

#include <QDateTime>
#include <QString>
#include <cstddef>

struct DiskImage
{
    QString path;
    bool exists = false;
    bool readable = false;
    qint64 size = 0;
    QDateTime modified;
    size_t hash = 0;

    // The file as it is now; its bytes are read in blocks to be hashed, never whole nor mapped.
    static DiskImage of(const QString &path);
    // The file whose bytes were just read or written here, known by their hash.
    static DiskImage withHash(const QString &path, size_t hash);

    // Whether the file has changed since this image: another program wrote it, or it can no
    // longer be read. A file that is gone holds nothing to lose. The bytes are compared too
    // (only when the size and time agree), so a change within the clock's resolution that
    // keeps the size is not missed.
    bool changedOnDisk() const;
};
