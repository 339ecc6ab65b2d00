// velda-bench-longline: the main window's load (file read, week view, today's list, shown and
// laid out) and its unload (the save) over a schedule that holds one entry of 10 MB on today,
// against the same schedule without it, offscreen. The raw baseline of the same run reads the
// file with the long entry and splits it into lines.

#include "benchcommon.h"
#include "benchwidgets.h"

#include "app/mainsession.h"
#include "categories/categorytable.h"
#include "fakes/fakeservices.h"
#include "forms/fonts.h"
#include "forms/weekform.h"
#include "schedule/scheduleentry.h"
#include "schedule/schedulefile.h"
#include "settings/settings.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <memory>

namespace {

struct Times
{
    double load = 0;
    double unload = 0;
};

Times loadAndUnload(const QString &path)
{
    Settings settings;
    settings.DATAFILE = QFile::encodeName(path);
    settings.CATEGORYFILE.clear();
    FakeServices fakes(DateTime{Date::fromYmd(2005, 6, 15), 10, 0, 0});
    CategoryTable categories;
    Times t;
    std::unique_ptr<MainSession> session;
    t.load = bench::elapsedMs([&] {
        session = std::make_unique<MainSession>(settings, fakes.services(), categories);
        session->form().show();
        QCoreApplication::processEvents();
        // Laid out and painted as a screen would show it.
        session->form().grab();
    });
    const QString folder = QDir::currentPath();
    t.unload = bench::elapsedMs([&] {
        session->unload(folder);
        session.reset();
        QCoreApplication::processEvents();
    });
    return t;
}

void run(qsizetype n, const QString &dir)
{
    ScheduleList list;
    bench::fillSample(list, n);
    const QString shortPath = dir + QStringLiteral("/short%1.txt").arg(n);
    bench::writeFile(shortPath, scheduleFileData(list, true));
    // Today's entry of 10 MB: double-byte characters after a time.
    list.insert(MakeEntry("2005/06/15", bench::sjis("会議"),
                          "PM1:00 " + bench::sjis("長").repeated(5'000'000)));
    const QString longPath = dir + QStringLiteral("/long%1.txt").arg(n);
    const QByteArray longFile = scheduleFileData(list, true);
    bench::writeFile(longPath, longFile);

    std::vector<char> buf;
    const QByteArray nativeLong = QFile::encodeName(longPath);
    const double baseline =
        bench::bestMs(5, [&] { bench::readAndCountLines(nativeLong.constData(), buf); });
    Times shortBest{1e300, 1e300}, longBest{1e300, 1e300};
    for (int r = 0; r < 3; ++r) {
        const Times s = loadAndUnload(shortPath);
        bench::writeFile(longPath, longFile); // the unload wrote it back
        const Times l = loadAndUnload(longPath);
        shortBest = {std::min(shortBest.load, s.load), std::min(shortBest.unload, s.unload)};
        longBest = {std::min(longBest.load, l.load), std::min(longBest.unload, l.unload)};
    }
    std::printf("%9lld entries, and one of %lld bytes\n", (long long)n,
                (long long)(longFile.size() - QFileInfo(shortPath).size()));
    std::printf("  baseline read+lines   %9.2f ms\n", baseline);
    std::printf("  load   without %9.2f ms  with %9.2f ms  %6.2fx  (%6.2fx baseline)\n",
                shortBest.load, longBest.load, longBest.load / shortBest.load,
                longBest.load / baseline);
    std::printf("  unload without %9.2f ms  with %9.2f ms  %6.2fx  (%6.2fx baseline)\n",
                shortBest.unload, longBest.unload, longBest.unload / shortBest.unload,
                longBest.unload / baseline);
}

} // namespace

int main(int argc, char **argv)
{
    const auto app = bench::widgetApplication(argc, argv);
    // One size unless told: the long entry is the point, not the schedule's size.
    if (argc == 1) {
        QTemporaryDir dir;
        run(1000, dir.path());
        return 0;
    }
    return bench::runSizes(argc, argv, run);
}
