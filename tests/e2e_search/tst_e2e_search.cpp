// Finds an entry with the search panel in the real program, drags the result with the real
// mouse (pressed, moved in steps, released) onto a day of the week view, and finds the copy
// in the schedule file after Close. Starts its own Xvfb on a free display.
#include "fakes/testsuite.h"
#include "fakes/xsession.h"
#include "forms/weekform.h"
#include "state/panelslots.h"

#include <QDate>
#include <QPoint>
#include <QRect>

class EndToEndSearchTest : public QObject
{
    Q_OBJECT
private slots:
    void dragAResultOntoADay()
    {
        if (!XSession::toolsPresent())
            QSKIP("Xvfb and xdotool are needed");
        XSession x;
        x.setLayout(WeekForm::layout());
        QVERIFY(x.startServer());
        // A portable copy with one old entry to find; its text is ASCII so that xdotool can
        // type the sub item.
        QVERIFY(x.startProgram("DATAFILE=velda.txt\r\nstartsmall=Note Style\r\n",
                               {{"velda.txt", "\"2020/01/15\",\"MEET\",\"PM3:00 XFOUND\"\r\n"
                                              "\"2020/01/16\",\"MEET\",\"PM4:00 other\"\r\n"}}));
        // Without a window manager the window's inside is moved to the top left of the
        // screen; positions are twips / 15.
        QVERIFY(x.placeMainWindow());
        const QString window = x.waitForMainWindow();
        // The events are taken in the order they were sent: each click lands after the work of
        // the one before. The Search command opens the panel in the right slot; the sub item
        // box, typed into: the one result is listed and selected.
        QVERIFY(x.click("Label24"));
        x.opened(sidepanel::search, {panelslot::rightSlot, panelslot::top});
        QVERIFY(x.click("serCombo2"));
        QVERIFY(x.type("XFOUND"));
        const QRect firstResult(x.at("serList1", {0, 0}), QSize(4005, 220));
        QVERIFY(x.waitForInk(window, firstResult));

        // Pressed on the first result line, moved in steps onto the day list of Wednesday
        // List1(3), released.
        QVERIFY(x.drag(x.at("serList1", {600, 110}), x.at("List1(3)", {1500, 400}), 20, 60));
        // The copy shows on Wednesday: the drop is done.
        QVERIFY(x.waitForInk(window, QRect(x.at("List1(3)", {0, 0}), QSize(3420, 200))));

        // The strip's Close saves the schedule.
        QVERIFY(x.click("Label15"));
        QTRY_VERIFY_WITH_TIMEOUT(x.program().state() == QProcess::NotRunning, 15000);
        QCOMPARE(x.program().exitStatus(), QProcess::NormalExit);

        // The copy stands on Wednesday of the week shown, today's week.
        const QDate today = QDate::currentDate();
        const QDate wednesday = today.addDays(-(today.dayOfWeek() % 7) + 3);
        const QByteArray copy = "\"" + wednesday.toString("yyyy/MM/dd").toLatin1() +
                                "\",\"MEET\",\"PM3:00 XFOUND\"\r\n";
        const QByteArray data = x.readFile("velda.txt");
        QVERIFY2(data.contains(copy), data.constData());
        QVERIFY(data.contains("\"2020/01/15\",\"MEET\",\"PM3:00 XFOUND\"\r\n"));
    }
};

VELDA_REGISTER_TEST(EndToEndSearchTest)
VELDA_TEST_MAIN(QCoreApplication)
#include "tst_e2e_search.moc"
