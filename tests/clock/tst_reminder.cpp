/*
 * Tests Reminder directly, with fakes for the clock, prompter, sound and notifier. Each test fills
 * the list, moves the clock and calls tick, which turns the time plus the lead (beforetime) into a
 * 12-hour text and lets CheckReminder look for an entry starting with it. An announced entry gets
 * the prefix "OK.. ", and that changed line is what keeps it from coming again. Further tests
 * cover ticks arriving inside an open message, jumps of the clock or the lead, the hourly chime
 * and where sound files are looked for.
 */
#include "base/cp932.h"
#include "clock/bytelinelist.h"
#include "clock/reminder.h"
#include "fakes/fakeclock.h"
#include "fakes/fakenotifier.h"
#include "fakes/fakeprompter.h"
#include "fakes/fakesoundplayer.h"
#include "fakes/testsuite.h"
#include "fakes/testtext.h"
#include "settings/settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One reminder with its list, as a clock window holds them.
struct Fixture
{
    Settings settings;
    FakePrompter prompter;
    FakeSoundPlayer sound;
    FakeClock clock;
    QList<QByteArray> lines;
    // Works on lines itself, not on a copy: tests replace the entries in lines between ticks and
    // read the marks there. It therefore has to be declared after lines.
    ByteLineList list{lines};
    FakeNotifier notifier;
    // Built from the members above, so it stays last; it then also goes first when the fixture is
    // destroyed.
    Reminder reminder{settings, prompter, sound, notifier};

    Fixture()
    {
        settings.alarmfile = "alarm.wav";
        settings.clockfile = "chime.wav";
    }
    // Steps 3 and 4 of a clock tick.
    bool tick()
    {
        // One clock reading serves both the reminder text and the check, so the two cannot belong
        // to different minutes.
        const DateTime now = clock.now();
        // True means that an entry was announced on this tick; false covers both nothing due and a
        // message still open.
        return reminder.CheckReminder(list, reminder.timeText(now), now);
    }
    // The entries shown so far, oldest first. A message is a heading, a line break and the entry,
    // so dropping everything before the first break leaves for example "PM3:00 a".
    QStringList announced() const
    {
        QStringList texts;
        for (const auto &m : prompter.messages)
            texts << m.text.section(QLatin1Char('\n'), 1);
        return texts;
    }
};

} // namespace

class ReminderTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the slot with the _data suffix first and then runs the test once per row; the
    // names must keep matching.
    void dueAtTick_data();
    void dueAtTick();
    void announcementSoundsThenShowsThenMarks();
    void sameTimeLinesComeOnConsecutiveTicks();
    void noSecondAnnouncementWhileMessageIsOpen();
    void minutesSkippedWhileMessageOpenAreCaughtUp();
    void sleptGapAnnouncesEachMissedEntryOnce();
    void clockGoingBackAnnouncesNothingOld();
    void longerLeadTimeAnnouncesWhatItPassed();
    void soundsLieBesideTheSettingsFile();
    void hourlyChime_data();
    void hourlyChime();
};

