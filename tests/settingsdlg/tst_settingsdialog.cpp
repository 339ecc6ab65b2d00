/*
 * Drives the settings dialog with simulated mouse and key events over fake services and checks
 * what it shows and what it writes into Settings. Each test builds a Dialog fixture, changes
 * settings where the case needs it and calls open(), which clicks a label of the main form; the
 * settingsDialogOpened signal then attaches a SettingsDialog and loads it before open() returns.
 * After that the tests act through pick(), press() and focused(), queue file names in the
 * prompter, and compare settings, captions and the reload count. Settings have to be filled in
 * before open(), because loading reads them.
 */
#include "base/cp932.h"
#include "base/version.h"
#include "fakes/fakeservices.h"
#include "fakes/testsuite.h"
#include "forms/formlabel.h"
#include "forms/formshape.h"
#include "forms/option3d.h"
#include "forms/setform.h"
#include "forms/twips.h"
#include "forms/weekform.h"
#include "mainwin/mainwindow.h"
#include "settingsdlg/settingsdialog.h"
#include "state/mainstate.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>

namespace {

// The main window over fake services, with the dialog's behaviour attached as the
// application attaches it when the Settings command opens the dialog.
struct Dialog : FakeServices
{
    // The settings path, the colour, the reload hook and the signal connection are all in place
    // before window.load() runs. The colour is an argument for that reason: a test can change the
    // other settings only after the constructor, which is early enough for the dialog but not for
    // the loading of the main window.
    explicit Dialog(QByteArray basecolor = "Blue")
    {
        // Makes relative file names land in the temporary folder. The current folder belongs to
        // the whole process, so it stays changed until the next fixture sets its own.
        QDir::setCurrent(dir.path());
        settings.settingsPath = dir.filePath("velda.ini");
        settings.basecolor = basecolor;
        state.loadCategories.set([this] {
            ++reloads;
            if (whileReloading)
                whileReloading();
        });
        // Runs directly inside the signal, so the behaviour is attached and loaded when the click
        // in open() returns. The destroyed connection drops the behaviour together with the form
        // it was built on, and another opening gets a new one.
        QObject::connect(&window, &MainWindow::settingsDialogOpened, [this](SetForm *d) {
            behaviour = std::make_unique<SettingsDialog>(*d, state, programFolder);
            QObject::connect(d, &QObject::destroyed, [this] { behaviour.reset(); });
            behaviour->load();
        });
        window.load();
        // Drops whatever window.load() may have counted, so that a test sees just the reloads from
        // the opening on.
        reloads = 0;
        form.move(120, 80);
        form.show();
        // The main window's activation unloads the dialog: let the first one pass before the
        // dialog opens.
        QApplication::setActiveWindow(&form);
        // A constructor has no return value to report a failed wait with, so the result is kept
        // for open() to assert.
        ok = QTest::qWaitForWindowActive(&form);
    }

    // Opens the dialog the way a user does, by a click on the main form. The pointer is read right
    // after the click without waiting, so the opening has to be synchronous.
    SetForm &open()
    {
        Q_ASSERT(ok);
        QTest::mouseClick(form.control<FormLabel>("Label26"), Qt::LeftButton);
        SetForm *d = window.settingsDialog();
        Q_ASSERT(d);
        return *d;
    }
    SetForm &dialog() const { return *window.settingsDialog(); }
    // Looks the control up by name and type in the dialog that is open now. It needs an open
    // dialog, because dialog() dereferences the window's pointer; after a close, tests have to ask
    // window.settingsDialog() instead.
    template<class T> T *get(const QString &name) const
    {
        T *c = dialog().control<T>(name);
        Q_ASSERT_X(c, "test", qPrintable(name));
        return c;
    }
    QString caption(const QString &label) const { return get<FormLabel>(label)->caption(); }
    bool selected(const QString &option) const { return get<Option3D>(option)->isChecked(); }
    // A click on the option's round mark.
    void pick(const QString &option)
    {
        auto *o = get<Option3D>(option);
        QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(6, o->height() / 2));
    }
    void press(const QString &button)
    {
        QTest::mouseClick(get<QPushButton>(button), Qt::LeftButton);
    }
    // The dialog is made the active window first, since a widget gets the keyboard focus only in
    // an active window. Activation can arrive late, so callers wait with a QTRY macro for the
    // selected text before they send keys.
    QLineEdit *focused(const QString &box)
    {
        auto *edit = get<QLineEdit>(box);
        dialog().activateWindow();
        QApplication::setActiveWindow(&dialog());
        edit->setFocus();
        return edit;
    }

