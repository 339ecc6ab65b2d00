#include "base/cp932.h"
#include "base/parallel.h"
#include "fakes/fakeclock.h"
#include "fakes/fakeprompter.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "fakes/testtext.h"
#include "fakeschedulehost.h"
#include "platform/files/atomicsave.h"
#include "schedule/scheduleentry.h"
#include "schedule/schedulefile.h"
#include "schedule/schedulefiles.h"
#include "schedule/schedulehash.h"
#include "schedule/schedulesaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testfiles::readAll;

void writeAll(const QString &path, const QByteArray &data)
{
    QVERIFY(testfiles::writeAll(path, data));
}

QByteArray line(const QByteArray &d, const QByteArray &i, const QByteArray &t)
{
    return '"' + d + "\",\"" + i + "\",\"" + t + "\"\r\n";
}

QByteArrayList entries(const ScheduleList &l)
{
    QByteArrayList out;
    for (qsizetype i = 0; i < l.size(); ++i)
        out.append(l.entry(i));
    return out;
}

QByteArrayList keptLines(const ScheduleList &l)
{
    QByteArrayList out;
    for (const OddRecord &r : l.oddRecords()) {
        if (r.isLine())
            out.append(r.bytes);
    }
    return out;
}

QString golden(const char *name)
{
    return QStringLiteral(VELDA_TEST_DATA "/schedule/") + name;
}
} // namespace

// The operations with their fakes around one list, in a folder of their own.
struct Store
{
    QTemporaryDir dir;
    ScheduleList list2;
    QList<QByteArray> list3;
    QByteArray dataFile;
    FakePrompter prompter;
    FakeClock clock{{Date::fromYmd(2024, 5, 2), 10, 0, 0}};
    FakeScheduleHost host{list2};
    ScheduleFiles files{list2, list3, dataFile, prompter, clock, host};

    Store() { QDir::setCurrent(dir.path()); }
    QString path(const QString &name) const { return dir.filePath(name); }
    QByteArray name(const QString &n) const { return path(n).toUtf8(); }
};

class TestSchedule : public QObject
{
    Q_OBJECT
private slots:
    void goldenFiles_data();
    void goldenFiles();
    void reading_data();
    void reading();
    void oneDayReadsAsTheWholeLoad_data();
    void oneDayReadsAsTheWholeLoad();
    void oddRecordsSurviveSave();
    void damagedLines_data();
    void damagedLines();
    void keptAsideRecordsAreReportedAfterTheLoad();
    void order();
    void loadSortsLikeInsertion();
    void randomOrderLoadsLikeInsertion_data();
    void randomOrderLoadsLikeInsertion();
    void usualLinesReadAsTheGeneralReaderReadsThem();
    void readingInPartsGivesWhatReadingLineByLineGives();
    void orderIsJudgedAcrossParts();
    void contentHashIsTheSameInAnyParts();
    void ranges();
    void sizeWarning_data();
    void sizeWarning();
    void fileChangedDuringTheWarningIsReadAsItIsNow_data();
    void fileChangedDuringTheWarningIsReadAsItIsNow();
    void nothingIsWrittenWhileAFileLoads();
    void loadBuildsTodayList();
    void switchRefillsOpenViews();
    void emptyScheduleSavesEmptyFile();
    void openCurrentFile();
    void saveAsKeepsCurrentFile();
    void newThenCloseCancelled();
    void failedSaveKeepsListOnNewAndOpen();
    void saveIntoUnwritableFolder();
    void largeSaveInPiecesWritesTheWholeImage();
    void saveFailingHalfWayKeepsOldFile();
    void changedOnDiskAsksFirst_data();
    void changedOnDiskAsksFirst();
    void changeAtTheRenameIsNotOverwritten_data();
    void changeAtTheRenameIsNotOverwritten();
    void ownFileIsSavedWithoutAsking();
    void autoSaveWritesWhatCloseWrites();
    void autoSaveFailureIsReportedOnce_data();
    void autoSaveFailureIsReportedOnce();
    void autoSaveAsksOnceAboutAChangedFile();
    void autoSaveWaitsForASaveThatAsks();
    void changeDuringASaveGoesWithTheNextSave();
    void closeWaitsForASaveBeingWritten();
    void changeAfterASaveIsToldByTheBytesWritten();
    void onlyARegularFileIsReadAndReplaced_data();
    void secondCopyOffersReadOnly_data();
    void saveNeedsLittleMemoryBesideTheList();
    void secondCopyOffersReadOnly();
    void onlyARegularFileIsReadAndReplaced();
};

void TestSchedule::goldenFiles_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("sorted");
    QTest::newRow("in order: byte-exact") << "roundtrip.txt"
                                          << "roundtrip.txt" << false;
    QTest::newRow("out of order, padded, old date") << "unsorted.txt"
                                                    << "unsorted-normalized.txt" << true;
    // The entries first; the damaged lines after them as they were, one entry between the two
    // that would otherwise make a record together.
    QTest::newRow("damaged lines written back as they were") << "damaged.txt"
                                                             << "damaged-saved.txt" << false;
}

void TestSchedule::goldenFiles()
{
    QFETCH(QString, in);
    QFETCH(QString, expected);
    QFETCH(bool, sorted);
    ScheduleList list;
    QVERIFY(ReadScheduleFile(golden(in.toLatin1()), list).opened);
    QCOMPARE(list.sortedOnLoad(), sorted);
    QTemporaryDir dir;
    const QString out = dir.filePath("out.txt");
    QVERIFY(WriteScheduleFile(out, list, true));
    QCOMPARE(readAll(out), readAll(golden(expected.toLatin1())));
}

void TestSchedule::reading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("expected");
    QTest::addColumn<int>("odd");
    const QByteArray d = "2024/05/02";
    QTest::newRow("old date") << line("97/03/21", "a", "t")
                              << QByteArrayList{"1997/03/21|a       |t"} << 0;
    QTest::newRow("8 bytes of another shape kept aside")
        << line("2024/5/2", "a", "t") << QByteArrayList{} << 1;
    QTest::newRow("comma in text")
        << line(d, "a", "x,y, z") << QByteArrayList{d + "|a       |x,y, z"} << 0;
    QTest::newRow("empty text and item")
        << QByteArray("\"2024/05/02\",\"\",\"\"\r\n") << QByteArrayList{d + "|        |"} << 0;
    QTest::newRow("doubled quote") << QByteArray("\"2024/05/02\",\"a\",\"say \"\"hi\"\"\"\r\n")
                                   << QByteArrayList{d + "|a       |say \"hi\""} << 0;
    // 表 ends in 0x5C, ポ in 0x7C: neither is a separator inside a character.
    QTest::newRow("trail bytes 5C and 7C")
        << line(d, sj("表ポ"), sj("表|ポ\\"))
        << QByteArrayList{d + "|" + sj("表ポ") + "    |" + sj("表|ポ\\")} << 0;
    QTest::newRow("four double-byte item fills the field")
        << line(d, sj("会議会議"), "t") << QByteArrayList{d + "|" + sj("会議会議") + "|t"} << 0;
    QTest::newRow("two-field last record") << line(d, "a", "1") + "\"2024/05/03\",\"b\"\r\n"
                                           << QByteArrayList{d + "|a       |1"} << 1;
    QTest::newRow("item over 8 bytes kept aside, later lines read")
        << line(d, "123456789", "t") + line(d, "b", "2") << QByteArrayList{d + "|b       |2"} << 1;
    QTest::newRow("unquoted fields, no line end at the end")
        << QByteArray("2024/05/02, a,t") << QByteArrayList{d + "|a       |t"} << 0;
    QTest::newRow("empty file") << QByteArray() << QByteArrayList{} << 0;
    QTest::newRow("end-of-file mark at the end")
        << line(d, "a", "t") + '\x1A' << QByteArrayList{d + "|a       |t"} << 0;
    QTest::newRow("end-of-file mark alone") << QByteArray("\x1A") << QByteArrayList{} << 0;
    QTest::newRow("0x1A inside a text is text")
        << line(d, "a", "x\x1Ay") << QByteArrayList{d + "|a       |x\x1Ay"} << 0;
}

void TestSchedule::reading()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, expected);
    QFETCH(int, odd);
    ScheduleList list;
    readScheduleData(file, list);
    QCOMPARE(entries(list), expected);
    QCOMPARE(list.oddRecords().size(), odd);
}

// One day of a file (velda-tool day) gives what the whole load gives for that day, for every
// case of the reader and the golden files, and for what only a look at the whole file shows.
void TestSchedule::oneDayReadsAsTheWholeLoad_data()
{
    reading_data();
    const QByteArray d = "2024/05/02";
    for (const char *name : {"roundtrip.txt", "unsorted.txt", "damaged.txt", "odd.txt"})
        QTest::newRow(name) << readAll(golden(name)) << QByteArrayList{} << 0;
    QTest::newRow("one day out of order, letters folded")
        << line("2024/05/03", "x", "1") + line(d, "b", "2") + line(d, "A", "3") +
               line(d, "a", "4") + line("2024/05/01", "y", "5") + line(d, "B", "1")
        << QByteArrayList{} << 0;
    QTest::newRow("the day's record over two lines after usual lines")
        << line(d, "a", "1") + line("2024/05/03", "b", "2") + "\"2024/05/02\",\"c\"\r\n\"3\"\r\n"
        << QByteArrayList{} << 0;
    QTest::newRow("a line longer than a piece of the look")
        << line("2024/05/01", "a", "1") + line(d, "a", QByteArray(3 << 20, 'x')) + line(d, "b", "2")
        << QByteArrayList{} << 0;
    QTest::newRow("blank line between")
        << line(d, "a", "1") + "\r\n" + line(d, "b", "2") << QByteArrayList{} << 0;
    // Lines whose quotes and CRs stand where a usual line has them, with one more inside.
    QTest::newRow("CR inside a text") << line(d, "a", "x\ry") + line(d, "b", "2")
                                      << QByteArrayList{} << 0;
    QTest::newRow("CR inside an item") << line(d, "a\rb", "1") << QByteArrayList{} << 0;
    QTest::newRow("quote inside a text, not doubled")
        << QByteArray("\"2024/05/02\",\"a\",\"x\"y\"\r\n") + line(d, "b", "2")
        << QByteArrayList{} << 0;
}

