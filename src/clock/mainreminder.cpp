/*
 * Connects the main window's tick and clock label to a reminder working on today's list.
 */
#include "clock/mainreminder.h"

#include "forms/formlabel.h"
#include "forms/weekform.h"
#include "platform/services/clock.h"
#include "state/mainstate.h"

MainReminder::MainReminder(WeekForm &form, MainState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_label13(form.need<FormLabel>("Label13"))
    , m_reminder(state.settings, state.services.prompter, state.services.sound,
                 state.services.notifier)
    , m_list3(state.List3)
{
    m_state.reminderTick.set([this] { reminderTick(); });
    connect(m_label13, &FormLabel::changed, this,
            [this] { m_reminder.HourlyChime(m_label13->bytes()); });
}

MainReminder::~MainReminder()
{
    // The hook captures this object, so it must be emptied before the object goes.
    m_state.reminderTick.set({});
}

void MainReminder::reminderTick()
{
    const DateTime now = m_state.services.clock.now();
    m_state.Label11 = m_reminder.timeText(now);
    // Keep this last: the message runs an event loop in which this object may be destroyed.
    m_reminder.CheckReminder(m_list3, m_state.Label11.text(), now);
}
