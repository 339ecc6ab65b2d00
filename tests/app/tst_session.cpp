// One load of the main window with every panel, over a schedule file in a folder of its own:
// the edits as the user makes them reach the file soon, and Ctrl+Z / Ctrl+Y take them back and
// forth.

#include "app/mainsession.h"
#include "base/cp932.h"
#include "categories/categorytable.h"
#include "editing/entrydragdrop.h"
#include "fakes/dropevents.h"
#include "fakes/fakeservices.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "forms/formlabel.h"
#include "forms/weekform.h"
#include "mainwin/mainwindow.h"
#include "schedule/scheduleentry.h"
#include "schedule/schedulefile.h"
#include "settings/settings.h"
#include "state/entrydrag.h"
#include "state/panelslots.h"

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

using testfiles::readAll;

// Thursday 2024/05/02 is today (slot 4 of the week from 2024/04/28); 2024/05/09 is slot 11.
const QByteArray Schedule = "\"2024/05/02\",\"A\",\"AM9:00 one\"\r\n"
                            "\"2024/05/02\",\"A\",\"two\"\r\n"
                            "\"2024/05/09\",\"B\",\"nine\"\r\n";

struct Session : FakeServices
{
    QTemporaryDir dir;
    Settings settings;
    CategoryTable categories;
    std::unique_ptr<MainSession> session;

    explicit Session(const QByteArray &schedule = Schedule)
    {
        QDir::setCurrent(dir.path());
        QFile f(path());
        if (f.open(QIODevice::WriteOnly))
            f.write(schedule);
        f.close();
        settings.CATEGORYFILE.clear();
        session = std::make_unique<MainSession>(settings, services(), categories);
        form().show();
        form().activateWindow();
        if (!QTest::qWaitForWindowActive(&form()))
            qWarning("main window not active");
    }
    ~Session() { session.reset(); }

    QString path() const { return dir.filePath("velda.txt"); }
    WeekForm &form() { return session->form(); }
    MainState &state() { return session->state(); }
    MainWindow &window() { return session->window(); }
    QListWidget *day(int i) { return form().control<QListWidget>("List1", i); }
    QListWidget *lastYear(int j) { return form().control<QListWidget>("lastList1", j); }

    QByteArrayList schedule()
    {
        QByteArrayList out;
        for (qsizetype i = 0; i < state().List2.size(); ++i)
            out << state().List2.entry(i);
        return out;
    }
    static QByteArrayList lines(const QListWidget *l)
    {
        QByteArrayList out;
        for (int r = 0; r < l->count(); ++r)
            out << l->item(r)->data(Qt::UserRole).toByteArray();
        return out;
    }
    // Every day list and last-year list, as shown.
    QList<QByteArrayList> shown()
    {
        QList<QByteArrayList> out;
        for (int i = 0; i < 14; ++i)
            out << lines(day(i));
        for (int j = 0; j < 7; ++j)
            out << lines(lastYear(j));
        return out;
    }

    QPoint lineCentre(QListWidget *l, int row) { return l->visualItemRect(l->item(row)).center(); }
    void press(int i, int row, Qt::KeyboardModifiers mods = {})
    {
        QListWidget *l = day(i);
        QTest::mousePress(l->viewport(), Qt::LeftButton, mods, lineCentre(l, row));
        QTest::mouseRelease(l->viewport(), Qt::LeftButton, mods, lineCentre(l, row));
    }
    // A drop as the window system delivers it at the end of a drag.
    void drop(int i) { testdrops::dropEntry(day(i)->viewport(), state().Label8.text()); }
    void doubleClick(int i, int row)
    {
        QListWidget *l = day(i);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, lineCentre(l, row));
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, lineCentre(l, row));
    }
    void registerTyped(const char *item, const char *text)
    {
        form().control<QComboBox>("inpCombo2")->setEditText(QString::fromUtf8(item));
        form().control<QPlainTextEdit>("inpText1")->setPlainText(QString::fromUtf8(text));
        QTest::mouseClick(form().control<QPushButton>("inpcommand3"), Qt::LeftButton);
    }
    void click(const char *label)
    {
        QTest::mouseClick(form().control<FormLabel>(QLatin1String(label)), Qt::LeftButton);
    }
    void key(Qt::Key k)
    {
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : &form();
        QTest::keyClick(to, k, Qt::ControlModifier);
    }

    enum class Edit
    {
        Register,
        Change,
        Delete,
        Copy,
        Move,
    };
    // One edit as the user makes it, on the lines of today (slot 4) and of slot 11.
    void make(Edit e)
    {
        switch (e) {
        case Edit::Register:
            QTest::mouseClick(form().control<FormLabel>("Label1", 4), Qt::LeftButton);
            registerTyped("C", "new");
            break;
        case Edit::Change:
            doubleClick(4, 1);
            registerTyped("A", "changed");
            break;
        case Edit::Delete:
            press(4, 0);
            prompter.answers = {Prompter::Answer::Yes};
            QTest::keyClick(day(4), Qt::Key_Delete);
            break;
        case Edit::Copy:
            press(11, 0);
            drop(4);
            break;
        case Edit::Move:
            press(4, 1, Qt::ShiftModifier);
            drop(11);
            break;
        }
    }
};

} // namespace

