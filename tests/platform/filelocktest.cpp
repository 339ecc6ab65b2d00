/*
 * Checks that FileLock lets one holder at a time have a file, first between two objects in one
 * process, then between a forked child and its parent. The lock must follow the file rather than
 * its name, and must end when its holder is killed.
 */
#include "platform/files/filelock.h"
#include "fakes/testfiles.h"
#include "tests.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

void FileLockTest::oneCopyAtATime()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v.txt");
    QVERIFY(testfiles::writeAll(path, "x"));
    QVERIFY(QFile::link("v.txt", dir.filePath("link.txt")));
    FileLock first;
    QCOMPARE(first.take(path), FileLock::Result::Taken);
    // Another name of the same file meets the same lock.
    FileLock second;
    QCOMPARE(second.take(dir.filePath("link.txt")), FileLock::Result::HeldElsewhere);
    QVERIFY(!second.held());
    // No other.txt exists, yet its lock can be taken, and the listing below shows that taking it
    // creates no file there.
    QCOMPARE(second.take(dir.filePath("other.txt")), FileLock::Result::Taken);
    first.release();
    // second still holds the lock of other.txt here, so take must also work on an object already
    // in use.
    QCOMPARE(second.take(path), FileLock::Result::Taken);
    // Nothing of it shows among the user's files.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"link.txt", "v.txt"}));
}

// A copy that is killed holds nothing afterwards.
void FileLockTest::endsWithTheProgram()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v.txt");
    QVERIFY(testfiles::writeAll(path, "x"));
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        FileLock lock;
        const char c = lock.take(path) == FileLock::Result::Taken ? 'y' : 'n';
        if (::write(ready[1], &c, 1) != 1)
            ::_exit(1);
        // The child stays alive with the lock held until it is killed, so its destructor never
        // runs.
        for (;;)
            ::pause();
    }
    char c = 0;
    // Blocks until the child has reported, so the parent cannot try the lock first.
    QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
    QCOMPARE(c, 'y');
    FileLock mine;
    QCOMPARE(mine.take(path), FileLock::Result::HeldElsewhere);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // Comes after waitpid, since kill only sends the signal and the child may hold the lock until
    // it is gone.
    QCOMPARE(mine.take(path), FileLock::Result::Taken);
}
