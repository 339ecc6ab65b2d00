// Starts the real program in a temporary program folder on its own virtual X server and
// drives it with real mouse clicks.

#include "fakes/testsuite.h"
#include "fakes/xsession.h"
#include "forms/setform.h"
#include "forms/weekform.h"

#include <QPoint>
#include <QTest>
#include <csignal>
#include <memory>

namespace {

const QByteArray Settings = "startsmall=Note Style\r\nTop=0\r\nLeft=0\r\nVELDATITLE=e2e\r\n";
const QByteArray Schedule = "\"2024/06/01\",\"a       \",\"later\"\r\n"
                            "\"2024/05/02\",\"a       \",\"AM9:00 today\"\r\n";
const QByteArray Saved = "\"2024/05/02\",\"a\",\"AM9:00 today\"\r\n"
                         "\"2024/06/01\",\"a\",\"later\"\r\n";

} // namespace

class ProgramEndToEndTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            QSKIP("Xvfb is not installed");
        QVERIFY2(!QStandardPaths::findExecutable("xdotool").isEmpty(), "xdotool is missing");
    }

    void init()
    {
        m_session = std::make_unique<XSession>();
        x().setLayout(WeekForm::layout());
        QVERIFY(x().startServer());
    }
    void cleanup() { m_session.reset(); }

    void oneCopyAndCloseWritesBothFiles()
    {
        QVERIFY(start());
        QProcess &first = x().program();
        const QString window = x().waitForMainWindow();
        QVERIFY(!window.isEmpty());

        // A second start finds the first, shows nothing and ends.
        QProcess *second = x().startCopy();
        QVERIFY(second);
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(x().windows("^VELDA").size(), 1);
        QCOMPARE(first.state(), QProcess::Running);

        QVERIFY(x().click("Label15", window));
        QVERIFY(first.waitForFinished(15000));
        QCOMPARE(first.exitCode(), 0);
        checkWrittenFiles();
    }

    // A logout or a kill ends the program through its shutdown steps, as Close does.
    void terminationSignalWritesBothFiles()
    {
        QVERIFY(start());
        QProcess &program = x().program();
        QVERIFY(!x().waitForMainWindow().isEmpty());
        program.terminate(); // SIGTERM
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        checkWrittenFiles();
    }

    // The main window destroyed by the window system (xdotool windowclose destroys it as a
    // desktop does when a client must go): the program saves as at Close and ends, so a later
    // start is not handed over to a copy without a window.
    void windowDestroyedFromOutsideEndsTheProgram()
    {
        QVERIFY(start());
        QProcess &program = x().program();
        const QString window = x().waitForMainWindow();
        QVERIFY(!window.isEmpty());
        QCOMPARE(x().xdotool({"windowclose", window}), 0);
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        checkWrittenFiles();
        QVERIFY(x().startCopy());
        QVERIFY(!x().waitForMainWindow().isEmpty());
    }

    // A running copy that hangs (stopped here) does not keep the next start from showing its
    // window: after about two seconds without an answer it starts on its own.
    void hungCopyDoesNotBlockTheNextStart()
    {
        QVERIFY(start());
        QProcess &hung = x().program();
        QVERIFY(!x().waitForMainWindow().isEmpty());
        QCOMPARE(::kill(pid_t(hung.processId()), SIGSTOP), 0);
        QProcess *next = x().startCopy();
        QVERIFY(next);
        // The schedule is still open in the hung copy: the next one offers it read-only.
        const QString question = x().waitForWindow(QStringLiteral("^VELDA ファイルを開く$"), 20000);
        QVERIFY(!question.isEmpty());
        QCOMPARE(x().xdotool({"windowfocus", "--sync", question}), 0);
        QVERIFY(x().key("Return"));
        QVERIFY(QTest::qWaitFor([&] { return x().windows("^VELDA  \\[").size() == 2; }, 20000));
        QVERIFY(!x().windows(QStringLiteral("読み取り専用")).isEmpty());
        QCOMPARE(next->state(), QProcess::Running);
        ::kill(pid_t(hung.processId()), SIGCONT);
    }

    // A file size limit (ulimit -f) below the schedule's size: the save fails with an error
    // and asks for another file, instead of the program being killed in the middle of it.
    void fileSizeLimitTakesTheCannotWritePath()
    {
        QVERIFY(start(40));
        QProcess &program = x().program();
        QVERIFY(!x().waitForMainWindow().isEmpty());
        program.terminate(); // the shutdown steps save the schedule
        QVERIFY2(QTest::qWaitFor([&] { return !x().windows("^VELDA ファイルの保存$").isEmpty(); },
                                 15000) ||
                     program.state() != QProcess::Running,
                 "no message");
        QCOMPARE(program.state(), QProcess::Running);
        QCOMPARE(x().readFile("velda.txt"), Schedule);
        program.kill();
        program.waitForFinished(5000);
    }

    // The display server ends under the running program: its shutdown steps still run
    // before the process goes.
    void displayLossWritesBothFiles()
    {
        QVERIFY(start());
        QProcess &program = x().program();
        const bool shown = !x().waitForMainWindow().isEmpty();
        QVERIFY(shown);
        QVERIFY(x().killServer());
        QVERIFY(program.waitForFinished(15000));
        checkWrittenFiles();
    }

    // The settings dialog's colour reaches the main window when it comes back, and the
    // settings file when the program ends.
    void settingsColourReachesTheWindowAndTheFile()
    {
        QVERIFY2(!QStandardPaths::findExecutable("xwd").isEmpty(), "xwd is missing");
        QVERIFY(start());
        QProcess &program = x().program();
        QString window = x().waitForMainWindow();
        QVERIFY(!window.isEmpty());
        // The strip between the Small and LastYear tabs shows the window's background.
        const QPoint background(309, 8);
        QVERIFY(x().waitForPixel(window, background, 0x000080)); // navy

        // The strip's Setting command.
        QVERIFY(x().click("Label26", window));
        QString dialog;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList ids = x().windows("^VELDA-SET$");
                if (ids.size() == 1)
                    dialog = ids.first();
                return !dialog.isEmpty();
            },
            10000));
        QVERIFY(QTest::qWaitFor([&] { return x().windows("^VELDA  \\[").isEmpty(); }, 10000));
        // Red: the option's round mark, six pixels in.
        const FormPoints setForm(SetForm::layout());
        QVERIFY(x().click(setForm.at("Option3D1(3)", {6 * 15, 225 / 2}), dialog));
        // The dialog's right margin turns maroon at once.
        QVERIFY(x().waitForPixel(dialog, QPoint(614, 200), 0x800000));
        QVERIFY(x().click(setForm, "Command3", dialog)); // Close
        window = x().waitForMainWindow();
        QVERIFY(!window.isEmpty());
        QVERIFY(x().waitForPixel(window, background, 0x800000));

        // Close the program.
        QVERIFY(x().click("Label15", window));
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(x().readFile("velda.ini").contains("basecolor=Red\r\n"));
    }

private:
    // A portable copy: the program's folder is the executable's when velda.ini is there.
    // fileSizeLimit, when not 0, is the largest file in bytes the program may write.
    bool start(rlim_t fileSizeLimit = 0)
    {
        return x().startProgram(Settings, {{"velda.txt", Schedule}}, fileSizeLimit);
    }

    void checkWrittenFiles() const
    {
        QCOMPARE(x().readFile("velda.txt"), Saved);
        const QByteArray ini = x().readFile("velda.ini");
        for (const char *line :
             {"Top= 0\r\n", "Left= 0\r\n", "VELDATITLE=e2e\r\n", "DATAFILE=velda.txt\r\n",
              "TEL-FILE=vdphon.txt\r\n", "beforetime=5\r\n", "startsmall=Note Style\r\n"})
            QVERIFY2(ini.contains(line), line);
    }

    std::unique_ptr<XSession> m_session;
    XSession &x() const { return *m_session; }
};

VELDA_REGISTER_TEST(ProgramEndToEndTest)
VELDA_TEST_MAIN(QCoreApplication)
#include "tst_program_e2e.moc"
