/*
 * Drives the input panel through its own controls on a shown week form with fake services, then
 * checks what is left in three places: List2 (the schedule), the day list of the slot and List3
 * (today's texts). Each test builds a fresh Panel, calls load() first so that the slots have their
 * dates and lines, opens the panel, edits the boxes and clicks a button. Answers for the fake
 * prompter have to be set before the click that asks.
 */
#include "editing/inputpanel.h"
#include "fakes/testsuite.h"
#include "forms/formlabel.h"
#include "forms/option3d.h"
#include "forms/twips.h"
#include "state/panelslots.h"
#include "weekfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

// Week from Sunday 2024/04/28: slot 4 is today, 2024/05/02.
class InputPanelTest : public QObject
{
    Q_OBJECT

    struct Panel : WeekFixture
    {
        // Built after the WeekFixture base, whose form and state it works on, and destroyed before
        // them.
        InputPanel panel{form, state};
        QList<int> marked;
        Panel()
        {
            // Keeps the day index and drops the second argument, so a test can tell whether a way
            // of opening the panel marked a day.
            state.MarkChosenDay.set([this](int d, int) { marked << d; });
        }
        QComboBox *item() const { return form.control<QComboBox>("inpCombo2"); }
        QPlainTextEdit *text() const { return form.control<QPlainTextEdit>("inpText1"); }
        QPushButton *button(const char *name) const { return form.control<QPushButton>(name); }
        QWidget *widget() const { return form.control("inpPicture1"); }
        void heading(int i) const
        {
            QTest::mouseClick(form.control<FormLabel>("Label1", i), Qt::LeftButton);
        }
        // The row is a position in the day list, which can differ from the entry's position in
        // List2 and in List3.
        void doubleClick(int i, int row) const
        {
            // As the window system delivers it: a click, then the second press.
            QListWidget *l = day(i);
            const QPoint at = l->visualItemRect(l->item(row)).center();
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
        }
        // Replaces both boxes outright. Setting the edit text chooses nothing from the combo box's
        // list.
        void type(const QString &itemText, const QString &body) const
        {
            item()->setEditText(itemText);
            text()->setPlainText(body);
        }
        // The lists hold CP932 bytes; decoding them lets the tests compare with readable literals.
        QStringList texts(const QList<QByteArray> &list) const
        {
            QStringList out;
            for (const QByteArray &b : list)
                out << cp932::toUnicode(b);
            return out;
        }
    };

private slots:
    void registerNewEntryForToday()
    {
        Panel p;
        p.load({MakeEntry("2024/05/02", sj("会議"), sj("PM3:00 定例"))});
        p.heading(4);
        QVERIFY(panelslot::isOpen(p.widget()));
        QCOMPARE(p.widget()->x(), forms::twipsToPx(panelslot::rightSlot));
        QCOMPARE(p.marked, QList<int>({4}));
        QCOMPARE(p.form.control<FormLabel>("inpLabel9")->caption(), "2024/05/02");
        // A new entry has this word here, while a change has a number instead, as the double-click
        // tests show.
        QCOMPARE(p.state.inpLabel1.text(), "calender");
        QVERIFY(!p.button("inpCommand6")->isEnabled());
        p.type("外出", "AM9:00 銀行");
        p.button("inpcommand3")->click();
        QVERIFY(!panelslot::isOpen(p.widget()));
        // The item field is filled up to 8 bytes: 外出 takes four in CP932, so four blanks follow
        // it. The new entry also comes last in List2 here, so this case cannot tell appending from
        // List2's own order.
        QCOMPARE(p.schedule(),
                 QList<QByteArray>({MakeEntry("2024/05/02", sj("会議"), sj("PM3:00 定例")),
                                    MakeEntry("2024/05/02", sj("外出"), sj("AM9:00 銀行"))}));
        // Appended at the end of the day list and of today's list.
        QCOMPARE(p.lines(p.day(4)).last(), sj("外出    |AM9:00 銀行"));
        // List3 holds the text alone, without date or item.
        QCOMPARE(p.texts(p.state.List3), QStringList({"PM3:00 定例", "AM9:00 銀行"}));
        // Only the date remains in Label8, not the full string of the entry just registered.
        QCOMPARE(p.state.Label8.text(), "2024/05/02");
        QCOMPARE(p.text()->toPlainText(), "");
        QCOMPARE(p.item()->currentText(), "");
        // A day of the second column opens the panel over the left one.
        p.heading(9);
        QCOMPARE(p.widget()->x(), forms::twipsToPx(panelslot::leftSlot));
    }

