// velda-bench: times the schedule store at 1 000 to 1 000 000 entries. Every figure is given
// as a ratio against baselines measured in the same run: a plain read(2) of the whole file
// into one buffer, that read with a memchr count of the line ends, and a plain write(2) of the
// same bytes.
//
// velda-bench [N]            the store at N entries (default 1 000, 100 000 and 1 000 000)
// velda-bench --compare [N]  velda-tool day on the same file as a process, beside cat to
//                            /dev/null, on every core and on one
//
// Every figure is printed with its target beside it, marked ok or MISS.
// velda-bench --write-sample N FILE   writes the sample schedule (for bench/gui-start.sh)

#include "benchcommon.h"

#include "base/dates.h"
#include "platform/files/atomicsave.h"
#include "schedule/scheduleentry.h"
#include "schedule/schedulefile.h"
#include "schedule/schedulelist.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using bench::sjis;

const Date SomeDay = Date::fromYmd(2005, 6, 15);

// The sample schedule as the program writes it.
QByteArray generate(qsizetype n)
{
    ScheduleList list;
    bench::fillSample(list, n);
    return scheduleFileData(list, true);
}

// The same lines in a random order.
QByteArray shuffled(const QByteArray &bytes)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start) + 1;
        lines.append(QByteArrayView(bytes).sliced(start, end - start));
        start = end;
    }
    QRandomGenerator rng(7);
    for (qsizetype i = lines.size() - 1; i > 0; --i)
        std::swap(lines[i], lines[rng.bounded(i + 1)]);
    QByteArray out;
    out.reserve(bytes.size());
    for (QByteArrayView l : lines)
        out.append(l);
    return out;
}

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// write(2) of the bytes into a new file, optionally followed by fsync, as a save must end.
void rawWrite(const QByteArray &path, const QByteArray &bytes, bool sync)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        qFatal("cannot write the bench output");
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (w <= 0)
            qFatal("cannot write the bench output");
        done += w;
    }
    if (sync)
        ::fsync(fd);
    ::close(fd);
}

