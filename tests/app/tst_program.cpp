/*
 * Runs Program through its start, its change between main window and small clock window, and its
 * end, with faked services and a temporary program folder. A test writes the ini lines it needs,
 * calls StartProgram, waits for the main window, and then works it by clicking labels on its form.
 * Answers and files for the faked prompter have to be set before the click that leads to the
 * question, because the question is met inside that click. Results are judged by which windows
 * still exist, by the finished signal, and by reading velda.ini and velda.txt back from the
 * folder.
 */
#include "app/mainsession.h"
#include "app/program.h"
#include "clock/smallclockwindow.h"
#include "fakes/fakeservices.h"
#include "fakes/fakesingleinstance.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "forms/formlabel.h"
#include "forms/option3d.h"
#include "forms/setform.h"
#include "forms/smallform.h"
#include "forms/startform.h"
#include "forms/twips.h"
#include "forms/weekform.h"
#include "mainwin/mainwindow.h"
#include "platform/adapters/eventloopwaiter.h"
#include "platform/files/datafileread.h"
#include "settingsdlg/settingsdialog.h"
#include "state/panelslots.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using testfiles::readAll;

// Replaces whatever the file held, since opening with WriteOnly alone truncates it. A failed
// QVERIFY here marks the test as failed but returns only from this helper, so the caller still
// runs on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Records every main window that is shown.
struct ShowWatch : QObject
{
    // A filter on the application object sees the events of all objects in the main thread, so
    // windows that are created later are counted without being known here.
    ShowWatch() { qApp->installEventFilter(this); }
    ~ShowWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only a WeekForm counts, so the start window and the small clock window can appear
        // without changing the number.
        if (e->type() == QEvent::Show && qobject_cast<WeekForm *>(o))
            ++mainWindowShown;
        // False passes the event on to its receiver; true would swallow it and change the
        // behaviour being watched.
        return false;
    }
    int mainWindowShown = 0;
};

// Item "a" padded to 8 bytes and the entries out of order: a save writes them sorted and
// trimmed, so the file shows whether it was written.
const QByteArray Schedule = "\"2024/06/01\",\"a       \",\"later\"\r\n"
                            "\"2024/05/02\",\"a       \",\"AM9:00 today\"\r\n";
// What a save makes of Schedule: the May entry moves before the June one and "a" loses its seven
// padding blanks. A file that still equals Schedule was therefore not written.
const QByteArray Saved = "\"2024/05/02\",\"a\",\"AM9:00 today\"\r\n"
                         "\"2024/06/01\",\"a\",\"later\"\r\n";

// A program folder with velda.ini and velda.txt, also the current folder.
struct Run : FakeServices
{
    // The members are built before this body runs, so Program is constructed while the folder is
    // still empty. The files are in place only from here on, in time for StartProgram.
    explicit Run(const QByteArray &ini)
    {
        writeFile(iniPath(), "[VELDA]\r\n" + ini);
        writeFile(schedulePath(), Schedule);
        QDir::setCurrent(dir.path());
    }
    QString iniPath() const { return dir.filePath("velda.ini"); }
    QString schedulePath() const { return dir.filePath("velda.txt"); }
    // Keeps the event loop running for up to five seconds and returns false on timeout. The
    // session is tested first because mainSession() is null until the main window has been loaded.
    bool waitForMainWindow()
    {
        return QTest::qWaitFor(
            [&] { return program.mainSession() && program.mainSession()->form().isVisible(); },
            5000);
    }
    // Needs a loaded main window, as mainSession() is used unchecked. The click is delivered
    // before this returns, so tests may check at once whatever the command does directly; work put
    // off to the event loop needs a QTRY macro.
    void click(const QString &name)
    {
        auto *label = program.mainSession()->form().control<FormLabel>(name);
        QVERIFY(label);
        QTest::mouseClick(label, Qt::LeftButton);
    }

    // The order of these members matters. Program takes the folder's path and a reference to the
    // instance, so both must be built before it, and on destruction it goes first, while the
    // folder still exists.
    QTemporaryDir dir;
    FakeSingleInstance instance;
    Program program{services(), instance, dir.path()};
};

} // namespace

