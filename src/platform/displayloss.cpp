#include "platform/displayloss.h"

#include <cstdlib>
#include <utility>

namespace {

std::function<void()> &lossHandler()
{
    // Never destroyed: it is called from an exit handler, after other statics may be gone.
    static auto *handler = new std::function<void()>;
    return *handler;
}

void onExit()
{
    // Taken out first, so that an exit() from inside the handler does not run it again.
    const std::function<void()> handler = std::exchange(lossHandler(), {});
    if (handler)
        handler();
}

} // namespace

DisplayLoss::DisplayLoss(std::function<void()> onLoss)
{
    static const bool registered = std::atexit(onExit) == 0;
    if (registered)
        lossHandler() = std::move(onLoss);
}

DisplayLoss::~DisplayLoss()
{
    disarm();
}

void DisplayLoss::disarm()
{
    lossHandler() = {};
}
