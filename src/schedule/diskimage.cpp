/*
 * Takes a snapshot of a file and later tells whether the file still matches it. One factory hashes
 * the bytes itself, the other trusts the caller's hash and looks up only size and time.
 */
#include "schedule/diskimage.h"

#include "schedule/schedulehash.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    d.exists = !path.isEmpty() && QFileInfo::exists(path);
    if (!d.exists)
        return d;
    // Only a regular file is read, and its opening does not block: a FIFO or a device in its
    // place would never end.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st;
    // What fails here stays existing but not readable, which changedOnDisk() reports as a change
    // while the path exists.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        d.size = st.st_size;
        d.modified = QFileInfo(path).lastModified();
        d.readable = scheduleFileHash(fd, d.size, &d.hash);
    }
    if (fd >= 0)
        ::close(fd);
    return d;
}

bool DiskImage::changedOnDisk() const
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return false;
    if (!readable || info.size() != size || info.lastModified() != modified)
        return true;
    // A file that vanished since the check above counts as unchanged, one that became unreadable
    // as changed.
    const DiskImage now = of(path);
    return now.exists &&
           !(now.readable && now.size == size && now.modified == modified && now.hash == hash);
}