// Each test builds its own Run, so files, settings and recorded messages do not carry over. The
// current folder does belong to the whole process, which is why Run sets it again every time. Qt
// Test calls a slot ending in _data first and runs the slot of the same name once per row.
class ProgramTest : public QObject
{
    Q_OBJECT
private slots:
    void secondCopyShowsNothing()
    {
        ShowWatch shows;
        Run run("startsmall=Note Style\r\n");
        // Has to be set before StartProgram, which makes the claim: a false result with exactly
        // one claim counted shows that the start stopped there.
        run.instance.result = SingleInstance::Claim::AnotherRuns;
        QVERIFY(!run.program.StartProgram());
        // Gives a window opened by a timer time to appear; checking at once would miss it.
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
        // The start window is centred on the screen and does not use Left and Top from the
        // settings file, which place the main window.
        QCOMPARE(start->x(), (screen.width() - start->width()) / 2);
        QCOMPARE(start->y(), (screen.height() - start->height()) / 2);
        QVERIFY(!run.program.mainSession());

        QVERIFY(run.waitForMainWindow());
        // The start window may outlast the first showing of the main window by a moment, so its
        // end is waited for instead of being checked at once.
        QTRY_VERIFY(!run.program.startWindow());
        // Left and Top are in twips, 15 to a pixel here: 1500 / 15 = 100 and 300 / 15 = 20.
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
        // Installed before Run exists, so that even a brief showing of the main window during the
        // start is counted.
        ShowWatch shows;
        Run run("startsmall=Small Clock\r\nLeft= 1500\r\nTop= 300\r\n");
        QVERIFY(run.program.StartProgram());
        QTRY_VERIFY_WITH_TIMEOUT(run.program.smallClockWindow(), 5000);
        // The small clock window comes first and the hidden main window's session goes afterwards,
        // so the two are waited for in that order.
        QTRY_VERIFY(!run.program.mainSession());
        QTRY_VERIFY(!run.program.startWindow());
        QCOMPARE(shows.mainWindowShown, 0);
        QCOMPARE(run.program.settings().smallClockMode, 1);
        QVERIFY(run.program.smallClockWindow()->form()->isVisible());
        // The hidden main window's unload wrote both files ...
        QCOMPARE(readAll(run.schedulePath()), Saved);
        const QByteArray ini = readAll(run.iniPath());
        // The test's own ini text has no TELline, so finding the default here proves that the file
        // was written by the program. The Top check below shows that a window that was never shown
        // still hands back its stored position.
        QVERIFY(ini.contains("TELline=Pulse"));
        QVERIFY(ini.contains("Top= 300"));
        // ... once: nothing writes them while the small clock window stands.
        QFile::remove(run.schedulePath());
        QFile::remove(run.iniPath());
        // With both files deleted, a write set off by a timer would bring one back. Comparing
        // contents would not reveal a save that writes the same bytes again.
        run.timers.fire();
        QVERIFY(!QFileInfo::exists(run.schedulePath()));
        QVERIFY(!QFileInfo::exists(run.iniPath()));

        // Back to the main window: loaded anew at the position in the settings file.
        writeFile(run.iniPath(), "[VELDA]\r\nLeft= 3000\r\nTop= 150\r\n");
        writeFile(run.schedulePath(), Schedule);
        emit run.program.smallClockWindow()->returnRequested();
        QVERIFY(run.waitForMainWindow());
        QTRY_VERIFY(!run.program.smallClockWindow());
        QCOMPARE(run.program.settings().smallClockMode, 0);
        // 3000 / 15 = 200 and 150 / 15 = 10. The values differ from those of the first load, so
        // this position can only come from reading the settings file again.
        QCOMPARE(run.program.mainSession()->form().pos(), QPoint(200, 10));
        QCOMPARE(run.program.mainSession()->state().List2.size(), 2);
        // One showing in the whole run: the first load stayed hidden and only the return made the
        // window visible.
        QCOMPARE(shows.mainWindowShown, 1);
    }

    void smallCommandUnloadsWithoutEnding()
    {
        Run run("startsmall=Note Style\r\n");
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        QSignalSpy finished(&run.program, &Program::finished);
        run.click("Label14");
        // Checked without waiting because the small clock window is already there when the click
        // returns. The session is released later, from the event loop, hence the QTRY_VERIFY
        // further down.
        QVERIFY(run.program.smallClockWindow());
        QVERIFY(run.program.smallClockWindow()->form()->isVisible());
        QCOMPARE(run.program.settings().smallClockMode, 1);
        QTRY_VERIFY(!run.program.mainSession());
        QCOMPARE(finished.size(), 0);
        QCOMPARE(readAll(run.schedulePath()), Saved);
        // Switching by command changes smallClockMode for this run only; the start mode stored in
        // the file stays as the user set it.
        QVERIFY(readAll(run.iniPath()).contains("startsmall=Note Style"));
    }

