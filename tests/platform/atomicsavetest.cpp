#include "platform/files/atomicsave.h"
#include "fakes/testfiles.h"
#include "tests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <linux/fs.h>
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
