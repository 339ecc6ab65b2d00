#pragma once
// Short pauses that block the program on purpose (the dialer waits for the modem), measured
// on a clock that only moves forward. Tests give a fake on which the pauses take no time.

#include <QtGlobal>

class Waiter
{
public:
    virtual ~Waiter() = default;
    // Milliseconds on a steady clock; only differences mean anything.
    virtual qint64 elapsedMs() const = 0;
    // Lets about `ms` milliseconds pass. The windows keep repainting meanwhile, but take no
    // input, so nothing the user does can start while the caller waits.
    virtual void pause(int ms) = 0;
};
