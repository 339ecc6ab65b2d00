#pragma once
// Qt's X11 backend ends the process with exit() the moment it finds its connection to the
// display broken (the display server ended or crashed, the session went away), without
// returning to the program. exit() still runs the handlers registered with atexit, so this
// turns that end into one call of the program's own shutdown, which writes the files before
// the process goes.

#include <functional>

class DisplayLoss
{
public:
    // Only one may exist. From now until disarm() (or its end), an exit() of the process on
    // this thread runs onLoss once, with no event loop running any more.
    explicit DisplayLoss(std::function<void()> onLoss);
    ~DisplayLoss();
    DisplayLoss(const DisplayLoss &) = delete;
    DisplayLoss &operator=(const DisplayLoss &) = delete;

    // The program ends by its own way from here on: exit() runs nothing more.
    void disarm();
};