void ReminderTest::dueAtTick_data()
{
    // The lead is added to the clock and the sum written as 12-hour text: 14:55 plus 5 is PM3:00.
    // A negative lead announces after the event, so 15:05 with -5 is also PM3:00.
    QTest::addColumn<int>("beforetime");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("reminderText");
    QTest::addColumn<bool>("due");

    const QByteArray meeting = sj(QStringLiteral("PM3:00 会議"));
    QTest::newRow("14:55 for PM3:00") << 5 << 14 << 55 << meeting << QByteArray("PM3:00") << true;
    QTest::newRow("14:54 too early") << 5 << 14 << 54 << meeting << QByteArray("PM2:59") << false;
    // The first check of a new reminder looks at its own minute only; an entry of the minute
    // before is not caught up.
    QTest::newRow("14:56 too late") << 5 << 14 << 56 << meeting << QByteArray("PM3:01") << false;
    QTest::newRow("beforetime 10") << 10 << 14 << 50 << meeting << QByteArray("PM3:00") << true;
    QTest::newRow("beforetime 0") << 0 << 15 << 0 << meeting << QByteArray("PM3:00") << true;
    QTest::newRow("beforetime -5") << -5 << 15 << 5 << meeting << QByteArray("PM3:00") << true;
    // The sum wraps round the day: 0:02 less five minutes is 23:57 of the day before, written
    // PM11:57.
    QTest::newRow("beforetime -5 over midnight")
        << -5 << 0 << 2 << QByteArray("PM11:57 x") << QByteArray("PM11:57") << true;
    QTest::newRow("AM10:02 at 9:57")
        << 5 << 9 << 57 << QByteArray("AM10:02 x") << QByteArray("AM10:02") << true;
    QTest::newRow("PM1:01 at 12:56")
        << 5 << 12 << 56 << QByteArray("PM1:01 x") << QByteArray("PM1:01") << true;
    QTest::newRow("PM12:00 at 11:55")
        << 5 << 11 << 55 << QByteArray("PM12:00 x") << QByteArray("PM12:00") << true;
    // The hour after midnight is written as 12, so 0:25 plus 5 gives AM12:30 and an entry typed as
    // AM0:30 cannot match.
    QTest::newRow("AM0:30 never") << 5 << 0 << 25 << QByteArray("AM0:30 x") << QByteArray("AM12:30")
                                  << false;
    // No blank is needed after the time; the entry only has to begin with the reminder text.
    QTest::newRow("AM9:00 text right after the time")
        << 5 << 8 << 55 << sj(QStringLiteral("AM9:00会議")) << QByteArray("AM9:00") << true;
    // The time must start at the first byte, so two blanks before it are enough to prevent a
    // match.
    QTest::newRow("leading blanks")
        << 5 << 8 << 55 << QByteArray("  AM9:00 x") << QByteArray("AM9:00") << false;
    QTest::newRow("line shorter than the time")
        << 5 << 8 << 55 << QByteArray("AM9:0") << QByteArray("AM9:00") << false;
    // The mark moves the time away from the start of the line, which is how an announced entry
    // drops out of later checks.
    QTest::newRow("already marked")
        << 5 << 8 << 55 << QByteArray("OK.. AM9:00 x") << QByteArray("AM9:00") << false;
    QTest::newRow("23:58 gives AM12:03")
        << 5 << 23 << 58 << QByteArray("AM12:03 x") << QByteArray("AM12:03") << true;
}

void ReminderTest::dueAtTick()
{
    QFETCH(int, beforetime);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, reminderText);
    QFETCH(bool, due);

    Fixture f;
    f.settings.beforetime = beforetime;
    // The entry under test comes second, which shows that the search goes past a line that does
    // not match and marks the right one.
    f.lines = {"AM7:00 other", line};
    f.clock.set(2024, 5, 2, hour, minute, 0);
    QCOMPARE(f.reminder.timeText(f.clock.now()), reminderText);

    QCOMPARE(f.tick(), due);
    QCOMPARE(f.prompter.messages.size(), due ? 1 : 0);
    QCOMPARE(f.sound.played, due ? QStringList{"alarm.wav"} : QStringList{});
    QCOMPARE(f.lines.at(1), due ? "OK.. " + line : line);
    QCOMPARE(f.lines.at(0), QByteArray("AM7:00 other"));
}

