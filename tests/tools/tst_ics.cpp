/*
 * Checks a command-line tool that turns schedule files into iCalendar files and back, by running
 * it as a program and looking at its exit status, its messages and the files it writes. A test
 * puts its input into a temporary directory of its own, runs export-ics or import-ics there and
 * compares the result with stored schedules or with bytes spelled out here. Tests with many cases
 * take them from a _data method, one row per case. Exports are also read by libical and by a
 * Python script, so that the tool's own importer is not the sole judge of them. Many expected
 * messages name a line of the input, so adding or removing a line there changes the expected text
 * too.
 */
#include "fakes/programrun.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "fakes/testtext.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <libical/ical.h>

namespace {
const QString &Tool = programrun::VeldaTool;
// VELDA_TEST_DATA has to be a string literal set by the build, since it is joined to "/schedule/"
// at compile time.
QString golden(const QString &name)
{
    return QStringLiteral(VELDA_TEST_DATA "/schedule/") + name;
}
using testfiles::readAll;

using programrun::Run;
// Callers look at three parts of the result: status for the exit code, out for what was printed
// and err for the complaints.
Run run(const QStringList &args)
{
    return programrun::run(programrun::VeldaTool, args);
}
QByteArray calendar(const QByteArray &events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\n" + events +
           "END:VCALENDAR\r\n";
}
} // namespace

// Qt Test runs the private slots as tests and pairs each with the slot of the same name plus
// _data, which fills its rows first. A test and its _data method must therefore be renamed
// together. As the class has Q_OBJECT and is defined in a .cpp file, moc's output is included at
// the end.
class IcsTest : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void exportOpensInLibical();
    void exportOpensInPython();
    void refusals_data();
    void refusals();
    void recurring_data();
    void recurring();
    void eventsFromElsewhere();
    void changedElsewhere_data();
    void changedElsewhere();
    void timeZones_data();
    void timeZones();
    void otherFormsOfTheFile_data();
    void otherFormsOfTheFile();
    void whatIsLeftOutIsSaid();
    void nothingToTake_data();
    void nothingToTake();
    void merge();
    void existingFileNeedsReplace();
};

// Each row gives a schedule and the bytes expected after export and import. Where the two are the
// same, the row asks that nothing at all is lost or rewritten on the way.
void IcsTest::roundTrip_data()
{
    QTest::addColumn<QByteArray>("schedule");
    QTest::addColumn<QByteArray>("back"); // what comes back: the file as the organizer saves it
    for (const char *f : {"roundtrip.txt", "unsorted-normalized.txt"})
        QTest::newRow(f) << readAll(golden(f)) << readAll(golden(f));
    // The normalized file is also a row of its own above, so it is shown both to be the result of
    // sorting and to stay as it is when it goes through again.
    QTest::newRow("unsorted: sorted as saved")
        << readAll(golden("unsorted.txt")) << readAll(golden("unsorted-normalized.txt"));
    // Records kept aside come back after the entries, as every save writes them.
    const QByteArray odd = readAll(golden("odd.txt"));
    QList<QByteArray> lines = odd.split('\n');
    const QByteArray oddBack = lines[0] + '\n' + lines[4] + '\n' + lines[1] + '\n' + lines[2] +
                               '\n' + lines[3] + '\n' + lines[5] + '\n';
    QTest::newRow("kept aside") << odd << oddBack;
    // 会議 is 4 bytes in code page 932 and has 4 blanks after it, 会議会議 is 8 bytes and has none. The
    // blanks must survive although they say nothing in a calendar.
    const QByteArray padded = "\"2024/05/02\",\"" + sj("会議") + "    \",\"PM1:00 x\"\r\n" +
                              "\"2024/05/02\",\"" + sj("会議会議") + "\",\"\"\r\n";
    QTest::newRow("padded items") << padded << padded;
    // Equal entries are two entries: the import must not fold them into one. 30 February must come
    // back as written too, not moved into March or dropped.
    const QByteArray twice = "\"2024/02/30\",\"a\",\"no such day\"\r\n"
                             "\"2024/05/02\",\"a\",\"same\"\r\n\"2024/05/02\",\"a\",\"same\"\r\n";
    QTest::newRow("twice the same, no such day") << twice << twice;
    // Commas, semicolons and backslashes have a meaning of their own in iCalendar text and need
    // escaping there. The \xFF bytes have no character to stand for them in a UTF-8 file, yet they
    // must come back as the same bytes.
    const QByteArray marks = "\"2024/05/02\",\"a,b;c\",\"x;y\\z,\"\r\n"
                             "\"2024/05/03\",\"\xFF\",\"not code page 932: \x85\x40\xFF\"\r\n";
    QTest::newRow("commas, semicolons, bytes no character") << marks << marks;
    // The comma in the item "a,b" must not be taken for the one that separates two categories.
    // Blanks before and after a text count as part of it, also around something that looks like a
    // time, as in " PM3:05 ".
    const QByteArray blanks = "\"2024/05/02\",\"\",\"PM3:05 " + sj("会議") +
                              "\"\r\n\"2024/05/02\",\"a,b\",\"" + sj("  先頭に空白  ") +
                              "\"\r\n\"2024/05/02\",\"x\",\"\"\r\n" +
                              "\"2024/05/03\",\"\",\" PM3:05 \"\r\n";
    QTest::newRow("blanks around a text, empty text, item with a comma") << blanks << blanks;
}

