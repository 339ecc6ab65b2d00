/*
 * Checks calendar dates, clock texts and date-times with fixed inputs, so nothing depends on the
 * day the tests run. Dates go in through Date::fromYmd, which carries fields that are out of
 * range, or Date::parse, which refuses them, and come out through toText to be compared as text.
 * The arithmetic, weekday and formatting checks build on those two ways in, so a fault there shows
 * up in many tests at once. The clock texts are compared as bytes, with the Japanese parts passed
 * through sj first.
 */
#include "base/cp932.h"
#include "base/dates.h"
#include "fakes/testsuite.h"
#include "fakes/testtext.h"

// The class keeps no members: each slot builds its own values, so a test can be run alone or moved
// without upsetting the others.
class TestDates : public QObject
{
    Q_OBJECT

private slots:
    // The month is carried into the year first, and the day is then counted from the start of that
    // month. So 2024, 13, 0 becomes day 0 of 2025/01, which is 2024/12/31.
    void fromYmdNormalises_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("d");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << 2024 << 5 << 2 << QByteArray("2024/05/02");
        QTest::newRow("month 13") << 2024 << 13 << 1 << QByteArray("2025/01/01");
        // Month 0 is December of the year before and -1 is November, so the carry has to round
        // downwards; plain C++ division and remainder round towards zero and would miss it.
        QTest::newRow("month 0") << 2024 << 0 << 15 << QByteArray("2023/12/15");
        QTest::newRow("month -1") << 2024 << -1 << 1 << QByteArray("2023/11/01");
        QTest::newRow("day 0 in a leap year") << 2024 << 3 << 0 << QByteArray("2024/02/29");
        QTest::newRow("day 0 of January") << 2024 << 1 << 0 << QByteArray("2023/12/31");
        QTest::newRow("29 Feb of a common year") << 2023 << 2 << 29 << QByteArray("2023/03/01");
        QTest::newRow("29 Feb of 2000") << 2000 << 2 << 29 << QByteArray("2000/02/29");
        // 1900 divides by 100 but not by 400 and is a common year, while 2000 in the row above is
        // a leap year.
        QTest::newRow("29 Feb of 1900") << 1900 << 2 << 29 << QByteArray("1900/03/01");
        QTest::newRow("day 32") << 2024 << 1 << 32 << QByteArray("2024/02/01");
        QTest::newRow("13/0") << 2024 << 13 << 0 << QByteArray("2024/12/31");
        // The calculator: a base day plus an offset in the day field.
        QTest::newRow("2024/01/31 + 30") << 2024 << 1 << 31 + 30 << QByteArray("2024/03/01");
        QTest::newRow("2024/03/01 - 1") << 2024 << 3 << 1 - 1 << QByteArray("2024/02/29");
        // The day field is -364. Day 0 is 2023/12/31, and 364 days before that is 2023/01/01, as
        // 2023 has 365 days.
        QTest::newRow("2024/01/01 - 365") << 2024 << 1 << 1 - 365 << QByteArray("2023/01/01");
    }
    void fromYmdNormalises()
    {
        QFETCH(int, y);
        QFETCH(int, m);
        QFETCH(int, d);
        QFETCH(QByteArray, expected);
        QCOMPARE(Date::fromYmd(y, m, d).toText(), expected);
    }

    // The op column picks the method: d for days, m for months, y for years, and w for the start
    // of the week, where n is ignored.
    void arithmetic_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("op");
        QTest::addColumn<int>("n");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("week forward over the year")
            << QByteArray("2023/12/31") << QByteArray("d") << 7 << QByteArray("2024/01/07");
        QTest::newRow("week back over the year")
            << QByteArray("2024/01/07") << QByteArray("d") << -7 << QByteArray("2023/12/31");
        QTest::newRow("year on") << QByteArray("2020/03/01") << QByteArray("y") << 1
                                 << QByteArray("2021/03/01");
        // The year changes first, giving 2031/02/29, and the missing day rolls on to 03/01. It is
        // not held at 02/28.
        QTest::newRow("29 Feb a year back")
            << QByteArray("2032/02/29") << QByteArray("y") << -1 << QByteArray("2031/03/01");
        QTest::newRow("29 Feb four years on")
            << QByteArray("2032/02/29") << QByteArray("y") << 4 << QByteArray("2036/02/29");
        // A month on gives 2024/02/31, two days past the 29 of that February, hence 03/02. Adding
        // a month can therefore skip a whole month, and taking it off again need not lead back to
        // the start.
        QTest::newRow("31 Jan a month on")
            << QByteArray("2024/01/31") << QByteArray("m") << 1 << QByteArray("2024/03/02");
        QTest::newRow("month back over the year")
            << QByteArray("2024/01/15") << QByteArray("m") << -1 << QByteArray("2023/12/15");
        // Weeks begin on Sunday. The first three rows step back over the end of a month, the next
        // two stay inside one, and a Sunday is its own week start.
        QTest::newRow("Sunday of a Monday")
            << QByteArray("2021/03/01") << QByteArray("w") << 0 << QByteArray("2021/02/28");
        QTest::newRow("Sunday of 2031/03/01")
            << QByteArray("2031/03/01") << QByteArray("w") << 0 << QByteArray("2031/02/23");
        QTest::newRow("Sunday of 2024/07/01")
            << QByteArray("2024/07/01") << QByteArray("w") << 0 << QByteArray("2024/06/30");
        QTest::newRow("Sunday of a Wednesday")
            << QByteArray("2024/05/15") << QByteArray("w") << 0 << QByteArray("2024/05/12");
        QTest::newRow("Sunday of a Saturday")
            << QByteArray("2024/05/18") << QByteArray("w") << 0 << QByteArray("2024/05/12");
        QTest::newRow("Sunday of a Sunday")
            << QByteArray("2032/02/29") << QByteArray("w") << 0 << QByteArray("2032/02/29");
    }
    void arithmetic()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, op);
        QFETCH(int, n);
        QFETCH(QByteArray, expected);
        // value() throws if parse refuses the text, so the from column may hold only valid dates.
        const Date d = Date::parse(from).value();
        // Any op other than d, m or y ends up at weekStart, so a mistyped letter in the table
        // would silently test the wrong method.
        const Date r = op == "d"   ? d.addDays(n)
                       : op == "m" ? d.addMonths(n)
                       : op == "y" ? d.addYears(n)
                                   : d.weekStart();
        QCOMPARE(r.toText(), expected);
    }

    // Weekdays run from 1 for Sunday to 7 for Saturday. QDate::dayOfWeek counts from 1 for Monday,
    // so the two numbers must not be mixed.
    void weekday_data()
    {
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<int>("weekday");
        QTest::newRow("Sunday 2032/02/29") << QByteArray("2032/02/29") << 1;
        QTest::newRow("Sunday 2024/09/01") << QByteArray("2024/09/01") << 1;
        QTest::newRow("Sunday 2026/02/01") << QByteArray("2026/02/01") << 1;
        QTest::newRow("Wednesday 2024/05/01") << QByteArray("2024/05/01") << 4;
        QTest::newRow("Friday 1996/05/03") << QByteArray("1996/05/03") << 6;
        QTest::newRow("Saturday 2024/11/23") << QByteArray("2024/11/23") << 7;
    }
    void weekday()
    {
        QFETCH(QByteArray, date);
        QFETCH(int, weekday);
        QCOMPARE(Date::parse(date).value().weekday(), weekday);
    }

    // Unlike fromYmd, parse does not carry: 2023/02/29 is refused, not turned into 03/01. The
    // whole text has to match, so even one trailing blank is too much, while a one-digit month or
    // day is accepted and written back with two digits.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected"); // empty: refused
        QTest::newRow("full") << QByteArray("2024/05/02") << QByteArray("2024/05/02");
        QTest::newRow("one-digit month and day")
            << QByteArray("2024/5/2") << QByteArray("2024/05/02");
        QTest::newRow("leap day") << QByteArray("2024/02/29") << QByteArray("2024/02/29");
        QTest::newRow("29 Feb of a common year") << QByteArray("2023/02/29") << QByteArray();
        QTest::newRow("month 13") << QByteArray("2024/13/01") << QByteArray();
        QTest::newRow("day 0") << QByteArray("2024/01/00") << QByteArray();
        QTest::newRow("two-digit year") << QByteArray("97/03/21") << QByteArray();
        QTest::newRow("dashes") << QByteArray("2024-05-02") << QByteArray();
        QTest::newRow("trailing text") << QByteArray("2024/05/02x") << QByteArray();
        QTest::newRow("trailing blank") << QByteArray("2024/05/02 ") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        const std::optional<Date> d = Date::parse(text);
        QCOMPARE(d.has_value(), !expected.isEmpty());
        // Refused rows have no date to read, so the optional is only dereferenced when it holds
        // one.
        if (d)
            QCOMPARE(d->toText(), expected);
    }

    // The year is left out and both numbers keep their leading zero, so the text has a fixed width
    // of five bytes.
    void monthDayText()
    {
        QCOMPARE(Date::fromYmd(1997, 3, 21).monthDayText(), QByteArray("03/21"));
        QCOMPARE(Date::fromYmd(2024, 11, 3).monthDayText(), QByteArray("11/03"));
    }

    // Hours 0 and 12 are both written as 12, with AM and PM telling them apart. The hour has no
    // leading zero but the minute does, so the length varies: AM9:05 against AM10:02.
    void time12_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("morning") << 9 << 5 << QByteArray("AM9:05");
        QTest::newRow("half past midnight") << 0 << 30 << QByteArray("AM12:30");
        QTest::newRow("midnight") << 0 << 0 << QByteArray("AM12:00");
        QTest::newRow("noon") << 12 << 0 << QByteArray("PM12:00");
        QTest::newRow("last minute") << 23 << 59 << QByteArray("PM11:59");
        QTest::newRow("afternoon") << 15 << 7 << QByteArray("PM3:07");
        QTest::newRow("one o'clock") << 13 << 0 << QByteArray("PM1:00");
        QTest::newRow("ten in the morning") << 10 << 2 << QByteArray("AM10:02");
        QTest::newRow("before noon") << 11 << 59 << QByteArray("AM11:59");
    }
    void time12()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QByteArray, expected);
        QCOMPARE(clocktext::time12(hour, minute), expected);
    }

    // The result is a time of day only, so whole days drop out. 23:58 plus 5 is minute 1443 of the
    // day, which less 1440 leaves 3, or AM12:03.
    void time12After_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("ahead");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("five ahead") << 14 << 55 << 5 << QByteArray("PM3:00");
        QTest::newRow("over midnight") << 23 << 58 << 5 << QByteArray("AM12:03");
        QTest::newRow("into a two-digit hour") << 9 << 57 << 5 << QByteArray("AM10:02");
        QTest::newRow("past noon") << 12 << 56 << 5 << QByteArray("PM1:01");
        QTest::newRow("zero ahead") << 15 << 0 << 0 << QByteArray("PM3:00");
        // 2 minus 5 is -3, which must wrap to 1437, or 23:57. The % operator in C++ keeps the
        // minus sign, so a remainder alone is not enough.
        QTest::newRow("negative, back over midnight") << 0 << 2 << -5 << QByteArray("PM11:57");
        // 600 plus 1441 is 2041 minutes; less one day of 1440 that leaves 601, or 10:01.
        QTest::newRow("more than a day") << 10 << 0 << 24 * 60 + 1 << QByteArray("AM10:01");
    }
    void time12After()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, ahead);
        QFETCH(QByteArray, expected);
        QCOMPARE(clocktext::time12After(hour, minute, ahead), expected);
    }

    void dateLines()
    {
        // The long line starts with a blank and the small one does not. The small one shows hour
        // and minute but drops the seconds, 42 here.
        const Date d = Date::fromYmd(1996, 5, 3);
        QCOMPARE(clocktext::dateLine(d), sj(QStringLiteral(" 1996/05/03(金)")));
        QCOMPARE(clocktext::smallDateLine({d, 15, 7, 42}),
                 sj(QStringLiteral("1996/05/03(金) PM3:07")));
        QCOMPARE(clocktext::smallDateLine({Date::fromYmd(2024, 1, 7), 0, 5, 0}),
                 sj(QStringLiteral("2024/01/07(日) AM12:05")));
        const QString names = QStringLiteral("日月火水木金土");
        // Weekday w is the character at index w - 1, the same numbering as Date::weekday. A 0
        // gives an empty text.
        for (int w = 1; w <= 7; ++w)
            QCOMPARE(clocktext::weekdayName(w), sj(names.mid(w - 1, 1)));
        QCOMPARE(clocktext::weekdayName(0), QByteArray());
    }

    // 45 seconds after 23:59:30 carries through minute, hour, day, month and year to 00:00:15. The
    // way back must give an equal value, and secondsTo must count across the change of date.
    void dateTime()
    {
        const DateTime late{Date::fromYmd(2023, 12, 31), 23, 59, 30};
        const DateTime next = late.addSeconds(45);
        QCOMPARE(next.date.toText(), QByteArray("2024/01/01"));
        QCOMPARE(next.hour, 0);
        QCOMPARE(next.minute, 0);
        QCOMPARE(next.second, 15);
        QCOMPARE(late.secondsTo(next), 45);
        QCOMPARE(next.addSeconds(-45), late);
        QVERIFY(late < next);
    }
};

VELDA_REGISTER_TEST(TestDates)
#include "tst_dates.moc"
