#include "editing/entrydragdrop.h"
#include "editing/inputpanel.h"
#include "fakes/dropevents.h"
#include "fakes/testsuite.h"
#include "state/panelslots.h"
#include "weekfixture.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

// Week from Sunday 2024/04/28: slot 4 is today 2024/05/02, slot 11 is 2024/05/09.
class DragDropTest : public QObject
{
    Q_OBJECT

    struct Drag : WeekFixture
    {
        InputPanel input{form, state};
        EntryDragDrop dnd{form, state};

        QPoint lineCentre(QListWidget *l, int row) const
        {
            return l->visualItemRect(l->item(row)).center();
        }
        void press(QListWidget *l, int row, Qt::KeyboardModifiers mods = {})
        {
            QTest::mousePress(l->viewport(), Qt::LeftButton, mods, lineCentre(l, row));
            QTest::mouseRelease(l->viewport(), Qt::LeftButton, mods, lineCentre(l, row));
        }
        // A drop as the window system delivers it at the end of a drag.
        bool drop(QWidget *target, QPoint pos = {5, 5})
        {
            return testdrops::dropEntry(target, state.Label8.text(), pos);
        }
        QList<QByteArray> today() const { return state.List3; }
    };

    static QList<QByteArray> twoDays()
    {
        return {MakeEntry("2024/05/02", "A", "AM9:00 one"), MakeEntry("2024/05/02", "A", "two"),
                MakeEntry("2024/05/09", "B", "nine")};
    }

private slots:
    void copyAndMoveBetweenDays_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<QByteArray>>("schedule");
        QTest::addColumn<QList<QByteArray>>("today");
        const QList<QByteArray> all = {"2024/05/02|A       |AM9:00 one", "2024/05/02|A       |two",
                                       "2024/05/09|B       |nine"};
        QTest::newRow("copy") << Qt::KeyboardModifiers() << 4 << 11
                              << QList<QByteArray>{all[0], all[1], "2024/05/09|A       |AM9:00 one",
                                                   all[2]}
                              << QList<QByteArray>{"AM9:00 one", "two"};
        QTest::newRow("move with shift away from today")
            << Qt::KeyboardModifiers(Qt::ShiftModifier) << 4 << 11
            << QList<QByteArray>{all[1], "2024/05/09|A       |AM9:00 one", all[2]}
            << QList<QByteArray>{"two"};
        QTest::newRow("move with ctrl onto today")
            << Qt::KeyboardModifiers(Qt::ControlModifier) << 11 << 4
            << QList<QByteArray>{all[0], all[1], "2024/05/02|B       |nine"}
            << QList<QByteArray>{"AM9:00 one", "two", "nine"};
    }
    void copyAndMoveBetweenDays()
    {
        QFETCH(Qt::KeyboardModifiers, mods);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<QByteArray>, schedule);
        QFETCH(QList<QByteArray>, today);
        Drag d;
        d.load(twoDays());
        d.press(d.day(from), 0, mods);
        QCOMPARE(d.state.Label28.text(), QByteArray::number(from));
        QCOMPARE(d.state.Label29.text(), mods ? "MOVE" : "COPY");
        QVERIFY(d.drop(d.day(to)->viewport()));
        QCOMPARE(d.schedule(), schedule);
        QCOMPARE(d.today(), today);
        const bool move = bool(mods);
        QCOMPARE(d.day(from)->count(), (from == 4 ? 2 : 1) - (move ? 1 : 0));
        QCOMPARE(d.state.Label8.text(), "");
        QCOMPARE(d.state.Label29.text(), "");
        // Every day list agrees with List2 once rebuilt.
        for (int i : {from, to}) {
            QList<QByteArray> shown = d.lines(d.day(i));
            d.state.Label5.set("2024/05/05");
            d.state.Label5.set("2024/04/28");
            QList<QByteArray> rebuilt = d.lines(d.day(i));
            std::sort(shown.begin(), shown.end());
            std::sort(rebuilt.begin(), rebuilt.end());
            QCOMPARE(shown, rebuilt);
        }
    }

    void dropOnItsOwnListDoesNothing()
    {
        Drag d;
        d.load(twoDays());
        d.press(d.day(4), 1, Qt::ShiftModifier);
        // The list refuses it while the drag is over it, so no drop arrives.
        QVERIFY(!d.drop(d.day(4)->viewport()));
        QCOMPARE(d.state.List2.size(), 3);
        QCOMPARE(d.day(4)->count(), 2);
        // And when one arrives all the same, it changes nothing.
        d.dnd.dropOnDay(4);
        QCOMPARE(d.state.List2.size(), 3);
        QCOMPARE(d.day(4)->count(), 2);
        QCOMPARE(d.state.Label29.text(), "");
    }

    void copyFromTheLastYearPanel()
    {
        Drag d;
        d.load({MakeEntry("2023/05/01", "X", "old"), MakeEntry("2024/05/02", "A", "x")});
        // Last-year base 2023/04/28: day 3 is 2023/05/01.
        QCOMPARE(d.lastYear(3)->count(), 1);
        d.press(d.lastYear(3), 0, Qt::ShiftModifier);
        QCOMPARE(d.state.Label28.text(), "17");
        QCOMPARE(d.state.Label29.text(), "COPY");
        QCOMPARE(d.state.Label8.text(), "2023/05/01|X       |old");
        d.drop(d.day(4)->viewport());
        QCOMPARE(d.schedule(),
                 QList<QByteArray>({"2023/05/01|X       |old", "2024/05/02|A       |x",
                                    "2024/05/02|X       |old"}));
        QCOMPARE(d.today(), QList<QByteArray>({"x", "old"}));
        QCOMPARE(d.lastYear(3)->count(), 1);
        // Another source's entry string shorter than a full one still copies, without reading
        // past its end.
        d.state.Label8.set("2024/05/01|AB|x");
        d.state.Label28.set("21");
        d.state.Label29.set("COPY");
        d.dnd.dropOnDay(4);
        QCOMPARE(d.state.List2.size(), 4);
        QCOMPARE(d.lines(d.day(4)).last(), "AB|x");
        QCOMPARE(d.today().size(), 3);
        QCOMPARE(d.today().last(), "");
        // A last-year entry is never deleted.
        d.state.Label29.set("COPY");
        d.state.Label8.set("2023/05/01|X       |old");
        d.dnd.dropOnBackground();
        QVERIFY(d.prompter.messages.isEmpty());
    }

    void deleteKeyAndBackgroundDrop()
    {
        Drag d;
        d.load(twoDays());
        // An empty list, or one with no current line: nothing.
        d.day(5)->setFocus();
        QTest::keyClick(d.day(5), Qt::Key_Delete);
        QVERIFY(d.prompter.messages.isEmpty());
        // Answered No: nothing changes.
        d.press(d.day(4), 0);
        d.prompter.answers = {Prompter::Answer::No};
        QTest::keyClick(d.day(4), Qt::Key_Delete);
        QCOMPARE(d.prompter.messages.size(), 1);
        QCOMPARE(d.prompter.messages[0].title, "スケジュールの削除");
        QCOMPARE(d.prompter.messages[0].text, "削除しますか？");
        QCOMPARE(d.prompter.messages[0].defaultAnswer, Prompter::Answer::No);
        QCOMPARE(d.state.List2.size(), 3);
        // Yes for an entry of today.
        d.press(d.day(4), 0);
        d.prompter.answers = {Prompter::Answer::Yes};
        QTest::keyClick(d.day(4), Qt::Key_Delete);
        QCOMPARE(d.schedule(),
                 QList<QByteArray>({"2024/05/02|A       |two", "2024/05/09|B       |nine"}));
        QCOMPARE(d.lines(d.day(4)), QList<QByteArray>({"A       |two"}));
        QCOMPARE(d.today(), QList<QByteArray>({"two"}));
        // Dropped on a label of the window: nothing handles it.
        d.press(d.day(11), 0);
        QVERIFY(!d.drop(&d.form, d.form.control("Label21")->geometry().center()));
        QCOMPARE(d.state.List2.size(), 2);
        // Dropped on the window's background (between two tabs): the same question.
        d.press(d.day(11), 0);
        d.prompter.answers = {Prompter::Answer::Yes};
        QVERIFY(d.drop(&d.form, QPoint(310, 5)));
        QCOMPARE(d.schedule(), QList<QByteArray>({"2024/05/02|A       |two"}));
        QCOMPARE(d.day(11)->count(), 0);
    }

    void selectionOfAbcAndAbcd()
    {
        Drag d;
        d.load({MakeEntry("2024/05/01", "A", "abcd"), MakeEntry("2024/05/01", "A", "abc"),
                MakeEntry("2024/05/01", "A", "ABC")});
        for (int row = 0; row < 3; ++row) {
            d.press(d.day(3), row);
            const QByteArray line = d.lines(d.day(3))[row];
            QCOMPARE(d.state.List2.entry(d.state.List2.currentIndex()), "2024/05/01|" + line);
            QCOMPARE(d.state.inpLabel4.text(), QByteArray::number(row));
        }
        // The prefix search of Label8 ignores letter case.
        d.state.Label8.set("2024/05/01|a       |ABCD");
        QCOMPARE(d.state.List2.entry(d.state.List2.currentIndex()), "2024/05/01|A       |abcd");
    }

    void pressesWhileAPanelIsOpen()
    {
        Drag d;
        d.load(twoDays());
        // A press that hits no line opens the input panel for that day.
        QTest::mousePress(d.day(5)->viewport(), Qt::LeftButton, {}, QPoint(5, 40));
        QVERIFY(panelslot::isOpen(d.form.control("inpPicture1")));
        QCOMPARE(d.state.inpLabel3.text(), "5");
        // While it is open a press only removes the selection; no drag is prepared.
        d.state.Label29.set({});
        d.press(d.day(4), 0);
        QVERIFY(d.day(4)->selectedItems().isEmpty());
        QCOMPARE(d.state.Label29.text(), "");
        // Nor does a double click, on any line.
        for (int row : {0, 1}) {
            QTest::mouseDClick(d.day(4)->viewport(), Qt::LeftButton, {},
                               d.lineCentre(d.day(4), row));
            QVERIFY(d.day(4)->selectedItems().isEmpty());
        }
        QCOMPARE(d.state.inpLabel3.text(), "5");
        d.form.control<QPushButton>("inpCommand5")->click();
        // Open for a change: a line then chosen by the keyboard is not deleted by the Delete
        // key, nor is the entry being changed.
        d.press(d.day(4), 1);
        QTest::mouseDClick(d.day(4)->viewport(), Qt::LeftButton, {}, d.lineCentre(d.day(4), 1));
        QCOMPARE(d.state.inpLabel4.text(), "1");
        d.day(4)->setFocus();
        d.day(4)->setCurrentRow(0);
        d.prompter.answers = {Prompter::Answer::Yes};
        QTest::keyClick(d.day(4), Qt::Key_Delete);
        QVERIFY(d.prompter.messages.isEmpty());
        QCOMPARE(d.state.List2.size(), 3);
        d.form.control<QPushButton>("inpCommand5")->click();
        d.day(4)->clearSelection();
        panelslot::openRight(d.form, "catPicture1");
        d.press(d.day(4), 0);
        QCOMPARE(d.prompter.messages.size(), 1);
        QCOMPARE(d.prompter.messages[0].title, "入力項目の登録・変更");
        // A double click adds no message of its own to its press's and selects nothing.
        for (int row : {0, 1}) {
            QTest::mouseDClick(d.day(4)->viewport(), Qt::LeftButton, {},
                               d.lineCentre(d.day(4), row));
            QVERIFY(d.day(4)->selectedItems().isEmpty());
        }
        QCOMPARE(d.prompter.messages.size(), 1);
        QVERIFY(!panelslot::isOpen(d.form.control("inpPicture1")));
    }

    // A real mouse drag starts a QDrag carrying the entry and the image over the line.
    void mouseDragStartsADrag()
    {
        Drag d;
        d.load(twoDays());
        QByteArray carried;
        QSize image;
        connect(&d.dnd, &EntryDragDrop::dragStarted, this,
                [&](const QMimeData *mime, const QPixmap &pixmap) {
                    carried = mime->data(entrydrag::mimeType);
                    image = pixmap.size();
                    // Ends the drag's own loop, where there is one.
                    QTimer::singleShot(0, [] {
                        if (QWidget *w = QApplication::focusWidget())
                            QTest::keyClick(w, Qt::Key_Escape);
                    });
                });
        QListWidget *l = d.day(4);
        const QPoint at = d.lineCentre(l, 0);
        QTest::mousePress(l->viewport(), Qt::LeftButton, {}, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(30, 0)),
                         l->viewport()->mapToGlobal(QPointF(at + QPoint(30, 0))), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(l->viewport(), &move);
        QCOMPARE(carried, "2024/05/02|A       |AM9:00 one");
        QCOMPARE(image.width(), l->width());
        QVERIFY(image.height() > 5 && image.height() < 40);
    }
};

VELDA_REGISTER_TEST(DragDropTest)
#include "tst_dragdrop.moc"
