/*
 * Drives the main window's clock from the form's own timer, each timeout rewriting the labels
 * before the reminder looks.
 */
#include "mainwin/clockline.h"

#include "base/dates.h"
#include "forms/formlabel.h"
#include "forms/weekform.h"
#include "platform/services/clock.h"
#include "state/mainstate.h"

#include <QTimer>

ClockLine::ClockLine(WeekForm &form, MainState &state, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_state(state)
{
    auto *timer = form.need<QTimer>("Timer1");
    connect(timer, &QTimer::timeout, this, &ClockLine::tick);
    timer->start();
}

void ClockLine::writeLines()
{
    // One reading serves both labels, so the time and the date cannot fall on different sides of
    // midnight.
    const DateTime now = m_state.services.clock.now();
    m_form.need<FormLabel>("Label13")->setBytes(clocktext::time12(now.hour, now.minute));
    m_form.need<FormLabel>("Label17")->setBytes(clocktext::dateLine(now.date));
}

void ClockLine::tick()
{
    writeLines();
    m_state.reminderTick();
}