    // The scroll bar counts minutes of the day: 570 is 9 * 60 + 30, so 9:30. The time goes in
    // front of the text, and later moves or AM/PM clicks rewrite that prefix and leave the rest.
    void timeScrollAndMeridiemThroughTheControls()
    {
        Panel p;
        p.load({});
        p.heading(1);
        auto *scroll = p.form.control<QScrollBar>("inpHScroll1");
        auto *am = p.form.control<Option3D>("inpOption3D1");
        auto *pm = p.form.control<Option3D>("inpOption3D2");
        p.text()->setPlainText("会議");
        scroll->setValue(570);
        QCOMPARE(p.form.control<FormLabel>("inplabel2")->caption(), "9:30");
        QCOMPARE(p.text()->toPlainText(), "9:30 会議");
        QTest::mouseClick(am, Qt::LeftButton);
        QCOMPARE(p.text()->toPlainText(), "AM9:30 会議");
        QVERIFY(am->value());
        // The AM in the text survives the new time, yet both options are cleared, so the options
        // do not mirror the text after a scroll.
        scroll->setValue(600);
        QCOMPARE(p.text()->toPlainText(), "AM10:00 会議");
        QVERIFY(!am->value() && !pm->value());
        // 480 minutes is 8:00. The PM click has to replace the AM already in the text, not be put
        // before it.
        scroll->setValue(480);
        QTest::mouseClick(pm, Qt::LeftButton);
        QCOMPARE(p.text()->toPlainText(), "PM8:00 会議");
        // No time at the start: both unselected, the text stays.
        p.text()->setPlainText("打合せ");
        QTest::mouseClick(am, Qt::LeftButton);
        QVERIFY(!am->value() && !pm->value());
        QCOMPARE(p.text()->toPlainText(), "打合せ");
    }

    void changeOfItemMovesTheLineToTheEnd()
    {
        Panel p;
        p.load({MakeEntry("2024/05/01", "A", "x"), MakeEntry("2024/05/01", "C", "y")});
        p.doubleClick(3, 0);
        QVERIFY(panelslot::isOpen(p.widget()));
        QVERIFY(p.button("inpCommand6")->isEnabled());
        // The item field exactly, with its blanks.
        QCOMPARE(p.item()->currentText(), "A       ");
        QCOMPARE(p.text()->toPlainText(), "x");
        // One label per position: inpLabel1 for the entry in List2, inpLabel4 for the line in the
        // day list. Both are 0 here.
        QCOMPARE(p.state.inpLabel1.text(), "0");
        QCOMPARE(p.state.inpLabel4.text(), "0");
        p.item()->setEditText("D");
        p.button("inpcommand3")->click();
        // The old line is removed and the changed one appended, so C moves up to row 0.
        QCOMPARE(p.lines(p.day(3)), QList<QByteArray>({"C       |y", "D       |x"}));
        QCOMPARE(p.schedule(),
                 QList<QByteArray>({"2024/05/01|C       |y", "2024/05/01|D       |x"}));
        // The neighbour that took the old line's place is not left highlighted.
        QCOMPARE(p.day(3)->selectedItems().size(), 0);
        // Clearing the selection alone would not do: the Delete key works on the current line, so
        // a leftover current row could offer the neighbour for deletion.
        QCOMPARE(p.day(3)->currentRow(), -1);
    }

    // The item box holds "AB" with its six blanks, exactly 8 bytes. Registering it again must
    // neither lengthen the field nor refuse it as too long, and must not leave a second copy.
    void untouchedChangeKeepsTheEntry()
    {
        Panel p;
        p.load({MakeEntry("2024/05/01", "AB", "t")});
        p.doubleClick(3, 0);
        p.button("inpcommand3")->click();
        QCOMPARE(p.schedule(), QList<QByteArray>({"2024/05/01|AB      |t"}));
        QCOMPARE(p.lines(p.day(3)), QList<QByteArray>({"AB      |t"}));
    }

