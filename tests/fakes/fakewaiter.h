#pragma once
#include "platform/services/waiter.h"

#include <QList>
#include <functional>

// Pauses that take no time: each moves the fake clock on by its length and records it.
// `duringPause` runs inside every pause, after the clock moved (e.g. to drain a fake port
// after two seconds, or to ask for a second dial meanwhile).
class FakeWaiter : public Waiter
{
public:
    qint64 elapsedMs() const override { return now; }
    void pause(int ms) override
    {
        pauses.append(ms);
        now += ms;
        if (duringPause)
            duringPause();
    }

    qint64 now = 0;
    QList<int> pauses;
    std::function<void()> duringPause;
};
