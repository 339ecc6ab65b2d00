#include "platform/files/datafileread.h"
#include "fakes/testfiles.h"
#include "tests.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

void DataFileReadTest::whatStandsAtThePath_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("state");
    using S = DataFileRead::State;
    QTest::newRow("regular file") << "file" << int(S::Read);
    QTest::newRow("nothing there") << "none" << int(S::Missing);
    // Writing creates the link's target: nothing there yet.
    QTest::newRow("link to nowhere") << "dangling" << int(S::Missing);
    QTest::newRow("link to a file") << "link" << int(S::Read);
    // A looping link stands for something that cannot be reached, not for nothing.
    QTest::newRow("link that loops") << "loop" << int(S::Unreadable);
    // Opened as they are, these would wait for a writer for ever or never end.
    QTest::newRow("FIFO") << "fifo" << int(S::Unreadable);
    QTest::newRow("endless device") << "zero" << int(S::Unreadable);
    QTest::newRow("folder") << "folder" << int(S::Unreadable);
}

void DataFileReadTest::whatStandsAtThePath()
{
    QFETCH(QString, kind);
    QFETCH(int, state);
    QTemporaryDir dir;
    const QString path = dir.filePath("vdphon.txt");
    const QByteArray native = QFile::encodeName(path);
    if (kind == "file" || kind == "link")
        QVERIFY(testfiles::writeAll(dir.filePath("target.txt"), "\"a\",\"1\"\r\n"));
    if (kind == "file")
        QVERIFY(QFile::rename(dir.filePath("target.txt"), path));
    else if (kind == "link")
        QVERIFY(QFile::link("target.txt", path));
    else if (kind == "dangling")
        QVERIFY(QFile::link("target.txt", path));
    else if (kind == "loop")
        QCOMPARE(::symlink("vdphon.txt", native.constData()), 0);
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    else if (kind == "zero")
        QVERIFY(QFile::link("/dev/zero", path));
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(path));

    QElapsedTimer clock;
    clock.start();
    const DataFileRead r = readDataFile(path);
    QCOMPARE(int(r.state), state);
    QVERIFY(clock.elapsed() < 5000); // came back, whatever stands there
    if (r.state == DataFileRead::State::Read)
        QCOMPARE(r.data, QByteArray("\"a\",\"1\"\r\n"));
    else
        QVERIFY(r.data.isEmpty());
    // The message names what is wrong in the user's words.
    QCOMPARE(r.error.isEmpty(), r.state != DataFileRead::State::Unreadable);
    QCOMPARE(dataFileState(path) == DataFileState::Regular, r.state == DataFileRead::State::Read);
}

void DataFileReadTest::cappedAtALimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("velda.ini");
    QVERIFY(testfiles::writeAll(path, QByteArray(100, 'x')));
    QCOMPARE(readDataFile(path, 100).data.size(), 100);
    const DataFileRead over = readDataFile(path, 99);
    QCOMPARE(over.state, DataFileRead::State::Unreadable);
    QVERIFY(over.data.isEmpty());
    // A huge file (sparse here, no disk needed) is refused without being read.
    QFile big(path);
    QVERIFY(big.open(QIODevice::ReadWrite));
    QVERIFY(big.resize(DataFileMaxBytes + 1));
    big.close();
    QCOMPARE(readDataFile(path).state, DataFileRead::State::Unreadable);
}