    // Today's list keeps the order of registering, the day list the schedule's order after a
    // rebuild: a change must take the old text out of today's list, not the line at the day
    // list's position.
    void changeOfTodayAfterRebuildRemovesTheRightText()
    {
        Panel p;
        p.load(
            {MakeEntry("2024/05/02", "A", "PM3:00 b"), MakeEntry("2024/05/02", "A", "PM4:00 c")});
        p.heading(4);
        p.type("A", "AM9:00 a");
        p.button("inpcommand3")->click();
        QCOMPARE(p.texts(p.state.List3), QStringList({"PM3:00 b", "PM4:00 c", "AM9:00 a"}));
        // Going a week on and back rebuilds the day lists from List2. "AM9:00 a" is then row 0 of
        // the day list but still index 2 of List3.
        p.state.Label5.set("2024/05/05");
        p.state.Label5.set("2024/04/28");
        QCOMPARE(p.lines(p.day(4)).first(), "A       |AM9:00 a");
        p.doubleClick(4, 0);
        p.text()->setPlainText("AM9:30 a");
        p.button("inpcommand3")->click();
        // Removing by the day list's row 0 would have taken out "PM3:00 b". The old text is
        // matched instead, and the new one goes to the end.
        QCOMPARE(p.texts(p.state.List3), QStringList({"PM3:00 b", "PM4:00 c", "AM9:30 a"}));
        QCOMPARE(p.state.List2.size(), 3);
    }

    // The current entry of List2 can have moved since the line was last selected (a rebuild
    // positions the list at the month); the change still replaces exactly that entry.
    void changeAfterTheListMovedReplacesThatEntry()
    {
        Panel p;
        p.load({MakeEntry("2024/05/01", "A", "one"), MakeEntry("2024/05/01", "A", "two")});
        p.state.Label8.set("2024/05/01|A       |two");
        // Label8 has just made "two" the current entry; this moves List2 back to "one". The double
        // click on row 1 must bring it to index 1 again, or the change would overwrite "one".
        p.state.List2.setCurrentIndex(0);
        p.doubleClick(3, 1);
        QCOMPARE(p.state.inpLabel1.text(), "1");
        p.text()->setPlainText("three");
        p.button("inpcommand3")->click();
        QCOMPARE(p.schedule(),
                 QList<QByteArray>({"2024/05/01|A       |one", "2024/05/01|A       |three"}));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("no item") << ""
                                 << "x"
                                 << "日付,項目の入力を確認してください";
        // Five characters of two bytes each make 10 bytes in CP932, over the limit although the
        // text looks short.
        QTest::newRow("item over 8 bytes") << "電話連絡会"
                                           << "x"
                                           << "日付,項目の入力を確認してください";
        // CP932 has no code for an emoji, so it could not be stored without loss.
        QTest::newRow("emoji in text")
            << "A" << QString::fromUtf8("x\xF0\x9F\x98\x80") << "使えない文字";
        QTest::newRow("emoji in item") << QString::fromUtf8("\xF0\x9F\x98\x80") << "x"
                                       << "使えない文字";
    }
    void refusals()
    {
        QFETCH(QString, item);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Panel p;
        p.load({});
        p.heading(2);
        p.type(item, text);
        p.button("inpcommand3")->click();
        QCOMPARE(p.prompter.messages.size(), 1);
        QCOMPARE(p.prompter.messages[0].title, "スケジュールの登録・変更");
        // The table gives only a fragment of the message, hence contains() and the full text on
        // failure.
        QVERIFY2(p.prompter.messages[0].text.contains(message),
                 qPrintable(p.prompter.messages[0].text));
        // A refusal keeps the panel open with the typed text, so the user can correct it, and
        // touches neither List2 nor the day list.
        QVERIFY(panelslot::isOpen(p.widget()));
        QCOMPARE(p.text()->toPlainText(), text);
        QVERIFY(p.state.List2.isEmpty());
        QCOMPARE(p.day(2)->count(), 0);
    }

    void enterRegistersTheFirstLineOnly()
    {
        Panel p;
        p.load({});
        p.heading(2);
        p.text()->setFocus();
        // The blanks after "first" check that the kept line is also trimmed at its end.
        p.text()->setPlainText("first  \nsecond\nthird");
        QTest::keyClick(p.text(), Qt::Key_Return);
        // Without an item: the message and nothing registered; the text is one line.
        QCOMPARE(p.prompter.messages.size(), 1);
        QCOMPARE(p.text()->toPlainText(), "first");
        QVERIFY(p.state.List2.isEmpty());
        p.item()->setEditText("A");
        p.text()->setPlainText("one\ntwo");
        QTest::keyClick(p.text(), Qt::Key_Return);
        QCOMPARE(p.schedule(), QList<QByteArray>({"2024/04/30|A       |one"}));
    }

