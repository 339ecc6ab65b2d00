// Drags a phone-book line onto a day with a real mouse in the real program and finds the
// phone-call entry in the schedule file after Close.
#include "fakes/testsuite.h"
#include "fakes/xsession.h"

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
        if (!XSession::toolsPresent())
            QSKIP("Xvfb and xdotool are needed");
        XSession run;
        QVERIFY(run.startServer());
        QVERIFY(run.startProgram(
            "DATAFILE=velda.txt\r\nTEL-FILE=vdphon.txt\r\nstartsmall=Note Style\r\n",
            {{"vdphon.txt", "\"" + yamada + "\",\"03-1234-5678\"\r\n"}}));
        QVERIFY(run.placeMainWindow());

        // The strip's "TEL" opens the phone book in the right slot (left 4970, top 270); its
        // list telelist1 starts at 168, 852 inside the panel.
        QVERIFY(run.click({7635 + 300, 20 + 100}));
        const QPoint line(4970 + 168 + 900, 270 + 852 + 100);
        // Wednesday of the first week: day list List1(3) at 600, 450 + 810 * 3 in the week
        // view (at 195, 240).
        const QPoint day(195 + 600 + 1500, 240 + 450 + 810 * 3 + 400);
        // A stepped drag, as a hand moves: the drag starts after a few pixels, then follows.
        QVERIFY(run.drag(line, day, 12, 40));
        QTest::qWait(300);
        // The strip's Close.
        QVERIFY(run.click(XSession::CloseCommand));
        QTRY_VERIFY_WITH_TIMEOUT(run.program().state() == QProcess::NotRunning, 15000);
        QCOMPARE(run.program().exitStatus(), QProcess::NormalExit);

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
