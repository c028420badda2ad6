// Filter, Sort and Dedupe transforms on a 1M-row, 8-column dataset shaped like a large
// sales extract (unique ids, dates, 8 regions, 2,000 products, 100,000 customers, small
// integers, prices, free text), and fuzzy dedupe on a name list with near-duplicates.

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/textsimilarity.h"
#include "graph/node.h"
#include "transform/parameter.h"
#include "transform/records/filterterms.h"
#include "transform/records/sortcolumn.h"
#include "transforms/row/dedupeengine.h"
#include "transforms/row/transformdedupe.h"
#include "transforms/row/transformfilter.h"
#include "transforms/row/transformsort.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "support/stubitem.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

const int RowCount = 1000000;

// The dataset is built on the first call and shared by the filter, sort and exact dedupe
// benchmarks. They call this before their timed loops, so the building is not measured whichever
// of them runs first.
StubItem &salesNode()
{
    static StubItem node([] {
        const QStringList regions{"North",   "South", "East",    "West",
                                  "Central", "Coast", "Islands", "Mountains"};
        const QStringList words{"fast",   "blue", "order",        "late",        "gift",
                                "return", "bulk", "note, urgent", "said \"ok\"", "repeat"};
        Dataset d;
        d.setColumnCount(8);
        QRandomGenerator random(11);
        const QDate start(2019, 1, 1);
        for (int r = 0; r < RowCount; ++r) {
            // Ids run from 100000000 to 100999999, all unique and nine digits long. Dates span
            // 1,500 days, from 2019-01-01 to 2023-02-08. Quantities are 1 to 19, as the upper
            // bound is exclusive.
            d.appendRow({QString::number(100000000 + r),
                         start.addDays(random.bounded(1500)).toString(Qt::ISODate),
                         regions.at(random.bounded(regions.size())),
                         QStringLiteral("P%1").arg(random.bounded(2000)),
                         QStringLiteral("C%1").arg(random.bounded(100000)),
                         QString::number(random.bounded(1, 20)),
                         QString::number(random.bounded(100000) / 100.0, 'f', 2),
                         words.at(random.bounded(words.size())) + QLatin1Char(' ') +
                             words.at(random.bounded(words.size()))});
        }
        d.setHeader({"id", "date", "region", "product", "customer", "qty", "price", "text"});
        return d;
    }());
    return node;
}

void BM_FilterRegionAndPrice(benchmark::State &state)
{
    StubItem &node = salesNode();
    TransformFilter filter;
    filter.createParameters({&node}, false);
    FilterTerms terms;
    terms.matchAny = false;
    // The references count columns from zero: 2 is the region, 6 the price and 1 the date. All
    // three terms must hold. About 1/8 of the rows are North, half cost more than 500 and 588 of
    // the 1,500 days come after 2021-06-30, so roughly 24,500 rows should pass.
    terms.terms << ColumnCondition(node.ref(2), CompareEqual, QStringLiteral("North"))
                << ColumnCondition(node.ref(6), CompareGreater, QStringLiteral("500"))
                << ColumnCondition(node.ref(1), CompareGreater, QStringLiteral("2021-06-30"));
    filter.parameter("Columns")->setValue(filterTermsToVariant(terms));
    for (auto _ : state) {
        bool failed = false;
        const Dataset result = filter.execute({&node}, failed);
        benchmark::DoNotOptimize(result.rowCount());
    }
}
BENCHMARK(BM_FilterRegionAndPrice)->Unit(benchmark::kMillisecond)->Iterations(3);

// Sets up one sort over the shared rows and times execute() alone; the callers differ only in the
// columns they pass. The parameter must be created from the input before its value can be set.
void runSort(benchmark::State &state, const QList<SortColumn> &columns)
{
    StubItem &node = salesNode();
    TransformSort sort;
    sort.createParameters({&node}, false);
    sort.parameter("Columns")->setValue(sortColumnsToVariant(columns));
    for (auto _ : state) {
        bool failed = false;
        const Dataset result = sort.execute({&node}, failed);
        benchmark::DoNotOptimize(result.rowCount());
    }
}

