/*
 * Holds at most one non-blocking flock() on a hidden file beside the data file, through a
 * descriptor that is -1 when nothing is held. take() drops the old lock first, then finds the lock
 * file's path, opens it and locks it. A move leaves -1 behind, so the descriptor is closed once.
 */
#include "platform/files/filelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

FileLock::FileLock(FileLock &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{}

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

QString FileLock::lockPathFor(const QString &path)
{
    QFileInfo info(path);
    // One lock for every name of the file: the real file's, when it exists.
    const QString real = info.canonicalFilePath();
    if (!real.isEmpty())
        info = QFileInfo(real);
    return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() +
                                       QStringLiteral(".velda-lock"));
}

FileLock::Result FileLock::take(const QString &path)
{
    release();
    const QByteArray lockPath = QFile::encodeName(lockPathFor(path));
    int fd =
        ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    // A lock file that exists but refuses writing is opened read-only, which is enough for flock()
    // on a local file system.
    if (fd < 0)
        fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return Result::NotPossible;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close() may change errno, so it is kept first.
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::NotPossible;
    }
    m_fd = fd;
    return Result::Taken;
}

void FileLock::release()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}
