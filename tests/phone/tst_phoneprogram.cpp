// The phone book inside the whole program: the phone book command opens it, the settings
// command and the unload close it and write what was edited.
#include "app/mainsession.h"
#include "app/program.h"
#include "fakes/fakeservices.h"
#include "fakes/fakesingleinstance.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "forms/formlabel.h"
#include "forms/inptelform.h"
#include "forms/option3d.h"
#include "forms/weekform.h"
#include "state/panelslots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using testfiles::readAll;
using testfiles::writeAll;

// The program in a folder of its own with a phone book of one entry.
struct Run : FakeServices
{
    // The members are built before this body runs, so Program's constructor sees an empty folder.
    // The two files have to be in place before StartProgram, which each test calls only after Run
    // is complete.
    Run()
    {
        writeAll(dir.filePath("velda.ini"),
                 "[VELDA]\r\nstartsmall=Note Style\r\nTELline=Pulse\r\nTELcom=COM2\r\n");
        writeAll(dir.filePath("vdphon.txt"), "\"b\",\"2\"\r\n");
        QDir::setCurrent(dir.path());
    }
    WeekForm &form() const { return program.mainSession()->form(); }
    void click(const char *label) const
    {
        QTest::mouseClick(form().control<FormLabel>(label), Qt::LeftButton);
    }
    bool phoneOpen() const { return panelslot::isOpen(form().control(sidepanel::phone)); }
    // Opens the phone book, adds an entry through the dialog and picks Tone.
    void addEntry()
    {
        click("Label25");
        QVERIFY(phoneOpen());
        QCOMPARE(form().control<QListWidget>("telelist1")->count(), 1);
        // COM2 in velda.ini selects index 2 of ComPrt, which shows that the settings were read
        // from the file.
        QVERIFY(form().control<Option3D>("ComPrt", 2)->value());
        form().control<QPushButton>("teleCommand5")->click();
        // The click has to return with the dialog still open, since it is found here as a child of
        // the form and then filled in.
        InpTelForm *dlg = form().findChild<InpTelForm *>();
        QVERIFY(dlg);
        dlg->control<QLineEdit>("Text2")->setText("a");
        dlg->control<QLineEdit>("Text1")->setText("1");
        dlg->control<QPushButton>("Command1")->click();
        form().control<Option3D>("teleOption3D1")->setValue(true);
    }

    // The order matters: program is initialised from dir and instance, and on destruction it goes
    // first, while its folder still exists.
    QTemporaryDir dir;
    FakeSingleInstance instance;
    Program program{services(), instance, dir.path()};
};

// The entry added last stands first: "a" goes ahead of the "b" that was already in the file.
const QByteArray twoEntries = "\"a\",\"1\"\r\n\"b\",\"2\"\r\n";

} // namespace

class PhoneProgramTest : public QObject
{
    Q_OBJECT
private slots:
    void unloadWritesTheEditedBook()
    {
        Run run;
        QVERIFY(run.program.StartProgram());
        // The session may appear only after StartProgram has returned, so the event loop runs for
        // up to five seconds until the pointer is non-null.
        QVERIFY(QTest::qWaitFor([&] { return run.program.mainSession(); }, 5000));
        run.addEntry();
        run.click("Label15");
        // The session ends through the event loop, and the files are read only once it is gone.
        QTRY_VERIFY(!run.program.mainSession());
        QCOMPARE(readAll(run.dir.filePath("vdphon.txt")), twoEntries);
        const QByteArray ini = readAll(run.dir.filePath("velda.ini"));
        QVERIFY(ini.contains("TELline=Tone"));
        // The port was not edited, so the value from the start has to survive the rewrite.
        QVERIFY(ini.contains("TELcom=COM2"));
    }

    void settingsCommandClosesAndWrites()
    {
        Run run;
        QVERIFY(run.program.StartProgram());
        QVERIFY(QTest::qWaitFor([&] { return run.program.mainSession(); }, 5000));
        run.addEntry();
        run.click("Label26");
        // Nothing waits here, unlike after the unload: the panel must be closed and the book
        // written by the time the click returns.
        QVERIFY(!run.phoneOpen());
        QCOMPARE(readAll(run.dir.filePath("vdphon.txt")), twoEntries);
        QCOMPARE(run.program.settings().TELline, "Tone");
    }
};

VELDA_REGISTER_TEST(PhoneProgramTest)
#include "tst_phoneprogram.moc"
