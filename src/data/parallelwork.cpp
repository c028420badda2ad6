#include "data/parallelwork.h"

#include "data/idlecores.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

// Below this many cells in all a piece of work is over before a thread has started.
constexpr qint64 MinimumCells = 1 << 20;

// The threads of the runInParallel whose piece this thread is working on (0: none), so that
// work spread again inside a piece (making a column's cells, say) shares the idle cores with
// the other pieces rather than starting threads for all of them.
thread_local int t_enclosingThreads = 0;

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

int idleProcessorCores()
{
    const int cores = std::max(1, QThread::idealThreadCount());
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
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    std::exception_ptr error;
    helpers = std::max(0, std::min(helpers, count - 1));
    // Every thread taking pieces, helpers too, counts the threads of the loops around this one.
    const int threadCount = std::max(1, t_enclosingThreads) * (helpers + 1);
    const auto takePieces = [&]() {
        const int before = t_enclosingThreads;
        if (helpers > 0)
            t_enclosingThreads = threadCount;
        try {
            for (int i = next++; i < count && !failed; i = next++)
                work(i);
        } catch (...) {
            std::lock_guard<std::mutex> lock(errorLock);
            if (!error)
                error = std::current_exception();
            failed = true;
        }
        t_enclosingThreads = before;
    };
    std::vector<std::thread> threads;
    try {
        for (int t = 0; t < helpers; ++t)
            threads.emplace_back(takePieces);
    } catch (...) {
        // No thread to be had: the pieces are taken by those that started.
    }
    noteThreadsUsed(int(threads.size()) + 1);
    takePieces();
    for (std::thread &thread : threads)
        thread.join();
    if (error)
        std::rethrow_exception(error);
}
