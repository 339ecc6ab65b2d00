#pragma once
// The waiting pointer's one channel and its one guard. A WaitSignal is whatever shows that a
// long step is working (the main window's state, the schedule host, the override cursor
// itself); begins and ends nest, and the pointer turns back when the last one ends.

class WaitSignal
{
public:
    virtual ~WaitSignal() = default;
    virtual void beginWait() = 0;
    virtual void endWait() = 0;
};

// The signal begun for the guard's lifetime.
class WaitScope
{
public:
    explicit WaitScope(WaitSignal &signal)
        : m_signal(signal)
    {
        m_signal.beginWait();
    }
    ~WaitScope() { release(); }
    WaitScope(const WaitScope &) = delete;
    WaitScope &operator=(const WaitScope &) = delete;

    // Ends the wait before the guard ends (e.g. before an error message); idempotent.
    void release()
    {
        if (!m_active)
            return;
        m_active = false;
        m_signal.endWait();
    }

private:
    WaitSignal &m_signal;
    bool m_active = true;
};
