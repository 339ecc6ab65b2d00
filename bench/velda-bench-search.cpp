// velda-bench-search: times the search panel over schedules of 1 000 to 1 000 000 entries
// read from a schedule file, offscreen, from a change of a criterion until the result list is
// filled, its last line selected and the view laid out and painted; as a ratio against the plain
// substring scan of the same schedule in the same run (every entry string tested with
// QByteArrayView::contains). Typing into the sub item box is timed per key, as the input method
// commits each character.

#include "benchcommon.h"
#include "benchwidgets.h"

#include "fakes/fakeservices.h"

#include "forms/fonts.h"
#include "forms/weekform.h"
#include "schedule/schedulefile.h"
#include "search/searchpanel.h"
#include "settings/settings.h"
#include "state/mainstate.h"
#include "state/panelslots.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Where the scan's count goes, so that the compiler keeps the scan (contains() is pure).
volatile qsizetype scanSink = 0;

// The plain scan: how many entries hold sub anywhere.
void plainScan(const ScheduleList &list, QByteArrayView sub)
{
    qsizetype found = 0;
    for (qsizetype i = 0; i < list.size(); ++i)
        found += list.at(i).contains(sub) ? 1 : 0;
    scanSink = found;
}

struct Bench
{
    Settings settings;
    FakeServices fakes{DateTime{Date::fromYmd(2024, 5, 2), 10, 0, 0}};
    FakePrompter &prompter = fakes.prompter;
    FakeClock &clock = fakes.clock;
    MainState state{settings, fakes.services()};
    WeekForm form;
    SearchPanel panel{form, state};

    QComboBox *box(int k) { return form.need<QComboBox>(QStringLiteral("serCombo%1").arg(k)); }
    QAbstractItemView *results() { return form.need<QAbstractItemView>("serList1"); }

    // Until the list shows the result: search, fill, select, lay out and paint.
    double timed(const std::function<void()> &change)
    {
        return bench::elapsedMs([&] {
            change();
            results()->viewport()->repaint();
            QCoreApplication::processEvents();
        });
    }
    void pick(int k, const QByteArray &bytes)
    {
        const int i = box(k)->findData(bytes);
        box(k)->setCurrentIndex(i);
        emit box(k)->activated(i);
    }
    void clearAll()
    {
        pick(1, QByteArray());
        pick(3, QByteArray());
        box(2)->lineEdit()->clear();
        emit box(2)->lineEdit()->textEdited(QString());
    }
    void commit(const QString &text)
    {
        QInputMethodEvent e;
        e.setCommitString(text);
        QCoreApplication::sendEvent(box(2)->lineEdit(), &e);
    }
};

void run(qsizetype n, const QString &dir)
{
    Bench b;
    // Loaded from its file as the program loads it, so the entries lie in memory in the order
    // of the list.
    {
        ScheduleList sample;
        bench::fillSample(sample, n);
        const QString path = dir + QStringLiteral("/search%1.txt").arg(n);
        bench::writeFile(path, scheduleFileData(sample, true));
        ReadScheduleFile(path, b.state.List2);
    }
    b.form.setAttribute(Qt::WA_DontShowOnScreen);
    b.form.show();
    b.state.prepareSearchPanel();
    panelslot::openRight(b.form, sidepanel::search);
    b.state.fillSearchItemBoxes({bench::sjis("会議"), bench::sjis("出張")},
                                {bench::sjis("打合せ"), bench::sjis("東京")});
    QCoreApplication::processEvents();

    std::printf("%9lld entries\n", (long long)n);
    struct Case
    {
        const char *name;
        QByteArray item, sub, year, scanFor;
    };
    const QList<Case> cases = {
        {"item 会議", bench::sjis("会議"), {}, {}, bench::sjis("会議")},
        {"sub item 打合せ", {}, bench::sjis("打合せ"), {}, bench::sjis("打合せ")},
        {"sub item 東京, year 2024", {}, bench::sjis("東京"), "2024", bench::sjis("東京")},
        {"year 2024", {}, {}, "2024", "2024"},
        {"sub item blank: every entry", {}, " ", {}, " "},
    };
    for (const Case &c : cases) {
        std::vector<double> scan, panel;
        qsizetype lines = 0;
        for (int r = 0; r < 5; ++r) {
            scan.push_back(bench::elapsedMs([&] { plainScan(b.state.List2, c.scanFor); }));
            b.clearAll();
            if (!c.year.isEmpty())
                b.pick(3, c.year);
            if (!c.sub.isEmpty())
                b.box(2)->setEditText(QString::fromLatin1(""));
            panel.push_back(b.timed([&] {
                if (!c.item.isEmpty())
                    b.pick(1, c.item);
                else if (!c.sub.isEmpty())
                    b.commit(cp932::toUnicode(c.sub));
                else
                    b.pick(3, c.year);
            }));
            lines = b.panel.results().rowCount();
        }
        const double base = bench::median(scan);
        const double med = bench::median(panel);
        std::printf("  %-30s %8lld lines  plain scan %8.2f ms  panel %8.2f ms  %6.2fx scan "
                    "(target < 100 ms) %s\n",
                    c.name, (long long)lines, base, med, med / base, bench::mark(med < 100));
    }

    // Typing "営業部と" one character at a time, five times: each key's median, the worst key
    // against the scan for its text so far.
    const QString typed = QStringLiteral("営業部と");
    std::vector<std::vector<double>> keys(size_t(typed.size()));
    for (int r = 0; r < 5; ++r) {
        b.clearAll();
        for (qsizetype k = 0; k < typed.size(); ++k)
            keys[size_t(k)].push_back(b.timed([&] { b.commit(typed.mid(k, 1)); }));
    }
    double worst = 0, worstBase = 1;
    qsizetype worstKey = 0;
    for (qsizetype k = 0; k < typed.size(); ++k) {
        const double med = bench::median(keys[size_t(k)]);
        if (med > worst) {
            worst = med;
            worstKey = k;
            const QByteArray sub = bench::sjis(typed.left(k + 1).toUtf8().constData());
            std::vector<double> scan;
            for (int r = 0; r < 5; ++r)
                scan.push_back(bench::elapsedMs([&] { plainScan(b.state.List2, sub); }));
            worstBase = bench::median(scan);
        }
    }
    std::printf("  typing %s, worst key (%s)  %8.2f ms  %6.2fx scan "
                "(target: the result list filled in < 100 ms) %s\n",
                qPrintable(typed), qPrintable(typed.left(worstKey + 1)), worst, worst / worstBase,
                bench::mark(worst < 100));
}

} // namespace

int main(int argc, char **argv)
{
    const auto app = bench::widgetApplication(argc, argv);
    return bench::runSizes(argc, argv, run);
}
