#include "fakes/fakesoundbackend.h"
#include "platform/adapters/alerttone.h"
#include "platform/adapters/qtsoundbackend.h"
#include "platform/adapters/waveplayer.h"
#include "tests.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
QByteArray le32(quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    return QByteArray(c, 4);
}

QByteArray fmtChunk()
{
    return "fmt " + le32(16) +
           QByteArray::fromHex("01000100"
                               "22560000"
                               "44ac0000"
                               "02001000");
}

QByteArray wave(const QByteArray &chunks)
{
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}
} // namespace

void SoundTest::choosesFileOrDefault_data()
{
    QTest::addColumn<QString>("name"); // file name in the test folder; empty: no name
    QTest::addColumn<bool>("create");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("fileIsPlayed");

    const QByteArray samples = "data" + le32(4) + QByteArray(4, '\x10');
    QTest::newRow("good wave") << "ding.wav" << true << wave(fmtChunk() + samples) << true;
    // A chunk before the sound data is stepped over.
    QTest::newRow("list chunk first")
        << "ding.wav" << true << wave(fmtChunk() + "LIST" + le32(3) + "abc" + '\0' + samples)
        << true;
    QTest::newRow("no name") << "" << false << QByteArray() << false;
    QTest::newRow("missing file") << "gone.wav" << false << QByteArray() << false;
    QTest::newRow("empty file") << "ding.wav" << true << QByteArray() << false;
    QTest::newRow("not a wave") << "ding.wav" << true << QByteArray("hello, world") << false;
    QTest::newRow("no sound data")
        << "ding.wav" << true << wave(fmtChunk() + "data" + le32(0)) << false;
    QTest::newRow("no format") << "ding.wav" << true << wave(samples) << false;
    QTest::newRow("cut short") << "ding.wav" << true << wave(fmtChunk()).left(20) << false;
    QTest::newRow("a folder") << "." << false << QByteArray() << false;
}

void SoundTest::choosesFileOrDefault()
{
    QFETCH(QString, name);
    QFETCH(bool, create);
    QFETCH(QByteArray, content);
    QFETCH(bool, fileIsPlayed);

    QTemporaryDir dir;
    const QString path = name.isEmpty() ? QString() : dir.filePath(name);
    if (create) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    FakeSoundBackend backend;
    WavePlayer player(backend);
    player.play(path);
    QCOMPARE(backend.played, QStringList{fileIsPlayed ? path : QString("default")});
}

// A FIFO as the alarm sound: opening it for reading would wait for a writer that never comes,
// and the window with it. A writer that opens it two seconds later, and only succeeds when a
// reader is waiting, tells such a wait from none.
void SoundTest::fifoPlaysTheDefaultWithoutWaiting()
{
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("ding.wav"));
    QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
    std::atomic<bool> done = false;
    std::atomic<bool> readerWaited = false;
    std::thread writer([&] {
        for (int i = 0; i < 20 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (done)
            return;
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            readerWaited = true;
            ::close(fd); // lets the reader go on
        }
    });
    FakeSoundBackend backend;
    WavePlayer player(backend);
    player.play(QFile::decodeName(fifo));
    done = true;
    writer.join();
    QVERIFY(!readerWaited);
    QCOMPARE(backend.played, QStringList{"default"});
}

void SoundTest::unplayableFileFallsBackLater()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("alarm.wav");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(alertToneWave());
    f.close();

    FakeSoundBackend backend;
    WavePlayer player(backend);
    player.play(path);
    backend.failLater();
    QCOMPARE(backend.played, (QStringList{path, "default"}));
}

void SoundTest::lateFailureAfterPlayerIsGone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("alarm.wav");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(alertToneWave());
    f.close();

    FakeSoundBackend backend;
    {
        WavePlayer player(backend);
        player.play(path);
    }
    backend.failLater();
    QCOMPARE(backend.played, QStringList{path});
}

void SoundTest::builtInToneIsAWave()
{
    const QByteArray tone = alertToneWave();
    QVERIFY(WavePlayer::looksLikeWave(tone));
    // 0.2 s of 16-bit mono at 22050 Hz after the 44-byte header.
    QCOMPARE(tone.size(), 44 + 2 * 4410);
    QCOMPARE(qFromLittleEndian<quint32>(tone.constData() + 4), quint32(tone.size() - 8));
}

void SoundTest::backendReportsUndecodableFile()
{
    // A RIFF/WAVE file in a compressed format the audio system does not decode: the player
    // cannot tell from the header, so the backend has to report it, once.
    QTemporaryDir dir;
    const QString path = dir.filePath("adpcm.wav");
    QByteArray bytes = alertToneWave();
    bytes[20] = 2; // format code: ADPCM
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    QtSoundBackend backend;
    int failures = 0;
    backend.playFile(path, [&] { ++failures; });
    QTRY_COMPARE_WITH_TIMEOUT(failures, 1, 5000);
    QTest::qWait(100);
    QCOMPARE(failures, 1);
}
