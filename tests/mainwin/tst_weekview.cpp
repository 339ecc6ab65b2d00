/*
 * Drives the fourteen-day view through its shared state and checks what the widgets show. A pivot
 * date written to Label6 is turned into the Sunday of its week in Label5, and a new week start
 * refills the headings, the month bar, the day lists and the last-year base. The checks read the
 * widgets straight after the assignment, so the rebuild has to be finished when the assignment
 * returns. Clicks, clock ticks and direct writes to Label5 end in the same rebuild. The clock
 * stands at 2024/05/02, a Thursday, so the current week starts on 2024/04/28 unless a test moves
 * the clock.
 */
#include "fakes/testsuite.h"
#include "forms/fonts.h"
#include "forms/formshape.h"
#include "state/panelslots.h"
#include "viewfixture.h"

#include <QFontMetricsF>
#include <QPushButton>

// Qt Test runs a slot once for each row of the slot with the same name and the ending _data. Each
// run builds its own ViewFixture, so no pivot, colour or list line is carried from one row to the
// next.
class WeekViewTest : public QObject
{
    Q_OBJECT

    // "R" for each month whose reached look shows, "A" for the ahead look; "?" when the two
    // looks disagree.
    static QString monthBar(ViewFixture &f)
    {
        // Both looks of a month are read because they are separate widgets: month m has its
        // reached label at index m - 1 and its ahead label twelve further on, at m + 11. July is 6
        // and 18.
        QString out;
        for (int m = 1; m <= 12; ++m) {
            // isHidden reads the widget's own flag. isVisible would also depend on the window
            // being on the screen.
            const bool reached = !f.form.control<FormShape>("Shape1", m - 1)->isHidden() &&
                                 !f.label("label9", m - 1)->isHidden();
            // The ahead label must be enabled as well, since a disabled widget gets no mouse
            // clicks and the month could not be chosen.
            const bool ahead = !f.form.control<FormShape>("Shape3", m - 1)->isHidden() &&
                               !f.label("label9", m + 11)->isHidden() &&
                               f.label("label9", m + 11)->isEnabled();
            // Exactly one look may show. Both together or neither give "?", which matches no
            // expected bar, so a half-switched month fails the comparison.
            out += reached && !ahead   ? QLatin1Char('R')
                   : ahead && !reached ? QLatin1Char('A')
                                       : QLatin1Char('?');
        }
        return out;
    }

private slots:
    // The bar follows the month of the week start, not that of the pivot. With pivot 2024/05/01
    // the week starts on 28 April, so four months are reached and May still counts as ahead.
    void pivotBuildsItsWeek_data()
    {
        QTest::addColumn<QByteArray>("pivot");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("label3");
        QTest::addColumn<QString>("label4");
        QTest::addColumn<QString>("headings");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QByteArray>("lastYearBase");
        QTest::newRow("across a month")
            << QByteArray("2024/05/01") << QByteArray("2024/04/28") << "2024/04"
            << "2024/05"
            << "28 29 30 1 2 3 4 5 6 7 8 9 10 11"
            << "RRRRAAAAAAAA" << QByteArray("2023/04/28");
        // The year before has no 29 February, so the last-year base moves on to 1 March 2031 and
        // not back to the 28th.
        QTest::newRow("29 February on a Sunday")
            << QByteArray("2032/03/03") << QByteArray("2032/02/29") << "2032/02"
            << "2032/03"
            << "29 1 2 3 4 5 6 7 8 9 10 11 12 13"
            << "RRAAAAAAAAAA" << QByteArray("2031/03/01");
        // The pivot lies in January 2024 but the week starts on 31 December 2023, so all twelve
        // months stand as reached and the last-year base falls in 2022.
        QTest::newRow("across the year")
            << QByteArray("2024/01/02") << QByteArray("2023/12/31") << "2023/12"
            << "2024/01"
            << "31 1 2 3 4 5 6 7 8 9 10 11 12 13"
            << "RRRRRRRRRRRR" << QByteArray("2022/12/31");
        // The pivot is itself a Sunday and so is its own week start. One reached month is the
        // shortest bar there is.
        QTest::newRow("January") << QByteArray("2025/01/05") << QByteArray("2025/01/05")
                                 << "2025/01"
                                 << "2025/01"
                                 << "5 6 7 8 9 10 11 12 13 14 15 16 17 18"
                                 << "RAAAAAAAAAAA" << QByteArray("2024/01/05");
    }
    void pivotBuildsItsWeek()
    {
        QFETCH(QByteArray, pivot);
        QFETCH(QByteArray, start);
        QFETCH(QString, label3);
        QFETCH(QString, label4);
        QFETCH(QString, headings);
        QFETCH(QString, bar);
        QFETCH(QByteArray, lastYearBase);
        ViewFixture f;
        // Only the pivot is written. Everything compared below has to follow from this one
        // assignment.
        f.state.Label6 = pivot;
        QCOMPARE(f.state.Label5.text(), start);
        QCOMPARE(f.label("Label3")->caption(), label3);
        QCOMPARE(f.label("Label4")->caption(), label4);
        QCOMPARE(f.captions("Label1", 0, 13), headings);
        QCOMPARE(monthBar(f), bar);
        QCOMPARE(f.state.Label30.text(), lastYearBase);
    }