    void subItemAndClipboard()
    {
        Panel p;
        p.load({});
        p.item()->addItem("至急", sj("至急"));
        auto *sub = p.form.control<QComboBox>("inpCombo1");
        sub->addItem("至急", sj("至急"));
        p.heading(2);
        p.text()->setPlainText("AM9:00 ");
        // Emitted by hand because setting the index from code does not emit activated(), which
        // stands for a choice by the user.
        emit sub->activated(0);
        QCOMPARE(p.text()->toPlainText(), "AM9:00 至急");
        // Typing into the boxes and pressing Enter adds nothing to their lists or the text.
        for (QComboBox *box : {sub, p.item()}) {
            // An editable QComboBox by default adds the typed text to its list on Enter; the count
            // of 1 shows that this is off.
            box->setEditText("typed");
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            QCOMPARE(box->count(), 1);
        }
        QCOMPARE(p.text()->toPlainText(), "AM9:00 至急");
        p.button("inpCommand2")->click();
        QCOMPARE(p.clipboard.content, "AM9:00 至急");
        p.button("inpCommand1")->click();
        QCOMPARE(p.text()->toPlainText(), "");
        p.clipboard.content = "abc\r\ndef";
        // The second paste joins on directly where the first ended, and the CR LF pair becomes a
        // single line break.
        p.button("inpCommand4")->click();
        p.button("inpCommand4")->click();
        QCOMPARE(p.text()->toPlainText(), "abc\ndefabc\ndef");
        p.item()->setEditText("B");
        // The button also registers just the first line, "abc", and closes the panel, so it is
        // opened again below.
        p.button("inpcommand3")->click();
        QCOMPARE(p.schedule(), QList<QByteArray>({"2024/04/30|B       |abc"}));
        // A pasted character that cannot be stored is refused where it comes in.
        p.heading(2);
        p.clipboard.content = QString::fromUtf8("\xF0\x9F\x98\x80");
        p.button("inpCommand4")->click();
        QCOMPARE(p.prompter.messages.size(), 1);
        QCOMPARE(p.text()->toPlainText(), "");
    }

    void deleteEditedEntry()
    {
        Panel p;
        p.load({MakeEntry("2024/05/02", "A", "x"), MakeEntry("2024/05/02", "A", "y")});
        p.doubleClick(4, 0);
        p.prompter.answers = {Prompter::Answer::No};
        p.button("inpCommand6")->click();
        QCOMPARE(p.prompter.messages.last().title, "スケジュールの削除");
        // No is the default, so a stray Enter does not delete.
        QCOMPARE(p.prompter.messages.last().defaultAnswer, Prompter::Answer::No);
        QVERIFY(panelslot::isOpen(p.widget()));
        QCOMPARE(p.state.List2.size(), 2);
        p.prompter.answers = {Prompter::Answer::Yes};
        p.button("inpCommand6")->click();
        QVERIFY(!panelslot::isOpen(p.widget()));
        QCOMPARE(p.schedule(), QList<QByteArray>({"2024/05/02|A       |y"}));
        QCOMPARE(p.lines(p.day(4)), QList<QByteArray>({"A       |y"}));
        // "y" moves up into the deleted row and must not be left selected.
        QCOMPARE(p.day(4)->selectedItems().size(), 0);
        QCOMPARE(p.state.List3, QList<QByteArray>({"y"}));
    }

    void waysInAndTheirGuards()
    {
        Panel p;
        p.load({});
        // The calendar's way: left slot, no focus change, no mark, delete disabled.
        p.state.openInputPanelFromCalendar("2024/05/09", 4);
        // A heading click on slot 4 opens the right slot; from the calendar the same index gives
        // the left one.
        QCOMPARE(p.widget()->x(), forms::twipsToPx(panelslot::leftSlot));
        QCOMPARE(p.form.control<FormLabel>("inpLabel9")->caption(), "2024/05/09");
        // 2024/05/09 is slot 11 of this week, so the 4 is kept as passed, not worked out from the
        // date.
        QCOMPARE(p.state.inpLabel3.text(), "4");
        QVERIFY(p.marked.isEmpty());
        // Already open: a heading does nothing.
        p.heading(0);
        QCOMPARE(p.form.control<FormLabel>("inpLabel9")->caption(), "2024/05/09");
        // Closes the panel without registering, so the next check starts from a closed one.
        p.button("inpCommand5")->click();
        QVERIFY(!panelslot::isOpen(p.widget()));
        // The category panel open: the guard message, the panel stays closed.
        panelslot::openRight(p.form, "catPicture1");
        p.heading(0);
        QCOMPARE(p.prompter.messages.size(), 1);
        QCOMPARE(p.prompter.messages[0].text, "まず入力項目設定を終了してください");
        QVERIFY(!panelslot::isOpen(p.widget()));
    }
};

// Q_OBJECT is used inside a .cpp, so the .moc include below has to stay for the class to link.
VELDA_REGISTER_TEST(InputPanelTest)
#include "tst_inputpanel.moc"