void run(qsizetype n, const QString &dir)
{
    const QString path = dir + QStringLiteral("/bench%1.txt").arg(n);
    const QString randomPath = dir + QStringLiteral("/random%1.txt").arg(n);
    const QByteArray bytes = generate(n);
    bench::writeFile(path, bytes);
    bench::writeFile(randomPath, shuffled(bytes));
    const QByteArray cpath = QFile::encodeName(path);
    const int reps = n >= 1000000 ? 7 : n >= 100000 ? 15 : 50;

    std::vector<char> buf;
    qsizetype lines = 0;
    const double plain = bench::bestMs(reps, [&] { bench::plainRead(cpath.constData(), buf); });
    const double counted =
        bench::bestMs(reps, [&] { lines = bench::readAndCountLines(cpath.constData(), buf); });
    std::vector<char>().swap(buf);

    ScheduleList list;
    QList<QByteArray> today;
    std::vector<double> loads;
    for (int r = 0; r < reps; ++r) {
        loads.push_back(bench::elapsedMs([&] {
            list.clear();
            ReadScheduleFile(path, list);
            today = list.textsOf(SomeDay);
        }));
    }
    // The first load of a process (what the program and velda-tool do) and the best of the
    // later ones.
    const double firstLoad = loads.front();
    const double load = *std::min_element(loads.begin(), loads.end());
    if (list.sortedOnLoad())
        qFatal("a file in order was sorted on load");
    if (list.size() != n)
        qFatal("the load lost entries");

    ScheduleList randomList;
    // As many tries as the load in order: the best of fewer would compare a worse draw.
    const double randomLoad = bench::bestMs(reps, [&] {
        randomList.clear();
        ReadScheduleFile(randomPath, randomList);
    });
    if (!randomList.sortedOnLoad() || randomList.size() != n)
        qFatal("the file in random order was not sorted on load");
    for (qsizetype i = 0; i < n; i += std::max<qsizetype>(1, n / 997)) {
        if (randomList.at(i) != list.at(i))
            qFatal("the file in random order loads to another list");
    }
    randomList.clear();

    const QString outPath = dir + QStringLiteral("/out%1.txt").arg(n);
    const QByteArray cout = QFile::encodeName(outPath);
    const double write = bench::bestMs(reps, [&] { rawWrite(cout, bytes, false); });
    const double writeSync = bench::bestMs(reps, [&] { rawWrite(cout, bytes, true); });
    const double save = bench::bestMs(reps, [&] { WriteScheduleFile(outPath, list, true); });
    {
        QFile o(outPath);
        o.open(QIODevice::ReadOnly);
        if (o.readAll() != bytes)
            qFatal("the saved file differs from the file read");
    }
    QByteArray image;
    const double serialize = bench::bestMs(reps, [&] { image = scheduleFileData(list, true); });
    image = QByteArray();

    qsizetype shown = 0;
    const double week = bench::bestMs(200, [&] {
        const Date start = SomeDay.weekStart();
        QList<QByteArray> dayList[14];
        for (int i = 0; i < 14; ++i) {
            const auto [a, b] = list.dayRange(start.addDays(i));
            for (qsizetype k = a; k < b; ++k)
                dayList[i].append(entry::dayLine(list.at(k)).toByteArray());
            shown += dayList[i].size();
        }
    });

    const QByteArray extra = MakeEntry(SomeDay.toText(), sjis("会議"), sjis("PM3:05 追加"));
    const double insertRemove = bench::bestMs(200, [&] {
        const qsizetype at = list.insert(extra);
        list.removeAt(at);
    });

    const QByteArray needle = sjis("山田様");
    qsizetype hits = 0;
    const double scan = bench::bestMs(reps, [&] {
        hits = 0;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (entry::text(list.at(i)).indexOf(needle) >= 0)
                ++hits;
        }
    });

    const double mb = double(bytes.size()) / 1e6;
    const double memory = double(list.memoryUsed()) / double(bytes.size());
    using bench::mark;
    std::printf("%9lld entries  file %6.1f MB (%.1f bytes/line)\n", (long long)n, mb,
                double(bytes.size()) / double(lines));
    std::printf("  read(2) whole file  %9.3f ms  (%.0f MB/s; baseline)\n", plain, mb / plain * 1e3);
    std::printf("  read + memchr lines %9.3f ms  %5.2fx read (baseline)\n", counted,
                counted / plain);
    std::printf("  load, in order      %9.3f ms  %5.2fx read, %5.2fx read+lines (target <= 4x "
                "read) %s\n",
                load, load / plain, load / counted, mark(load <= 4 * plain));
    std::printf("  load, first of run  %9.3f ms  %5.2fx read (target <= 4x read) %s\n", firstLoad,
                firstLoad / plain, mark(firstLoad <= 4 * plain));
    std::printf("  load, random order  %9.3f ms  %5.2fx read, %5.2fx in-order load (target "
                "<= 2x load) %s\n",
                randomLoad, randomLoad / plain, randomLoad / load, mark(randomLoad <= 2 * load));
    std::printf("  write(2)            %9.3f ms; with fsync %.3f ms (baseline)\n", write,
                writeSync);
    std::printf("  save (atomic)       %9.3f ms  %5.2fx write, %5.2fx write+fsync (target <= 2x "
                "write+fsync) %s\n",
                save, save / write, save / writeSync, mark(save <= 2 * writeSync));
    std::printf("    file image alone  %9.3f ms  %5.2fx write (no target: a part of the save)\n",
                serialize, serialize / write);
    std::printf("  14-day view         %9.4f ms  %7.5fx read (target <= 1 ms) %s\n", week,
                week / plain, mark(week <= 1));
    std::printf("  insert+remove       %9.4f ms  %7.5fx read (target <= 1 ms) %s\n", insertRemove,
                insertRemove / plain, mark(insertRemove <= 1));
    std::printf("  full scan           %9.3f ms  %5.2fx read, %lld hits (target <= 100 ms, as "
                "the search panel's) %s\n",
                scan, scan / plain, (long long)hits, mark(scan <= 100));
    std::printf("  schedule memory     %9.1f MB  %5.2fx file size (target <= 1.3x) %s\n",
                list.memoryUsed() / 1e6, memory, mark(memory <= 1.3));
    std::printf("  peak process memory %9.1f MB so far (no target: the bench's own copies)\n",
                peakRssKb() / 1e3);
    (void)shown;
}

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct ProcessRun
{
    double ms = 0;
    double cpuMs = 0; // user and system time: what it asked of the processor
    long peakKb = 0;
    int status = -1;
};

// Runs argv with stdout into outFile, on the first core the bench may use when oneCore; its
// wall time and peak memory.
ProcessRun runProcess(const std::vector<QByteArray> &args, const QByteArray &outFile, bool oneCore)
{
    std::vector<char *> argv;
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    ProcessRun r;
    const double start = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        if (oneCore) {
            // As taskset -c would: the child and what it starts run on that core alone.
            cpu_set_t set;
            CPU_ZERO(&set);
            if (sched_getaffinity(0, sizeof set, &set) == 0) {
                int first = 0;
                while (first < CPU_SETSIZE && !CPU_ISSET(first, &set))
                    ++first;
                CPU_ZERO(&set);
                CPU_SET(first, &set);
                sched_setaffinity(0, sizeof set, &set);
            }
        }
        const int fd = ::open(outFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::close(fd);
        }
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    rusage u{};
    int status = 0;
    wait4(pid, &status, 0, &u);
    r.ms = nowMs() - start;
    r.peakKb = u.ru_maxrss;
    r.cpuMs = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
              double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    r.status = status;
    return r;
}

