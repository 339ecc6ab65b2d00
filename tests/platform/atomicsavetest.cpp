#include "platform/files/atomicsave.h"
#include "fakes/testfiles.h"
#include "tests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using testfiles::readAll;

void writeAll(const QString &path, const QByteArray &data)
{
    QVERIFY(testfiles::writeAll(path, data));
}

// Makes a folder take no new file while its files stay writable, as a folder of someone
// else's holding the user's own files: without write permission for an ordinary user; for
// root, who needs no permission, by the immutable flag.
class ClosedFolder
{
public:
    explicit ClosedFolder(const QString &path)
        : m_path(path.toLocal8Bit())
    {
        if (::geteuid() != 0) {
            m_closed = ::chmod(m_path.constData(), 0555) == 0;
            return;
        }
        m_fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            m_flags = flags;
            flags |= FS_IMMUTABLE_FL;
            m_closed = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~ClosedFolder()
    {
        if (::geteuid() != 0)
            ::chmod(m_path.constData(), 0755);
        else if (m_closed)
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &m_flags);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool closed() const { return m_closed; }

private:
    QByteArray m_path;
    int m_fd = -1;
    int m_flags = 0;
    bool m_closed = false;
};

QByteArray pieces(int count)
{
    QByteArray all;
    for (int i = 0; i < count; ++i)
        all += "\"2024/05/02\",\"a\",\"" + QByteArray::number(i) + "\"\r\n";
    return all;
}
} // namespace

void AtomicSaveTest::replacesThroughATemporaryFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v.txt");
    writeAll(path, "old");
    QVERIFY(atomicSave(path, QByteArray("new")));
    QCOMPARE(readAll(path), QByteArray("new"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"v.txt"});
}

void AtomicSaveTest::writesInPlaceWithoutATemporaryFile_data()
{
    QTest::addColumn<int>("pieceCount");
    QTest::newRow("one piece") << 1;
    QTest::newRow("many pieces") << 5000;
}

void AtomicSaveTest::writesInPlaceWithoutATemporaryFile()
{
    QFETCH(int, pieceCount);
    QTemporaryDir dir;
    const QString path = dir.filePath("v.txt");
    writeAll(path, "old content that is longer than the new one\r\n");
    ClosedFolder closed(dir.path());
    if (!closed.closed())
        QSKIP("the folder cannot be closed to new files here");
    int made = 0;
    QString error;
    QVERIFY(atomicSave(
        path,
        [&](QByteArray &piece) {
            piece = "\"2024/05/02\",\"a\",\"" + QByteArray::number(made++) + "\"\r\n";
            return made < pieceCount;
        },
        &error));
    QCOMPARE(readAll(path), pieces(pieceCount));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1); // nothing left beside it
}

void AtomicSaveTest::inPlaceFailureWritesTheOldContentBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v.txt");
    const QByteArray old = pieces(10);
    writeAll(path, old);
    ClosedFolder closed(dir.path());
    if (!closed.closed())
        QSKIP("the folder cannot be closed to new files here");
    QString error;
    bool written;
    {
        // The write fails after the first bytes, as on a full disk.
        testfiles::FileSizeLimit limit(4096);
        QVERIFY(limit.active());
        written = atomicSave(path, pieces(2000), &error);
    }
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(path), old);
}

void AtomicSaveTest::noFileAndNoTemporaryFileFails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v.txt");
    // A folder in the file's place is never written into.
    const QString folder = dir.filePath("f.txt");
    QVERIFY(QDir().mkpath(folder));
    ClosedFolder closed(dir.path());
    if (!closed.closed())
        QSKIP("the folder cannot be closed to new files here");
    QVERIFY(!atomicSave(path, QByteArray("new")));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!atomicSave(folder, QByteArray("new")));
    QVERIFY(QFileInfo(folder).isDir());
}

void AtomicSaveTest::newFileIsTheOwnersAlone()
{
    QTemporaryDir dir;
    const QString made = dir.filePath("new.txt");
    const QString kept = dir.filePath("kept.txt");
    writeAll(kept, "old");
    QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther));
    const mode_t oldMask = ::umask(0);
    const bool saved = atomicSave(made, QByteArray("x")) && atomicSave(kept, QByteArray("y"));
    ::umask(oldMask);
    QVERIFY(saved);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(made).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QCOMPARE(::stat(QFile::encodeName(kept).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0644));
}

