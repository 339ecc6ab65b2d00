/*
 * Drives the small clock window through its public calls and real mouse events, with the clock,
 * the prompter and the sound player replaced by fakes. Each test builds a fixture, hands entries
 * to open() and then either clicks or moves the fake clock and calls ClockTick() itself, so time
 * passes only when a test says so. The results are read back from the form's controls, the
 * settings and what the fakes recorded. The order matters: settings that affect the opening are
 * set before open(), and ticks come after it.
 */
#include "base/cp932.h"
#include "clock/reminder.h"
#include "clock/smallclockwindow.h"
#include "fakes/fakeservices.h"
#include "fakes/testsuite.h"
#include "forms/formlabel.h"
#include "forms/panel3d.h"
#include "forms/smallform.h"
#include "forms/twips.h"
#include "state/mainstate.h"

#include <QListWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

// At 15 twips to a pixel, 315 / 15 = 21 and 1485 / 15 = 99.
constexpr int CollapsedPx = 21; // 315 twips
constexpr int ExpandedPx = 99;  // 1485 twips

struct SmallFixture : FakeServices
{
    // Three seconds before the minute changes, so a first advance of 6 seconds lands in 14:55.
    SmallFixture()
        : FakeServices(DateTime{Date::fromYmd(2024, 5, 2), 14, 54, 57})
    {}
    // Member order counts: the window is built from settings and bundle, so both stand before it,
    // and it is destroyed ahead of them. It works on this very settings object, as tests change it
    // after construction and read back what open() wrote.
    Settings settings;
    Services bundle = services();
    SmallClockWindow window{settings, bundle};

    SmallForm &form() { return *window.form(); }
    QListWidget &list() { return *form().control<QListWidget>("List1"); }
    FormLabel &label(const char *name) { return *form().control<FormLabel>(name); }
    QStringList items()
    {
        QStringList texts;
        for (int i = 0; i < list().count(); ++i)
            texts << list().item(i)->text();
        return texts;
    }
};

