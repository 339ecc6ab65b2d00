/*
 * Plays sounds through QSoundEffect, from a given file or from an alert tone written to a
 * temporary file. Both ways meet in start(), which returns before the sound is loaded; the
 * effect's signals then start playback, report a failure or dispose of the finished effect.
 */
#include "platform/adapters/qtsoundbackend.h"

#include "platform/adapters/alerttone.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QUrl>

QtSoundBackend::QtSoundBackend(QObject *parent)
    : QObject(parent)
{}

QtSoundBackend::~QtSoundBackend() = default;

void QtSoundBackend::playFile(const QString &path, std::function<void()> failed)
{
    start(QFileInfo(path).absoluteFilePath(), std::move(failed));
}

void QtSoundBackend::playDefault()
{
    if (!m_tone) {
        auto tone = std::make_unique<QTemporaryFile>();
        tone->setFileTemplate(QDir::tempPath() + QStringLiteral("/velda-alert-XXXXXX.wav"));
        const QByteArray wave = alertToneWave();
        // Flushed because the effect reads the file by name, not through this object.
        if (!tone->open() || tone->write(wave) != wave.size() || !tone->flush()) {
            QApplication::beep();
            return;
        }
        // Kept only once fully written, so a failed attempt is tried again next time, and a good
        // file is reused.
        m_tone = std::move(tone);
    }
    start(m_tone->fileName(), [] { QApplication::beep(); });
}

void QtSoundBackend::start(const QString &path, std::function<void()> failed)
{
    if (m_current) {
        m_current->stop();
        m_current->deleteLater();
    }
    auto *effect = new QSoundEffect(this);
    m_current = effect;
    connect(effect, &QSoundEffect::statusChanged, this, [effect, failed = std::move(failed)] {
        switch (effect->status()) {
        case QSoundEffect::Ready:
            effect->play();
            break;
        case QSoundEffect::Error: {
            // Once only: the effect goes and reports nothing more.
            const std::function<void()> report = failed;
            effect->disconnect();
            effect->deleteLater();
            // Must hold a callable: an empty std::function throws when called.
            report();
            break;
        }
        default:
            break;
        }
    });
    connect(effect, &QSoundEffect::playingChanged, this, [this, effect] {
        // The signal also comes when playback begins; only its end disposes of the effect.
        if (!effect->isPlaying() && effect->status() == QSoundEffect::Ready) {
            if (m_current == effect)
                m_current = nullptr;
            effect->deleteLater();
        }
    });
    // Comes after both connections, so that no status change from loading is missed.
    effect->setSource(QUrl::fromLocalFile(path));
}
