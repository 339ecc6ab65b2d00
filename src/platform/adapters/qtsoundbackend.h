#pragma once
#include "platform/services/soundbackend.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QSoundEffect;
class QTemporaryFile;

// Plays through Qt Multimedia. A new sound stops the one that plays. The default sound is
// the built-in beep; where even that cannot be played, QApplication::beep().
class QtSoundBackend
    : public QObject
    , public SoundBackend
{
    Q_OBJECT
public:
    explicit QtSoundBackend(QObject *parent = nullptr);
    ~QtSoundBackend() override;
    void playFile(const QString &path, std::function<void()> failed) override;
    void playDefault() override;

private:
    void start(const QString &path, std::function<void()> failed);

    QPointer<QSoundEffect> m_current;
    std::unique_ptr<QTemporaryFile> m_tone;
};
