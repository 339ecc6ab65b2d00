// Registers an entry with real clicks and typing in the real program and finds it in the
// schedule file after Close. Starts its own Xvfb, which picks a free display itself.
#include "fakes/testsuite.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

bool xdo(const QProcessEnvironment &env, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    const bool ok = p.waitForFinished(10000) && p.exitCode() == 0;
    if (out)
        *out = p.readAllStandardOutput();
    return ok;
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
        QProcess xvfb;
        xvfb.start(QStringLiteral("Xvfb"),
                   {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
        QVERIFY(xvfb.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return xvfb.canReadLine(); }, 10000));
        const QString d = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine().trimmed());
        QVERIFY(d.size() > 1);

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

        // The main window (after the start window): its day heading Label1(3) opens the input
        // panel. The window's inside starts at the top left of the screen without a window
        // manager; positions are twips / 15 (week view at 195, 240; heading 3 at 135,
        // 450 + 810 * 3).
        QByteArray window;
        QTRY_VERIFY_WITH_TIMEOUT(
            xdo(env, {"search", "--onlyvisible", "--name", "^VELDA  \\[velda"}, &window), 15000);
        window = window.split('\n').first().trimmed();
        QVERIFY(xdo(env, {"windowmove", "--sync", QString::fromLatin1(window), "0", "0"}));
        // The program takes the X events in the order they were sent: each click and key
        // lands after the work of the one before it, with no pause in between.
        auto click = [&](int xTwips, int yTwips) {
            QVERIFY(xdo(env, {"mousemove", "--sync", QString::number(xTwips / 15),
                              QString::number(yTwips / 15), "click", "1"}));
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
