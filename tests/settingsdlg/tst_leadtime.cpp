/*
 * Runs two table-driven checks on the functions behind a box for minutes. One asks
 * leadtime::accepts() whether a typed character may replace the selection in a text, the other
 * what whole number leadtime::minutes() reads from a text. Qt Test pairs each slot with the _data
 * slot of the same name and runs it once per row, so a new case is just a new row.
 */
#include "fakes/testsuite.h"
#include "settingsdlg/leadtime.h"

class LeadTimeTest : public QObject
{
    Q_OBJECT
private slots:
    void typedCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QChar>("typed");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("digit into empty") << "" << 0 << 0 << QChar('7') << true;
        QTest::newRow("59 is the most") << "5" << 1 << 0 << QChar('9') << true;
        QTest::newRow("60 is too much") << "6" << 1 << 0 << QChar('0') << false;
        // What counts is the text as it would become: 6 put in at position 0 of 5 gives 65, which
        // is over 59.
        QTest::newRow("digit in front makes 65") << "5" << 0 << 0 << QChar('6') << false;
        QTest::newRow("the selection is replaced") << "59" << 0 << 2 << QChar('7') << true;
        QTest::newRow("59.5 is beyond 59") << "59." << 3 << 0 << QChar('5') << false;
        QTest::newRow("59.0 is not") << "59." << 3 << 0 << QChar('0') << true;
        QTest::newRow("first point") << "5" << 1 << 0 << QChar('.') << true;
        QTest::newRow("second point") << "5.5" << 3 << 0 << QChar('.') << false;
        QTest::newRow("point into empty") << "" << 0 << 0 << QChar('.') << true;
        QTest::newRow("minus at the start") << "" << 0 << 0 << QChar('-') << true;
        // The selected 5 goes first, so the minus ends up alone. In the next row the 5 stays and
        // the minus is refused.
        QTest::newRow("minus over the selected text") << "5" << 0 << 1 << QChar('-') << true;
        QTest::newRow("minus before a digit") << "5" << 0 << 0 << QChar('-') << false;
        QTest::newRow("minus after a digit") << "5" << 1 << 0 << QChar('-') << false;
        QTest::newRow("second minus") << "-" << 0 << 0 << QChar('-') << false;
        QTest::newRow("digit after a minus") << "-" << 1 << 0 << QChar('5') << false;
        QTest::newRow("backspace") << "59" << 2 << 0 << QChar('\b') << true;
        QTest::newRow("letter") << "5" << 1 << 0 << QChar('a') << false;
        QTest::newRow("blank") << "5" << 1 << 0 << QChar(' ') << false;
        QTest::newRow("enter") << "5" << 1 << 0 << QChar('\r') << false;
        // Ctrl+V and Ctrl+C arrive as the control characters 0x16 and 0x03. Both are refused,
        // although backspace, a control character too, passes.
        QTest::newRow("paste shortcut") << "5" << 1 << 0 << QChar(0x16) << false;
        QTest::newRow("copy shortcut") << "5" << 1 << 0 << QChar(0x03) << false;
        // QChar::isDigit() is true for U+FF15, so the rule has to be limited to ASCII 0 to 9.
        QTest::newRow("full-width digit") << "" << 0 << 0 << QChar(0xFF15) << false;
    }
    void typedCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QChar, typed);
        QFETCH(bool, accepted);
        QCOMPARE(leadtime::accepts(text, selStart, selLength, typed), accepted);
    }

    void minutesOfTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes"); // -1: none, the previous value stays

        QTest::newRow("whole") << "6" << 6;
        // Halves go to the even neighbour: 5.5 and 6.5 both give 6, and .5 gives 0.
        QTest::newRow("half up to even") << "5.5" << 6;
        QTest::newRow("half down to even") << "6.5" << 6;
        QTest::newRow("above half") << "6.51" << 7;
        QTest::newRow("trailing point") << "59." << 59;
        QTest::newRow("leading point") << ".5" << 0;
        QTest::newRow("minus zero") << "-0" << 0;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("lone minus") << "-" << -1;
        QTest::newRow("lone point") << "." << -1;
        QTest::newRow("minus and point") << "-." << -1;
    }
    void minutesOfTheText()
    {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        const std::optional<int> got = leadtime::minutes(text);
        // No row expects a real -1, so it can stand for an empty optional.
        QCOMPARE(got.value_or(-1), minutes);
    }
};

VELDA_REGISTER_TEST(LeadTimeTest)
#include "tst_leadtime.moc"
