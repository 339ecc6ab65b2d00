/*
 * Checks the Japanese public holidays computed for a year against fixed expectations. wholeYears
 * compares complete lists, built by listOf from holidays::ofYear, while days asks nameOf and
 * isHoliday about single dates on the edge of a rule. The equinoxes have a table of their own,
 * because their day is calculated and not fixed by month and day. The three tests overlap on
 * purpose in what they reach: an equinox that is off by a day also shifts substitute holidays and
 * the days between two holidays.
 */
#include "base/dates.h"
#include "base/holidays.h"
#include "fakes/testsuite.h"

#include <QStringList>

namespace {

// Gives one line per holiday, such as "01/01 元日", in the order ofYear returns them. Nothing is
// sorted here, so the comparison also checks that the days come in date order. A year without
// holidays gives an empty list.
QStringList listOf(int year)
{
    QStringList lines;
    // The month and day are only digits and a slash, so Latin-1 is enough for them; the Japanese
    // text is all in the name.
    for (const holidays::Holiday &h : holidays::ofYear(year))
        lines << QString::fromLatin1(h.date.monthDayText()) + u' ' + h.name;
    return lines;
}

} // namespace

class TestHolidays : public QObject
{
    Q_OBJECT

private slots:
    // Whole years as the published calendars list them, one year for each change of the law.
    void wholeYears_data()
    {
        QTest::addColumn<int>("year");
        // The lines must match the form listOf builds: two-digit month and day, one blank, the
        // name. A substitute holiday is a line of its own, and the Sunday holiday that caused it
        // stays in the list, as 02/11 and 02/12 do in 2007.
        QTest::addColumn<QStringList>("expected");
        // The Showa emperor's funeral; 4/29 renamed, the emperor's birthday on 12/23; 1/1 and
        // 1/15 on Sundays give their Mondays.
        QTest::newRow("1989") << 1989
                              << QStringList{"01/01 元日",         "01/02 振替休日",
                                             "01/15 成人の日",     "01/16 振替休日",
                                             "02/11 建国記念の日", "02/24 昭和天皇の大喪の礼",
                                             "03/21 春分の日",     "04/29 みどりの日",
                                             "05/03 憲法記念日",   "05/04 国民の休日",
                                             "05/05 こどもの日",   "09/15 敬老の日",
                                             "09/23 秋分の日",     "10/10 体育の日",
                                             "11/03 文化の日",     "11/23 勤労感謝の日",
                                             "12/23 天皇誕生日"};
        // The first 海の日; four Sunday holidays.
        QTest::newRow("1996") << 1996
                              << QStringList{
                                     "01/01 元日",       "01/15 成人の日",   "02/11 建国記念の日",
                                     "02/12 振替休日",   "03/20 春分の日",   "04/29 みどりの日",
                                     "05/03 憲法記念日", "05/04 国民の休日", "05/05 こどもの日",
                                     "05/06 振替休日",   "07/20 海の日",     "09/15 敬老の日",
                                     "09/16 振替休日",   "09/23 秋分の日",   "10/10 体育の日",
                                     "11/03 文化の日",   "11/04 振替休日",   "11/23 勤労感謝の日",
                                     "12/23 天皇誕生日"};
        // The last year of 1/15 and 10/10.
        QTest::newRow("1999") << 1999
                              << QStringList{
                                     "01/01 元日",         "01/15 成人の日",   "02/11 建国記念の日",
                                     "03/21 春分の日",     "03/22 振替休日",   "04/29 みどりの日",
                                     "05/03 憲法記念日",   "05/04 国民の休日", "05/05 こどもの日",
                                     "07/20 海の日",       "09/15 敬老の日",   "09/23 秋分の日",
                                     "10/10 体育の日",     "10/11 振替休日",   "11/03 文化の日",
                                     "11/23 勤労感謝の日", "12/23 天皇誕生日"};
        // 成人の日 and 体育の日 on the second Monday.
        QTest::newRow("2000") << 2000
                              << QStringList{
                                     "01/01 元日",       "01/10 成人の日",     "02/11 建国記念の日",
                                     "03/20 春分の日",   "04/29 みどりの日",   "05/03 憲法記念日",
                                     "05/04 国民の休日", "05/05 こどもの日",   "07/20 海の日",
                                     "09/15 敬老の日",   "09/23 秋分の日",     "10/09 体育の日",
                                     "11/03 文化の日",   "11/23 勤労感謝の日", "12/23 天皇誕生日"};
        // 海の日 and 敬老の日 on the third Monday; Sunday 5/4 between two holidays stays a
        // Sunday.
        QTest::newRow("2003") << 2003
                              << QStringList{
                                     "01/01 元日",         "01/13 成人の日",   "02/11 建国記念の日",
                                     "03/21 春分の日",     "04/29 みどりの日", "05/03 憲法記念日",
                                     "05/05 こどもの日",   "07/21 海の日",     "09/15 敬老の日",
                                     "09/23 秋分の日",     "10/13 体育の日",   "11/03 文化の日",
                                     "11/23 勤労感謝の日", "11/24 振替休日",   "12/23 天皇誕生日"};
        // 昭和の日 on 4/29, みどりの日 on 5/4.
        QTest::newRow("2007") << 2007
                              << QStringList{
                                     "01/01 元日",       "01/08 成人の日",     "02/11 建国記念の日",
                                     "02/12 振替休日",   "03/21 春分の日",     "04/29 昭和の日",
                                     "04/30 振替休日",   "05/03 憲法記念日",   "05/04 みどりの日",
                                     "05/05 こどもの日", "07/16 海の日",       "09/17 敬老の日",
                                     "09/23 秋分の日",   "09/24 振替休日",     "10/08 体育の日",
                                     "11/03 文化の日",   "11/23 勤労感謝の日", "12/23 天皇誕生日",
                                     "12/24 振替休日"};
        // The first 山の日.
        QTest::newRow("2016") << 2016
                              << QStringList{
                                     "01/01 元日",         "01/11 成人の日",   "02/11 建国記念の日",
                                     "03/20 春分の日",     "03/21 振替休日",   "04/29 昭和の日",
                                     "05/03 憲法記念日",   "05/04 みどりの日", "05/05 こどもの日",
                                     "07/18 海の日",       "08/11 山の日",     "09/19 敬老の日",
                                     "09/22 秋分の日",     "10/10 体育の日",   "11/03 文化の日",
                                     "11/23 勤労感謝の日", "12/23 天皇誕生日"};
        // The enthronement: 5/1 and 10/22, with 4/30 and 5/2 between holidays; no emperor's
        // birthday at all.
        QTest::newRow("2019") << 2019 << QStringList{"01/01 元日",           "01/14 成人の日",
                                                     "02/11 建国記念の日",   "03/21 春分の日",
                                                     "04/29 昭和の日",       "04/30 国民の休日",
                                                     "05/01 天皇の即位の日", "05/02 国民の休日",
                                                     "05/03 憲法記念日",     "05/04 みどりの日",
                                                     "05/05 こどもの日",     "05/06 振替休日",
                                                     "07/15 海の日",         "08/11 山の日",
                                                     "08/12 振替休日",       "09/16 敬老の日",
                                                     "09/23 秋分の日",       "10/14 体育の日",
                                                     "10/22 即位礼正殿の儀", "11/03 文化の日",
                                                     "11/04 振替休日",       "11/23 勤労感謝の日"};
        // The emperor's birthday on 2/23; the summer days moved for the games; no October
        // holiday.
        QTest::newRow("2020") << 2020 << QStringList{"01/01 元日",         "01/13 成人の日",
                                                     "02/11 建国記念の日", "02/23 天皇誕生日",
                                                     "02/24 振替休日",     "03/20 春分の日",
                                                     "04/29 昭和の日",     "05/03 憲法記念日",
                                                     "05/04 みどりの日",   "05/05 こどもの日",
                                                     "05/06 振替休日",     "07/23 海の日",
                                                     "07/24 スポーツの日", "08/10 山の日",
                                                     "09/21 敬老の日",     "09/22 秋分の日",
                                                     "11/03 文化の日",     "11/23 勤労感謝の日"};
        // Moved again a year later; 山の日 on a Sunday.
        QTest::newRow("2021") << 2021
                              << QStringList{
                                     "01/01 元日",       "01/11 成人の日",     "02/11 建国記念の日",
                                     "02/23 天皇誕生日", "03/20 春分の日",     "04/29 昭和の日",
                                     "05/03 憲法記念日", "05/04 みどりの日",   "05/05 こどもの日",
                                     "07/22 海の日",     "07/23 スポーツの日", "08/08 山の日",
                                     "08/09 振替休日",   "09/20 敬老の日",     "09/23 秋分の日",
                                     "11/03 文化の日",   "11/23 勤労感謝の日"};
        // Two derived days in one year. 5/3 is a Sunday and 5/4 and 5/5 are holidays themselves,
        // so the substitute moves on to 5/6. 敬老の日 on the third Monday, 9/21, and the equinox on
        // 9/23 enclose 9/22, which becomes a holiday too.
        QTest::newRow("2026") << 2026 << QStringList{"01/01 元日",         "01/12 成人の日",
                                                     "02/11 建国記念の日", "02/23 天皇誕生日",
                                                     "03/20 春分の日",     "04/29 昭和の日",
                                                     "05/03 憲法記念日",   "05/04 みどりの日",
                                                     "05/05 こどもの日",   "05/06 振替休日",
                                                     "07/20 海の日",       "08/11 山の日",
                                                     "09/21 敬老の日",     "09/22 国民の休日",
                                                     "09/23 秋分の日",     "10/12 スポーツの日",
                                                     "11/03 文化の日",     "11/23 勤労感謝の日"};
        // The law began on 7/20.
        QTest::newRow("1948") << 1948
                              << QStringList{"09/23 秋分の日", "11/03 文化の日",
                                             "11/23 勤労感謝の日"};
        // A year wholly before the law gives an empty list, not today's fixed days carried back.
        // The 1948 row tests the same limit inside a year, where the holidays from January to May
        // are missing.
        QTest::newRow("before the law") << 1947 << QStringList{};
    }
    void wholeYears()
    {
        QFETCH(int, year);
        QFETCH(QStringList, expected);
        // Complete lists are compared, so a surplus day fails as surely as a missing one: 12/23 in
        // 2019 or a day in October 2020 would show here.
        QCOMPARE(listOf(year), expected);
    }

