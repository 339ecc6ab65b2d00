#include "base/dates.h"
#include "base/holidays.h"
#include "fakes/testsuite.h"

class TestHolidays : public QObject
{
    Q_OBJECT

private slots:
    void table()
    {
        HolidayTable t;
        QVERIFY(!IsHoliday(t, "01/01")); // not filled yet
        FillHolidayTable(t);
        const std::array<QByteArray, 15> expected = {"01/01", "01/15", "02/11", "03/21", "04/29",
                                                     "05/03", "05/04", "05/05", "09/15", "09/23",
                                                     "10/10", "11/03", "11/23", "12/23", "07/20"};
        QCOMPARE(t.entries, expected);
    }

    void isHoliday_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("holiday");
        QTest::newRow("first") << QByteArray("01/01") << true;
        QTest::newRow("last, out of date order") << QByteArray("07/20") << true;
        QTest::newRow("trailing blanks") << QByteArray("05/03  ") << true;
        QTest::newRow("leading blank") << QByteArray(" 05/03") << false;
        QTest::newRow("no leading zeros") << QByteArray("5/3") << false;
        QTest::newRow("no holiday") << QByteArray("12/24") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("blank") << QByteArray("  ") << false;
    }
    void isHoliday()
    {
        QFETCH(QByteArray, key);
        QFETCH(bool, holiday);
        HolidayTable t;
        FillHolidayTable(t);
        QCOMPARE(IsHoliday(t, key), holiday);
    }

    // A grid of `cells` days from the Sunday `start`; only the cells from..to-1 are looked at,
    // as the calendar looks only at the days of its month.
    void grid_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("red");
        // 29 April 2026 is a Wednesday; 3 May 2026, a Sunday, marks Monday 4 May, itself a
        // holiday; 5 May is a Tuesday.
        QTest::newRow("29 April on a Wednesday")
            << QByteArray("2026/04/26") << 14 << 0 << 14 << QList<int>{3, 8, 9};
        // November 2024 in the calendar: 3 November is a Sunday (cell 7), so Monday 4 November
        // (cell 8) is red; 23 November is a Saturday and red rather than blue.
        QTest::newRow("3 November on a Sunday")
            << QByteArray("2024/10/27") << 42 << 5 << 35 << QList<int>{8, 27};
        // Week view from 2024/04/28: 29 April (Monday), 3 and 4 May in their own cells,
        // 5 May on a Sunday in slot 7 marks Monday 6 May in slot 8.
        QTest::newRow("5 May on a Sunday")
            << QByteArray("2024/04/28") << 14 << 0 << 14 << QList<int>{1, 5, 6, 8};
        QTest::newRow("no holiday: weekday colours only")
            << QByteArray("2024/06/02") << 14 << 0 << 14 << QList<int>{};
        QTest::newRow("a Sunday holiday in the last cell marks nothing")
            << QByteArray("2024/10/27") << 8 << 0 << 8 << QList<int>{};
        QTest::newRow("the mark may fall on a cell not looked at")
            << QByteArray("2024/10/27") << 14 << 0 << 8 << QList<int>{8};
    }
    void grid()
    {
        QFETCH(QByteArray, start);
        QFETCH(int, cells);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, red);
        HolidayTable t;
        FillHolidayTable(t);
        const Date first = Date::parse(start).value();
        QList<QByteArray> keys(cells);
        for (int n = from; n < to; ++n)
            keys[n] = first.addDays(n).monthDayText();
        const QList<bool> marks = holidayRedCells(t, keys);
        QList<int> got;
        for (int n = 0; n < marks.size(); ++n) {
            if (marks[n])
                got.append(n);
        }
        QCOMPARE(got, red);
    }

    void markCell()
    {
        HolidayTable t;
        FillHolidayTable(t);
        QCOMPARE(holidayMarkCell(t, 7, "11/03"), 8);
        QCOMPARE(holidayMarkCell(t, 6, "11/23"), 6);
        QCOMPARE(holidayMarkCell(t, 3, "04/29"), 3);
        QCOMPARE(holidayMarkCell(t, 0, "06/02"), -1);
    }
};

VELDA_REGISTER_TEST(TestHolidays)
#include "tst_holidays.moc"
