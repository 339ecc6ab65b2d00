// velda-bench-savemem: the memory a save of the schedule needs beside the list, at 1 000 000
// and 5 000 000 entries (or the counts given). Each count is measured in a child of its own:
// the file is loaded, the peak memory is reset, then the file is saved as the program saves it
// (the atomic save in pieces, then the hash of what is on disk for the changed-file check).
// The baseline of the same run is the file's size: what a save that made the whole image in
// memory first would need at least.
//
// velda-bench-savemem [N...]

#include "benchcommon.h"

#include "schedule/schedulefile.h"
#include "schedule/schedulehash.h"
#include "schedule/schedulelist.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A line of /proc/self/status in kB.
long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

struct Figures
{
    long fileKb = 0;
    long listKb = 0;      // resident after the load
    long savePeakKb = 0;  // the peak during the save, above what the list held
    long imagePeakKb = 0; // the same for the whole image made first and written at once
    bool ok = false;
};

Figures measure(const QString &path)
{
    Figures f;
    ScheduleList list;
    if (!ReadScheduleFile(path, list).opened)
        return f;
    f.fileKb = long(QFileInfo(path).size() / 1024);
    f.listKb = statusKb("VmRSS:");
    if (!resetPeak())
        return f;
    if (!WriteScheduleFile(path, list, true))
        return f;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    size_t hash = 0;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !scheduleFileHash(fd, st.st_size, &hash))
        return f;
    ::close(fd);
    f.savePeakKb = statusKb("VmHWM:") - f.listKb;
    // The baseline: the file's image whole in memory, then written.
    if (!resetPeak())
        return f;
    {
        const QByteArray image = scheduleFileData(list, true);
        QFile out(path + QStringLiteral(".image"));
        if (!out.open(QIODevice::WriteOnly) || out.write(image) != image.size())
            return f;
    }
    f.imagePeakKb = statusKb("VmHWM:") - f.listKb;
    f.ok = true;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<qsizetype> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(QByteArray(argv[i]).toLongLong());
    if (counts.isEmpty())
        counts = {1000000, 5000000};
    QTemporaryDir dir;
    std::printf("save memory beside the list, against the file's size (a whole image)\n");
    for (const qsizetype n : counts) {
        const QString path = dir.filePath(QStringLiteral("s%1.txt").arg(n));
        {
            ScheduleList list;
            bench::fillSample(list, n);
            if (!WriteScheduleFile(path, list, true))
                return 1;
        }
        int out[2];
        if (::pipe(out) != 0)
            return 1;
        const pid_t child = ::fork();
        if (child == 0) {
            const Figures f = measure(path);
            ssize_t w = ::write(out[1], &f, sizeof f);
            ::_exit(w == sizeof f ? 0 : 1);
        }
        Figures f;
        const bool got = ::read(out[0], &f, sizeof f) == sizeof f;
        ::waitpid(child, nullptr, 0);
        ::close(out[0]);
        ::close(out[1]);
        if (!got || !f.ok) {
            std::printf("%9lld entries: failed\n", (long long)n);
            continue;
        }
        std::printf("%9lld entries: file %7.1f MB, list %7.1f MB resident; save peak +%6.1f MB "
                    "= %.3fx the file, %.3fx a whole-image save (+%.1f MB)\n",
                    (long long)n, f.fileKb / 1024.0, f.listKb / 1024.0, f.savePeakKb / 1024.0,
                    double(f.savePeakKb) / double(std::max(1L, f.fileKb)),
                    double(f.savePeakKb) / double(std::max(1L, f.imagePeakKb)),
                    f.imagePeakKb / 1024.0);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".image"));
    }
    return 0;
}
