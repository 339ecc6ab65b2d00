// A calendar file opened with the program: its events join the schedule after a question, as
// one step of undo, without those already there.

#include "app/calendarfile.h"
#include "app/mainsession.h"
#include "categories/categorytable.h"
#include "fakes/fakeservices.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "fakes/testtext.h"
#include "forms/weekform.h"
#include "mainwin/mainwindow.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

namespace {

// Thursday 2024/05/02 is today.
struct Opened : FakeServices
{
    QTemporaryDir dir;
    Settings settings;
    CategoryTable categories;
    std::unique_ptr<MainSession> session;

    // The order matters: the schedule file must be in the current directory before the session is
    // built, as the session starts with that one entry.
    Opened()
    {
        QDir::setCurrent(dir.path());
        write("velda.txt", sj("\"2024/05/02\",\"会議\",\"PM3:05 定例\"\r\n"));
        settings.CATEGORYFILE.clear();
        session = std::make_unique<MainSession>(settings, services(), categories);
    }
    // Ends the session while the settings, categories, directory and the fake services of the base
    // class still exist.
    ~Opened() { session.reset(); }

    // True only when every byte was accepted. The QFile closes on return, so the data is on disk
    // for whoever opens the file next.
    bool write(const QString &name, const QByteArray &data)
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    }
    // Overwrites in.ics on each call, so one test can offer several files in turn; the question
    // shown to the user quotes this name.
    void open(const QByteArray &ics)
    {
        write("in.ics", ics);
        offerCalendarFile(dir.filePath("in.ics"), session->state(), session->window());
    }
    // Copies the raw entry strings in the schedule's own order, so a comparison checks order and
    // bytes as well as content. An entry is date, category and text with bars between; the
    // category is padded to eight bytes, so 会議 (four bytes in code page 932) is followed by four
    // spaces.
    QByteArrayList schedule()
    {
        QByteArrayList out;
        for (qsizetype i = 0; i < session->state().List2.size(); ++i)
            out << session->state().List2.entry(i);
        return out;
    }
    // Today's list of the week view (Thursday of the first week).
    int shownToday() { return session->form().control<QListWidget>("List1", 4)->count(); }
};

QByteArray calendar(const QByteArray &events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\n" + events +
           "END:VCALENDAR\r\n";
}

// A colleague's file: the meeting already in the schedule, two new events.
const QByteArray Colleague =
    calendar("BEGIN:VEVENT\r\nUID:1\r\nDTSTART:20240502T150500\r\nSUMMARY:定例\r\n"
             "CATEGORIES:会議\r\nEND:VEVENT\r\n"
             "BEGIN:VEVENT\r\nUID:2\r\nDTSTART:20240502T100000\r\nSUMMARY:打合せ\r\nEND:VEVENT\r\n"
             "BEGIN:VEVENT\r\nUID:3\r\nDTSTART;VALUE=DATE:20240503\r\nSUMMARY:出張\r\n"
             "END:VEVENT\r\n");
} // namespace

class CalendarFileTest : public QObject
{
    Q_OBJECT
private slots:
    void eventsAreAddedAsOneStepOfUndo();
    void noAddsNothing();
    void fileTheScheduleCannotTakeIsReported_data();
    void fileTheScheduleCannotTakeIsReported();
};

void CalendarFileTest::eventsAreAddedAsOneStepOfUndo()
{
    Opened o;
    o.prompter.answers = {Prompter::Answer::Yes};
    const QByteArrayList before = o.schedule();
    o.open(Colleague);
    // Three events come in, but the 15:05 meeting equals the entry from velda.txt, which has no
    // UID, so the match rests on the content. That leaves two to add and one reported as already
    // there.
    QCOMPARE(o.prompter.messages.size(), 1);
    QCOMPARE(o.prompter.messages[0].buttons, Prompter::Buttons::YesNo);
    QVERIFY2(o.prompter.messages[0].text.contains(
                 QStringLiteral("in.ics の予定 2 件を現在のスケジュールに追加しますか？")),
             qPrintable(o.prompter.messages[0].text));
    QVERIFY(o.prompter.messages[0].text.contains(QStringLiteral("ほかの 1 件はすでにあります")));
    // DTSTART 100000 becomes AM10:00 in the text, while the all-day event of 05/03 gets no time.
    // Both new events lack CATEGORIES, hence the eight blanks.
    QCOMPARE(o.schedule(), (QByteArrayList{"2024/05/02|        |" + sj("AM10:00 打合せ"),
                                           "2024/05/02|" + sj("会議    |PM3:05 定例"),
                                           "2024/05/03|        |" + sj("出張")}));
    // Two, not three: the third entry falls on Friday, outside today's list.
    QCOMPARE(o.shownToday(), 2);
    // A single undo must take out both added events, and a single redo must bring both back.
    o.session->window().undoEdit();
    QCOMPARE(o.schedule(), before);
    QCOMPARE(o.shownToday(), 1);
    o.session->window().redoEdit();
    QCOMPARE(o.schedule().size(), 3);
    // The same file again: everything is there; nothing is asked, nothing added.
    o.open(Colleague);
    // The prompter's messages add up over the test, so the second file's notice is number two, at
    // index 1.
    QCOMPARE(o.prompter.messages.size(), 2);
    QVERIFY(
        o.prompter.messages[1].text.contains(QStringLiteral("すべて現在のスケジュールにあります")));
    QCOMPARE(o.schedule().size(), 3);
}

// The question is still asked once, and the schedule keeps only the entry it started with.
void CalendarFileTest::noAddsNothing()
{
    Opened o;
    o.prompter.answers = {Prompter::Answer::No};
    o.open(Colleague);
    QCOMPARE(o.prompter.messages.size(), 1);
    QCOMPARE(o.schedule().size(), 1);
}

// Qt Test runs this before the slot of the same name without _data, then runs that slot once per
// row. `said` is only a part of the expected message.
void CalendarFileTest::fileTheScheduleCannotTakeIsReported_data()
{
    QTest::addColumn<QByteArray>("ics");
    QTest::addColumn<QString>("said");
    QTest::newRow("an emoji") << calendar("BEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:20240502"
                                          "\r\nSUMMARY:🎉\r\nEND:VEVENT\r\n")
                              << QStringLiteral("7 行目: code page 932 cannot hold");
    // A well-formed calendar with no VEVENT in it, unlike the next row, which lacks the calendar
    // wrapper altogether.
    QTest::newRow("only tasks") << calendar("BEGIN:VTODO\r\nUID:1\r\nEND:VTODO\r\n")
                                << QStringLiteral("取り込める予定がありません");
    QTest::newRow("not a calendar")
        << QByteArray("hello\r\n") << QStringLiteral("no iCalendar data");
}

void CalendarFileTest::fileTheScheduleCannotTakeIsReported()
{
    QFETCH(QByteArray, ics);
    QFETCH(QString, said);
    Opened o;
    o.open(ics);
    QCOMPARE(o.prompter.messages.size(), 1);
    // An Ok box only informs, so no answer is prepared for the prompter in this test.
    QCOMPARE(o.prompter.messages[0].buttons, Prompter::Buttons::Ok);
    QVERIFY2(o.prompter.messages[0].text.contains(said), qPrintable(o.prompter.messages[0].text));
    QCOMPARE(o.schedule().size(), 1);
}

VELDA_REGISTER_TEST(CalendarFileTest)
#include "tst_calendarfile.moc"
