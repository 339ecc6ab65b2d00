#pragma once
// The month calendar calendPicture1: a month as six weeks of day cells with today and the
// holidays marked, month and year stepping, the chosen day that moves the week view, and the
// date calculator with its "Jump". It keeps no data of its own and never reads the schedule.

#include <QObject>

#include <optional>

class FormLabel;
class MainState;
class WeekForm;

class CalendarPanel : public QObject
{
    Q_OBJECT
public:
    // Connects the panel's controls; registers prepareCalendarPanel and resetDateCalculator;
    // handles weekRebuilt (the result lets go of its colour) and dateRolledOver (calendLabel3).
    CalendarPanel(WeekForm &form, MainState &state, QObject *parent = nullptr);

    void resetMonthCells();
    void drawMonth(int year, int month);
    // resetMonthCells and drawMonth for the year calendlabel2 and the month calendLabel21.
    void redrawCalendar();
    // calendLabel8 := the base date plus the offset.
    void updateDateCalculator();
    // The calculator's base becomes today, its offset 0 (the main window's load).
    void resetDateCalculator();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // False, after the message, while the input panel stands in the left slot.
    bool guardAllows();
    // One month back (step -1) or on (step 1).
    void stepMonth(int step);
    void spinnerChanged(int value);
    void todayClicked();
    struct CellDate
    {
        int year, month, day;
    };
    // The date of cell n after the guard, with the cell marked; nothing when the cell is not
    // a day of the month shown or the guard refuses.
    std::optional<CellDate> chooseCell(int n);
    void cellClicked(int n);
    void cellDoubleClicked(int n);
    void markCell(int n);
    void offsetChanged(int value);
    void jump();
    // The year and month boxes show today's month, redrawn.
    void showCurrentMonth();
    void currentMonth();

    WeekForm &m_form;
    MainState &m_state;
    FormLabel *m_cell[42];
    FormLabel *m_month;
    FormLabel *m_year;
    FormLabel *m_result;
};