// Deliberately out of order and with one entry already marked "OK..". The first is unmarked, so
// mid(0, 1) gives a list with a single open entry.
QList<QByteArray> threeEntries()
{
    return {"PM3:00 b", "OK.. AM9:00 a", "AM10:30 c"};
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data". Every run
// builds its own fixture, so no list, clock or setting carries over.
class SmallClockTest : public QObject
{
    Q_OBJECT
private slots:
    void opening_data();
    void opening();
    void listIsSortedWithMarks();
    void clickOnTitleCollapsesAndExpands();
    void doubleClickReturns_data();
    void doubleClickReturns();
    void tickWritesClockAndAnnounces();
    void tickInsideOpenMessageAnnouncesNothing();
    void dragByTitleMovesWithoutToggling();
};

void SmallClockTest::opening_data()
{
    QTest::addColumn<QByteArray>("position");
    QTest::addColumn<bool>("atStartUp");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("atLeft");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<QString>("count");

    // Only the exact text "left" puts the form at the left; "LEFT" and an empty value go right. It
    // opens expanded only when both conditions hold: start-up and at least one entry. The count
    // includes marked entries and is blank, not "0", for an empty list.
    QTest::newRow("left, from main window")
        << QByteArray("left") << false << 3 << true << false << "3";
    QTest::newRow("right") << QByteArray("right") << false << 3 << false << false << "3";
    QTest::newRow("other text") << QByteArray("LEFT") << false << 1 << false << false << "1";
    QTest::newRow("empty") << QByteArray() << false << 1 << false << false << "1";
    QTest::newRow("start-up with entries")
        << QByteArray("left") << true << 3 << true << true << "3";
    QTest::newRow("start-up without entries")
        << QByteArray("left") << true << 0 << true << false << "";
    QTest::newRow("main window without entries")
        << QByteArray("right") << false << 0 << false << false << "";
}

void SmallClockTest::opening()
{
    QFETCH(QByteArray, position);
    QFETCH(bool, atStartUp);
    QFETCH(int, entries);
    QFETCH(bool, atLeft);
    QFETCH(bool, expanded);
    QFETCH(QString, count);

    SmallFixture f;
    f.settings.SmallPosition = position;
    f.window.open(threeEntries().mid(0, entries), atStartUp);

    const QRect screen = f.form().screen()->geometry();
    QCOMPARE(f.form().width(), forms::twipsToPx(3375));
    // QRect::right() is the last column inside the rectangle, hence the + 1 before the width is
    // taken off: on a screen 1280 wide starting at 0, a form 225 wide stands at 1279 + 1 - 225 =
    // 1055.
    QCOMPARE(f.form().pos(), QPoint(atLeft ? screen.left() : screen.right() + 1 - f.form().width(),
                                    screen.top() + forms::twipsToPx(10)));
    QCOMPARE(f.form().height(), expanded ? ExpandedPx : CollapsedPx);
    QCOMPARE(f.window.isExpanded(), expanded);
    QCOMPARE(f.label("Label4").caption(), count);
    QCOMPARE(f.label("Label4").geometry().right() + 1, forms::twipsToPx(3390 - 120));
    QCOMPARE(f.form().control<Panel3D>("Panel3D1")->caption(),
             cp932::toUnicode(clocktext::smallDateLine(f.clock.now())));
    QCOMPARE(f.list().count(), entries);
    QVERIFY(f.form().isVisible());
    QCOMPARE(f.settings.smallClockMode, 1);
}

void SmallClockTest::listIsSortedWithMarks()
{
    SmallFixture f;
    f.window.open(threeEntries() << "am8:00 lower" << cp932::fromUnicode("PM1:00 会議").value(),
                  false);
    // The order is that of the text without regard to case, not of the time: "AM10:30" precedes
    // "am8:00" because '1' sorts before '8', and a marked entry sorts under its "OK..".
    QCOMPARE(f.items(), (QStringList{"AM10:30 c", "am8:00 lower", "OK.. AM9:00 a", "PM1:00 会議",
                                     "PM3:00 b"}));
}

void SmallClockTest::clickOnTitleCollapsesAndExpands()
{
    SmallFixture f;
    f.window.open(threeEntries(), false);
    QCOMPARE(f.form().height(), CollapsedPx);
    QTest::mouseClick(&f.label("Label3"), Qt::LeftButton);
    QCOMPARE(f.form().height(), ExpandedPx);
    QTest::mouseClick(&f.label("Label3"), Qt::LeftButton);
    QCOMPARE(f.form().height(), CollapsedPx);
}

void SmallClockTest::doubleClickReturns_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("title") << "Label3";
    QTest::newRow("list item") << "item";
    QTest::newRow("empty part of the list") << "empty";
}

