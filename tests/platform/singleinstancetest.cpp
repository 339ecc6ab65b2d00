#include "platform/localsocketinstance.h"
#include "tests.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// One start of the helper copy in the given program folder.
std::unique_ptr<QProcess> start(const QString &folder)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(INSTANCE_HELPER, {folder});
    return p;
}

// Waits until the copy has printed the line; false after a while without it.
bool saw(QProcess &p, const QByteArray &line, QByteArray &seen)
{
    for (int i = 0; i < 100 && !seen.contains(line); ++i) {
        p.waitForReadyRead(100);
        seen += p.readAllStandardOutput();
    }
    return seen.contains(line);
}

void stop(QProcess &p)
{
    p.closeWriteChannel();
    if (!p.waitForFinished(5000))
        p.kill();
    p.waitForFinished(2000);
}
} // namespace

void SingleInstanceTest::socketNameIsShortAndPerFolder()
{
    QTemporaryDir a, b;
    const QString name = LocalSocketInstance::socketName(a.path());
    QCOMPARE(name.size(), 22);
    QVERIFY(name.startsWith("velda-"));
    QCOMPARE(LocalSocketInstance::socketName(a.path() + "/."), name);
    QVERIFY(LocalSocketInstance::socketName(b.path()) != name);
}

void SingleInstanceTest::secondStartRaisesFirstAndEnds()
{
    QTemporaryDir folder;
    auto first = start(folder.path());
    QByteArray firstOut;
    QVERIFY(saw(*first, "first\n", firstOut));

    for (int round = 1; round <= 2; ++round) {
        auto second = start(folder.path());
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitCode(), 3);
        QCOMPARE(second->readAllStandardOutput(), QByteArray("another\n"));
        QVERIFY(saw(*first, QByteArray("raised\n").repeated(round), firstOut));
    }
    stop(*first);
    QCOMPARE(first->exitCode(), 0);

    // With the first copy ended normally, the next start is the running copy.
    auto next = start(folder.path());
    QByteArray nextOut;
    QVERIFY(saw(*next, "first\n", nextOut));
    stop(*next);
}

void SingleInstanceTest::otherFolderIsAnotherProgram()
{
    QTemporaryDir a, b;
    auto inA = start(a.path());
    auto inB = start(b.path());
    QByteArray outA, outB;
    QVERIFY(saw(*inA, "first\n", outA));
    QVERIFY(saw(*inB, "first\n", outB));
    stop(*inA);
    stop(*inB);
    QVERIFY(!outA.contains("raised") && !outB.contains("raised"));
}

void SingleInstanceTest::staleSocketOfDeadCopyIsTakenOver()
{
    QTemporaryDir folder;
    auto dead = start(folder.path());
    QByteArray out;
    QVERIFY(saw(*dead, "first\n", out));
    // Killed, the copy leaves its socket behind.
    dead->kill();
    QVERIFY(dead->waitForFinished(5000));
    QVERIFY(QFile::exists(LocalSocketInstance(folder.path()).serverPath()));

    auto next = start(folder.path());
    QByteArray nextOut;
    QVERIFY(saw(*next, "first\n", nextOut));
    auto third = start(folder.path());
    QVERIFY(third->waitForFinished(10000));
    QCOMPARE(third->exitCode(), 3);
    QVERIFY(saw(*next, "raised\n", nextOut));
    stop(*next);
}
