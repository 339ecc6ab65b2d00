// velda.ini from any bytes: loading never fails, and a file the program has written reads
// back to the same values and is written again byte for byte.

#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
// Compared field by field; settingsPath is left out, as it tells where the file is rather than
// what it says.
bool sameValues(const Settings &a, const Settings &b)
{
    return a.Top == b.Top && a.Left == b.Left && a.VELDATITLE == b.VELDATITLE &&
           a.DATAFILE == b.DATAFILE && a.telFile == b.telFile && a.CATEGORYFILE == b.CATEGORYFILE &&
           a.TELline == b.TELline && a.TELcom == b.TELcom && a.STARTNO == b.STARTNO &&
           a.SmallPosition == b.SmallPosition && a.beforetime == b.beforetime &&
           a.alarmfile == b.alarmfile && a.clockset == b.clockset && a.clockfile == b.clockfile &&
           a.basecolor == b.basecolor && a.startsmall == b.startsmall;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    {
        // The block closes the file, which flushes the bytes to disk before LoadSettings opens it
        // by path. The directory is shared by all runs, so Truncate is needed to drop what the
        // last input left.
        QFile f(dir.filePath(QStringLiteral("velda.ini")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    Settings first;
    LoadSettings(first, dir.path());
    if (!SaveSettings(first, true, first.Top, first.Left))
        std::abort();
    // Taken before the second save overwrites the same file.
    const QByteArray once = readAll(first.settingsPath);
    Settings second;
    LoadSettings(second, dir.path());
    if (!SaveSettings(second, true, second.Top, second.Left))
        std::abort();
    Settings third;
    LoadSettings(third, dir.path());
    // The values of first are not compared, since arbitrary bytes may hold something that changes
    // when written; the check starts from a file SaveSettings has produced.
    if (!sameValues(second, third) || readAll(first.settingsPath) != once)
        std::abort();
    return 0;
}
