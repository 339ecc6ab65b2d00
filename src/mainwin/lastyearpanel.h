#pragma once
// The last-year panel lastPicture1: seven days of an earlier year beside the week view,
// normally the week start one year earlier (Label30), moved by the year offset HScroll1
// (-2..1) and the day offset HScroll2 (-35..35, whole weeks); Label34 is the first day shown
// after the offsets were moved. Opening and closing are the frame's.

#include "base/dates.h"

#include <QObject>
#include <optional>

class FormLabel;
class MainState;
class QListWidget;
class QScrollBar;
class WeekForm;

class LastYearPanel : public QObject
{
    Q_OBJECT
public:
    // Connects Label30 and both scroll bars; registers BuildLastYearView (for Label30),
    // refillLastYearView and ClearLastYearView on the state.
    LastYearPanel(WeekForm &form, MainState &state, QObject *parent = nullptr);

    void build(const Date &start);
    void clear();

private:
    void baseChanged();
    void yearOffsetChanged();
    void dayOffsetChanged();
    void setLabel34();
    void refillAfterGuards();

    WeekForm &m_form;
    MainState &m_state;
    QScrollBar *m_years;
    QScrollBar *m_days;
    FormLabel *m_day[7];
    QListWidget *m_list[7];
    // The first day of the last build: a refill shows the same days.
    std::optional<Date> m_shown;
};
