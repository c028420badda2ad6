/*
 * Times combining two inputs into one dataset: a million sales rows joined to 100,000 customers,
 * two halves of half a million rows stacked, and two very wide rows stacked by header name. The
 * data is generated with fixed seeds or plain counters, so runs are comparable, and is held by
 * stub items. A benchmark first has the transform create its parameters from those items, sets any
 * it needs, and only then enters the timed loop around execute(). One transform object serves all
 * iterations of its benchmark.
 */
#include "data/dataset.h"
#include "graph/node.h"
#include "transform/parameter.h"
#include "transforms/merge/transformjoin.h"
#include "transforms/merge/transformstack.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>

#include "support/stubitem.h"

#include <benchmark/benchmark.h>

namespace
{

// Sales lines: order id, customer id (one of 100,000), product, amount.
Dataset salesDataset(int rows, quint32 seed)
{
    Dataset d;
    d.setColumnCount(4);
    QRandomGenerator random(seed);
    for (int r = 0; r < rows; ++r) {
        // Customer ids run from C0 to C99999, the same range customerDataset() lists once each, so
        // each sale has exactly one matching customer. An amount drawn as 12345 becomes "123.45".
        d.appendRow({QString::number(r + 1), QStringLiteral("C%1").arg(random.bounded(100000)),
                     QStringLiteral("product%1").arg(random.bounded(500)),
                     QString::number(random.bounded(100000) / 100.0, 'f', 2)});
    }
    d.setHeader({"order_id", "customer_id", "product", "amount"});
    return d;
}

// Customers: id, name, city.
Dataset customerDataset()
{
    Dataset d;
    d.setColumnCount(3);
    QRandomGenerator random(11);
    for (int r = 0; r < 100000; ++r) {
        d.appendRow({QStringLiteral("C%1").arg(r), QStringLiteral("Customer %1").arg(r),
                     QStringLiteral("city%1").arg(random.bounded(2000))});
    }
    d.setHeader({"customer_id", "name", "city"});
    return d;
}

void BM_JoinSalesWithCustomers(benchmark::State &state)
{
    StubItem sales(salesDataset(1000000, 7));
    StubItem customers(customerDataset());
    sales.setPos(0, 0);
    customers.setPos(0, 100);
    TransformJoin join;
    join.createParameters({&sales, &customers}, false);
    Parameter *key1 = join.parameter(QStringLiteral("Column_1"));
    Parameter *key2 = join.parameter(QStringLiteral("Column_2"));
    // The customer id is the second column of the sales and the first of the customers, hence 2
    // and 1. A change to the column order in either generator must be followed here.
    key1->setValue(key1->columnRefVariantAt(2));
    key2->setValue(key2->columnRefVariantAt(1));
    for (auto _ : state) {
        bool failed = false;
        // The same transform runs again in the next iteration, so the messages of the previous run
        // are dropped first.
        join.clearMessages();
        // The result is destroyed at the end of the loop body, so its release is part of the
        // measured time.
        const Dataset result = join.execute({&sales, &customers}, failed);
        benchmark::DoNotOptimize(result.rowCount());
    }
}
BENCHMARK(BM_JoinSalesWithCustomers)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StackTwoHalves(benchmark::State &state)
{
    // Different seeds give the halves different contents, but both number their orders from 1, so
    // order ids 1 to 500000 occur in both.
    StubItem first(salesDataset(500000, 3));
    StubItem second(salesDataset(500000, 5));
    first.setPos(0, 0);
    second.setPos(0, 100);
    TransformStack stack;
    stack.createParameters({&first, &second}, false);
    for (auto _ : state) {
        bool failed = false;
        stack.clearMessages();
        const Dataset result = stack.execute({&first, &second}, failed);
        benchmark::DoNotOptimize(result.rowCount());
    }
}
BENCHMARK(BM_StackTwoHalves)->Unit(benchmark::kMillisecond)->Iterations(3);

// Two inputs of state.range(0) columns and one row, the second's columns in the reverse order,
// stacked by header name: finding each name should not grow with the width.
void BM_StackWideReversedByName(benchmark::State &state)
{
    const int width = int(state.range(0));
    QStringList names;
    QStringList row;
    for (int c = 0; c < width; ++c) {
        names.append(QStringLiteral("column %1").arg(c));
        row.append(QString::number(c));
    }
    QStringList reversedNames = names;
    std::reverse(reversedNames.begin(), reversedNames.end());
    StubItem first;
    StubItem second;
    first.setData(names, {row});
    // The cells are not reversed with the names. With three columns the second input has "column
    // 2", "column 1", "column 0" over 0, 1, 2, so matching by name puts its 0 under "column 2".
    second.setData(reversedNames, {row});
    first.setPos(0, 0);
    second.setPos(0, 100);
    TransformStack stack;
    stack.createParameters({&first, &second}, false);
    for (auto _ : state) {
        bool failed = false;
        stack.clearMessages();
        const Dataset result = stack.execute({&first, &second}, failed);
        benchmark::DoNotOptimize(result.columnCount());
    }
}
// The widths are ten times apart: linear work takes about ten times as long at the larger one,
// quadratic work about a hundred times.
BENCHMARK(BM_StackWideReversedByName)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize() has removed the options it knows, so anything left over is a mistyped one and
    // ends the program before the long runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