// Goes through the tool twice: schedule to a.ics to back.txt, then back.txt to b.ics. The first
// half compares schedules byte for byte, the second compares the UIDs of the two calendars.
void IcsTest::roundTrip()
{
    QFETCH(QByteArray, schedule);
    QFETCH(QByteArray, back);
    QTemporaryDir dir;
    QVERIFY(testfiles::writeAll(dir.filePath("in.txt"), schedule));
    QCOMPARE(run({"export-ics", dir.filePath("in.txt"), dir.filePath("a.ics")}).status, 0);
    const Run r = run({"import-ics", dir.filePath("a.ics"), dir.filePath("back.txt")});
    // The tool's own complaint is given as the failure message; without it a failing row would
    // only show that the status was not 0.
    QVERIFY2(r.status == 0, r.err.constData());
    QCOMPARE(readAll(dir.filePath("back.txt")), back);
    // The same entries give the same UIDs each time.
    QCOMPARE(run({"export-ics", dir.filePath("back.txt"), dir.filePath("b.ics")}).status, 0);
    // Collects the UID lines in file order. In the unsorted row a.ics comes from the unsorted
    // schedule and b.ics from the sorted one, so equal lists mean that neither the UIDs nor the
    // order of the events depend on how the input was sorted.
    auto uids = [](const QByteArray &ics) {
        QList<QByteArray> u;
        for (const QByteArray &l : ics.split('\n'))
            if (l.startsWith("UID:"))
                u.append(l);
        return u;
    };
    QCOMPARE(uids(readAll(dir.filePath("b.ics"))), uids(readAll(dir.filePath("a.ics"))));
}

// Reads the export with a parser that is not the tool's own, first for errors and then for the
// start and title of every event.
void IcsTest::exportOpensInLibical()
{
    QTemporaryDir dir;
    QCOMPARE(run({"export-ics", golden("roundtrip.txt"), dir.filePath("a.ics")}).status, 0);
    const QByteArray data = readAll(dir.filePath("a.ics"));
    // The component returned belongs to the caller and is released with icalcomponent_free()
    // below, after the last use of anything read from it.
    icalcomponent *cal = icalparser_parse_string(data.constData());
    QVERIFY(cal);
    QCOMPARE(icalcomponent_isa(cal), ICAL_VCALENDAR_COMPONENT);
    // libical takes an empty value ("SUMMARY:", an event without a title) for an error of its
    // own; no other error.
    QStringList errors;
    // libical does not fail on a bad line but leaves an X-LIC-ERROR property in the component, so
    // a parse that succeeded proves little until these are looked for. The position of each loop
    // is kept inside the component it walks: cal for the events, e for the properties. The nested
    // loops therefore do not disturb each other.
    for (icalcomponent *e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT))
        for (icalproperty *p = icalcomponent_get_first_property(e, ICAL_XLICERROR_PROPERTY); p;
             p = icalcomponent_get_next_property(e, ICAL_XLICERROR_PROPERTY))
            if (!QByteArray(icalproperty_get_xlicerror(p)).startsWith("No value for SUMMARY"))
                errors.append(QString::fromUtf8(icalproperty_get_xlicerror(p)));
    QCOMPARE(errors, QStringList());
    QList<QByteArray> seen;
    for (icalcomponent *e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        // An all-day event has a start without a time, which prints as 20240502; a timed one
        // prints as 20240502T130000. The expected list below thus tells the two kinds apart.
        const icaltimetype t = icalcomponent_get_dtstart(e);
        // The strings come from libical's own memory; the QByteArray made here keeps a copy, so
        // seen can still be compared after cal is freed. A missing summary is a null pointer and
        // is turned into an empty text.
        seen.append(QByteArray(icaltime_as_ical_string(t)) + ' ' +
                    QByteArray(icalcomponent_get_summary(e) ? icalcomponent_get_summary(e) : ""));
    }
    icalcomponent_free(cal);
    // The events stand in the order of the schedule, not of their times: on 2024/05/02 the one at
    // 17:00 comes before the one at 15:05. An empty title leaves the blank at the end of "20240502
    // ".
    QCOMPARE(seen, (QList<QByteArray>{"19970321T090000 表示の確認", "20240502 ",
                                      "20240502T130000 a,b,c", "20240502T170000 ソ|ポ",
                                      "20240502T150500 \"X\" 社へ", "20240503 x"}));
}

// The script reads the export with plain string handling. It insists on \r\n at every line end,
// joins the folded lines, cuts parameters off the names, so that DTSTART;VALUE=DATE counts as
// DTSTART, and prints one line per event. The text ends in \r\n, so the last piece of the split is
// empty and END:VCALENDAR is the one before it.
void IcsTest::exportOpensInPython()
{
    const QString python = QStandardPaths::findExecutable("python3");
    // QSKIP leaves the test here and reports it as skipped, so a machine without Python does not
    // fail.
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    QTemporaryDir dir;
    QCOMPARE(run({"export-ics", golden("roundtrip.txt"), dir.filePath("a.ics")}).status, 0);
    // Lines unfolded as RFC 5545 says, every VEVENT with its start and summary.
    const char *script = R"(
import sys
data = open(sys.argv[1], 'rb').read().decode('utf-8')
assert '\r\n' in data and '\n' not in data.replace('\r\n', '')
lines = data.replace('\r\n ', '').replace('\r\n\t', '').split('\r\n')
assert lines[0] == 'BEGIN:VCALENDAR' and lines[-2] == 'END:VCALENDAR', lines[:1]
out, ev = [], None
for l in lines:
    name, _, value = l.partition(':')
    if l == 'BEGIN:VEVENT': ev = {}
    elif l == 'END:VEVENT': out.append(ev.get('DTSTART', '') + ' ' + ev.get('SUMMARY', '')); ev = None
    elif ev is not None: ev[name.split(';')[0]] = value.replace('\\,', ',').replace('\\;', ';')
    assert len(l.encode('utf-8')) <= 75, l
print('\n'.join(out))
)";
    QProcess p;
    p.start(python, {"-c", script, dir.filePath("a.ics")});
    // False both when Python could not be started and when it ran for more than 30 seconds.
    QVERIFY(p.waitForFinished(30000));
    // A failed assert ends Python with a status other than 0 and its traceback goes to standard
    // error, which becomes the message here.
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    // print() ends the last line too, hence the \n after the last event. The blank after the first
    // 20240502 belongs to an event with an empty title.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
             QStringLiteral("19970321T090000 表示の確認\n20240502 \n20240502T130000 a,b,c\n"
                            "20240502T170000 ソ|ポ\n20240502T150500 \"X\" 社へ\n20240503 x\n"));
}

