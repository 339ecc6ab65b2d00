#pragma once
// The waiting pointer of the main window while a view is filled, through the state's
// BeginWait and EndWait.

#include "mainwin/mainstate.h"

class WaitScope
{
public:
    explicit WaitScope(MainState &state)
        : m_state(state)
    {
        m_state.BeginWait();
    }
    ~WaitScope() { m_state.EndWait(); }
    WaitScope(const WaitScope &) = delete;
    WaitScope &operator=(const WaitScope &) = delete;

private:
    MainState &m_state;
};
