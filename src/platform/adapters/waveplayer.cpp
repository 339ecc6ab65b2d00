#include "platform/adapters/waveplayer.h"

#include "platform/services/soundbackend.h"

#include <QFile>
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
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        m_backend.playDefault();
        return;
    }
    // The chunks before "data" are small; a few kilobytes reach it in every usual file.
    const QByteArray head = f.read(4096);
    if (!looksLikeWave(head)) {
        m_backend.playDefault();
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    SoundBackend *backend = &m_backend;
    m_backend.playFile(f.fileName(), [alive, backend] {
        if (!alive.expired())
            backend->playDefault();
    });
}
