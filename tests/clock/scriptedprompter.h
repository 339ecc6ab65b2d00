#pragma once
// A prompter that runs a piece of the test while its message is open, as the real message box
// runs the event loop (and with it the clock timer) until the user presses OK.

// GCC sees the optional of FakePrompter::chooseFile as maybe uninitialised once a subclass
// makes it emit the function here; it is not.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "fakes/fakeprompter.h"
#pragma GCC diagnostic pop

#include <functional>
#include <utility>

class ScriptedPrompter : public FakePrompter
{
public:
    Answer message(const Message &m) override
    {
        const Answer a = FakePrompter::message(m);
        if (auto f = std::exchange(whileOpen, nullptr))
            f();
        return a;
    }
    std::function<void()> whileOpen;
};