// Each row is a calendar the import must refuse and, in order, a part of each message it must
// give. Most rows also hold one good event, to show that a single bad event keeps the whole file
// from being written.
void IcsTest::refusals_data()
{
    QTest::addColumn<QByteArray>("ics");
    QTest::addColumn<QStringList>("reported");
    const QByteArray good = "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20240502\r\n"
                            "SUMMARY:ok\r\nEND:VEVENT\r\n"; // lines 4-8
    QTest::newRow("emoji") << calendar(good + "BEGIN:VEVENT\r\nUID:b\r\nDTSTART:20240502T100000"
                                              "\r\nSUMMARY:party 🎉\r\nEND:VEVENT\r\n")
                           << QStringList{"a.ics:12: code page 932 cannot hold \"🎉\""};
    QTest::newRow("no date") << calendar(good + "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:x\r\nEND:VEVENT"
                                                "\r\n")
                             << QStringList{"a.ics:9: event without a date"};
    // A weekly rule without COUNT or UNTIL never ends, so there is no finite list of entries to
    // write until a range is given. The line reported is that of the RRULE, the fourth of the
    // event.
    QTest::newRow("recurring, no range")
        << calendar("BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20240502\r\n"
                    "RRULE:FREQ=WEEKLY\r\nSUMMARY:x\r\nEND:VEVENT\r\n" +
                    good)
        << QStringList{"a.ics:7: recurring event; give --from"};
    // Two bad events give two messages in one run: the import goes on after the first problem.
    // 会議会議会 is 5 characters of 2 bytes each, 10 bytes against the 8 allowed.
    QTest::newRow("long category and emoji category")
        << calendar("BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20240502\r\n"
                    "CATEGORIES:会議会議会\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:c\r\n"
                    "DTSTART;VALUE=DATE:20240502\r\nCATEGORIES:😀\r\nEND:VEVENT\r\n")
        << QStringList{"a.ics:7: category \"会議会議会\" longer than 8 bytes",
                       "a.ics:12: code page 932 cannot hold \"😀\" in CATEGORIES"};
    // Dates and times no calendar has are not moved to one that exists.
    const struct
    {
        const char *name, *lines, *reported;
    } impossible[] = {
        {"month 13, day 32", "DTSTART:20251332T100000",
         "a.ics:11: impossible date or time in DTSTART"},
        {"30 February", "DTSTART;VALUE=DATE:20250230",
         "a.ics:11: impossible date or time in DTSTART"},
        {"29 February of a common year", "DTSTART;VALUE=DATE:20250229", "in DTSTART: 20250229"},
        {"hour 25", "DTSTART:20250301T250000", "a.ics:11: impossible date or time in DTSTART"},
        {"minute 60", "DTSTART:20250301T106000", "a.ics:11: impossible date or time in DTSTART"},
        {"end on 31 April", "DTSTART;VALUE=DATE:20250401\r\nDTEND;VALUE=DATE:20250431",
         "a.ics:12: impossible date or time in DTEND: 20250431"},
    };
    for (const auto &c : impossible)
        QTest::newRow(c.name) << calendar(good + "BEGIN:VEVENT\r\nUID:b\r\n" + c.lines +
                                          "\r\nSUMMARY:x\r\nEND:VEVENT\r\n")
                              << QStringList{QString::fromUtf8(c.reported)};
    // The zone is neither known by name nor described by a VTIMEZONE in the file. The time must
    // not be taken as local time instead.
    QTest::newRow("unknown time zone")
        << calendar(good + "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;TZID=Mars/Olympus:20250301T090000"
                           "\r\nSUMMARY:x\r\nEND:VEVENT\r\n")
        << QStringList{"a.ics:11: unknown time zone \"Mars/Olympus\""};
    QTest::newRow("vCalendar 1.0: charset not read here")
        << QByteArray("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n"
                      "DTSTART:20250301T090000\r\nSUMMARY;CHARSET=ISO-2022-JP:x\r\n"
                      "END:VEVENT\r\nEND:VCALENDAR\r\n")
        << QStringList{"a.ics:5: SUMMARY: character set ISO-2022-JP is not read here"};
    // 0x89 is the first byte of a two-byte character in Shift_JIS, and 0xFF cannot be the second.
    // The text is refused instead of being taken with a replacement character.
    QTest::newRow("vCalendar 1.0: Shift_JIS that is none")
        << QByteArray("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n"
                      "DTSTART:20250301T090000\r\n"
                      "SUMMARY;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=89=FF\r\n"
                      "END:VEVENT\r\nEND:VCALENDAR\r\n")
        << QStringList{"a.ics:5: SUMMARY is not Shift_JIS text"};
    // Version 1.0 writes its repeat rules in another grammar than FREQ=WEEKLY. The message says so
    // and does not ask for --from, as it does for a version 2.0 rule.
    QTest::newRow("vCalendar 1.0: repeating")
        << QByteArray("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n"
                      "DTSTART:20250301T090000\r\nRRULE:W1 TU TH #10\r\nSUMMARY:x\r\n"
                      "END:VEVENT\r\nEND:VCALENDAR\r\n")
        << QStringList{"a.ics:5: repeating event in the vCalendar 1.0 form"};
}

