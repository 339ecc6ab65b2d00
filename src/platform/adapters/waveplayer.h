#pragma once
#include "platform/services/soundplayer.h"

#include <QByteArray>
#include <QString>
#include <memory>

class SoundBackend;

// Decides between the named file and the default sound: only a readable RIFF/WAVE file with
// sound data goes to the backend, and a file the backend cannot play falls back as well.
class WavePlayer : public SoundPlayer
{
public:
    explicit WavePlayer(SoundBackend &backend);
    ~WavePlayer() override;
    void play(const QString &file) override;

    // A RIFF "WAVE" header, a "fmt " chunk and a non-empty "data" chunk.
    static bool looksLikeWave(const QByteArray &head);

private:
    SoundBackend &m_backend;
    // Lets a late failure report of the backend find out whether we still exist.
    std::shared_ptr<int> m_alive;
};
