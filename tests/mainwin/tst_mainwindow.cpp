/*
 * Drives the main window over fake services and checks what loading, its commands, closing and
 * printing do. Frame builds settings, form, state and window in a temporary folder; most tests
 * then call load(), act by click, key or state field, and read the result from the form, the state
 * or the fakes' records. Where a test needs to know only whether or when a step runs, it puts its
 * own counting function into one of the state's operations, before the action that calls it.
 * Settings and state keep text as bytes, while captions are Unicode.
 */
#include "base/cp932.h"
#include "fakes/fakeservices.h"
#include "fakes/testsuite.h"
#include "fakes/testtext.h"
#include "forms/formlabel.h"
#include "forms/formshape.h"
#include "forms/setform.h"
#include "forms/twips.h"
#include "forms/weekform.h"
#include "mainwin/mainwindow.h"
#include "print/refillpage.h"
#include "schedule/scheduleentry.h"
#include "state/mainstate.h"
#include "state/panelslots.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// One load of the main window over fake services, in a temporary current folder.
struct Frame : FakeServices
{
    // The current folder is moved first, so a bare name such as week.txt in DATAFILE means a file
    // in the temporary folder. The colour scheme is only stored here; it reaches the form when the
    // test calls load().
    explicit Frame(QByteArray basecolor = "Blue")
    {
        QDir::setCurrent(dir.path());
        settings.basecolor = basecolor;
    }
    // Takes indexed names too, such as Label16(1). A missing label fails the test, but QVERIFY2
    // returns from this helper only, so the calling test runs on.
    void click(const QString &name)
    {
        auto *label = form.control<FormLabel>(name);
        QVERIFY2(label, qPrintable(name));
        QTest::mouseClick(label, Qt::LeftButton);
    }
    QWidget *panel(const QString &name) { return form.control(name); }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The state takes the settings, and the window takes the form and the state, so each
    // must exist before its user and outlive it.
    QTemporaryDir dir;
    Settings settings;
    WeekForm form;
    MainState state{settings, services()};
    MainWindow window{form, state};
};