// A refusal is status 1, one message per problem, a closing line, and no output file.
void IcsTest::refusals()
{
    QFETCH(QByteArray, ics);
    QFETCH(QStringList, reported);
    QTemporaryDir dir;
    QVERIFY(testfiles::writeAll(dir.filePath("a.ics"), ics));
    const Run r = run({"import-ics", dir.filePath("a.ics"), dir.filePath("out.txt")});
    QCOMPARE(r.status, 1);
    const QStringList lines = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
    // Must come before the loop, which uses the indexes of reported on lines. The text ends in a
    // line break, and SkipEmptyParts keeps that from counting as one more line.
    QCOMPARE(lines.size(), reported.size() + 1); // and what was not written
    for (qsizetype i = 0; i < reported.size(); ++i)
        QVERIFY2(lines[i].contains(reported[i]), qPrintable(lines[i]));
    QVERIFY(!QFile::exists(dir.filePath("out.txt")));
}

// event holds the lines between UID and SUMMARY of an event with UID r; more holds whole events
// that follow it. All rows are imported for 2024/05/01 to 2024/05/20.
void IcsTest::recurring_data()
{
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<QByteArray>("schedule");
    QTest::addColumn<QByteArray>("more"); // further events
    // The rule gives 05/02, 05/09, 05/16 and then 05/23, which is past the range. EXDATE takes out
    // 05/09 and RDATE adds 05/20. That one is on the last day asked for, so the end of the range
    // is included.
    QTest::newRow("weekly, one excluded, one extra")
        << QByteArray("DTSTART:20240502T093000\r\nRRULE:FREQ=WEEKLY\r\n"
                      "EXDATE:20240509T093000\r\nRDATE:20240520T093000\r\n")
        << QByteArray("\"2024/05/02\",\"a\",\"AM9:30 x\"\r\n\"2024/05/16\",\"a\",\"AM9:30 x\"\r\n"
                      "\"2024/05/20\",\"a\",\"AM9:30 x\"\r\n")
        << QByteArray();
    // The RDATE lines stand before DTSTART in the file, so they cannot be worked out while reading
    // line by line. The start is an occurrence itself, and 05/30 falls after the range.
    QTest::newRow("extra dates before the start")
        << QByteArray("RDATE;VALUE=DATE:20240510\r\nRDATE;VALUE=DATE:20240512,20240530\r\n"
                      "DTSTART;VALUE=DATE:20240502\r\n")
        << QByteArray("\"2024/05/02\",\"a\",\"x\"\r\n\"2024/05/10\",\"a\",\"x\"\r\n"
                      "\"2024/05/12\",\"a\",\"x\"\r\n")
        << QByteArray();
    // COUNT=4 counts from the start: 04/30, 05/01, 05/02 and 05/03. The first is before the range
    // but still uses up one of the four, so three are left and 05/04 must not appear.
    QTest::newRow("daily all day, count 3, started before the range")
        << QByteArray("DTSTART;VALUE=DATE:20240430\r\nRRULE:FREQ=DAILY;COUNT=4\r\n")
        << QByteArray("\"2024/05/01\",\"a\",\"x\"\r\n\"2024/05/02\",\"a\",\"x\"\r\n"
                      "\"2024/05/03\",\"a\",\"x\"\r\n")
        << QByteArray();
    // The occurrence of 05/16 moved to 05/17, that of 05/23 (after the range) to 05/10.
    QTest::newRow("weekly, two occurrences changed")
        << QByteArray("DTSTART:20240502T093000\r\nRRULE:FREQ=WEEKLY\r\n")
        << QByteArray("\"2024/05/02\",\"a\",\"AM9:30 x\"\r\n\"2024/05/09\",\"a\",\"AM9:30 x\"\r\n"
                      "\"2024/05/10\",\"a\",\"AM9:30 y\"\r\n\"2024/05/17\",\"a\",\"AM9:30 y\"\r\n")
        << QByteArray("BEGIN:VEVENT\r\nUID:r\r\nRECURRENCE-ID:20240516T093000\r\n"
                      "DTSTART:20240517T093000\r\nSUMMARY:y\r\nCATEGORIES:a\r\nEND:VEVENT\r\n"
                      "BEGIN:VEVENT\r\nUID:r\r\nRECURRENCE-ID:20240523T093000\r\n"
                      "DTSTART:20240510T093000\r\nSUMMARY:y\r\nCATEGORIES:a\r\nEND:VEVENT\r\n");
}

void IcsTest::recurring()
{
    QFETCH(QByteArray, event);
    QFETCH(QByteArray, schedule);
    QFETCH(QByteArray, more);
    QTemporaryDir dir;
    // The UID r written here is the one the events in more refer to; with another one they would
    // not belong to the series.
    QVERIFY(testfiles::writeAll(dir.filePath("a.ics"),
                                calendar("BEGIN:VEVENT\r\nUID:r\r\n" + event +
                                         "SUMMARY:x\r\nCATEGORIES:a\r\nEND:VEVENT\r\n" + more)));
    const Run r = run({"import-ics", dir.filePath("a.ics"), dir.filePath("out.txt"), "--from",
                       "2024/05/01", "--to", "2024/05/20"});
    QVERIFY2(r.status == 0, r.err.constData());
    QCOMPARE(readAll(dir.filePath("out.txt")), schedule);
}

