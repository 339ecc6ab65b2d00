#include "app/mainsession.h"
#include "app/program.h"
#include "clock/smallclockwindow.h"
#include "fakes/fakecalculatorlauncher.h"
#include "fakes/fakeclipboard.h"
#include "fakes/fakeclock.h"
#include "fakes/fakeprompter.h"
#include "fakes/fakeserialport.h"
#include "fakes/fakesingleinstance.h"
#include "fakes/fakesoundplayer.h"
#include "fakes/fakewaiter.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "forms/formlabel.h"
#include "forms/smallform.h"
#include "forms/startform.h"
#include "forms/twips.h"
#include "forms/weekform.h"
#include "mainwin/mainwindow.h"
#include "mainwin/panelslots.h"
#include "platform/waiter.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using testfiles::readAll;

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Records every main window that is shown.
struct ShowWatch : QObject
{
    ShowWatch() { qApp->installEventFilter(this); }
    ~ShowWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<WeekForm *>(o))
            ++mainWindowShown;
        return false;
    }
    int mainWindowShown = 0;
};

// Item "a" padded to 8 bytes and the entries out of order: a save writes them sorted and
// trimmed, so the file shows whether it was written.
const QByteArray Schedule = "\"2024/06/01\",\"a       \",\"later\"\r\n"
                            "\"2024/05/02\",\"a       \",\"AM9:00 today\"\r\n";
const QByteArray Saved = "\"2024/05/02\",\"a\",\"AM9:00 today\"\r\n"
                         "\"2024/06/01\",\"a\",\"later\"\r\n";

// A program folder with velda.ini and velda.txt, also the current folder.
struct Run
{
    explicit Run(const QByteArray &ini)
    {
        writeFile(iniPath(), "[VELDA]\r\n" + ini);
        writeFile(schedulePath(), Schedule);
        QDir::setCurrent(dir.path());
    }
    QString iniPath() const { return dir.filePath("velda.ini"); }
    QString schedulePath() const { return dir.filePath("velda.txt"); }
    bool waitForMainWindow()
    {
        return QTest::qWaitFor(
            [&] { return program.mainSession() && program.mainSession()->form().isVisible(); },
            5000);
    }
    void click(const QString &name)
    {
        auto *label = program.mainSession()->form().control<FormLabel>(name);
        QVERIFY(label);
        QTest::mouseClick(label, Qt::LeftButton);
    }

    QTemporaryDir dir;
    FakePrompter prompter;
    FakeClock clock;
    FakeClipboard clipboard;
    FakeSoundPlayer sound;
    FakeCalculatorLauncher calculator;
    FakeSerialPort serialPort;
    FakeWaiter wait;
    FakeSingleInstance instance;
    Program program{
        {prompter, clock, clipboard, sound, calculator, serialPort, wait}, instance, dir.path()};
};

} // namespace

