// Finds an entry with the search panel in the real program, drags the result with the real
// mouse (pressed, moved in steps, released) onto a day of the week view, and finds the copy
// in the schedule file after Close. Starts its own Xvfb on a free display.
#include "fakes/testsuite.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

int freeDisplay()
{
    for (int n = 120; n < 250; ++n) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return n;
    }
    return -1;
}

bool xdo(const QProcessEnvironment &env, const QStringList &args)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class EndToEndSearchTest : public QObject
{
    Q_OBJECT
private slots:
    void dragAResultOntoADay()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
            QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("Xvfb and xdotool are needed");
        const int display = freeDisplay();
        QVERIFY(display > 0);
        const QString d = QStringLiteral(":%1").arg(display);
        QProcess xvfb;
        xvfb.start(QStringLiteral("Xvfb"), {d, "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
        QVERIFY(xvfb.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)),
                                 10000);

        // A portable copy with one old entry to find; its text is ASCII so that xdotool can
        // type the sub item.
        QTemporaryDir dir;
        const QString exe = dir.filePath("velda");
        QVERIFY(QFile::copy(QStringLiteral(VELDA_BINARY_DIR "/velda"), exe));
        QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
        QFile ini(dir.filePath("velda.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[VELDA]\r\nDATAFILE=velda.txt\r\nstartsmall=Note Style\r\n");
        ini.close();
        QFile schedule(dir.filePath("velda.txt"));
        QVERIFY(schedule.open(QIODevice::WriteOnly));
        schedule.write("\"2020/01/15\",\"MEET\",\"PM3:00 XFOUND\"\r\n"
                       "\"2020/01/16\",\"MEET\",\"PM4:00 other\"\r\n");
        schedule.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", d);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", dir.path());
        QProcess velda;
        velda.setProcessEnvironment(env);
        velda.setWorkingDirectory(dir.path());
        velda.start(exe);
        QVERIFY(velda.waitForStarted());

        // Without a window manager the window's inside starts at the top left of the screen;
        // positions are twips / 15.
        QTRY_VERIFY_WITH_TIMEOUT(xdo(env, {"search", "--sync", "--onlyvisible", "--class", "velda",
                                           "windowmove", "%1", "0", "0"}),
                                 15000);
        // A loaded machine may take a while to lay the window out where it was moved.
        QTest::qWait(1000);
        auto move = [&](int xTwips, int yTwips) {
            QVERIFY(xdo(env, {"mousemove", "--sync", QString::number(xTwips / 15),
                              QString::number(yTwips / 15)}));
        };
        auto click = [&](int xTwips, int yTwips) {
            move(xTwips, yTwips);
            QVERIFY(xdo(env, {"click", "1"}));
            QTest::qWait(500);
        };
        // The Search command; the panel stands in the right slot (left 4970, top 270). The
        // sub item box, typed into: the one result is listed and selected.
        click(6945 + 300, 10 + 100);
        click(4970 + 1515 + 700, 270 + 477 + 165);
        QVERIFY(xdo(env, {"type", "--delay", "50", "XFOUND"}));
        QTest::qWait(1000);

        // Pressed on the first result line, moved in steps onto the day list of Wednesday
        // (List1(3) of the week view at 195, 240: left 600, top 450 + 810 * 3), released.
        const int fromX = 4970 + 600, fromY = 270 + 855 + 110;
        const int toX = 195 + 600 + 1500, toY = 240 + 450 + 810 * 3 + 400;
        move(fromX, fromY);
        QVERIFY(xdo(env, {"mousedown", "1"}));
        QTest::qWait(300);
        const int steps = 20;
        for (int i = 1; i <= steps; ++i) {
            move(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
            QTest::qWait(60);
        }
        QTest::qWait(300);
        QVERIFY(xdo(env, {"mouseup", "1"}));
        QTest::qWait(800);

        // The strip's Close saves the schedule.
        click(8325 + 300, 20 + 100);
        QTRY_VERIFY_WITH_TIMEOUT(velda.state() == QProcess::NotRunning, 15000);
        QCOMPARE(velda.exitStatus(), QProcess::NormalExit);

        // The copy stands on Wednesday of the week shown, today's week.
        const QDate today = QDate::currentDate();
        const QDate wednesday = today.addDays(-(today.dayOfWeek() % 7) + 3);
        const QByteArray copy = "\"" + wednesday.toString("yyyy/MM/dd").toLatin1() +
                                "\",\"MEET\",\"PM3:00 XFOUND\"\r\n";
        const QByteArray data = readAll(dir.filePath("velda.txt"));
        QVERIFY2(data.contains(copy), data.constData());
        QVERIFY(data.contains("\"2020/01/15\",\"MEET\",\"PM3:00 XFOUND\"\r\n"));
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
};

VELDA_REGISTER_TEST(EndToEndSearchTest)
VELDA_TEST_MAIN(QCoreApplication)
#include "tst_e2e_search.moc"