// Events as other programs write them, without help from an earlier export except for the one
// carrying X-VELDA-ENTRY.
void IcsTest::eventsFromElsewhere()
{
    // A UTC time becomes local time (Asia/Tokyo in the tests) in the clock's form; a changed
    // summary wins over the carried bytes; an empty summary is an empty text; an all-day event
    // over two days is on both.
    QTemporaryDir dir;
    QVERIFY(testfiles::writeAll(
        dir.filePath("a.ics"),
        calendar("BEGIN:VEVENT\r\nUID:1\r\nDTSTART:20240502T033000Z\r\n"
                 "SUMMARY:会議\r\nCATEGORIES:仕事,私用\r\nEND:VEVENT\r\n"
                 "BEGIN:VEVENT\r\nUID:2\r\nDTSTART:20240502T000000\r\n"
                 "SUMMARY:changed\r\nX-VELDA-ENTRY:MjAyNC8wNS8wMnxhICAgICAgIHxvbGQ=\r\n"
                 "CATEGORIES:a\r\nEND:VEVENT\r\n"
                 "BEGIN:VEVENT\r\nUID:3\r\nDTSTART;VALUE=DATE:20240503\r\nSUMMARY:\r\n"
                 "END:VEVENT\r\n"
                 "BEGIN:VEVENT\r\nUID:4\r\nDTSTART;VALUE=DATE:20240504\r\n"
                 "DTEND;VALUE=DATE:20240506\r\nSUMMARY:away\r\nEND:VEVENT\r\n")));
    const Run r = run({"import-ics", dir.filePath("a.ics"), dir.filePath("out.txt")});
    QVERIFY2(r.status == 0, r.err.constData());
    // 03:30 UTC is 12:30 in Tokyo and is written PM12:30; midnight is AM12:00, and since it is a
    // time, the entry is not an all-day one. Of two categories the first becomes the item. DTEND
    // is the day after the last, so 05/04 to 05/06 gives entries for 05/04 and 05/05. The entry
    // with item "a" comes before 仕事 although its event stands second in the file.
    QCOMPARE(readAll(dir.filePath("out.txt")),
             "\"2024/05/02\",\"a\",\"AM12:00 changed\"\r\n\"2024/05/02\",\"" + sj("仕事") +
                 "\",\"" + sj("PM12:30 会議") +
                 "\"\r\n\"2024/05/03\",\"\",\"\"\r\n"
                 "\"2024/05/04\",\"\",\"away\"\r\n\"2024/05/05\",\"\",\"away\"\r\n");
}

namespace {
// The schedule file for a text written here as UTF-8.
QByteArray schedule(const QString &text)
{
    return sj(text);
}
// Reads a.ics and writes out.txt, both in dir; more is added after the two paths. An out.txt from
// an earlier call is left where it is, which merge() relies on.
Run importText(const QTemporaryDir &dir, const QByteArray &ics, QStringList more = {})
{
    if (!testfiles::writeAll(dir.filePath("a.ics"), ics))
        return {};
    return run(QStringList{"import-ics", dir.filePath("a.ics"), dir.filePath("out.txt")} + more);
}
} // namespace

// from is replaced by to in the exported calendar, as if another program had edited the event. The
// export also carries the original entry, so each row checks that the edited property wins over it
// while the rest is kept.
void IcsTest::changedElsewhere_data()
{
    QTest::addColumn<QString>("from"); // a line of the export
    QTest::addColumn<QString>("to");   // as another calendar changed it
    QTest::addColumn<QString>("back"); // the schedule imported
    // The second entry is not touched in most rows and must come back unchanged beside the edited
    // one.
    const QString rest = QStringLiteral("\"2024/05/03\",\"\",\"終日\"\r\n");
    QTest::newRow("unchanged") << ""
                               << ""
                               << "\"2024/05/02\",\"仕事\",\"PM3:05 会議\"\r\n" + rest;
    // The time is held by DTSTART alone, so the PM3:05 in front of the text is made anew from it:
    // 17:30 becomes PM5:30.
    QTest::newRow("time moved") << "DTSTART:20240502T150500"
                                << "DTSTART:20240502T173000"
                                << "\"2024/05/02\",\"仕事\",\"PM5:30 会議\"\r\n" + rest;
    // The entry now falls after the all-day one of 05/03, so it also changes places with it in the
    // sorted file.
    QTest::newRow("moved to another day")
        << "DTSTART:20240502T150500"
        << "DTSTART:20240504T150500" << rest + "\"2024/05/04\",\"仕事\",\"PM3:05 会議\"\r\n";
    // Without a time in DTSTART the text must lose its PM3:05, not keep the old one.
    QTest::newRow("made all-day") << "DTSTART:20240502T150500"
                                  << "DTSTART;VALUE=DATE:20240502"
                                  << "\"2024/05/02\",\"仕事\",\"会議\"\r\n" + rest;
    // The other way round: the text had no time and gets one in front, with the hour written
    // without a leading zero.
    QTest::newRow("all-day event given a time")
        << "DTSTART;VALUE=DATE:20240503"
        << "DTSTART:20240503T091500"
        << "\"2024/05/02\",\"仕事\",\"PM3:05 会議\"\r\n\"2024/05/03\",\"\",\"AM9:15 終日\"\r\n";
    QTest::newRow("title changed") << "SUMMARY:会議"
                                   << "SUMMARY:打合せ"
                                   << "\"2024/05/02\",\"仕事\",\"PM3:05 打合せ\"\r\n" + rest;
    // An earlier export wrote the time into the title as well; the start still decides.
    QTest::newRow("title with a time, time moved")
        << "DTSTART:20240502T150500\r\nSUMMARY:会議"
        << "DTSTART:20240502T173000\r\nSUMMARY:PM3:05 会議"
        << "\"2024/05/02\",\"仕事\",\"PM5:30 会議\"\r\n" + rest;
    // Only the item changes; the time and the text still come from the start and the title.
    QTest::newRow("item changed") << "CATEGORIES:仕事"
                                  << "CATEGORIES:私用"
                                  << "\"2024/05/02\",\"私用\",\"PM3:05 会議\"\r\n" + rest;
}

