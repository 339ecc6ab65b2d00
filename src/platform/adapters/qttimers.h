#pragma once
// The timers of the event loop.

#include "platform/services/timers.h"

class QtTimers : public Timers
{
public:
    std::unique_ptr<OneShotTimer> oneShot(std::function<void()> timeout) override;
};
