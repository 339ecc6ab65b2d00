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
const QString Tool = QStringLiteral(VELDA_BINARY_DIR "/tools/velda-tool/velda-tool");
QString golden(const QString &name)
{
    return QStringLiteral(VELDA_TEST_DATA "/schedule/") + name;
}
using testfiles::readAll;

struct Run
{
    int status = -1;
    QByteArray out, err;
};
Run run(const QStringList &args)
{
    QProcess p;
    p.start(Tool, args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}
bool write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}
QByteArray calendar(const QByteArray &events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\n" + events +
           "END:VCALENDAR\r\n";
}
} // namespace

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
    void existingFileNeedsReplace();
};

void IcsTest::roundTrip_data()
{
    QTest::addColumn<QByteArray>("schedule");
    QTest::addColumn<QByteArray>("back"); // what comes back: the file as the organizer saves it
    for (const char *f : {"roundtrip.txt", "unsorted-normalized.txt"})
        QTest::newRow(f) << readAll(golden(f)) << readAll(golden(f));
    QTest::newRow("unsorted: sorted as saved")
        << readAll(golden("unsorted.txt")) << readAll(golden("unsorted-normalized.txt"));
    // Records kept aside come back after the entries, as every save writes them.
    const QByteArray odd = readAll(golden("odd.txt"));
    QList<QByteArray> lines = odd.split('\n');
    const QByteArray oddBack = lines[0] + '\n' + lines[4] + '\n' + lines[1] + '\n' + lines[2] +
                               '\n' + lines[3] + '\n' + lines[5] + '\n';
    QTest::newRow("kept aside") << odd << oddBack;
    const QByteArray padded = "\"2024/05/02\",\"" + sj("会議") + "    \",\"PM1:00 x\"\r\n" +
                              "\"2024/05/02\",\"" + sj("会議会議") + "\",\"\"\r\n";
    QTest::newRow("padded items") << padded << padded;
    const QByteArray twice = "\"2024/02/30\",\"a\",\"no such day\"\r\n"
                             "\"2024/05/02\",\"a\",\"same\"\r\n\"2024/05/02\",\"a\",\"same\"\r\n";
    QTest::newRow("twice the same, no such day") << twice << twice;
    const QByteArray marks = "\"2024/05/02\",\"a,b;c\",\"x;y\\z,\"\r\n"
                             "\"2024/05/03\",\"\xFF\",\"not code page 932: \x85\x40\xFF\"\r\n";
    QTest::newRow("commas, semicolons, bytes no character") << marks << marks;
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void IcsTest::roundTrip()
{
    QFETCH(QByteArray, schedule);
    QFETCH(QByteArray, back);
    QTemporaryDir dir;
    QVERIFY(write(dir.filePath("in.txt"), schedule));
    QCOMPARE(run({"export-ics", dir.filePath("in.txt"), dir.filePath("a.ics")}).status, 0);
    const Run r = run({"import-ics", dir.filePath("a.ics"), dir.filePath("back.txt")});
    QVERIFY2(r.status == 0, r.err.constData());
    QCOMPARE(readAll(dir.filePath("back.txt")), back);
    // The same entries give the same UIDs each time.
    QCOMPARE(run({"export-ics", dir.filePath("back.txt"), dir.filePath("b.ics")}).status, 0);
    auto uids = [](const QByteArray &ics) {
        QList<QByteArray> u;
        for (const QByteArray &l : ics.split('\n'))
            if (l.startsWith("UID:"))
                u.append(l);
        return u;
    };
    QCOMPARE(uids(readAll(dir.filePath("b.ics"))), uids(readAll(dir.filePath("a.ics"))));
}

void IcsTest::exportOpensInLibical()
{
    QTemporaryDir dir;
    QCOMPARE(run({"export-ics", golden("roundtrip.txt"), dir.filePath("a.ics")}).status, 0);
    const QByteArray data = readAll(dir.filePath("a.ics"));
    icalcomponent *cal = icalparser_parse_string(data.constData());
    QVERIFY(cal);
    QCOMPARE(icalcomponent_isa(cal), ICAL_VCALENDAR_COMPONENT);
    QCOMPARE(icalcomponent_count_errors(cal), 0);
    QList<QByteArray> seen;
    for (icalcomponent *e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        const icaltimetype t = icalcomponent_get_dtstart(e);
        seen.append(QByteArray(icaltime_as_ical_string(t)) + ' ' +
                    QByteArray(icalcomponent_get_summary(e) ? icalcomponent_get_summary(e) : ""));
    }
    icalcomponent_free(cal);
    QCOMPARE(seen,
             (QList<QByteArray>{"19970321T090000 AM9:00 表示の確認", "20240502 ",
                                "20240502T130000 PM1:00 a,b,c", "20240502T170000 PM5:00 ソ|ポ",
                                "20240502T150500 PM3:05 \"X\" 社へ", "20240503 x"}));
}

void IcsTest::exportOpensInPython()
{
    const QString python = QStandardPaths::findExecutable("python3");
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
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
             QStringLiteral("19970321T090000 AM9:00 表示の確認\n20240502 \n"
                            "20240502T130000 PM1:00 a,b,c\n20240502T170000 PM5:00 ソ|ポ\n"
                            "20240502T150500 PM3:05 \"X\" 社へ\n20240503 x\n"));
}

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
    QTest::newRow("recurring, no range")
        << calendar("BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20240502\r\n"
                    "RRULE:FREQ=WEEKLY\r\nSUMMARY:x\r\nEND:VEVENT\r\n" +
                    good)
        << QStringList{"a.ics:7: recurring event; give --from"};
    QTest::newRow("long category and emoji category")
        << calendar("BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20240502\r\n"
                    "CATEGORIES:会議会議会\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:c\r\n"
                    "DTSTART;VALUE=DATE:20240502\r\nCATEGORIES:😀\r\nEND:VEVENT\r\n")
        << QStringList{"a.ics:7: category \"会議会議会\" longer than 8 bytes",
                       "a.ics:12: code page 932 cannot hold \"😀\" in CATEGORIES"};
}

