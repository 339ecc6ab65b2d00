/*
 * Runs one save at a time on its own thread and hands the outcome back on the thread that owns the
 * saver. start() moves the job into the thread, which writes the file, sets a flag and posts a
 * call to deliver(); wait() may reach deliver() before that call does. Whichever comes first joins
 * the thread and runs done, and the other finds nothing left to do.
 */
#include "schedule/schedulesaver.h"

#include "base/parallel.h"
#include "schedule/schedulefile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <malloc.h>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// How much lower a save in the background runs than the window's thread (a nice value).
constexpr int BackgroundNice = 10;

std::atomic<bool> withoutEvents{false};

std::function<void()> &beforeWriteHook()
{
    static std::function<void()> hook;
    return hook;
}

SaveOutcome write(ScheduleSaver::Job &job)
{
    SaveOutcome out;
    if (job.expect && job.expect->changedOnDisk()) {
        out.result = SaveOutcome::Result::ChangedOnDisk;
        return out;
    }
    if (beforeWriteHook())
        beforeWriteHook()();
    // Tells a write stopped by the last look from one that failed for another reason, as both come
    // back false.
    bool changedMeanwhile = false;
    std::function<bool()> lastLook;
    if (job.expect) {
        lastLook = [&] {
            changedMeanwhile = job.expect->changedOnDisk();
            return !changedMeanwhile;
        };
    }
    size_t hash = 0;
    if (WriteScheduleFile(job.path, job.entries, job.trimItem, &out.error, lastLook, &hash)) {
        out.result = SaveOutcome::Result::Written;
        out.written = DiskImage::withHash(job.path, hash);
        if (job.wantBase)
            out.base = std::move(job.entries);
    } else if (changedMeanwhile) {
        out.result = SaveOutcome::Result::ChangedOnDisk;
    }
    return out;
}
} // namespace

struct ScheduleSaver::Running
{
    std::thread thread;
    std::atomic<bool> written{false};
    bool delivered = false;
    SaveOutcome outcome;
    Done done;
};

ScheduleSaver::ScheduleSaver() = default;

ScheduleSaver::~ScheduleSaver()
{
    // The thread posts to m_context, so it is joined before the members are destroyed; a call
    // still queued is dropped with m_context.
    if (m_running && m_running->thread.joinable())
        m_running->thread.join();
}

void ScheduleSaver::waitWithoutEvents()
{
    withoutEvents = true;
}

void ScheduleSaver::setBeforeWriteForTesting(std::function<void()> hook)
{
    beforeWriteHook() = std::move(hook);
}

void ScheduleSaver::start(Job job, Done done)
{
    wait();
    auto running = std::make_shared<Running>();
    running->done = std::move(done);
    m_running = running;
    // The thread gets a plain pointer: holding a shared one, it could drop the last reference and
    // destroy its own std::thread while joinable, which ends the program.
    Running *r = running.get();
    QObject *context = &m_context;
    const std::weak_ptr<Running> weak = running;
    r->thread = std::thread([this, r, context, weak, job = std::move(job)]() mutable {
        if (job.background) {
            parallel::oneCoreOnThisThread();
            // Given a thread id, Linux lowers this thread alone, not the whole process.
            setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), BackgroundNice);
        }
        r->outcome = write(job);
        // The copy's buffers go here, and the memory they took goes back to the system, so a
        // save leaves the program no larger than before it.
        job.entries.clear();
        malloc_trim(0);
        // Set before the call is posted: the event that wakes wait() must find it true, or the
        // loop there would sleep again.
        r->written = true;
        QMetaObject::invokeMethod(
            context,
            [this, weak] {
                if (const std::shared_ptr<Running> running = weak.lock())
                    deliver(running);
            },
            Qt::QueuedConnection);
    });
}

void ScheduleSaver::deliver(const std::shared_ptr<Running> &running)
{
    if (running->delivered)
        return;
    running->delivered = true;
    running->thread.join();
    // Cleared before done runs, so done sees busy() false and can start the next save.
    if (m_running == running)
        m_running.reset();
    if (running->done)
        running->done(running->outcome);
}

void ScheduleSaver::wait()
{
    if (!m_running)
        return;
    // Held here because processEvents may run the queued deliver(), which resets m_running.
    const std::shared_ptr<Running> running = m_running;
    if (QCoreApplication::instance() && !withoutEvents) {
        // Paint and timer events go on; what is posted when the save is written wakes it.
        while (!running->written)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::WaitForMoreEvents);
    }
    deliver(running);
}