void IcsTest::changedElsewhere()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, back);
    QTemporaryDir dir;
    QVERIFY(testfiles::writeAll(dir.filePath("in.txt"),
                                schedule("\"2024/05/02\",\"仕事\",\"PM3:05 会議\"\r\n" +
                                         QStringLiteral("\"2024/05/03\",\"\",\"終日\"\r\n"))));
    QCOMPARE(run({"export-ics", dir.filePath("in.txt"), dir.filePath("a.ics")}).status, 0);
    QByteArray ics = readAll(dir.filePath("a.ics"));
    if (!from.isEmpty()) {
        // replace() does nothing when the text is not found, and the row would then test an
        // unchanged calendar. This check also ties the rows to the exact form of the exported
        // lines, including SUMMARY directly after DTSTART in the row that replaces both.
        QVERIFY2(ics.contains(from.toUtf8()), ics.constData());
        ics.replace(from.toUtf8(), to.toUtf8());
    }
    const Run r = importText(dir, ics);
    QVERIFY2(r.status == 0, r.err.constData());
    QCOMPARE(QString::fromUtf8(cp932::toUnicode(readAll(dir.filePath("out.txt"))).toUtf8()), back);
}

void IcsTest::timeZones_data()
{
    QTest::addColumn<QByteArray>("events");
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<QString>("back"); // local time is Tokyo's in the tests
    // start may hold several lines, such as a rule and its exceptions; only the last \r\n is added
    // here.
    auto event = [](const QByteArray &start) {
        return "BEGIN:VEVENT\r\nUID:z\r\n" + start + "\r\nSUMMARY:x\r\nEND:VEVENT\r\n";
    };
    // 09:00 at five hours behind UTC is 14:00 UTC and 23:00 in Tokyo. The rows that share this
    // value name the same moment in different ways.
    const QString ninePmJst = QStringLiteral("\"2025/03/01\",\"\",\"PM11:00 x\"\r\n");
    QTest::newRow("IANA name without VTIMEZONE")
        << event("DTSTART;TZID=America/New_York:20250301T090000") << QStringList() << ninePmJst;
    // This name is not in the IANA list; it has to be translated to a zone that is, here one with
    // New York's time.
    QTest::newRow("Windows name without VTIMEZONE")
        << event("DTSTART;TZID=Eastern Standard Time:20250301T090000") << QStringList()
        << ninePmJst;
    QTest::newRow("UTC") << event("DTSTART:20250301T140000Z") << QStringList() << ninePmJst;
    // "Office" means nothing outside this file, so the offset of -0500 can only come from the
    // VTIMEZONE in it.
    QTest::newRow("a VTIMEZONE of the file's own")
        << "BEGIN:VTIMEZONE\r\nTZID:Office\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
           "TZOFFSETFROM:-0500\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n" +
               event("DTSTART;TZID=Office:20250301T090000")
        << QStringList() << ninePmJst;
    // 12:00 in New York is 17:00 UTC and 02:00 of the next day in Tokyo, so the date has to change
    // along with the time.
    QTest::newRow("into the next day")
        << event("DTSTART;TZID=America/New_York:20250301T120000") << QStringList()
        << QStringLiteral("\"2025/03/02\",\"\",\"AM2:00 x\"\r\n");
    // New York goes to summer time on 9 March: the occurrences after it are an hour earlier
    // here; the excluded one is named in New York's time too.
    QTest::newRow("weekly across a change to summer time")
        << event("DTSTART;TZID=America/New_York:20250301T090000\r\nRRULE:FREQ=WEEKLY\r\n"
                 "EXDATE;TZID=America/New_York:20250308T090000")
        << QStringList{"--from", "2025/03/01", "--to", "2025/03/20"}
        << QStringLiteral(
               "\"2025/03/01\",\"\",\"PM11:00 x\"\r\n\"2025/03/15\",\"\",\"PM10:00 x\"\r\n");
}

void IcsTest::timeZones()
{
    QFETCH(QByteArray, events);
    QFETCH(QStringList, range);
    QFETCH(QString, back);
    QTemporaryDir dir;
    const Run r = importText(dir, calendar(events), range);
    QVERIFY2(r.status == 0, r.err.constData());
    QCOMPARE(QString::fromLatin1(readAll(dir.filePath("out.txt"))), back);
}

