#pragma once
// The main window's reminder and chime. Each tick of the main window's clock line, after it
// has written the clock text Label13 and the date line, runs state.reminderTick: Label11 := the
// reminder time text, then the reminder looks through today's list List3. A change of Label13
// sounds the hourly chime.
//
// Create one per load of the main window, after its state and before its first tick; it must
// go before the state does.

#include "clock/bytelinelist.h"
#include "clock/reminder.h"

#include <QObject>

class WeekForm;
class MainState;
class FormLabel;

class MainReminder : public QObject
{
    Q_OBJECT
public:
    MainReminder(WeekForm &form, MainState &state, QObject *parent = nullptr);
    ~MainReminder() override;

    const Reminder &reminder() const { return m_reminder; }

private:
    void reminderTick();

    MainState &m_state;
    FormLabel *m_label13;
    Reminder m_reminder;
    ByteLineList m_list3;
};