void TestSchedule::oneDayReadsAsTheWholeLoad()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    const QString path = dir.filePath("v.txt");
    writeAll(path, file);
    ScheduleList whole;
    QVERIFY(ReadScheduleFile(path, whole).opened);
    QSet<QByteArray> days{"2024/05/02", "1997/03/21"};
    for (qsizetype i = 0; i < whole.size(); ++i)
        days.insert(whole.at(i).first(std::min<qsizetype>(whole.at(i).size(), 10)).toByteArray());
    // Looked at in parts too: every line end may fall on a part's border.
    const auto oneLook = qScopeGuard([] { parallel::setPartsForTesting(0); });
    for (const int parts : {1, 2, 3, 7}) {
        parallel::setPartsForTesting(parts);
        for (const QByteArray &text : days) {
            const std::optional<Date> day = Date::parse(text);
            if (!day)
                continue;
            ScheduleList alone;
            QVERIFY(ReadScheduleDay(path, *day, alone).opened);
            const auto [a, b] = alone.dayRange(*day);
            const auto [wa, wb] = whole.dayRange(*day);
            QCOMPARE(entries(alone).mid(a, b - a), entries(whole).mid(wa, wb - wa));
        }
    }
    ScheduleList none;
    QVERIFY(!ReadScheduleDay(dir.filePath("missing.txt"), Date::fromYmd(2024, 5, 2), none).opened);
}

void TestSchedule::oddRecordsSurviveSave()
{
    ScheduleList list;
    const ScheduleReadResult r = ReadScheduleFile(golden("odd.txt"), list);
    QCOMPARE(list.size(), 2);
    QList<int> lines;
    for (const ScheduleReadNote &n : r.notes)
        lines.append(n.line);
    QCOMPARE(lines, (QList<int>{2, 3, 4, 6}));

    // Saved and read again: the same entries and every field of the odd records.
    const QByteArray saved = scheduleFileData(list, true);
    ScheduleList again;
    readScheduleData(saved, again);
    QCOMPARE(entries(again), entries(list));
    QCOMPARE(again.oddRecords().size(), list.oddRecords().size());
    for (qsizetype i = 0; i < list.oddRecords().size(); ++i)
        QCOMPARE(again.oddRecords()[i].fields, list.oddRecords()[i].fields);
    QCOMPARE(scheduleFileData(again, true), saved);
}

void TestSchedule::damagedLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("expected");
    QTest::addColumn<QByteArrayList>("kept"); // the damaged lines, as their bytes
    const QByteArray b = line("2026/12/26", "Memo", "B");
    const QByteArray c = line("2026/12/27", "Memo", "C");
    const QByteArrayList bc{"2026/12/26|Memo    |B", "2026/12/27|Memo    |C"};
    const QByteArray unclosed = "\"2026/12/25\",\"Memo\",\"unclosed";
    QTest::newRow("unclosed quote mid-file")
        << unclosed + "\r\n" + b + c << bc << QByteArrayList{unclosed};
    QTest::newRow("unclosed quote on the last line, no line end")
        << b + c + unclosed << bc << QByteArrayList{unclosed};
    QTest::newRow("closing quote on a later line")
        << "\"2026/12/25\",\"Memo\",\"line\r\nbreak\"\r\n" + b + c << bc
        << QByteArrayList{"\"2026/12/25\",\"Memo\",\"line", "break\""};
    QTest::newRow("stray quote") << b + "\"2026/12/25\",\"Memo\",\"say \"hi\" there\"\r\n" + c << bc
                                 << QByteArrayList{"\"2026/12/25\",\"Memo\",\"say \"hi\" there\""};
    QTest::newRow("empty line") << b + "\r\n" + c << bc << QByteArrayList{};
    QTest::newRow("single blank") << b + " \r\n" + c << bc << QByteArrayList{" "};
    QTest::newRow("two fields") << b + "\"2026/12/25\",\"Memo\"\r\n" + c << bc
                                << QByteArrayList{"\"2026/12/25\",\"Memo\""};
    QTest::newRow("four fields, LF alone") << b + "\"2026/12/25\",\"Memo\",\"x\",\"y\"\n" + c << bc
                                           << QByteArrayList{"\"2026/12/25\",\"Memo\",\"x\",\"y\""};
    QTest::newRow("two fields on the last line")
        << b + c + "\"2026/12/28\",\"Memo\"" << bc << QByteArrayList{"\"2026/12/28\",\"Memo\""};
    QTest::newRow("record over several lines")
        << "\"2026/12/25\",\"Memo\"\r\n\"A\"\r\n" + b + "\"2026/12/28\"\r\n\r\n\"x\"\r\n\"y\"\r\n" +
               c
        << QByteArrayList{"2026/12/25|Memo    |A", bc[0], bc[1], "2026/12/28|x       |y"}
        << QByteArrayList{};
    // Kept aside apart, these two meet after the entries at a save and would make an entry
    // there: the save keeps them apart.
    QTest::newRow("damaged lines that could join")
        << "\"2026/12/25\"\r\n" + b + c + "\"Memo\",\"x\"\r\n"
        << bc << QByteArrayList{"\"2026/12/25\"", "\"Memo\",\"x\""};
}

// A damaged line is kept as the bytes it had and written back as it was; it never takes the
// entries after it along, and a file read, saved and read again gives the same schedule.
void TestSchedule::damagedLines()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, expected);
    QFETCH(QByteArrayList, kept);
    ScheduleList list;
    readScheduleData(file, list);
    QCOMPARE(entries(list), expected);
    QCOMPARE(keptLines(list), kept);
    QCOMPARE(list.oddRecords().size(), kept.size());

    const QByteArray saved = scheduleFileData(list, true);
    // Each damaged line is a line of the saved file, in the order read.
    const QByteArrayList savedLines = saved.split('\n');
    qsizetype at = 0;
    for (const QByteArray &k : kept) {
        while (at < savedLines.size() && savedLines[at] != k + '\r')
            ++at;
        QVERIFY2(at < savedLines.size(), k.constData());
    }
    ScheduleList again;
    readScheduleData(saved, again);
    QCOMPARE(entries(again), expected);
    QCOMPARE(keptLines(again), kept);
    QCOMPARE(scheduleFileData(again, true), saved);
}

void TestSchedule::keptAsideRecordsAreReportedAfterTheLoad()
{
    Store s;
    QFile::copy(golden("odd.txt"), s.path("odd.txt"));
    s.files.SetCurrentFile(s.name("odd.txt"));
    QCOMPARE(s.list2.size(), 2);
    QCOMPARE(s.prompter.messages.size(), 1);
    const Prompter::Message &m = s.prompter.messages[0];
    QCOMPARE(m.title, QStringLiteral("スケジュールファイルの読み込み"));
    QVERIFY2(m.text.contains(QStringLiteral("4 件")), qPrintable(m.text));
    QVERIFY2(m.text.contains(QStringLiteral("velda-tool check ") + s.path("odd.txt")),
             qPrintable(m.text));
    QCOMPARE(m.buttons, Prompter::Buttons::Ok);
    // A file whose every record is an entry says nothing.
    writeAll(s.path("clean.txt"), line("2024/05/02", "a", "t"));
    s.files.SetCurrentFile(s.name("clean.txt"));
    QCOMPARE(s.prompter.messages.size(), 1);
}

void TestSchedule::order()
{
    ScheduleList list;
    const QByteArray d = "2024/05/02";
    // ア is 83 41 and ヂ is 83 61: the trail bytes are "A" and "a" and must not be folded.
    list.insert(MakeEntry(d, sj("ヂ"), "1"));
    list.insert(MakeEntry(d, sj("ア"), "2"));
    QCOMPARE(list.entry(0), MakeEntry(d, sj("ア"), "2"));
    // ASCII letters are folded: "abd" sorts after "ABC".
    list.clear();
    QCOMPARE(list.insert(MakeEntry(d, "abd", "")), 0);
    QCOMPARE(list.insert(MakeEntry(d, "ABC", "")), 0);
    QCOMPARE(list.insert(MakeEntry("2024/05/01", "z", "")), 0);
    QCOMPARE(list.insert(MakeEntry("2024/05/03", "a", "")), 3);
    // The current entry stays on its entry across an insertion before it and a removal.
    list.setCurrentIndex(2);
    const QByteArray current = list.entry(2);
    list.insert(MakeEntry("2024/04/01", "a", ""));
    QCOMPARE(list.entry(list.currentIndex()), current);
    list.removeAt(0);
    QCOMPARE(list.entry(list.currentIndex()), current);
    list.removeAt(list.currentIndex());
    QCOMPARE(list.currentIndex(), -1);
}

