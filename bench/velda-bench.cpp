// velda-bench: times the schedule store at 1 000 to 1 000 000 entries, each figure as a ratio
// against the raw baseline of the same run (read the whole file and split it into lines).

#include "benchcommon.h"

#include "base/dates.h"
#include "platform/atomicsave.h"
#include "schedule/scheduleentry.h"
#include "schedule/schedulefile.h"
#include "schedule/schedulelist.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <sys/resource.h>

namespace {

using bench::sjis;

// The sample schedule as the program writes it.
QByteArray generate(qsizetype n)
{
    ScheduleList list;
    bench::fillSample(list, n);
    return scheduleFileData(list, true);
}

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void run(qsizetype n, const QString &dir)
{
    const QString path = dir + QStringLiteral("/bench%1.txt").arg(n);
    const QByteArray bytes = generate(n);
    bench::writeFile(path, bytes);
    const int reps = n >= 1000000 ? 3 : n >= 100000 ? 5 : 50;

    qsizetype lines = 0;
    const double baseline = bench::bestMs(reps, [&] { lines = bench::readAndSplit(path); });

    ScheduleList list;
    QList<QByteArray> today;
    const Date someDay = Date::fromYmd(2005, 6, 15);
    const double load = bench::bestMs(reps, [&] {
        list.clear();
        ReadScheduleFile(path, list);
        today = list.textsOf(someDay);
    });
    const bool sorted = list.sortedOnLoad();

    const QString outPath = dir + QStringLiteral("/out%1.txt").arg(n);
    const double rawWrite = bench::bestMs(reps, [&] {
        QFile o(outPath);
        o.open(QIODevice::WriteOnly);
        o.write(bytes);
        o.close();
    });
    const double save = bench::bestMs(reps, [&] { WriteScheduleFile(outPath, list, true); });
    QByteArray image;
    const double serialize = bench::bestMs(reps, [&] { image = scheduleFileData(list, true); });
    const double atomic = bench::bestMs(reps, [&] { atomicSave(outPath, image); });
    {
        QFile o(outPath);
        o.open(QIODevice::ReadOnly);
        if (o.readAll() != bytes)
            qFatal("the saved file differs from the file read");
    }

    qsizetype shown = 0;
    const double week = bench::bestMs(200, [&] {
        const Date start = someDay.weekStart();
        QList<QByteArray> dayList[14];
        for (int i = 0; i < 14; ++i) {
            const auto [a, b] = list.dayRange(start.addDays(i));
            for (qsizetype k = a; k < b; ++k)
                dayList[i].append(entry::dayLine(list.at(k)).toByteArray());
            shown += dayList[i].size();
        }
    });

    const QByteArray extra = MakeEntry(someDay.toText(), sjis("会議"), sjis("PM3:05 追加"));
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

    std::printf("%9lld entries  file %6.1f MB (%.1f bytes/line)  %s\n", (long long)n,
                bytes.size() / 1e6, double(bytes.size()) / double(lines - 1),
                sorted ? "SORTED ON LOAD" : "in order, not sorted");
    std::printf("  baseline read+split %9.3f ms\n", baseline);
    std::printf("  load                %9.3f ms  %5.2fx baseline (target <= 6x)\n", load,
                load / baseline);
    std::printf("  raw write           %9.3f ms\n", rawWrite);
    std::printf("  save                %9.3f ms  %5.2fx raw write (target <= 4x)\n", save,
                save / rawWrite);
    std::printf("    of which: file image %.3f ms, atomic write %.3f ms\n", serialize, atomic);
    std::printf("  14-day view         %9.4f ms  %5.3fx baseline (target < 1 ms)\n", week,
                week / baseline);
    std::printf("  insert+remove       %9.4f ms  %5.3fx baseline (target < 5 ms)\n", insertRemove,
                insertRemove / baseline);
    std::printf("  full scan           %9.3f ms  %5.2fx baseline (target < 100 ms), %lld hits\n",
                scan, scan / baseline, (long long)hits);
    std::printf("  schedule memory     %9.1f MB  %5.2fx file size (target <= 2x)\n",
                list.memoryUsed() / 1e6, double(list.memoryUsed()) / double(bytes.size()));
    std::printf("  peak process memory %9.1f MB so far\n", peakRssKb() / 1e3);
    (void)shown;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runSizes(argc, argv, run);
}
