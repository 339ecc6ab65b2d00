#pragma once
// The current date and time. Nothing else asks the system for it.

#include "base/dates.h"

class Clock
{
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
    Date today() const { return now().date; }
};
