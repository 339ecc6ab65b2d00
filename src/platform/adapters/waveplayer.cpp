#include "platform/adapters/waveplayer.h"

#include "platform/services/soundbackend.h"

#include <QFile>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
quint32 le32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// The first bytes of a regular file; nothing for anything else. The file is opened without
// waiting (a FIFO would wait for a writer, a terminal or a modem for its carrier) and only
// read when it is a regular file.
QByteArray headOfRegularFile(const QString &file, qsizetype size)
{
    if (file.isEmpty())
        return {};
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray head;
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        head.resize(size);
        qsizetype got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd, head.data() + got, size_t(size - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        head.truncate(got);
    }
    ::close(fd);
    return head;
}

} // namespace

WavePlayer::WavePlayer(SoundBackend &backend)
    : m_backend(backend)
    , m_alive(std::make_shared<int>(0))
{}

WavePlayer::~WavePlayer() = default;

bool WavePlayer::looksLikeWave(const QByteArray &head)
{
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    bool haveFormat = false;
    qsizetype at = 12;
    while (at + 8 <= head.size()) {
        const QByteArray id = head.mid(at, 4);
        const quint32 size = le32(head, at + 4);
        if (id == "fmt ")
            haveFormat = size >= 16;
        else if (id == "data")
            return haveFormat && size > 0;
        at += 8 + qsizetype(size) + (size & 1);
    }
    return false;
}

void WavePlayer::play(const QString &file)
{
    // The chunks before "data" are small; a few kilobytes reach it in every usual file.
    if (!looksLikeWave(headOfRegularFile(file, 4096))) {
        m_backend.playDefault();
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    SoundBackend *backend = &m_backend;
    m_backend.playFile(file, [alive, backend] {
        if (!alive.expired())
            backend->playDefault();
    });
}
