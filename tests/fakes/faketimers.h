#pragma once
// Timers that run out only when the test says so: fire() runs every running one, as when its
// time has come, so a test steps the autosave instead of waiting for it.

#include "platform/services/timers.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

class FakeTimers : public Timers
{
public:
    class Timer : public OneShotTimer
    {
    public:
        Timer(FakeTimers &owner, std::function<void()> timeout)
            : m_owner(owner)
            , m_timeout(std::move(timeout))
        {
            m_owner.m_timers.push_back(this);
        }
        ~Timer() override { std::erase(m_owner.m_timers, this); }
        void start(int ms) override
        {
            m_active = true;
            interval = ms;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }

        int interval = 0; // of the last start, ms

    private:
        friend class FakeTimers;
        FakeTimers &m_owner;
        std::function<void()> m_timeout;
        bool m_active = false;
    };

    std::unique_ptr<OneShotTimer> oneShot(std::function<void()> timeout) override
    {
        return std::make_unique<Timer>(*this, std::move(timeout));
    }

    // Runs out every timer running now that was started for `withinMs` or less, as when its
    // time has come (one started by a timeout waits for the next fire); the number that ran.
    // "Saved within two seconds" is fire(2000) > 0.
    int fire(int withinMs = std::numeric_limits<int>::max())
    {
        std::vector<Timer *> due;
        std::copy_if(m_timers.begin(), m_timers.end(), std::back_inserter(due),
                     [&](const Timer *t) { return t->m_active && t->interval <= withinMs; });
        int ran = 0;
        for (Timer *t : due) {
            // A timeout may end another timer's owner: only those still here run.
            if (std::find(m_timers.begin(), m_timers.end(), t) == m_timers.end() || !t->m_active)
                continue;
            t->m_active = false;
            ++ran;
            t->m_timeout();
        }
        return ran;
    }

    // True while some timer runs.
    bool anyActive() const
    {
        return std::any_of(m_timers.begin(), m_timers.end(),
                           [](const Timer *t) { return t->m_active; });
    }

private:
    std::vector<Timer *> m_timers;
};
