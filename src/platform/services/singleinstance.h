#pragma once
// One running copy of the program per user and program folder.

#include <QString>
#include <QStringList>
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
    // The files this start was given to open (a calendar file opened from a file manager),
    // as absolute paths: a second start hands them to the running copy with its request.
    virtual void setFilesToHandOver(const QStringList &files) { (void)files; }
    // Called in the first copy, from the event loop, with the files a later start handed over,
    // after its raise handler.
    virtual void setOpenHandler(std::function<void(const QStringList &)> handler) { (void)handler; }
};
