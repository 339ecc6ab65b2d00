// Registers an entry with real clicks and typing in the real program and finds it in the
// schedule file: after Close, and before it, soon after the edit; undoes it on the real keys.
// Starts its own Xvfb on a free display for each test.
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

// The real program as a portable copy in a folder of its own, under its own Xvfb.
struct Desk
{
    QProcess xvfb;
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess velda;

    ~Desk()
    {
        if (velda.state() != QProcess::NotRunning) {
            velda.kill();
            velda.waitForFinished(5000);
        }
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
    QString schedulePath() const { return dir.filePath("velda.txt"); }
    QByteArray schedule() const
    {
        QFile f(schedulePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool holdsEntry(const QByteArray &data)
    {
        for (const QByteArray &line : data.split('\n')) {
            if (line.contains("\"MEET") && line.contains("\"PM3:00 e2e entry\""))
                return true;
        }
        return false;
    }

    static bool available()
    {
        return !QStandardPaths::findExecutable("Xvfb").isEmpty() &&
               !QStandardPaths::findExecutable("xdotool").isEmpty();
    }
    void start()
    {
        const int display = freeDisplay();
        QVERIFY(display > 0);
        const QString d = QStringLiteral(":%1").arg(display);
        xvfb.start(QStringLiteral("Xvfb"), {d, "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
        QVERIFY(xvfb.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)),
                                 10000);

        // A portable copy: velda.ini beside a copy of the program keeps every file here.
        const QString exe = dir.filePath("velda");
        QVERIFY(QFile::copy(QStringLiteral(VELDA_BINARY_DIR "/velda"), exe));
        QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
        QFile ini(dir.filePath("velda.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[VELDA]\r\nDATAFILE=velda.txt\r\nstartsmall=Note Style\r\n");
        ini.close();

        env.insert("DISPLAY", d);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", dir.path());
        velda.setProcessEnvironment(env);
        velda.setWorkingDirectory(dir.path());
        velda.start(exe);
        QVERIFY(velda.waitForStarted());

        // The window's inside starts at the top left of the screen without a window manager;
        // positions are twips / 15.
        QTest::qWait(2500);
        QVERIFY(xdo(env, {"search", "--sync", "--onlyvisible", "--class", "velda", "windowmove",
                          "%1", "0", "0"}));
        QTest::qWait(300);
    }
    void click(int xTwips, int yTwips)
    {
        QVERIFY(xdo(env, {"mousemove", "--sync", QString::number(xTwips / 15),
                          QString::number(yTwips / 15), "click", "1"}));
        QTest::qWait(300);
    }
    // An entry on day 3 of the week view, typed into the input panel and registered.
    void registerEntry()
    {
        // The day heading Label1(3) (week view at 195, 240; heading 3 at 135, 450 + 810 * 3)
        // opens the input panel in the right slot (left 4970, top 270): the item box, then the
        // text, then "登録・変更".
        click(195 + 135 + 200, 240 + 450 + 810 * 3 + 180);
        click(4970 + 2340 + 600, 270 + 810 + 150);
        QVERIFY(xdo(env, {"type", "--delay", "50", "MEET"}));
        click(4970 + 30 + 1900, 270 + 1980 + 400);
        QVERIFY(xdo(env, {"type", "--delay", "50", "PM3:00 e2e entry"}));
        click(4970 + 30 + 1900, 270 + 4440 + 360);
    }
    void key(const char *keys) { QVERIFY(xdo(env, {"key", "--clearmodifiers", keys})); }
};

} // namespace

class EndToEndEditTest : public QObject
{
    Q_OBJECT
private slots:
    void registerAnEntryAndFindItInTheFile()
    {
        if (!Desk::available())
            QSKIP("Xvfb and xdotool are needed");
        Desk desk;
        desk.start();
        if (QTest::currentTestFailed())
            return;
        desk.registerEntry();
        // The strip's Close. The program may already have ended while the last click settled.
        desk.click(8325 + 300, 20 + 100);
        QTRY_VERIFY_WITH_TIMEOUT(desk.velda.state() == QProcess::NotRunning, 15000);
        QCOMPARE(desk.velda.exitStatus(), QProcess::NormalExit);
        QVERIFY2(Desk::holdsEntry(desk.schedule()), desk.schedule().constData());
    }

    // The entry is in the file shortly after it was registered, without Close; Ctrl+Z and
    // Ctrl+Y on the real keyboard take it out and put it back (the focus stays in the closed
    // input panel's item box); a killed program has lost nothing.
    void editsReachTheFileAndUndoOnTheKeys()
    {
        if (!Desk::available())
            QSKIP("Xvfb and xdotool are needed");
        Desk desk;
        desk.start();
        if (QTest::currentTestFailed())
            return;
        desk.registerEntry();
        QTRY_VERIFY_WITH_TIMEOUT(Desk::holdsEntry(desk.schedule()), 3000);
        desk.key("ctrl+z");
        QTRY_VERIFY_WITH_TIMEOUT(!Desk::holdsEntry(desk.schedule()), 3000);
        desk.key("ctrl+y");
        QTRY_VERIFY_WITH_TIMEOUT(Desk::holdsEntry(desk.schedule()), 3000);
        desk.velda.kill();
        QVERIFY(desk.velda.waitForFinished(5000));
        QVERIFY2(Desk::holdsEntry(desk.schedule()), desk.schedule().constData());
    }
};

VELDA_REGISTER_TEST(EndToEndEditTest)
VELDA_TEST_MAIN(QCoreApplication)
#include "tst_e2e_edit.moc"
