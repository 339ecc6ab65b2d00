#include "platform/adapters/displayloss.h"

#include <cstdlib>
#include <thread>
#include <utility>

namespace {

std::function<void()> &lossHandler()
{
    // Never destroyed: it is called from an exit handler, after other statics may be gone.
    static auto *handler = new std::function<void()>;
    return *handler;
}

// The windows belong to the thread that armed the handler; an exit() from any other thread
// must not touch them.
std::thread::id armedThread;

void onExit()
{
    if (std::this_thread::get_id() != armedThread)
        return;
    // Taken out first, so that an exit() from inside the handler does not run it again.
    const std::function<void()> handler = std::exchange(lossHandler(), {});
    if (handler)
        handler();
}

} // namespace

DisplayLoss::DisplayLoss(std::function<void()> onLoss)
{
    static const bool registered = std::atexit(onExit) == 0;
    if (registered) {
        armedThread = std::this_thread::get_id();
        lossHandler() = std::move(onLoss);
    }
}

DisplayLoss::~DisplayLoss()
{
    disarm();
}

void DisplayLoss::disarm()
{
    lossHandler() = {};
}
