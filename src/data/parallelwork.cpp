#include "data/parallelwork.h"

#include "data/idlecores.h"

#include <QFile>
#include <QThread>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Counts the helpers of one call that have not ended; shared with them, so that the last one
// can still tell the caller it ended while the caller returns.
struct HelperCount {
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;

    // Called by a helper as the last thing it does for the call.
    void end()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (--running == 0)
            ended.notify_all();
    }
    // Waits up to `interval` for every helper to end; true when all have.
    bool waitFor(std::chrono::milliseconds interval)
    {
        std::unique_lock<std::mutex> guard(lock);
        return ended.wait_for(guard, interval, [this]() { return running == 0; });
    }
    void waitForAll()
    {
        std::unique_lock<std::mutex> guard(lock);
        ended.wait(guard, [this]() { return running == 0; });
    }
};

namespace
{

// Below this many cells in all a piece of work is over before a thread has started.
constexpr qint64 MinimumCells = 1 << 20;

// The threads of the runInParallel whose piece this thread is working on (0: none), so that
// work spread again inside a piece (making a column's cells, say) shares the idle cores with
// the other pieces rather than starting threads for all of them.
thread_local int t_enclosingThreads = 0;

// Set on every thread started below.
thread_local bool t_helper = false;

// Thread starts left before each fails (tests); -1: no limit.
std::atomic<int> s_startsLeft{-1};

// Takes one of the thread starts the tests leave (see setThreadStartsLeftForTesting); false
// when none is left.
bool takeThreadStart()
{
    for (int left = s_startsLeft.load(); left >= 0;) {
        if (left == 0)
            return false;
        if (s_startsLeft.compare_exchange_weak(left, left - 1))
            break;
    }
    return true;
}

// How long a helper thread whose task is done waits for the next one before it ends.
constexpr auto IdleThreadLifetime = std::chrono::seconds(30);

// The helper threads, the one place where threads are made. A thread is kept once started: when
// its task is done it waits a while to be handed the next one. A thread started afresh costs
// its stack's pages and, when it ends, a flush of every core's address cache as its stack is
// given back; a write of ten million rows runs hundreds of rounds of a few threads each.
class HelperThreads
{
public:
    // Runs task on a waiting thread, or on a new one, counted in `count` until it has ended;
    // false when no thread can be had, and then the task never runs. The task must not throw.
    bool start(std::function<void()> task, const std::shared_ptr<HelperCount> &count)
    {
        if (!takeThreadStart())
            return false;
        {
            std::lock_guard<std::mutex> guard(count->lock);
            ++count->running;
        }
        Handed handed{std::move(task), count};
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_waiting) {
                // The thread that waited least: its caches are the warmest.
                Waiting *waiting = m_waiting;
                m_waiting = waiting->below;
                waiting->handed = std::move(handed);
                waiting->wake.notify_one();
                return true;
            }
        }
        try {
            std::thread([this, handed = std::move(handed)]() mutable {
                t_helper = true;
                serve(std::move(handed));
            }).detach();
        } catch (...) {
            // No thread (std::system_error) or no memory for one.
            count->end();
            return false;
        }
        return true;
    }

private:
    struct Handed {
        std::function<void()> task;
        std::shared_ptr<HelperCount> count;
    };
    // A thread waiting for a task, on the stack of those waiting.
    struct Waiting {
        std::condition_variable wake;
        Handed handed;
        Waiting *below = nullptr;
    };

    // A thread's life: its first task, then the tasks it is handed while it waits.
    void serve(Handed handed)
    {
        Waiting self;
        for (;;) {
            handed.task();
            // What the task holds goes now, not when the next task comes.
            handed.task = nullptr;
            std::unique_lock<std::mutex> guard(m_lock);
            self.below = m_waiting;
            m_waiting = &self;
            guard.unlock();
            // The task ends for its caller only once the thread waits for the next: a caller
            // that hands out work again at once finds the thread rather than starting one.
            handed.count->end();
            handed.count = nullptr;
            guard.lock();
            // A thread is taken off the list only together with a task for it.
            if (!self.wake.wait_for(guard, IdleThreadLifetime,
                                    [&self]() { return bool(self.handed.task); })) {
                Waiting **at = &m_waiting;
                while (*at != &self)
                    at = &(*at)->below;
                *at = self.below;
                return;
            }
            handed = std::move(self.handed);
            self.handed = Handed();
        }
    }

    std::mutex m_lock;
    // The thread that began waiting last; the others below it.
    Waiting *m_waiting = nullptr;
};

// Never destroyed: threads waiting for a task when the program ends still refer to it.
HelperThreads &helperThreads()
{
    static HelperThreads *const threads = new HelperThreads;
    return *threads;
}