    void unwritableSettingsAreReportedOnce()
    {
        Run run("startsmall=Note Style\r\n");
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        // A folder in the settings file's place takes no file.
        QVERIFY(QFile::remove(run.iniPath()));
        QVERIFY(QDir().mkpath(run.iniPath()));
        run.click("Label14"); // Small: the first unload
        QTRY_VERIFY(!run.program.mainSession());
        // The session is gone although the settings could not be written: the failure is reported
        // but does not hold up the unload.
        QCOMPARE(run.prompter.messages.size(), 1);
        QCOMPARE(run.prompter.messages[0].title, QStringLiteral("VELDA 設定の保存"));
        QVERIFY2(run.prompter.messages[0].text.contains(run.iniPath()),
                 qPrintable(run.prompter.messages[0].text));
        emit run.program.smallClockWindow()->returnRequested();
        QVERIFY(run.waitForMainWindow());
        QSignalSpy finished(&run.program, &Program::finished);
        run.click("Label15"); // Close: fails again, not reported again
        QCOMPARE(finished.size(), 1);
        // Still the one message after the return, a second load and a second failed write. The
        // schedule is saved all the same, so one file's failure does not stop the other.
        QCOMPARE(run.prompter.messages.size(), 1);
        QCOMPARE(readAll(run.schedulePath()), Saved);
    }

    void shutdownClosesThePhoneBookFirst()
    {
        Run run("startsmall=Note Style\r\n");
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        MainSession *session = run.program.mainSession();
        // Removed so that its mere existence, looked up inside the callback, tells whether the
        // settings were written before the phone book closed.
        QFile::remove(run.iniPath());
        // The phone book panel, open and changed: its close writes the phone book. Until it
        // exists, a stand-in that notes what had been written before it.
        bool scheduleBefore = true, settingsBefore = true;
        int phoneCloses = 0;
        session->state().ClosePhonePanel.set([&](bool) {
            ++phoneCloses;
            scheduleBefore = readAll(run.schedulePath()) == Saved;
            settingsBefore = QFileInfo::exists(run.iniPath());
            writeFile(run.dir.filePath("vdphon.txt"), "\"name\",\"123\"\r\n");
            // A setting changed while the phone book closes must still reach the file. Finding
            // TELline=Tone afterwards proves that the settings are written after this callback.
            run.program.settings().TELline = "Tone";
            panelslot::closePanel(session->form(), "telePicture1");
            return true;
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

    // Phone book edits that reach no file (the save dialog cancelled) keep the program open
    // when the user goes back to them, at Close as at the Setting command.
    void phoneEditsThatReachNoFileKeepTheWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Close") << "Label15";
        QTest::newRow("Setting") << "Label26";
    }
    void phoneEditsThatReachNoFileKeepTheWindow()
    {
        QFETCH(QString, command);
        Run run("startsmall=Note Style\r\nTEL-FILE=\r\n");
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        WeekForm &form = run.program.mainSession()->form();
        run.prompter.answers = {Prompter::Answer::Yes}; // the file question: a new book
        run.click("Label25");
        QVERIFY(panelslot::isOpen(form.need("telePicture1")));
        form.need<QPushButton>("teleCommand5")->click();
        QWidget *inptel = nullptr;
        // The input window is a top-level window of its own, so it is searched for by its title
        // among the visible ones. If none matches, the pointer stays null and the check below ends
        // the test before it is used.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle() == QStringLiteral("電話番号の追加"))
                inptel = w;
        }
        QVERIFY(inptel);
        // Text2 takes the name and Text1 the number, as the line "abc","123" in the saved book
        // shows.
        inptel->findChild<QLineEdit *>("Text2")->setText("abc");
        inptel->findChild<QLineEdit *>("Text1")->setText("123");
        inptel->findChild<QPushButton *>("Command1")->click();
        // The book has no file: the save dialog, cancelled; then back to the edits.
        run.prompter.files = {std::nullopt};
        run.prompter.answers = {Prompter::Answer::No};
        QSignalSpy finished(&run.program, &Program::finished);
        run.click(command);
        // The command was given up as a whole: no end, the window and the panel still open, and
        // the one new entry still in the list for another try.
        QCOMPARE(finished.size(), 0);
        QVERIFY(run.program.mainSession());
        QVERIFY(form.isVisible());
        QVERIFY(panelslot::isOpen(form.need("telePicture1")));
        QCOMPARE(form.need<QListWidget>("telelist1")->count(), 1);
        QVERIFY(run.prompter.messages.last().text.contains(QStringLiteral("変更は失われます")));
        // Saved into a file this time, the window closes or the dialog opens.
        run.prompter.files = {run.dir.filePath("book.txt")};
        run.click(command);
        QCOMPARE(readAll(run.dir.filePath("book.txt")), QByteArray("\"abc\",\"123\"\r\n"));
        QVERIFY(!panelslot::isOpen(form.need("telePicture1")));
        // Close has ended the program by the time the click returns, while Setting only hides the
        // main window, which may take a turn of the event loop.
        if (command == "Label15")
            QCOMPARE(finished.size(), 1);
        else
            QTRY_VERIFY(!form.isVisible());
    }

    void closedPhoneBookIsLeftAlone()
    {
        Run run("startsmall=Note Style\r\n");
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        int phoneCloses = 0;
        run.program.mainSession()->state().ClosePhonePanel.set([&](bool) {
            ++phoneCloses;
            return true;
        });
        // close() returns false because the form does not accept the close event itself. The
        // session is taken down afterwards from the event loop, which the wait below allows for.
        QVERIFY(!run.program.mainSession()->form().close()); // the system's close
        // The callback is set but the panel was not opened, so the unload must not call it.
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
        // Proves that entries were loaded from the subfolder. An empty schedule would close
        // without a question, as emptyNewScheduleClosesWithoutAsking relies on.
        QCOMPARE(run.program.mainSession()->state().List2.size(), 2);
        QVERIFY(QDir(run.dir.filePath("gone")).removeRecursively());
        // Its reappearance below shows whether the unload went through to writing the settings: it
        // must be back after Yes and still be missing after No.
        QFile::remove(run.iniPath());
        QSignalSpy finished(&run.program, &Program::finished);
        // The answers are used in order: Ok for the message before the file dialog, then the row's
        // answer to the question whether to close without saving.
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
            // Nothing is supposed to happen in this case, so there is no condition to wait for.
            // The pause gives a wrongly queued unload the chance to run before the window is
            // checked.
            QTest::qWait(50);
            QVERIFY(run.program.mainSession());
            QVERIFY(run.program.mainSession()->form().isVisible());
            QCOMPARE(run.program.mainSession()->state().List2.size(), 2);
        }
    }

