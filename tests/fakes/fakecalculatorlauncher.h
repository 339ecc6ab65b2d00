/*
 * Counts launches instead of starting a calculator, so tests can check them.
 */
#pragma once
#include "platform/services/calculatorlauncher.h"

class FakeCalculatorLauncher : public CalculatorLauncher
{
public:
    void launch() override { ++launches; }
    int launches = 0;
};
