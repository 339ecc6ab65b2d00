#pragma once
// Delays the program waits out before it acts on its own (the autosave a second after an
// edit), behind one interface, so tests step them instead of waiting in real time.

#include <functional>
#include <memory>

class OneShotTimer
{
public:
    virtual ~OneShotTimer() = default;
    // The timeout runs once, `ms` from now; a running timer starts over.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class Timers
{
public:
    virtual ~Timers() = default;
    // A stopped timer that runs `timeout` from this thread's event loop when its time is up.
    virtual std::unique_ptr<OneShotTimer> oneShot(std::function<void()> timeout) = 0;
};