void ReminderTest::announcementSoundsThenShowsThenMarks()
{
    Fixture f;
    const QByteArray line = sj(QStringLiteral("PM3:00 会議"));
    f.lines = {line};
    f.clock.set(2024, 5, 2, 14, 55, 0);
    // Starts at -1 so that a callback that never ran differs from one that ran before any sound,
    // which would give 0.
    qsizetype playedWhenShown = -1;
    QByteArray lineWhenShown;
    QStringList notifiedWhenShown;
    // Runs inside the tick, while the message is up, and records how far the announcement has got
    // by then.
    f.prompter.whileMessageOpen = [&] {
        playedWhenShown = f.sound.played.size();
        lineWhenShown = f.lines.at(0);
        notifiedWhenShown = f.notifier.posted;
    };
    QVERIFY(f.tick());

    QCOMPARE(f.prompter.messages.size(), 1);
    const Prompter::Message &m = f.prompter.messages.at(0);
    QCOMPARE(m.title, QStringLiteral("VELDA alarm"));
    // The list holds bytes, while the message shows decoded text. The heading names the lead in
    // full-width digits.
    QCOMPARE(m.text, QStringLiteral("予定があります｡５分前です｡\nPM3:00 会議"));
    QCOMPARE(m.buttons, Prompter::Buttons::Ok);
    QCOMPARE(m.icon, Prompter::Icon::Exclamation);
    QCOMPARE(playedWhenShown, 1);
    // The desktop notification is up while the message waits for OK.
    QCOMPARE(notifiedWhenShown, QStringList{"VELDA alarm|PM3:00 会議"});
    QCOMPARE(lineWhenShown, line); // marked only after OK
    QCOMPARE(f.lines.at(0), "OK.. " + line);

    // The rest of the minute passes without a second reminder.
    for (int i = 0; i < 59; ++i) {
        f.clock.advance(1);
        QVERIFY(!f.tick());
    }
    QCOMPARE(f.prompter.messages.size(), 1);
}

void ReminderTest::sameTimeLinesComeOnConsecutiveTicks()
{
    Fixture f;
    f.lines = {"PM3:00 a", "PM3:00 b", "PM3:05 c"};
    f.clock.set(2024, 5, 2, 14, 55, 0);
    QVERIFY(f.tick());
    QCOMPARE(f.announced(), QStringList{"PM3:00 a"});
    f.clock.advance(1);
    QVERIFY(f.tick());
    QCOMPARE(f.announced(), (QStringList{"PM3:00 a", "PM3:00 b"}));
    // The third tick is still in the same minute but finds both entries marked, and PM3:05 is not
    // reached before 15:00.
    f.clock.advance(1);
    QVERIFY(!f.tick());
    QCOMPARE(f.lines, (QList<QByteArray>{"OK.. PM3:00 a", "OK.. PM3:00 b", "PM3:05 c"}));
}

void ReminderTest::noSecondAnnouncementWhileMessageIsOpen()
{
    Fixture f;
    f.lines = {"PM3:00 a", "PM3:00 b"};
    f.clock.set(2024, 5, 2, 14, 55, 0);
    // Ticks keep coming while the message waits for OK.
    int innerAnnouncements = 0;
    // Calls tick again from within the tick that opened the message, as a running clock timer
    // would. The second entry is due in all five inner ticks, so it is the open message that holds
    // it back.
    f.prompter.whileMessageOpen = [&] {
        QVERIFY(f.reminder.messageOpen());
        for (int i = 0; i < 5; ++i) {
            f.clock.advance(1);
            innerAnnouncements += f.tick();
        }
    };
    QVERIFY(f.tick());
    QCOMPARE(innerAnnouncements, 0);
    QCOMPARE(f.announced(), QStringList{"PM3:00 a"});
    QCOMPARE(f.lines.at(0), QByteArray("OK.. PM3:00 a"));
    QVERIFY(!f.reminder.messageOpen());

    // The entry held back is not lost: the first tick after OK announces it.
    f.clock.advance(1);
    QVERIFY(f.tick());
    QCOMPARE(f.announced(), (QStringList{"PM3:00 a", "PM3:00 b"}));
}