class ProgramTest : public QObject
{
    Q_OBJECT
private slots:
    void secondCopyShowsNothing()
    {
        ShowWatch shows;
        Run run("startsmall=Note Style\r\n");
        run.instance.result = SingleInstance::Claim::AnotherRuns;
        QVERIFY(!run.program.StartProgram());
        QTest::qWait(900);
        QCOMPARE(run.instance.claims, 1);
        QVERIFY(!run.program.startWindow());
        QVERIFY(!run.program.mainSession());
        QCOMPARE(shows.mainWindowShown, 0);
        QCOMPARE(readAll(run.schedulePath()), Schedule);
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().cbegin(),
                             QApplication::topLevelWidgets().cend(),
                             [](QWidget *w) { return w->isVisible(); }));
    }

    void startWindowHandsOverToTheMainWindow()
    {
        Run run("VELDATITLE=My Book\r\nstartsmall=Note Style\r\nLeft= 1500\r\nTop= 300\r\n");
        QVERIFY(run.program.StartProgram());
        StartForm *start = run.program.startWindow();
        QVERIFY(start && start->isVisible());
        QCOMPARE(start->control<FormLabel>("Label1")->caption(), QStringLiteral("My Book"));
        QCOMPARE(start->control<FormLabel>("Label7")->caption(), QStringLiteral("VELDA Ver 2.2"));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(start->x(), (screen.width() - start->width()) / 2);
        QCOMPARE(start->y(), (screen.height() - start->height()) / 2);
        QVERIFY(!run.program.mainSession());

        QVERIFY(run.waitForMainWindow());
        QTRY_VERIFY(!run.program.startWindow());
        QCOMPARE(run.program.mainSession()->form().pos(), QPoint(100, 20));
        QCOMPARE(run.program.mainSession()->state().List2.size(), 2);
        QVERIFY(!run.program.smallClockWindow());

        // A later start brings the minimized window back.
        run.program.mainSession()->form().showMinimized();
        QTRY_VERIFY(run.program.mainSession()->form().isMinimized());
        run.instance.requestRaise();
        QTRY_VERIFY(!run.program.mainSession()->form().isMinimized());
    }

    void smallClockStartNeverShowsTheMainWindow()
    {
        ShowWatch shows;
        Run run("startsmall=Small Clock\r\nLeft= 1500\r\nTop= 300\r\n");
        QVERIFY(run.program.StartProgram());
        QTRY_VERIFY_WITH_TIMEOUT(run.program.smallClockWindow(), 5000);
        QTRY_VERIFY(!run.program.mainSession());
        QTRY_VERIFY(!run.program.startWindow());
        QCOMPARE(shows.mainWindowShown, 0);
        QCOMPARE(run.program.settings().smallClockMode, 1);
        QVERIFY(run.program.smallClockWindow()->form()->isVisible());
        // The hidden main window's unload wrote both files ...
        QCOMPARE(readAll(run.schedulePath()), Saved);
        const QByteArray ini = readAll(run.iniPath());
        QVERIFY(ini.contains("TELline=Pulse"));
        QVERIFY(ini.contains("Top= 300"));
        // ... once: nothing writes them while the small clock window stands.
        QFile::remove(run.schedulePath());
        QFile::remove(run.iniPath());
        QTest::qWait(1000);
        QVERIFY(!QFileInfo::exists(run.schedulePath()));
        QVERIFY(!QFileInfo::exists(run.iniPath()));

        // Back to the main window: loaded anew at the position in the settings file.
        writeFile(run.iniPath(), "[VELDA]\r\nLeft= 3000\r\nTop= 150\r\n");
        writeFile(run.schedulePath(), Schedule);
        emit run.program.smallClockWindow()->returnRequested();
        QVERIFY(run.waitForMainWindow());
        QTRY_VERIFY(!run.program.smallClockWindow());
        QCOMPARE(run.program.settings().smallClockMode, 0);
        QCOMPARE(run.program.mainSession()->form().pos(), QPoint(200, 10));
        QCOMPARE(run.program.mainSession()->state().List2.size(), 2);
        QCOMPARE(shows.mainWindowShown, 1);
    }

    void smallCommandUnloadsWithoutEnding()
    {
        Run run("startsmall=Note Style\r\n");
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        QSignalSpy finished(&run.program, &Program::finished);
        run.click("Label14");
        QVERIFY(run.program.smallClockWindow());
        QVERIFY(run.program.smallClockWindow()->form()->isVisible());
        QCOMPARE(run.program.settings().smallClockMode, 1);
        QTRY_VERIFY(!run.program.mainSession());
        QCOMPARE(finished.size(), 0);
        QCOMPARE(readAll(run.schedulePath()), Saved);
        QVERIFY(readAll(run.iniPath()).contains("startsmall=Note Style"));
    }

    void shutdownClosesThePhoneBookFirst()
    {
        Run run("startsmall=Note Style\r\n");
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        MainSession *session = run.program.mainSession();
        QFile::remove(run.iniPath());
        // The phone book panel, open and changed: its close writes the phone book. Until it
        // exists, a stand-in that notes what had been written before it.
        bool scheduleBefore = true, settingsBefore = true;
        int phoneCloses = 0;
        session->state().ClosePhonePanel.set([&] {
            ++phoneCloses;
            scheduleBefore = readAll(run.schedulePath()) == Saved;
            settingsBefore = QFileInfo::exists(run.iniPath());
            writeFile(run.dir.filePath("vdphon.txt"), "\"name\",\"123\"\r\n");
            run.program.settings().TELline = "Tone";
            panelslot::closePanel(session->form(), "telePicture1");
        });
        panelslot::openRight(session->form(), "telePicture1");
        QSignalSpy finished(&run.program, &Program::finished);

        run.click("Label15");

        QCOMPARE(finished.size(), 1);
        QCOMPARE(phoneCloses, 1);
        QVERIFY(!scheduleBefore);
        QVERIFY(!settingsBefore);
        QVERIFY(QFileInfo::exists(run.dir.filePath("vdphon.txt")));
        QCOMPARE(readAll(run.schedulePath()), Saved);
        QVERIFY(readAll(run.iniPath()).contains("TELline=Tone"));
        QTRY_VERIFY(!run.program.mainSession());
    }

    void closedPhoneBookIsLeftAlone()
    {
        Run run("startsmall=Note Style\r\n");
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        int phoneCloses = 0;
        run.program.mainSession()->state().ClosePhonePanel.set([&] { ++phoneCloses; });
        QVERIFY(!run.program.mainSession()->form().close()); // the system's close
        QCOMPARE(phoneCloses, 0);
        QTRY_VERIFY(!run.program.mainSession());
        QCOMPARE(readAll(run.schedulePath()), Saved);
    }

    void unsavedScheduleIsNotDroppedSilently_data()
    {
        QTest::addColumn<bool>("closeAnyway");
        QTest::newRow("No keeps the window") << false;
        QTest::newRow("Yes closes without saving") << true;
    }
    void unsavedScheduleIsNotDroppedSilently()
    {
        QFETCH(bool, closeAnyway);
        // The schedule file's folder is gone: the save asks for another file, and the user
        // cancels.
        Run run("startsmall=Note Style\r\nDATAFILE=gone/velda.txt\r\n");
        QVERIFY(QDir(run.dir.path()).mkdir("gone"));
        writeFile(run.dir.filePath("gone/velda.txt"), Schedule);
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        QCOMPARE(run.program.mainSession()->state().List2.size(), 2);
        QVERIFY(QDir(run.dir.filePath("gone")).removeRecursively());
        QFile::remove(run.iniPath());
        QSignalSpy finished(&run.program, &Program::finished);
        run.prompter.answers = {Prompter::Answer::Ok,
                                closeAnyway ? Prompter::Answer::Yes : Prompter::Answer::No};

        run.click("Label15");

        const Prompter::Message &ask = run.prompter.messages.last();
        QCOMPARE(ask.buttons, Prompter::Buttons::YesNo);
        QCOMPARE(ask.defaultAnswer, Prompter::Answer::No);
        QCOMPARE(run.prompter.dialogs.size(), 1);
        QCOMPARE(finished.size(), closeAnyway ? 1 : 0);
        QCOMPARE(QFileInfo::exists(run.iniPath()), closeAnyway);
        if (closeAnyway) {
            QTRY_VERIFY(!run.program.mainSession());
        } else {
            QTest::qWait(50);
            QVERIFY(run.program.mainSession());
            QVERIFY(run.program.mainSession()->form().isVisible());
            QCOMPARE(run.program.mainSession()->state().List2.size(), 2);
        }
    }

    void emptyNewScheduleClosesWithoutAsking()
    {
        Run run("startsmall=Note Style\r\n");
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        run.click("Label10"); // New: saves, then an empty schedule without a name
        QCOMPARE(run.program.settings().DATAFILE, QByteArray());
        QSignalSpy finished(&run.program, &Program::finished);
        run.click("Label15"); // asks for a name; cancelled
        QCOMPARE(finished.size(), 1);
        QCOMPARE(run.prompter.dialogs.size(), 1);
        QVERIFY(readAll(run.iniPath()).contains("DATAFILE=\r\n"));
    }

    void endFromOutsideWaitsForAnOpenDialog()
    {
        Run run("startsmall=Note Style\r\n");
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        QSignalSpy finished(&run.program, &Program::finished);
        const QPointer<WeekForm> form = &run.program.mainSession()->form();
        bool windowOutlivedTheDialog = false;
        run.prompter.whileDialogOpen = [&] {
            // The logout arrives while the open dialog runs its own event loop.
            QEventLoop dialogLoop;
            QTimer::singleShot(0, &run.program, &Program::endFromOutside);
            QTimer::singleShot(300, &dialogLoop, &QEventLoop::quit);
            dialogLoop.exec();
            windowOutlivedTheDialog = !form.isNull();
        };
        run.click("Label18"); // Open: saves, then shows the open dialog
        QVERIFY(windowOutlivedTheDialog);
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!run.program.mainSession());
        QCOMPARE(readAll(run.schedulePath()), Saved);
    }

    void dialGoesThroughTheSessionsDialer()
    {
        Run run("startsmall=Note Style\r\n");
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        QTRY_VERIFY(!QGuiApplication::overrideCursor());
        bool waitingPointer = false;
        run.prompter.whileMessageOpen = [&] {
            const QCursor *c = QGuiApplication::overrideCursor();
            waitingPointer = c && c->shape() == Qt::WaitCursor;
        };
        run.prompter.answers = {Prompter::Answer::No};
        run.program.mainSession()->state().Dial("0-03", "COM2", false);
        QCOMPARE(run.serialPort.calls.value(0), QStringLiteral("open COM2 128 128"));
        QCOMPARE(run.serialPort.written.value(0), QByteArray("ATDP0-03\r"));
        QVERIFY(waitingPointer);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void endFromOutsideWaitsForADial()
    {
        Run run("startsmall=Note Style\r\n");
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        QSignalSpy finished(&run.program, &Program::finished);
        const QPointer<WeekForm> form = &run.program.mainSession()->form();
        bool windowOutlivedThePause = false;
        run.wait.duringPause = [&] {
            // The logout arrives while the dialer waits for the modem.
            QTimer::singleShot(0, &run.program, &Program::endFromOutside);
            EventLoopWaiter().pause(300);
            windowOutlivedThePause = !form.isNull();
            run.wait.duringPause = {};
        };
        run.prompter.answers = {Prompter::Answer::Yes, Prompter::Answer::Ok};
        run.program.mainSession()->state().Dial("0-03", "COM2", true);
        QVERIFY(windowOutlivedThePause);
        QCOMPARE(run.serialPort.calls.last(), QStringLiteral("close"));
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!run.program.mainSession());
    }

    void relativeNamesFollowTheCurrentFolder()
    {
        // Started in another folder: the relative schedule name is found there; after the
        // main window unloads, the program's folder is current.
        Run run("startsmall=Note Style\r\n");
        QTemporaryDir elsewhere;
        writeFile(elsewhere.filePath("velda.txt"), Schedule);
        QFile::remove(run.schedulePath());
        QDir::setCurrent(elsewhere.path());
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        QCOMPARE(run.program.mainSession()->state().List2.size(), 2);
        run.click("Label14");
        QCOMPARE(readAll(elsewhere.filePath("velda.txt")), Saved);
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(),
                 QFileInfo(run.dir.path()).canonicalFilePath());
        emit run.program.smallClockWindow()->returnRequested();
        QVERIFY(run.waitForMainWindow());
        QCOMPARE(run.program.mainSession()->state().List2.size(), 0);
    }
};

VELDA_REGISTER_TEST(ProgramTest)
#include "tst_program.moc"
