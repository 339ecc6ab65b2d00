#pragma once
// What WavePlayer needs of the audio system.

#include <QString>
#include <functional>

class SoundBackend
{
public:
    virtual ~SoundBackend() = default;
    // Starts playing the file (stopping what plays now) and returns at once. When it turns
    // out later that the file cannot be played, failed is called once, from the event loop.
    virtual void playFile(const QString &path, std::function<void()> failed) = 0;
    // The default alert sound.
    virtual void playDefault() = 0;
};
