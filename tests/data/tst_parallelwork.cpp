#include "data/idlecores.h"
#include "data/parallelwork.h"

#include <QtTest>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace
{

// Waits (yielding the core) until flag is set.
void waitFor(const std::atomic<bool> &flag)
{
    while (!flag)
        std::this_thread::yield();
}

// Lets no thread start while it lives.
struct NoThreads {
    NoThreads() { setThreadStartsLeftForTesting(0); }
    ~NoThreads() { setThreadStartsLeftForTesting(-1); }
};

} // namespace

class TestParallelWork : public QObject
{
    Q_OBJECT

private slots:
    void everyPieceOnce_data();
    void everyPieceOnce();
    void failureStopsAndReachesTheCaller_data();
    void failureStopsAndReachesTheCaller();
    void throwOnEitherSideReachesTheCaller_data();
    void throwOnEitherSideReachesTheCaller();
    void noThreadToBeHad_data();
    void noThreadToBeHad();
    void pollSeesStop_data();
    void pollSeesStop();
    void pollThatThrows();
    void concurrentTasks();
    void helperThreadsAreKept();
    void smallWorkStaysOnOneThread();
    void nestedWorkSharesTheCores();
    void idleCoresFromLoad_data();
    void idleCoresFromLoad();
    void reportNamesThreadsUsed();
};

void TestParallelWork::everyPieceOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("helpers");
    QTest::newRow("no helpers") << 5 << 0;
    QTest::newRow("helpers") << 200 << 3;
    QTest::newRow("more helpers than pieces") << 2 << 8;
    QTest::newRow("nothing to do") << 0 << 3;
}

void TestParallelWork::everyPieceOnce()
{
    QFETCH(int, count);
    QFETCH(int, helpers);
    std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
    runInParallel(count, helpers, [&runs](int i) { ++runs[size_t(i)]; });
    for (const std::atomic<int> &r : runs)
        QCOMPARE(r.load(), 1);
}

void TestParallelWork::failureStopsAndReachesTheCaller_data()
{
    QTest::addColumn<int>("helpers");
    QTest::newRow("on the calling thread") << 0;
    QTest::newRow("with helpers") << 3;
}

void TestParallelWork::failureStopsAndReachesTheCaller()
{
    QFETCH(int, helpers);
    std::atomic<int> started{0};
    bool caught = false;
    try {
        runInParallel(10000, helpers, [&started](int i) {
            ++started;
            if (i == 10)
                throw std::runtime_error("piece failed");
        });
    } catch (const std::runtime_error &) {
        caught = true;
    }
    QVERIFY(caught);
    // Alone, the calling thread takes no piece after the one that failed.
    if (helpers == 0)
        QCOMPARE(started.load(), 11);
}

// A throw on the calling thread while helpers are in a piece, or on a helper while the
// calling thread is in one, reaches the caller once every thread is done with its piece.
void TestParallelWork::throwOnEitherSideReachesTheCaller_data()
{
    QTest::addColumn<bool>("onHelper");
    QTest::addColumn<bool>("polling");
    QTest::newRow("calling thread") << false << false;
    QTest::newRow("helper") << true << false;
    QTest::newRow("calling thread, polling") << false << true;
    QTest::newRow("helper, polling") << true << true;
}

void TestParallelWork::throwOnEitherSideReachesTheCaller()
{
    QFETCH(bool, onHelper);
    QFETCH(bool, polling);
    std::atomic<bool> thrown{false};
    // The side that does not throw holds its first piece until the other side has thrown, so
    // that both are sure to be in a piece.
    const auto work = [&](int) {
        if (onHelperThread() == onHelper) {
            thrown = true;
            throw std::runtime_error("piece failed");
        }
        waitFor(thrown);
    };
    bool caught = false;
    try {
        if (polling)
            runInParallel(1000, 3, work, []() { return true; });
        else
            runInParallel(1000, 3, work);
    } catch (const std::runtime_error &) {
        caught = true;
    }
    QVERIFY(caught);
}