    // Single days where a rule starts, ends or meets another.
    void days_data()
    {
        QTest::addColumn<QByteArray>("date");
        // An empty name stands for an ordinary day; days() also derives the expected result of
        // isHoliday from it.
        QTest::addColumn<QString>("name");
        // Rows in pairs pin the year a holiday starts: 9/15 is ordinary in 1965 and a holiday in
        // 1966, so a limit that is off by one year fails in one of the two.
        QTest::newRow("before 敬老の日 was made") << QByteArray("1965/09/15") << "";
        QTest::newRow("first 敬老の日") << QByteArray("1966/09/15") << "敬老の日";
        // 2/11 starts a year later than 9/15, in 1967, so the two days need separate limits.
        QTest::newRow("before 建国記念の日 was made") << QByteArray("1966/02/11") << "";
        QTest::newRow("first 建国記念の日") << QByteArray("1967/02/11") << "建国記念の日";
        // This row and the next two are holidays of a single year, which no yearly rule produces.
        // 即位礼正殿の儀 occurs twice, on 11/12 in 1990 and on 10/22 in 2019, so the name alone doesn't
        // tell the date.
        QTest::newRow("1959 wedding") << QByteArray("1959/04/10") << "皇太子明仁親王の結婚の儀";
        QTest::newRow("1990 ceremony") << QByteArray("1990/11/12") << "即位礼正殿の儀";
        QTest::newRow("1993 wedding") << QByteArray("1993/06/09") << "皇太子徳仁親王の結婚の儀";
        // 4/29 stays a holiday throughout but changes its name: 天皇誕生日 up to 1988, みどりの日 from 1989,
        // 昭和の日 from 2007. The later two are covered by the whole years above.
        QTest::newRow("emperor's birthday until 1988") << QByteArray("1988/04/29") << "天皇誕生日";
        // Substitute holidays began on 1973/04/12: Sunday 2/11 of that year gave none, Sunday
        // 4/29 gave the first.
        QTest::newRow("Sunday before substitutes") << QByteArray("1973/02/12") << "";
        QTest::newRow("first substitute") << QByteArray("1973/04/30") << "振替休日";
        // Until 2006 the substitute was the Monday only: Sunday 5/3/1998 freed 5/4, not 5/6.
        QTest::newRow("1998 Monday after Sunday 5/3") << QByteArray("1998/05/04") << "振替休日";
        // Applying the rule of 2007 too early would show here: from Sunday 5/3 it would pass over
        // 5/5 and free 5/6. The 5/4 of that year also lies between two holidays, yet the row above
        // expects the substitute's name for it, so that rule goes first.
        QTest::newRow("1998 no 5/6") << QByteArray("1998/05/06") << "";
        // From 2007 the next day that is no holiday: Sunday 5/4/2008 and Sunday 5/3/2009 both
        // free Wednesday 5/6.
        QTest::newRow("2008 Sunday 5/4") << QByteArray("2008/05/06") << "振替休日";
        // The search for a free day starts at Sunday 5/3 and has to pass two holidays, 5/4 and
        // 5/5, before it reaches 5/6. Looking just one or two days ahead would not be enough.
        QTest::newRow("2009 Sunday 5/3") << QByteArray("2009/05/06") << "振替休日";
        // The Monday after a Sunday holiday keeps its own name when it is a holiday already; the
        // substitute moves on instead of replacing it.
        QTest::newRow("2009 5/4 stays its own") << QByteArray("2009/05/04") << "みどりの日";
        // 12/23 was the emperor's birthday for the last time in 2018, so this is also the last
        // substitute it can give.
        QTest::newRow("2018 12/23 on a Sunday") << QByteArray("2018/12/24") << "振替休日";
        QTest::newRow("2025 11/23 on a Sunday") << QByteArray("2025/11/24") << "振替休日";
        // The day between two holidays from the 1985 amendment: not in 1986, when 5/4 was a
        // Sunday; first on 5/4/1988; in September when 敬老の日 and 秋分の日 leave one day.
        QTest::newRow("1986 Sunday 5/4") << QByteArray("1986/05/04") << "";
        // In 1987 5/4 was the Monday after Sunday 5/3 and so a substitute holiday. That leaves
        // 1988, when it fell on a Wednesday, as the first year for this name.
        QTest::newRow("first day between") << QByteArray("1988/05/04") << "国民の休日";
        // The last year in which 5/4 is free only because of its neighbours; from 2007 it is みどりの日
        // in its own right.
        QTest::newRow("2006 5/4") << QByteArray("2006/05/04") << "国民の休日";
        // Needs the equinox exactly two days after the third Monday: here 9/21 and 9/23 leave
        // 9/22. In 2020 the equinox was on 9/22, right after Monday 9/21, and no day was left
        // between them.
        QTest::newRow("2009 9/22") << QByteArray("2009/09/22") << "国民の休日";
        QTest::newRow("2015 9/22") << QByteArray("2015/09/22") << "国民の休日";
        QTest::newRow("2026 9/22") << QByteArray("2026/09/22") << "国民の休日";
        // The same gap a day earlier: the third Monday is 9/20 and the equinox 9/22. A rule tied
        // to 9/22 would pass the rows above and fail here.
        QTest::newRow("2032 9/21") << QByteArray("2032/09/21") << "国民の休日";
        // The old table's days that are ordinary days now.
        QTest::newRow("2026 1/15") << QByteArray("2026/01/15") << "";
        // 敬老の日 is the third Monday by now, 9/21 in this year, so its old date must give nothing.
        QTest::newRow("2026 9/15") << QByteArray("2026/09/15") << "";
        // The October holiday falls on the second Monday, 10/12 in 2026, two days after its old
        // fixed date.
        QTest::newRow("2026 10/10") << QByteArray("2026/10/10") << "";
        // The emperor's birthday is on 2/23 from 2020, and the old date did not stay a holiday
        // under another name.
        QTest::newRow("2026 12/23") << QByteArray("2026/12/23") << "";
        QTest::newRow("2027 1/1") << QByteArray("2027/01/01") << "元日";
        // Being a Sunday doesn't make a day a holiday: the name is empty and isHoliday is false,
        // so a caller that treats Sundays alike has to test the weekday itself.
        QTest::newRow("an ordinary Sunday") << QByteArray("2026/12/20") << "";
    }
    void days()
    {
        QFETCH(QByteArray, date);
        QFETCH(QString, name);
        // The value is taken without a test, so each row needs a date that parses, written as
        // year/month/day.
        const Date d = Date::parse(date).value();
        QCOMPARE(holidays::nameOf(d), name);
        // Both functions have to agree: a day has a name exactly when it counts as a holiday.
        QCOMPARE(holidays::isHoliday(d), !name.isEmpty());
    }

