#pragma once
// The built-in alert sound: a short beep as a complete WAVE file, so that a default sound is
// heard even on a desktop without a sound theme.

#include <QByteArray>

QByteArray alertToneWave();
