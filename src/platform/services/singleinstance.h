#pragma once
// One running copy of the program per user and program folder.

#include <functional>

class SingleInstance
{
public:
    enum class Claim
    {
        First,       // this is the running copy now
        AnotherRuns, // a running copy answered and was asked to come to the front: end now
        // A copy took the request but did not answer within about 2 s: it hangs. This is the
        // running copy now; a later start finds this one.
        PassedHungCopy,
    };

    virtual ~SingleInstance() = default;
    // Checks for a running copy; a second copy asks the first to come to the front.
    virtual Claim claim() = 0;
    // Called in the first copy, from the event loop, each time a later start asks it to
    // restore and raise its window.
    virtual void setRaiseHandler(std::function<void()> handler) = 0;
};
