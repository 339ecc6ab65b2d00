/*
 * Pins down how a time and an AM or PM mark at the start of a text are written, replaced and read
 * back, and how the first line is cut out. Qt Test runs each slot ending in _data first, then
 * calls the slot of the same name once per row, so a new case needs only a new row. Column names
 * and types must match the QFETCH lines, or the fetch fails at run time. The class holds no state,
 * so rows don't depend on one another.
 */
#include "fakes/testsuite.h"
#include "fakes/testtext.h"
#include "schedule/timeprefix.h"

#include "base/cp932.h"

class TimePrefixTest : public QObject
{
    Q_OBJECT
private slots:
    void timeText_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("570") << 570 << QByteArray("9:30");
        // The hour is unpadded and the minutes take two digits: 5 gives 0:05, while 570 = 9 * 60 +
        // 30 gives 9:30.
        QTest::newRow("5") << 5 << QByteArray("0:05");
        QTest::newRow("0") << 0 << QByteArray("0:00");
        QTest::newRow("720") << 720 << QByteArray("12:00");
    }
    void timeText()
    {
        QFETCH(int, minutes);
        QFETCH(QByteArray, text);
        QCOMPARE(timeprefix::timeText(minutes), text);
    }

    void applyTime_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("time");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("plain text") << sj("会議") << QByteArray("9:30") << sj("9:30 会議");
        // The blank after the time is added even when no text follows it.
        QTest::newRow("empty") << QByteArray() << QByteArray("9:30") << QByteArray("9:30 ");
        QTest::newRow("h:mm") << sj("9:30 会議") << QByteArray("10:00") << sj("10:00 会議");
        QTest::newRow("hh:mm") << sj("10:30 会議") << QByteArray("8:00") << sj("8:00 会議");
        // The mark stays and only the time behind it is exchanged, whether the old hour has one
        // digit or two.
        QTest::newRow("AMh:mm") << sj("AM9:30 会議") << QByteArray("10:00") << sj("AM10:00 会議");
        QTest::newRow("AMhh:mm") << sj("AM10:00 会議") << QByteArray("8:00") << sj("AM8:00 会議");
        // After a mark no colon is needed: the four characters 会議です give way to the time.
        QTest::newRow("PM no time") << sj("PM会議です") << QByteArray("1:00") << sj("PM1:00");
        // A mark counts only at the very start. Here the whole text is kept behind the new time,
        // its own blank after the added one.
        QTest::newRow("leading blanks")
            << QByteArray(" AM9:00 x") << QByteArray("1:00") << QByteArray("1:00  AM9:00 x");
        // Positions count characters, not bytes. The colon is the second character, so the first
        // four, 会:議a, are replaced as h:mm and b remains.
        QTest::newRow("kanji then colon")
            << sj("会:議ab") << QByteArray("1:00") << QByteArray("1:00b");
    }
    void applyTime()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, time);
        QFETCH(QByteArray, result);
        QCOMPARE(timeprefix::applyTime(text, time), result);
    }

    void timeOfDay_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("minutes"); // -1: no time
        QTest::newRow("PM3:05") << sj("PM3:05 会議") << 15 * 60 + 5;
        QTest::newRow("AM10:00 alone") << QByteArray("AM10:00") << 600;
        QTest::newRow("panel's AM0:05") << QByteArray("AM0:05 x") << 5;
        // Hours 12 and 0 mean the same: AM12:30 is 30, and PM0:30 is 12 * 60 + 30 = 750.
        QTest::newRow("clock's AM12:30") << QByteArray("AM12:30") << 30;
        QTest::newRow("PM12:00 noon") << QByteArray("PM12:00") << 720;
        QTest::newRow("panel's PM0:30") << QByteArray("PM0:30") << 750;
        QTest::newRow("kanji right after") << sj("PM3:05会議") << 15 * 60 + 5;
        QTest::newRow("no meridiem") << QByteArray("9:30 x") << -1;
        QTest::newRow("hour 13") << QByteArray("PM13:00") << -1;
        QTest::newRow("minute 60") << QByteArray("AM9:60") << -1;
        QTest::newRow("one minute digit") << QByteArray("AM9:5 x") << -1;
        // A third digit spoils the time, whereas a kanji directly after the minutes does not.
        QTest::newRow("three minute digits") << QByteArray("AM9:055") << -1;
        QTest::newRow("leading blank") << QByteArray(" AM9:00") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void timeOfDay()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, minutes);
        // No real result is negative, so -1 can stand for an empty optional.
        QCOMPARE(timeprefix::timeOfDay(text).value_or(-1), minutes);
    }

    void applyMeridiem_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("meridiem");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("time") << sj("9:30 会議") << QByteArray("AM") << true << sj("AM9:30 会議");
        QTest::newRow("10:30") << QByteArray("10:30") << QByteArray("AM") << true
                               << QByteArray("AM10:30");
        // Only the mark is swapped; the digits stay as they are.
        QTest::newRow("AM to PM") << sj("AM8:00 会議") << QByteArray("PM") << true
                                  << sj("PM8:00 会議");
        // Without a time there is nothing to mark, so the optional comes back empty and the result
        // column goes unused.
        QTest::newRow("no time") << sj("打合せ") << QByteArray("AM") << false << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray("PM") << false << QByteArray();
    }
    void applyMeridiem()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, meridiem);
        QFETCH(bool, selected);
        QFETCH(QByteArray, result);
        const std::optional<QByteArray> r = timeprefix::applyMeridiem(text, meridiem);
        QCOMPARE(r.has_value(), selected);
        // Rows that expect no value get here with r empty, and dereferencing it would be
        // undefined.
        if (r)
            QCOMPARE(*r, result);
    }

    void firstLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("line");
        // Blanks before the line break go as well as the CR and LF; blanks inside the line stay,
        // as in "a b".
        QTest::newRow("lines") << QByteArray("one  \r\ntwo\r\n") << QByteArray("one");
        QTest::newRow("lf") << QByteArray("a\nb") << QByteArray("a");
        QTest::newRow("one") << QByteArray("a b  ") << QByteArray("a b");
    }
    void firstLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, line);
        QCOMPARE(timeprefix::firstLine(text), line);
    }
};

VELDA_REGISTER_TEST(TimePrefixTest)
#include "tst_timeprefix.moc"