void SmallClockTest::doubleClickReturns()
{
    QFETCH(QString, where);

    auto f = std::make_unique<SmallFixture>();
    // Opened as at start-up with one entry, so the list is expanded and has free space below its
    // only row to click on.
    f->window.open(threeEntries().mid(0, 1), true);
    // The caller destroys the window as soon as it is asked to.
    bool waiting = false;
    int requests = 0;
    connect(&f->window, &SmallClockWindow::returnRequested, this, [&] {
        ++requests;
        // The wait cursor has to be read before the reset, since it must be gone once the window
        // is destroyed.
        waiting = QGuiApplication::overrideCursor() &&
                  QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        f.reset();
    });

    if (where == "Label3") {
        QTest::mouseDClick(&f->label("Label3"), Qt::LeftButton);
    } else {
        QWidget *viewport = f->list().viewport();
        // Three pixels above the bottom edge, below the single row.
        const QPoint at = where == "item" ? f->list().visualItemRect(f->list().item(0)).center()
                                          : QPoint(viewport->width() / 2, viewport->height() - 3);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    }
    // The request may come during the double click or later from the event loop; both pass. From
    // here on f is null and must not be used.
    QTRY_COMPARE(requests, 1);
    QVERIFY(!f);
    QVERIFY(waiting);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void SmallClockTest::tickWritesClockAndAnnounces()
{
    SmallFixture f;
    f.settings.alarmfile = "alarm.wav";
    f.settings.clockfile = "chime.wav";
    const QByteArray meeting = cp932::fromUnicode("PM3:00 会議").value();
    f.window.open({"PM3:00 a", meeting, "AM11:00 z"}, true);
    // Taken after open(), so it is in sorted order: "AM11:00 z" at 0, the two PM3:00 entries at 1
    // and 2.
    QStringList before = f.items();

    f.window.ClockTick(); // 14:54:57
    QVERIFY(f.prompter.messages.isEmpty());
    QCOMPARE(f.label("Label1").caption(), "PM2:54");
    // Label2 runs five minutes ahead of Label1. An entry is due when its time equals this text, so
    // at PM2:59 nothing is announced yet.
    QCOMPARE(f.label("Label2").caption(), "PM2:59");

    f.clock.advance(6);
    f.window.ClockTick(); // 14:55:03
    QCOMPARE(f.form().control<Panel3D>("Panel3D1")->caption(),
             cp932::toUnicode(clocktext::smallDateLine(f.clock.now())));
    QCOMPARE(f.label("Label2").caption(), "PM3:00");
    // Two entries are due at PM3:00, but one tick announces just one; the other waits for the next
    // tick.
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(f.prompter.messages.at(0).text, "予定があります｡５分前です｡\nPM3:00 a");
    // Marked in place: the list keeps its order.
    before[1] = "OK.. PM3:00 a";
    QCOMPARE(f.items(), before);

    f.clock.advance(6);
    // 14:55:09, still the same minute, so the second entry is still due. The first is skipped
    // because of its mark.
    f.window.ClockTick();
    before[2] = "OK.. PM3:00 会議";
    QCOMPARE(f.items(), before);
    QCOMPARE(f.sound.played, (QStringList{"alarm.wav", "alarm.wav"}));

    // The change of the clock text to a full hour chimes, once.
    f.clock.set(2024, 5, 2, 15, 59, 58);
    f.window.ClockTick();
    f.clock.advance(6);
    // 16:00:04: the text goes from PM3:59 to PM4:00 and chimes. The tick after it, at 16:00:10,
    // finds the text unchanged and stays silent.
    f.window.ClockTick();
    f.clock.advance(6);
    f.window.ClockTick();
    QCOMPARE(f.sound.played, (QStringList{"alarm.wav", "alarm.wav", "chime.wav"}));
}

void SmallClockTest::tickInsideOpenMessageAnnouncesNothing()
{
    SmallFixture f;
    f.window.open({"PM3:00 a", "PM3:00 b"}, true);
    f.clock.set(2024, 5, 2, 14, 55, 0);
    // Runs while the first message is still open, as timer ticks would. The three ticks reach
    // 14:55:18, so "PM3:00 b" is due throughout and would show up as a second message if a nested
    // tick announced it.
    f.prompter.whileMessageOpen = [&] {
        for (int i = 0; i < 3; ++i) {
            f.clock.advance(6);
            f.window.ClockTick();
        }
        QCOMPARE(f.label("Label1").caption(), "PM2:55"); // the clock goes on meanwhile
    };
    f.window.ClockTick();
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(f.items(), (QStringList{"OK.. PM3:00 a", "PM3:00 b"}));
}

void SmallClockTest::dragByTitleMovesWithoutToggling()
{
    SmallFixture f;
    f.settings.SmallPosition = "left";
    f.window.open(threeEntries(), false);
    // The starting position is read only once the window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&f.form()));
    const QPoint start = f.form().pos();
    FormLabel &title = f.label("Label3");
    QTest::mousePress(&title, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseMove(&title, QPoint(60, 30));
    QTest::mouseRelease(&title, Qt::LeftButton, {}, QPoint(60, 30));
    // The points are relative to the label: (60, 30) - (20, 10) = (40, 20). The release must add
    // no further movement, nor count as the click that would expand the form.
    QCOMPARE(f.form().pos(), start + QPoint(40, 20));
    QCOMPARE(f.form().height(), CollapsedPx);
}

VELDA_REGISTER_TEST(SmallClockTest)
#include "tst_smallclock.moc"