void TestSchedule::loadSortsLikeInsertion()
{
    // Equal under folding ("abc"/"ABC") keep their file order, as insertion does.
    const QByteArrayList file = {
        MakeEntry("2024/05/03", "b", "1"), MakeEntry("2024/05/02", "abc", "x"),
        MakeEntry("2024/05/02", "ABC", "x"), MakeEntry("2023/01/01", "c", "")};
    QByteArray data;
    ScheduleList inserted;
    for (const QByteArray &e : file) {
        data += line(entry::date(e).toByteArray(), cp932::rtrim(entry::item(e)),
                     entry::text(e).toByteArray());
        inserted.insert(e);
    }
    ScheduleList loaded;
    readScheduleData(data, loaded);
    QVERIFY(loaded.sortedOnLoad());
    QCOMPARE(entries(loaded), entries(inserted));
}

void TestSchedule::randomOrderLoadsLikeInsertion_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("days");
    // One entry sixty years on: the days then span more than one number each in the groups
    // the sort first brings the entries to.
    QTest::addColumn<bool>("farDay");
    // Every oddEvery-th entry takes the next of oddDates.
    QTest::addColumn<int>("oddEvery");
    QTest::addColumn<QByteArrayList>("oddDates");
    // The parts the work is split into, whatever the size (0: the usual rule, one part here).
    QTest::addColumn<int>("parts");
    const QByteArrayList none;
    QTest::newRow("a few a day") << 400 << 150 << false << 0 << none << 0;
    // Days of many entries, where letters of either case, trail bytes "A" and "a" and texts
    // equal in their first bytes decide.
    QTest::newRow("many a day") << 300 << 2 << false << 0 << none << 0;
    QTest::newRow("a date of letters among them")
        << 200 << 20 << false << 50 << QByteArrayList{"abcd/ef/gh"} << 0;
    QTest::newRow("a thirteenth month among them")
        << 200 << 20 << false << 50 << QByteArrayList{"2024/13/01"} << 0;
    QTest::newRow("a few a day, far day") << 400 << 150 << true << 0 << none << 0;
    QTest::newRow("many a day, far day") << 300 << 2 << true << 0 << none << 0;
    // In parts, every day's entries are spread over several of them.
    QTest::newRow("a few a day, 3 parts") << 400 << 150 << false << 0 << none << 3;
    QTest::newRow("many a day, 4 parts") << 300 << 2 << false << 0 << none << 4;
    QTest::newRow("a few a day, far day, 5 parts") << 400 << 150 << true << 0 << none << 5;
    QTest::newRow("many a day, far day, 7 parts") << 300 << 2 << true << 0 << none << 7;
    QTest::newRow("more parts than entries") << 5 << 3 << false << 0 << none << 8;
    // Dates of other shapes sorting before, among and after the others; "0A" and "0a" equal.
    const QByteArrayList odd = {"2024/0A/01", "2024/01/32", "2024/0a/01", "abcd/ef/gh",
                                "2023/13/01"};
    QTest::newRow("dates of other shapes") << 400 << 60 << false << 7 << odd << 0;
    QTest::newRow("dates of other shapes, 3 parts") << 400 << 60 << false << 7 << odd << 3;
    QTest::newRow("dates of other shapes, far day, 6 parts") << 400 << 60 << true << 3 << odd << 6;
    QTest::newRow("only dates of other shapes, 4 parts") << 200 << 60 << false << 1 << odd << 4;
}

void TestSchedule::randomOrderLoadsLikeInsertion()
{
    QFETCH(int, count);
    QFETCH(int, days);
    QFETCH(bool, farDay);
    QFETCH(int, oddEvery);
    QFETCH(QByteArrayList, oddDates);
    QFETCH(int, parts);
    parallel::setPartsForTesting(parts);
    const auto usualParts = qScopeGuard([] { parallel::setPartsForTesting(0); });
    const QByteArrayList items = {"a", "A", "b", "B ", sj("ア"), sj("ヂ"), sj("表ポ"), ""};
    // "会ア": the "A" is a trail byte after an odd run of lead-range bytes; in "会A" and "会a",
    // equal, the letter follows an even run. The last two are decided by a trail byte past
    // the first bytes of the text.
    const QByteArrayList texts = {
        "AM9:00 x",          "am9:00 X", "AM9:00 xy", "PM1:00",
        sj("ア会議"),        sj("ヂ"),   "",          "AM9:00 x",
        sj("会ア"),          sj("会A"),  sj("会a"),   "AM9:00 " + sj("ア"),
        "AM9:00 " + sj("ヂ")};
    QRandomGenerator rng(count + days);
    QByteArray data;
    ScheduleList inserted;
    for (int i = 0; i < count; ++i) {
        QByteArray date = Date::fromYmd(2024, 1, 1).addDays(int(rng.bounded(days))).toText();
        if (farDay && i == count / 2)
            date = Date::fromYmd(2084, 6, 1).toText();
        if (oddEvery > 0 && i % oddEvery == 0)
            date = oddDates[(i / oddEvery) % oddDates.size()];
        const QByteArray item = items[rng.bounded(int(items.size()))];
        const QByteArray text = texts[rng.bounded(int(texts.size()))];
        data += line(date, item, text);
        inserted.insert(MakeEntry(date, item, text));
    }
    ScheduleList loaded;
    readScheduleData(data, loaded);
    QVERIFY(loaded.sortedOnLoad());
    QCOMPARE(entries(loaded), entries(inserted));
}

namespace {
// A line of a schedule file; a blank may stand before it when it begins a record (a damaged
// line is kept as the bytes it had, a blank before it included, so it gets none).
struct MixedLine
{
    QByteArray text;
    bool startsRecord;
};

// Lines of every shape the reader knows, each damaged or wandering record followed by one
// that keeps to its line.
QList<MixedLine> mixedLines()
{
    return {
        {line("2024/05/02", "a", "AM9:00 x"), true},
        {line("2024/05/02", sj("会議会議"), sj("表|ポ\\")), true},
        {line("2024/05/03", "", ""), true},
        {line("97/03/21", "b", "old date"), true},
        {"\"2024/05/04\",\"a\",\"say \"\"hi\"\"\"\r\n", true},
        {"\r\n", false},
        {"\"2024/05/05\",\"a\",\"LF only\"\n", true},
        {"\"2024/05/05\",\"b\",\"CR only\"\r", true},
        {"2024/05/06, a,unquoted\r\n", true},
        {line("2024/05/06", "Ab", "PM1:00"), true},
        {line("2024/05/07", "123456789", "long item"), true},
        {line("2024/5/7", "a", "odd date"), true},
        {"\"2024/05/08\",\"two fields\"\r\n", true},
        {"\"the third on a line of its own\"\r\n", false},
        {line("2024/05/09", "y", "z"), true},
        {"\"2024/05/10\",\"m\",\"n\",\"2024/05/10\"\r\n", false},
        {"\"p\",\"q\"\r\n", false},
        {line("2024/05/12", "a", "after the shift"), true},
        {"\"2024/05/13\",\"a\",\"line\r\n", false},
        {"break\"\r\n", false},
        {line("2024/05/14", "a", "after the break"), true},
        {"\"2024/05/14\",\"two,then\"\r\n", true},
        {"\r\n", false},
        {"\"one after an empty line\"\r\n", false},
        {"\"2024/05/14\"\r\n", false},
        {line("2024/05/14", "b", "three fields end the gathering"), true},
        {line("2023/01/01", "z", "out of order"), true},
        {"\"2024/05/15\",\"a\",\"quote\"after\"\r\n", false},
        {"\"2024/05/16\",\"a\",\"no line end\",\"2024/06/01\",\"a\"", false},
    };
}

// Two reads gave the same: entries, records kept aside, notes and the file written back.
void compareReads(const ScheduleList &a, const ScheduleReadResult &ar, const ScheduleList &b,
                  const ScheduleReadResult &br)
{
    QCOMPARE(entries(a), entries(b));
    QCOMPARE(a.sortedOnLoad(), b.sortedOnLoad());
    QCOMPARE(ar.records, br.records);
    QCOMPARE(a.oddRecords().size(), b.oddRecords().size());
    for (qsizetype i = 0; i < a.oddRecords().size(); ++i) {
        const OddRecord &x = a.oddRecords()[i];
        const OddRecord &y = b.oddRecords()[i];
        QCOMPARE(x.fields, y.fields);
        QCOMPARE(x.bytes, y.bytes);
        QCOMPARE(x.line, y.line);
        QCOMPARE(x.kind, y.kind);
        QCOMPARE(x.afterEntry, y.afterEntry);
    }
    QCOMPARE(ar.notes.size(), br.notes.size());
    for (qsizetype i = 0; i < ar.notes.size(); ++i) {
        QCOMPARE(ar.notes[i].kind, br.notes[i].kind);
        QCOMPARE(ar.notes[i].line, br.notes[i].line);
    }
    QCOMPARE(scheduleFileData(a, true), scheduleFileData(b, true));
}

// Sets how many parts a large read is made of, for one test; puts the normal rule back.
struct ForcedParts
{
    explicit ForcedParts(int parts) { parallel::setPartsForTesting(parts); }
    ~ForcedParts() { parallel::setPartsForTesting(0); }
};
} // namespace

// Lines as the program writes them are turned into entries by a shorter way than the
// general reader's; a blank before a record's first line makes it take the general way without
// changing what it reads. Both must give the same entries, records kept aside and notes.
void TestSchedule::usualLinesReadAsTheGeneralReaderReadsThem()
{
    QByteArray usual, general;
    for (const MixedLine &l : mixedLines()) {
        usual += l.text;
        general += (l.startsRecord ? " " : "") + l.text;
    }
    ScheduleList fast, slow;
    const ScheduleReadResult fr = readScheduleData(usual, fast);
    const ScheduleReadResult sr = readScheduleData(general, slow);
    QCOMPARE(fast.size(), 15);
    compareReads(fast, fr, slow, sr);
}

