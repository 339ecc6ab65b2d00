#pragma once
#include "platform/services/soundplayer.h"

#include <QStringList>

// Records the file of every play request.
class FakeSoundPlayer : public SoundPlayer
{
public:
    void play(const QString &file) override { played.append(file); }
    QStringList played;
};