// The G1 texts belong to the open input panel, the G2 texts to the open category panel. The guard
// test compares them whole, so a change of wording in the window needs the same change here.
const QString G1Title = QStringLiteral("スケジュールの登録・変更");
const QString G1Text = QStringLiteral("まずスケジュールの入力を終了してください。");
const QString G2Title = QStringLiteral("入力項目の登録・変更");
const QString G2Text = QStringLiteral("まず入力項目設定を終了してください");

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    // Each command of the tab strip and each week arrow has its key; the key clicks the label,
    // so the command runs as by the mouse. In a text box the text's own keys stay its own.
    void commandKeys_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QKeySequence>("keys");
        const std::pair<const char *, QKeySequence> rows[] = {
            {"Label10", QKeySequence("Ctrl+N")},         {"Label18", QKeySequence("Ctrl+O")},
            {"Label19", QKeySequence("Ctrl+Shift+S")},   {"Label20", QKeySequence("Ctrl+I")},
            {"Label26", QKeySequence("Ctrl+,")},         {"Label14", QKeySequence("Ctrl+M")},
            {"Label21", QKeySequence("Ctrl+L")},         {"Label22", QKeySequence("Ctrl+D")},
            {"Label23", QKeySequence("Ctrl+Shift+C")},   {"Label24", QKeySequence("Ctrl+F")},
            {"Label25", QKeySequence("Ctrl+T")},         {"Label15", QKeySequence("Ctrl+Q")},
            {"Label15", QKeySequence("Ctrl+W")},         {"Label16(0)", QKeySequence("Ctrl+PgUp")},
            {"Label16(1)", QKeySequence("PgUp")},        {"Label16(2)", QKeySequence("PgDown")},
            {"Label16(3)", QKeySequence("Ctrl+PgDown")}, {"Label17", QKeySequence("Ctrl+Home")},
        };
        // Label15 has two keys, so the row name joins label and key to keep the rows apart. Qt
        // Test stores a plain C string as a QString, which matches the column type.
        for (const auto &[label, keys] : rows)
            QTest::addRow("%s %s", label, qPrintable(keys.toString())) << label << keys;
    }
    void commandKeys()
    {
        QFETCH(QString, label);
        QFETCH(QKeySequence, keys);
        Frame f;
        f.form.show();
        f.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.form));
        // The signal is counted, not the command's effect, so one check serves all rows. A count
        // of 1 also rules out a key that fires twice. The window must be active first, because Qt
        // runs window shortcuts only in the active window.
        QSignalSpy clicked(f.form.need<FormLabel>(label), &FormLabel::clicked);
        QTest::keySequence(&f.form, keys);
        QCOMPARE(clicked.count(), 1);
    }

    // The tab strip's labels are buttons to assistive technology, named by their captions (the
    // arrows by what they do), and their press action runs the command.
    void commandsAreAccessibleButtons_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("Search") << "Label24"
                                << "Search";
        QTest::newRow("Close") << "Label15"
                               << "Close";
        QTest::newRow("<") << "Label16(1)"
                           << "前の週";
    }
    void commandsAreAccessibleButtons()
    {
        QFETCH(QString, label);
        QFETCH(QString, name);
        Frame f;
        f.form.show();
        auto *l = f.form.need<FormLabel>(label);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(l);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), name);
        QAccessibleActionInterface *action = a->actionInterface();
        QVERIFY(action);
        QCOMPARE(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        QSignalSpy clicked(l, &FormLabel::clicked);
        // Pressing through the accessibility interface has to end in the same clicked signal as
        // the mouse and the keys, so no command needs a second path.
        action->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.count(), 1);
        // A label that is no command stays static text.
        QAccessibleInterface *caption =
            QAccessible::queryAccessibleInterface(f.form.need<FormLabel>("Label3"));
        // The plain caption still has an action interface, but one that offers no action.
        QCOMPARE(caption->role(), QAccessible::StaticText);
        QVERIFY(caption->actionInterface()->actionNames().isEmpty());
    }

    void textKeysStayTheTextBoxs()
    {
        Frame f;
        f.form.show();
        f.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.form));
        QSignalSpy today(f.form.need<FormLabel>("Label17"), &FormLabel::clicked);
        QWidget *text = f.form.need("inpText1");
        text->setFocus();
        // Ctrl+Home is also the key of Label17. Qt offers a shortcut key to the focused widget
        // first, so the box can claim it; without the focus set above, the key would click the
        // label.
        QTest::keySequence(text, QKeySequence("Ctrl+Home"));
        QCOMPARE(today.count(), 0);
    }

    void loadRunsInOrder()
    {
        Frame f;
        f.settings.Left = 1500;
        f.settings.Top = 300;
        f.settings.DATAFILE = "week.txt";
        QFile file(f.dir.filePath("week.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One entry carries the date that load() puts into Label6 and one a later date, which is
        // why List2 ends with two entries and List3 with one.
        file.write("\"2024/05/02\",\"a\",\"AM9:00 today\"\r\n\"2024/06/01\",\"b\",\"later\"\r\n");
        file.close();

        QStringList order;
        // These functions go in before load(), which would otherwise run the steps unseen. Each
        // only notes its name, so the list shows the bare order of the calls.
        f.state.resetDateCalculator.set([&] { order << "calculator"; });
        f.state.ClearWeekView.set([&] { order << "clear week"; });
        f.state.BuildWeekView.set([&] { order << "build week"; });
        f.state.loadCategories.set([&] { order << "categories"; });
        f.state.Label6.onChange([&] { order << "Label6 " + QString::fromLatin1(f.state.Label6); });
        f.state.FillCategoryBoxes.set([&] { order << "boxes"; });

        f.window.load();

        QCOMPARE(order, QStringList({"calculator", "clear week", "build week", "categories",
                                     "Label6 2024/05/02", "boxes"}));
        // Left and Top are in twips, 15 to the pixel: 1500 gives 100 and 300 gives 20.
        QCOMPARE(f.form.pos(), QPoint(100, 20));
        QCOMPARE(f.state.Label7.text(), QByteArray("week.txt"));
        QCOMPARE(f.state.List2.size(), 2);
        QCOMPARE(f.state.List3.size(), 1);
        QCOMPARE(f.state.Label8.text(), QByteArray("2024/05/02"));
        QCOMPARE(f.form.windowTitle(), QStringLiteral("VELDA  [week.txt]"));
    }

    void label7SwitchesTheFile()
    {
        Frame f;
        f.window.load();
        QFile file(f.dir.filePath("other.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\"2024/05/03\",\"a\",\"x\"\r\n");
        file.close();
        // Setting the state field is the whole command: the setting, the schedule in memory and
        // the caption all follow from the change. The file must be on disk by now, since it is
        // read at once.
        f.state.Label7 = "other.txt";
        QCOMPARE(f.settings.DATAFILE, QByteArray("other.txt"));
        QCOMPARE(f.state.List2.size(), 1);
        QCOMPARE(f.form.windowTitle(), QStringLiteral("VELDA  [other.txt]"));
    }

    // The schedule files own the current name; Label7 and DATAFILE follow a file that became
    // current in a save dialog, so setting Label7 back to the old name switches again.
    void fileChosenInASaveDialogBecomesCurrent()
    {
        Frame f;
        f.settings.DATAFILE = "";
        f.window.load();
        f.state.List2.insert(MakeEntry("2024/05/02", "a", "x"));
        const QString chosen = f.dir.filePath("chosen.txt");
        // The fake prompter answers the save dialog with this path in place of a user.
        f.prompter.files = {chosen};
        QVERIFY(f.window.files().SaveSchedule(f.settings.DATAFILE));
        // The current name is kept with native separators in the local 8-bit encoding, so the
        // chosen path is converted the same way before it is compared.
        const QByteArray name = QDir::toNativeSeparators(chosen).toLocal8Bit();
        QCOMPARE(f.window.files().currentName(), name);
        QCOMPARE(f.state.Label7.text(), name);
        QCOMPARE(f.settings.DATAFILE, name);
        QCOMPARE(f.form.windowTitle(), "VELDA  [" + chosen + "]");
        f.state.Label7 = "";
        QCOMPARE(f.window.files().currentName(), QByteArray());
        // The entry belonged to the file just left, so the switch must take it out of memory.
        QVERIFY(f.state.List2.isEmpty());
    }

    void backgroundFromColourScheme_data()
    {
        QTest::addColumn<QByteArray>("basecolor");
        QTest::addColumn<quint32>("colour");
        // The colours have red in the lowest byte and blue in the third: Red is 0x80, Blue
        // 0x800000, and Yellow 0x8080 is red and green together. An unknown name falls back to
        // blue, and names are matched by exact case, so "red" gives 0x800000 and not 0x80.
        QTest::newRow("Blue") << QByteArray("Blue") << quint32(0x800000);
        QTest::newRow("Green") << QByteArray("Green") << quint32(0x8000);
        QTest::newRow("Yellow") << QByteArray("Yellow") << quint32(0x8080);
        QTest::newRow("Red") << QByteArray("Red") << quint32(0x80);
        QTest::newRow("other name") << QByteArray("Purple") << quint32(0x800000);
        QTest::newRow("other case") << QByteArray("red") << quint32(0x800000);
        QTest::newRow("empty") << QByteArray() << quint32(0x800000);
    }
    void backgroundFromColourScheme()
    {
        QFETCH(QByteArray, basecolor);
        QFETCH(quint32, colour);
        Frame f(basecolor);
        // A value that no scheme yields, so the comparison fails if load() leaves the stored
        // colour alone.
        f.settings.windowColor = 0x123456;
        f.window.load();
        QCOMPARE(f.settings.windowColor, colour);
        QCOMPARE(f.form.backColor(), forms::vbColor(colour));
    }

    void minimizedCaptionIsTheTitle_data()
    {
        QTest::addColumn<QByteArray>("title");
        QTest::newRow("empty title") << QByteArray();
        QTest::newRow("own title") << QByteArray("\x8e\x84\x82\xcc"); // 私の
    }
    void minimizedCaptionIsTheTitle()
    {
        QFETCH(QByteArray, title);
        Frame f;
        f.settings.VELDATITLE = title;
        f.settings.DATAFILE = "x.txt";
        f.window.load();
        f.form.show();
        f.form.showMinimized();
        // The window system may report the new state late, so the test polls for it before it
        // reads the caption.
        QTRY_VERIFY(f.form.isMinimized());
        // The title is stored as CP932 bytes and has to be converted for the caption.
        QCOMPARE(f.form.windowTitle(), cp932::toUnicode(title));
        f.form.showNormal();
        QTRY_VERIFY(!f.form.isMinimized());
        // The file name comes back on restoring. No x.txt was ever written, so the caption follows
        // the setting and not the disk.
        QCOMPARE(f.form.windowTitle(), QStringLiteral("VELDA  [x.txt]"));
    }

    // g1 says that an open input panel refuses the command, g2 that an open category panel does.
    // Close and Calc are never refused; Category and Setting give way to the input panel only.
    void guards_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("g1");
        QTest::addColumn<bool>("g2");
        QTest::newRow("New") << "Label10" << true << true;
        QTest::newRow("Small") << "Label14" << true << true;
        QTest::newRow("Close") << "Label15" << false << false;
        QTest::newRow("Open") << "Label18" << true << true;
        QTest::newRow("Save As") << "Label19" << true << true;
        QTest::newRow("Category") << "Label20" << true << false;
        QTest::newRow("LastYear") << "Label21" << true << true;
        QTest::newRow("Calendar") << "Label22" << true << true;
        QTest::newRow("Calc") << "Label23" << false << false;
        QTest::newRow("Search") << "Label24" << true << true;
        QTest::newRow("TEL") << "Label25" << true << true;
        QTest::newRow("Setting") << "Label26" << true << false;
    }
    void guards()
    {
        QFETCH(QString, command);
        QFETCH(bool, g1);
        QFETCH(bool, g2);
        // The input panel in the left slot, the category panel in the right one; each case
        // opens one of them (both: G1 comes first).
        for (int open : {1, 2, 3}) {
            // The loop value is a bit set: 1 opens the input panel, 2 the category panel, 3 both.
            // Each round needs a new frame, since the one before leaves panels, messages and
            // launches behind.
            Frame f;
            f.window.load();
            f.form.show();
            if (open & 1)
                panelslot::moveTo(f.panel("inpPicture1"), panelslot::leftSlot);
            if (open & 2)
                panelslot::openRight(f.form, "catPicture1");
            // Something else in front, so that the guard has to bring its panel forward.
            panelslot::openRight(f.form, "serPicture1");
            // Panels that are closed at this point and that a refused command must leave closed.
            // The search panel is not among them, as it was just opened.
            const QList<QWidget *> before = {f.panel("lastPicture1"), f.panel("calendPicture1"),
                                             f.panel("telePicture1")};
            QSignalSpy small(&f.window, &MainWindow::smallClockRequested);
            QSignalSpy close(&f.window, &MainWindow::closeRequested);

            f.click(command);

            // Only one guard may speak. For New with both panels open, g1Refuses is true and so
            // g2Refuses is false, and a single message with the G1 texts is expected.
            const bool g1Refuses = g1 && (open & 1);
            const bool g2Refuses = !g1Refuses && g2 && (open & 2);
            const QString what = command + " with panels " + QString::number(open);
            if (g1Refuses || g2Refuses) {
                QCOMPARE(f.prompter.messages.size(), 1);
                const Prompter::Message &m = f.prompter.messages.first();
                QCOMPARE(m.title, g1Refuses ? G1Title : G2Title);
                QCOMPARE(m.text, g1Refuses ? G1Text : G2Text);
                QCOMPARE(m.buttons, Prompter::Buttons::Ok);
                QCOMPARE(m.icon, Prompter::Icon::Exclamation);
                QWidget *guarded = f.panel(g1Refuses ? "inpPicture1" : "catPicture1");
                // Child order is stacking order, so a higher index means that the guard has raised
                // its panel above the search panel.
                const QObjectList &kids = guarded->parentWidget()->children();
                QVERIFY2(kids.indexOf(guarded) > kids.indexOf(f.panel("serPicture1")),
                         qPrintable(what));
                // Nothing more: no dialog, no panel, no switch, the window stays.
                QVERIFY(f.prompter.dialogs.isEmpty());
                QCOMPARE(small.size(), 0);
                QVERIFY(f.form.isVisible());
                QVERIFY(f.window.settingsDialog() == nullptr);
                for (QWidget *p : before)
                    QVERIFY2(!panelslot::isOpen(p), qPrintable(what));
            } else {
                // Other messages are allowed here, because a command that goes through may ask
                // something of its own; only the two guard titles are barred.
                for (const Prompter::Message &m : f.prompter.messages)
                    QVERIFY2(m.title != G1Title && m.title != G2Title, qPrintable(what));
            }
            // Checked in every round, since Close and Calc have to work whichever panels are open.
            if (command == "Label15")
                QCOMPARE(close.size(), 1);
            if (command == "Label23")
                QCOMPARE(f.calculator.launches, 1);
            if (command == "Label14")
                QCOMPARE(small.size(), g1Refuses || g2Refuses ? 0 : 1);
        }
    }

    void commandsOpenTheirPanels_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("panel");
        QTest::newRow("Category") << "Label20"
                                  << "catPicture1";
        QTest::newRow("LastYear") << "Label21"
                                  << "lastPicture1";
        QTest::newRow("Calendar") << "Label22"
                                  << "calendPicture1";
        QTest::newRow("Search") << "Label24"
                                << "serPicture1";
        QTest::newRow("TEL") << "Label25"
                             << "telePicture1";
    }
    void commandsOpenTheirPanels()
    {
        QFETCH(QString, command);
        QFETCH(QString, panel);
        Frame f;
        int prepared = 0;
        // All five steps share one counter, so a command that prepared a second panel as well
        // would raise it by two and fail.
        for (Operation<void()> *op : {&f.state.prepareCategoryPanel, &f.state.BuildLastYearView,
                                      &f.state.prepareCalendarPanel, &f.state.prepareSearchPanel,
                                      &f.state.preparePhonePanel})
            op->set([&] { ++prepared; });
        f.window.load();
        // load() may run some of these steps itself, so the clicks are counted from here.
        const int afterLoad = prepared;
        f.click(command);
        QVERIFY(panelslot::isOpen(f.panel(panel)));
        QCOMPARE(f.panel(panel)->pos(), QPoint(forms::twipsToPx(4970), forms::twipsToPx(270)));
        QCOMPARE(prepared, afterLoad + 1);
        // Open already: only to the front, not prepared again.
        panelslot::openRight(f.form, panel == "serPicture1" ? "telePicture1" : "serPicture1");
        // Another panel now covers the one under test, so the click has something to undo: the
        // panel must become the last child again while the counter stands still.
        f.click(command);
        QCOMPARE(prepared, afterLoad + 1);
        const QObjectList &kids = f.panel(panel)->parentWidget()->children();
        QCOMPARE(kids.indexOf(f.panel(panel)), kids.size() - 1);
    }

    void lastYearReopensWithOffsetsAtZero()
    {
        Frame f;
        int builds = 0, clears = 0;
        f.state.BuildLastYearView.set([&] { ++builds; });
        f.state.ClearLastYearView.set([&] { ++clears; });
        f.window.load();
        const int clearsAfterLoad = clears;
        f.click("Label21");
        QCOMPARE(builds, 1);
        auto *h1 = f.form.control<QScrollBar>("HScroll1");
        auto *h2 = f.form.control<QScrollBar>("HScroll2");
        // The year bar is moved first because a change of year puts the day bar back to 0. The
        // other way round, the day bar would be at 0 before the panel closes, and the check on it
        // would prove nothing.
        h1->setValue(-2);
        h2->setValue(14);
        QTest::mouseClick(f.form.control<QPushButton>("lastCommand3"), Qt::LeftButton);
        QVERIFY(!panelslot::isOpen(f.panel("lastPicture1")));
        QCOMPARE(f.panel("lastPicture1")->x(), forms::twipsToPx(9630));
        QCOMPARE(f.form.control<FormShape>("Shape7", 6)->fillColor(), forms::vbColor(0xFFFF));
        QCOMPARE(h1->value(), 0);
        QCOMPARE(h2->value(), 0);
        QCOMPARE(clears, clearsAfterLoad + 1);
        f.click("Label21");
        // Two clicks give two builds, so neither moving the bars nor putting them back to 0 may
        // call BuildLastYearView.
        QCOMPARE(builds, 2);
        QVERIFY(panelslot::isOpen(f.panel("lastPicture1")));
        QCOMPARE(f.form.control<FormShape>("Shape7", 6)->fillColor(), forms::vbColor(0xC0C0C0));
    }

    void settingsDialogStandsInForTheWindow()
    {
        Frame f;
        int phoneClosed = 0, searchClosed = 0;
        // The replacements have to close their panels themselves, because they stand in place of
        // the real steps; the counters show that the settings command calls each one once.
        f.state.ClosePhonePanel.set([&](bool) {
            ++phoneClosed;
            panelslot::closePanel(f.form, "telePicture1");
            return true;
        });
        f.state.CloseSearchPanel.set([&] {
            ++searchClosed;
            panelslot::closePanel(f.form, "serPicture1");
        });
        f.window.load();
        f.form.move(200, 100);
        f.form.show();
        for (const char *p : {"catPicture1", "lastPicture1", "serPicture1", "telePicture1"})
            panelslot::openRight(f.form, p);
        QSignalSpy opened(&f.window, &MainWindow::settingsDialogOpened);

        f.click("Label26");

        // The dialog takes the window's place on the screen. The category panel is the one of the
        // four that stays open behind it.
        SetForm *dialog = f.window.settingsDialog();
        QVERIFY(dialog);
        QCOMPARE(opened.size(), 1);
        QVERIFY(dialog->isVisible());
        QVERIFY(!f.form.isVisible());
        QCOMPARE(dialog->pos(), QPoint(200, 100));
        QCOMPARE(phoneClosed, 1);
        QCOMPARE(searchClosed, 1);
        QVERIFY(!panelslot::isOpen(f.panel("lastPicture1")));
        QVERIFY(panelslot::isOpen(f.panel("catPicture1")));

        // The dialog changes the colour in place and is moved; Close hands back.
        f.settings.windowColor = 0x80;
        dialog->move(300, 150);
        QTest::mouseClick(dialog->control<QPushButton>("Command3"), Qt::LeftButton);
        QVERIFY(f.form.isVisible());
        // The window comes back where the dialog was left, not where it stood itself, and takes up
        // the colour that was changed meanwhile.
        QCOMPARE(f.form.pos(), QPoint(300, 150));
        // The dialog may go only after the event loop has run, so its end is polled for.
        QTRY_VERIFY(f.window.settingsDialog() == nullptr);
        QCOMPARE(f.form.backColor(), forms::vbColor(0x80));
    }

    // Ctrl+P prints the two weeks shown, from the schedule in memory, on the paper the print
    // dialog sets up; a cancelled dialog prints nothing.
    void printKeyPrintsTheWeeksShown()
    {
        Frame f;
        f.state.List2.insert(MakeEntry("2026/12/31", sj("仕事"), "Delta"));
        f.state.List2.insert(MakeEntry("2027/01/09", sj("家"), "Foxtrot"));
        f.state.List2.insert(MakeEntry("2027/01/10", sj("家"), "Echo")); // the week after
        // The first day printed. Two weeks from here end on 2027/01/09, so Foxtrot falls on the
        // last day and Echo one day outside; the range also crosses the year's end.
        f.state.Label5 = "2026/12/27";
        f.form.show();
        f.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.form));

        // With no printOn set, the fake dialog counts as cancelled: its title is recorded, and no
        // message may follow.
        QTest::keySequence(&f.form, QKeySequence("Ctrl+P"));
        QCOMPARE(f.prompter.printTitles, QStringList{QStringLiteral("VELDA 2026/12/27")});

        const QString pdf = f.dir.filePath(QStringLiteral("week.pdf"));
        {
            // The block ends the writer's life before the file is read, so that the PDF is
            // complete. printOn is cleared first, as it would otherwise point to a dead writer.
            QPdfWriter writer(pdf);
            writer.setPageLayout(refill::pageLayout(true));
            f.prompter.printOn = &writer;
            QTest::keySequence(&f.form, QKeySequence("Ctrl+P"));
            f.prompter.printOn = nullptr;
        }
        QCOMPARE(f.prompter.printTitles.size(), 2);
        QProcess text;
        // Needs pdftotext on the machine; the dash sends the text to standard output. If the tool
        // is not there, the wait below fails the test.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(page.contains(QStringLiteral("Delta")), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("Foxtrot")));
        QVERIFY(!page.contains(QStringLiteral("Echo")));
        QVERIFY(page.contains(QStringLiteral("2026/12")) &&
                page.contains(QStringLiteral("2027/01")));
        // No entry holds this text, New Year's Day, so the page itself must add it for 2027/01/01.
        QVERIFY(page.contains(QStringLiteral("元日")));
        QCOMPARE(f.prompter.messages.size(), 0);

        // A page that could not be made is said so, not taken for printed.
        QPdfWriter nowhere(f.dir.filePath(QStringLiteral("none/week.pdf")));
        // The folder "none" does not exist, so this writer cannot open its file.
        f.prompter.printOn = &nowhere;
        QTest::keySequence(&f.form, QKeySequence("Ctrl+P"));
        f.prompter.printOn = nullptr;
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(f.prompter.messages[0].text, QStringLiteral("印刷できませんでした。"));
    }

    void systemCloseAsksTheApplication()
    {
        Frame f;
        f.window.load();
        f.form.show();
        QSignalSpy close(&f.window, &MainWindow::closeRequested);
        // The close event is refused and turned into one closeRequested signal. Whether the
        // program ends is up to the receiver, so with nobody acting on it here the window stays
        // visible.
        QVERIFY(!f.form.close());
        QCOMPARE(close.size(), 1);
        QVERIFY(f.form.isVisible());
    }
};

VELDA_REGISTER_TEST(MainWindowTest)
#include "tst_mainwindow.moc"