// What both forms of runInParallel do; poll may be empty.
bool runPieces(int count, int helpers, const std::function<void(int)> &work,
               const std::function<bool()> &poll, std::chrono::milliseconds interval)
{
    // The calling thread only watches when it polls on a clock and a helper takes the work.
    const bool watchOnly = poll && interval.count() > 0;
    std::atomic<int> next{0};
    // Set when a piece or poll() failed, or poll() asked to stop: no further piece is taken.
    std::atomic<bool> halted{false};
    bool stopped = false;
    std::mutex lock;
    const auto helpersRunning = std::make_shared<HelperCount>();
    std::exception_ptr error;
    const auto fail = [&](std::exception_ptr thrown) {
        std::lock_guard<std::mutex> guard(lock);
        if (!error)
            error = thrown;
        halted = true;
    };
    // Called on the calling thread only.
    const auto keepGoing = [&]() {
        if (!stopped && !poll())
            stopped = true;
        if (stopped)
            halted = true;
        return !stopped;
    };
    helpers = std::max(0, std::min(helpers, watchOnly ? count : count - 1));
    // Every thread taking pieces, helpers too, counts the threads of the loops around this one.
    const int threadCount =
        std::max(1, t_enclosingThreads) * std::max(1, helpers + (watchOnly ? 0 : 1));
    const auto takePieces = [&](bool polling) {
        const int before = t_enclosingThreads;
        if (helpers > 0)
            t_enclosingThreads = threadCount;
        try {
            // Polled before each piece taken, none after the last.
            while (next < count && !halted && (!polling || keepGoing())) {
                const int i = next++;
                if (i >= count || halted)
                    break;
                work(i);
            }
        } catch (...) {
            fail(std::current_exception());
        }
        t_enclosingThreads = before;
    };

    int started = 0;
    // A helper touches this call's state only until it has ended. Without a thread to be had,
    // the pieces are taken by those that started.
    while (started < helpers &&
           helperThreads().start([&takePieces]() { takePieces(false); }, helpersRunning))
        ++started;

    // For the run's report: the threads that take pieces (a calling thread that only watches
    // takes none).
    noteThreadsUsed(std::max(1, started + (watchOnly && started > 0 ? 0 : 1)));
    if (watchOnly && started > 0) {
        try {
            // A first report at once: a Stop already asked for takes effect before any work.
            keepGoing();
            while (!helpersRunning->waitFor(interval))
                keepGoing();
        } catch (...) {
            fail(std::current_exception());
        }
    } else {
        takePieces(bool(poll));
    }
    helpersRunning->waitForAll();
    if (error)
        std::rethrow_exception(error);
    return !stopped;
}

// What the passes since the last resetParallelUse() decided, for the run's report.
struct ParallelUse {
    std::mutex lock;
    int decisions = 0;
    int mostThreads = 1;
    int cores = 0;
    // The figures of the decision that left the fewest cores idle.
    int fewestIdle = 0;
    double loadAverage = 0;
    int running = 0;
};

ParallelUse &parallelUse()
{
    static ParallelUse use;
    return use;
}

void noteDecision(int cores, double loadAverage, int running, int idle)
{
    ParallelUse &use = parallelUse();
    std::lock_guard<std::mutex> guard(use.lock);
    if (use.decisions == 0 || idle < use.fewestIdle) {
        use.fewestIdle = idle;
        use.loadAverage = loadAverage;
        use.running = running;
    }
    use.cores = cores;
    ++use.decisions;
}

} // namespace

int idleProcessorCores(int cores, double loadAverage, int running)
{
    cores = std::max(1, cores);
    // Both figures count the calling thread. The average follows a change of load only over
    // a minute; the running count sees it now, but only at this instant: a pass spreads only
    // where both leave cores idle, as threads crowding busy cores made a pass slower than
    // one thread alone.
    const int averageBusy = int(std::lround(std::max(0.0, loadAverage))) - 1;
    const int runningBusy = running - 1;
    const int busy = std::max({0, averageBusy, runningBusy});
    return std::max(1, std::min(cores, cores - busy));
}