void IcsTest::refusals()
{
    QFETCH(QByteArray, ics);
    QFETCH(QStringList, reported);
    QTemporaryDir dir;
    QVERIFY(write(dir.filePath("a.ics"), ics));
    const Run r = run({"import-ics", dir.filePath("a.ics"), dir.filePath("out.txt")});
    QCOMPARE(r.status, 1);
    const QStringList lines = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), reported.size() + 1); // and what was not written
    for (qsizetype i = 0; i < reported.size(); ++i)
        QVERIFY2(lines[i].contains(reported[i]), qPrintable(lines[i]));
    QVERIFY(!QFile::exists(dir.filePath("out.txt")));
}

void IcsTest::recurring_data()
{
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<QByteArray>("schedule");
    QTest::addColumn<QByteArray>("more"); // further events
    QTest::newRow("weekly, one excluded, one extra")
        << QByteArray("DTSTART:20240502T093000\r\nRRULE:FREQ=WEEKLY\r\n"
                      "EXDATE:20240509T093000\r\nRDATE:20240520T093000\r\n")
        << QByteArray("\"2024/05/02\",\"a\",\"AM9:30 x\"\r\n\"2024/05/16\",\"a\",\"AM9:30 x\"\r\n"
                      "\"2024/05/20\",\"a\",\"AM9:30 x\"\r\n")
        << QByteArray();
    QTest::newRow("extra dates before the start")
        << QByteArray("RDATE;VALUE=DATE:20240510\r\nRDATE;VALUE=DATE:20240512,20240530\r\n"
                      "DTSTART;VALUE=DATE:20240502\r\n")
        << QByteArray("\"2024/05/02\",\"a\",\"x\"\r\n\"2024/05/10\",\"a\",\"x\"\r\n"
                      "\"2024/05/12\",\"a\",\"x\"\r\n")
        << QByteArray();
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
    QVERIFY(write(dir.filePath("a.ics"),
                  calendar("BEGIN:VEVENT\r\nUID:r\r\n" + event +
                           "SUMMARY:x\r\nCATEGORIES:a\r\nEND:VEVENT\r\n" + more)));
    const Run r = run({"import-ics", dir.filePath("a.ics"), dir.filePath("out.txt"), "--from",
                       "2024/05/01", "--to", "2024/05/20"});
    QVERIFY2(r.status == 0, r.err.constData());
    QCOMPARE(readAll(dir.filePath("out.txt")), schedule);
}

void IcsTest::eventsFromElsewhere()
{
    // A UTC time becomes local time (Asia/Tokyo in the tests) in the clock's form; a changed
    // summary wins over the carried bytes; an empty summary is an empty text; an all-day event
    // over two days is on both.
    QTemporaryDir dir;
    QVERIFY(write(dir.filePath("a.ics"),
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
    QCOMPARE(readAll(dir.filePath("out.txt")),
             "\"2024/05/02\",\"a\",\"AM12:00 changed\"\r\n\"2024/05/02\",\"" + sj("仕事") +
                 "\",\"" + sj("PM12:30 会議") +
                 "\"\r\n\"2024/05/03\",\"\",\"\"\r\n"
                 "\"2024/05/04\",\"\",\"away\"\r\n\"2024/05/05\",\"\",\"away\"\r\n");
}

void IcsTest::existingFileNeedsReplace()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.txt");
    QVERIFY(write(out, "keep"));
    QCOMPARE(run({"export-ics", golden("roundtrip.txt"), dir.filePath("a.ics")}).status, 0);
    QCOMPARE(run({"import-ics", dir.filePath("a.ics"), out}).status, 2);
    QCOMPARE(readAll(out), QByteArray("keep"));
    QCOMPARE(run({"import-ics", dir.filePath("a.ics"), out, "--replace"}).status, 0);
    QCOMPARE(readAll(out), readAll(golden("roundtrip.txt")));
}

VELDA_REGISTER_TEST(IcsTest)
#include "tst_ics.moc"
