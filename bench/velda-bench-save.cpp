// velda-bench-save: the save after an edit in the real main window (offscreen), at 1 000 000
// and 5 000 000 entries: the longest stretch in which the window paints nothing while the
// save runs, against the longest between two frames of the same window at rest in the same
// run, and the program's resident memory after the save against before it; the median of
// five runs, each in a window of its own.
//
// The window is asked to repaint every few milliseconds, as an animation or a moved window
// would; every frame it paints is timed. The save is the autosave after one edit.
//
// velda-bench-save [N]   at N entries (default 1 000 000 and 5 000 000)
// VELDA_BENCH_DEBUG=1    also lists every stretch over 8 ms without a frame

#include "benchcommon.h"
#include "benchwidgets.h"

#include "app/mainsession.h"
#include "categories/categorytable.h"
#include "fakes/fakeservices.h"
#include "forms/weekform.h"
#include "mainwin/mainwindow.h"
#include "schedule/scheduleentry.h"
#include "schedule/schedulefile.h"
#include "settings/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr double MaxUnpaintedMs = 20;
constexpr double MaxMemoryAfterSave = 1.1;
constexpr int Runs = 5;

// Resident memory of the process now, in kB.
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &l : f.readAll().split('\n')) {
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Times every frame the window paints.
class FrameClock : public QObject
{
public:
    explicit FrameClock(QWidget &w)
        : m_widget(w)
    {
        m_clock.start();
        w.installEventFilter(this);
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, &w, [&w] { w.update(); });
        m_tick.start(4);
    }
    double now() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    // The longest time between two frames that overlaps [from, to].
    double longestGap(double from, double to) const
    {
        double longest = 0;
        for (size_t i = 1; i < m_frames.size(); ++i) {
            if (m_frames[i] >= from && m_frames[i - 1] <= to)
                longest = std::max(longest, m_frames[i] - m_frames[i - 1]);
        }
        return longest;
    }
    size_t frames() const { return m_frames.size(); }
    void dump(double from, double to) const
    {
        for (size_t i = 1; i < m_frames.size(); ++i) {
            if (m_frames[i] >= from && m_frames[i - 1] <= to && m_frames[i] - m_frames[i - 1] > 8)
                std::printf("    gap %.1f ms at %.1f ms into the save\n",
                            m_frames[i] - m_frames[i - 1], m_frames[i - 1] - from);
        }
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == &m_widget && e->type() == QEvent::Paint)
            m_frames.push_back(now());
        return false;
    }

private:
    QWidget &m_widget;
    QElapsedTimer m_clock;
    QTimer m_tick;
    std::vector<double> m_frames;
};

// Runs the event loop for ms milliseconds.
void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Until a save written on a thread of its own is done (a save on the window's thread is done
// when autoSave returns).
template<typename Files> void waitForTheSave(Files &files)
{
    if constexpr (requires { files.saveUnderWay(); }) {
        while (files.saveUnderWay())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

struct SaveRun
{
    double unpainted = 0; // during the save
    double atRest = 0;    // the same window, no save
    double saveMs = 0;
    long before = 0, after = 0;
};

SaveRun saveOnce(const QString &path)
{
    Settings settings;
    settings.DATAFILE = QFile::encodeName(path);
    settings.CATEGORYFILE.clear();
    FakeServices fakes(DateTime{Date::fromYmd(2005, 6, 15), 10, 0, 0});
    CategoryTable categories;
    MainSession session(settings, fakes.services(), categories);
    session.form().show();
    FrameClock frames(session.form());
    spin(300);
    SaveRun r;
    const double restFrom = frames.now();
    spin(300);
    r.atRest = frames.longestGap(restFrom, frames.now());

    session.state().List2.insert(
        MakeEntry("2005/06/15", bench::sjis("会議"), bench::sjis("PM3:05 追加")));
    spin(100);
    r.before = residentKb();
    double started = 0, done = 0;
    QTimer::singleShot(0, [&] {
        started = frames.now();
        session.window().files().autoSave();
        if (qEnvironmentVariableIsSet("VELDA_BENCH_DEBUG"))
            std::printf("    autoSave returned after %.1f ms\n", frames.now() - started);
    });
    while (started == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    waitForTheSave(session.window().files());
    done = frames.now();
    spin(100);
    r.unpainted = frames.longestGap(started, done);
    if (qEnvironmentVariableIsSet("VELDA_BENCH_DEBUG"))
        frames.dump(started, done);
    r.saveMs = done - started;
    spin(200);
    r.after = residentKb();
    if (frames.frames() < 20)
        qFatal("the window painted too few frames to time");
    return r;
}

void run(qsizetype n, const QString &dir)
{
    const QString path = dir + QStringLiteral("/save%1.txt").arg(n);
    {
        ScheduleList list;
        bench::fillSample(list, n);
        bench::writeFile(path, scheduleFileData(list, true));
    }
    std::vector<double> unpainted, atRest, saveMs, memory;
    long before = 0, after = 0;
    for (int i = 0; i < Runs; ++i) {
        const SaveRun r = saveOnce(path);
        unpainted.push_back(r.unpainted);
        atRest.push_back(r.atRest);
        saveMs.push_back(r.saveMs);
        memory.push_back(double(r.after) / double(r.before));
        before = std::max(before, r.before);
        after = std::max(after, r.after);
    }
    const double gap = bench::median(unpainted);
    const double rest = bench::median(atRest);
    const double grown = bench::median(memory);
    std::printf("%9lld entries, file %.1f MB; the autosave after one edit, median of %d runs\n",
                (long long)n, QFileInfo(path).size() / 1e6, Runs);
    std::printf("  longest unpainted, at rest  %8.1f ms  (baseline; worst run %.1f ms)\n", rest,
                *std::max_element(atRest.begin(), atRest.end()));
    std::printf("  longest unpainted, saving   %8.1f ms  %6.2fx at rest  (target <= %.0f ms) %s; "
                "worst run %.1f ms\n",
                gap, gap / std::max(rest, 1e-3), MaxUnpaintedMs, bench::mark(gap <= MaxUnpaintedMs),
                *std::max_element(unpainted.begin(), unpainted.end()));
    std::printf(
        "  the save, start to written  %8.1f ms (no target: the window is free meanwhile)\n",
        bench::median(saveMs));
    std::printf("  resident memory after save  %8.2fx before (target <= %.1fx) %s; largest %.1f MB "
                "before, %.1f MB after\n",
                grown, MaxMemoryAfterSave, bench::mark(grown <= MaxMemoryAfterSave), before / 1e3,
                after / 1e3);
}

} // namespace

int main(int argc, char **argv)
{
    const auto app = bench::widgetApplication(argc, argv);
    if (argc == 1) {
        QTemporaryDir dir;
        for (const qsizetype n : {qsizetype(1000000), qsizetype(5000000)})
            run(n, dir.path());
        return 0;
    }
    return bench::runSizes(argc, argv, run);
}
