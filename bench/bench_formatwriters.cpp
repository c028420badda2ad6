// Writing the 1M-row sales dataset as CSV, JSON, XML, YAML and Markdown to /dev/null through
// the table of writers; the same rows held in compact columns (as a reader leaves them) in
// every text format; and as one CSV file per region through an output item set to "Multiple
// files".

#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "output/outputnode.h"
#include "output/outputwriter.h"

#include "support/scenefixture.h"
#include "support/stubitem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

// One sales line: id, date, region (8 of them), product, customer, qty, price and a note.
QStringList salesRow(int r, QRandomGenerator &random)
{
    static const QStringList regions{"North",   "South",   "East",  "West",
                                     "Central", "Islands", "Coast", "Hills"};
    static const QStringList words{"fast", "delivery", "gift", "wrap", "returned", "late"};
    return {QString::number(r + 1),
            QStringLiteral("2023-%1-%2")
                .arg(1 + random.bounded(12), 2, 10, QLatin1Char('0'))
                .arg(1 + random.bounded(28), 2, 10, QLatin1Char('0')),
            regions.at(random.bounded(regions.size())),
            QStringLiteral("P%1").arg(random.bounded(2000), 4, 10, QLatin1Char('0')),
            QStringLiteral("C%1").arg(random.bounded(100000), 6, 10, QLatin1Char('0')),
            QString::number(1 + random.bounded(50)),
            QString::number(random.bounded(100000) / 100.0, 'f', 2),
            words.at(random.bounded(6)) + QLatin1Char(' ') + words.at(random.bounded(6))};
}

const QStringList salesHeader{"id",       "date", "region", "product",
                              "customer", "qty",  "price",  "note"};
constexpr int SalesRows = 1000000;

Dataset salesDataset(int rows)
{
    Dataset d;
    d.setColumnCount(8);
    QRandomGenerator random(17);
    for (int r = 0; r < rows; ++r)
        d.appendRow(salesRow(r, random));
    d.setHeader(salesHeader);
    return d;
}

const Dataset &sales()
{
    static const Dataset data = salesDataset(SalesRows);
    return data;
}

// The same sales lines held as a reader leaves them: each column in compact segments of
// 131,072 rows (a file read in parts), never made into cells here.
const std::vector<std::vector<CompactColumn::Piece>> &compactSalesPieces()
{
    static const std::vector<std::vector<CompactColumn::Piece>> pieces = [] {
        constexpr int SegmentRows = 1 << 17;
        std::vector<std::vector<CompactColumn::Piece>> columns(size_t(salesHeader.size()));
        QRandomGenerator random(17);
        for (int from = 0; from < SalesRows; from += SegmentRows) {
            const int count = std::min(SegmentRows, SalesRows - from);
            std::vector<std::shared_ptr<CompactSegment>> segments;
            for (size_t c = 0; c < columns.size(); ++c)
                segments.push_back(std::make_shared<CompactSegment>());
            for (int r = from; r < from + count; ++r) {
                const QStringList row = salesRow(r, random);
                for (size_t c = 0; c < columns.size(); ++c) {
                    const QString &text = row.at(int(c));
                    segments[c]->append(text, TextTableBase::hashOf(text));
                }
            }
            for (size_t c = 0; c < columns.size(); ++c) {
                segments[c]->seal();
                columns[c].push_back(CompactColumn::Piece{segments[c], 0, count});
            }
        }
        return columns;
    }();
    return pieces;
}

// A dataset of fresh compact columns over the kept segments: no column's cells made yet.
Dataset compactSales()
{
    CompactColumns columns;
    for (const std::vector<CompactColumn::Piece> &pieces : compactSalesPieces())
        columns.append(std::make_shared<CompactColumn>(pieces));
    Dataset d;
    d.setCompactColumns(columns, SalesRows);
    d.setHeader(salesHeader);
    return d;
}

