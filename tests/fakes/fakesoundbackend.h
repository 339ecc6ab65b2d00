#pragma once
#include "platform/services/soundbackend.h"

#include <QStringList>
#include <functional>

// Records what was played; "default" stands for the default sound. failLater() reports the
// last file as unplayable, as the audio system does some time after the start.
class FakeSoundBackend : public SoundBackend
{
public:
    void playFile(const QString &path, std::function<void()> failed) override
    {
        played.append(path);
        m_failed = std::move(failed);
    }
    void playDefault() override { played.append(QStringLiteral("default")); }
    void failLater()
    {
        if (auto f = std::exchange(m_failed, nullptr))
            f();
    }

    QStringList played;

private:
    std::function<void()> m_failed;
};
