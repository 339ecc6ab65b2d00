#include "platform/adapters/waveplayer.h"

#include "platform/files/datafileread.h"
#include "platform/services/soundbackend.h"

#include <QtEndian>

namespace {
quint32 le32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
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
    // A sound is looked at only when it is a regular file, opened without waiting: a FIFO
    // would wait for a writer, a terminal or a modem for its carrier, and the window with it.
    if (!looksLikeWave(readDataFileStart(file, 4096).data)) {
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
