/*
 * Ties beginWait and endWait to a scope, so every way out of the block, an early return included,
 * ends the wait.
 */
#pragma once
#include "schedule/schedulehost.h"

// Shows the waiting pointer for its lifetime.
class WaitPointer
{
public:
    explicit WaitPointer(ScheduleHost &host)
        : m_host(host)
    {
        m_host.beginWait();
    }
    ~WaitPointer() { m_host.endWait(); }
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;

private:
    ScheduleHost &m_host;
};
