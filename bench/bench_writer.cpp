// Writing a large dataset as delimited text (UTF-8, quoting as needed) to /dev/null.
#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/largearray.h"
#include "output/delimitedwriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include <benchmark/benchmark.h>

namespace
{

// Sales lines: id, date, region, product, customer, qty, price and a note, about one in eight
// notes holding a comma (quoted) and one in fifty a non-ASCII character.
Dataset salesDataset(int rows)
{
    const QStringList regions{"North", "South", "East", "West", "Central", "Islands"};
    const QStringList words{"fast", "delivery", "gift", "wrap", "returned", "late", "déjà"};
    Dataset d;
    d.setColumnCount(8);
    QRandomGenerator random(17);
    for (int r = 0; r < rows; ++r) {
        QString note = words.at(random.bounded(6)) + QLatin1Char(' ') + words.at(random.bounded(6));
        if (random.bounded(8) == 0)
            note += QStringLiteral(", urgent");
        if (random.bounded(50) == 0)
            note += QLatin1Char(' ') + words.last();
        d.appendRow({QString::number(r + 1),
                     QStringLiteral("2023-%1-%2")
                         .arg(1 + random.bounded(12), 2, 10, QLatin1Char('0'))
                         .arg(1 + random.bounded(28), 2, 10, QLatin1Char('0')),
                     regions.at(random.bounded(regions.size())),
                     QStringLiteral("P%1").arg(random.bounded(2000), 4, 10, QLatin1Char('0')),
                     QStringLiteral("C%1").arg(random.bounded(100000), 6, 10, QLatin1Char('0')),
                     QString::number(1 + random.bounded(50)),
                     QString::number(random.bounded(100000) / 100.0, 'f', 2), note});
    }
    d.setHeader({"id", "date", "region", "product", "customer", "qty", "price", "note"});
    return d;
}

// The dataset as UTF-8 delimited text (quoting as needed) to /dev/null.
bool writeToDevNull(const Dataset &data, bool header)
{
    QFile file(QStringLiteral("/dev/null"));
    file.open(QIODevice::WriteOnly);
    QTextStream stream(&file);
    return writeDelimited(stream, data, false, QStringLiteral("UTF-8"), DelimiterComma, QChar(),
                          OutputQuotingAsNeeded, LineEndingUnix, header, nullptr, nullptr);
}

void BM_WriteSalesUtf8(benchmark::State &state)
{
    const Dataset data = salesDataset(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(writeToDevNull(data, true));
}
BENCHMARK(BM_WriteSalesUtf8)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same for bench/data/sales_1m.csv (made by bench/gen) read into pooled cells, which lie
// scattered in memory as after any real read.
void BM_WriteSalesFileUtf8(benchmark::State &state)
{
    QFile input(QStringLiteral(QUARROW_BENCH_DATA_DIR "/sales_1m.csv"));
    if (!input.open(QIODevice::ReadOnly)) {
        state.SkipWithError("bench/data/sales_1m.csv is missing: run bench/gen");
        return;
    }
    QTextStream in(&input);
    in.setCodec("UTF-8");
    const Dataset data(in, QLatin1Char(','));
    for (auto _ : state)
        benchmark::DoNotOptimize(writeToDevNull(data, false));
}
BENCHMARK(BM_WriteSalesFileUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);

// Rows that share one 1 MB text (a workbook's shared string in every row), held as a reader
// holds them: the text once in a pooled compact column. The time should grow with the bytes
// written (range(0) rows of about 1 MB each), the memory stay that of one block.
void BM_WriteSharedLargeText(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QString text;
    while (text.size() < 1000000)
        text += QStringLiteral("Lorem ipsum dolor sit amet, \"quoted\", comma\n");
    text.truncate(1000000);
    auto ids = std::make_shared<CompactSegment>();
    auto texts = std::make_shared<CompactSegment>();
    const uint hash = TextTableBase::hashOf(text);
    for (int r = 0; r < rows; ++r) {
        const QString id = QString::number(r);
        ids->append(id, TextTableBase::hashOf(id));
        texts->append(text, hash);
    }
    ids->seal();
    texts->seal();
    CompactColumns columns;
    for (auto &segment : {ids, texts})
        columns.append(
            std::make_shared<CompactColumn>(std::vector<CompactColumn::Piece>{{segment, 0, rows}}));
    Dataset data;
    data.setCompactColumns(columns, rows);
    data.setHeader({"id", "text"});
    for (auto _ : state)
        benchmark::DoNotOptimize(writeToDevNull(data, true));
    state.SetBytesProcessed(state.iterations() * qint64(rows) * (text.size() + 64));
}
BENCHMARK(BM_WriteSharedLargeText)
    ->Arg(600)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Mid-sized blocks kept in the heap, as the program keeps them.
    keepMidSizedBlocksInHeap();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
