// Drags a phone-book line onto a day with a real mouse in the real program and finds the
// phone-call entry in the schedule file after Close.
#include "fakes/testsuite.h"
#include "fakes/xsession.h"
#include "forms/weekform.h"
#include "state/panelslots.h"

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
        run.setLayout(WeekForm::layout());
        QVERIFY(run.startServer());
        QVERIFY(run.startProgram(
            "DATAFILE=velda.txt\r\nTEL-FILE=vdphon.txt\r\nstartsmall=Note Style\r\n",
            {{"vdphon.txt", "\"" + yamada + "\",\"03-1234-5678\"\r\n"}}));
        QVERIFY(run.placeMainWindow());

        // The strip's "TEL" opens the phone book in the right slot; the events are taken in
        // the order they were sent, so what follows lands on the open panel. A stepped drag
        // from the list's first line, as a hand moves, onto Wednesday of the first week,
        // List1(3): the drag starts after a few pixels, then follows.
        QVERIFY(run.click("Label25"));
        run.opened(sidepanel::phone, {panelslot::rightSlot, panelslot::top});
        QVERIFY(run.drag(run.at("telelist1", {900, 100}), run.at("List1(3)", {1500, 400}), 12, 40));
        // The copy shows on Wednesday: the drop is done.
        QVERIFY(run.waitForInk(run.waitForMainWindow(),
                               QRect(run.at("List1(3)", {0, 0}), QSize(3420, 200))));
        // The strip's Close.
        QVERIFY(run.click("Label15"));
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
