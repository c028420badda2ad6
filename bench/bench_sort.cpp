/*
 * Times sorting a million-row dataset by two columns, with and without case sensitivity, and
 * computing the statistics of its numeric column. The benchmarks share one constant dataset, built
 * on first use from a fixed seed. Sorting works in place, so the sort benchmarks work on a copy
 * made in each iteration, while the statistics read the shared data directly.
 */
#include "data/columnstatistics.h"
#include "data/dataset.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace
{

const int RowCount = 1000000;

// 1M rows: a text column of 1000 distinct words and a numeric column of mostly distinct
// values, the way a large extract with a category and an amount looks.
const Dataset &sampleDataset()
{
    static const Dataset dataset = [] {
        Dataset d;
        d.setColumnCount(2);
        QRandomGenerator random(7);
        for (int r = 0; r < RowCount; ++r) {
            const QString word = QStringLiteral("item%1").arg(random.bounded(1000));
            const QString amount = QString::number(random.bounded(1000000) / 100.0, 'f', 2);
            d.appendRow({word, amount});
        }
        d.releaseStringPool();
        return d;
    }();
    return dataset;
}

void BM_SortTextThenNumberDescending(benchmark::State &state)
{
    const Dataset &source = sampleDataset();
    const QStringList formats{"dd/MM/yyyy", "yyyy-MM-dd"};
    for (auto _ : state) {
        // Without a fresh copy the second iteration would sort rows already in order. The copying
        // is part of the measured time.
        Dataset copy = source;
        // Sort keys count columns from one and a minus sign means descending: the word ascending,
        // then the amount descending. About 1,000 rows share each word, so the second key matters.
        copy.sort({1, -2}, formats, false, 0, 0, false, true, true);
        benchmark::DoNotOptimize(copy.rowCount());
    }
}
BENCHMARK(BM_SortTextThenNumberDescending)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortCaseInsensitiveWithRank(benchmark::State &state)
{
    const Dataset &source = sampleDataset();
    for (auto _ : state) {
        Dataset copy = source;
        // The column is added to the copy, so the shared dataset keeps its two columns for the
        // other benchmarks.
        copy.addColumn();
        copy.sort({1, -2}, {}, true, 1, 0, false, false, true);
        benchmark::DoNotOptimize(copy.rowCount());
    }
}
BENCHMARK(BM_SortCaseInsensitiveWithRank)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ColumnStatisticsNumeric(benchmark::State &state)
{
    const Dataset &source = sampleDataset();
    const QList<RowIndex> rows = source.allRows();
    for (auto _ : state) {
        // The index counts from zero, so 1 is the amount, the column the sorts call 2. The row
        // list is built before the loop and not timed.
        const ColumnStatistics stats = source.columnStatistics(ColumnIndex(1), rows, 10, true, true,
                                                               true, true, {"dd/MM/yyyy"}, 0);
        benchmark::DoNotOptimize(stats.sum);
    }
}
BENCHMARK(BM_ColumnStatisticsNumeric)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The library's own main creates no QCoreApplication, so code timed here must not depend on one.
BENCHMARK_MAIN();