// The resident memory in kB (VmRSS), or its peak (VmHWM) since the last resetPeakMemory().
qint64 memoryKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

TextWriteOptions salesOptions(const Dataset &data)
{
    TextWriteOptions options;
    options.lineEnding = LineEndingUnix;
    for (int c = 0; c < data.columnCount(); ++c)
        options.jsonTypes.insert(c, c == 0 || c == 5 || c == 6 ? JsonNumber : JsonString);
    return options;
}

bool writeToNull(int format, const Dataset &data, const TextWriteOptions &options)
{
    QFile file(QStringLiteral("/dev/null"));
    file.open(QIODevice::WriteOnly);
    QTextStream stream(&file);
    return outputWriterFor(format)->write(stream, data, options, {}, nullptr, nullptr);
}

void BM_WriteFormat(benchmark::State &state)
{
    const int format = int(state.range(0));
    state.SetLabel(fileFormatName(format).toStdString());
    const Dataset &data = sales();
    const TextWriteOptions options = salesOptions(data);
    for (auto _ : state)
        benchmark::DoNotOptimize(writeToNull(format, data, options));
}
BENCHMARK(BM_WriteFormat)
    ->Arg(FormatDelimited)
    ->Arg(FormatJson)
    ->Arg(FormatXml)
    ->Arg(FormatYaml)
    ->Arg(FormatMarkdown)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same rows held in compact columns, as a reader leaves them, each iteration on fresh
// columns whose cells are not made. peakMB: the most memory the write added over what the
// dataset held before it.
void BM_WriteCompact(benchmark::State &state)
{
    const int format = int(state.range(0));
    state.SetLabel(fileFormatName(format).toStdString());
    compactSalesPieces();
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Dataset> data(new Dataset(compactSales()));
        const TextWriteOptions options = salesOptions(*data);
        // Memory freed by the last iteration goes back to the system first, or the write
        // would reuse it unseen.
        malloc_trim(0);
        const qint64 before = memoryKb("VmRSS:");
        resetPeakMemory();
        state.ResumeTiming();
        benchmark::DoNotOptimize(writeToNull(format, *data, options));
        state.PauseTiming();
        peakMb = std::max(peakMb, (memoryKb("VmHWM:") - before) / 1024.0);
        data.reset();
        state.ResumeTiming();
    }
    state.counters["peakMB"] = peakMb;
}
BENCHMARK(BM_WriteCompact)
    ->Arg(FormatDelimited)
    ->Arg(FormatHtml)
    ->Arg(FormatMarkdown)
    ->Arg(FormatPlainText)
    ->Arg(FormatYaml)
    ->Arg(FormatVCard)
    ->Arg(FormatJson)
    ->Arg(FormatXml)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// One CSV file per region (8 targets) in a scratch folder; with range 0, the whole dataset
// to one file by the same item, the base the many files are measured against.
void BM_WriteManyFiles(benchmark::State &state)
{
    const bool many = state.range(0) != 0;
    QTemporaryDir dir;
    Dataset data = sales();
    for (int r = 0; r < data.rowCount(); ++r)
        data.setCell(RowIndex(r), ColumnIndex(2),
                     dir.filePath(data.cell(RowIndex(r), ColumnIndex(2)) + QStringLiteral(".csv")));
    for (auto _ : state) {
        SceneFixture scene;
        auto *input = scene.add(new StubItem(QStringLiteral("sales"), true));
        input->setData(data);
        auto *output = scene.add(new OutputNode(FormatDelimited, QString(), QString(), QString()));
        if (many) {
            output->setSingleOrMulti(MultipleFiles);
            output->setFilesColumn(input->ref(2));
        } else {
            output->setPathAndSheet(dir.filePath(QStringLiteral("all.csv")), QString());
        }
        output->setConfirmMultiFile(false);
        scene.link(input, output);
        scene.runAll();
        benchmark::DoNotOptimize(output->writtenFiles().size());
    }
}
BENCHMARK(BM_WriteManyFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
