// The keyboard in the windows built from their tables: Tab follows the layout, a text box
// passes Tab on, Escape closes a dialog.
#include "fakes/testsuite.h"
#include "forms/inpcategform.h"
#include "forms/inptelform.h"
#include "forms/setform.h"
#include "forms/weekform.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

namespace {

// The names of the controls Tab reaches from `from`, `count` of them.
QStringList tabChain(QWidget *from, int count)
{
    QStringList names;
    for (QWidget *w = from->nextInFocusChain(); w != from && names.size() < count;
         w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(from->window()))
            names << w->objectName();
    }
    return names;
}

bool showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

} // namespace

class KeyboardTest : public QObject
{
    Q_OBJECT
private slots:
    // The table lists the controls in the order they cover each other; Tab goes down the
    // window instead.
    void tabFollowsTheLayout()
    {
        WeekForm week;
        // In the input panel: the item box, the time's scroll bar and sub item box, the text,
        // then the buttons below it row by row.
        QCOMPARE(tabChain(week.need("inpText1"), 4),
                 QStringList({"inpCommand1", "inpCommand2", "inpCommand4", "inpcommand3"}));
    }

    // The entry text box takes no TAB: Tab leaves it for the next control.
    void entryTextPassesTabOn()
    {
        WeekForm week;
        QVERIFY(showActive(week));
        auto *text = week.need<QPlainTextEdit>("inpText1");
        text->setFocus();
        QTest::keyClicks(text, "AM9:00");
        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(text->toPlainText(), QString("AM9:00"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("inpCommand1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), text);
    }

    void escapeClosesADialog_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("item") << "inpcateg";
        QTest::newRow("phone number") << "inptel";
        QTest::newRow("settings") << "setform";
    }
    void escapeClosesADialog()
    {
        QFETCH(QString, dialog);
        std::unique_ptr<FormWindow> w;
        if (dialog == "inpcateg")
            w = std::make_unique<InpCategForm>();
        else if (dialog == "inptel")
            w = std::make_unique<InpTelForm>();
        else
            w = std::make_unique<SetForm>();
        QVERIFY(showActive(*w));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(),
                        Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    // The main window is no dialog: Escape leaves it open.
    void escapeLeavesTheMainWindow()
    {
        WeekForm week;
        QVERIFY(showActive(week));
        QTest::keyClick(&week, Qt::Key_Escape);
        QVERIFY(week.isVisible());
    }
};

VELDA_REGISTER_TEST(KeyboardTest)
#include "tst_keyboard.moc"