class SessionTest : public QObject
{
    Q_OBJECT
private slots:
    void everyEditReachesTheFile_data();
    void everyEditReachesTheFile();
    void editIsSavedWithinTwoSeconds();
    void editIsSavedWhileAButtonIsHeld();
    void undoAndRedoFollowTheViews_data();
    void undoAndRedoFollowTheViews();
    void undoAsOftenAsEdited();
    void undoRefusedWhileAPanelHoldsTheLists();
    void longEntryIsShownCut();
};

void SessionTest::everyEditReachesTheFile_data()
{
    QTest::addColumn<int>("edit");
    QTest::newRow("register") << int(Session::Edit::Register);
    QTest::newRow("change") << int(Session::Edit::Change);
    QTest::newRow("delete") << int(Session::Edit::Delete);
    QTest::newRow("copy") << int(Session::Edit::Copy);
    QTest::newRow("move") << int(Session::Edit::Move);
}

// After each edit the current file is written as the save at the end writes it.
void SessionTest::everyEditReachesTheFile()
{
    QFETCH(int, edit);
    Session s;
    const QByteArrayList before = s.schedule();
    s.make(Session::Edit(edit));
    QVERIFY(s.schedule() != before);
    QVERIFY(s.window().autoSavePending());
    s.window().autoSaveNow();
    QVERIFY(!s.window().autoSavePending());
    QCOMPARE(readAll(s.path()), scheduleFileData(s.state().List2, true));
    QCOMPARE(s.prompter.dialogs.size(), 0);
}

void SessionTest::editIsSavedWithinTwoSeconds()
{
    Session s;
    s.make(Session::Edit::Register);
    QVERIFY(s.timers.fire(2000) > 0);
    s.window().files().waitForSave();
    QCOMPARE(readAll(s.path()), scheduleFileData(s.state().List2, true));
}

// The user goes on dragging (a button down nearly all the time): the edit is on the disk in
// time all the same. A question the save would ask waits for the button's release.
void SessionTest::editIsSavedWhileAButtonIsHeld()
{
    Session s;
    QWindow *window = s.form().windowHandle();
    QVERIFY(window);
    const QPoint corner(2, 2);
    s.make(Session::Edit::Register);
    QTest::mousePress(window, Qt::LeftButton, {}, corner);
    QCOMPARE(QApplication::mouseButtons(), Qt::LeftButton);
    QVERIFY(s.timers.fire(2000) > 0);
    s.window().files().waitForSave();
    QCOMPARE(readAll(s.path()), scheduleFileData(s.state().List2, true));
    QTest::mouseRelease(window, Qt::LeftButton, {}, corner);

    // Another program changed the file: the next edit's save asks once the button is up.
    QVERIFY(
        testfiles::writeAll(s.path(), readAll(s.path()) + "\"2024/05/09\",\"x\",\"theirs\"\r\n"));
    s.make(Session::Edit::Register);
    QTest::mousePress(window, Qt::LeftButton, {}, corner);
    // Twice the delay passes under the button (the save finds the change on its own thread).
    QVERIFY(s.timers.fire(2000) > 0);
    s.window().files().waitForSave();
    QVERIFY(s.timers.fire(2000) > 0);
    QCOMPARE(s.prompter.messages.size(), 0);
    QVERIFY(s.window().autoSavePending());
    QTest::mouseRelease(window, Qt::LeftButton, {}, corner);
    QVERIFY(s.timers.fire(2000) > 0);
    QVERIFY(!s.prompter.messages.isEmpty());
}

void SessionTest::undoAndRedoFollowTheViews_data()
{
    everyEditReachesTheFile_data();
}

