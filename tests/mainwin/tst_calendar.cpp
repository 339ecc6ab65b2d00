/*
 * Drives the month calendar, the date calculator and the clock line of the main window through
 * real widgets. Each test builds its own ViewFixture, sets captions, scroll bars or clicks as a
 * user or another part of the window would, and reads the result back from captions, colours and
 * the shared state. The fixture's clock stands at 2 May 2024 unless a test sets it, which is why
 * May 2024 and its cell 4 return as "today". State that a test needs, such as Label6 or a
 * calculator reset, is set before the action under test.
 */
#include "fakes/testsuite.h"
#include "state/panelslots.h"
#include "viewfixture.h"

#include <QFocusEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

// Cells count from 0, row by row, with Sunday first. A day's cell is the cell of day 1 plus the
// day minus 1: May 2024 starts on a Wednesday, cell 3, so 15 May is cell 17, in the column of
// heading 3.
class CalendarTest : public QObject
{
    Q_OBJECT

    static void show(ViewFixture &f, int year, int month)
    {
        // Writing the captions is what draws the grid; no other call stands between show() and the
        // checks. The month goes in without a leading zero, the form the tests also read back
        // after a step.
        f.label("calendlabel2")->setCaption(QString::number(year));
        f.label("calendLabel21")->setCaption(QString::number(month));
    }
    // One character per cell, 'x' for enabled, so that a failed comparison prints the whole grid
    // instead of a single cell number.
    static QString enabledCells(ViewFixture &f)
    {
        QString out;
        for (int n = 0; n < 42; ++n)
            out += f.cell(n)->isEnabled() ? QLatin1Char('x') : QLatin1Char('.');
        return out;
    }
    static QPushButton *button(ViewFixture &f, const char *name)
    {
        return f.form.control<QPushButton>(name);
    }

private slots:
    // The rows vary the weekday of day 1 and the length of the month. The days of the neighbouring
    // months belong to the expected text, because the grid fills all 42 cells whatever the month
    // needs.
    void grids_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("days");
        QTest::addColumn<int>("first"); // the cell of day 1
        QTest::addColumn<int>("count");
        QTest::newRow("September 2024")
            << 2024 << 9
            << "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 "
               "30 1 2 3 4 5 6 7 8 9 10 11 12"
            << 0 << 30;
        // The shortest case: 28 days from a Sunday fill exactly four rows, and the two rows left
        // over still show 1 to 14 March.
        QTest::newRow("February 2026")
            << 2026 << 2
            << "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 1 2 "
               "3 4 5 6 7 8 9 10 11 12 13 14"
            << 0 << 28;
        // The latest start: day 1 is a Saturday, cell 6, so 31 days reach into the sixth row and
        // end at cell 36.
        QTest::newRow("October 2022")
            << 2022 << 10
            << "25 26 27 28 29 30 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 "
               "24 25 26 27 28 29 30 31 1 2 3 4 5"
            << 6 << 31;
        QTest::newRow("February 2024, leap year")
            << 2024 << 2
            << "28 29 30 31 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 "
               "26 27 28 29 1 2 3 4 5 6 7 8 9"
            << 4 << 29;
    }
    void grids()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, days);
        QFETCH(int, first);
        QFETCH(int, count);
        ViewFixture f;
        show(f, year, month);
        QCOMPARE(f.captions("calendLabel13", 0, 41), days);
        // For October 2022, first 6 and count 31 give 6 dots, 31 x and 42 - 6 - 31 = 5 dots.
        const QString enabled =
            QString(first, '.') + QString(count, 'x') + QString(42 - first - count, '.');
        QCOMPARE(enabledCells(f), enabled);
        for (int n = 0; n < 42; ++n) {
            // The same day number can appear twice in a grid, so the place of the cell decides
            // what is in the month, not its caption. Days outside it differ by font and by being
            // disabled; the background is white for both.
            const bool inMonth = n >= first && n < first + count;
            QCOMPARE(f.cell(n)->font().bold(), inMonth);
            QCOMPARE(f.cell(n)->font().pointSizeF(), inMonth ? 16.0 : 12.0);
            QCOMPARE(f.cell(n)->backColor(), viewcolour::white());
        }
        // Today is not in these months: calendLabel5 names day 1.
        QCOMPARE(f.label("calendLabel5")->caption(), QString::number(first));
    }

    void holidaysAndToday()
    {
        ViewFixture f;
        // The clock is set before show(), so that the drawing finds 12 November as today. 1
        // November 2024 is a Friday, cell 5, which puts the 12th in cell 16.
        f.clock.set(2024, 11, 12, 8, 0);
        show(f, 2024, 11);
        // 3 November is a Sunday: Monday 4 November (cell 8) is its substitute; Saturday
        // 23 November (cell 27) is red instead of blue.
        QCOMPARE(f.textColours("calendLabel13", 7, 13), QString("RRWWWWB"));
        QCOMPARE(f.textColours("calendLabel13", 21, 27), QString("RWWWWWR"));
        QCOMPARE(f.cell(8)->toolTip(), QString("振替休日"));
        QCOMPARE(f.cell(27)->toolTip(), QString("勤労感謝の日"));
        QCOMPARE(f.cell(9)->toolTip(), QString());
        QCOMPARE(f.cell(16)->backColor(), viewcolour::today());
        QCOMPARE(f.label("calendLabel5")->caption(), QString("16"));
        // Drawing another month starts again from the weekday colours.
        show(f, 2024, 12);
        // Cells 8, 16 and 27 carried a holiday or today's mark in November. In December they are
        // the 9th, 17th and 28th, so a colour or tool tip left over from the earlier drawing would
        // show here.
        QCOMPARE(f.textColours("calendLabel13", 7, 13), QString("RWWWWWB"));
        QCOMPARE(f.cell(16)->backColor(), viewcolour::white());
        QCOMPARE(f.cell(27)->toolTip(), QString());
        // 23 December 2024 is a Monday, and no holiday since 2019.
        QCOMPARE(f.textColours("calendLabel13", 21, 27), QString("RWWWWWB"));
    }

    void monthsOfOtherYears_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("colours"); // the month's first 35 cells
        // September 1 2026 is a Tuesday (cell 2): 9/21, 9/22 and 9/23 in cells 22 to 24.
        QTest::newRow("2026/09") << 2026 << 9 << "RWWWWWBRWWWWWBRWWWWWBRRRRWWBRWWWWWB";
        // December 1988: still the emperor's birthday on 4/29, so 12/23 (a Friday) is plain.
        QTest::newRow("1988/12") << 1988 << 12 << "RWWWWWBRWWWWWBRWWWWWBRWWWWWBRWWWWWB";
        // December 1989: 12/23 a Saturday, red.
        QTest::newRow("1989/12") << 1989 << 12 << "RWWWWWBRWWWWWBRWWWWWBRWWWWWRRWWWWWB";
    }
    void monthsOfOtherYears()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, colours);
        ViewFixture f;
        show(f, year, month);
        QCOMPARE(f.textColours("calendLabel13", 0, 34), colours);
    }

    void stepMonths_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("newYear");
        QTest::addColumn<QString>("newMonth");
        QTest::addColumn<QString>("firstRow");
        // The two year ends are the edge cases: a step back from month 1 must give 12 of the year
        // before, a step on from 12 must give 1 of the next. The first row shows that the grid was
        // redrawn as well as the captions.
        QTest::newRow("<< in January") << 2024 << 1 << QByteArray("calendCommand5") << "2023"
                                       << "12"
                                       << "26 27 28 29 30 1 2";
        QTest::newRow(">> in December") << 2024 << 12 << QByteArray("calendCommand6") << "2025"
                                        << "1"
                                        << "29 30 31 1 2 3 4";
        QTest::newRow(">> in May") << 2024 << 5 << QByteArray("calendCommand6") << "2024"
                                   << "6"
                                   << "26 27 28 29 30 31 1";
    }
    void stepMonths()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QByteArray, button);
        QFETCH(QString, newYear);
        QFETCH(QString, newMonth);
        QFETCH(QString, firstRow);
        ViewFixture f;
        show(f, year, month);
        // The fetched variable button hides the helper of the same name, so the call needs the
        // class name in front.
        CalendarTest::button(f, button.constData())->click();
        QCOMPARE(f.label("calendlabel2")->caption(), newYear);
        QCOMPARE(f.label("calendLabel21")->caption(), newMonth);
        QCOMPARE(f.captions("calendLabel13", 0, 6), firstRow);
    }

    void spinnerCountsFromTheCurrentYear()
    {
        ViewFixture f;
        show(f, 2024, 12);
        button(f, "calendCommand6")->click();
        auto *spinner = f.form.control<QScrollBar>("calendVScroll2");
        // The step before has moved the calendar to January 2025. The spinner still counts from
        // the clock's year, 2024 - 3 = 2021, where counting from the year shown would give 2022.
        // The month stays at 1.
        spinner->setValue(-3);
        QCOMPARE(f.label("calendlabel2")->caption(), QString("2021"));
        QCOMPARE(f.label("calendLabel21")->caption(), QString("1"));
    }

    void clickingADay()
    {
        ViewFixture f;
        f.state.Label6 = "2024/05/02";
        show(f, 2024, 5);
        // The offset is set before the click, so that the result proves that a click replaces only
        // the base date: 15 May plus 3 is 18 May.
        f.form.control<QScrollBar>("calendHScroll1")->setValue(3);
        QTest::mouseClick(f.cell(17), Qt::LeftButton);
        QCOMPARE(f.cell(17)->caption(), QString("15"));
        // Label5 holds the Sunday that begins the week shown. The click on Wednesday 15 May moves
        // it from 28 April to 12 May.
        QCOMPARE(f.state.Label5.text(), QByteArray("2024/05/12"));
        QCOMPARE(f.heading(3)->backColor(), viewcolour::chosen());
        QCOMPARE(f.cell(17)->backColor(), viewcolour::chosen());
        QCOMPARE(f.label("calendLabel1")->caption(), QString("2024"));
        QCOMPARE(f.label("calendLabel4")->caption(), QString("05"));
        QCOMPARE(f.label("calendLabel6")->caption(), QString("15"));
        // The offset stays.
        QCOMPARE(f.label("calendLabel8")->caption(), QString("2024/05/18"));
        // Choosing today keeps today's colour; the other cell goes back to white.
        QTest::mouseClick(f.cell(4), Qt::LeftButton);
        QCOMPARE(f.cell(4)->backColor(), viewcolour::today());
        QCOMPARE(f.cell(17)->backColor(), viewcolour::white());
        QCOMPARE(f.heading(4)->backColor(), viewcolour::today());
        QCOMPARE(f.state.Label5.text(), QByteArray("2024/04/28"));
    }

    void greyedDaysDoNothing()
    {
        ViewFixture f;
        f.state.Label6 = "2024/05/02";
        show(f, 2024, 5);
        int opened = 0;
        f.state.openInputPanelFromCalendar.set([&](QByteArray, int) { ++opened; });
        // Two cells before the month and two after it: 28 and 30 April, 1 and 5 June. May itself
        // fills cells 3 to 33.
        for (int n : {0, 2, 34, 38}) {
            QVERIFY(!f.cell(n)->isEnabled());
            QTest::mouseClick(f.cell(n), Qt::LeftButton);
            QTest::mouseDClick(f.cell(n), Qt::LeftButton);
            QCOMPARE(f.cell(n)->backColor(), viewcolour::white());
        }
        QCOMPARE(f.state.Label5.text(), QByteArray("2024/04/28"));
        QCOMPARE(opened, 0);
        // The year of the calculator's base is still empty, so the clicks did not reach the
        // calculator either.
        QCOMPARE(f.label("calendLabel1")->caption(), QString());
    }

    void doubleClickOpensTheInputPanel()
    {
        ViewFixture f;
        show(f, 2024, 5);
        QByteArray date;
        // Column 0 is a real one, Sunday, so -1 marks that the hook was not called.
        int column = -1;
        f.state.openInputPanelFromCalendar.set([&](QByteArray d, int c) {
            date = d;
            column = c;
        });
        QTest::mouseDClick(f.cell(17), Qt::LeftButton);
        QCOMPARE(date, QByteArray("2024/05/15"));
        QCOMPARE(column, 3);
        QCOMPARE(f.cell(17)->backColor(), viewcolour::chosen());
    }

    void calculator_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("result");
        // These offsets cross the leap day of 2024: 31 January plus 30 passes 29 days of February
        // and ends on 1 March, and 365 days back from 2 May 2024 gives 3 May, not 2 May, 2023.
        QTest::newRow("into March") << "2024 01 31" << 30 << "2024/03/01";
        QTest::newRow("back to the leap day") << "2024 03 01" << -1 << "2024/02/29";
        QTest::newRow("a year back") << "2024 05 02" << -365 << "2023/05/03";
        QTest::newRow("no offset") << "2023 12 31" << 0 << "2023/12/31";
    }
    void calculator()
    {
        QFETCH(QString, base);
        QFETCH(int, offset);
        QFETCH(QString, result);
        ViewFixture f;
        f.state.resetDateCalculator();
        QCOMPARE(f.label("calendLabel8")->caption(), QString("2024/05/02"));
        const QStringList parts = base.split(' ');
        f.label("calendLabel1")->setCaption(parts[0]);
        f.label("calendLabel4")->setCaption(parts[1]);
        f.label("calendLabel6")->setCaption(parts[2]);
        // QScrollBar sends no change signal when the value stays the same. If the bar already
        // stands at 0, the row without an offset gets its result from the new base captions alone.
        f.form.control<QScrollBar>("calendHScroll1")->setValue(offset);
        QCOMPARE(f.label("calendLabel7")->caption(), QString::number(offset));
        QCOMPARE(f.label("calendLabel8")->caption(), result);
    }

    void jump()
    {
        ViewFixture f;
        f.state.Label6 = "2024/05/02";
        f.state.resetDateCalculator();
        f.form.control<QScrollBar>("calendHScroll1")->setValue(30);
        // 2 May plus 30 days is Saturday 1 June. The jump shows the week that contains it, from
        // Sunday 26 May, and marks the day's heading and the result label.
        button(f, "calendCommand1")->click();
        QCOMPARE(f.state.Label5.text(), QByteArray("2024/05/26"));
        QCOMPARE(f.heading(6)->backColor(), viewcolour::chosen()); // Saturday 1 June
        FormLabel *result = f.label("calendLabel8");
        QCOMPARE(result->backColor(), viewcolour::chosen());
        // A rebuild releases it, and so does a new result.
        QTest::mouseClick(f.label("Label16", 2), Qt::LeftButton);
        QCOMPARE(result->backColor(), viewcolour::white());
        button(f, "calendCommand1")->click();
        QCOMPARE(result->backColor(), viewcolour::chosen());
        f.form.control<QScrollBar>("calendHScroll1")->setValue(31);
        QCOMPARE(result->backColor(), viewcolour::white());
        // So does the button losing the focus.
        button(f, "calendCommand1")->click();
        QCOMPARE(result->backColor(), viewcolour::chosen());
        // The event is sent straight to the button, so the test needs no active window and no real
        // change of focus.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(button(f, "calendCommand1"), &focusOut);
        QCOMPARE(result->backColor(), viewcolour::white());
    }

    void todayButton()
    {
        ViewFixture f;
        // Week, month and spinner are all moved away from today first, so that each check below
        // proves a reset. The offset of 2 is the exception: the button keeps it and changes the
        // base, which gives 2 May plus 2, 4 May.
        f.state.Label6 = "2025/02/01";
        f.state.resetDateCalculator();
        f.form.control<QScrollBar>("calendHScroll1")->setValue(2);
        show(f, 2022, 10);
        f.form.control<QScrollBar>("calendVScroll2")->setValue(5);
        button(f, "today")->click();
        QCOMPARE(f.label("calendlabel2")->caption(), QString("2024"));
        QCOMPARE(f.label("calendLabel21")->caption(), QString("5"));
        QCOMPARE(f.form.control<QScrollBar>("calendVScroll2")->value(), 0);
        QCOMPARE(f.cell(4)->backColor(), viewcolour::today());
        QCOMPARE(f.state.Label5.text(), QByteArray("2024/04/28"));
        QCOMPARE(f.heading(4)->backColor(), viewcolour::today());
        QCOMPARE(f.label("calendLabel8")->caption(), QString("2024/05/04"));
    }

    void guardWhileTheInputPanelStandsLeft_data()
    {
        // The names of buttons go straight to button() in the test. The last four words have
        // branches of their own there; a new word without a branch would be looked up as a button.
        QTest::addColumn<QByteArray>("action");
        for (const char *a : {"calendCommand5", "calendCommand6", "today", "calendCommand1",
                              "calendCommand2", "spinner", "offset", "cell", "double click"})
            QTest::newRow(a) << QByteArray(a);
    }
    void guardWhileTheInputPanelStandsLeft()
    {
        QFETCH(QByteArray, action);
        ViewFixture f;
        // Label6 lies in another year than the calendar's month, so a jump to a day of May 2024
        // that slipped past the guard would change Label5 from 2025/01/26.
        f.state.Label6 = "2025/02/01";
        f.state.resetDateCalculator();
        show(f, 2024, 5);
        panelslot::openRight(f.form, "calendPicture1");
        QWidget *input = f.form.control("inpPicture1");
        panelslot::moveTo(input, panelslot::leftSlot);
        // The calendar is raised last, so that finding the input panel on top further down is the
        // work of the guard and not of this setup.
        panelslot::bringToFront(f.form.control("calendPicture1"));
        int opened = 0;
        f.state.openInputPanelFromCalendar.set([&](QByteArray, int) { ++opened; });
        if (action == "spinner")
            f.form.control<QScrollBar>("calendVScroll2")->setValue(3);
        else if (action == "offset")
            f.form.control<QScrollBar>("calendHScroll1")->setValue(3);
        else if (action == "cell")
            QTest::mouseClick(f.cell(17), Qt::LeftButton);
        else if (action == "double click")
            QTest::mouseDClick(f.cell(17), Qt::LeftButton);
        else
            button(f, action.constData())->click();
        // Only the first message is compared, so an action that consists of several events, such
        // as a double click, may warn more than once.
        QVERIFY(!f.prompter.messages.isEmpty());
        QCOMPARE(f.prompter.messages.first().title, QString("スケジュールの登録・変更"));
        QCOMPARE(f.prompter.messages.first().text,
                 QString("まずスケジュールの入力を終了してください。"));
        QCOMPARE(f.prompter.messages.first().buttons, Prompter::Buttons::Ok);
        QCOMPARE(f.prompter.messages.first().icon, Prompter::Icon::Exclamation);
        // Qt keeps sibling widgets in stacking order and raise() moves a widget to the end, so the
        // last child is the one on top.
        const QObjectList &kids = input->parentWidget()->children();
        QCOMPARE(kids.last(), input);
        QCOMPARE(f.label("calendlabel2")->caption(), QString("2024"));
        QCOMPARE(f.label("calendLabel21")->caption(), QString("5"));
        QCOMPARE(f.label("calendLabel7")->caption(), QString("0"));
        QCOMPARE(f.label("calendLabel8")->backColor(), viewcolour::white());
        QCOMPARE(f.cell(17)->backColor(), viewcolour::white());
        QCOMPARE(f.state.Label5.text(), QByteArray("2025/01/26"));
        QCOMPARE(opened, 0);
        QVERIFY(panelslot::isOpen(f.form.control("calendPicture1")));
        // In the right slot the input panel covers the calendar: no guard.
        panelslot::moveTo(input, panelslot::rightSlot);
        button(f, "calendCommand6")->click();
        QCOMPARE(f.label("calendLabel21")->caption(), QString("6"));
    }

    void currentMonthAfterTheDateLine()
    {
        ViewFixture f;
        show(f, 2019, 3);
        // Writing the date line is enough to bring the calendar from March 2019 back to the
        // current month. calendLabel5 then holds the cell of today, 4, not the day.
        f.label("calendLabel3")->setCaption(" 2024/05/02(木)");
        QCOMPARE(f.label("calendlabel2")->caption(), QString("2024"));
        QCOMPARE(f.label("calendLabel21")->caption(), QString("5"));
        QCOMPARE(f.label("calendLabel5")->caption(), QString("4"));
        QCOMPARE(f.cell(4)->backColor(), viewcolour::today());
    }

    void clockLineWritesTimeAndDate()
    {
        ViewFixture f;
        // What each step finds: the chime must hear the new time before the date line is
        // written, and the reminder comes last.
        QStringList steps;
        f.state.reminderTick.set([&] { steps << "reminder"; });
        QCOMPARE(f.label("Label13")->caption(), QString());
        QCOMPARE(f.label("Label17")->caption(), QString());
        // The timer is only checked for its setting. The test calls tick() itself and runs no
        // event loop, so the timer cannot add steps of its own.
        auto *timer = f.form.control<QTimer>("Timer1");
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        QObject::connect(f.label("Label13"), &FormLabel::changed, [&] {
            steps << "time, date line '" + f.label("Label17")->caption() + "'";
        });
        QObject::connect(f.label("Label17"), &FormLabel::changed, [&] { steps << "date"; });
        f.clock.set(2024, 5, 2, 13, 5, 10);
        f.clockLine.tick();
        // The second tick falls in the same minute and on the same day. Neither caption changes,
        // so it adds nothing but the reminder, which runs on every tick.
        f.clock.advance(20);
        f.clockLine.tick();
        QCOMPARE(f.label("Label13")->caption(), QString("PM1:05"));
        QCOMPARE(f.label("Label17")->caption(), QString(" 2024/05/02(木)"));
        QCOMPARE(steps, QStringList({"time, date line ''", "date", "reminder", "reminder"}));
    }
};

VELDA_REGISTER_TEST(CalendarTest)
#include "tst_calendar.moc"
