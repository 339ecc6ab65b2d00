// Registers an entry with real clicks and typing in the real program and finds it in the
// schedule file after Close. Starts its own Xvfb on a free display.
#include "fakes/testsuite.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

int freeDisplay()
{
    for (int n = 90; n < 200; ++n) {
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

} // namespace

class EndToEndEditTest : public QObject
{
    Q_OBJECT
private slots:
    void registerAnEntryAndFindItInTheFile()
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

        // A portable copy: velda.ini beside a copy of the program keeps every file here.
        QTemporaryDir dir;
        const QString exe = dir.filePath("velda");
        QVERIFY(QFile::copy(QStringLiteral(VELDA_BINARY_DIR "/velda"), exe));
        QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
        QFile ini(dir.filePath("velda.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[VELDA]\r\nDATAFILE=velda.txt\r\nstartsmall=Note Style\r\n");
        ini.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", d);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", dir.path());
        QProcess velda;
        velda.setProcessEnvironment(env);
        velda.setWorkingDirectory(dir.path());
        velda.start(exe);
        QVERIFY(velda.waitForStarted());

        // The main window: its day heading Label1(3) opens the input panel. The window's
        // inside starts at the top left of the screen without a window manager; positions
        // are twips / 15 (week view at 195, 240; heading 3 at 135, 450 + 810 * 3).
        QTest::qWait(2500);
        QVERIFY(xdo(env, {"search", "--sync", "--onlyvisible", "--class", "velda", "windowmove",
                          "%1", "0", "0"}));
        QTest::qWait(300);
        auto click = [&](int xTwips, int yTwips) {
            QVERIFY(xdo(env, {"mousemove", "--sync", QString::number(xTwips / 15),
                              QString::number(yTwips / 15), "click", "1"}));
            QTest::qWait(300);
        };
        click(195 + 135 + 200, 240 + 450 + 810 * 3 + 180);
        // Input panel in the right slot (left 4970, top 270): the item box, then the text.
        click(4970 + 2340 + 600, 270 + 810 + 150);
        QVERIFY(xdo(env, {"type", "--delay", "50", "MEET"}));
        click(4970 + 30 + 1900, 270 + 1980 + 400);
        QVERIFY(xdo(env, {"type", "--delay", "50", "PM3:00 e2e entry"}));
        // "登録・変更", then the strip's Close.
        click(4970 + 30 + 1900, 270 + 4440 + 360);
        click(8325 + 300, 20 + 100);
        // The program may already have ended while the last click settled.
        QTRY_VERIFY_WITH_TIMEOUT(velda.state() == QProcess::NotRunning, 15000);
        QCOMPARE(velda.exitStatus(), QProcess::NormalExit);

        QFile schedule(dir.filePath("velda.txt"));
        QVERIFY(schedule.open(QIODevice::ReadOnly));
        const QByteArray data = schedule.readAll();
        bool found = false;
        for (const QByteArray &line : data.split('\n'))
            found = found || (line.contains("\"MEET") && line.contains("\"PM3:00 e2e entry\""));
        QVERIFY2(found, data.constData());
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
};

VELDA_REGISTER_TEST(EndToEndEditTest)
VELDA_TEST_MAIN(QCoreApplication)
#include "tst_e2e_edit.moc"
