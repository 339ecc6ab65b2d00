/*
 * Checks that panels of a WeekForm open and close through panelslot, and that two can be open at
 * once. Each data row pairs a panel with the index of its Shape7 element and that element's closed
 * colour, and openAndClose runs once per row. The other test compares the stacking of two open
 * panels.
 */
#include "fakes/testsuite.h"
#include "forms/formshape.h"
#include "forms/twips.h"
#include "forms/weekform.h"
#include "state/panelslots.h"

class PanelSlotsTest : public QObject
{
    Q_OBJECT
private slots:
    void openAndClose_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("element");
        QTest::addColumn<quint32>("closedColour");
        QTest::newRow("category") << "catPicture1" << 3 << quint32(0x8000);
        QTest::newRow("last year") << "lastPicture1" << 6 << quint32(0xFFFF);
        QTest::newRow("calendar") << "calendPicture1" << 7 << quint32(0x80FF);
        QTest::newRow("search") << "serPicture1" << 9 << quint32(0x808000);
        QTest::newRow("phone") << "telePicture1" << 10 << quint32(0x40C0);
    }
    void openAndClose()
    {
        QFETCH(QString, panel);
        QFETCH(int, element);
        QFETCH(quint32, closedColour);
        // A new form for each row, so a panel opened by one row cannot upset the closed check of
        // the next.
        WeekForm form;
        QWidget *w = form.control(panel);
        QVERIFY(w);
        QVERIFY(!panelslot::isOpen(w));
        QVERIFY(panelslot::openRight(form, panel));
        QVERIFY(panelslot::isOpen(w));
        QCOMPARE(w->pos(), QPoint(forms::twipsToPx(4970), forms::twipsToPx(270)));
        auto *shape = form.control<FormShape>("Shape7", element);
        QVERIFY(shape);
        // The open colour is the same in every row; the closed one differs, such as 0x8000 for
        // element 3.
        QCOMPARE(shape->fillColor(), forms::vbColor(0xC0C0C0));
        // Opening an open panel only brings it to the front.
        QVERIFY(!panelslot::openRight(form, panel));
        panelslot::closePanel(form, panel);
        QVERIFY(!panelslot::isOpen(w));
        QCOMPARE(w->x(), forms::twipsToPx(9630));
        QCOMPARE(shape->fillColor(), forms::vbColor(closedColour));
    }

    void lastOpenedIsInFront()
    {
        WeekForm form;
        panelslot::openRight(form, "serPicture1");
        panelslot::openRight(form, "calendPicture1");
        QWidget *ser = form.control("serPicture1");
        QWidget *cal = form.control("calendPicture1");
        const QObjectList &kids = ser->parentWidget()->children();
        // Qt keeps sibling widgets in children() in stacking order, so a higher index is nearer
        // the front.
        QVERIFY(kids.indexOf(cal) > kids.indexOf(ser));
        QVERIFY(panelslot::isOpen(ser) && panelslot::isOpen(cal));
    }
};

VELDA_REGISTER_TEST(PanelSlotsTest)
#include "tst_panelslots.moc"
