#pragma once
// Every service a window uses, as a fake, and the Services bundle over them. A fixture derives
// from this (the fakes keep their names: prompter, clock, clipboard, sound, calculator,
// serialPort, wait, notifier, timers) and
// hands services() to the state or the window; a new service gets its fake here once.

#include "fakes/fakecalculatorlauncher.h"
#include "fakes/fakeclipboard.h"
#include "fakes/fakeclock.h"
#include "fakes/fakenotifier.h"
#include "fakes/fakeprompter.h"
#include "fakes/fakeserialport.h"
#include "fakes/fakesoundplayer.h"
#include "fakes/faketimers.h"
#include "fakes/fakewaiter.h"
#include "state/mainstate.h"

struct FakeServices
{
    FakeServices() = default;
    // The clock standing at `now` (else 2024/05/02 10:00:00).
    explicit FakeServices(DateTime now)
        : clock(now)
    {}
    FakeServices(const FakeServices &) = delete;
    FakeServices &operator=(const FakeServices &) = delete;

    FakePrompter prompter;
    FakeClock clock;
    FakeClipboard clipboard;
    FakeSoundPlayer sound;
    FakeCalculatorLauncher calculator;
    FakeSerialPort serialPort;
    FakeWaiter wait;
    FakeNotifier notifier;
    FakeTimers timers;

    Services services()
    {
        return Services{prompter,   clock, clipboard, sound, calculator,
                        serialPort, wait,  notifier,  timers};
    }
};
