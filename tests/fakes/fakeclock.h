#pragma once
#include "platform/services/clock.h"

// A clock that stands still until the test sets or advances it.
class FakeClock : public Clock
{
public:
    explicit FakeClock(DateTime t = {Date::fromYmd(2024, 5, 2), 10, 0, 0})
        : m_now(t)
    {}
    DateTime now() const override { return m_now; }
    void set(DateTime t) { m_now = t; }
    void set(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
    {
        m_now = {Date::fromYmd(y, mo, d), h, mi, s};
    }
    void advance(long long seconds) { m_now = m_now.addSeconds(seconds); }

private:
    DateTime m_now;
};
