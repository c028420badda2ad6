#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

// Every thread the engine starts, in two shapes: independent pieces of work (one per column,
// say) spread over the cores that other processes leave idle at the moment, and a few
// long-lived tasks that run side by side (a producer and its consumer). Both survive a thread
// that cannot be started and an exception on any thread: no work is left running when the
// call or its owner ends. The threads themselves are kept: one whose work is done waits half a
// minute for the next before it ends, so that the many short passes of a run start no threads.

// The helper threads worth starting beside the calling thread for `pieces` pieces of about
// `cellsPerPiece` cells each: none for small work, else one per idle core (the calling
// thread's own core not counted), at most one per piece beyond the first. Inside a piece of a
// runInParallel with helpers, the idle cores are shared out among its threads.
int idleHelperThreads(int pieces, qint64 cellsPerPiece);

// Runs work(i) once for every i in 0 .. count - 1: on the calling thread and on `helpers`
// helper threads, each taking the next piece not yet taken. work must touch nothing shared
// but what it only reads, and must not report progress or send signals from a helper. An
// exception thrown by work (on any thread) stops the taking of further pieces and is
// rethrown on the calling thread once every helper has finished its current piece. Helpers
// that cannot be started leave their pieces to the threads that did start.
void runInParallel(int count, int helpers, const std::function<void(int)> &work);

// runInParallel in which the calling thread also keeps watch (progress, Stop): it calls poll()
// before each piece it takes. Given an interval, it takes no piece itself
// while helpers run but calls poll() about every `interval` until the pieces are done, for
// pieces too long to wait for between reports; without a helper it then takes the pieces,
// polling between them. poll() runs on the calling thread only; once it returns false no
// further piece is taken, and the call returns false when the pieces begun are done. An
// exception from work or poll is handled as runInParallel handles one from work.
bool runInParallel(int count, int helpers, const std::function<void(int)> &work,
                   const std::function<bool()> &poll,
                   std::chrono::milliseconds interval = std::chrono::milliseconds(0));

// True on a thread started here (a helper of runInParallel, a task of ConcurrentTasks), where
// work that may report progress only from the calling thread keeps quiet.
bool onHelperThread();

// Long-lived tasks that run beside the calling thread and one another, each on a thread of
// its own. The owner tells its tasks to end through its own state (a stop flag and a
// condition they wait on) before it waits for them; the destructor waits too, so that an
// owner left by an exception never leaves a thread running.
class ConcurrentTasks
{
public:
    ConcurrentTasks();
    ConcurrentTasks(const ConcurrentTasks &) = delete;
    ConcurrentTasks &operator=(const ConcurrentTasks &) = delete;
    ~ConcurrentTasks();

    // Starts task on a thread of its own; false when no thread can be had, and then the task
    // never runs (the owner does its work another way). An exception thrown by the task ends
    // it and is kept for wait().
    bool start(std::function<void()> task);
    // The tasks started and not yet waited for.
    int running() const;
    // Waits for every task started to end (the owner has told them to).
    void join();
    // join(), then rethrows the first exception a task threw.
    void wait();

private:
    struct Threads;
    std::unique_ptr<Threads> m_threads;
};

// For tests: the threads that may still be started before every further start fails as a
// system without threads to spare fails it (std::system_error); -1, the default, for no limit.
void setThreadStartsLeftForTesting(int starts);
