#pragma once
// The production pauses: a nested event loop that handles paint and timer events while user
// input waits until the caller is done. Being a loop level deeper, like a message box, it
// also keeps the end from outside from unloading the window under the caller.

#include "platform/services/waiter.h"

class EventLoopWaiter : public Waiter
{
public:
    EventLoopWaiter();
    qint64 elapsedMs() const override;
    void pause(int ms) override;

private:
    qint64 m_start = 0;
};
