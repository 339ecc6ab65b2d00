// Drags a phone-book line onto a day with a real mouse in the real program and finds the
// phone-call entry in the schedule file after Close. Starts its own Xvfb, which picks a free
// display itself.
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
        ini.write("[VELDA]\r\nDATAFILE=velda.txt\r\nTEL-FILE=vdphon.txt\r\n"
                  "startsmall=Note Style\r\n");
        ini.close();
        QFile book(dir.filePath("vdphon.txt"));
        QVERIFY(book.open(QIODevice::WriteOnly));
        book.write("\"" + yamada + "\",\"03-1234-5678\"\r\n");
        book.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", d);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", dir.path());
        QProcess velda;
        velda.setProcessEnvironment(env);
        velda.setWorkingDirectory(dir.path());
        velda.start(exe);
        QVERIFY(velda.waitForStarted());

        QByteArray window;
        QTRY_VERIFY_WITH_TIMEOUT(
            xdo(env, {"search", "--onlyvisible", "--name", "^VELDA  \\[velda"}, &window), 15000);
        window = window.split('\n').first().trimmed();
        QVERIFY(xdo(env, {"windowmove", "--sync", QString::fromLatin1(window), "0", "0"}));
        // Positions are twips / 15 from the window's inside, at the screen's top left without
        // a window manager.
        auto to = [](int xTwips, int yTwips) {
            return QStringList{QString::number(xTwips / 15), QString::number(yTwips / 15)};
        };
        auto click = [&](int xTwips, int yTwips) {
            QVERIFY(xdo(env, QStringList{"mousemove", "--sync"} + to(xTwips, yTwips) +
                                 QStringList{"click", "1"}));
        };
        // The strip's "TEL" opens the phone book in the right slot (left 4970, top 270); its
        // list telelist1 starts at 168, 852 inside the panel.
        click(7635 + 300, 20 + 100);
        const int lineX = 4970 + 168 + 900, lineY = 270 + 852 + 100;
        // Wednesday of the first week: day list List1(3) at 600, 450 + 810 * 3 in the week
        // view (at 195, 240).
        const int dayX = 195 + 600 + 1500, dayY = 240 + 450 + 810 * 3 + 400;
        QVERIFY(xdo(env, QStringList{"mousemove", "--sync"} + to(lineX, lineY)));
        QVERIFY(xdo(env, {"mousedown", "1"}));
        // A stepped drag, as a hand moves: the drag starts after a few pixels, then follows.
        const int steps = 12;
        for (int k = 1; k <= steps; ++k) {
            QVERIFY(xdo(env, QStringList{"mousemove", "--sync"} +
                                 to(lineX + (dayX - lineX) * k / steps,
                                    lineY + (dayY - lineY) * k / steps)));
            QTest::qWait(40);
        }
        QTest::qWait(200);
        QVERIFY(xdo(env, {"mouseup", "1"}));
        QTest::qWait(300);
        // The strip's Close.
        click(8325 + 300, 20 + 100);
        QTRY_VERIFY_WITH_TIMEOUT(velda.state() == QProcess::NotRunning, 15000);
        QCOMPARE(velda.exitStatus(), QProcess::NormalExit);

        QFile schedule(dir.filePath("velda.txt"));
        QVERIFY(schedule.open(QIODevice::ReadOnly));
        const QByteArray data = schedule.readAll();
        // The item 電話連絡 and the text: the name blank-filled to 19 bytes, "|", the number.
        const QByteArray expected =
            "\"" + phoneCall + "\",\"" + yamada + QByteArray(11, ' ') + "|03-1234-5678\"\r\n";
        QVERIFY2(data.contains(expected), data.toHex().constData());
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
};

VELDA_REGISTER_TEST(PhoneEndToEndTest)
VELDA_TEST_MAIN(QCoreApplication)
#include "tst_phone_e2e.moc"
