#include "base/parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace parallel {
namespace {
std::atomic<int> forcedParts{0};
constexpr int MaxParts = 16;
} // namespace

int partsFor(size_t work, size_t minPerPart)
{
    if (const int forced = forcedParts.load(std::memory_order_relaxed); forced > 0)
        return forced;
    const int cores = int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, MaxParts));
    const size_t worth = minPerPart == 0 ? work : work / minPerPart;
    return int(std::clamp<size_t>(worth, 1, size_t(cores)));
}

void run(int parts, const std::function<void(int part)> &part)
{
    if (parts <= 1) {
        part(0);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(size_t(parts - 1));
    for (int i = 1; i < parts; ++i)
        threads.emplace_back(part, i);
    part(0);
    for (std::thread &t : threads)
        t.join();
}

void setPartsForTesting(int parts)
{
    forcedParts.store(parts, std::memory_order_relaxed);
}

} // namespace parallel
