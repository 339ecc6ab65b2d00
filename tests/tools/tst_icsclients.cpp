// What export-ics writes, read by calendars nobody here wrote: calcurse, khal, and Debian's
// python3-icalendar and python3-vobject; and what one of them changed, read back.

#include "fakes/programrun.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "fakes/testtext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString &Tool = programrun::VeldaTool;
// Debian's Python modules are those of the system's interpreter.
const QString Python = QStringLiteral("/usr/bin/python3");
using testfiles::readAll;

using programrun::run;
using programrun::Run;

// Timed and all-day entries, an empty text, blanks at both ends of a text, an item with a
// comma; in the order the organizer saves them.
QByteArray fixture()
{
    return sj("\"2024/05/02\",\"\",\"PM3:05 会議\"\r\n"
              "\"2024/05/02\",\"a,b\",\"  先頭に空白  \"\r\n"
              "\"2024/05/02\",\"x\",\"\"\r\n"
              "\"2024/05/03\",\"\",\"終日\"\r\n"
              "\"2024/05/03\",\"仕事\",\"AM10:00 定例\"\r\n");
}

// The fixture exported into dir as a.ics.
bool exportFixture(const QTemporaryDir &dir)
{
    return testfiles::writeAll(dir.filePath("in.txt"), fixture()) &&
           run(Tool, {"export-ics", dir.filePath("in.txt"), dir.filePath("a.ics")}).status == 0;
}

bool hasPythonModule(const char *module)
{
    return QFile::exists(Python) &&
           run(Python, {"-c", QStringLiteral("import %1").arg(module)}).status == 0;
}
} // namespace

class IcsClientsTest : public QObject
{
    Q_OBJECT
private slots:
    void pythonReadersParseEveryEvent_data();
    void pythonReadersParseEveryEvent();
    void calcurseImports();
    void khalShowsTheTimeOnce();
    void eventMovedInAnotherCalendarComesBackMoved();
};

void IcsClientsTest::pythonReadersParseEveryEvent_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("script"); // prints start, [summary] and the categories of each
    // python3-icalendar 4 splits a category at an escaped comma as well; its parts are joined
    // again with the comma they stood beside. python3-vobject keeps the comma in the category,
    // and a category it split would show here as a/b.
    QTest::newRow("python3-icalendar") << "icalendar"
                                       << R"(
import sys, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
for ev in cal.walk('VEVENT'):
    c = ev.get('CATEGORIES')
    cats = [] if c is None else [str(x) for x in (c.cats if hasattr(c, 'cats') else c)]
    print(ev.decoded('DTSTART').isoformat(), '[' + str(ev.get('SUMMARY')) + ']', ','.join(cats))
)";
    QTest::newRow("python3-vobject") << "vobject"
                                     << R"(
import sys, vobject
cal = vobject.readOne(open(sys.argv[1], encoding='utf-8').read())
for ev in cal.vevent_list:
    cats = ev.categories.value if hasattr(ev, 'categories') else []
    print(ev.dtstart.value.isoformat(), '[' + ev.summary.value + ']', '/'.join(cats))
)";
}

void IcsClientsTest::pythonReadersParseEveryEvent()
{
    QFETCH(QString, module);
    QFETCH(QString, script);
    if (!hasPythonModule(qPrintable(module)))
        QSKIP(qPrintable(QStringLiteral("Python module %1 is not installed (scripts/install-deps "
                                        "installs it)")
                             .arg(module)));
    QTemporaryDir dir;
    QVERIFY(exportFixture(dir));
    const Run r = run(Python, {"-c", script, dir.filePath("a.ics")});
    QVERIFY2(r.status == 0, r.err.constData());
    QCOMPARE(QString::fromUtf8(r.out), QStringLiteral("2024-05-02T15:05:00 [会議] \n"
                                                      "2024-05-02 [  先頭に空白  ] a,b\n"
                                                      "2024-05-02 [] x\n"
                                                      "2024-05-03 [終日] \n"
                                                      "2024-05-03T10:00:00 [定例] 仕事\n"));
}

