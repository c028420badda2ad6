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

} // namespace

int idleHelperThreads(int pieces, qint64 cellsPerPiece)
{
    if (pieces < 2 || qint64(pieces) * cellsPerPiece < MinimumCells)
        return 0;
    return std::min(pieces, idleProcessorCores()) - 1;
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
