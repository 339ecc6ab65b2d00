#include "platform/adapters/localsocketinstance.h"
#include "tests.h"

#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// One start of the helper copy in the given program folder.
std::unique_ptr<QProcess> start(const QString &folder, const QStringList &files = {})
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(INSTANCE_HELPER, QStringList{folder} + files);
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

// A calendar file opened from a file manager while the organizer runs goes to the running copy,
// which comes to the front and then takes the file.
void SingleInstanceTest::secondStartHandsItsFilesOver()
{
    QTemporaryDir folder;
    auto first = start(folder.path());
    QByteArray firstOut;
    QVERIFY(saw(*first, "first\n", firstOut));
    const QStringList files{"/tmp/a b.ics", QStringLiteral("/tmp/予定\n表.ics")};
    auto second = start(folder.path(), files);
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 3);
    const QByteArray expected =
        "raised\nopen /tmp/a b.ics\nopen " + QStringLiteral("/tmp/予定\n表.ics").toUtf8() + "\n";
    QVERIFY2(saw(*first, expected, firstOut), firstOut.constData());
    stop(*first);
}

// A copy that no longer runs its event loop (stopped here) takes the connection but never
// answers: the next start runs on its own after about two seconds, and the start after that
// finds the new copy.
void SingleInstanceTest::hungCopyIsPassedBy()
{
    QTemporaryDir folder;
    auto hung = start(folder.path());
    QByteArray hungOut;
    QVERIFY(saw(*hung, "first\n", hungOut));
    QCOMPARE(::kill(pid_t(hung->processId()), SIGSTOP), 0);

    auto next = start(folder.path());
    QByteArray nextOut;
    QVERIFY(saw(*next, "first\n", nextOut));
    QCOMPARE(nextOut, QByteArray("passed a hung copy\nfirst\n"));

    auto third = start(folder.path());
    QVERIFY(third->waitForFinished(10000));
    QCOMPARE(third->exitCode(), 3);
    QVERIFY(saw(*next, "raised\n", nextOut));

    ::kill(pid_t(hung->processId()), SIGCONT);
    stop(*next);
    stop(*hung);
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

namespace {
// Sets an environment variable (or unsets it, for a null value) until the end of the scope.
struct EnvScope
{
    EnvScope(const char *name, const QByteArray &value)
        : name(name)
        , had(qEnvironmentVariableIsSet(name))
        , old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvScope()
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }
    const char *name;
    bool had;
    QByteArray old;
};

mode_t modeOf(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}
} // namespace

void SingleInstanceTest::neverInASharedFolder_data()
{
    // What the user's cache folder already holds under the program's name.
    QTest::addColumn<QString>("present");
    QTest::addColumn<bool>("usable");
    QTest::newRow("nothing") << QString() << true;
    QTest::newRow("own folder, too open") << QStringLiteral("folder 0777") << true;
    QTest::newRow("a link to elsewhere") << QStringLiteral("link") << false;
    QTest::newRow("a file") << QStringLiteral("file") << false;
}

// No runtime folder, and Qt's fallback /tmp/runtime-USER spoilt (as when another user
// created it first): the socket goes into a folder of the user's own or nowhere, never into
// the shared temporary folder.
void SingleInstanceTest::neverInASharedFolder()
{
    QFETCH(QString, present);
    QFETCH(bool, usable);
    QTemporaryDir shared, cache, program, elsewhere;
    const passwd *pw = ::getpwuid(::geteuid());
    QVERIFY(pw);
    QFile spoilt(QDir(shared.path()).filePath(QStringLiteral("runtime-") + pw->pw_name));
    QVERIFY(spoilt.open(QIODevice::WriteOnly));
    spoilt.close();
    const QString own = QDir(cache.path()).filePath("velda");
    if (present == "folder 0777") {
        QVERIFY(QDir().mkdir(own));
        QVERIFY(::chmod(QFile::encodeName(own).constData(), 0777) == 0);
    } else if (present == "link") {
        QVERIFY(QFile::link(elsewhere.path(), own));
    } else if (present == "file") {
        QFile f(own);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    EnvScope runtime("XDG_RUNTIME_DIR", QByteArray());
    EnvScope tmp("TMPDIR", QFile::encodeName(shared.path()));
    EnvScope cacheHome("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    QCOMPARE(QDir::tempPath(), shared.path());
    LocalSocketInstance instance(program.path());
    const QString path = instance.serverPath();
    QVERIFY2(!path.startsWith(shared.path()), qPrintable(path));
    if (!usable) {
        QCOMPARE(path, QString());
        // Without a safe place the program still starts, as the one copy.
        QCOMPARE(instance.claim(), SingleInstance::Claim::First);
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        return;
    }
    QCOMPARE(QFileInfo(path).absolutePath(), own);
    QCOMPARE(modeOf(own) & 07777, mode_t(0700));
    QCOMPARE(instance.claim(), SingleInstance::Claim::First);
    QVERIFY(QFile::exists(path));
}

// A client that connects and says nothing must not hold a connection for ever: enough of
// them would use up the running copy's file descriptors.
void SingleInstanceTest::silentClientIsDropped()
{
    QTemporaryDir folder;
    auto first = start(folder.path());
    QByteArray out;
    QVERIFY(saw(*first, "first\n", out));
    const QString path = LocalSocketInstance(folder.path()).serverPath();
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < 5; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(path);
        QVERIFY(silent.back()->waitForConnected(2000));
    }
    // A real start meanwhile is still answered.
    auto second = start(folder.path());
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 3);
    for (auto &s : silent) {
        if (s->state() != QLocalSocket::UnconnectedState)
            QVERIFY(s->waitForDisconnected(6000));
    }
    stop(*first);
}
