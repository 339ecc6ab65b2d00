#include "platform/files/atomicsave.h"

#include "platform/files/datafileread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<void(const QString &path)> &beforeReplaceHook()
{
    static std::function<void(const QString &path)> hook;
    return hook;
}

const QLatin1StringView TemporaryMark("velda-tmp-");

void setReason(QString *error, int errorNumber)
{
    if (error)
        *error = systemReasonText(errorNumber);
}

// The file a save of path writes: the end of its chain of links, so a link stays a link. Empty,
// with the reason, when the chain cannot be followed to its end.
QString resolvedTarget(const QString &path, QString *error)
{
    QString p = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(QFile::encodeName(p).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        const QString target = QFile::symLinkTarget(p);
        if (target.isEmpty()) {
            // symLinkTarget() gives nothing for a link to nowhere: read it as it stands.
            QByteArray buf(4096, Qt::Uninitialized);
            const ssize_t n =
                ::readlink(QFile::encodeName(p).constData(), buf.data(), size_t(buf.size()));
            if (n <= 0) {
                setReason(error, errno);
                return {};
            }
            buf.resize(n);
            const QString link = QFile::decodeName(buf);
            p = QDir::cleanPath(QDir::isAbsolutePath(link)
                                    ? link
                                    : QFileInfo(p).absolutePath() + QLatin1Char('/') + link);
            continue;
        }
        p = target;
    }
    setReason(error, ELOOP);
    return {};
}

bool writeAll(int fd, const char *data, qint64 size, QString *error)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            setReason(error, n < 0 ? errno : ENOSPC);
            return false;
        }
        done += n;
    }
    return true;
}

QString temporaryName(const QString &target)
{
    static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = target + QLatin1Char('.') + TemporaryMark;
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(chars[QRandomGenerator::global()->bounded(62)]);
    return name;
}

// The file being written: unnamed where the file system allows it (nothing is left behind
// when the program dies), else under a name of the temporary pattern. It is locked while it
// is written, so the clean-up at start never takes a save of another copy under way.
struct Temporary
{
    int fd = -1;
    QString name; // empty while unnamed
    QString folder;

    ~Temporary()
    {
        if (fd >= 0)
            ::close(fd);
        if (!name.isEmpty())
            ::unlink(QFile::encodeName(name).constData());
    }

    bool open(const QString &target, mode_t mode, int *errorNumber)
    {
        folder = QFileInfo(target).absolutePath();
        // A name that leaves no room for the temporary suffix cannot take its place later.
        if (QFile::encodeName(QFileInfo(target).fileName()).size() + 1 + TemporaryMark.size() + 6 >
            NAME_MAX) {
            *errorNumber = ENAMETOOLONG;
            return false;
        }
        fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd < 0) {
            for (int tries = 0; tries < 100 && fd < 0; ++tries) {
                name = temporaryName(target);
                fd = ::open(QFile::encodeName(name).constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
                if (fd < 0 && errno != EEXIST)
                    break;
            }
            if (fd < 0) {
                *errorNumber = errno;
                name.clear();
                return false;
            }
        }
        ::flock(fd, LOCK_EX | LOCK_NB);
        // The mode asked for, whatever the umask.
        ::fchmod(fd, mode);
        return true;
    }

    // Gives the unnamed file a name of the pattern beside the target.
    bool name_(const QString &target, int *errorNumber)
    {
        if (!name.isEmpty())
            return true;
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        for (int tries = 0; tries < 100; ++tries) {
            const QString candidate = temporaryName(target);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD,
                         QFile::encodeName(candidate).constData(), AT_SYMLINK_FOLLOW) == 0) {
                name = candidate;
                return true;
            }
            if (errno != EEXIST)
                break;
        }
        *errorNumber = errno;
        return false;
    }
};

// The whole content of the file behind fd, for the write in place.
bool readBack(int fd, QByteArray *all, QString *error)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        setReason(error, errno);
        return false;
    }
    all->resize(qsizetype(st.st_size));
    for (qsizetype done = 0; done < all->size();) {
        const ssize_t n = ::pread(fd, all->data() + done, size_t(all->size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            setReason(error, n < 0 ? errno : EIO);
            return false;
        }
        done += n;
    }
    return true;
}

// Writes data over the existing file itself, for a file whose folder takes no new file (a
// folder the user may not write into, a name too long for the temporary file's suffix). The
// old content is kept in memory and put back when the write fails half way.
bool saveInPlace(const QString &path, const QByteArray &data, QString *error)
{
    const DataFileRead old = readDataFile(path, std::numeric_limits<qint64>::max());
    if (!old.read()) {
        if (error)
            *error = old.error;
        return false;
    }
    auto writeWhole = [&path](const QByteArray &bytes, QString *reason) {
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            setReason(reason, errno);
            return false;
        }
        bool ok = writeAll(fd, bytes.constData(), bytes.size(), reason);
        if (ok && ::fsync(fd) != 0) {
            setReason(reason, errno);
            ok = false;
        }
        ::close(fd);
        return ok;
    };
    if (writeWhole(data, error))
        return true;
    writeWhole(old.data, nullptr);
    return false;
}

