// The week view on the real program: faults that only a real display, a real window system
// and a real hand on the mouse show.
#include "fakes/testsuite.h"
#include "fakes/xsession.h"
#include "forms/weekform.h"
#include "state/panelslots.h"

#include <QDate>
#include <QDir>
#include <QPoint>
#include <QRect>

namespace {

QByteArray ymd(QDate d)
{
    return d.toString(QStringLiteral("yyyy/MM/dd")).toLatin1();
}

QDate weekStart(QDate d)
{
    return d.addDays(-(d.dayOfWeek() % 7));
}

// The first line of a day list List1(k), 200 twips high.
QRect firstLine(const XSession &x, int k)
{
    return QRect(x.at(forms::indexed("List1", k), {0, 0}), QSize(3420, 200));
}

// The program with this schedule and these extra settings lines, its window at the top left.
bool startProgram(XSession &x, const QByteArray &schedule, const QByteArray &extraSettings = {})
{
    x.setLayout(WeekForm::layout());
    return x.startProgram("startsmall=Note Style\r\nTop=0\r\nLeft=0\r\nDATAFILE=velda.txt\r\n" +
                              extraSettings,
                          {{"velda.txt", schedule}});
}

// libfaketime, which makes the program see another date; empty when it is not installed.
QString fakeTimeLibrary()
{
    const QStringList found = QDir("/usr/lib").entryList({"*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &dir : found) {
        const QString lib = "/usr/lib/" + dir + "/faketime/libfaketime.so.1";
        if (QFile::exists(lib))
            return lib;
    }
    return {};
}

// How a day heading's number is drawn: 'R' when some of its pixels are red, else 'B' when some
// are blue, else 'K' when some are black; '?' when none are (or the window could not be read).
char headingInk(const XSession &x, const QString &window, int k)
{
    const QRect r = x.form().rect(forms::indexed("Label1", k)); // the heading, in twips
    const QList<quint32> pixels =
        x.pixelsOf(window, QRect(r.x() / 15, r.y() / 15, r.width() / 15, r.height() / 15));
    bool red = false, blue = false, black = false;
    for (const quint32 p : pixels) {
        const int r = p >> 16 & 0xff, g = p >> 8 & 0xff, b = p & 0xff;
        red = red || (r > 200 && g < 60 && b < 60);
        blue = blue || (b > 100 && r < 60 && g < 60);
        black = black || (r < 60 && g < 60 && b < 60);
    }
    return red ? 'R' : blue ? 'B' : black ? 'K' : '?';
}

} // namespace

class WeekEndToEndTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!XSession::toolsPresent())
            QSKIP("Xvfb and xdotool are needed");
    }

    // A drag that reaches the window's background in many small steps, as a hand drags,
    // crossing the week-view panel on its way, deletes after the question; a drop on the
    // panel itself deletes nothing.
    void steppedDragToTheBackground_data()
    {
        QTest::addColumn<QPoint>("target");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("gap between the tabs") << QPoint(4635, 120) << true;
        QTest::newRow("right margin") << QPoint(9300, 3000) << true;
        QTest::newRow("left margin between two month tabs") << QPoint(100, 840) << true;
        QTest::newRow("week-view panel between the columns") << QPoint(195 + 4400, 3240) << false;
    }
    void steppedDragToTheBackground()
    {
        QFETCH(QPoint, target);
        QFETCH(bool, deletes);
        const QByteArray sunday = ymd(weekStart(QDate::currentDate()));
        XSession x;
        QVERIFY(x.startServer());
        QVERIFY(startProgram(x, "\"" + sunday + "\",\"a       \",\"first entry\"\r\n\"" + sunday +
                                    "\",\"a       \",\"second entry\"\r\n"));
        const QString window = x.waitForMainWindow();
        QVERIFY(!window.isEmpty());
        // Sunday's list shows its first entry: the window is laid out and filled.
        QVERIFY(x.waitForInk(window, firstLine(x, 0)));
        QVERIFY(x.drag(x.at("List1(0)", {700, 100}), target, 30));
        // A drop that deletes asks at once; one that does not is given a while to ask anyway.
        const QString question = x.waitForWindow("スケジュールの削除", deletes ? 10000 : 1500);
        QCOMPARE(!question.isEmpty(), deletes);
        if (deletes) {
            QVERIFY(x.keyTo("スケジュールの削除", "y"));
            QVERIFY(
                QTest::qWaitFor([&] { return x.window("スケジュールの削除").isEmpty(); }, 5000));
        }
        QVERIFY(x.closeProgram());
        const QByteArray saved = x.readFile("velda.txt");
        QCOMPARE(saved.contains("first entry"), !deletes);
        QVERIFY(saved.contains("second entry"));
    }

    // A click on ">" at once after the window appears moves the view a week on for good: an
    // entry added on the Sunday heading afterwards is dated a week from this Sunday.
    void firstClickAfterTheWindowAppears()
    {
        const QTime now = QTime::currentTime();
        if (now > QTime(23, 59, 30))
            QSKIP("too close to midnight");
        QByteArray schedule;
        const QDate start = weekStart(QDate::currentDate());
        for (int d = -200; d < 200; ++d)
            schedule += "\"" + ymd(start.addDays(d)) + "\",\"a       \",\"entry\"\r\n";
        XSession x;
        QVERIFY(x.startServer());
        QVERIFY(startProgram(x, schedule));
        QVERIFY(!x.waitForMainWindow().isEmpty());
        QVERIFY(x.click("Label16(2)")); // ">"
        // Past the program's first clock tick, which comes from its own timer a second after
        // the window: the real time is what this test is about.
        QTest::qWait(1500);
        // The events are taken in the order they were sent: each click lands after the work of
        // the one before. The Sunday heading opens the input panel in the right slot: the item
        // box, the text, then register.
        QVERIFY(x.click("Label1(0)"));
        x.opened(sidepanel::input, {panelslot::rightSlot, panelslot::top});
        QVERIFY(x.click("inpCombo2"));
        QVERIFY(x.type("E2E"));
        QVERIFY(x.click("inpText1"));
        QVERIFY(x.type("moved"));
        QVERIFY(x.click("inpcommand3"));
        QVERIFY(x.closeProgram());
        const QByteArray saved = x.readFile("velda.txt");
        const QByteArray expected = "\"" + ymd(start.addDays(7)) + "\",\"E2E\",\"moved\"";
        QByteArray added;
        for (const QByteArray &line : saved.split('\n'))
            added += line.contains("E2E") ? line : QByteArray();
        QVERIFY2(saved.contains(expected), added.constData());
    }

    // Minimized, the window's caption is the title of the settings, also when that is empty.
    // On Monday 2026/12/21 the program opens on the week of Sunday 12/20: 12/23, the emperor's
    // birthday until 2018, is an ordinary day; 1/1 of the next year in the second week is red.
    void holidaysOfEachYearShown()
    {
        const QString lib = fakeTimeLibrary();
        if (lib.isEmpty())
            QSKIP("libfaketime is needed");
        XSession x;
        QVERIFY(x.startServer());
        // Only the program sees the date: the X server is already running.
        qputenv("LD_PRELOAD", lib.toLocal8Bit());
        qputenv("FAKETIME", "@2026-12-21 09:00:00");
        qputenv("FAKETIME_DONT_FAKE_MONOTONIC", "1");
        // A program built with the address sanitizer wants its runtime first; the preloaded
        // clock comes before it and is harmless to it.
        const QByteArray asanOptions = qgetenv("ASAN_OPTIONS");
        qputenv("ASAN_OPTIONS",
                asanOptions + (asanOptions.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
        const bool started = startProgram(x, {});
        qunsetenv("LD_PRELOAD");
        qunsetenv("FAKETIME");
        qunsetenv("FAKETIME_DONT_FAKE_MONOTONIC");
        if (asanOptions.isEmpty())
            qunsetenv("ASAN_OPTIONS");
        else
            qputenv("ASAN_OPTIONS", asanOptions);
        QVERIFY(started);
        QVERIFY(x.placeMainWindow());
        const QString window = x.waitForMainWindow();
        QVERIFY(QTest::qWaitFor([&] { return headingInk(x, window, 12) == 'R'; }, 10000));
        QString inks;
        for (int k = 0; k < 14; ++k)
            inks += QChar(headingInk(x, window, k));
        // Sundays red, Saturdays blue; 12/23 (slot 3) black, 1/1 (slot 12) red.
        QCOMPARE(inks.at(3), QChar('K'));
        QCOMPARE(inks.at(12), QChar('R'));
        QCOMPARE(inks, QString("RKKKKKBRKKKKRB"));
        QVERIFY(x.closeProgram());
    }

    void minimizedCaptionIsTheSettingsTitle_data()
    {
        QTest::addColumn<QByteArray>("title");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a title") << QByteArray("Memo");
    }
    void minimizedCaptionIsTheSettingsTitle()
    {
        QFETCH(QByteArray, title);
        XSession x;
        QVERIFY(x.startServer());
        QVERIFY(x.startWindowManager());
        QVERIFY(startProgram(x, {}, "VELDATITLE=" + title + "\r\n"));
        const QString window = x.waitForWindow("^VELDA  \\[", 20000);
        QVERIFY(!window.isEmpty());
        // The window manager has taken the window in once it gives it a frame, and the program
        // is done with its start once the window shows the week (its first paint, which waits
        // for the fonts, can take seconds on a loaded machine).
        QVERIFY(QTest::qWaitFor(
            [&] {
                return x.run("xprop", {"-id", window, "_NET_FRAME_EXTENTS"}).contains("=");
            },
            10000));
        QVERIFY(x.waitForInk(window, x.form().rect("Label1(0)")));
        QCOMPARE(x.xdotool({"windowminimize", window}), 0);
        // The window's own name, as a task bar shows it: the value of a line such as
        // _NET_WM_NAME(UTF8_STRING) = "VELDA  [velda.txt]" (nothing after "=" when empty).
        auto name = [&](const char *property) {
            const QByteArray line = x.run("xprop", {"-id", window, property}).trimmed();
            const qsizetype at = line.indexOf(" =");
            QByteArray value = at < 0 ? line : line.mid(at + 2).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1).chopped(1);
            return value;
        };
        QVERIFY(QTest::qWaitFor([&] { return !name("_NET_WM_NAME").startsWith("VELDA"); }, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(name("_NET_WM_NAME"), title, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(name("WM_NAME"), title, 10000);
    }
};

VELDA_REGISTER_TEST(WeekEndToEndTest)
VELDA_TEST_MAIN(QCoreApplication)
#include "tst_e2e_week.moc"