void ReminderTest::minutesSkippedWhileMessageOpenAreCaughtUp()
{
    Fixture f;
    f.lines = {"PM3:00 a", "PM3:00 b", "PM3:02 c", "PM3:30 d"};
    f.clock.set(2024, 5, 2, 14, 55, 30);
    f.prompter.whileMessageOpen = [&] {
        // 240 seconds from 14:55:30 end at 14:59:30, when the reminder time is PM3:04. The inner
        // ticks must not use up the minutes they pass, or the entry for PM3:02 would never be
        // announced.
        for (int i = 0; i < 4 * 60; ++i) { // the user takes four minutes to press OK
            f.clock.advance(1);
            f.tick();
        }
    };
    QVERIFY(f.tick());
    for (int i = 0; i < 5; ++i) {
        f.clock.advance(1);
        f.tick();
    }
    // b was due in the minute the message was open, c in a minute no check saw.
    QCOMPARE(f.announced(), (QStringList{"PM3:00 a", "PM3:00 b", "PM3:02 c"}));
    QCOMPARE(f.lines.at(3), QByteArray("PM3:30 d"));
}

void ReminderTest::sleptGapAnnouncesEachMissedEntryOnce()
{
    Fixture f;
    f.lines = {"PM2:50 before", "PM3:00 a", "PM3:10 b", "PM3:25 now", "PM4:00 later"};
    f.clock.set(2024, 5, 2, 14, 45, 0); // reminder time PM2:50
    QVERIFY(f.tick());
    // Moves the last checked reminder time to PM2:55, where the gap below begins.
    f.clock.set(2024, 5, 2, 14, 50, 59); // nothing due at PM2:55
    QVERIFY(!f.tick());

    // The machine sleeps; the next tick comes at 15:20 (reminder time PM3:25).
    f.clock.set(2024, 5, 2, 15, 20, 3);
    // The gap runs from PM2:55 to PM3:25 and holds three entries, so three of the six ticks
    // announce and the rest find nothing. PM4:00 lies beyond it and stays unmarked.
    for (int i = 0; i < 6; ++i) {
        f.tick();
        f.clock.advance(1);
    }
    // One per tick, in the order of the list; each once.
    QCOMPARE(f.announced(), (QStringList{"PM2:50 before", "PM3:00 a", "PM3:10 b", "PM3:25 now"}));
    QCOMPARE(f.lines.at(4), QByteArray("PM4:00 later"));
    QCOMPARE(f.sound.played.size(), 4);

    // A gap of just over a minute with both minutes seen misses nothing and adds nothing.
    f.lines = {"PM3:27 x"};
    // Reminder time PM3:26, then PM3:27 in the next step: 61 seconds apart, but neighbouring
    // minutes with none between them.
    f.clock.set(2024, 5, 2, 15, 21, 0);
    QVERIFY(!f.tick());
    f.clock.set(2024, 5, 2, 15, 22, 1);
    QVERIFY(f.tick());
    QCOMPARE(f.announced().last(), QStringLiteral("PM3:27 x"));
}

void ReminderTest::clockGoingBackAnnouncesNothingOld()
{
    Fixture f;
    f.lines = {"PM3:00 a"};
    f.clock.set(2024, 5, 2, 16, 0, 0);
    QVERIFY(!f.tick());
    // The reminder time falls from PM4:05 to PM2:55. The entry at PM3:00 lies between the two, but
    // a step back is no gap to catch up.
    f.clock.set(2024, 5, 2, 14, 50, 0); // set back by the user
    QVERIFY(!f.tick());
    f.clock.set(2024, 5, 2, 14, 55, 0); // and the time comes round again
    QVERIFY(f.tick());
}

// The lead time is changed in the settings dialog while the clock runs.
void ReminderTest::longerLeadTimeAnnouncesWhatItPassed()
{
    Fixture f;
    f.settings.beforetime = 1;
    f.lines = {"AM9:55 past", "AM9:59 looked for", "AM10:01 a", "AM10:03 b", "AM10:05 c"};
    // The entry at AM9:55 is already past at this first check, so it is never announced.
    f.clock.set(2024, 5, 2, 9, 57, 30); // reminder time AM9:58
    QVERIFY(!f.tick());
    f.clock.set(2024, 5, 2, 9, 58, 0);
    QVERIFY(f.tick());
    QCOMPARE(f.announced(), QStringList{"AM9:59 looked for"});

    // 1 -> 5 at 9:58: a and b are within the new five minutes, their time not yet come.
    f.settings.beforetime = 5;
    for (int i = 0; i < 5; ++i) {
        f.clock.advance(1);
        f.tick();
    }
    QCOMPARE(f.announced(), (QStringList{"AM9:59 looked for", "AM10:01 a", "AM10:03 b"}));
    f.clock.set(2024, 5, 2, 10, 0, 0); // reminder time AM10:05
    QVERIFY(f.tick());
    QCOMPARE(f.announced().last(), QStringLiteral("AM10:05 c"));

    // A shorter lead time brings nothing back, and nothing comes twice.
    f.settings.beforetime = 0;
    for (int i = 0; i < 3; ++i) {
        f.clock.advance(1);
        QVERIFY(!f.tick());
    }
    QCOMPARE(f.prompter.messages.size(), 4);
    QCOMPARE(f.lines.at(0), QByteArray("AM9:55 past"));
}