// Ctrl+Z takes the edit back in the schedule, the day lists, the last-year panel (here showing
// the main view's own first week) and today's list; the file saved afterwards is the file
// before. Ctrl+Y makes it again.
void SessionTest::undoAndRedoFollowTheViews()
{
    QFETCH(int, edit);
    Session s;
    s.click("Label21"); // the last-year panel
    s.form().control<QScrollBar>("HScroll1")->setValue(1);
    const QByteArrayList schedule = s.schedule();
    const QList<QByteArrayList> shown = s.shown();
    QCOMPARE(shown[14 + 4], shown[4]);
    const QList<QByteArray> today = s.state().List3;
    const QByteArray file = readAll(s.path());

    s.make(Session::Edit(edit));
    QCoreApplication::processEvents();
    const QByteArrayList edited = s.schedule();
    QVERIFY(edited != schedule);
    const QList<QByteArray> todayEdited = s.state().List3;
    s.window().autoSaveNow();

    s.key(Qt::Key_Z);
    QCOMPARE(s.schedule(), schedule);
    QCOMPARE(s.shown(), shown);
    QCOMPARE(s.state().List3, today);
    QVERIFY(s.window().autoSavePending());
    s.window().autoSaveNow();
    QCOMPARE(readAll(s.path()), file);

    s.key(Qt::Key_Y);
    QCOMPARE(s.schedule(), edited);
    QCOMPARE(s.state().List3.size(), todayEdited.size());
    QCOMPARE(s.lines(s.lastYear(4)), s.lines(s.day(4)));
    s.window().autoSaveNow();
    QCOMPARE(readAll(s.path()), scheduleFileData(s.state().List2, true));
}

void SessionTest::undoAsOftenAsEdited()
{
    Session s;
    QList<QByteArrayList> states{s.schedule()};
    for (Session::Edit e : {Session::Edit::Register, Session::Edit::Copy, Session::Edit::Delete,
                            Session::Edit::Move, Session::Edit::Change}) {
        s.make(e);
        QCoreApplication::processEvents();
        states << s.schedule();
    }
    for (qsizetype k = states.size() - 2; k >= 0; --k) {
        s.key(Qt::Key_Z);
        QCOMPARE(s.schedule(), states[k]);
    }
    s.key(Qt::Key_Z); // nothing more to undo
    QCOMPARE(s.schedule(), states[0]);
    for (qsizetype k = 1; k < states.size(); ++k) {
        s.key(Qt::Key_Y);
        QCOMPARE(s.schedule(), states[k]);
    }
}

// The input panel keeps the place of the entry it changes, the category panel holds the
// guards: while either is open, Ctrl+Z does nothing.
void SessionTest::undoRefusedWhileAPanelHoldsTheLists()
{
    Session s;
    s.make(Session::Edit::Delete);
    QCoreApplication::processEvents();
    const QByteArrayList edited = s.schedule();
    QTest::mouseClick(s.form().control<FormLabel>("Label1", 5), Qt::LeftButton);
    QVERIFY(panelslot::isOpen(s.form().need(sidepanel::input)));
    s.key(Qt::Key_Z);
    QCOMPARE(s.schedule(), edited);
    QTest::mouseClick(s.form().control<QPushButton>("inpCommand5"), Qt::LeftButton);

    s.click("Label20");
    QVERIFY(panelslot::isOpen(s.form().need(sidepanel::category)));
    s.key(Qt::Key_Z);
    QCOMPARE(s.schedule(), edited);
    QCOMPARE(s.prompter.messages.size(), 1); // the delete question only
    QTest::mouseClick(s.form().control<QPushButton>("catCommand3"), Qt::LeftButton);
    s.key(Qt::Key_Z);
    QCOMPARE(s.schedule().size(), edited.size() + 1);
}

// A 10 MB entry of today: its lines show a cut text (the window does not lay out 10 MB), and
// the entry itself stays whole, in the lists and in the file.
void SessionTest::longEntryIsShownCut()
{
    // An odd number of single bytes in front of the double-byte characters in each line, so
    // that a cut at an even count would split one.
    const QByteArray text =
        "PM1:00 x" + cp932::fromUnicode(QStringLiteral("長")).value().repeated(5'000'000);
    const QByteArray file = Schedule + "\"2024/05/03\",\"A\",\"" + text + "\"\r\n";
    Session s(file);
    // Put onto today by a copy, so today's list and its lines hold it too.
    s.press(5, 0);
    s.drop(4);
    QListWidget *list = s.day(5);
    QCOMPARE(list->count(), 1);
    const QString shownText = list->item(0)->text();
    QVERIFY2(shownText.size() < 1000, qPrintable(QString::number(shownText.size())));
    QVERIFY(shownText.startsWith(QStringLiteral("A       |PM1:00 x長長")));
    QVERIFY(shownText.endsWith(QStringLiteral("長長")));
    QCOMPARE(list->item(0)->data(Qt::UserRole).toByteArray(), "A       |" + text);
    QCOMPARE(s.day(4)->item(2)->data(Qt::UserRole).toByteArray(), "A       |" + text);
    QVERIFY(s.day(4)->item(2)->text().size() < 1000);
    QCOMPARE(s.state().List3.last(), text);
    s.window().autoSaveNow();
    QVERIFY(readAll(s.path()).contains("\"2024/05/02\",\"A\",\"" + text + "\"\r\n"));
    QVERIFY(readAll(s.path()).contains("\"2024/05/03\",\"A\",\"" + text + "\"\r\n"));
}

VELDA_REGISTER_TEST(SessionTest)
#include "tst_session.moc"
