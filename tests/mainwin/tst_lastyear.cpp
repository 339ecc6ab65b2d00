/*
 * Checks the panel that shows the week one year back, through the form's controls and the main
 * state. A fixture enters four entries, sets Label6 to 2024/05/02, builds the view and opens the
 * panel; the tests then move the year and day bars or click the week arrows and read back
 * captions, lists and date labels. Label30 holds the base date and Label34 the date after the
 * offsets, so the two are compared apart.
 */
#include "fakes/testsuite.h"
#include "state/panelslots.h"
#include "viewfixture.h"

#include <QScrollBar>

class LastYearTest : public QObject
{
    Q_OBJECT

    struct Open : ViewFixture
    {
        QScrollBar *years = form.control<QScrollBar>("HScroll1");
        QScrollBar *days = form.control<QScrollBar>("HScroll2");
        Open()
        {
            // Each entry falls into a week that one case reaches: 2023/04/30 on opening,
            // 2022/05/01 with the year bar at -1, 2023/05/07 with the day bar at 7, 2024/05/02
            // with the year bar at 1.
            add("2023/04/30", "私用", "PM1:00 花見");
            add("2022/05/01", "旅行", "二年前");
            add("2023/05/07", "仕事", "一週あと");
            add("2024/05/02", "仕事", "今年");
            state.Label6 = "2024/05/02";
            // The frame's opening: filled for Label30, then moved into the right slot.
            state.BuildLastYearView();
            panelslot::openRight(form, "lastPicture1");
        }
        QString firstDays() { return captions("lastLabel1", 0, 6); }
    };

private slots:
    void opensOnTheWeekOneYearEarlier()
    {
        Open f;
        // 2024/05/02 lies in the week from Sunday 2024/04/28; the view takes that month and day
        // one year back, a Friday in 2023, and runs seven days from there.
        QCOMPARE(f.state.Label30.text(), QByteArray("2023/04/28"));
        QCOMPARE(f.label("lastLabel3")->caption(), QString("2023/04"));
        QCOMPARE(f.firstDays(), QString("28 29 30 1 2 3 4"));
        QCOMPARE(ViewFixture::lines(f.form.control<QListWidget>("lastList1", 2)),
                 QStringList({QString("私用    |PM1:00 花見")}));
        // Heading and list say their day to assistive technology.
        QCOMPARE(f.label("lastLabel1", 2)->accessibleName(), QString("2023/04/30"));
        QCOMPARE(f.form.control<QListWidget>("lastList1", 2)->accessibleName(),
                 QString("2023/04/30 の予定"));
    }

    void offsets_data()
    {
        QTest::addColumn<int>("years");
        QTest::addColumn<int>("days");
        QTest::addColumn<QByteArray>("label34");
        QTest::addColumn<QString>("label3");
        QTest::addColumn<QString>("firstDays");
        QTest::newRow("a week later") << 0 << 7 << QByteArray("2023/05/05") << "2023/05"
                                      << "5 6 7 8 9 10 11";
        QTest::newRow("two years back") << -1 << 0 << QByteArray("2022/04/28") << "2022/04"
                                        << "28 29 30 1 2 3 4";
        QTest::newRow("the week itself") << 1 << 0 << QByteArray("2024/04/28") << "2024/04"
                                         << "28 29 30 1 2 3 4";
        QTest::newRow("five weeks back") << 0 << -35 << QByteArray("2023/03/24") << "2023/03"
                                         << "24 25 26 27 28 29 30";
    }
    void offsets()
    {
        QFETCH(int, years);
        QFETCH(int, days);
        QFETCH(QByteArray, label34);
        QFETCH(QString, label3);
        QFETCH(QString, firstDays);
        Open f;
        // The calendar, opened after it, stands in front of the panel in the right slot.
        panelslot::openRight(f.form, "calendPicture1");
        f.years->setValue(years);
        f.days->setValue(days);
        QWidget *panel = f.form.control("lastPicture1");
        // Qt keeps sibling widgets in stacking order, so the last child is in front: moving a bar
        // must have raised the panel over the calendar.
        QCOMPARE(panel->parentWidget()->children().last(), panel);
        QVERIFY(panelslot::isOpen(panel));
        QCOMPARE(f.state.Label34.text(), label34);
        QCOMPARE(f.label("lastLabel3")->caption(), label3);
        QCOMPARE(f.firstDays(), firstDays);
        int lines = 0;
        for (int j = 0; j < 7; ++j)
            lines += f.form.control<QListWidget>("lastList1", j)->count();
        // One entry shows for a week on, a year back and a year on; five weeks back, 2023/03/24 to
        // 03/30, holds none.
        QCOMPARE(lines, years == 0 && days == 7 ? 1 : years == -1 || years == 1 ? 1 : 0);
    }