    // A valid pivot comes first, so there is a week that the empty and the malformed text could
    // wrongly move. Both must leave the week start at 2024/04/28.
    void aPivotThatIsNoDateMovesNothing()
    {
        ViewFixture f;
        f.state.Label6 = "2024/05/02";
        f.state.Label6 = "";
        f.state.Label6 = "2024/13/45x";
        QCOMPARE(f.state.Label5.text(), QByteArray("2024/04/28"));
        f.state.Label5 = "2024/5/5"; // not a full date: no rebuild
        // Had the short form been taken as 5 May, the first heading would now read 5.
        QCOMPARE(f.heading(0)->caption(), QString("28"));
    }

    // The colour string has one letter for each of the fourteen headings. Slots 0 and 7 are
    // Sundays and red by weekday, slots 6 and 13 are Saturdays and blue unless a holiday turns
    // them red. In the golden week row slot 8 is 28 April plus eight days, 6 May.
    void holidayMarks_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("colours");
        QTest::addColumn<int>("tipSlot");
        QTest::addColumn<QString>("tip");
        // 29 April, 3 May, 4 May (a Saturday), 5 May (a Sunday) and its substitute 6 May.
        QTest::newRow("golden week")
            << QByteArray("2024/04/28") << "RRWWWRRRRWWWWB" << 8 << "振替休日";
        // 敬老の日 on the third Monday; the equinox on Sunday 22 September frees the 23rd.
        QTest::newRow("Monday holiday, Sunday equinox")
            << QByteArray("2024/09/15") << "RRWWWWBRRWWWWB" << 1 << "敬老の日";
        // 23 November on a Saturday: red, not blue.
        QTest::newRow("Saturday") << QByteArray("2024/11/17") << "RWWWWWRRWWWWWB" << 6
                                  << "勤労感謝の日";
        // The day between 敬老の日 and the equinox.
        QTest::newRow("day between")
            << QByteArray("2026/09/20") << "RRRRWWBRWWWWWB" << 2 << "国民の休日";
        // Across New Year each day counts in its own year: 12/23 is no holiday since 2019.
        QTest::newRow("New Year") << QByteArray("2026/12/20") << "RWWWWWBRWWWWRB" << 12 << "元日";
        // The row without a holiday gives the plain weekday pattern and expects an empty tip.
        QTest::newRow("no holiday") << QByteArray("2024/06/02") << "RWWWWWBRWWWWWB" << 3 << "";
    }
    void holidayMarks()
    {
        QFETCH(QByteArray, start);
        QFETCH(QString, colours);
        QFETCH(int, tipSlot);
        QFETCH(QString, tip);
        ViewFixture f;
        // The start dates are Sundays, so the pivot and the week start are the same day and a slot
        // number is simply the count of days after it.
        f.state.Label6 = start;
        QCOMPARE(f.textColours("Label1", 0, 13), colours);
        QCOMPARE(f.heading(tipSlot)->toolTip(), tip);
        // Slot 4 is an ordinary weekday in every row, so a name found here would have been put on
        // the wrong heading.
        QCOMPARE(f.heading(4)->toolTip(), QString());
        // Assistive technology hears the day of each heading and list.
        const QString day = QString::fromLatin1(Date::parse(start)->addDays(tipSlot).toText());
        QCOMPARE(f.heading(tipSlot)->accessibleName(), day);
        QCOMPARE(f.heading(tipSlot)->accessibleDescription(), tip);
        QCOMPARE(f.form.need("List1", tipSlot)->accessibleName(), day + " の予定");
        // A rebuild starts again from the weekday colours and without the names.
        f.state.Label6 = "2024/06/05";
        // For the row that starts on 2024/06/02 this pivot lies in the week already shown. Nothing
        // is rebuilt there, and the pattern and the empty tip hold from the first build.
        QCOMPARE(f.textColours("Label1", 0, 13), QString("RWWWWWBRWWWWWB"));
        QCOMPARE(f.heading(tipSlot)->toolTip(), QString());
    }

    // Slot 10 is today. Choosing another day must not take its mark away, and choosing today
    // itself must not cover the mark with the chosen colour.
    void todayAndTheChosenDay_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QColor>("heading3");
        QTest::addColumn<QColor>("heading10");
        QTest::newRow("day 3") << 3 << viewcolour::chosen() << viewcolour::today();
        QTest::newRow("today") << 10 << viewcolour::white() << viewcolour::today();
    }
    void todayAndTheChosenDay()
    {
        QFETCH(int, day);
        QFETCH(QColor, heading3);
        QFETCH(QColor, heading10);
        ViewFixture f;
        // The clock is moved before the pivot is set because the build marks today. Counted from
        // 28 April, 8 May is slot 10.
        f.clock.set(2024, 5, 8, 9, 0);
        f.state.Label6 = "2024/04/30";
        QCOMPARE(f.heading(10)->backColor(), viewcolour::today());
        QCOMPARE(f.heading(3)->backColor(), viewcolour::windowBackground());
        // Slot 12 is chosen first so that the next choice has something to clear. The second
        // argument is the last slot that a choice clears: 13 covers both weeks, 6 only the first.
        f.state.MarkChosenDay(12, 13);
        f.state.MarkChosenDay(day, 13);
        QCOMPARE(f.heading(3)->backColor(), heading3);
        QCOMPARE(f.heading(10)->backColor(), heading10);
        // A cleared heading turns white, not back to the window background that it had before the
        // first choice. Only a rebuild brings that background back.
        QCOMPARE(f.heading(12)->backColor(), viewcolour::white());
        // The calendar's choice clears only the first week.
        f.state.MarkChosenDay(1, 6);
        QCOMPARE(f.heading(1)->backColor(), viewcolour::chosen());
        QCOMPARE(f.heading(3)->backColor(), viewcolour::white());
        // A rebuild clears the choice and marks today again.
        f.state.Label5 = "2024/05/05";
        QCOMPARE(f.heading(1)->backColor(), viewcolour::windowBackground());
        QCOMPARE(f.heading(3)->backColor(), viewcolour::today());
    }

    // The index of Label16 chooses the step: 0 is a year back, 1 a week back, 2 a week on and 3 a
    // year on.
    void arrows_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("arrow");
        QTest::addColumn<QByteArray>("pivot");
        QTest::addColumn<QByteArray>("newStart");
        QTest::newRow("> across the new year")
            << QByteArray("2023/12/31") << 2 << QByteArray("2024/01/07")
            << QByteArray("2024/01/07");
        QTest::newRow("< across the new year")
            << QByteArray("2024/01/07") << 1 << QByteArray("2023/12/31")
            << QByteArray("2023/12/31");
        // A year step keeps month and day, and the week start is then found anew. 2021/03/01 is a
        // Monday, so the view starts one day earlier, on 28 February.
        QTest::newRow(">> from 2020/03/01") << QByteArray("2020/03/01") << 3
                                            << QByteArray("2021/03/01") << QByteArray("2021/02/28");
        // 29 February has no counterpart in 2031, so the pivot becomes 1 March. That is a
        // Saturday, and its week starts six days earlier, on the 23rd.
        QTest::newRow("<< from 2032/02/29") << QByteArray("2032/02/29") << 0
                                            << QByteArray("2031/03/01") << QByteArray("2031/02/23");
    }
    void arrows()
    {
        QFETCH(QByteArray, start);
        QFETCH(int, arrow);
        QFETCH(QByteArray, pivot);
        QFETCH(QByteArray, newStart);
        ViewFixture f;
        f.state.Label6 = start;
        QCOMPARE(f.state.Label5.text(), start);
        QTest::mouseClick(f.label("Label16", arrow), Qt::LeftButton);
        QCOMPARE(f.state.Label6.text(), pivot);
        QCOMPARE(f.state.Label5.text(), newStart);
        // Headings carry the day without a leading zero, so "07" has to go through a number to
        // become "7".
        QCOMPARE(f.heading(0)->caption(), QString::number(newStart.right(2).toInt()));
    }

    // Every way that sets the week start keeps the pivot in the week shown, so the same
    // navigation acts again after the view was taken back to the current week.
    void navigationAfterTheWeekStartWasSet_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("back");
        // Three ways forward are crossed with four ways back, which gives twelve rows. Index 18 of
        // label9 is month 7 in the ahead look, and since 2024/07/01 is a Monday its week starts on
        // 30 June.
        const struct
        {
            const char *name;
            const char *control;
            int index;
            const char *start;
        } steps[] = {{">", "Label16", 2, "2024/05/05"},
                     {">>", "Label16", 3, "2025/04/27"},
                     {"month 7", "label9", 18, "2024/06/30"}};
        for (const auto &step : steps) {
            for (const char *back : {"date line", "calendar day", "calendar Today", "Jump"})
                QTest::newRow(qPrintable(QString("%1, %2, %1").arg(step.name, back)))
                    << QString(step.control) << step.index << QByteArray(step.start)
                    << QString(back);
        }
    }
    void navigationAfterTheWeekStartWasSet()
    {
        QFETCH(QString, control);
        QFETCH(int, index);
        QFETCH(QByteArray, start);
        QFETCH(QString, back);
        ViewFixture f;
        f.state.Label6 = "2024/05/02"; // the window's load
        // The tick has to come before the click on a calendar cell, because cell 4 is 2 May only
        // while the calendar shows May 2024.
        f.clockLine.tick();            // the calendar shows May 2024
        // Jump goes to the date of the calculator, so the calculator is reset first to make Jump
        // lead back to the current week.
        f.state.resetDateCalculator();
        QTest::mouseClick(f.label(control, index), Qt::LeftButton);
        QCOMPARE(f.state.Label5.text(), start);
        if (back == "date line")
            QTest::mouseClick(f.label("Label17"), Qt::LeftButton);
        else if (back == "calendar day")
            QTest::mouseClick(f.cell(4), Qt::LeftButton); // Thursday 2 May
        else if (back == "calendar Today")
            f.form.control<QPushButton>("today")->click();
        else
            f.form.control<QPushButton>("calendCommand1")->click();
        QCOMPARE(f.state.Label5.text(), QByteArray("2024/04/28"));
        // For month 7 the pivot must have left 2024/07/01 by now. Otherwise this click would write
        // the text that the pivot already holds, and the view would stay on the current week.
        QTest::mouseClick(f.label(control, index), Qt::LeftButton);
        QCOMPARE(f.state.Label5.text(), start);
    }

    void monthNumber()
    {
        ViewFixture f;
        f.state.Label6 = "2024/05/05";
        QCOMPARE(monthBar(f), QString("RRRRRAAAAAAA"));
        // "7" stands in the ahead look at the right edge.
        QTest::mouseClick(f.label("label9", 18), Qt::LeftButton);
        QCOMPARE(f.state.Label6.text(), QByteArray("2024/07/01"));
        QCOMPARE(f.state.Label5.text(), QByteArray("2024/06/30"));
        // July was asked for, but its week starts on 30 June, so only six months are reached and
        // "7" keeps its ahead look.
        QCOMPARE(monthBar(f), QString("RRRRRRAAAAAA"));
        // "3" in the reached look goes back to March of the year of Label3.
        QTest::mouseClick(f.label("label9", 2), Qt::LeftButton);
        QCOMPARE(f.state.Label6.text(), QByteArray("2024/03/01"));
        // 1 March 2024 is a Friday, so the view starts in February and Label3 shows that month,
        // not the one clicked.
        QCOMPARE(f.state.Label5.text(), QByteArray("2024/02/25"));
        QCOMPARE(f.label("Label3")->caption(), QString("2024/02"));
    }

    // The entries lie on both sides of the fourteen days from 28 April to 11 May, with one on the
    // last day and one just after it. The entry with the broken date must be passed over without
    // stopping the others from being shown.
    void dayListsShowTheirEntries()
    {
        ViewFixture f;
        f.add("2024/05/02", "仕事", "AM10:30 営業会議");
        f.add("2024/05/02", "電話", "PM1:00 山田様へ連絡");
        f.add("2024/03/31", "私用", "前の月");
        f.add("2024/05/11", "旅行", "最後の日");
        f.add("2024/05/12", "旅行", "次の週");
        f.add("2024/05/1x", "壊れ", "日付でない");
        // The current entry is set to a known place, so that a week without entries in its month
        // can be seen to leave it alone.
        f.state.List2.setCurrentIndex(1);
        f.state.Label6 = "2024/04/28";
        // No entry of April: the schedule list stays where it was, every day is still shown.
        QCOMPARE(f.state.List2.currentIndex(), 1);
        // The item is filled with blanks to eight single-byte columns before the bar. Two
        // double-byte characters take four of them, so four blanks follow.
        QCOMPARE(ViewFixture::lines(f.dayList(4)),
                 QStringList({QString("仕事    |AM10:30 営業会議"),
                              QString("電話    |PM1:00 山田様へ連絡")}));
        QCOMPARE(ViewFixture::lines(f.dayList(13)), QStringList({QString("旅行    |最後の日")}));
        int shown = 0;
        for (int i = 0; i < 14; ++i)
            shown += f.dayList(i)->count();
        // Only the two entries of 2 May and the one of 11 May may appear. Counting over all
        // fourteen lists also catches a line put on a wrong day.
        QCOMPARE(shown, 3);

        // With entries in the month of the week start, the first of them becomes the current
        // entry and the top line of the schedule list.
        f.add("2024/04/29", "祝日", "昭和の日");
        f.add("2024/04/03", "私用", "四月");
        f.state.Label6 = "2024/04/21";
        QCOMPARE(f.state.List2.currentIndex(), 1);
        // 3 April was added last but stands second, behind 31 March, since the schedule is kept in
        // date order. It becomes current although it lies before the first day shown: the month
        // counts here, not the fortnight.
        QCOMPARE(f.state.List2.entry(1).left(10), QByteArray("2024/04/03"));
        QCOMPARE(f.state.List2.topIndex(), 1);
        QCOMPARE(ViewFixture::lines(f.dayList(8)), QStringList({QString("祝日    |昭和の日")}));
    }

    void emptySchedule()
    {
        ViewFixture f;
        f.state.Label6 = "2024/04/28";
        QCOMPARE(f.captions("Label1", 0, 13), QString("28 29 30 1 2 3 4 5 6 7 8 9 10 11"));
        QCOMPARE(f.label("Label3")->caption(), QString("2024/04"));
        QCOMPARE(f.label("Label4")->caption(), QString("2024/05"));
        QCOMPARE(monthBar(f), QString("RRRRAAAAAAAA"));
        for (int i = 0; i < 14; ++i)
            QCOMPARE(f.dayList(i)->count(), 0);
    }

    // The two hooks note the state of both views, and the order of the notes shows the order of
    // the work. The last-year panel is filled first, under a wait of its own, and the week view
    // follows under a second one.
    void viewsFillUnderTheWaitingPointer()
    {
        // What the views show when the pointer turns to the hourglass and when it turns back.
        ViewFixture f;
        f.add("2024/05/02", "仕事", "会議");
        // The last-year base is 2023/04/28, so 1 May 2023 falls into slot 3 of the last-year
        // lists.
        f.add("2023/05/01", "私用", "去年");
        panelslot::openRight(f.form, "lastPicture1");
        QStringList seen;
        auto shown = [&] {
            return QString("%1 %2 %3/%4")
                .arg(f.heading(0)->caption(), f.label("lastLabel1", 0)->caption())
                .arg(f.dayList(4)->count())
                .arg(f.form.control<QListWidget>("lastList1", 3)->count());
        };
        // The hooks are in place before the pivot is set. The first note therefore shows both
        // views still without captions.
        f.state.beginWaitPointer.set([&] { seen << "wait " + shown(); });
        f.state.endWaitPointer.set([&] { seen << "done " + shown(); });
        f.state.Label6 = "2024/05/02";
        QCOMPARE(seen,
                 QStringList({"wait   0/0", "done  28 0/1", "wait  28 0/1", "done 28 28 1/1"}));
    }

    void theSameWeekStartRebuildsNothing()
    {
        ViewFixture f;
        f.state.Label6 = "2024/05/02";
        // This line is in no schedule entry. A rebuild would drop it, so its survival shows that
        // none took place.
        f.dayList(0)->addItem("added by an edit");
        f.state.MarkChosenDay(2, 13);
        f.state.Label6 = "2024/05/04";                         // another day of the same week
        QTest::mouseClick(f.label("Label17"), Qt::LeftButton); // the current week is shown
        QCOMPARE(f.dayList(0)->count(), 1);
        QCOMPARE(f.heading(2)->backColor(), viewcolour::chosen());
        // The file switch empties and refills for the same week start.
        f.state.ClearWeekView();
        // Clearing first is what lets the same week start be built again. The added line goes and
        // the mark of today is back at slot 4.
        f.state.BuildWeekView();
        QCOMPARE(f.dayList(0)->count(), 0);
        QCOMPARE(f.heading(4)->backColor(), viewcolour::today());
    }

    void dateLabelShowsTheCurrentWeek()
    {
        ViewFixture f;
        f.state.Label6 = "2025/01/01";
        QTest::mouseClick(f.label("Label17"), Qt::LeftButton);
        QCOMPARE(f.state.Label5.text(), QByteArray("2024/04/28"));
        QCOMPARE(f.heading(4)->backColor(), viewcolour::today());
    }

    // The two labels stand for a calculator result and a search hit that led to the week shown.
    // Their chosen colour must hold while that week stays and turn white as soon as another one is
    // built.
    void rebuildReleasesTheLabelsThatDroveIt()
    {
        ViewFixture f;
        f.state.Label6 = "2024/05/02";
        FormLabel *result = f.label("calendLabel8");
        FormLabel *found = f.label("serLabel3");
        result->setBackColor(viewcolour::chosen());
        found->setBackColor(viewcolour::chosen());
        f.state.Label6 = "2024/05/02"; // no change, no reset
        QCOMPARE(result->backColor(), viewcolour::chosen());
        // 9 May lies in the next week, so the week start changes and the rebuild releases both
        // labels.
        f.state.Label6 = "2024/05/09";
        QCOMPARE(result->backColor(), viewcolour::white());
        QCOMPARE(found->backColor(), viewcolour::white());
    }

    // The guard is asked once for each click: four arrows, two month numbers and the date line
    // make seven. Writing the pivot from code does not ask, so the view still moves to 2030, and
    // the refused date line click leaves it there.
    void guardsStopTheNavigation()
    {
        ViewFixture f;
        f.state.Label6 = "2024/05/02";
        int asked = 0;
        f.state.guardsAllow.set([&] {
            ++asked;
            return false;
        });
        for (int k = 0; k < 4; ++k)
            QTest::mouseClick(f.label("Label16", k), Qt::LeftButton);
        QTest::mouseClick(f.label("label9", 0), Qt::LeftButton);
        QTest::mouseClick(f.label("label9", 20), Qt::LeftButton);
        f.state.Label6 = "2030/01/01";
        QTest::mouseClick(f.label("Label17"), Qt::LeftButton);
        QCOMPARE(asked, 7);
        QCOMPARE(f.state.Label5.text(), QByteArray("2029/12/30"));
        QCOMPARE(f.state.Label6.text(), QByteArray("2030/01/01"));
    }

    // 3 May 2024 is a Friday. Midnight brings the view back to the current week even when another
    // one was shown. In the last row the step has already reached 5 May, so the week start stays
    // the same and yet today's mark has to appear at slot 0.
    void midnight_data()
    {
        QTest::addColumn<int>("day"); // of May 2024, 23:59:59
        QTest::addColumn<bool>("weekAhead");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("todaySlot");
        QTest::newRow("Friday to Saturday") << 3 << false << QByteArray("2024/04/28") << 6;
        QTest::newRow("Saturday to Sunday") << 4 << false << QByteArray("2024/05/05") << 0;
        QTest::newRow("another week shown") << 3 << true << QByteArray("2024/04/28") << 6;
        QTest::newRow("a step onto the coming Sunday")
            << 4 << true << QByteArray("2024/05/05") << 0;
    }
    void midnight()
    {
        QFETCH(int, day);
        QFETCH(bool, weekAhead);
        QFETCH(QByteArray, start);
        QFETCH(int, todaySlot);
        ViewFixture f;
        f.clock.set(2024, 5, day, 23, 59, 59);
        f.state.Label6 = f.clock.today().toText(); // the window's load
        // This tick runs on the old day. Only the second one, a second later, meets a changed
        // date.
        f.clockLine.tick();
        if (weekAhead)
            QTest::mouseClick(f.label("Label16", 2), Qt::LeftButton);
        f.clock.advance(1);
        f.clockLine.tick();
        QCOMPARE(f.label("Label13")->caption(), QString("AM12:00"));
        QCOMPARE(f.label("Label17")->caption(),
                 cp932::toUnicode(clocktext::dateLine(f.clock.today())));
        QCOMPARE(f.state.Label5.text(), start);
        // Every slot is compared, so a mark left on yesterday's heading fails as surely as a
        // missing one.
        for (int i = 0; i < 14; ++i)
            QCOMPARE(f.heading(i)->backColor() == viewcolour::today(), i == todaySlot);
        // The calendar shows the current month with today's cell.
        QCOMPARE(f.label("calendLabel21")->caption(), QString("5"));
        // calendLabel5 holds the number of today's cell, so the test need not work out where the
        // month begins in the grid.
        const int cell = f.label("calendLabel5")->caption().toInt();
        QCOMPARE(f.cell(cell)->caption(), QString::number(day + 1));
        QCOMPARE(f.cell(cell)->backColor(), viewcolour::today());
    }

    void dayListsUseAFixedPitchFace()
    {
        // The item column lines up only when every single-byte character is half as wide as a
        // double-byte one.
        forms::installFontSubstitutes();
        ViewFixture f;
        for (const QString &list : {QString("List1"), QString("lastList1")}) {
            const QFontMetricsF fm(f.form.control<QListWidget>(list, 0)->font());
            // "W" is among the widest letters of a proportional face and "i" among the narrowest,
            // so equal widths here rule such a face out.
            const qreal half = fm.horizontalAdvance(QLatin1Char('W'));
            for (const QString &narrow : {QString("i"), QString("|"), QString(" "), QString("1")})
                QCOMPARE(fm.horizontalAdvance(narrow), half);
            QCOMPARE(fm.horizontalAdvance(QString("日")), 2 * half);
            // Both strings are nine halves wide: two double-byte characters, four blanks and the
            // bar on one side, eight single characters and the bar on the other.
            QCOMPARE(fm.horizontalAdvance(QString("仕事    |")),
                     fm.horizontalAdvance(QString("AB123456|")));
        }
    }
};

VELDA_REGISTER_TEST(WeekViewTest)
#include "tst_weekview.moc"
