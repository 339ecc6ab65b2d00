// Registers an entry with real clicks and typing in the real program and finds it in the
// schedule file after Close. Starts its own Xvfb, which picks a free display itself.
#include "fakes/realprogram.h"
#include "fakes/testsuite.h"

class EndToEndEditTest : public QObject
{
    Q_OBJECT
private slots:
    void registerAnEntryAndFindItInTheFile()
    {
        if (!RealProgram::toolsAvailable())
            QSKIP("Xvfb and xdotool are needed");
        RealProgram run;
        QVERIFY(run.start("DATAFILE=velda.txt\r\nstartsmall=Note Style\r\n"));

        // The main window (after the start window): its day heading Label1(3) opens the input
        // panel. Positions are twips / 15 (week view at 195, 240; heading 3 at 135,
        // 450 + 810 * 3).
        QVERIFY(run.placeMainWindow());
        // The program takes the X events in the order they were sent: each click and key
        // lands after the work of the one before it, with no pause in between.
        QVERIFY(run.click(195 + 135 + 200, 240 + 450 + 810 * 3 + 180));
        // Input panel in the right slot (left 4970, top 270): the item box, then the text.
        QVERIFY(run.click(4970 + 2340 + 600, 270 + 810 + 150));
        QVERIFY(run.xdo({"type", "--delay", "50", "MEET"}));
        QVERIFY(run.click(4970 + 30 + 1900, 270 + 1980 + 400));
        QVERIFY(run.xdo({"type", "--delay", "50", "PM3:00 e2e entry"}));
        // "登録・変更", then the strip's Close.
        QVERIFY(run.click(4970 + 30 + 1900, 270 + 4440 + 360));
        QVERIFY(run.click(8325 + 300, 20 + 100));
        // The program may already have ended while the last click settled.
        QTRY_VERIFY_WITH_TIMEOUT(run.velda.state() == QProcess::NotRunning, 15000);
        QCOMPARE(run.velda.exitStatus(), QProcess::NormalExit);

        const QByteArray data = run.readFile("velda.txt");
        bool found = false;
        for (const QByteArray &line : data.split('\n'))
            found = found || (line.contains("\"MEET") && line.contains("\"PM3:00 e2e entry\""));
        QVERIFY2(found, data.constData());
    }
};

VELDA_REGISTER_TEST(EndToEndEditTest)
VELDA_TEST_MAIN(QCoreApplication)
#include "tst_e2e_edit.moc"
