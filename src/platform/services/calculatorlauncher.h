#pragma once
// Starts the desktop's calculator. Whether it started is of no interest to the caller.

class CalculatorLauncher
{
public:
    virtual ~CalculatorLauncher() = default;
    virtual void launch() = 0;
};