void BM_SortRegionThenPriceDescending(benchmark::State &state)
{
    StubItem &node = salesNode();
    // The flag is true for ascending and false for descending. With eight regions about 125,000
    // rows tie on the first column, so most of the ordering is left to the price.
    runSort(state, {SortColumn{node.ref(2), true}, SortColumn{node.ref(6), false}});
}
BENCHMARK(BM_SortRegionThenPriceDescending)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortByDate(benchmark::State &state)
{
    StubItem &node = salesNode();
    // Only 1,500 dates occur, so about 670 rows share each one and the sort has many ties.
    runSort(state, {SortColumn{node.ref(1), true}});
}
BENCHMARK(BM_SortByDate)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DedupeExactCustomerProduct(benchmark::State &state)
{
    StubItem &node = salesNode();
    TransformDedupe dedupe;
    dedupe.createParameters({&node}, false);
    // Product and customer form the key together. They allow 200 million pairs, so a million rows
    // hold only about 2,500 repeats: this measures the case where nearly all rows are distinct.
    dedupe.parameter("Columns")->setValue(
        QVariantList{node.ref(3).toVariant(), node.ref(4).toVariant()});
    dedupe.parameter("Dedupe_Mode")->setValue(dedupeActionName(state.range(0)));
    for (auto _ : state) {
        bool failed = false;
        const Dataset result = dedupe.execute({&node}, failed);
        benchmark::DoNotOptimize(result.rowCount());
    }
}
BENCHMARK(BM_DedupeExactCustomerProduct)
    ->Arg(DedupeRemove)
    ->Arg(DedupeAddInformation)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Names with typing slips: 1 in 3 rows repeats an earlier name with one character changed.
Dataset nameList(int rows)
{
    const QStringList first{"Anne", "John", "Maria", "Peter", "Susan", "Ahmed", "Li", "Olga"};
    QRandomGenerator random(5);
    Dataset d;
    d.setColumnCount(2);
    QList<QStringList> made;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        // The first row has nothing to repeat, so it is always a fresh name.
        if (!made.isEmpty() && random.bounded(3) == 0) {
            // The row is a copy, so the slip leaves the earlier name as it was. Rows that already
            // carry a slip can be picked too, and names may drift further from the first form step
            // by step.
            row = made.at(random.bounded(made.size()));
            QString &last = row[1];
            // The new letter can equal the old one, about once in 26, which gives an exact repeat.
            // Surnames have 5 to 10 letters, so the range for the position is never empty.
            last[random.bounded(last.size())] = QChar('a' + random.bounded(26));
        } else {
            QString last;
            const int length = 5 + random.bounded(6);
            for (int i = 0; i < length; ++i)
                last.append(QChar('a' + random.bounded(26)));
            row = QStringList{first.at(random.bounded(first.size())), last};
        }
        made.append(row);
        d.appendRow(row);
    }
    return d;
}

void BM_DedupeFuzzyNames(benchmark::State &state)
{
    const Dataset names = nameList(int(state.range(0)));
    for (auto _ : state) {
        int groups = 0;
        int duplicates = 0;
        // Column numbers count from one here, so both name columns form the key; 80 is the same
        // limit the all-pairs benchmark uses.
        const Dataset result =
            dedupeDataset(names, nullptr, {ColumnNumber(1), ColumnNumber(2)}, false, false, false,
                          80, DedupeAddInformation, false, groups, duplicates);
        benchmark::DoNotOptimize(result.rowCount());
        // With 5,000 rows this count can be set beside that of the all-pairs benchmark, since
        // nameList() uses a fixed seed and gives both the same names.
        state.counters["groups"] = groups;
    }
}
BENCHMARK(BM_DedupeFuzzyNames)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same grouping comparing every row with every group, for the figures in the notes.
void BM_DedupeFuzzyNamesAllPairs(benchmark::State &state)
{
    const Dataset names = nameList(int(state.range(0)));
    for (auto _ : state) {
        QList<QStringList> keys;
        for (int r = 0; r < names.rowCount(); ++r) {
            const QStringList key{names.cell(RowIndex(r), ColumnIndex(0)).toLower(),
                                  names.cell(RowIndex(r), ColumnIndex(1)).toLower()};
            // Starting below any limit makes the first row open a group. A later row is compared
            // with the first key of each group, without stopping at a match, and opens a group
            // only if its best score is under 80. If nothing matched, 5,000 rows would need
            // 12,497,500 comparisons.
            int best = -1;
            for (const QStringList &other : qAsConst(keys))
                best = std::max(best, listSimilarityPercent(key, other, 80));
            if (best < 80)
                keys.append(key);
        }
        state.counters["groups"] = keys.size();
    }
}
// Only the small size is run, as four times the rows would mean about sixteen times the
// comparisons.
BENCHMARK(BM_DedupeFuzzyNamesAllPairs)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The settings live in a temporary folder, so the user's own are neither read nor changed. The
    // date format is set before any benchmark runs and matches the ISO dates of the generated
    // rows.
    Settings store(dir.filePath(QStringLiteral("quarrow.ini")));
    setStandaloneSettings(&store);
    OptionDefaults(store).setDateFormats(QStringLiteral("yyyy-MM-dd"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The store is a local object, so the pointer to it is cleared before it goes out of scope.
    setStandaloneSettings(nullptr);
    return 0;
}
