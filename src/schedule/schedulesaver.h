#pragma once
// A save of the schedule written on a thread of its own from a copy of the list taken when it
// starts, so the window goes on painting and taking input while the file is written. The copy
// shares the list's byte buffers (an edit meanwhile copies only the buffer it writes into) and
// is dropped once written; what changes meanwhile goes with the next save.

#include "schedule/diskimage.h"
#include "schedule/schedulelist.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct SaveOutcome
{
    enum class Result
    {
        Written,
        Failed,        // nothing written; the old file as it was
        ChangedOnDisk, // not written: another program changed the file (Job::expect), before
                       // the save or while it was being written
    };
    Result result = Result::Failed;
    QString error;     // Failed: the system's reason
    DiskImage written; // Written: the file now, known by the hash of the bytes written
    // Written, with Job::wantBase: the entries written (the copy the save was made from).
    ScheduleList base;
};

class ScheduleSaver
{
public:
    struct Job
    {
        QString path;
        ScheduleList entries; // the copy to write
        bool trimItem = true;
        // When set, the file is written only while it is still as this image says: before the
        // save and once more right before the new file takes its place.
        std::optional<DiskImage> expect;
        // Nobody waits for it (the save after an edit): written on one core, below the
        // window's thread in priority, so the window keeps its share of the machine.
        bool background = false;
        // The entries written are wanted, as the base of a later merge.
        bool wantBase = false;
    };
    // Takes the outcome to keep what it wants of it (the base is moved, not copied).
    using Done = std::function<void(SaveOutcome &)>;

    ScheduleSaver();
    // Waits for a running save to be written; its done no longer runs.
    ~ScheduleSaver();
    ScheduleSaver(const ScheduleSaver &) = delete;
    ScheduleSaver &operator=(const ScheduleSaver &) = delete;

    // Starts writing job (after a running save, waited for first). done runs on this thread
    // with the outcome: from the event loop once the file is written, or from wait().
    void start(Job job, Done done);
    // A save is being written, or its done has not run yet.
    bool busy() const { return bool(m_running); }
    // Returns once the running save is written and its done has run. The windows keep
    // repainting meanwhile, but take no input.
    void wait();

    // The event loop is gone (the display was lost and the process is ending inside Qt): a
    // wait from now on blocks until the save is written, with no events taken meanwhile.
    static void waitWithoutEvents();

    // For tests: runs on the saving thread before each save is written.
    static void setBeforeWriteForTesting(std::function<void()> hook);

private:
    struct Running;
    void deliver(const std::shared_ptr<Running> &running);

    std::shared_ptr<Running> m_running;
    QObject m_context; // the thread done runs on
};