// Files that are not plain iCalendar 2.0 in UTF-8 but are still read. In the Shift_JIS row =89=EF=
// and =8B=63 are one value: the = at the end of the line is a soft break and goes away with the
// line end.
void IcsTest::otherFormsOfTheFile_data()
{
    QTest::addColumn<QByteArray>("ics");
    QTest::addColumn<QString>("back");
    // The three bytes of the mark stand directly before BEGIN:VCALENDAR and must be skipped, or
    // the first line would not be recognized.
    QTest::newRow("UTF-8 BOM") << "\xEF\xBB\xBF" +
                                      calendar(
                                          "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20240502\r\n"
                                          "SUMMARY:会議\r\nEND:VEVENT\r\n")
                               << QStringLiteral("\"2024/05/02\",\"\",\"会議\"\r\n");
    // Older phones and organizers: vCalendar 1.0, texts in Shift_JIS, quoted-printable with
    // soft line breaks or as they are, categories separated by semicolons.
    QTest::newRow("vCalendar 1.0, Shift_JIS")
        << "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:20250301T090000\r\n"
           "SUMMARY;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=89=EF=\r\n=8B=63\r\n"
           "CATEGORIES;CHARSET=SHIFT_JIS:" +
               sj("仕事") + ";MEETING\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"
        << QStringLiteral("\"2025/03/01\",\"仕事\",\"AM9:00 会議\"\r\n");
    // QUOTED-PRINTABLE stands here without ENCODING= in front of it, and the text must be decoded
    // all the same. 00:00 UTC is 09:00 in Tokyo.
    QTest::newRow("vCalendar 1.0, UTF-8 quoted-printable, bare parameters")
        << QByteArray("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n"
                      "DTSTART:20250301T000000Z\r\nDTEND:20250301T010000Z\r\n"
                      "SUMMARY;CHARSET=UTF-8;QUOTED-PRINTABLE:=E4=BC=9A=E8=AD=B0 1\r\n"
                      "END:VEVENT\r\nEND:VCALENDAR\r\n")
        << QStringLiteral("\"2025/03/01\",\"\",\"AM9:00 会議 1\"\r\n");
    // Its own zone moves the times into ours (+09:00); a zone that is none leaves them as
    // written.
    const struct
    {
        // zone is the value of the calendar's TZ line, back the text expected for an event at
        // 09:00. With -05:00 that is 14:00 UTC and PM11:00 here; with +0100 it is 08:00 UTC and
        // PM5:00.
        const char *name, *zone, *back;
    } zones[] = {
        {"vCalendar 1.0, its own zone", "-05:00", "PM11:00 x"},
        {"vCalendar 1.0, its own zone without a colon", "+0100", "PM5:00 x"},
        {"vCalendar 1.0, its own zone in hours", "+09", "AM9:00 x"},
        {"vCalendar 1.0, a zone of too many digits", "+09:0090000", "AM9:00 x"},
        {"vCalendar 1.0, a zone past 14 hours", "+99:00", "AM9:00 x"},
        {"vCalendar 1.0, a zone of 60 minutes", "+09:60", "AM9:00 x"},
        {"vCalendar 1.0, a zone without its sign", "0900", "AM9:00 x"},
    };
    for (const auto &z : zones)
        QTest::newRow(z.name) << "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nTZ:" + QByteArray(z.zone) +
                                     "\r\nBEGIN:VEVENT\r\nDTSTART:20250301T090000\r\nSUMMARY:x\r\n"
                                     "END:VEVENT\r\nEND:VCALENDAR\r\n"
                              << "\"2025/03/01\",\"\",\"" + QString::fromUtf8(z.back) + "\"\r\n";
}

void IcsTest::otherFormsOfTheFile()
{
    QFETCH(QByteArray, ics);
    QFETCH(QString, back);
    QTemporaryDir dir;
    const Run r = importText(dir, ics);
    QVERIFY2(r.status == 0, r.err.constData());
    QCOMPARE(cp932::toUnicode(readAll(dir.filePath("out.txt"))), back);
}

// Leaving something out is no failure: the status stays 0, but each kind of loss must be named
// with the lines where it happened. The numbers beside the input are its line numbers in the file.
void IcsTest::whatIsLeftOutIsSaid()
{
    QTemporaryDir dir;
    const Run r = importText(
        dir, calendar("BEGIN:VTODO\r\nUID:t\r\nSUMMARY:task\r\nEND:VTODO\r\n"      // 4-7
                      "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20240502T100000\r\n"       // 8-10
                      "DTEND:20240502T110000\r\nSUMMARY:a\r\nDESCRIPTION:long\r\n" // 11-13
                      "LOCATION:room 1\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"      // 14-16
                      "TRIGGER:-PT5M\r\nEND:VALARM\r\nEND:VEVENT\r\n"              // 17-19
                      "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20240503\r\n"   // 20-22
                      "DTEND;VALUE=DATE:20240505\r\nSUMMARY:b\r\nDESCRIPTION:\r\n" // 23-25
                      "LOCATION:room 2\r\nEND:VEVENT\r\n"                          // 26-27
                      "BEGIN:VJOURNAL\r\nUID:j\r\nEND:VJOURNAL\r\n"
                      "BEGIN:VTODO\r\nUID:u\r\nEND:VTODO\r\n"));
    QCOMPARE(r.status, 0);
    // One timed event and one all-day event over two days, 05/03 and 05/04, make three entries.
    // Tasks and journals are counted by kind, also when they stand apart in the file.
    QCOMPARE(r.out, QByteArray(qPrintable(dir.filePath("a.ics") +
                                          ": 2 events taken as 3 entries; skipped: 2 VTODO, 1 "
                                          "VJOURNAL\n" +
                                          dir.filePath("out.txt") + ": 3 entries written\n")));
    const QStringList err = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(err.size(), 4);
    QVERIFY2(err[0].endsWith("end time (DTEND, DURATION) not kept, the schedule has no place for "
                             "it (1 time, line 11)"),
             qPrintable(err[0]));
    QVERIFY2(err[1].endsWith("DESCRIPTION not kept, the schedule has no place for it (1 time, "
                             "line 13)"),
             qPrintable(err[1]));
    QVERIFY2(err[2].endsWith("LOCATION not kept, the schedule has no place for it (2 times, "
                             "lines 14, 26)"),
             qPrintable(err[2]));
    // An alarm is reported once, at its BEGIN line; the properties inside it are not listed
    // separately.
    QVERIFY2(err[3].endsWith("alarm (VALARM) not kept, the schedule has no place for it (1 time, "
                             "line 15)"),
             qPrintable(err[3]));
}

