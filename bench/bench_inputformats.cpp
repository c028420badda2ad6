// Reading the 1,000,000 sales rows of bench/gen through an input item in each input format
// beside the CSV read of the same rows: time and peak memory. Run bench/gen first; the files
// are taken from bench/data (or QUARROW_BENCH_DATA, when set).
#include "data/fileformat.h"
#include "graph/runstate.h"
#include "input/inputnode.h"

#include "processstatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace
{

constexpr int kRows = 1000000;

QString dataFile(const char *name)
{
    // A variable that is set but empty still counts as set, so the folder is then taken as the
    // current one and not as the built-in default.
    const QString dir = qEnvironmentVariableIsSet("QUARROW_BENCH_DATA")
                            ? qEnvironmentVariable("QUARROW_BENCH_DATA")
                            : QStringLiteral(QUARROW_BENCH_DATA_DIR);
    return QDir(dir).filePath(QString::fromLatin1(name));
}

void readFormat(benchmark::State &state, int format, const char *name)
{
    const QString path = dataFile(name);
    // A missing file ends the benchmark before its loop, so no time is reported for it.
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("run bench/gen first");
        return;
    }
    const qint64 size = QFileInfo(path).size();
    double peak = 0;
    for (auto _ : state) {
        // Making the item, reading the memory figures, checking the shape and deleting the item
        // all fall in paused stretches. Only process() is timed.
        state.PauseTiming();
        auto *node = new InputNode(format, path, QString(), QString());
        node->setHeader(true);
        const double before = statusBytes("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        node->process(false, false);
        state.PauseTiming();
        // The memory resident before the read is subtracted, so the figure is the growth during
        // one read. The largest of the iterations is kept.
        peak = std::max(peak, statusBytes("VmHWM:") - before);
        if (node->rowCount() != kRows || node->columnCount() != 8)
            state.SkipWithError(qPrintable(QStringLiteral("unexpected shape %1 x %2")
                                               .arg(node->rowCount())
                                               .arg(node->columnCount())));
        delete node;
        state.ResumeTiming();
    }
    // The rate counts the bytes of this format's own file. A wordier format can show a higher rate
    // and still take longer for the same rows, so compare formats by time and not by rate.
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["file_MB"] = double(size) / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
}

void BM_Csv(benchmark::State &state)
{
    readFormat(state, FormatDelimited, "sales_1m.csv");
}
void BM_FixedWidth(benchmark::State &state)
{
    readFormat(state, FormatFixedWidth, "sales_1m.txt");
}
// Passes the same format value as the JSON array benchmark; only the file differs.
void BM_JsonLines(benchmark::State &state)
{
    readFormat(state, FormatJson, "sales_1m.jsonl");
}
void BM_JsonArray(benchmark::State &state)
{
    readFormat(state, FormatJson, "sales_1m.json");
}
void BM_Xml(benchmark::State &state)
{
    readFormat(state, FormatXml, "sales_1m.xml");
}

// The count is fixed at two reads, because the library would otherwise choose it from the measured
// time.
BENCHMARK(BM_Csv)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FixedWidth)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_JsonLines)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_JsonArray)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Xml)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
