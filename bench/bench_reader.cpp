// Reading a large CSV file through an input item with the delimiter and quoting guessed:
// throughput and peak memory. The file (1,000,000 rows, 8 columns, about 72 MB) is written
// once into a temporary folder. Read as the program reads it (in parts on the cores the load
// leaves idle), in a single pass, and in parts on all cores.
#include "data/largearray.h"
#include "graph/runstate.h"
#include "input/chunkeddelimitedreader.h"
#include "input/inputnode.h"

#include "processstatus.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <limits>
#include <random>

namespace
{

constexpr int kRows = 1000000;

// id, date, region, product, customer, quantity, price, note: unique ids, 8 regions, 2,000
// products, 100,000 customers, free text with some quoted commas and doubled quotes.
QString writeOrders(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    std::mt19937 random(12345);
    const char *regions[] = {"North",   "South",      "East",       "West",
                             "Central", "North-East", "South-West", "Islands"};
    const char *words[] = {"fast",   "delivery", "gift",  "wrap", "please", "call",  "before",
                           "urgent", "fragile",  "leave", "at",   "door",   "thanks"};
    const QDate start(2020, 1, 1);
    QByteArray block;
    block.reserve(1 << 20);
    block += "id,date,region,product,customer,quantity,price,note\n";
    for (int r = 0; r < kRows; ++r) {
        block += QByteArray::number(1000000 + r);
        block += ',';
        block += start.addDays(int(random() % 1500)).toString(Qt::ISODate).toLatin1();
        block += ',';
        block += regions[random() % 8];
        block += ",P";
        block += QByteArray::number(int(random() % 2000));
        block += ",C";
        block += QByteArray::number(int(random() % 100000));
        block += ',';
        block += QByteArray::number(int(random() % 20) + 1);
        block += ',';
        block += QByteArray::number(double(random() % 100000) / 100.0, 'f', 2);
        block += ',';
        const int kind = int(random() % 10);
        if (kind == 0) {
            block += "\"note, with comma\"";
        } else if (kind == 1) {
            block += "\"say \"\"hi\"\"\"";
        } else {
            const int n = int(random() % 3);
            for (int w = 0; w <= n; ++w) {
                if (w)
                    block += ' ';
                block += words[random() % 13];
            }
        }
        block += '\n';
        if (block.size() > (1 << 20) - 256) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    return file.error() == QFile::NoError ? path : QString();
}

void BM_ReadDelimitedFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeOrders(dir.filePath(QStringLiteral("orders.csv")));
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the test file");
        return;
    }
    const qint64 size = QFileInfo(path).size();
    // 0: as the program reads; 1: a single pass; 2: in parts on all cores.
    const int mode = int(state.range(0));
    if (mode == 1)
        ChunkedDelimitedReader::setSizes(std::numeric_limits<qint64>::max(), 0);
    else if (mode == 2)
        ChunkedDelimitedReader::setSizes(1 << 20, 0);
    double peak = 0;
    double before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto *node = new InputNode(FormatDelimited, path, QString(), QString());
        node->setHeader(true);
        before = statusBytes("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        node->process(false, false);
        state.PauseTiming();
        peak = std::max(peak, statusBytes("VmHWM:") - before);
        if (node->rowCount() != kRows || node->columnCount() != 8)
            state.SkipWithError("unexpected dataset shape");
        delete node;
        state.ResumeTiming();
    }
    ChunkedDelimitedReader::setSizes(0, 0);
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["file_MB"] = double(size) / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_x_file"] = peak / double(size);
}

BENCHMARK(BM_ReadDelimitedFile)
    ->ArgName("single_pass_or_parts")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Mid-sized blocks kept in the heap, as the program keeps them.
    keepMidSizedBlocksInHeap();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