// No temporary file beside the target: an existing file we may write is written in place,
// once its whole new content stands ready.
bool saveWithoutTemporary(const QString &target, bool exists, int errorNumber,
                          const std::function<bool(QByteArray &piece)> &next, QString *error,
                          const std::function<bool()> &mayReplace)
{
    if (!exists || ::access(QFile::encodeName(target).constData(), W_OK) != 0) {
        setReason(error, errorNumber);
        return false;
    }
    QByteArray all;
    QByteArray piece;
    for (bool more = true; more;) {
        piece.resize(0);
        more = next(piece);
        all += piece;
    }
    if (mayReplace && !mayReplace())
        return false;
    return saveInPlace(target, all, error);
}

// Every piece into the temporary file, then on the disk before it takes the file's place: a
// crash leaves the old file or the new.
bool writeTemporary(const Temporary &temp, const std::function<bool(QByteArray &piece)> &next,
                    QString *error)
{
    QByteArray piece;
    for (bool more = true; more;) {
        piece.resize(0); // keeps the capacity for the next piece
        more = next(piece);
        if (!writeAll(temp.fd, piece.constData(), piece.size(), error))
            return false;
    }
    if (::fsync(temp.fd) != 0) {
        setReason(error, errno);
        return false;
    }
    return true;
}

// The written temporary file takes the target's place.
bool replaceTarget(Temporary &temp, const QString &target, bool exists, QString *error)
{
    const QByteArray nativeTarget = QFile::encodeName(target);
    int errorNumber = 0;
    if (!temp.name_(target, &errorNumber)) {
        // The folder made the file but takes no new name (an immutable folder): the content is
        // read back and written over the existing file itself.
        if ((errorNumber == EPERM || errorNumber == EACCES) && exists &&
            ::access(nativeTarget.constData(), W_OK) == 0) {
            QByteArray all;
            if (!readBack(temp.fd, &all, error))
                return false;
            return saveInPlace(target, all, error);
        }
        setReason(error, errorNumber);
        return false;
    }
    if (::rename(QFile::encodeName(temp.name).constData(), nativeTarget.constData()) != 0) {
        setReason(error, errno);
        return false;
    }
    temp.name.clear(); // it is the file now
    // The rename itself on the disk.
    const int dir =
        ::open(QFile::encodeName(temp.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace

void setBeforeReplaceHookForTesting(std::function<void(const QString &path)> hook)
{
    beforeReplaceHook() = std::move(hook);
}

bool isTemporarySaveName(const QString &fileName, const QString &of)
{
    const qsizetype head = of.size() + 1 + TemporaryMark.size();
    if (fileName.size() != head + 6 || !fileName.startsWith(of) ||
        fileName.at(of.size()) != QLatin1Char('.') ||
        QStringView(fileName).sliced(of.size() + 1, TemporaryMark.size()) != TemporaryMark)
        return false;
    for (const QChar c : QStringView(fileName).sliced(head)) {
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    }
    return true;
}

int removeStaleTemporaryFiles(const QString &path)
{
    QString ignored;
    const QString target = resolvedTarget(path, &ignored);
    if (target.isEmpty())
        return 0;
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    int removed = 0;
    const QString pattern = info.fileName() + QLatin1Char('.') + TemporaryMark + QLatin1Char('*');
    for (const QString &name : folder.entryList({pattern}, QDir::Files | QDir::Hidden)) {
        if (!isTemporarySaveName(name, info.fileName()))
            continue;
        const QByteArray native = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat st;
        // A save of another copy that is writing it holds its lock.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(native.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

bool atomicSave(const QString &path, const std::function<bool(QByteArray &piece)> &next,
                QString *error, const std::function<bool()> &mayReplace)
{
    const QString target = resolvedTarget(path, error);
    if (target.isEmpty())
        return false;
    struct stat st;
    const bool exists = ::stat(QFile::encodeName(target).constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        // A folder, a FIFO or a device in the file's place is never replaced.
        if (error)
            *error = S_ISDIR(st.st_mode) ? systemReasonText(EISDIR) : notRegularFileText();
        return false;
    }
    // A new file is the user's alone; an existing one keeps its mode.
    const mode_t mode = exists ? (st.st_mode & 07777) : 0600;

    Temporary temp;
    int errorNumber = 0;
    if (!temp.open(target, mode, &errorNumber))
        return saveWithoutTemporary(target, exists, errorNumber, next, error, mayReplace);
    if (!writeTemporary(temp, next, error))
        return false;
    // The last look at the file comes right before the rename, so what another program wrote
    // while this save was being made is not overwritten.
    if (const auto &hook = beforeReplaceHook())
        hook(path);
    if (mayReplace && !mayReplace())
        return false;
    return replaceTarget(temp, target, exists, error);
}

bool atomicSave(const QString &path, const QByteArray &data, QString *error,
                const std::function<bool()> &mayReplace)
{
    return atomicSave(
        path,
        [&](QByteArray &piece) {
            piece = data;
            return false;
        },
        error, mayReplace);
}
