// Finds an entry with the search panel in the real program, drags the result with the real
// mouse (pressed, moved in steps, released) onto a day of the week view, and finds the copy
// in the schedule file after Close. Starts its own Xvfb on a free display.
#include "fakes/testsuite.h"
#include "fakes/xsession.h"

#include <QDate>
#include <QPoint>

class EndToEndSearchTest : public QObject
{
    Q_OBJECT
private slots:
    void dragAResultOntoADay()
    {
        if (!XSession::toolsPresent())
            QSKIP("Xvfb and xdotool are needed");
        XSession x;
        QVERIFY(x.startServer());
        // A portable copy with one old entry to find; its text is ASCII so that xdotool can
        // type the sub item.
        QVERIFY(x.startProgram("DATAFILE=velda.txt\r\nstartsmall=Note Style\r\n",
                               {{"velda.txt", "\"2020/01/15\",\"MEET\",\"PM3:00 XFOUND\"\r\n"
                                              "\"2020/01/16\",\"MEET\",\"PM4:00 other\"\r\n"}}));
        // Without a window manager the window's inside is moved to the top left of the
        // screen; positions are twips / 15.
        QVERIFY(x.placeMainWindow());
        // A loaded machine may take a while to lay the window out where it was moved.
        QTest::qWait(1000);
        auto click = [&](int xTwips, int yTwips) {
            QVERIFY(x.click({xTwips, yTwips}));
            QTest::qWait(500);
        };
        // The Search command; the panel stands in the right slot (left 4970, top 270). The
        // sub item box, typed into: the one result is listed and selected.
        click(6945 + 300, 10 + 100);
        click(4970 + 1515 + 700, 270 + 477 + 165);
        QVERIFY(x.type("XFOUND"));
        QTest::qWait(1000);

        // Pressed on the first result line, moved in steps onto the day list of Wednesday
        // (List1(3) of the week view at 195, 240: left 600, top 450 + 810 * 3), released.
        const QPoint from(4970 + 600, 270 + 855 + 110);
        const QPoint to(195 + 600 + 1500, 240 + 450 + 810 * 3 + 400);
        QVERIFY(x.drag(from, to, 20, 60));
        QTest::qWait(800);

        // The strip's Close saves the schedule.
        click(XSession::CloseCommand.x(), XSession::CloseCommand.y());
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