// A large file is read in parts at once; wherever the parts begin (inside a record over
// several lines, at an empty line, after a lone CR), the result is what reading line after
// line gives. Every count of parts up to one per line is tried.
void TestSchedule::readingInPartsGivesWhatReadingLineByLineGives()
{
    QTemporaryDir dir;
    QByteArray mixed;
    for (const MixedLine &l : mixedLines())
        mixed += l.text;
    const qsizetype mixedLineCount = mixedLines().size();
    for (const QByteArray &file : {mixed, mixed + mixed + mixed, QByteArray("\n\n") + mixed}) {
        ScheduleList whole;
        ScheduleReadResult wr;
        {
            ForcedParts one(1);
            wr = readScheduleData(file, whole);
        }
        const QString path = dir.filePath(QStringLiteral("mixed.txt"));
        writeAll(path, file);
        for (int parts = 2; parts <= mixedLineCount + 3; ++parts) {
            ForcedParts forced(parts);
            ScheduleList fromMemory, fromFile;
            const ScheduleReadResult mr = readScheduleData(file, fromMemory);
            compareReads(fromMemory, mr, whole, wr);
            // A file is also read in pieces at once: a few counts of them.
            if (parts % 5 == 2) {
                const ScheduleReadResult fr = ReadScheduleFile(path, fromFile);
                QVERIFY(fr.opened);
                compareReads(fromFile, fr, whole, wr);
            }
            if (QTest::currentTestFailed())
                qWarning("in %d parts", parts);
        }
    }
}

// The hash that tells whether a file changed on disk: the same for the same bytes however many
// parts make it, another when any one byte changes, wherever it stands.
void TestSchedule::contentHashIsTheSameInAnyParts()
{
    QCOMPARE(scheduleContentHash(QByteArray()), size_t(0));
    QByteArray bytes;
    for (int i = 0; bytes.size() < 5 * 1024 * 1024 + 123; ++i)
        bytes += line("2024/05/02", "a", QByteArray::number(i));
    size_t one;
    {
        ForcedParts forced(1);
        one = scheduleContentHash(bytes);
    }
    for (const int parts : {2, 3, 7, 16}) {
        ForcedParts forced(parts);
        QCOMPARE(scheduleContentHash(bytes), one);
    }
    for (const qsizetype at : {qsizetype(0), bytes.size() / 2, bytes.size() - 1}) {
        QByteArray changed = bytes;
        changed[at] = changed[at] == 'x' ? 'y' : 'x';
        QVERIFY(scheduleContentHash(changed) != one);
    }
    QVERIFY(scheduleContentHash(bytes.chopped(1)) != one);
    // Bytes that come piece by piece, as a save writes them: pieces smaller than a block,
    // across blocks, of exactly one, and a file of one block or less.
    for (const qsizetype piece : {qsizetype(1000), qsizetype(1 << 20), qsizetype(3 << 19)}) {
        for (const QByteArray &data : {bytes, bytes.first(1 << 20), bytes.first(777)}) {
            ContentHasher hasher;
            for (qsizetype at = 0; at < data.size(); at += piece)
                hasher.add(QByteArrayView(data).sliced(at, std::min(piece, data.size() - at)));
            QCOMPARE(hasher.value(), scheduleContentHash(data));
        }
    }
    QCOMPARE(ContentHasher().value(), size_t(0));
}

// Whether a file needs sorting is judged across the parts too: one pair out of order, where
// ever it stands (inside a part, where two parts meet, next to a record the general reader
// reads), is found, and a file in order is never sorted.
void TestSchedule::orderIsJudgedAcrossParts()
{
    // Every line of the usual shape, and every fifth taking the general reader's way.
    for (const int generalEvery : {0, 5}) {
        QList<QByteArray> lines;
        for (int i = 0; i < 40; ++i) {
            const QByteArray day = Date::fromYmd(2024, 1, 1).addDays(i).toText();
            const bool general = generalEvery > 0 && i % generalEvery == generalEvery - 1;
            lines.append((general ? " " : "") + line(day, "a", QByteArray::number(i)));
        }
        for (int swapped = -1; swapped + 1 < lines.size(); ++swapped) {
            QList<QByteArray> l = lines;
            if (swapped >= 0)
                std::swap(l[swapped], l[swapped + 1]);
            const QByteArray file = l.join();
            ScheduleList whole;
            {
                ForcedParts one(1);
                readScheduleData(file, whole);
            }
            QCOMPARE(whole.sortedOnLoad(), swapped >= 0);
            for (int parts = 2; parts <= 9; ++parts) {
                ForcedParts forced(parts);
                ScheduleList inParts;
                readScheduleData(file, inParts);
                QCOMPARE(inParts.sortedOnLoad(), swapped >= 0);
                QCOMPARE(entries(inParts), entries(whole));
            }
        }
    }
}

void TestSchedule::ranges()
{
    ScheduleList list;
    for (const char *d :
         {"2024/04/30", "2024/05/01", "2024/05/02", "2024/05/02", "2024/05/31", "2024/06/01"})
        list.insert(MakeEntry(d, "a", d));
    QCOMPARE(list.dayRange(Date::fromYmd(2024, 5, 2)), ScheduleList::Range(2, 4));
    QCOMPARE(list.monthRange(2024, 5), ScheduleList::Range(1, 5));
    const auto empty = list.dayRange(Date::fromYmd(2024, 5, 3));
    QCOMPARE(empty.first, empty.second);
    QCOMPARE(list.textsOf(Date::fromYmd(2024, 5, 2)), (QByteArrayList{"2024/05/02", "2024/05/02"}));
    // Prefix selection ignores ASCII case; no match leaves the current entry where it was.
    QVERIFY(list.selectPrefix("2024/05/31|A"));
    QCOMPARE(list.currentIndex(), 4);
    QCOMPARE(list.topIndex(), 4);
    QVERIFY(!list.selectPrefix("2024/07"));
    QCOMPARE(list.currentIndex(), 4);
}

void TestSchedule::sizeWarning_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("warned");
    QTest::newRow("41000") << 41000 << false;
    QTest::newRow("41001") << 41001 << true;
}

void TestSchedule::sizeWarning()
{
    QFETCH(int, size);
    QFETCH(bool, warned);
    Store s;
    const QByteArray one = line("2024/05/02", "a", "");
    QByteArray data = line("2024/05/02", "a", QByteArray(size - one.size(), 'x'));
    QCOMPARE(data.size(), size);
    writeAll(s.path("big.txt"), data);
    for (int round = 0; round < 2; ++round) {
        s.prompter.messages.clear();
        s.files.LoadSchedule("big.txt");
        QCOMPARE(s.list2.size(), 1);
        QCOMPARE(s.prompter.messages.size(), warned ? 1 : 0);
    }
    if (warned) {
        const Prompter::Message &m = s.prompter.messages[0];
        QCOMPARE(m.title, QStringLiteral("スケジュールファイルの大きさ"));
        QVERIFY(
            m.text.startsWith(QStringLiteral(" big.txtのサイズが大きくなりました。\n　ファイル")));
        QCOMPARE(m.icon, Prompter::Icon::Exclamation);
    }
    QCOMPARE(s.host.waiting, 0);
}

void TestSchedule::fileChangedDuringTheWarningIsReadAsItIsNow_data()
{
    QTest::addColumn<bool>("sameSize");
    QTest::newRow("same size") << true;
    QTest::newRow("another size") << false;
}