void IcsClientsTest::calcurseImports()
{
    const QString calcurse = QStandardPaths::findExecutable("calcurse");
    if (calcurse.isEmpty())
        QSKIP("calcurse is not installed (scripts/install-deps installs it)");
    QTemporaryDir dir;
    QVERIFY(exportFixture(dir));
    const QString data = dir.filePath("calcurse");
    const Run imported = run(calcurse, {"-D", data, "-i", dir.filePath("a.ics")}, dir.path());
    QVERIFY2(imported.status == 0, imported.err.constData()); // it crashed on an empty title
    QVERIFY2(imported.out.contains("2 apps / 3 events"), imported.out.constData());
    // The first day: one appointment at 15:05 and two day events, as in the schedule.
    const Run day =
        run(calcurse, {"-D", data, "-Q", "--from", "05/02/2024", "--days", "1"}, dir.path());
    QCOMPARE(day.status, 0);
    int items = 0;
    for (const QByteArray &l : day.out.split('\n'))
        items += l.startsWith(" * ") || l.startsWith(" - ");
    QVERIFY2(items == 3, day.out.constData());
    QVERIFY2(day.out.contains(" - 15:05 -> 15:05\n\t" + QStringLiteral("会議").toUtf8()),
             day.out.constData());
}

void IcsClientsTest::khalShowsTheTimeOnce()
{
    const QString khal = QStandardPaths::findExecutable("khal");
    if (khal.isEmpty())
        QSKIP("khal is not installed (scripts/install-deps installs it)");
    QTemporaryDir dir;
    QVERIFY(exportFixture(dir));
    QVERIFY(QDir().mkpath(dir.filePath("cal")));
    QVERIFY(testfiles::writeAll(
        dir.filePath("config"),
        QStringLiteral("[calendars]\n[[velda]]\npath = %1\n[locale]\n"
                       "timeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                       "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                       "longdatetimeformat = %Y-%m-%d %H:%M\n"
                       "local_timezone = Asia/Tokyo\ndefault_timezone = Asia/Tokyo\n"
                       "[sqlite]\npath = %2\n")
            .arg(dir.filePath("cal"), dir.filePath("khal.db"))
            .toUtf8()));
    const QString config = dir.filePath("config");
    const Run imported =
        run(khal, {"-c", config, "import", "--batch", "-a", "velda", dir.filePath("a.ics")},
            dir.path());
    QVERIFY2(imported.status == 0, imported.err.constData());
    const Run list = run(
        khal,
        {"-c", config, "list", "--format", "{start-time}|{title}|{categories}", "2024-05-03", "1d"},
        dir.path());
    QVERIFY2(list.status == 0, list.err.constData());
    QCOMPARE(QString::fromUtf8(list.out),
             QStringLiteral("Friday, 2024-05-03\n|終日|\n10:00|定例|仕事\n"));
}

void IcsClientsTest::eventMovedInAnotherCalendarComesBackMoved()
{
    if (!hasPythonModule("icalendar"))
        QSKIP("Python module icalendar is not installed (scripts/install-deps installs it)");
    QTemporaryDir dir;
    QVERIFY(exportFixture(dir));
    // The meeting moved to 17:30, the all-day event given a time; written back whole.
    const char *script = R"(
import sys, datetime, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
for ev in cal.walk('VEVENT'):
    s = str(ev.get('SUMMARY'))
    if s == '会議':
        ev['DTSTART'] = icalendar.vDDDTypes(datetime.datetime(2024, 5, 2, 17, 30))
    elif s == '終日':
        ev['DTSTART'] = icalendar.vDDDTypes(datetime.datetime(2024, 5, 3, 9, 15))
open(sys.argv[2], 'wb').write(cal.to_ical())
)";
    const Run moved = run(Python, {"-c", script, dir.filePath("a.ics"), dir.filePath("b.ics")});
    QVERIFY2(moved.status == 0, moved.err.constData());
    const Run r = run(Tool, {"import-ics", dir.filePath("b.ics"), dir.filePath("back.txt")});
    QVERIFY2(r.status == 0, r.err.constData());
    QCOMPARE(readAll(dir.filePath("back.txt")), sj("\"2024/05/02\",\"\",\"PM5:30 会議\"\r\n"
                                                   "\"2024/05/02\",\"a,b\",\"  先頭に空白  \"\r\n"
                                                   "\"2024/05/02\",\"x\",\"\"\r\n"
                                                   "\"2024/05/03\",\"\",\"AM9:15 終日\"\r\n"
                                                   "\"2024/05/03\",\"仕事\",\"AM10:00 定例\"\r\n"));
}

VELDA_REGISTER_TEST(IcsClientsTest)
#include "tst_icsclients.moc"
