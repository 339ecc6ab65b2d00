// velda-bench-week: times a rebuild of the two-week view (a new week start in Label5: both
// week views emptied and the fourteen day lists refilled) on schedules of 1 000 to 1 000 000
// entries, offscreen, as a ratio against the raw baseline of the same run (read the schedule
// file and split it into lines).

#include "benchcommon.h"
#include "benchwidgets.h"

#include "base/dates.h"
#include "fakes/fakeservices.h"
#include "forms/fonts.h"
#include "forms/weekform.h"
#include "mainwin/lastyearpanel.h"
#include "mainwin/weekview.h"
#include "schedule/schedulefile.h"
#include "schedule/schedulelist.h"
#include "settings/settings.h"
#include "state/mainstate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void run(qsizetype n, const QString &dir)
{
    Settings settings;
    FakeServices fakes(DateTime{Date::fromYmd(2005, 6, 15), 10, 0, 0});
    MainState state(settings, fakes.services());
    bench::fillSample(state.List2, n);

    const QString path = dir + QStringLiteral("/week%1.txt").arg(n);
    bench::writeFile(path, scheduleFileData(state.List2, true));
    const QByteArray pathBytes = QFile::encodeName(path);
    std::vector<char> buf;
    std::vector<double> raw;
    for (int r = 0; r < 5; ++r)
        raw.push_back(bench::elapsedMs([&] { bench::plainRead(pathBytes.constData(), buf); }));
    const double baseline = bench::median(raw);

    WeekForm form;
    WeekView week(form, state);
    LastYearPanel last(form, state);
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    state.Label6 = Date::fromYmd(2005, 1, 1).toText();
    QCoreApplication::processEvents();

    // Alternate between weeks so that every assignment is a new week start.
    std::vector<double> rebuild;
    qsizetype shown = 0;
    const Date from = Date::fromYmd(2005, 6, 12);
    for (int r = 0; r < 200; ++r) {
        const QByteArray start = from.addDays(7 * (r % 8)).toText();
        QElapsedTimer t;
        t.start();
        state.Label5 = start;
        rebuild.push_back(double(t.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
        if (r == 0) {
            for (int i = 0; i < 14; ++i)
                shown += form.control<QListWidget>("List1", i)->count();
        }
    }
    const double med = bench::median(rebuild);
    const double worst = *std::max_element(rebuild.begin(), rebuild.end());
    std::printf("%9lld entries  %lld lines shown in the first rebuild\n", (long long)n,
                (long long)shown);
    std::printf("  baseline read(2)    %9.3f ms (baseline)\n", baseline);
    std::printf("  week view rebuild   %9.4f ms median, %.4f ms worst  %7.5fx baseline "
                "(target < 5 ms, median) %s\n",
                med, worst, med / baseline, bench::mark(med < 5));
}

} // namespace

int main(int argc, char **argv)
{
    const auto app = bench::widgetApplication(argc, argv);
    return bench::runSizes(argc, argv, run);
}
