/*
 * Checks the search rule on a fixed schedule: which entries an item, a sub item and a year select,
 * and what becomes of the result lines when they are dragged out or exported. Table tests come in
 * pairs, a _data slot filling rows that the slot of the same name fetches one at a time.
 * initTestCase fills m_list once before the first test and the searches share it, so no test may
 * change it. Japanese literals go through sj to reach the tested code as CP932 bytes, and results
 * come back through cp932::toUnicode to be compared.
 */
#include "base/cp932.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "schedule/schedulefile.h"
#include "search/searchrule.h"
#include "searchfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using searchfixture::sj;

namespace {

// Decodes the lines so that a failing QCOMPARE prints readable text. No results give an empty
// list, which equals the QStringList{} of the rows that expect nothing.
QStringList shown(const ResultLines &lines)
{
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i)
        out.append(cp932::toUnicode(lines.at(i)));
    return out;
}

QStringList entries(const ScheduleList &l)
{
    QStringList out;
    for (qsizetype i = 0; i < l.size(); ++i)
        out.append(cp932::toUnicode(l.at(i)));
    return out;
}

} // namespace

class SearchRuleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { searchfixture::fill(m_list); }

    // The expected lines have two shapes. With an item given, the item field is left out and
    // date|text remains; without one the whole entry date|item|text comes back.
    void search_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("expected");

        const QString meeting = QStringLiteral("会議");
        QTest::newRow("item only: date and text, in order")
            << meeting << ""
            << ""
            << QStringList{"1996/05/10|AM10:00 佐藤さんと定例", "1997/03/12|PM3:00 予算",
                           "1997/05/20|AM9:00 佐藤部長", "1998/02/03|Budget review"};
        QTest::newRow("item with sub item anywhere in the entry")
            << meeting << "佐藤"
            << "" << QStringList{"1996/05/10|AM10:00 佐藤さんと定例", "1997/05/20|AM9:00 佐藤部長"};
        QTest::newRow("item, sub item and year")
            << meeting << "佐藤"
            << "1997" << QStringList{"1997/05/20|AM9:00 佐藤部長"};
        QTest::newRow("item and year")
            << meeting << ""
            << "1997" << QStringList{"1997/03/12|PM3:00 予算", "1997/05/20|AM9:00 佐藤部長"};
        // 会 is 2 bytes, while the field holds 会議 and four blanks. Padded to 8 bytes the two
        // differ, so the start of an item is no match.
        QTest::newRow("item compared on the whole padded field") << "会"
                                                                 << ""
                                                                 << "" << QStringList{};
        // Blanks count as a given item here: padded to 8 bytes they equal an empty item field, and
        // the result has the date|text shape of an item search.
        QTest::newRow("item of blanks finds the blank item field")
            << "  "
            << ""
            << "" << QStringList{"1997/07/01|メモ"};
        // Five double-byte characters are 10 bytes. The item is not cut to the 8 bytes of the
        // field, which might then match an entry by accident.
        QTest::newRow("item over 8 bytes finds nothing") << "会議会議会"
                                                         << ""
                                                         << "" << QStringList{};
        QTest::newRow("year only: whole entry strings")
            << ""
            << ""
            << "1996"
            << QStringList{"1996/05/10|会議    |AM10:00 佐藤さんと定例",
                           "1996/11/05|出張    |大阪"};
        // The sub item is looked for in the date as well: 05 is the month in 1996/05/10 and
        // 1997/05/20, and the day in 1996/11/05.
        QTest::newRow("sub item 05 in dates and texts")
            << ""
            << "05"
            << ""
            << QStringList{"1996/05/10|会議    |AM10:00 佐藤さんと定例", "1996/11/05|出張    |大阪",
                           "1997/05/20|会議    |AM9:00 佐藤部長"};
        QTest::newRow("sub item with the year")
            << ""
            << "05"
            << "1997" << QStringList{"1997/05/20|会議    |AM9:00 佐藤部長"};
        // Without its trailing blanks this sub item is empty and so is found everywhere. A sub
        // item of no bytes at all, as in the last row, is instead no criterion and finds nothing.
        QTest::newRow("sub item of blanks matches every entry") << ""
                                                                << "   "
                                                                << "" << searchfixture::lines();
        QTest::newRow("trailing blanks of the sub item do not count")
            << ""
            << "佐藤 "
            << "1997" << QStringList{"1997/05/20|会議    |AM9:00 佐藤部長"};
        // 部長 is 95 94 92 B7: its middle bytes 94 92 are 白.
        QTest::newRow("sub item never from the middle of a character")
            << ""
            << "白"
            << "" << QStringList{"1997/08/01|来客    |白井様"};
        QTest::newRow("letter case counts") << ""
                                            << "budget"
                                            << "" << QStringList{};
        QTest::newRow("letter case as typed")
            << ""
            << "Budget"
            << "" << QStringList{"1998/02/03|会議    |Budget review"};
        QTest::newRow("all three blank") << ""
                                         << ""
                                         << "" << QStringList{};
    }

    void search()
    {
        QFETCH(QString, item);
        QFETCH(QString, sub);
        QFETCH(QString, year);
        QFETCH(QStringList, expected);
        // The order is item, sub item, year. All three are given as the same type, so two of them
        // swapped would still compile.
        const search::Criteria c{sj(item), sj(sub), sj(year)};
        QCOMPARE(shown(search::run(m_list, c)), expected);
    }

    // In CP932 a lead byte takes the next byte with it, so a match found by bytes alone counts
    // only if it begins where a character begins.
    void charStarts_data()
    {
        QTest::addColumn<QByteArray>("s");
        QTest::addColumn<QByteArray>("sub");
        QTest::addColumn<bool>("found");
        // ア is 83 41: its trail byte is an ASCII "A".
        QTest::newRow("ASCII letter in a trail byte") << sj("アイ") << QByteArray("A") << false;
        QTest::newRow("the same letter standing alone") << sj("アA") << QByteArray("A") << true;
        // The bytes 94 92 turn up first inside 部長, where they are refused. The search has to go on
        // from there to reach the real 白 at the end.
        QTest::newRow("a later hit at a character start") << sj("部長と白") << sj("白") << true;
        QTest::newRow("at the very end") << QByteArray("abc") << QByteArray("bc") << true;
        QTest::newRow("longer than the string") << QByteArray("ab") << QByteArray("abc") << false;
        QTest::newRow("empty sub item") << QByteArray("ab") << QByteArray() << true;
    }

    void charStarts()
    {
        QFETCH(QByteArray, s);
        QFETCH(QByteArray, sub);
        QFETCH(bool, found);
        QCOMPARE(search::containsAtCharStart(s, sub), found);
    }

    // The blank choice comes first, then the given year, the two years before it and last the year
    // after it.
    void yearChoices()
    {
        QCOMPARE(search::yearChoices(1997),
                 (QList<QByteArray>{"", "1997", "1996", "1995", "1998"}));
    }

    // A line of an item search has lost its item field, so the entry is rebuilt from the line and
    // the searched item. With an empty item the line is already a whole entry.
    void dragEntry_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("entry");
        QTest::newRow("whole entry, trailing blanks off") << "1997/01/15|来客    |PM2:00 鈴木様  "
                                                          << ""
                                                          << "1997/01/15|来客    |PM2:00 鈴木様";
        QTest::newRow("the searched item put back, padded") << "1997/03/12|PM3:00 予算"
                                                            << "会議"
                                                            << "1997/03/12|会議    |PM3:00 予算";
        // Four double-byte characters fill the field exactly, so no blank stands before the next
        // bar.
        QTest::newRow("an item of 8 bytes") << "1997/03/12|x"
                                            << "打合せ会"
                                            << "1997/03/12|打合せ会|x";
        QTest::newRow("an item over 8 bytes gives nothing") << "1997/03/12|PM3:00 予算"
                                                            << "会議会議会"
                                                            << "";
    }

    void dragEntry()
    {
        QFETCH(QString, line);
        QFETCH(QString, item);
        QFETCH(QString, entry);
        QCOMPARE(cp932::toUnicode(search::dragEntry(sj(line), sj(item))), entry);
    }

    // Both kinds of results saved and read back as a schedule: the item search writes the
    // searched item, the year search each entry's own item, both without trailing blanks.
    void exportReadsBackAsSchedule_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("readBack");
        // Each record is three quoted fields with commas between and CR LF at the end. 会議 goes out
        // without its four blanks, and reading pads it to 8 bytes again.
        QTest::newRow("item search") << "会議"
                                     << "1997"
                                     << sj("\"1997/03/12\",\"会議\",\"PM3:00 予算\"\r\n"
                                           "\"1997/05/20\",\"会議\",\"AM9:00 佐藤部長\"\r\n")
                                     << QStringList{"1997/03/12|会議    |PM3:00 予算",
                                                    "1997/05/20|会議    |AM9:00 佐藤部長"};
        QTest::newRow("year search") << ""
                                     << "1996"
                                     << sj("\"1996/05/10\",\"会議\",\"AM10:00 佐藤さんと定例\"\r\n"
                                           "\"1996/11/05\",\"出張\",\"大阪\"\r\n")
                                     << QStringList{"1996/05/10|会議    |AM10:00 佐藤さんと定例",
                                                    "1996/11/05|出張    |大阪"};
    }

    // Compares the raw bytes before the schedule read back, so that an error made alike by writer
    // and reader cannot cancel itself out.
    void exportReadsBackAsSchedule()
    {
        QFETCH(QString, item);
        QFETCH(QString, year);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, readBack);
        const search::Criteria c{sj(item), {}, sj(year)};
        const ResultLines lines = search::run(m_list, c);
        QTemporaryDir dir;
        const QString path = dir.filePath("found.txt");
        QVERIFY(search::exportLines(path, lines, c.kind(), c.item));
        QCOMPARE(testfiles::readAll(path), file);
        ScheduleList back;
        QVERIFY(ReadScheduleFile(path, back).opened);
        QCOMPARE(entries(back), readBack);
    }

    // For an item result the record takes its item from the argument, since the line has none. The
    // blanks at the end of item and text go, the one inside "PM3:00 x" stays.
    void exportTrimsText()
    {
        ResultLines lines;
        lines.append("1997/03/12|PM3:00 x  ");
        const ScheduleRecord r = search::exportRecord(lines.at(0), search::Kind::Item, "a   ");
        QCOMPARE(r.date, QByteArrayView("1997/03/12"));
        QCOMPARE(r.item, QByteArrayView("a"));
        QCOMPARE(r.text, QByteArrayView("PM3:00 x"));
    }

    // A write that fails half way, as on a full disk, leaves the file that stood there whole.
    void exportFailureKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("found.txt");
        {
            // The inner scope closes the file, so "old" is on disk before the export meets it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write("old"), 3);
        }
        const search::Criteria c{{}, {}, "1997"};
        const ResultLines lines = search::run(m_list, c);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. With
        // the signal ignored the write fails with an error instead, which is the path to test.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // A quoted date, a comma and the quoted item already take more than 16 bytes, so the write
        // must fail within the first record. The hard limit stays as it was, which allows the soft
        // one to be raised again.
        small.rlim_cur = 16;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool written = search::exportLines(path, lines, c.kind(), c.item, &error);
        // Limit and handler are put back before the checks: a failing QVERIFY returns at once and
        // would leave the later tests with the 16-byte limit.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QCOMPARE(testfiles::readAll(path), QByteArray("old"));
        // A half-written file left under another, unhidden name would show up in this list.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"found.txt"});
    }

private:
    ScheduleList m_list;
};

VELDA_REGISTER_TEST(SearchRuleTest)
#include "tst_searchrule.moc"