    void yearOffsetPutsTheDayOffsetBack()
    {
        Open f;
        f.days->setValue(14);
        // The day bar stands at 14 first, so the 0 read next can only come from the year move.
        f.years->setValue(-2);
        QCOMPARE(f.days->value(), 0);
        QCOMPARE(f.state.Label34.text(), QByteArray("2021/04/28"));
        QCOMPARE(f.firstDays(), QString("28 29 30 1 2 3 4"));
    }

    void rebuildPutsTheYearOffsetBack()
    {
        Open f;
        f.years->setValue(-1);
        f.days->setValue(7);
        QTest::mouseClick(f.label("Label16", 2), Qt::LeftButton); // one week on
        QCOMPARE(f.years->value(), 0);
        QCOMPARE(f.days->value(), 0);
        QCOMPARE(f.state.Label30.text(), QByteArray("2023/05/05"));
        QCOMPARE(f.firstDays(), QString("5 6 7 8 9 10 11"));
        QCOMPARE(ViewFixture::lines(f.form.control<QListWidget>("lastList1", 2)),
                 QStringList({QString("仕事    |一週あと")}));
        // A day offset left standing under a year offset of 0 stays, and counts again once
        // it is moved.
        f.days->setValue(-7);
        // The base goes back from 2023/05/05 to 2023/04/28 and the row shows just that week; with
        // -7 counted in, it would start on the 21st.
        QTest::mouseClick(f.label("Label16", 1), Qt::LeftButton);
        QCOMPARE(f.days->value(), -7);
        QCOMPARE(f.firstDays(), QString("28 29 30 1 2 3 4"));
    }

    void guardsAndClosedPanel()
    {
        Open f;
        int asked = 0;
        f.state.guardsAllow.set([&] {
            ++asked;
            return false;
        });
        f.years->setValue(-1);
        QCOMPARE(asked, 1);
        QCOMPARE(f.state.Label34.text(), QByteArray("2022/04/28"));
        QCOMPARE(f.firstDays(), QString("28 29 30 1 2 3 4"));
        // The day row reads the same for 2022 and 2023, so the month caption is what shows that
        // the refusal stopped the refill, although Label34 had already moved.
        QCOMPARE(f.label("lastLabel3")->caption(), QString("2023/04"));
        // A closed panel is neither refilled nor guarded.
        panelslot::closePanel(f.form, "lastPicture1");
        f.years->setValue(0);
        f.days->setValue(7);
        QCOMPARE(asked, 1);
        QCOMPARE(f.label("lastLabel3")->caption(), QString("2023/04"));
        // Nor is it filled by a rebuild.
        f.state.guardsAllow.set([] { return true; });
        // An open panel would go to 2023/06 here; with the guards allowing again, only its being
        // closed can hold the caption.
        f.state.Label6 = "2024/06/05";
        QCOMPARE(f.label("lastLabel3")->caption(), QString("2023/04"));
        for (int j = 0; j < 7; ++j)
            QCOMPARE(f.form.control<QListWidget>("lastList1", j)->count(), 0);
    }
};

VELDA_REGISTER_TEST(LastYearTest)
#include "tst_lastyear.moc"
