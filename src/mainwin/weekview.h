#pragma once
// The two-week view: fourteen day slots from the week start Label5 (a Sunday), the two month
// captions, the month bar, the arrows, the month numbers and the date label Label17 with the
// date rollover. The pivot Label6 sets the week start; a new week start rebuilds the view.

#include <QObject>

class Date;
class FormLabel;
class MainState;
class QListWidget;
class WeekForm;

class WeekView : public QObject
{
    Q_OBJECT
public:
    // Connects the holders Label6 and Label5, the arrows, the month numbers and Label17, and
    // registers BuildWeekView, ClearWeekView and MarkChosenDay on the state. Raises the
    // state's weekRebuilt after every new week start and dateRolledOver at the rollover.
    WeekView(WeekForm &form, MainState &state, QObject *parent = nullptr);

    // Fills the fourteen slots from start; the slots are expected to be empty (clear()).
    void build(const Date &start);
    // Every heading back to its weekday colours, every day list empty.
    void clear();
    // Heading `day` chosen; headings 0..last that are not today's become white first.
    void markChosenDay(int day, int last);

private:
    void pivotChanged();
    void rebuild();
    void arrowClicked(int k);
    void monthClicked(int k);
    void dateLabelClicked();
    void rollover();

    WeekForm &m_form;
    MainState &m_state;
    FormLabel *m_heading[14];
    QListWidget *m_list[14];
};
