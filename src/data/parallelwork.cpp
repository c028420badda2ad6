#include "data/parallelwork.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

// Below this many cells in all a piece of work is over before a thread has started.
constexpr qint64 MinimumCells = 1 << 20;

// The cores not taken by other processes: the cores less the one-minute load average (which
// counts this thread too).
int idleCores(int cores)
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (!loadavg.open(QIODevice::ReadOnly))
        return 1;
    bool ok = false;
    const double load = loadavg.readLine().split(' ').value(0).toDouble(&ok);
    if (!ok)
        return 1;
    return std::max(1, std::min(cores, cores - int(load + 0.5) + 1));
}

} // namespace

int idleHelperThreads(int pieces, qint64 cellsPerPiece)
{
    if (pieces < 2 || qint64(pieces) * cellsPerPiece < MinimumCells)
        return 0;
    return std::min(pieces, idleCores(QThread::idealThreadCount())) - 1;
}

void runInParallel(int count, int helpers, const std::function<void(int)> &work)
{
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    std::exception_ptr error;
    const auto takePieces = [&]() {
        try {
            for (int i = next++; i < count && !failed; i = next++)
                work(i);
        } catch (...) {
            std::lock_guard<std::mutex> lock(errorLock);
            if (!error)
                error = std::current_exception();
            failed = true;
        }
    };
    std::vector<std::thread> threads;
    helpers = std::max(0, std::min(helpers, count - 1));
    try {
        for (int t = 0; t < helpers; ++t)
            threads.emplace_back(takePieces);
    } catch (...) {
        // No thread to be had: the pieces are taken by those that started.
    }
    takePieces();
    for (std::thread &thread : threads)
        thread.join();
    if (error)
        std::rethrow_exception(error);
}
