#pragma once
// The main window's clock line: every second its Timer1 writes the time to Label13
// ("AM/PMh:nn"; the chime listens to that label's change) and the date line to Label17
// (" yyYY/MM/DD(AAA)"; its change runs the date rollover), then lets the reminder look.

#include <QObject>

class MainState;
class QTimer;
class WeekForm;

class ClockLine : public QObject
{
    Q_OBJECT
public:
    // Starts the form's Timer1; the labels stay empty until writeLines() or its first tick.
    ClockLine(WeekForm &form, MainState &state, QObject *parent = nullptr);

    // The time and the date line, without the reminder's look.
    void writeLines();
    // writeLines(), then the reminder.
    void tick();

private:
    WeekForm &m_form;
    MainState &m_state;
};
