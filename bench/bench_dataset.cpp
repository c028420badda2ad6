// Building and copying large datasets: time, and memory per cell with and without pooling.
#include "data/dataset.h"
#include "data/textsimilarity.h"

#include <QDate>
#include <QFile>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <random>

namespace
{

constexpr int kColumns = 8;

// Anonymous resident memory of this process in bytes (RssAnon of /proc/self/status);
// -1 when it cannot be read.
double residentAnonBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("RssAnon:")) {
            bool ok = false;
            const double kb = line.mid(8).trimmed().split(' ').value(0).toDouble(&ok);
            return ok ? kb * 1024.0 : -1;
        }
    }
    return -1;
}

double heapInUseBytes()
{
    return double(mallinfo2().uordblks);
}

// Produces rows like an order export: id, date, region, product, quantity, price, amount
// and a free-text note. Each call returns freshly allocated cell texts, as a reader would.
class RowMaker
{
public:
    RowMaker() : m_random(12345)
    {
        const char *regions[] = {"North",   "South",      "East",       "West",
                                 "Central", "North-East", "South-West", "Islands"};
        for (const char *region : regions)
            m_regions.append(QString::fromLatin1(region));
    }

    QStringList next(int id)
    {
        const QDate date = QDate(2020, 1, 1).addDays(int(m_random() % 1500));
        const int product = int(m_random() % 2000);
        const int quantity = 1 + int(m_random() % 50);
        const double price = 1.0 + double(product % 500) * 0.37;
        QStringList row;
        row.reserve(kColumns);
        row.append(QString::number(id));
        row.append(date.toString(Qt::ISODate));
        const QString &region = m_regions.at(int(m_random() % 8));
        row.append(QString(region.constData(), region.size()));
        row.append(QStringLiteral("P-%1").arg(product, 5, 10, QLatin1Char('0')));
        row.append(QString::number(quantity));
        row.append(QString::number(price, 'f', 2));
        row.append(QString::number(price * quantity, 'f', 2));
        row.append(QStringLiteral("note %1 for order %2").arg(m_random() % 100000).arg(id));
        return row;
    }

private:
    std::mt19937 m_random;
    QStringList m_regions;
};

void buildDataset(Dataset &dataset, int rows)
{
    RowMaker maker;
    dataset.setColumnCount(kColumns);
    for (int r = 0; r < rows; ++r)
        dataset.appendRow(maker.next(r), false);
    dataset.releaseStringPool();
}

// The cost of making the cells alone, to subtract from the build figures.
void BM_GenerateCellsOnly(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        RowMaker maker;
        for (int r = 0; r < rows; ++r)
            benchmark::DoNotOptimize(maker.next(r));
    }
    state.SetItemsProcessed(state.iterations() * rows * kColumns);
}

// Making the cells and keeping them in a plain list of rows: the floor for any table that
// holds every cell in its own buffer.
void BM_GenerateAndKeepInList(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        QList<QStringList> kept;
        RowMaker maker;
        for (int r = 0; r < rows; ++r)
            kept.append(maker.next(r));
        state.PauseTiming();
        kept.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows * kColumns);
}

void buildCase(benchmark::State &state, int optimizeFor)
{
    const int rows = int(state.range(0));
    Dataset::optimizeFor = optimizeFor;
    double rssPerCell = 0;
    double heapPerCell = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const double rssBefore = residentAnonBytes();
        const double heapBefore = heapInUseBytes();
        Dataset dataset;
        state.ResumeTiming();

        buildDataset(dataset, rows);

        state.PauseTiming();
        rssPerCell = (residentAnonBytes() - rssBefore) / (double(rows) * kColumns);
        heapPerCell = (heapInUseBytes() - heapBefore) / (double(rows) * kColumns);
        dataset.clear();
        state.ResumeTiming();
    }
    Dataset::optimizeFor = 0;
    state.counters["rss_bytes_per_cell"] = rssPerCell;
    state.counters["heap_bytes_per_cell"] = heapPerCell;
    state.SetItemsProcessed(state.iterations() * rows * kColumns);
}

void BM_BuildPooled(benchmark::State &state)
{
    buildCase(state, 0);
}

void BM_BuildUnpooled(benchmark::State &state)
{
    buildCase(state, 1);
}

// The dataset's own share of building: the rows are made beforehand (untimed) and handed
// over one by one, as a reader hands over each row it has parsed.
void appendCase(benchmark::State &state, int optimizeFor)
{
    const int rows = int(state.range(0));
    Dataset::optimizeFor = optimizeFor;
    for (auto _ : state) {
        state.PauseTiming();
        QVector<QStringList> parsed;
        parsed.reserve(rows);
        RowMaker maker;
        for (int r = 0; r < rows; ++r)
            parsed.append(maker.next(r));
        Dataset dataset;
        dataset.setColumnCount(kColumns);
        state.ResumeTiming();

        for (QStringList &row : parsed)
            dataset.appendRow(std::move(row), false);
        dataset.releaseStringPool();

        state.PauseTiming();
        dataset.clear();
        parsed.clear();
        state.ResumeTiming();
    }
    Dataset::optimizeFor = 0;
    state.SetItemsProcessed(state.iterations() * rows * kColumns);
}

void BM_AppendParsedRowsPooled(benchmark::State &state)
{
    appendCase(state, 0);
}

void BM_AppendParsedRowsUnpooled(benchmark::State &state)
{
    appendCase(state, 1);
}

// Copying shares the containers; writing one cell detaches only the outer row list and
// that row.
void BM_CopyAndWriteOneCell(benchmark::State &state)
{
    Dataset source;
    buildDataset(source, int(state.range(0)));
    for (auto _ : state) {
        Dataset copy = source;
        copy.setCell(RowIndex(0), ColumnIndex(0), QStringLiteral("changed"));
        benchmark::DoNotOptimize(copy);
    }
}

void BM_CopyOnly(benchmark::State &state)
{
    Dataset source;
    buildDataset(source, int(state.range(0)));
    for (auto _ : state) {
        Dataset copy = source;
        benchmark::DoNotOptimize(copy);
    }
}

// The edit distance of two unrelated texts of state.range(0) characters (Calculate's
// LevDistance of two long cells).
void BM_LevenshteinLongTexts(benchmark::State &state)
{
    std::mt19937 random(5);
    const auto text = [&random](int length) {
        QString s(length, QLatin1Char('a'));
        for (QChar &c : s)
            c = QChar(ushort('a' + random() % 10));
        return s;
    };
    const QString a = text(int(state.range(0)));
    const QString b = text(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fastLevenshteinDistance(a, b));
}

} // namespace

BENCHMARK(BM_GenerateCellsOnly)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GenerateAndKeepInList)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BuildPooled)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BuildUnpooled)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_AppendParsedRowsPooled)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AppendParsedRowsUnpooled)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CopyOnly)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyAndWriteOneCell)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevenshteinLongTexts)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