int compare(qsizetype n)
{
    QByteArray tool = qgetenv("VELDA_TOOL");
    if (tool.isEmpty())
        tool = QFile::encodeName(QCoreApplication::applicationDirPath() +
                                 QStringLiteral("/../tools/velda-tool/velda-tool"));
    if (!QFileInfo(QFile::decodeName(tool)).isExecutable()) {
        std::fprintf(stderr, "velda-bench: velda-tool not found at %s (set VELDA_TOOL)\n",
                     tool.constData());
        return 2;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("compare.txt"));
    // The file is made in a child: a child's peak memory counts what it held before it ran
    // the program, so the parent stays small.
    const pid_t maker = fork();
    if (maker == 0) {
        bench::writeFile(path, generate(n));
        _exit(0);
    }
    int made = 0;
    waitpid(maker, &made, 0);
    const qint64 fileSize = QFileInfo(path).size();
    if (made != 0 || fileSize <= 0)
        return 2;
    const QByteArray file = QFile::encodeName(path);
    const QByteArray out = QFile::encodeName(dir.filePath(QStringLiteral("out.txt")));
    const QByteArray day = SomeDay.toText();

    const std::vector<QByteArray> cat = {"/bin/cat", file};
    const std::vector<QByteArray> veldaDay = {tool, "day", file, day};
    // cat's output goes nowhere, as a read's would: written to a file, its time would be the
    // write's more than the read's.
    const QByteArray nowhere = "/dev/null";
    runProcess(cat, nowhere, false); // the file into the page cache
    struct Side
    {
        std::vector<double> cat, day, catCpu, dayCpu;
        long catPeak = 0, dayPeak = 0;
    };
    Side sides[2]; // all cores, one core
    for (int r = 0; r < 11; ++r) {
        // Interleaved, so both see the same machine.
        for (const bool oneCore : {false, true}) {
            Side &s = sides[oneCore];
            const ProcessRun c = runProcess(cat, nowhere, oneCore);
            const ProcessRun d = runProcess(veldaDay, out, oneCore);
            if (d.status != 0) {
                std::fprintf(stderr, "velda-bench: velda-tool day failed\n");
                return 2;
            }
            s.cat.push_back(c.ms);
            s.day.push_back(d.ms);
            s.catCpu.push_back(c.cpuMs);
            s.dayCpu.push_back(d.cpuMs);
            s.catPeak = std::max(s.catPeak, c.peakKb);
            s.dayPeak = std::max(s.dayPeak, d.peakKb);
        }
    }
    QFile o(QFile::decodeName(out));
    o.open(QIODevice::ReadOnly);
    const qsizetype shownLines = o.readAll().count('\n');

    std::printf("%lld entries, file %.1f MB; velda-tool day %s: %lld lines\n", (long long)n,
                fileSize / 1e6, day.constData(), (long long)shownLines);
    for (const bool oneCore : {false, true}) {
        const Side &s = sides[oneCore];
        const double catBest = *std::min_element(s.cat.begin(), s.cat.end());
        const double dayBest = *std::min_element(s.day.begin(), s.day.end());
        const double target = oneCore ? 5 : 6;
        const double ratio = bench::median(s.day) / bench::median(s.cat);
        std::printf("  %s\n", oneCore ? "on one core (as taskset -c)" : "on every core");
        std::printf("    cat FILE >/dev/null best %8.2f ms  median %8.2f ms  peak %6.1f MB "
                    "(baseline)\n",
                    catBest, bench::median(s.cat), s.catPeak / 1e3);
        std::printf("    velda-tool day      best %8.2f ms  median %8.2f ms  peak %6.1f MB\n",
                    dayBest, bench::median(s.day), s.dayPeak / 1e3);
        std::printf("    ratio               best %8.2fx     median %8.2fx   (target <= %.0fx cat, "
                    "median) %s\n",
                    dayBest / catBest, ratio, target, bench::mark(ratio <= target));
        // On a busy machine a process waits for its core; the processor time it took tells
        // the work apart from the wait.
        const double cpuRatio = bench::median(s.dayCpu) / std::max(bench::median(s.catCpu), 0.5);
        std::printf("    processor time      cat %.2f ms  velda-tool day %.2f ms  %.2fx (target <= "
                    "%.0fx cat, median) %s\n",
                    bench::median(s.catCpu), bench::median(s.dayCpu), cpuRatio, target,
                    bench::mark(cpuRatio <= target));
        const double peak = double(s.dayPeak) * 1e3 / double(fileSize);
        std::printf("    velda-tool peak memory %.2fx file size (target <= 1.5x) %s\n", peak,
                    bench::mark(peak <= 1.5));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--write-sample") {
        bench::writeFile(QFile::decodeName(argv[3]), generate(QByteArray(argv[2]).toLongLong()));
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "--compare")
        return compare(argc > 2 ? QByteArray(argv[2]).toLongLong() : 1000000);
    return bench::runSizes(argc, argv, run);
}
