#pragma once
// A prompter that runs a piece of the test while its message is open, as the real message box
// runs the event loop (and with it the clock timer) until the user presses OK.

#include "fakes/fakeprompter.h"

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
