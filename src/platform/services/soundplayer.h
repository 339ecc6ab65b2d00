#pragma once
// Plays a WAVE file in the background and returns at once. A file that is missing, empty or
// cannot be played gives the default alert sound instead; nothing is reported.

#include <QString>

class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString &file) = 0;
};
