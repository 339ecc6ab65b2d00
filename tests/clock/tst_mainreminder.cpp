/*
 * Tests the reminder as the main window drives it, through MainState instead of direct calls. The
 * fixture's tick writes the clock text to the form and then calls state.reminderTick, which is set
 * while a MainReminder lives. Results are read back from Label11, List3 and what the fake prompter
 * and sound player recorded.
 */
#include "clock/mainreminder.h"
#include "fakes/fakeservices.h"
#include "fakes/testsuite.h"
#include "forms/formlabel.h"
#include "forms/weekform.h"
#include "state/mainstate.h"

#include <QTest>

namespace {

// A main window's form and state with fakes, and its reminder.
struct MainFixture : FakeServices
{
    Settings settings;
    WeekForm form;
    MainState state{settings, services()};
    // Declared last so that it is destroyed first: its end clears reminderTick in state, which
    // must still exist then.
    std::unique_ptr<MainReminder> reminder;

    MainFixture()
    {
        settings.alarmfile = "alarm.wav";
        settings.clockfile = "chime.wav";
        reminder = std::make_unique<MainReminder>(form, state);
    }
    // What the clock line does on every tick: the clock text, then the reminder.
    void tick()
    {
        const DateTime now = clock.now();
        form.control<FormLabel>("Label13")->setBytes(clocktext::time12(now.hour, now.minute));
        state.reminderTick();
    }
};

} // namespace

class MainReminderTest : public QObject
{
    Q_OBJECT
private slots:
    void tickWritesReminderTimeAndAnnounces();
    void chimesWhenTheClockTextTurnsToTheHour();
    void startInAFullHourMinuteChimes();
    void goneReminderLeavesTheTickUnregistered();
};

void MainReminderTest::tickWritesReminderTimeAndAnnounces()
{
    MainFixture f;
    f.state.List3 = {"PM1:05 a", "PM1:05 b"};
    f.clock.set(2024, 5, 2, 12, 59, 58);
    f.tick();
    // 12:59:58 plus the lead of five minutes gives PM1:04, one minute short of both entries.
    QCOMPARE(f.state.Label11.text(), QByteArray("PM1:04"));
    QVERIFY(f.prompter.messages.isEmpty());

    f.clock.advance(2); // 13:00:00
    f.tick();
    QCOMPARE(f.state.Label11.text(), QByteArray("PM1:05"));
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(f.state.List3, (QList<QByteArray>{"OK.. PM1:05 a", "PM1:05 b"}));
    // The chime of 13:00 and the alarm, in that order.
    QCOMPARE(f.sound.played, (QStringList{"chime.wav", "alarm.wav"}));

    // Still within 13:00: the second entry of a minute has to wait for the tick after the first
    // one.
    f.clock.advance(1);
    f.tick();
    QCOMPARE(f.state.List3, (QList<QByteArray>{"OK.. PM1:05 a", "OK.. PM1:05 b"}));
    QCOMPARE(f.prompter.messages.size(), 2);
}

void MainReminderTest::chimesWhenTheClockTextTurnsToTheHour()
{
    MainFixture f;
    f.clock.set(2024, 5, 2, 12, 59, 0);
    // Sixty of these ticks see PM1:00, yet the chime must sound once, not once per tick.
    for (int i = 0; i < 120; ++i) { // 12:59:00 to 13:00:59
        f.tick();
        f.clock.advance(1);
    }
    QCOMPARE(f.sound.played, QStringList{"chime.wav"});

    // The setting is compared with its case, so "on" does not count as ON and 14:00 passes in
    // silence.
    f.settings.clockset = "on";
    f.clock.set(2024, 5, 2, 13, 59, 59);
    f.tick();
    f.clock.advance(1);
    f.tick();
    QCOMPARE(f.sound.played, QStringList{"chime.wav"});
}

void MainReminderTest::startInAFullHourMinuteChimes()
{
    MainFixture f;
    f.clock.set(2024, 5, 2, 15, 0, 30);
    f.tick(); // the first tick of a freshly loaded window
    QCOMPARE(f.sound.played, QStringList{"chime.wav"});
}

void MainReminderTest::goneReminderLeavesTheTickUnregistered()
{
    MainFixture f;
    QVERIFY(f.state.reminderTick.isSet());
    f.reminder.reset();
    QVERIFY(!f.state.reminderTick.isSet());
    // With the lead of five minutes this entry would be due at 10:00, so an empty message list
    // shows that the tick reached no reminder.
    f.state.List3 = {"AM10:05 a"};
    f.tick(); // 10:00
    QVERIFY(f.prompter.messages.isEmpty());
}

VELDA_REGISTER_TEST(MainReminderTest)
#include "tst_mainreminder.moc"