void TestParallelWork::noThreadToBeHad_data()
{
    QTest::addColumn<int>("interval");
    QTest::newRow("plain") << -1;
    QTest::newRow("polling between pieces") << 0;
    QTest::newRow("polling on a clock") << 5;
}

// Without threads the calling thread does every piece, polling between them when asked to;
// a task that cannot start is said so.
void TestParallelWork::noThreadToBeHad()
{
    QFETCH(int, interval);
    NoThreads none;
    std::vector<int> runs(100, 0);
    const auto work = [&runs](int i) {
        QVERIFY(!onHelperThread());
        ++runs[size_t(i)];
    };
    int polls = 0;
    if (interval < 0)
        runInParallel(100, 3, work);
    else
        QVERIFY(runInParallel(
            100, 3, work, [&polls]() { return ++polls > 0; }, std::chrono::milliseconds(interval)));
    QVERIFY(std::all_of(runs.begin(), runs.end(), [](int r) { return r == 1; }));
    if (interval >= 0)
        QCOMPARE(polls, 100);

    ConcurrentTasks tasks;
    bool ran = false;
    QVERIFY(!tasks.start([&ran]() { ran = true; }));
    tasks.wait();
    QVERIFY(!ran);
}

void TestParallelWork::pollSeesStop_data()
{
    QTest::addColumn<int>("helpers");
    QTest::addColumn<int>("interval");
    QTest::newRow("alone") << 0 << 0;
    QTest::newRow("between pieces") << 3 << 0;
    QTest::newRow("on a clock") << 3 << 1;
}

// Stop asked for by poll() leaves the pieces not begun; the call says so.
void TestParallelWork::pollSeesStop()
{
    QFETCH(int, helpers);
    QFETCH(int, interval);
    std::atomic<bool> polled{false};
    std::atomic<int> done{0};
    const bool finished = runInParallel(
        10000, helpers,
        [&](int) {
            // No piece ends before the first poll, which already asks to stop.
            waitFor(polled);
            ++done;
        },
        [&]() {
            polled = true;
            return false;
        },
        std::chrono::milliseconds(interval));
    QVERIFY(!finished);
    QVERIFY(done.load() <= helpers);
}

void TestParallelWork::pollThatThrows()
{
    std::atomic<bool> thrown{false};
    int polls = 0;
    bool caught = false;
    try {
        runInParallel(
            10000, 2,
            [&thrown](int) {
                // Helpers hold their piece, so that the calling thread polls again and again.
                if (onHelperThread())
                    waitFor(thrown);
            },
            [&]() {
                if (++polls == 3) {
                    thrown = true;
                    throw std::runtime_error("poll failed");
                }
                return true;
            });
    } catch (const std::runtime_error &) {
        caught = true;
    }
    QVERIFY(caught);
    QCOMPARE(polls, 3);
}

// Long-lived tasks: a throw on a task reaches wait(); a throw on the owner's thread while
// tasks run ends them through the owner's state and the tasks' destructor waits for them.
void TestParallelWork::concurrentTasks()
{
    {
        ConcurrentTasks tasks;
        std::atomic<int> ran{0};
        QVERIFY(tasks.start([&ran]() { ++ran; }));
        QVERIFY(tasks.start([]() { throw std::runtime_error("task failed"); }));
        QCOMPARE(tasks.running(), 2);
        QVERIFY_EXCEPTION_THROWN(tasks.wait(), std::runtime_error);
        QCOMPARE(ran.load(), 1);
        QCOMPARE(tasks.running(), 0);
        tasks.wait();
    }
    std::atomic<bool> end{false};
    bool caught = false;
    try {
        ConcurrentTasks tasks;
        // Destroyed before the tasks: tells them to end.
        struct EndOnExit {
            std::atomic<bool> &end;
            ~EndOnExit() { end = true; }
        } ender{end};
        QVERIFY(tasks.start([&end]() { waitFor(end); }));
        throw std::runtime_error("owner failed");
    } catch (const std::runtime_error &) {
        caught = true;
    }
    QVERIFY(caught);
}