void AtomicSaveTest::reasonIsTheSystems()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v.txt");
    QString error;
    {
        testfiles::FileSizeLimit limit(4096);
        QVERIFY(limit.active());
        QVERIFY(!atomicSave(path, pieces(2000), &error));
    }
    // In the program's words, then the system's.
    QCOMPARE(error, QStringLiteral("ファイルが大きすぎます。 (%1)").arg(strerror(EFBIG)));
    QVERIFY(!atomicSave(dir.filePath("none/v.txt"), QByteArray("x"), &error));
    QVERIFY(error.startsWith(QStringLiteral("フォルダーが見つかりません。 (")));
}

// Saves killed where unnamed files cannot be made leave files of the temporary pattern; the
// next start removes those, but no file of the user's and none a save under way still writes.
void AtomicSaveTest::staleTemporaryFilesAreRemoved()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.txt");
    writeAll(path, "schedule");
    const QStringList stale = {"s.txt.velda-tmp-a1B2c3", "s.txt.velda-tmp-ZZZZZZ"};
    const QStringList kept = {"s.txt.backup", "s.txt.velda-tmp-12345", "t.txt.velda-tmp-abcdef",
                              "s.txt.velda-tmp-abcdef.txt", "s.txt.velda-tmp-Live00"};
    for (const QString &name : stale + kept)
        writeAll(dir.filePath(name), "part");
    // Another copy writing its save holds the lock of its temporary file.
    const int live =
        ::open(QFile::encodeName(dir.filePath("s.txt.velda-tmp-Live00")).constData(), O_RDWR);
    QVERIFY(live >= 0);
    QCOMPARE(::flock(live, LOCK_EX), 0);
    QCOMPARE(removeStaleTemporaryFiles(path), 2);
    ::close(live);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    QStringList expected = kept + QStringList{"s.txt"};
    expected.sort();
    QCOMPARE(left, expected);
}

void AtomicSaveTest::linkIsFollowedNotReplaced()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v.txt");
    QVERIFY(QFile::link("real/v.txt", path));
    QVERIFY(QDir(dir.path()).mkdir("real"));
    QVERIFY(atomicSave(path, QByteArray("new"))); // a link to nowhere: its target is made
    QVERIFY(QFileInfo(path).isSymLink());
    QCOMPARE(readAll(dir.filePath("real/v.txt")), QByteArray("new"));
    // A link that loops and a FIFO are never replaced.
    const QString loop = dir.filePath("loop.txt");
    QCOMPARE(::symlink("loop.txt", QFile::encodeName(loop).constData()), 0);
    QString error;
    QVERIFY(!atomicSave(loop, QByteArray("new"), &error));
    QVERIFY(QFileInfo(loop).isSymLink());
    QVERIFY(!error.isEmpty());
    const QString fifo = dir.filePath("fifo.txt");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!atomicSave(fifo, QByteArray("new"), &error));
    QCOMPARE(error, QStringLiteral("通常のファイルではありません。"));
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::System);
    left.sort();
    QCOMPARE(left, (QStringList{"fifo.txt", "loop.txt", "v.txt"}));
}

// What another program writes while a save is made is seen at the last look, right before the
// rename: the save then replaces nothing.
void AtomicSaveTest::lastLookComesRightBeforeTheRename()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v.txt");
    writeAll(path, "old");
    int looks = 0;
    setBeforeReplaceHookForTesting([&](const QString &saved) {
        QCOMPARE(saved, path);
        writeAll(path, "theirs");
    });
    auto unhook = qScopeGuard([] { setBeforeReplaceHookForTesting({}); });
    const bool saved = atomicSave(path, QByteArray("ours"), nullptr, [&] {
        ++looks;
        return readAll(path) == "old";
    });
    QVERIFY(!saved);
    QCOMPARE(looks, 1);
    QCOMPARE(readAll(path), QByteArray("theirs"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"v.txt"});
}
