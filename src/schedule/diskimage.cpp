#include "schedule/diskimage.h"

#include "schedule/schedulehash.h"

#include <QFile>
#include <QFileInfo>

DiskImage DiskImage::withHash(const QString &path, size_t hash)
{
    DiskImage d;
    d.path = path;
    const QFileInfo info(path);
    d.exists = d.readable = info.exists();
    d.size = info.size();
    d.modified = info.lastModified();
    d.hash = hash;
    return d;
}

DiskImage DiskImage::of(const QString &path)
{
    DiskImage d;
    d.path = path;
    QFile file(path);
    d.exists = !path.isEmpty() && QFileInfo::exists(path);
    // Only a regular file is read: a FIFO or a device in its place would never end.
    if (!d.exists || !QFileInfo(path).isFile() ||
        !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return d;
    d.size = file.size();
    d.modified = QFileInfo(file).lastModified();
    ContentHasher hasher;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 r = file.read(block.data(), block.size());
        if (r < 0)
            return d; // not readable
        if (r == 0)
            break;
        hasher.add(QByteArrayView(block.constData(), r));
    }
    d.readable = true;
    d.hash = hasher.value();
    return d;
}

bool DiskImage::changedOnDisk() const
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return false;
    if (!readable || info.size() != size || info.lastModified() != modified)
        return true;
    const DiskImage now = of(path);
    return now.exists &&
           !(now.readable && now.size == size && now.modified == modified && now.hash == hash);
}
