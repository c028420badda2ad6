#include "data/parallelwork.h"

#include "data/idlecores.h"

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

// The threads of the runInParallel whose piece this thread is working on (0: none), so that
// work spread again inside a piece (making a column's cells, say) shares the idle cores with
// the other pieces rather than starting threads for all of them.
thread_local int t_enclosingThreads = 0;

} // namespace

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
    takePieces();
    for (std::thread &thread : threads)
        thread.join();
    if (error)
        std::rethrow_exception(error);
}