void IcsTest::nothingToTake_data()
{
    QTest::addColumn<QByteArray>("ics");
    QTest::newRow("only tasks") << calendar(
        "BEGIN:VTODO\r\nUID:t\r\nSUMMARY:task\r\nEND:VTODO\r\n");
    QTest::newRow("an empty calendar") << calendar("");
}

// A calendar without events is refused with status 1, so that the user does not end up with an
// empty schedule and no word about it.
void IcsTest::nothingToTake()
{
    QFETCH(QByteArray, ics);
    QTemporaryDir dir;
    const Run r = importText(dir, ics);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("holds no event to take; " + dir.filePath("out.txt").toUtf8() +
                            " not written"),
             r.err.constData());
    QVERIFY(!QFile::exists(dir.filePath("out.txt")));
}

// The same calendar is merged three times: into a schedule that has part of it, into the result of
// that, and where no schedule exists.
void IcsTest::merge()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("out.txt");
    // Items blank-filled, as Save As writes them, and a record kept aside: both stay so.
    const QByteArray before = sj("\"2024/05/02\",\"        \",\"x\"\r\n"
                                 "\"2024/05/02\",\"仕事    \",\"PM3:05 会議\"\r\n") +
                              "\"24/5\",\"a\",\"odd\"\r\n";
    QVERIFY(testfiles::writeAll(file, before));
    // A colleague's file: the meeting already there, x twice (once already there), y new.
    const QByteArray ics = calendar(
        "BEGIN:VEVENT\r\nUID:1\r\nDTSTART:20240502T150500\r\nSUMMARY:会議\r\nCATEGORIES:仕事\r\n"
        "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:2\r\nDTSTART;VALUE=DATE:20240502\r\nSUMMARY:x\r\n"
        "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:3\r\nDTSTART;VALUE=DATE:20240502\r\nSUMMARY:x\r\n"
        "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:4\r\nDTSTART;VALUE=DATE:20240501\r\nSUMMARY:y\r\n"
        "END:VEVENT\r\n");
    // Entries are matched one for one. The schedule has x once and the calendar twice, so one x
    // counts as there and the other is added. 仕事 matches the item with blanks after it, and y is
    // new: 2 added, 2 already there.
    Run r = importText(dir, ics, {"--merge"});
    QVERIFY2(r.status == 0, r.err.constData());
    QVERIFY2(r.out.endsWith(file.toUtf8() + ": 2 entries added, 2 already there\n"),
             r.out.constData());
    // The new entries take the blank-filled form of the file, so an event without a category gets
    // an item of 8 blanks. y goes in by its date, and the record kept aside stays last.
    const QByteArray merged = sj("\"2024/05/01\",\"        \",\"y\"\r\n"
                                 "\"2024/05/02\",\"        \",\"x\"\r\n"
                                 "\"2024/05/02\",\"        \",\"x\"\r\n"
                                 "\"2024/05/02\",\"仕事    \",\"PM3:05 会議\"\r\n") +
                              "\"24/5\",\"a\",\"odd\"\r\n";
    QCOMPARE(readAll(file), merged);
    // Once more: everything is there already and the file stays as it is.
    r = importText(dir, ics, {"--merge"});
    QCOMPARE(r.status, 0);
    // The file now holds x twice, so both events find a partner and nothing is added.
    QVERIFY2(r.out.endsWith(": 0 entries added, 4 already there\n"), r.out.constData());
    QCOMPARE(readAll(file), merged);
    // Into a schedule that does not exist yet; --merge and --replace together make no sense.
    QVERIFY(QFile::remove(file));
    QCOMPARE(importText(dir, ics, {"--merge"}).status, 0);
    // One line per entry: y, x twice and the meeting. With nothing to compare against, all four
    // events are taken.
    QCOMPARE(readAll(file).count('\n'), 4);
    // Status 2 stands for a wrong call, as in existingFileNeedsReplace(), while 1 is used for a
    // calendar that cannot be taken.
    QCOMPARE(importText(dir, ics, {"--merge", "--replace"}).status, 2);
}

// The calendar is the same in both imports, so only --replace makes the difference.
void IcsTest::existingFileNeedsReplace()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.txt");
    // Not a schedule at all, so any rewriting of the file by the refused import would show.
    QVERIFY(testfiles::writeAll(out, "keep"));
    QCOMPARE(run({"export-ics", golden("roundtrip.txt"), dir.filePath("a.ics")}).status, 0);
    QCOMPARE(run({"import-ics", dir.filePath("a.ics"), out}).status, 2);
    QCOMPARE(readAll(out), QByteArray("keep"));
    QCOMPARE(run({"import-ics", dir.filePath("a.ics"), out, "--replace"}).status, 0);
    // The result is exactly the imported schedule: nothing of the old content is left, in contrast
    // to --merge.
    QCOMPARE(readAll(out), readAll(golden("roundtrip.txt")));
}

VELDA_REGISTER_TEST(IcsTest)
#include "tst_ics.moc"