void ReminderTest::hourlyChime_data()
{
    QTest::addColumn<QByteArray>("clockset");
    QTest::addColumn<QByteArray>("clockText");
    QTest::addColumn<bool>("chimes");

    QTest::newRow("13:00") << QByteArray("ON") << QByteArray("PM1:00") << true;
    QTest::newRow("noon") << QByteArray("ON") << QByteArray("PM12:00") << true;
    QTest::newRow("midnight") << QByteArray("ON") << QByteArray("AM12:00") << true;
    QTest::newRow("12:59") << QByteArray("ON") << QByteArray("PM12:59") << false;
    // Ends in a zero but is no full hour: both minute digits have to be 0.
    QTest::newRow("ten past") << QByteArray("ON") << QByteArray("PM1:10") << false;
    // Only the exact text ON turns the chime on; other case, OFF and an empty setting leave it
    // silent.
    QTest::newRow("lower case on") << QByteArray("on") << QByteArray("PM1:00") << false;
    QTest::newRow("OFF") << QByteArray("OFF") << QByteArray("PM1:00") << false;
    QTest::newRow("empty") << QByteArray() << QByteArray("PM1:00") << false;
}

void ReminderTest::hourlyChime()
{
    QFETCH(QByteArray, clockset);
    QFETCH(QByteArray, clockText);
    QFETCH(bool, chimes);

    Fixture f;
    f.settings.clockset = clockset;
    // Takes just the clock text, so the full hour is judged from that text and not from the fake
    // clock.
    f.reminder.HourlyChime(clockText);
    QCOMPARE(f.sound.played, chimes ? QStringList{"chime.wav"} : QStringList{});
    // Each chime also posts one desktop notification, and a silent call posts none.
    QCOMPARE(f.notifier.posted.size(), chimes ? 1 : 0);
}

// A file dialog may have made another folder current; relative sound names still mean the
// files beside velda.ini, absolute ones stay as they are.
void ReminderTest::soundsLieBesideTheSettingsFile()
{
    QTemporaryDir program;
    QTemporaryDir elsewhere;
    // The current folder belongs to the whole process, so the old one is kept to be put back
    // afterwards.
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    Fixture f;
    // The folder of this path is what a relative sound name is joined to; chime.wav becomes a file
    // in program, not in elsewhere.
    f.settings.settingsPath = program.filePath("velda.ini");
    f.settings.clockset = "ON";
    f.settings.alarmfile = "/usr/share/sounds/alarm.wav";
    f.reminder.HourlyChime("PM1:00");
    f.settings.beforetime = 5;
    f.lines = {"AM10:05 meeting"};
    // The clock stands on a full hour here, yet CheckReminder adds no chime of its own: the two
    // sounds expected are the chime called for above and the alarm.
    f.clock.set(2024, 5, 2, 10, 0, 0);
    QVERIFY(f.tick());
    QDir::setCurrent(before);
    QCOMPARE(f.sound.played,
             (QStringList{program.filePath("chime.wav"), "/usr/share/sounds/alarm.wav"}));
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included at the
// end of that same file.
VELDA_REGISTER_TEST(ReminderTest)
#include "tst_reminder.moc"