namespace
{

// The processors the control group's quota ("200000 100000": 2 processors' time; "max": no
// quota) gives this process, rounded up; 0 when there is no quota or it cannot be read.
int quotaProcessors()
{
    QFile membership(QStringLiteral("/proc/self/cgroup"));
    if (!membership.open(QIODevice::ReadOnly))
        return 0;
    // cgroup v2: the one line "0::/path".
    QByteArray group;
    for (const QByteArray &line : membership.readAll().split('\n')) {
        if (line.startsWith("0::"))
            group = line.mid(3).trimmed();
    }
    if (group.isEmpty() || group.contains(".."))
        return 0;
    QFile limit(QStringLiteral("/sys/fs/cgroup") + QString::fromUtf8(group) +
                QStringLiteral("/cpu.max"));
    if (!limit.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = limit.readLine().trimmed().split(' ');
    bool quotaOk = false;
    bool periodOk = false;
    const double quota = fields.value(0).toDouble(&quotaOk);
    const double period = fields.value(1).toDouble(&periodOk);
    if (!quotaOk || !periodOk || quota <= 0 || period <= 0)
        return 0;
    return std::max(1, int(std::ceil(quota / period)));
}

} // namespace

int usableProcessorCores()
{
    static const int usable = []() {
        int cores = std::max(1, QThread::idealThreadCount());
#ifdef Q_OS_LINUX
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
            cores = std::min(cores, CPU_COUNT(&allowed));
#endif
        const int quota = quotaProcessors();
        if (quota > 0)
            cores = std::min(cores, quota);
        return std::max(1, cores);
    }();
    return usable;
}

int idleProcessorCores()
{
    const int cores = usableProcessorCores();
    // "0.52 0.58 0.59 3/245 12345": three load averages, runnable / all threads, last pid.
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (!loadavg.open(QIODevice::ReadOnly))
        return cores;
    const QList<QByteArray> fields = loadavg.readLine().split(' ');
    bool averageOk = false;
    bool runningOk = false;
    const double loadAverage = fields.value(0).toDouble(&averageOk);
    const int running = fields.value(3).split('/').value(0).toInt(&runningOk);
    if (!averageOk)
        return cores;
    const int idle = idleProcessorCores(cores, loadAverage, runningOk ? running : 1);
    noteDecision(cores, loadAverage, runningOk ? running : 1, idle);
    return idle;
}

void resetParallelUse()
{
    ParallelUse &use = parallelUse();
    std::lock_guard<std::mutex> guard(use.lock);
    use.decisions = 0;
    use.mostThreads = 1;
    use.cores = 0;
    use.fewestIdle = 0;
    use.loadAverage = 0;
    use.running = 0;
}

void noteThreadsUsed(int threads)
{
    ParallelUse &use = parallelUse();
    std::lock_guard<std::mutex> guard(use.lock);
    use.mostThreads = std::max(use.mostThreads, threads);
}

QString parallelUseText()
{
    ParallelUse &use = parallelUse();
    std::lock_guard<std::mutex> guard(use.lock);
    if (use.decisions == 0)
        return QStringLiteral("Threads: 1 (no pass was large enough to share)");
    const QString load = QStringLiteral("one-minute load %1, %2 thread(s) running")
                             .arg(use.loadAverage, 0, 'f', 2)
                             .arg(use.running);
    if (use.cores <= 1)
        return QStringLiteral("Threads: 1 of 1 core(s) (%1)").arg(load);
    if (use.mostThreads <= 1 && use.fewestIdle <= 1) {
        return QStringLiteral("Threads: 1 of %1 core(s): other processes kept them busy (%2)")
            .arg(use.cores)
            .arg(load);
    }
    return QStringLiteral("Threads: up to %1 of %2 core(s) (at the busiest: %3)")
        .arg(use.mostThreads)
        .arg(use.cores)
        .arg(load);
}

int idleHelperThreads(int pieces, qint64 cellsPerPiece)
{
    if (pieces < 2 || qint64(pieces) * cellsPerPiece < MinimumCells)
        return 0;
    int cores = idleProcessorCores();
    if (t_enclosingThreads > 0)
        cores /= t_enclosingThreads;
    return std::max(0, std::min(pieces, cores) - 1);
}

void runInParallel(int count, int helpers, const std::function<void(int)> &work)
{
    runPieces(count, helpers, work, {}, std::chrono::milliseconds(0));
}

bool runInParallel(int count, int helpers, const std::function<void(int)> &work,
                   const std::function<bool()> &poll, std::chrono::milliseconds interval)
{
    return runPieces(count, helpers, work, poll, interval);
}

bool onHelperThread()
{
    return t_helper;
}

struct ConcurrentTasks::Threads {
    // The tasks that have not ended; the tasks started and not waited for.
    std::shared_ptr<HelperCount> running = std::make_shared<HelperCount>();
    int started = 0;
    std::mutex errorLock;
    std::exception_ptr error;
};

ConcurrentTasks::ConcurrentTasks() : m_threads(std::make_unique<Threads>()) {}

ConcurrentTasks::~ConcurrentTasks()
{
    join();
}

bool ConcurrentTasks::start(std::function<void()> task)
{
    Threads &t = *m_threads;
    // The task touches the owner's state only until it has ended, and the owner waits for that.
    const bool started = helperThreads().start(
        [&t, task = std::move(task)]() {
            try {
                task();
            } catch (...) {
                std::lock_guard<std::mutex> guard(t.errorLock);
                if (!t.error)
                    t.error = std::current_exception();
            }
        },
        t.running);
    if (!started)
        return false;
    ++t.started;
    noteThreadsUsed(t.started + 1);
    return true;
}

int ConcurrentTasks::running() const
{
    return m_threads->started;
}

void ConcurrentTasks::join()
{
    m_threads->running->waitForAll();
    m_threads->started = 0;
}

void ConcurrentTasks::wait()
{
    join();
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> guard(m_threads->errorLock);
        std::swap(error, m_threads->error);
    }
    if (error)
        std::rethrow_exception(error);
}

void setThreadStartsLeftForTesting(int starts)
{
    s_startsLeft = starts;
}
