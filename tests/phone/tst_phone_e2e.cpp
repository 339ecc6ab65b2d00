// Drags a phone-book line onto a day with a real mouse in the real program and finds the
// phone-call entry in the schedule file after Close.
#include "fakes/realprogram.h"
#include "fakes/testsuite.h"

namespace {

// Shift-JIS of 山田太郎 and 電話連絡, written out so the test needs no converter of its own.
const QByteArray yamada("\x8e\x52\x93\x63\x91\xbe\x98\x59");
const QByteArray phoneCall("\x93\x64\x98\x62\x98\x41\x97\x8d");

} // namespace

class PhoneEndToEndTest : public QObject
{
    Q_OBJECT
private slots:
    void dragALineOntoADay()
    {
        if (!RealProgram::toolsAvailable())
            QSKIP("Xvfb and xdotool are needed");
        RealProgram run;
        QVERIFY(run.start("DATAFILE=velda.txt\r\nTEL-FILE=vdphon.txt\r\nstartsmall=Note Style\r\n",
                          {{"vdphon.txt", "\"" + yamada + "\",\"03-1234-5678\"\r\n"}}));
        QVERIFY(run.placeMainWindow());

        // The strip's "TEL" opens the phone book in the right slot (left 4970, top 270); its
        // list telelist1 starts at 168, 852 inside the panel.
        QVERIFY(run.click(7635 + 300, 20 + 100));
        const int lineX = 4970 + 168 + 900, lineY = 270 + 852 + 100;
        // Wednesday of the first week: day list List1(3) at 600, 450 + 810 * 3 in the week
        // view (at 195, 240).
        const int dayX = 195 + 600 + 1500, dayY = 240 + 450 + 810 * 3 + 400;
        QVERIFY(run.moveTo(lineX, lineY));
        QVERIFY(run.xdo({"mousedown", "1"}));
        // A stepped drag, as a hand moves: the drag starts after a few pixels, then follows.
        const int steps = 12;
        for (int k = 1; k <= steps; ++k) {
            QVERIFY(
                run.moveTo(lineX + (dayX - lineX) * k / steps, lineY + (dayY - lineY) * k / steps));
            QTest::qWait(40);
        }
        QTest::qWait(200);
        QVERIFY(run.xdo({"mouseup", "1"}));
        QTest::qWait(300);
        // The strip's Close.
        QVERIFY(run.click(8325 + 300, 20 + 100));
        QTRY_VERIFY_WITH_TIMEOUT(run.velda.state() == QProcess::NotRunning, 15000);
        QCOMPARE(run.velda.exitStatus(), QProcess::NormalExit);

        // The item 電話連絡 and the text: the name blank-filled to 19 bytes, "|", the number.
        const QByteArray data = run.readFile("velda.txt");
        const QByteArray expected =
            "\"" + phoneCall + "\",\"" + yamada + QByteArray(11, ' ') + "|03-1234-5678\"\r\n";
        QVERIFY2(data.contains(expected), data.toHex().constData());
    }
};

VELDA_REGISTER_TEST(PhoneEndToEndTest)
VELDA_TEST_MAIN(QCoreApplication)
#include "tst_phone_e2e.moc"