    void lostDisplayWritesSettingsWithoutAsking()
    {
        // The schedule's folder is gone too: with nobody to answer, the save finds no file,
        // and the settings are written all the same.
        Run run("startsmall=Note Style\r\nDATAFILE=gone/velda.txt\r\n");
        QVERIFY(QDir(run.dir.path()).mkdir("gone"));
        writeFile(run.dir.filePath("gone/velda.txt"), Schedule);
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        QVERIFY(QDir(run.dir.filePath("gone")).removeRecursively());
        QFile::remove(run.iniPath());
        run.program.endWithoutDisplay();
        for (const Prompter::Message &m : run.prompter.messages)
            QCOMPARE(m.buttons, Prompter::Buttons::Ok); // nothing was asked
        // The file name stays in the settings although its folder is gone, so the next start looks
        // for the same schedule.
        QVERIFY(readAll(run.iniPath()).contains("DATAFILE=gone/velda.txt\r\n"));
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
        // The cancelled dialog does not stop the end here, because an empty schedule has nothing
        // to lose. In unsavedScheduleIsNotDroppedSilently the same cancel, with two entries
        // loaded, leads to a question.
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
        // A QPointer turns null when the form is deleted, so the callback can ask whether the
        // window still lives without touching freed memory.
        const QPointer<WeekForm> form = &run.program.mainSession()->form();
        bool windowOutlivedTheDialog = false;
        run.prompter.whileDialogOpen = [&] {
            // The logout arrives while the open dialog runs its own event loop.
            QEventLoop dialogLoop;
            QTimer::singleShot(0, &run.program, &Program::endFromOutside);
            // The end request is due at once and the loop runs on for 300 ms, long enough for an
            // end that did not wait to delete the window under the open dialog.
            QTimer::singleShot(300, &dialogLoop, &QEventLoop::quit);
            dialogLoop.exec();
            windowOutlivedTheDialog = !form.isNull();
        };
        run.click("Label18"); // Open: saves, then shows the open dialog
        QVERIFY(windowOutlivedTheDialog);
        // The postponed end comes only after the dialog and the click have returned, so it is
        // waited for.
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!run.program.mainSession());
        QCOMPARE(readAll(run.schedulePath()), Saved);
    }

    // The dialog changes the settings in place; the file takes them when the main window
    // unloads.
    void settingsDialogReachesTheFileAtTheUnload()
    {
        Run run("startsmall=Note Style\r\nbasecolor=Green\r\n");
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        WeekForm &form = run.program.mainSession()->form();
        QTRY_VERIFY(QApplication::activeWindow() == &form);
        // Taken before the dialog opens and compared after it has closed, to show that the dialog
        // writes nothing to the file itself.
        const QByteArray ini = readAll(run.iniPath());

        run.click("Label26");
        SetForm *dialog = run.program.mainSession()->window().settingsDialog();
        QVERIFY(dialog && run.program.settingsDialog());
        QCOMPARE(dialog->control<FormLabel>("Label18")->caption(),
                 QDir::toNativeSeparators(run.dir.path()));
        QVERIFY(dialog->control<Option3D>("Option3D1", 1)->isChecked());
        auto *red = dialog->control<Option3D>("Option3D1", 3);
        QTest::mouseClick(red, Qt::LeftButton, {}, QPoint(6, red->height() / 2));
        // The choice takes effect with the click on the option, before the dialog is closed.
        QCOMPARE(run.program.settings().basecolor, QByteArray("Red"));
        QTest::mouseClick(dialog->control<QPushButton>("Command3"), Qt::LeftButton);
        QTRY_VERIFY(!run.program.mainSession()->window().settingsDialog());
        QVERIFY(!run.program.settingsDialog());
        QVERIFY(form.isVisible());
        // In this colour format the lowest byte is red, so 0x80 is a half-bright red with no green
        // or blue.
        QCOMPARE(form.backColor(), forms::vbColor(0x80));
        QCOMPARE(readAll(run.iniPath()), ini);

        run.program.closeMainWindow();
        QVERIFY(readAll(run.iniPath()).contains("basecolor=Red\r\n"));
    }

    void dialGoesThroughTheSessionsDialer()
    {
        Run run("startsmall=Note Style\r\n");
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        // The start may still have its own wait pointer set; left in place, it would make the
        // pointer checks below pass or fail for the wrong reason.
        QTRY_VERIFY(!QGuiApplication::overrideCursor());
        bool waitingPointer = false;
        run.prompter.whileMessageOpen = [&] {
            const QCursor *c = QGuiApplication::overrideCursor();
            waitingPointer = c && c->shape() == Qt::WaitCursor;
        };
        run.prompter.answers = {Prompter::Answer::No};
        run.program.mainSession()->state().Dial("0-03", "COM2", false);
        // value(0) gives an empty result when nothing was recorded, so a dial that never reached
        // the port fails the comparison instead of reading outside the list.
        QCOMPARE(run.serialPort.calls.value(0), QStringLiteral("open COM2 128 128"));
        // ATDP is the modem command for pulse dialling, which the last argument false selects; the
        // carriage return ends the command.
        QCOMPARE(run.serialPort.written.value(0), QByteArray("ATDP0-03\r"));
        QVERIFY(waitingPointer);
        // The wait pointer seen while the message was open has to be gone once Dial returns, or it
        // would stay over the whole application.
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
            // A real waiter runs the event loop for 300 ms, so the queued end request is delivered
            // while Dial is still at work further up the call stack.
            EventLoopWaiter().pause(300);
            windowOutlivedThePause = !form.isNull();
            // Cleared so that a later pause in the same dial does not queue a second end request.
            run.wait.duringPause = {};
        };
        run.prompter.answers = {Prompter::Answer::Yes, Prompter::Answer::Ok};
        run.program.mainSession()->state().Dial("0-03", "COM2", true);
        QVERIFY(windowOutlivedThePause);
        // The dial was finished properly, port closed, before the program ended.
        QCOMPARE(run.serialPort.calls.last(), QStringLiteral("close"));
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!run.program.mainSession());
    }

    // A hand-edited velda.ini with a NUL byte in a file name: refused with a message at start,
    // the default is used for reading and for saving, and written back.
    void fileNameWithNulIsRefused()
    {
        // The length must be given, since a plain C string would stop at the NUL. It is 23 bytes
        // for the first line, 18 for DATAFILE=velda.txt, 2 for the NUL and the x, and 2 for the
        // line end: 45. The escape is just \0, as x is not an octal digit.
        Run run(QByteArray("startsmall=Note Style\r\nDATAFILE=velda.txt\0x\r\n", 45));
        QVERIFY(run.program.StartProgram());
        QCOMPARE(run.prompter.messages.size(), 1);
        QCOMPARE(run.prompter.messages[0].title, QStringLiteral("VELDA 設定ファイル"));
        QVERIFY(run.prompter.messages[0].text.contains("DATAFILE"));
        QVERIFY(run.prompter.messages[0].text.contains("velda.txt"));
        QCOMPARE(run.program.settings().DATAFILE, QByteArray("velda.txt"));
        QVERIFY(run.waitForMainWindow());
        // The two entries show that the default name was really used for reading, not merely put
        // into the settings.
        QCOMPARE(run.program.mainSession()->state().List2.size(), 2);
        run.click("Label14");
        QCOMPARE(readAll(run.schedulePath()), Saved);
        QVERIFY(readAll(run.iniPath()).contains("DATAFILE=velda.txt\r\n"));
    }

    // velda.ini is there but cannot be read: said at start with its path, the run goes on
    // with the defaults, and the file is never written over, at Close neither.
    void unreadableSettingsFileIsToldAndKept()
    {
        Run run("startsmall=Note Style\r\n");
        QVERIFY(QFile::remove(run.iniPath()));
        QVERIFY(testfiles::makeUnreadable(run.iniPath(), "[VELDA]\r\nDATAFILE=mine.txt\r\n"));
        // The contents cannot be compared while the file is unreadable. The inode number can, and
        // it would change if a save put a new file in its place.
        const ino_t before = testfiles::inodeOf(run.iniPath());
        QVERIFY(run.program.StartProgram());
        QCOMPARE(run.prompter.messages.size(), 1);
        const Prompter::Message m = run.prompter.messages[0];
        QCOMPARE(m.title, QStringLiteral("VELDA 設定ファイル"));
        QVERIFY(m.text.startsWith(run.iniPath() + QLatin1Char('\n')));
        QVERIFY(m.text.contains(unreadableFileText()));
        QVERIFY(run.waitForMainWindow());
        run.click("Label14");
        QTRY_VERIFY(!run.program.mainSession());
        // Leaving the settings unwritten at the unload brings no second message; the one at the
        // start was enough.
        QCOMPARE(run.prompter.messages.size(), 1);
        QCOMPARE(testfiles::inodeOf(run.iniPath()), before);
        QCOMPARE(readAll(run.schedulePath()), Saved);
    }

    void relativeNamesResolveInTheProgramFolder()
    {
        // Started in another folder that holds a velda.txt of its own: the relative schedule
        // name means the file beside velda.ini, before and after the main window unloads.
        Run run("startsmall=Note Style\r\n");
        QTemporaryDir elsewhere;
        // One entry here against two in the program folder, so the size of List2 tells which file
        // was read.
        writeFile(elsewhere.filePath("velda.txt"), "\"2024/05/09\",\"b\",\"other\"\r\n");
        QDir::setCurrent(elsewhere.path());
        QVERIFY(run.program.StartProgram());
        QVERIFY(run.waitForMainWindow());
        QCOMPARE(run.program.mainSession()->state().List2.size(), 2);
        run.click("Label14");
        QCOMPARE(readAll(run.schedulePath()), Saved);
        QCOMPARE(readAll(elsewhere.filePath("velda.txt")),
                 QByteArray("\"2024/05/09\",\"b\",\"other\"\r\n"));
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link. The program has made its own folder the current one, replacing the one
        // set above.
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(),
                 QFileInfo(run.dir.path()).canonicalFilePath());
        emit run.program.smallClockWindow()->returnRequested();
        QVERIFY(run.waitForMainWindow());
        QCOMPARE(run.program.mainSession()->state().List2.size(), 2);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a source
// file, not in a header.
VELDA_REGISTER_TEST(ProgramTest)
#include "tst_program.moc"