    // Declared before the other members, so it is destroyed after them and the folder outlasts the
    // windows.
    QTemporaryDir dir;
    QString programFolder = QStringLiteral("/opt/velda");
    Settings settings;
    // Before the windows: the dialog takes its behaviour with it when it goes.
    std::unique_ptr<SettingsDialog> behaviour;
    // The order of these three matters: members are built in the order of declaration, state needs
    // settings, and window needs both form and state.
    WeekForm form;
    MainState state{settings, services()};
    MainWindow window{form, state};
    int reloads = 0;
    // Optional hook that runs in the middle of a category reload, so that a test can look at the
    // half-loaded dialog.
    std::function<void()> whileReloading;
    bool ok = false;
};

const QString OpenTitle = QStringLiteral("ファイルを開く");
// Pairs of a description and a pattern, separated by bars. The tests compare the whole string, so
// the bar at the end counts as well.
const QString TextFilter = QStringLiteral("Text File (*.TXT)|*.TXT|All Files (*.*)|*.*|");
const QString WaveFilter = QStringLiteral("WAVE File (*.WAV)|*.WAV|All Files (*.*)|*.*|");

// Encodes an expected text in the code page the settings are stored in. A text that cannot be
// encoded becomes a question mark, which makes the comparison fail instead of reading an empty
// optional.
QByteArray sj(const QString &s)
{
    return cp932::fromUnicode(s).value_or(QByteArray("?"));
}

// Text that no key of the test keyboard types, in one key event.
void typeText(QWidget *w, const QString &text)
{
    // Key code 0 leaves the text as the only content of the event. sendEvent() delivers it before
    // it returns, so the box can be checked on the next line.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &key);
}

} // namespace

class SettingsDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void opensWithTheOptionsOfTheSettings_data()
    {
        QTest::addColumn<QByteArray>("basecolor");
        QTest::addColumn<QByteArray>("position");
        QTest::addColumn<QByteArray>("chime");
        QTest::addColumn<QByteArray>("start");
        // The options expected selected; an empty name: none in that group.
        QTest::addColumn<QStringList>("selectedOptions");
        // The low byte is red, the next green, the third blue: 0x80 goes with Red and 0x8000 with
        // Green.
        QTest::addColumn<quint32>("colour");
        // In twips, 1440 to the inch; the check converts it to pixels before comparing.
        QTest::addColumn<int>("markerLeft");
        QTest::addColumn<bool>("chimeSoundEnabled");

        QTest::newRow("Green, left, ON, Note Style")
            << QByteArray("Green") << QByteArray("left") << QByteArray("ON")
            << QByteArray("Note Style")
            << QStringList{"Option3D1(1)", "Option3D2(0)", "Option3D3(0)", "Optionstart(1)"}
            << quint32(0x8000) << 90 << true;
        QTest::newRow("Red, right, OFF, Small Clock")
            << QByteArray("Red") << QByteArray("right") << QByteArray("OFF")
            << QByteArray("Small Clock")
            << QStringList{"Option3D1(3)", "Option3D2(1)", "Option3D3(1)", "Optionstart(0)"}
            << quint32(0x80) << 885 << false;
        // Captions must match exactly; the start style keeps "Note Style" of the new dialog.
        QTest::newRow("no caption matches")
            << QByteArray("red") << QByteArray("Right") << QByteArray("off")
            << QByteArray("Big Clock") << QStringList{"", "", "", "Optionstart(1)"}
            << quint32(0x800000) << 90 << true;
    }
    void opensWithTheOptionsOfTheSettings()
    {
        QFETCH(QByteArray, basecolor);
        QFETCH(QByteArray, position);
        QFETCH(QByteArray, chime);
        QFETCH(QByteArray, start);
        QFETCH(QStringList, selectedOptions);
        QFETCH(quint32, colour);
        QFETCH(int, markerLeft);
        QFETCH(bool, chimeSoundEnabled);

        // The colour has to go in through the constructor, ahead of window.load(). The other three
        // are set here, before open() makes the dialog read them.
        Dialog f(basecolor);
        f.settings.SmallPosition = position;
        f.settings.clockset = chime;
        f.settings.startsmall = start;
        SetForm &d = f.open();

        const char *groups[4] = {"Option3D1", "Option3D2", "Option3D3", "Optionstart"};
        const int counts[4] = {4, 2, 2, 2};
        // Checks the unselected options as well as the selected one. With Red, Option3D1(3) must
        // be on and Option3D1(0) to (2) off, so a second mark in a group would fail too.
        for (int g = 0; g < 4; ++g) {
            for (int k = 0; k < counts[g]; ++k) {
                const QString name = forms::indexed(QLatin1String(groups[g]), k);
                QVERIFY2(f.selected(name) == (selectedOptions[g] == name), qPrintable(name));
            }
        }
        QCOMPARE(d.backColor(), forms::vbColor(colour));
        QCOMPARE(f.get<FormLabel>("Label19")->textColor(), forms::vbColor(colour));
        QCOMPARE(f.get<FormLabel>("Label1")->x(), forms::twipsToPx(markerLeft));
        QCOMPARE(f.get<QPushButton>("Command5")->isEnabled(), chimeSoundEnabled);
        // Selecting what the settings say leaves them as they were.
        QCOMPARE(f.settings.basecolor, basecolor);
        QCOMPARE(f.settings.SmallPosition, position);
        QCOMPARE(f.settings.clockset, chime);
        QCOMPARE(f.settings.startsmall, start);
    }

    void opensWithTheNamesTitleAndLeadTime()
    {
        Dialog f;
        f.settings.DATAFILE = sj("予定.txt");
        f.settings.telFile = "phones.txt";
        f.settings.CATEGORYFILE = "items.txt";
        f.settings.alarmfile = "alarm.wav";
        f.settings.clockfile = "chime.wav";
        f.settings.VELDATITLE = sj("私の手帳");
        f.settings.beforetime = 12;
        QString folderAtReload, titleAtReload;
        // Samples two controls while load() is under way. This is what shows the order of loading:
        // at the reload the folder label is already filled and the title box is still empty.
        f.whileReloading = [&] {
            folderAtReload = f.caption("Label18");
            titleAtReload = f.get<QLineEdit>("Text2")->text();
        };
        f.open();

        QCOMPARE(f.caption("Label21"), QString::fromLatin1(versionText));
        QCOMPARE(f.caption("Label7"), QStringLiteral("予定.txt"));
        QCOMPARE(f.caption("Label18"), QStringLiteral("/opt/velda"));
        QCOMPARE(f.caption("Label10"), QStringLiteral("phones.txt"));
        QCOMPARE(f.caption("Label14"), QStringLiteral("items.txt"));
        QCOMPARE(f.caption("Label5"), QStringLiteral("alarm.wav"));
        QCOMPARE(f.caption("Label6"), QStringLiteral("chime.wav"));
        QCOMPARE(f.get<QLineEdit>("Text2")->text(), QStringLiteral("私の手帳"));
        QCOMPARE(f.get<QLineEdit>("Text1")->text(), QStringLiteral("12"));
        // Filling the box while loading must not write a different number back.
        QCOMPARE(f.settings.beforetime, 12);
        // Opening reads the category table again, after the folder and before the title.
        QCOMPARE(f.reloads, 1);
        QCOMPARE(folderAtReload, QStringLiteral("/opt/velda"));
        QCOMPARE(titleAtReload, QString());
        // Opening the dialog by itself must not bring up a file chooser.
        QVERIFY(f.prompter.dialogs.isEmpty());
    }

    void opensWithoutCategoryFileWithoutReading()
    {
        Dialog f;
        // Cleared after the constructor, so it affects just the dialog: with no name to read,
        // loading must skip the reload it otherwise does once.
        f.settings.CATEGORYFILE.clear();
        f.open();
        QCOMPARE(f.reloads, 0);
        QCOMPARE(f.caption("Label14"), QString());
    }

    // Bytes that code page 932 does not decode and encode back to themselves (0x85 0x40 is
    // unassigned) stay as they were while the user changes nothing.
    void openingKeepsNamesAndTitleByteForByte()
    {
        Dialog f;
        // A hex escape in C++ takes in as many hex digits as follow, so the character after \x40
        // must not be one. The o here and the blank in the title below end the escape.
        const QByteArray odd = "ph\x85\x40one.txt";
        f.settings.telFile = odd;
        f.settings.alarmfile = odd;
        f.settings.VELDATITLE = "My \x85\x40 book";
        f.open();
        // The controls show decoded text, from which these bytes cannot be made again. If loading
        // wrote the shown text back into the settings, the three comparisons would fail.
        QCOMPARE(f.settings.telFile, odd);
        QCOMPARE(f.settings.alarmfile, odd);
        QCOMPARE(f.settings.VELDATITLE, QByteArray("My \x85\x40 book"));
        QVERIFY(f.prompter.messages.isEmpty());
    }

    // Both ways out have to bring the main window back in the same state, so the whole test runs
    // once for each.
    void colourTakesEffectAtOnceAndInTheMainWindowAfterClose_data()
    {
        QTest::addColumn<bool>("byCloseButton");
        QTest::newRow("Close") << true;
        QTest::newRow("the window's own close") << false;
    }
    void colourTakesEffectAtOnceAndInTheMainWindowAfterClose()
    {
        QFETCH(bool, byCloseButton);
        Dialog f("Green");
        SetForm &d = f.open();
        QVERIFY(f.selected("Option3D1(1)"));
        QCOMPARE(d.backColor(), forms::vbColor(0x8000));
        // The main form is hidden as long as the dialog is open, which is why its colour can lag
        // behind further down.
        QVERIFY(!f.form.isVisible());

        // One click has to reach the stored caption, the stored colour number, and the dialog's
        // own background, text and shape.
        f.pick("Option3D1(3)");
        QVERIFY(f.selected("Option3D1(3)"));
        QVERIFY(!f.selected("Option3D1(1)"));
        QCOMPARE(f.settings.basecolor, QByteArray("Red"));
        QCOMPARE(f.settings.windowColor, quint32(0x80));
        QCOMPARE(d.backColor(), forms::vbColor(0x80));
        QCOMPARE(f.get<FormLabel>("Label19")->textColor(), forms::vbColor(0x80));
        QCOMPARE(f.get<FormShape>("Shape1")->fillColor(), forms::vbColor(0x80));
        // The hidden main window keeps its colour until it comes back.
        QCOMPARE(f.form.backColor(), forms::vbColor(0x8000));

        // Moves the dialog away from where it opened, so that the position check below shows the
        // main form coming back at the dialog's place and not at its own old one, 120, 80.
        d.move(260, 140);
        if (byCloseButton)
            f.press("Command3");
        else
            d.close();
        QVERIFY(f.form.isVisible());
        QCOMPARE(f.form.pos(), QPoint(260, 140));
        // The main form is visible as soon as the close returns, but the dialog may be deleted
        // later from the event loop, so this waits. The colour and the behaviour are checked after
        // it, when the dialog has gone.
        QTRY_VERIFY(f.window.settingsDialog() == nullptr);
        QCOMPARE(f.form.backColor(), forms::vbColor(0x80));
        QVERIFY(!f.behaviour);
        // Nothing reached the settings file.
        QVERIFY(!QFile::exists(f.settings.settingsPath));
    }

    void lateActivationOfTheHiddenWindowLeavesTheDialogOpen()
    {
        Dialog f;
        // A QPointer turns null when its object is deleted, so the check below notices a dialog
        // that has gone without touching freed memory.
        const QPointer<SetForm> d = &f.open();
        // Activating the main window normally unloads the dialog. Here the event reaches a form
        // that is hidden, as when the window system delivers it late, and it must be ignored.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&f.form, &activate);
        // Lets queued events run first, so that an unload that was only posted can show up in the
        // checks.
        QCoreApplication::processEvents();
        QVERIFY(d);
        QCOMPARE(f.window.settingsDialog(), d.data());
        QVERIFY(f.behaviour);
        QVERIFY(d->isVisible());
    }

    void positionMovesTheTimeMarker()
    {
        Dialog f;
        f.open();
        auto *marker = f.get<FormLabel>("Label1");
        // Kept to show that the marker moves sideways only: 90 twips for left, 885 for right, at
        // the same height.
        const int top = marker->y();
        QCOMPARE(marker->x(), forms::twipsToPx(90));

        f.pick("Option3D2(1)");
        QCOMPARE(f.settings.SmallPosition, QByteArray("right"));
        QCOMPARE(marker->pos(), QPoint(forms::twipsToPx(885), top));
        f.pick("Option3D2(0)");
        QCOMPARE(f.settings.SmallPosition, QByteArray("left"));
        QCOMPARE(marker->pos(), QPoint(forms::twipsToPx(90), top));
    }

    void chimeOffDisablesTheChimeSound()
    {
        Dialog f;
        f.open();
        auto *chimeSound = f.get<QPushButton>("Command5");
        QVERIFY(chimeSound->isEnabled());
        f.pick("Option3D3(1)");
        QCOMPARE(f.settings.clockset, QByteArray("OFF"));
        QVERIFY(!chimeSound->isEnabled());
        // Command4 chooses the reminder sound, which does not depend on the chime, so it must stay
        // usable.
        QVERIFY(f.get<QPushButton>("Command4")->isEnabled());
        f.pick("Option3D3(0)");
        QCOMPARE(f.settings.clockset, QByteArray("ON"));
        QVERIFY(chimeSound->isEnabled());
    }

    void startStyleIsTheChosenCaption()
    {
        Dialog f;
        f.open();
        // The setting holds the caption of the option, not its index. Index 0 is picked first so
        // that the click on index 1 is certain to change something.
        f.pick("Optionstart(0)");
        QCOMPARE(f.settings.startsmall, QByteArray("Small Clock"));
        f.pick("Optionstart(1)");
        QCOMPARE(f.settings.startsmall, QByteArray("Note Style"));
    }

    void leadTimeTyping_data()
    {
        QTest::addColumn<QString>("keys"); // typed after the box took the focus
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beforetime");

        // The 6 replaces the selected 5. The 0 would make 60, so it is dropped and both the text
        // and the minutes stay at 6.
        QTest::newRow("6 then 0") << "60"
                                  << "6" << 6;
        QTest::newRow("5.5 rounds to 6") << "5.5"
                                         << "5.5" << 6;
        QTest::newRow("6.5 rounds to 6") << "6.5"
                                         << "6.5" << 6;
        QTest::newRow("second point") << "5.5."
                                      << "5.5" << 6;
        QTest::newRow("letter") << "4a"
                                << "4" << 4;
        // The point after 59 is accepted and still means 59 minutes. Only the last 5 would take
        // the value over the limit.
        QTest::newRow("59.5 is refused at its 5") << "59.5"
                                                  << "59." << 59;
        // A text without a number leaves the setting alone, so the 5 set before opening remains.
        QTest::newRow("lone minus keeps the minutes") << "-"
                                                      << "-" << 5;
        QTest::newRow("no digit after a minus") << "-3"
                                                << "-" << 5;
        QTest::newRow("lone point keeps the minutes") << "."
                                                      << "." << 5;
        // The 7 is stored as soon as it is typed. Emptying the box afterwards keeps this last good
        // value and does not go back to the 5 from the opening.
        QTest::newRow("emptied keeps the minutes") << "7\b"
                                                   << "" << 7;
    }
    void leadTimeTyping()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, beforetime);
        Dialog f;
        // Gives the box a known text and the rows without a number a known value to keep.
        f.settings.beforetime = 5;
        f.open();
        QLineEdit *box = f.focused("Text1");
        // The focus selects the whole text, so the first key replaces it.
        QTRY_COMPARE(box->selectedText(), QStringLiteral("5"));
        // QTest turns the \b of the last row into the Backspace key, so this loop needs no special
        // case for it.
        for (const QChar c : keys)
            QTest::keyClick(box, c.toLatin1());
        QCOMPARE(box->text(), text);
        QCOMPARE(f.settings.beforetime, beforetime);
    }

    // Keys that take a character out can no more leave a number over 59 than typing can.
    void leadTimeEditingKeys_data()
    {
        // Typed after the box took the focus: a character types itself, < Left, > Right,
        // ^ Home, } Shift+Right, B Backspace, D Delete, X Ctrl+X.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beforetime");
        // Left puts the cursor between the point and the last 9. Without the point the text would
        // read 99, so the Backspace is refused and 9.9 still rounds to 10.
        QTest::newRow("backspace over the point") << "9.9<B"
                                                  << "9.9" << 10;
        QTest::newRow("delete of the point") << "9.9^>D"
                                             << "9.9" << 10;
        // Home, Right and Shift+Right select just the point. Ctrl+X reaches the same forbidden 99
        // by another way than Backspace and Delete.
        QTest::newRow("cut of the point") << "9.9^>}X"
                                          << "9.9" << 10;
        // The same keys as in the first row, but the result 59 is within the limit. So it is the
        // outcome that decides, not the fact that a point is removed.
        QTest::newRow("5.9 to 59 is fine") << "5.9<B"
                                           << "59" << 59;
        // The remaining .9 is still a number and rounds to 1.
        QTest::newRow("delete of a leading zero") << "0.9^D"
                                                  << ".9" << 1;
    }
    void leadTimeEditingKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, beforetime);
        Dialog f;
        f.settings.beforetime = 5;
        f.open();
        QLineEdit *box = f.focused("Text1");
        QTRY_COMPARE(box->selectedText(), QStringLiteral("5"));
        // Plays the row as a small script. Seven characters stand for editing keys, and the others
        // are typed as they are, so a row cannot type a capital B, D or X.
        for (const QChar c : keys) {
            switch (c.unicode()) {
            case '<':
                QTest::keyClick(box, Qt::Key_Left);
                break;
            case '>':
                QTest::keyClick(box, Qt::Key_Right);
                break;
            case '^':
                QTest::keyClick(box, Qt::Key_Home);
                break;
            case '}':
                QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
                break;
            case 'B':
                QTest::keyClick(box, Qt::Key_Backspace);
                break;
            case 'D':
                QTest::keyClick(box, Qt::Key_Delete);
                break;
            case 'X':
                QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
                break;
            default:
                QTest::keyClick(box, c.toLatin1());
                break;
            }
        }
        QCOMPARE(box->text(), text);
        QCOMPARE(f.settings.beforetime, beforetime);
    }

    void leadTimeTakesNoPaste()
    {
        Dialog f;
        f.open();
        QLineEdit *box = f.focused("Text1");
        // The focus selects the whole text, perhaps a moment later. Waiting for that first keeps
        // the selection from coming back after End has removed it.
        QTRY_VERIFY(box->hasSelectedText());
        QTest::keyClick(box, Qt::Key_End);
        QApplication::clipboard()->setText(QStringLiteral("abc"));
        // Ctrl+V and Shift+Insert are separate shortcuts for the same paste, so both have to be
        // blocked. The context menu and drag and drop would be further ways in, which the two
        // property checks below cover.
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(box->text(), QStringLiteral("5"));
        QCOMPARE(box->contextMenuPolicy(), Qt::NoContextMenu);
        QVERIFY(!box->acceptDrops());
        // Moving and deleting still work.
        QTest::keyClick(box, Qt::Key_Home);
        // Home has to move the cursor in front of the 5 for Delete to empty the box, so the final
        // check covers both keys.
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(box->text(), QString());
    }

    void titleBox()
    {
        Dialog f;
        f.settings.VELDATITLE = "Old";
        f.open();
        QLineEdit *box = f.focused("Text2");
        QTRY_COMPARE(box->selectedText(), QStringLiteral("Old"));
        // The first key replaces the selected Old, and each later one adds to it. The setting
        // follows while typing, with no need to leave the box.
        QTest::keyClicks(box, QStringLiteral("My "));
        QCOMPARE(f.settings.VELDATITLE, QByteArray("My "));
        typeText(box, QStringLiteral("手帳"));
        QCOMPARE(f.settings.VELDATITLE, sj("My 手帳"));

        // A character code page 932 cannot hold is refused with a message.
        typeText(box, QStringLiteral("😀"));
        // The refused character lies outside the 16-bit range and takes two QChars. Sent as one
        // event it must give one message, not one for each half, and leave both box and setting as
        // they were.
        QCOMPARE(f.prompter.messages.size(), 1);
        QVERIFY(f.prompter.messages[0].text.contains(QStringLiteral("😀")));
        QCOMPARE(box->text(), QStringLiteral("My 手帳"));
        QCOMPARE(f.settings.VELDATITLE, sj("My 手帳"));
        // The title is the box's text as it is, a trailing blank included.
        QTest::keyClick(box, Qt::Key_Backspace);
        // The two Backspaces take out the two Japanese characters and leave the blank before them
        // at the end.
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(f.settings.VELDATITLE, QByteArray("My "));
    }

    void fileChoosers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("reloads");

        QTest::newRow("phone book") << "Command1"
                                    << "Label10"
                                    << "TEL-FILE"
                                    << "TXT" << TextFilter << 0;
        // The one row with a reload: a new category file has to be read at once, while the other
        // three choices just store a name.
        QTest::newRow("categories") << "Command2"
                                    << "Label14"
                                    << "CATEGORYFILE"
                                    << "TXT" << TextFilter << 1;
        QTest::newRow("reminder sound") << "Command4"
                                        << "Label5"
                                        << "alarmfile"
                                        << "WAV" << WaveFilter << 0;
        QTest::newRow("chime sound") << "Command5"
                                     << "Label6"
                                     << "clockfile"
                                     << "WAV" << WaveFilter << 0;
    }
    void fileChoosers()
    {
        QFETCH(QString, button);
        QFETCH(QString, label);
        QFETCH(QString, key);
        QFETCH(QString, extension);
        QFETCH(QString, filter);
        QFETCH(int, reloads);
        Dialog f;
        f.open();
        // Opening has already read the categories once; from here on only the chooser's own
        // reloads count.
        f.reloads = 0;
        // Maps the key of the row to its field and looks it up at each call, so the same
        // expression gives the value before and after a choice. A key that matches none of the
        // three names means clockfile.
        auto value = [&]() -> QByteArray & {
            if (key == "TEL-FILE")
                return f.settings.telFile;
            if (key == "CATEGORYFILE")
                return f.settings.CATEGORYFILE;
            if (key == "alarmfile")
                return f.settings.alarmfile;
            return f.settings.clockfile;
        };
        const QByteArray before = value();

        // Cancelled: nothing changes.
        f.press(button);
        // With no file name queued the fake prompter answers as if cancelled, but it still records
        // the request, so title, filter and extension can be checked.
        QCOMPARE(f.prompter.dialogs.size(), 1);
        const Prompter::FileDialog d = f.prompter.dialogs[0];
        QCOMPARE(d.kind, Prompter::FileDialog::Kind::Open);
        QCOMPARE(d.title, OpenTitle);
        QCOMPARE(d.filter, filter);
        QCOMPARE(d.filterIndex, 1);
        QCOMPARE(d.defaultExtension, extension);
        QCOMPARE(value(), before);
        QCOMPARE(f.caption(label), cp932::toUnicode(before));
        QCOMPARE(f.reloads, 0);

        // Chosen: the full name, also in a folder with a Japanese name.
        const QString path = f.dir.filePath(QStringLiteral("日本/file.") + extension.toLower());
        f.prompter.files.push_back(path);
        f.press(button);
        QCOMPARE(f.prompter.dialogs.size(), 2);
        QCOMPARE(f.caption(label), path);
        QCOMPARE(value(), sj(path));
        // 1 for the category file and 0 for the others, counted over both presses.
        QCOMPARE(f.reloads, reloads);
        QVERIFY(f.prompter.messages.isEmpty());
    }

    void soundChoosersRefuseSpecialFiles_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("file"); // in the test folder, or absolute
        // A FIFO is a case of its own because opening one for reading normally waits until
        // something opens it for writing, which would hang the program when the sound is played.
        QTest::newRow("reminder, FIFO") << "Command4"
                                        << "fifo.wav";
        QTest::newRow("chime, FIFO") << "Command5"
                                     << "fifo.wav";
        QTest::newRow("reminder, device") << "Command4"
                                          << "/dev/null";
        QTest::newRow("chime, folder") << "Command5"
                                       << "folder.wav";
    }
    void soundChoosersRefuseSpecialFiles()
    {
        QFETCH(QString, button);
        QFETCH(QString, file);
        Dialog f;
        // The mode 0600 gives the owner read and write access, so a refusal cannot be put down to
        // missing rights. encodeName() turns the path into the bytes the system call expects.
        QVERIFY(::mkfifo(QFile::encodeName(f.dir.filePath("fifo.wav")).constData(), 0600) == 0);
        QVERIFY(QDir(f.dir.path()).mkdir("folder.wav"));
        f.open();
        // An absolute name such as /dev/null comes back as it is; fifo.wav and folder.wav are put
        // behind the test folder.
        const QString path = QDir(f.dir.path()).absoluteFilePath(file);
        f.prompter.files.push_back(path);
        f.press(button);
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(f.prompter.messages[0].title, OpenTitle);
        // The full path must stand on a line of its own in the message, hence the line break on
        // both sides.
        QVERIFY(f.prompter.messages[0].text.contains(QLatin1Char('\n') + path + QLatin1Char('\n')));
        // Both settings are checked whichever button was pressed, so a choice that landed in the
        // wrong field would fail as well. ding.wav is the name that a new Settings starts with.
        QCOMPARE(f.settings.alarmfile, QByteArray("ding.wav"));
        QCOMPARE(f.settings.clockfile, QByteArray("ding.wav"));
        QCOMPARE(f.caption(button == "Command4" ? "Label5" : "Label6"), QStringLiteral("ding.wav"));
    }

    void sameCategoryFileReloadsOnce()
    {
        Dialog f;
        f.open();
        f.reloads = 0;
        const QString path = f.dir.filePath("items.txt");
        // Two answers, one for each press. The second press must still ask, which makes two
        // dialogs, but the name is the one already set, so the count stays at 1.
        f.prompter.files = {path, path};
        f.press("Command2");
        QCOMPARE(f.reloads, 1);
        QCOMPARE(f.settings.CATEGORYFILE, sj(path));
        f.press("Command2");
        QCOMPARE(f.prompter.dialogs.size(), 2);
        QCOMPARE(f.reloads, 1);
    }

    void chosenNameLosesTrailingBlanks()
    {
        Dialog f;
        f.open();
        // The label shows the name with its two trailing blanks, while the setting gets it without
        // them. The title box differs: there a trailing blank is kept.
        const QString path = f.dir.filePath("phones.txt  ");
        f.prompter.files.push_back(path);
        f.press("Command1");
        QCOMPARE(f.caption("Label10"), path);
        QCOMPARE(f.settings.telFile, sj(f.dir.filePath("phones.txt")));
    }

    void unusableFileNameIsRefused()
    {
        Dialog f;
        f.open();
        f.reloads = 0;
        // The name cannot be written in code page 932. The category button is used because a
        // wrongly accepted name would show in three places: the setting, the label and the reload
        // count.
        f.prompter.files.push_back(f.dir.filePath(QStringLiteral("😀.txt")));
        f.press("Command2");
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(f.prompter.messages[0].title, OpenTitle);
        QCOMPARE(f.settings.CATEGORYFILE, QByteArray("vditem.txt"));
        QCOMPARE(f.caption("Label14"), QStringLiteral("vditem.txt"));
        QCOMPARE(f.reloads, 0);
    }
};

// The include that follows is needed because the class with Q_OBJECT is declared in a .cpp file,
// so its generated code has to be compiled here, after the class.
VELDA_REGISTER_TEST(SettingsDialogTest)
#include "tst_settingsdialog.moc"
