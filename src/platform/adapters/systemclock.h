#pragma once
// The system's local time.

#include "platform/services/clock.h"

class SystemClock : public Clock
{
public:
    DateTime now() const override;
};
