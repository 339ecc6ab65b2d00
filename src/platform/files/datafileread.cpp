#include "platform/files/datafileread.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

DataFileRead unreadable(const QString &reason)
{
    DataFileRead r;
    r.state = DataFileRead::State::Unreadable;
    r.error = reason;
    return r;
}

} // namespace

namespace {
QString ownWords(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("このファイルを使う権限がありません。");
    case EFBIG:
        return QStringLiteral("ファイルが大きすぎます。");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("ディスクの空きがありません。");
    case EROFS:
        return QStringLiteral("読み取り専用のファイルシステムです。");
    case ELOOP:
        return QStringLiteral("リンクが循環していて、たどれません。");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("フォルダーが見つかりません。");
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名が長すぎます。");
    case EISDIR:
        return QStringLiteral("フォルダーです。");
    case EIO:
        return QStringLiteral("読み書きのエラーが起きました。");
    default:
        return QString();
    }
}
} // namespace

QString systemReasonText(int error)
{
    // The system's own words follow, for whoever looks the message up.
    const QString system = QString::fromLocal8Bit(::strerror(error));
    const QString own = ownWords(error);
    return own.isEmpty() ? system : own + QStringLiteral(" (") + system + QLatin1Char(')');
}

QString notRegularFileText()
{
    return QStringLiteral("通常のファイルではありません。");
}

DataFileState dataFileState(const QString &path, QString *reason)
{
    if (path.isEmpty())
        return DataFileState::Missing;
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0) {
        const int error = errno;
        // Nothing there, or a link to nowhere: writing creates the file. A link that cannot
        // be followed (a loop) may stand for anything and is never replaced.
        if (error == ENOENT || error == ENOTDIR)
            return DataFileState::Missing;
        if (reason)
            *reason = systemReasonText(error);
        return DataFileState::Unusable;
    }
    if (!S_ISREG(st.st_mode)) {
        if (reason)
            *reason = S_ISDIR(st.st_mode) ? systemReasonText(EISDIR) : notRegularFileText();
        return DataFileState::Unusable;
    }
    return DataFileState::Regular;
}

namespace {

// The open file when path is a regular file, else -1 with r telling why (left as missing when
// nothing is there).
int openRegularFile(const QString &path, DataFileRead &r, struct stat &st)
{
    QString reason;
    switch (dataFileState(path, &reason)) {
    case DataFileState::Missing:
        return -1;
    case DataFileState::Unusable:
        r = unreadable(reason);
        return -1;
    case DataFileState::Regular:
        break;
    }
    // Without blocking: a FIFO or a device put in the file's place between the look above and
    // the open must not hang the program; what was opened is looked at again.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT)
            r = unreadable(systemReasonText(errno));
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        r = unreadable(notRegularFileText());
        return -1;
    }
    return fd;
}

// Reads up to n bytes into p, fewer only at the end of the file; -1 (errno set) on an error.
qsizetype readUpTo(int fd, char *p, qsizetype n)
{
    qsizetype done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd, p + done, size_t(n - done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        done += r;
    }
    return done;
}

} // namespace

DataFileRead readDataFileStart(const QString &path, qsizetype bytes)
{
    DataFileRead r;
    struct stat st;
    const int fd = openRegularFile(path, r, st);
    if (fd < 0)
        return r;
    QByteArray data(bytes, Qt::Uninitialized);
    const qsizetype done = readUpTo(fd, data.data(), bytes);
    if (done < 0) {
        const int error = errno;
        ::close(fd);
        return unreadable(systemReasonText(error));
    }
    ::close(fd);
    data.resize(done);
    r.state = DataFileRead::State::Read;
    r.data = std::move(data);
    return r;
}

DataFileRead readDataFile(const QString &path, qint64 maxBytes)
{
    DataFileRead r;
    struct stat st;
    const int fd = openRegularFile(path, r, st);
    if (fd < 0)
        return r;
    if (st.st_size > maxBytes) {
        ::close(fd);
        return unreadable(systemReasonText(EFBIG));
    }
    QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    for (;;) {
        // A file that grew since the look is read on, up to the limit.
        if (done == data.size()) {
            if (data.size() > maxBytes) {
                ::close(fd);
                return unreadable(systemReasonText(EFBIG));
            }
            data.resize(data.size() + std::min<qint64>(4096, maxBytes - data.size()) + 1);
        }
        const qsizetype got = readUpTo(fd, data.data() + done, data.size() - done);
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return unreadable(systemReasonText(error));
        }
        done += got;
        if (done < data.size())
            break; // the end of the file
    }
    ::close(fd);
    data.resize(done);
    r.state = DataFileRead::State::Read;
    r.data = std::move(data);
    return r;
}

QString unreadableFileText()
{
    return QStringLiteral("このファイルは読み込めなかったため、上書きしません。");
}
