#include "data/idlecores.h"
#include "data/parallelwork.h"

#include <QtTest>

#include <atomic>
#include <stdexcept>
#include <vector>

class TestParallelWork : public QObject
{
    Q_OBJECT

private slots:
    void everyPieceOnce_data();
    void everyPieceOnce();
    void failureStopsAndReachesTheCaller_data();
    void failureStopsAndReachesTheCaller();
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
