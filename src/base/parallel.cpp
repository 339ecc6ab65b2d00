#include "base/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

namespace parallel {
namespace {
std::atomic<int> forcedParts{0};
thread_local bool oneCore = false;
constexpr int MaxParts = 16;

// The threads stay for the next job: a load runs several jobs one after the other, and a
// thread started and ended for each would cost more than some of the jobs (every thread that
// ends gives its stack back, which stops every other thread of the program for a moment).
class Pool
{
public:
    ~Pool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }

    // False when another job holds the pool (a part that runs a job of its own, or a second
    // thread): the caller then makes threads of its own.
    bool tryRun(int parts, const std::function<void(int part)> &part)
    {
        std::unique_lock<std::mutex> job(m_jobMutex, std::try_to_lock);
        if (!job.owns_lock())
            return false;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (int(m_threads.size()) < parts - 1)
            m_threads.emplace_back([this] { work(); });
        m_part = &part;
        m_parts = parts;
        m_next = 0;
        m_left = parts;
        lock.unlock();
        m_wake.notify_all();
        lock.lock();
        // The caller takes parts too, until none is left, then waits for the others.
        while (m_next < m_parts)
            runOne(lock);
        m_done.wait(lock, [this] { return m_left == 0; });
        m_part = nullptr;
        return true;
    }

private:
    void runOne(std::unique_lock<std::mutex> &lock)
    {
        const int k = m_next++;
        const std::function<void(int)> *part = m_part;
        lock.unlock();
        (*part)(k);
        lock.lock();
        if (--m_left == 0)
            m_done.notify_all();
    }

    void work()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || (m_part && m_next < m_parts); });
            if (m_stop)
                return;
            runOne(lock);
        }
    }

    std::mutex m_jobMutex; // one job at a time
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::thread> m_threads;
    const std::function<void(int)> *m_part = nullptr;
    int m_parts = 0;
    int m_next = 0;
    int m_left = 0;
    bool m_stop = false;
};

// The cores this process may run on: all of the machine's, unless it was bound to fewer
// (taskset, a container's share), where more threads than cores only take turns.
int usableCores()
{
    static const int cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
            return CPU_COUNT(&set);
        return int(std::thread::hardware_concurrency());
    }();
    return cores;
}

Pool &pool()
{
    static Pool p;
    return p;
}

void runOnNewThreads(int parts, const std::function<void(int part)> &part)
{
    std::vector<std::thread> threads;
    threads.reserve(size_t(parts - 1));
    for (int i = 1; i < parts; ++i)
        threads.emplace_back(part, i);
    part(0);
    for (std::thread &t : threads)
        t.join();
}
} // namespace

int partsFor(size_t work, size_t minPerPart)
{
    if (const int forced = forcedParts.load(std::memory_order_relaxed); forced > 0)
        return forced;
    const int cores = oneCore ? 1 : std::clamp(usableCores(), 1, MaxParts);
    const size_t worth = minPerPart == 0 ? work : work / minPerPart;
    return int(std::clamp<size_t>(worth, 1, size_t(cores)));
}

void run(int parts, const std::function<void(int part)> &part)
{
    if (parts <= 1) {
        part(0);
        return;
    }
    if (!pool().tryRun(parts, part))
        runOnNewThreads(parts, part);
}

void oneCoreOnThisThread()
{
    oneCore = true;
}

void setPartsForTesting(int parts)
{
    forcedParts.store(parts, std::memory_order_relaxed);
}

} // namespace parallel