// The file is read while the size warning waits for OK; a change made to it meanwhile (in
// place, so the open file sees it) is what the schedule then holds, as if read only after OK.
void TestSchedule::fileChangedDuringTheWarningIsReadAsItIsNow()
{
    QFETCH(bool, sameSize);
    // Read early as a large file is, though small.
    ForcedParts forced(2);
    Store s;
    const auto fileOf = [](const QByteArray &item, int lines) {
        QByteArray data;
        for (int i = 0; i < lines; ++i)
            data +=
                line("2024/05/02", item, "PM1:00 " + QByteArray::number(i).rightJustified(4, '0'));
        return data;
    };
    const QByteArray before = fileOf("old", 2000);
    const QByteArray after = fileOf("new", sameSize ? 2000 : 2001);
    QVERIFY(before.size() > 41000);
    writeAll(s.path("v.txt"), before);
    s.prompter.whileMessageOpen = [&] {
        // As a user takes a moment to read the box: the early read has ended by then.
        QThread::msleep(100);
        QFile f(s.path("v.txt"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QCOMPARE(f.write(after), after.size());
        QVERIFY(f.resize(after.size()));
    };
    s.files.SetCurrentFile("v.txt");
    QCOMPARE(s.prompter.messages.size(), 1);
    QCOMPARE(s.list2.size(), sameSize ? 2000 : 2001);
    QVERIFY(entries(s.list2).first().startsWith("2024/05/02|new"));
    // The file as it is now is the one the schedule came from: a save does not ask about it.
    s.files.SaveSchedule("v.txt");
    QCOMPARE(s.prompter.messages.size(), 1);
    QCOMPARE(readAll(s.path("v.txt")), after);
}

// While a large file waits behind its size warning, the timers run: an autosave, or the save
// of an end without display, must not write the list emptied for the load over the file.
void TestSchedule::nothingIsWrittenWhileAFileLoads()
{
    Store s;
    writeAll(s.path("a.txt"), line("2024/05/02", "a", "old file"));
    s.files.SetCurrentFile("a.txt");
    QByteArray big;
    for (int i = 0; big.size() <= 41000; ++i)
        big += line("2024/05/02", "b", "PM1:00 " + QByteArray::number(i).rightJustified(4, '0'));
    writeAll(s.path("big.txt"), big);
    bool autoSaved = true;
    s.prompter.whileMessageOpen = [&] {
        autoSaved = s.files.autoSave();
        QVERIFY(s.files.SaveSchedule(s.dataFile));
    };
    s.files.SetCurrentFile("big.txt");
    QCOMPARE(s.dataFile, QByteArray("big.txt"));
    QVERIFY(!autoSaved); // tried again later
    QCOMPARE(readAll(s.path("big.txt")), big);
    QCOMPARE(s.list2.size(), big.count('\n'));
    // Once loaded, a save writes the file as it was read.
    QVERIFY(s.files.autoSave());
    s.files.waitForSave();
    QCOMPARE(readAll(s.path("big.txt")), big);
}

void TestSchedule::loadBuildsTodayList()
{
    Store s;
    writeAll(s.path("v.txt"), line("2024/05/01", "a", "y") + line("2024/05/02", "b", "AM9:00 1") +
                                  line("2024/05/02", "c", "PM1:00 2") +
                                  line("2024/05/03", "a", "z"));
    s.dataFile = "v.txt";
    s.files.SetCurrentFile(s.dataFile);
    QCOMPARE(s.host.caption, QByteArray("VELDA  [v.txt]"));
    QCOMPARE(s.list3, (QByteArrayList{"AM9:00 1", "PM1:00 2"}));
    QCOMPARE(s.host.label8, QByteArray("2024/05/02"));
    QCOMPARE(s.list2.currentIndex(), 1);
    QCOMPARE(s.host.weekBuilt, 1);
    QCOMPARE(s.host.lastYearBuilt, 0);
}

void TestSchedule::switchRefillsOpenViews()
{
    Store s;
    writeAll(s.path("v.txt"), line("2024/05/02", "a", "1"));
    writeAll(s.path("w.txt"), line("2024/05/02", "b", "2") + line("2024/05/02", "c", "3"));
    s.files.SetCurrentFile("v.txt");
    s.host.lastYearOpen = true;
    // Trailing blanks leave the file name; the holder keeps the text it was given.
    s.files.SetCurrentFile("w.txt  ");
    QCOMPARE(s.dataFile, QByteArray("w.txt"));
    QCOMPARE(s.host.caption, QByteArray("VELDA  [w.txt]"));
    QCOMPARE(s.list2.size(), 2);
    QCOMPARE(s.host.weekCleared, 2);
    QCOMPARE(s.host.lastYearCleared, 2);
    QCOMPARE(s.host.lastYearBuilt, 1);
    QCOMPARE(s.host.weekBuilt, 2);
    // The same text again: nothing happens, not even a reload of a list changed meanwhile.
    s.list2.insert(MakeEntry("2024/05/03", "d", "typed"));
    s.files.SetCurrentFile("w.txt  ");
    QCOMPARE(s.list2.size(), 3);
    QCOMPARE(s.host.weekBuilt, 2);
}

void TestSchedule::emptyScheduleSavesEmptyFile()
{
    Store s;
    writeAll(s.path("v.txt"), line("2024/05/02", "a", "1"));
    s.dataFile = "v.txt";
    s.files.SetCurrentFile(s.dataFile);
    s.list2.clear();
    QVERIFY(s.files.SaveSchedule(s.dataFile));
    QVERIFY(QFile::exists(s.path("v.txt")));
    QCOMPARE(readAll(s.path("v.txt")), QByteArray());
    QVERIFY(s.prompter.messages.isEmpty());
    QVERIFY(s.prompter.dialogs.isEmpty());
}

void TestSchedule::openCurrentFile()
{
    Store s;
    writeAll(s.path("v.txt"), line("2024/05/02", "a", "old"));
    s.dataFile = "v.txt";
    s.files.SetCurrentFile(s.dataFile);
    s.list2.insert(MakeEntry("2024/05/03", "b", "new"));
    s.prompter.files.push_back(s.path("v.txt"));
    s.files.OpenScheduleCommand();
    // Saved, not read again.
    QCOMPARE(s.host.weekBuilt, 1);
    QCOMPARE(s.list2.size(), 2);
    QCOMPARE(readAll(s.path("v.txt")),
             line("2024/05/02", "a", "old") + line("2024/05/03", "b", "new"));
    const Prompter::FileDialog &d = s.prompter.dialogs.at(0);
    QCOMPARE(d.kind, Prompter::FileDialog::Kind::Open);
    QCOMPARE(d.title, QStringLiteral("ファイルを開く"));
    QCOMPARE(d.filter, QStringLiteral("Text File (*.TXT)|*.TXT|All Files (*.*)|*.*|"));
    QCOMPARE(d.filterIndex, 1);
    QCOMPARE(d.defaultExtension, QStringLiteral("TXT"));
    QVERIFY(d.mustExist && d.hideReadOnly && !d.overwritePrompt);
}

void TestSchedule::saveAsKeepsCurrentFile()
{
    Store s;
    writeAll(s.path("v.txt"), line("2024/05/02", sj("会議"), "1"));
    s.dataFile = "v.txt";
    s.files.SetCurrentFile(s.dataFile);
    QVERIFY(QDir().mkdir(s.path("other")));
    s.prompter.files.push_back(s.path("other/copy.txt"));
    s.files.SaveAsCommand();
    QCOMPARE(readAll(s.path("other/copy.txt")), line("2024/05/02", sj("会議"), "1"));
    QCOMPARE(s.prompter.dialogs.at(0).title, QStringLiteral("名前を付けて保存"));
    QVERIFY(s.prompter.dialogs.at(0).overwritePrompt);
    QCOMPARE(s.host.caption, QByteArray("VELDA  [v.txt]"));
    QCOMPARE(QDir::current().absolutePath(), QDir(s.path("other")).absolutePath());
    // A later save goes to the old file, although the current folder moved to the copy's.
    s.list2.insert(MakeEntry("2024/05/03", "b", "2"));
    QVERIFY(s.files.SaveSchedule(s.dataFile));
    QCOMPARE(readAll(s.path("v.txt")),
             line("2024/05/02", sj("会議"), "1") + line("2024/05/03", "b", "2"));
    QVERIFY(!QFile::exists(s.path("other/v.txt")));
}

void TestSchedule::newThenCloseCancelled()
{
    Store s;
    writeAll(s.path("v.txt"), line("2024/05/02", "a", "1"));
    s.dataFile = "v.txt";
    s.files.SetCurrentFile(s.dataFile);
    s.files.NewScheduleCommand();
    QCOMPARE(s.dataFile, QByteArray());
    QCOMPARE(s.host.caption, QByteArray("VELDA  []"));
    QVERIFY(s.list2.isEmpty());
    QVERIFY(s.list3.isEmpty());
    // Closing: the save asks for a name; cancelled, it reports that nothing was written.
    s.list2.insert(MakeEntry("2024/05/02", "b", "2"));
    s.prompter.messages.clear();
    QVERIFY(!s.files.SaveSchedule(s.dataFile));
    QCOMPARE(s.prompter.messages.size(), 1);
    QCOMPARE(s.prompter.messages[0].title, QStringLiteral("VELDA ファイルの保存"));
    QCOMPARE(s.prompter.messages[0].text,
             QStringLiteral("現在のデータを保存するファイル名を入力してください。"));
    QCOMPARE(s.list2.size(), 1);
    QCOMPARE(readAll(s.path("v.txt")), line("2024/05/02", "a", "1"));
    // Given a name, the list is written with padded items and that file becomes current.
    s.prompter.files.push_back(s.path("n.txt"));
    QVERIFY(s.files.SaveSchedule(s.dataFile));
    QCOMPARE(readAll(s.path("n.txt")), line("2024/05/02", "b       ", "2"));
    QCOMPARE(s.dataFile, s.name("n.txt"));
    QCOMPARE(s.list2.size(), 1);
}

void TestSchedule::failedSaveKeepsListOnNewAndOpen()
{
    Store s;
    s.files.SetCurrentFile(QByteArray()); // nothing current
    s.list2.insert(MakeEntry("2024/05/02", "b", "typed"));
    s.files.NewScheduleCommand(); // the name dialog is cancelled
    QCOMPARE(s.list2.size(), 1);
    writeAll(s.path("o.txt"), line("2024/05/09", "a", "other"));
    s.prompter.files = {std::nullopt, s.path("o.txt")};
    s.files.OpenScheduleCommand(); // cancelled again: the other file is not opened over it
    QCOMPARE(s.list2.entry(0), MakeEntry("2024/05/02", "b", "typed"));
    QCOMPARE(s.prompter.dialogs.size(), 2);
}

void TestSchedule::saveIntoUnwritableFolder()
{
    Store s;
    // A folder that is a regular file cannot be written into, not even by root.
    writeAll(s.path("notadir"), "x");
    s.dataFile = s.name("notadir/v.txt");
    s.files.SetCurrentFile(s.dataFile);
    s.list2.insert(MakeEntry("2024/05/02", sj("会議"), "1"));
    s.prompter.files = {s.path("notadir/again.txt"), s.path("saved.txt")};
    QVERIFY(s.files.SaveSchedule(s.dataFile));
    QCOMPARE(s.prompter.messages.size(), 2); // asked again after the second failure
    // The system's reason ends the message.
    QVERIFY(s.prompter.messages[0].text.startsWith(
        QStringLiteral("パスの変更等によりデータを保存するファイルがなくなりました。\n"
                       "現在のデータを保存するファイル名を入力してください。\n"
                       "(理由: フォルダーが見つかりません。 (")));
    QCOMPARE(readAll(s.path("saved.txt")), line("2024/05/02", sj("会議") + "    ", "1"));
    QCOMPARE(s.dataFile, s.name("saved.txt"));
    QCOMPARE(s.host.caption, "VELDA  [" + s.name("saved.txt") + "]");
    QCOMPARE(s.list2.size(), 1);
}

// A large schedule is saved in pieces made a few at a time by several parts: the file holds
// exactly what the whole image holds (entries in order, quotes doubled, the damaged lines after
// them with the entry that keeps two of them apart), whatever the number of parts.
void TestSchedule::largeSaveInPiecesWritesTheWholeImage()
{
    QByteArray file = "\"2026/12/25\"\r\n";
    for (int i = 0; i < 120000; ++i) {
        const QByteArray day = Date::fromYmd(2020, 1, 1).addDays(i / 40).toText();
        const QByteArray text = "PM1:00 " + QByteArray::number(i % 40).rightJustified(2, '0') +
                                (i % 7 == 0 ? " say \"\"hi\"\"" : " plain text here");
        file += '"' + day + "\",\"" + (i % 3 ? "Memo" : "") + "\",\"" + text + "\"\r\n";
    }
    file += "\"Memo\",\"x\"\r\n";
    ScheduleList list;
    readScheduleData(file, list);
    QCOMPARE(list.size(), 120000);
    QCOMPARE(list.oddRecords().size(), 2);
    const QByteArray whole = scheduleFileData(list, true);
    QVERIFY(whole.size() > 4 * 1024 * 1024);
    QTemporaryDir dir;
    for (const int parts : {0, 1, 3}) {
        ForcedParts forced(parts);
        const QString path = dir.filePath(QStringLiteral("v%1.txt").arg(parts));
        QVERIFY(WriteScheduleFile(path, list, true));
        QCOMPARE(readAll(path), whole);
    }
}

void TestSchedule::saveFailingHalfWayKeepsOldFile()
{
    Store s;
    const QByteArray old = line("2024/05/02", "a", "old");
    writeAll(s.path("v.txt"), old);
    s.dataFile = "v.txt";
    s.files.SetCurrentFile(s.dataFile);
    for (int i = 0; i < 2000; ++i)
        s.list2.insert(MakeEntry("2024/05/03", "b", QByteArray::number(i)));
    bool written;
    {
        // A file size limit makes the write fail after the first bytes, as a full disk does.
        testfiles::FileSizeLimit limit(4096);
        QVERIFY(limit.active());
        written = s.files.SaveSchedule(s.dataFile);
    }
    QVERIFY(!written);
    QCOMPARE(s.prompter.messages.size(), 1); // the cannot-write path, its dialog cancelled
    QVERIFY(
        s.prompter.messages[0].text.contains(QStringLiteral("(理由: ファイルが大きすぎます。")));
    QCOMPARE(readAll(s.path("v.txt")), old);
    QCOMPARE(QDir(s.dir.path()).entryList(QDir::Files), QStringList{"v.txt"});
    QCOMPARE(s.list2.size(), 2001);
}

void TestSchedule::changedOnDiskAsksFirst_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("otherChosen"); // in the save dialog, when it comes
    QTest::addColumn<bool>("sameSizeAndTime");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QByteArray>("fileAfter"); // v.txt: "ours", "theirs" or "both"
    QTest::addColumn<QByteArray>("listAfter");
    const int yes = int(Prompter::Answer::Yes), no = int(Prompter::Answer::No),
              cancel = int(Prompter::Answer::Cancel);
    QTest::newRow("keep both") << QList<int>{yes} << false << false << true << QByteArray("both")
                               << QByteArray("both");
    // The entry changed there replaces the old one; the one added here stays.
    QTest::newRow("keep both, an entry changed there")
        << QList<int>{yes} << false << true << true << QByteArray("both") << QByteArray("both");
    QTest::newRow("overwrite") << QList<int>{no, yes} << false << false << true
                               << QByteArray("ours") << QByteArray("ours");
    QTest::newRow("reload") << QList<int>{no, no} << false << false << true << QByteArray("theirs")
                            << QByteArray("theirs");
    QTest::newRow("another name") << QList<int>{cancel} << true << false << true
                                  << QByteArray("theirs") << QByteArray("ours");
    QTest::newRow("another name, second question")
        << QList<int>{no, cancel} << true << false << true << QByteArray("theirs")
        << QByteArray("ours");
    QTest::newRow("another name, cancelled") << QList<int>{cancel} << false << false << false
                                             << QByteArray("theirs") << QByteArray("ours");
    QTest::newRow("same size and time")
        << QList<int>{no, yes} << false << true << true << QByteArray("ours") << QByteArray("ours");
}

// Another program (a second copy, an editor, a sync tool) wrote the file after it was loaded:
// a save never overwrites it without asking, and can keep what both sides added.
void TestSchedule::changedOnDiskAsksFirst()
{
    QFETCH(QList<int>, answers);
    QFETCH(bool, otherChosen);
    QFETCH(bool, sameSizeAndTime);
    QFETCH(bool, saved);
    QFETCH(QByteArray, fileAfter);
    QFETCH(QByteArray, listAfter);
    Store s;
    const QByteArray old = line("2024/05/02", "a", "old");
    writeAll(s.path("v.txt"), old);
    s.dataFile = "v.txt";
    s.files.SetCurrentFile(s.dataFile);
    s.list2.insert(MakeEntry("2024/05/03", "b", "mine"));
    const QByteArray ours = old + line("2024/05/03", "b", "mine");
    // Same size and, put back, the same time: only the bytes tell.
    const QByteArray theirs = sameSizeAndTime ? QByteArray(old).replace("old", "OLD")
                                              : old + line("2024/05/04", "c", "theirs");
    const QByteArray both = sameSizeAndTime
                                ? line("2024/05/02", "a", "OLD") + line("2024/05/03", "b", "mine")
                                : ours + line("2024/05/04", "c", "theirs");
    const QDateTime loadedTime = QFileInfo(s.path("v.txt")).lastModified();
    writeAll(s.path("v.txt"), theirs);
    if (sameSizeAndTime) {
        QFile f(s.path("v.txt"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(loadedTime, QFileDevice::FileModificationTime));
    }
    const QByteArray theirsOnDisk = readAll(s.path("v.txt"));
    for (const int a : answers)
        s.prompter.answers.push_back(Prompter::Answer(a));
    if (otherChosen)
        s.prompter.files = {s.path("other.txt")};

    QCOMPARE(s.files.SaveSchedule(s.dataFile), saved);
    QCOMPARE(s.prompter.messages.size(), answers.size());
    for (const Prompter::Message &m : s.prompter.messages) {
        QCOMPARE(m.buttons, Prompter::Buttons::YesNoCancel);
        QCOMPARE(m.defaultAnswer, Prompter::Answer::Cancel); // Escape loses nothing
        QVERIFY(m.text.startsWith("v.txt "));
    }

    auto bytesOf = [&](const QByteArray &which) {
        return which == "ours" ? ours : which == "both" ? both : theirsOnDisk;
    };
    QCOMPARE(readAll(s.path("v.txt")), bytesOf(fileAfter));
    ScheduleList expected;
    readScheduleData(bytesOf(listAfter), expected);
    QCOMPARE(entries(s.list2), entries(expected));
    if (otherChosen) {
        QCOMPARE(s.dataFile, s.name("other.txt"));
        QCOMPARE(s.prompter.dialogs.size(), 1);
        QCOMPARE(readAll(s.path("other.txt")),
                 line("2024/05/02", "a       ", "old") + line("2024/05/03", "b       ", "mine"));
    } else {
        QCOMPARE(s.dataFile, QByteArray("v.txt"));
    }
}

// Another program appends to the file at the moment a save would replace it (the save's own
// hook runs right before its last look): nothing is lost, the save asks as before any save,
// at the end as after an edit.
void TestSchedule::changeAtTheRenameIsNotOverwritten_data()
{
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("kept"); // theirs is in the file afterwards
    const int yes = int(Prompter::Answer::Yes), no = int(Prompter::Answer::No);
    QTest::newRow("close, keep both") << false << QList<int>{yes} << true;
    QTest::newRow("close, overwrite") << false << QList<int>{no, yes} << false;
    QTest::newRow("after an edit, keep both") << true << QList<int>{yes} << true;
}

void TestSchedule::changeAtTheRenameIsNotOverwritten()
{
    QFETCH(bool, autoSave);
    QFETCH(QList<int>, answers);
    QFETCH(bool, kept);
    Store s;
    const QByteArray old = line("2024/05/02", "a", "old");
    writeAll(s.path("v.txt"), old);
    s.dataFile = "v.txt";
    s.files.SetCurrentFile(s.dataFile);
    s.list2.insert(MakeEntry("2024/05/03", "b", "mine"));
    const QByteArray theirs = line("2024/05/04", "c", "theirs");
    int renames = 0;
    setBeforeReplaceHookForTesting([&](const QString &path) {
        if (renames++ == 0) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write(theirs);
        }
    });
    auto unhook = qScopeGuard([] { setBeforeReplaceHookForTesting({}); });
    for (const int a : answers)
        s.prompter.answers.push_back(Prompter::Answer(a));
    QVERIFY(autoSave ? s.files.autoSave() : s.files.SaveSchedule(s.dataFile));
    s.files.waitForSave();
    QCOMPARE(s.prompter.messages.size(), answers.size());
    QVERIFY(renames >= 2); // the save that found the change, then the one after the answer
    const QByteArray ours = old + line("2024/05/03", "b", "mine");
    QCOMPARE(readAll(s.path("v.txt")), kept ? ours + theirs : ours);
}

// The program's own saves and a file nobody touched are written without a question.
void TestSchedule::ownFileIsSavedWithoutAsking()
{
    Store s;
    writeAll(s.path("v.txt"), line("2024/05/02", "a", "old"));
    s.dataFile = "v.txt";
    s.files.SetCurrentFile(s.dataFile);
    s.list2.insert(MakeEntry("2024/05/03", "b", "1"));
    QVERIFY(s.files.SaveSchedule(s.dataFile));
    s.list2.insert(MakeEntry("2024/05/04", "b", "2"));
    QVERIFY(s.files.SaveSchedule(s.dataFile));
    QCOMPARE(s.prompter.messages.size(), 0);
    QCOMPARE(readAll(s.path("v.txt")), line("2024/05/02", "a", "old") +
                                           line("2024/05/03", "b", "1") +
                                           line("2024/05/04", "b", "2"));
    // A file removed meanwhile holds nothing to lose: written again.
    QFile::remove(s.path("v.txt"));
    QVERIFY(s.files.SaveSchedule(s.dataFile));
    QCOMPARE(s.prompter.messages.size(), 0);
    QVERIFY(QFile::exists(s.path("v.txt")));
}

// The save after an edit writes the bytes the save at the end would have written, silently.
void TestSchedule::autoSaveWritesWhatCloseWrites()
{
    Store s;
    // Out of order and padded: a save writes it sorted and trimmed.
    writeAll(s.path("v.txt"),
             line("2024/05/09", "a       ", "later") + line("2024/05/02", "a", "x"));
    s.dataFile = "v.txt";
    s.files.SetCurrentFile(s.dataFile);
    s.list2.insert(MakeEntry("2024/05/03", sj("会議"), "1"));
    QVERIFY(s.files.autoSave());
    s.files.waitForSave();
    const QByteArray autoSaved = readAll(s.path("v.txt"));
    QVERIFY(s.files.SaveSchedule(s.dataFile));
    QCOMPARE(autoSaved, readAll(s.path("v.txt")));
    QCOMPARE(autoSaved, line("2024/05/02", "a", "x") + line("2024/05/03", sj("会議"), "1") +
                            line("2024/05/09", "a", "later"));
    QCOMPARE(s.prompter.messages.size(), 0);

    // Without a file name nothing is written and nobody is asked: the save at the end asks.
    s.files.SetCurrentFile(QByteArray());
    s.list2.insert(MakeEntry("2024/05/03", "b", "2"));
    QVERIFY(s.files.autoSave());
    s.files.waitForSave();
    QCOMPARE(s.prompter.messages.size(), 0);
    QCOMPARE(s.prompter.dialogs.size(), 0);
    QCOMPARE(QDir(s.dir.path()).entryList(QDir::Files), QStringList{"v.txt"});
}

void TestSchedule::autoSaveFailureIsReportedOnce_data()
{
    QTest::addColumn<bool>("unreadable"); // else a folder that is a file
    QTest::addColumn<bool>("savedFirst"); // a save has already said it cannot write
    QTest::newRow("cannot write") << false << false;
    QTest::newRow("could not be read at load") << true << false;
    QTest::newRow("told by a save before") << false << true;
}

// A failing save after each edit tells the user once, not at every edit, and again only after
// a save has succeeded in between; nothing is written over a file that could not be read.
void TestSchedule::autoSaveFailureIsReportedOnce()
{
    QFETCH(bool, unreadable);
    QFETCH(bool, savedFirst);
    Store s;
    if (unreadable) {
        QVERIFY(testfiles::makeUnreadable(s.path("v.txt"), line("2024/05/02", "a", "kept")));
        s.dataFile = "v.txt";
    } else {
        writeAll(s.path("d"), "x");
        s.dataFile = "d/v.txt";
    }
    s.files.SetCurrentFile(s.dataFile);
    if (savedFirst)
        QVERIFY(!s.files.SaveSchedule(s.dataFile)); // its dialog cancelled
    for (int i = 0; i < 3; ++i) {
        s.list2.insert(MakeEntry("2024/05/03", "b", QByteArray::number(i)));
        QVERIFY(s.files.autoSave());
        s.files.waitForSave();
    }
    // A file that could not be read is named with the reason when it loads.
    const int atLoad = unreadable ? 1 : 0;
    if (unreadable)
        QVERIFY(s.prompter.messages[0].text.startsWith(s.path("v.txt") + '\n'));
    QCOMPARE(s.prompter.messages.size(), 1 + atLoad);
    QCOMPARE(s.prompter.messages[atLoad].buttons, Prompter::Buttons::Ok);
    QCOMPARE(s.prompter.messages[atLoad].text.startsWith(s.dataFile), !savedFirst);
    // No file dialog pops up after an edit.
    QCOMPARE(s.prompter.dialogs.size(), savedFirst ? 1 : 0);

    // The way clears: the folder comes back, or the schedule is saved elsewhere at the end.
    if (unreadable) {
        QVERIFY(QDir(s.dir.path()).mkdir("d"));
        s.prompter.files = {s.path("d/w.txt")};
        QVERIFY(s.files.SaveSchedule(s.dataFile));
    } else {
        QVERIFY(QFile::remove(s.path("d")));
        QVERIFY(QDir(s.dir.path()).mkdir("d"));
        QVERIFY(s.files.autoSave());
        s.files.waitForSave();
    }
    const QString saved = s.files.pathOf(s.dataFile);
    QCOMPARE(QFileInfo(saved).absolutePath(), s.path("d"));
    s.list2.insert(MakeEntry("2024/05/04", "b", "3"));
    QVERIFY(s.files.autoSave());
    s.files.waitForSave();
    QCOMPARE(readAll(saved).count('\n'), 4);
    const qsizetype told = s.prompter.messages.size();
    // Failing again is told again, once.
    QVERIFY(QDir(s.path("d")).removeRecursively());
    writeAll(s.path("d"), "x");
    s.list2.insert(MakeEntry("2024/05/05", "b", "4"));
    QVERIFY(s.files.autoSave());
    s.files.waitForSave();
    QVERIFY(s.files.autoSave());
    s.files.waitForSave();
    QCOMPARE(s.prompter.messages.size(), told + 1);
}

// Another program changed the file: the save after an edit asks as any save does, and when
// the user lets both be, it neither asks again at the next edit nor writes over the file.
void TestSchedule::autoSaveAsksOnceAboutAChangedFile()
{
    Store s;
    writeAll(s.path("v.txt"), line("2024/05/02", "a", "old"));
    s.dataFile = "v.txt";
    s.files.SetCurrentFile(s.dataFile);
    const QByteArray theirs = line("2024/05/02", "a", "theirs");
    writeAll(s.path("v.txt"), theirs);
    s.prompter.answers = {Prompter::Answer::Cancel}; // another name, its dialog cancelled
    s.list2.insert(MakeEntry("2024/05/03", "b", "1"));
    QVERIFY(s.files.autoSave());
    s.files.waitForSave();
    s.list2.insert(MakeEntry("2024/05/03", "b", "2"));
    QVERIFY(s.files.autoSave());
    s.files.waitForSave();
    QCOMPARE(s.prompter.messages.size(), 1);
    QCOMPARE(s.prompter.messages[0].buttons, Prompter::Buttons::YesNoCancel);
    QCOMPARE(readAll(s.path("v.txt")), theirs);
    QCOMPARE(s.list2.size(), 3);
    // The save at the end asks again; overwriting is the user's word.
    s.prompter.answers = {Prompter::Answer::No, Prompter::Answer::Yes};
    QVERIFY(s.files.SaveSchedule(s.dataFile));
    QCOMPARE(s.prompter.messages.size(), 3);
    QCOMPARE(readAll(s.path("v.txt")), line("2024/05/02", "a", "old") +
                                           line("2024/05/03", "b", "1") +
                                           line("2024/05/03", "b", "2"));
}

// A save whose box or dialog is open (the event loop runs under it) is not overtaken by the
// save after an edit.
void TestSchedule::autoSaveWaitsForASaveThatAsks()
{
    Store s;
    s.files.SetCurrentFile(QByteArray());
    s.list2.insert(MakeEntry("2024/05/03", "b", "1"));
    bool autoSaved = true;
    s.prompter.whileMessageOpen = [&] {
        s.dataFile = "v.txt"; // as if a name had come meanwhile
        autoSaved = s.files.autoSave();
        s.dataFile.clear();
    };
    QVERIFY(!s.files.SaveSchedule(s.dataFile)); // the no-name box, then the dialog cancelled
    QVERIFY(!autoSaved);
    QVERIFY(!QFile::exists(s.path("v.txt")));
}

namespace {
// Holds the first save on its thread before it writes, until released: a save under way.
struct HeldSave
{
    QSemaphore entered, proceed;
    std::atomic<bool> first{true};
    HeldSave()
    {
        ScheduleSaver::setBeforeWriteForTesting([this] {
            if (first.exchange(false)) {
                entered.release();
                proceed.acquire();
            }
        });
    }
    ~HeldSave() { ScheduleSaver::setBeforeWriteForTesting({}); }
};
} // namespace

// An edit made while a save is being written is not in that save (it writes the list as it
// was when it started) and goes with the next one; the window's thread is free meanwhile.
void TestSchedule::changeDuringASaveGoesWithTheNextSave()
{
    Store s;
    const QByteArray old = line("2024/05/02", "a", "old");
    writeAll(s.path("v.txt"), old);
    s.dataFile = "v.txt";
    s.files.SetCurrentFile(s.dataFile);
    HeldSave held;
    s.list2.insert(MakeEntry("2024/05/03", "b", "1"));
    QVERIFY(s.files.autoSave());
    held.entered.acquire();
    s.list2.insert(MakeEntry("2024/05/04", "b", "2"));
    QVERIFY(!s.files.autoSave()); // a save is under way: later
    held.proceed.release();
    s.files.waitForSave();
    QCOMPARE(readAll(s.path("v.txt")), old + line("2024/05/03", "b", "1"));
    QVERIFY(s.files.autoSave());
    s.files.waitForSave();
    QCOMPARE(readAll(s.path("v.txt")),
             old + line("2024/05/03", "b", "1") + line("2024/05/04", "b", "2"));
    // Its own write is not taken for another program's change.
    QCOMPARE(s.prompter.messages.size(), 0);
}

// The save at the end waits for a save still being written, then writes everything: neither
// is lost, and nothing is asked.
void TestSchedule::closeWaitsForASaveBeingWritten()
{
    Store s;
    s.dataFile = "v.txt";
    s.files.SetCurrentFile(s.dataFile);
    HeldSave held;
    s.list2.insert(MakeEntry("2024/05/03", "b", "1"));
    QVERIFY(s.files.autoSave());
    held.entered.acquire();
    s.list2.insert(MakeEntry("2024/05/04", "b", "2"));
    // Released from the loop the end waits in.
    QTimer::singleShot(0, [&held] { held.proceed.release(); });
    QVERIFY(s.files.SaveSchedule(s.dataFile));
    QCOMPARE(readAll(s.path("v.txt")), line("2024/05/03", "b", "1") + line("2024/05/04", "b", "2"));
    QCOMPARE(s.prompter.messages.size(), 0);
    QCOMPARE(s.prompter.dialogs.size(), 0);
}

// After a save the file is known by the bytes just written: another program's change of the
// same size, with the time put back, is still found at the next save.
void TestSchedule::changeAfterASaveIsToldByTheBytesWritten()
{
    Store s;
    s.dataFile = "v.txt";
    s.files.SetCurrentFile(s.dataFile);
    s.list2.insert(MakeEntry("2024/05/03", "b", "mine"));
    QVERIFY(s.files.autoSave());
    s.files.waitForSave();
    const QByteArray ours = line("2024/05/03", "b", "mine");
    QCOMPARE(readAll(s.path("v.txt")), ours);
    const QDateTime savedTime = QFileInfo(s.path("v.txt")).lastModified();
    writeAll(s.path("v.txt"), QByteArray(ours).replace("mine", "MINE"));
    {
        QFile f(s.path("v.txt"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(savedTime, QFileDevice::FileModificationTime));
    }
    s.prompter.answers = {Prompter::Answer::No, Prompter::Answer::No}; // one side: reload
    QVERIFY(s.files.SaveSchedule(s.dataFile));
    QCOMPARE(s.prompter.messages.size(), 2);
    QCOMPARE(s.prompter.messages[0].buttons, Prompter::Buttons::YesNoCancel);
    QCOMPARE(entries(s.list2), QList<QByteArray>{MakeEntry("2024/05/03", "b", "MINE")});
}

void TestSchedule::onlyARegularFileIsReadAndReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("usable");
    QTest::newRow("link that loops") << "loop" << false;
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("endless device") << "zero" << false;
    // Writing makes the file the link points to; the link stays.
    QTest::newRow("link to nowhere") << "dangling" << true;
}

// What stands in the schedule's place but is no file (or no file that can be reached) is
// named when it loads, is not waited on, and is never replaced, whatever save comes.
void TestSchedule::onlyARegularFileIsReadAndReplaced()
{
    QFETCH(QString, kind);
    QFETCH(bool, usable);
    Store s;
    const QByteArray native = QFile::encodeName(s.path("v.txt"));
    if (kind == "loop")
        QCOMPARE(::symlink("v.txt", native.constData()), 0);
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    else if (kind == "zero")
        QVERIFY(QFile::link("/dev/zero", s.path("v.txt")));
    else
        QVERIFY(QFile::link("target.txt", s.path("v.txt")));
    s.dataFile = "v.txt";
    s.files.SetCurrentFile(s.dataFile);
    QCOMPARE(s.list2.size(), 0);
    QCOMPARE(s.prompter.messages.size(), usable ? 0 : 1);
    if (!usable)
        QVERIFY(s.prompter.messages[0].text.startsWith(s.path("v.txt") + '\n'));
    s.list2.insert(MakeEntry("2024/05/03", "b", "1"));
    QVERIFY(s.files.autoSave());
    QCOMPARE(s.files.SaveSchedule(s.dataFile), usable); // the other name's dialog cancelled
    struct stat st;
    QCOMPARE(::lstat(native.constData(), &st), 0);
    QCOMPARE(S_ISLNK(st.st_mode), kind != "fifo");
    QCOMPARE(S_ISFIFO(st.st_mode), kind == "fifo");
    if (usable)
        QCOMPARE(readAll(s.path("target.txt")), line("2024/05/03", "b", "1"));
}

void TestSchedule::secondCopyOffersReadOnly_data()
{
    QTest::addColumn<bool>("readOnly"); // the answer to the question
    QTest::newRow("read-only") << true;
    QTest::newRow("open all the same") << false;
}

// Two copies of the program on one file (an absolute DATAFILE from two program folders): the
// second is told that the first has it open and may open it read-only.
void TestSchedule::secondCopyOffersReadOnly()
{
    QFETCH(bool, readOnly);
    auto first = std::make_unique<Store>();
    const QByteArray old = line("2024/05/02", "a", "old");
    writeAll(first->path("v.txt"), old);
    const QByteArray name = first->name("v.txt");
    first->files.SetCurrentFile(name);
    QCOMPARE(first->prompter.messages.size(), 0);

    Store second;
    second.prompter.answers = {readOnly ? Prompter::Answer::Yes : Prompter::Answer::No};
    second.dataFile = name;
    second.files.SetCurrentFile(name);
    QCOMPARE(second.prompter.messages.size(), 1);
    const Prompter::Message &m = second.prompter.messages[0];
    QVERIFY(m.text.startsWith(first->path("v.txt") + QStringLiteral(" は、ほかの VELDA で")));
    QCOMPARE(m.buttons, Prompter::Buttons::YesNo);
    QCOMPARE(m.defaultAnswer, Prompter::Answer::Yes);
    QCOMPARE(second.files.readOnly(), readOnly);
    QCOMPARE(second.host.caption.endsWith(sj(" (読み取り専用)")), readOnly);
    QCOMPARE(second.list2.size(), 1);

    // Unchanged, nothing is written and nothing asked at the end.
    QVERIFY(second.files.SaveSchedule(second.dataFile));
    QCOMPARE(second.prompter.messages.size(), 1);
    second.list2.insert(MakeEntry("2024/05/03", "b", "second"));
    QVERIFY(second.files.autoSave());
    second.files.waitForSave();
    if (readOnly) {
        QCOMPARE(readAll(first->path("v.txt")), old);
        // Changed, the end offers another file and says why (its dialog cancelled here).
        QVERIFY(!second.files.SaveSchedule(second.dataFile));
        QVERIFY(second.prompter.messages.last().text.contains(QStringLiteral("読み取り専用")));
        QCOMPARE(readAll(first->path("v.txt")), old);
    } else {
        QCOMPARE(readAll(first->path("v.txt")), old + line("2024/05/03", "b", "second"));
    }

    // Once the first copy ends, the file opens without a question.
    first.reset();
    Store third;
    third.files.SetCurrentFile(name);
    QCOMPARE(third.prompter.messages.size(), 0);
    QVERIFY(!third.files.readOnly());
}

// A save, with its look at the file before and after, needs memory for a few pieces of the file,
// not for a copy of it: under an address-space limit of a fraction of the file's size beside
// what the loaded list holds, a large schedule is saved all the same.
void TestSchedule::saveNeedsLittleMemoryBesideTheList()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer reserves address space of its own");
#else
    Store s;
    QByteArray file;
    file.reserve(70 << 20);
    for (int i = 0; file.size() < (64 << 20); ++i)
        file += line(Date::fromYmd(2000, 1, 1).addDays(i / 20).toText(), "Memo",
                     "PM1:00 text of entry " + QByteArray::number(i));
    writeAll(s.path("v.txt"), file);
    file.clear();
    file.squeeze();
    s.dataFile = "v.txt";
    s.files.SetCurrentFile(s.dataFile);
    QVERIFY(s.list2.size() > 1000000);
    const qsizetype told = s.prompter.messages.size(); // the size warning
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Alone in the child: no thread of the parent's came along; a crash ends it at once.
        for (const int sig : {SIGABRT, SIGSEGV, SIGBUS})
            std::signal(sig, SIG_DFL);
        parallel::setPartsForTesting(1);
        s.list2.insert(MakeEntry("2024/05/03", "b", "mine"));
        rlimit limit;
        ::getrlimit(RLIMIT_AS, &limit);
        QFile status(QStringLiteral("/proc/self/status"));
        qint64 vmKb = 0;
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &l : status.readAll().split('\n'))
                if (l.startsWith("VmSize:"))
                    vmKb = l.mid(7).trimmed().split(' ').value(0).toLongLong();
        }
        limit.rlim_cur = rlim_t(vmKb * 1024 + (24 << 20));
        if (vmKb == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(2);
        const bool started = s.files.autoSave();
        s.files.waitForSave();
        const bool saved = started && s.prompter.messages.size() == told &&
                           QFileInfo(s.path("v.txt")).size() > (64 << 20);
        ::_exit(saved ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "the save ran out of memory");
    QCOMPARE(WEXITSTATUS(status), 0);
#endif
}

VELDA_REGISTER_TEST(TestSchedule)
#include "tst_schedule.moc"