// Rounds of work handed out one after another run on the threads of the first round: a
// helper whose work is done waits for the next rather than ending.
void TestParallelWork::helperThreadsAreKept()
{
#ifdef Q_OS_LINUX
    // The system's own thread numbers: a thread started afresh gets a new one.
    std::set<long> helpers;
    std::mutex lock;
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> taken{0};
        runInParallel(4, 3, [&](int) {
            if (onHelperThread()) {
                std::lock_guard<std::mutex> guard(lock);
                helpers.insert(long(syscall(SYS_gettid)));
            }
            // Every piece waits for the others, so that each of the four threads takes one.
            ++taken;
            QDeadlineTimer deadline(10000);
            while (taken < 4 && !deadline.hasExpired())
                std::this_thread::yield();
        });
        QCOMPARE(taken.load(), 4);
    }
    QCOMPARE(int(helpers.size()), 3);
#else
    QSKIP("thread numbers are read from Linux");
#endif
}

void TestParallelWork::smallWorkStaysOnOneThread()
{
    QCOMPARE(idleHelperThreads(8, 100), 0);
    QCOMPARE(idleHelperThreads(1, 100000000), 0);
    QVERIFY(idleHelperThreads(8, 1000000) <= 7);
}

// Work spread again inside a piece (making a column's cells inside a loop over columns) gets
// its share of the cores, not all of them once per piece.
void TestParallelWork::nestedWorkSharesTheCores()
{
    const int cores = std::max(1, QThread::idealThreadCount());
    std::atomic<int> mostOuter{0};
    std::atomic<int> mostInner{0};
    const auto record = [](std::atomic<int> &most, int helpers) {
        for (int seen = most.load();
             helpers > seen && !most.compare_exchange_weak(seen, helpers);) {
        }
    };
    runInParallel(4, 3, [&](int) {
        record(mostOuter, idleHelperThreads(64, 1 << 20));
        runInParallel(2, 1, [&](int) { record(mostInner, idleHelperThreads(64, 1 << 20)); });
    });
    QVERIFY(mostOuter.load() <= std::max(0, cores / 4 - 1));
    QVERIFY(mostInner.load() <= std::max(0, cores / 8 - 1));
}

void TestParallelWork::idleCoresFromLoad_data()
{
    QTest::addColumn<int>("cores");
    QTest::addColumn<double>("loadAverage");
    QTest::addColumn<int>("running");
    QTest::addColumn<int>("idle");
    QTest::newRow("quiet machine") << 8 << 0.2 << 1 << 8;
    QTest::newRow("average counts the caller") << 8 << 3.0 << 1 << 6;
    // A load that has just started shows in the running count before the average.
    QTest::newRow("busy now, quiet average") << 8 << 0.5 << 7 << 2;
    // A load that has just ended still shows in the average: it is trusted for a minute.
    QTest::newRow("quiet now, busy average") << 8 << 6.4 << 1 << 3;
    QTest::newRow("oversubscribed") << 8 << 20.0 << 30 << 1;
    QTest::newRow("unknown core count") << 0 << 0.0 << 1 << 1;
}

void TestParallelWork::idleCoresFromLoad()
{
    QFETCH(int, cores);
    QFETCH(double, loadAverage);
    QFETCH(int, running);
    QFETCH(int, idle);
    QCOMPARE(idleProcessorCores(cores, loadAverage, running), idle);
}

void TestParallelWork::reportNamesThreadsUsed()
{
    resetParallelUse();
    QVERIFY(parallelUseText().startsWith(QLatin1String("Threads: 1 (")));
    const int idle = idleProcessorCores();
    runInParallel(4, 3, [](int) {});
    const QString text = parallelUseText();
    if (idle > 1)
        QVERIFY2(text.startsWith(QLatin1String("Threads: up to 4 of ")), qPrintable(text));
    else
        QVERIFY2(text.startsWith(QLatin1String("Threads: ")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("one-minute load")), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestParallelWork)
#include "tst_parallelwork.moc"