    // Equinoxes as announced, over a span of years and both sides of the formula's change in
    // 1980; 1975 and 1979 had theirs on 9/24.
    void equinoxes_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("spring");
        QTest::addColumn<int>("autumn");
        // Each row holds the year, the day in March and the day in September. Runs of neighbouring
        // years matter, because the equinox comes about six hours later each year and jumps back
        // with the leap day: September gives 22 in 2024, 23 in 2025 to 2027 and 22 again in 2028.
        const int table[][3] = {
            {1948, 21, 23}, {1960, 20, 23}, {1975, 21, 24}, {1979, 21, 24}, {1980, 20, 23},
            {1999, 21, 23}, {2000, 20, 23}, {2002, 21, 23}, {2004, 20, 23}, {2006, 21, 23},
            {2008, 20, 23}, {2010, 21, 23}, {2012, 20, 22}, {2014, 21, 23}, {2016, 20, 22},
            {2017, 20, 23}, {2018, 21, 23}, {2019, 21, 23}, {2020, 20, 22}, {2021, 20, 23},
            {2022, 21, 23}, {2023, 21, 23}, {2024, 20, 22}, {2025, 20, 23}, {2026, 20, 23},
            {2027, 21, 23}, {2028, 20, 22}, {2030, 20, 23},
        };
        // The year serves as the row's name, so a failure names it; a year should stand in the
        // table only once.
        for (const auto &row : table)
            QTest::addRow("%d", row[0]) << row[0] << row[1] << row[2];
    }
    void equinoxes()
    {
        QFETCH(int, year);
        QFETCH(int, spring);
        QFETCH(int, autumn);
        // The second argument is the month, 3 for spring and 9 for autumn; the result is the day
        // within it.
        QCOMPARE(holidays::equinoxDay(year, 3), spring);
        QCOMPARE(holidays::equinoxDay(year, 9), autumn);
        // Shows that the calculated day reaches the holiday list as well. The same check for
        // spring would not hold in every row: 1948/03/21 lies before the law began, and the list
        // for 1948 has no 春分の日.
        QCOMPARE(holidays::nameOf(Date::fromYmd(year, 9, autumn)), QString("秋分の日"));
    }
};

VELDA_REGISTER_TEST(TestHolidays)
#include "tst_holidays.moc"
