// Registers an entry with real clicks and typing in the real program and finds it in the
// schedule file: after Close, and before it, soon after the edit; undoes it on the real keys.
// Starts its own Xvfb, which picks a free display itself.
#include "fakes/testsuite.h"
#include "fakes/xsession.h"
#include "forms/weekform.h"
#include "state/panelslots.h"

namespace {

bool holdsEntry(const QByteArray &data)
{
    for (const QByteArray &line : data.split('\n')) {
        if (line.contains("\"MEET") && line.contains("\"PM3:00 e2e entry\""))
            return true;
    }
    return false;
}

// An entry on day 3 of the week view, typed into the input panel and registered. The program
// takes the X events in the order they were sent: each click and key lands after the work of
// the one before it, with no pause in between.
bool registerEntry(XSession &run)
{
    // The day heading Label1(3) opens the input panel in the right slot: the item box, then
    // the text, then "登録・変更".
    if (!run.click("Label1(3)"))
        return false;
    run.opened(sidepanel::input, {panelslot::rightSlot, panelslot::top});
    return run.click("inpCombo2") && run.type("MEET") && run.click("inpText1") &&
           run.type("PM3:00 e2e entry") && run.click("inpcommand3");
}

// The program with an empty schedule, its window at the top left, and the entry registered.
bool startAndRegister(XSession &run)
{
    run.setLayout(WeekForm::layout());
    return run.startServer() &&
           run.startProgram("DATAFILE=velda.txt\r\nstartsmall=Note Style\r\n") &&
           run.placeMainWindow() && registerEntry(run);
}

} // namespace

class EndToEndEditTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!XSession::toolsPresent())
            QSKIP("Xvfb and xdotool are needed");
    }

    void registerAnEntryAndFindItInTheFile()
    {
        XSession run;
        QVERIFY(startAndRegister(run));
        // The strip's Close. The program may already have ended while the last click settled.
        QVERIFY(run.click("Label15"));
        QTRY_VERIFY_WITH_TIMEOUT(run.program().state() == QProcess::NotRunning, 15000);
        QCOMPARE(run.program().exitStatus(), QProcess::NormalExit);
        const QByteArray data = run.readFile("velda.txt");
        QVERIFY2(holdsEntry(data), data.constData());
    }

    // The entry is in the file shortly after it was registered, without Close; Ctrl+Z and
    // Ctrl+Y on the real keyboard take it out and put it back (the focus stays in the closed
    // input panel's item box); a killed program has lost nothing.
    void editsReachTheFileAndUndoOnTheKeys()
    {
        XSession run;
        QVERIFY(startAndRegister(run));
        QTRY_VERIFY_WITH_TIMEOUT(holdsEntry(run.readFile("velda.txt")), 5000);
        QVERIFY(run.key("ctrl+z"));
        QTRY_VERIFY_WITH_TIMEOUT(!holdsEntry(run.readFile("velda.txt")), 5000);
        QVERIFY(run.key("ctrl+y"));
        QTRY_VERIFY_WITH_TIMEOUT(holdsEntry(run.readFile("velda.txt")), 5000);
        run.program().kill();
        QVERIFY(run.program().waitForFinished(5000));
        const QByteArray data = run.readFile("velda.txt");
        QVERIFY2(holdsEntry(data), data.constData());
    }
};

VELDA_REGISTER_TEST(EndToEndEditTest)
VELDA_TEST_MAIN(QCoreApplication)
#include "tst_e2e_edit.moc"
