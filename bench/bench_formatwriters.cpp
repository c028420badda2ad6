// Writing the 1M-row sales dataset as CSV, JSON, XML, YAML and Markdown to /dev/null through
// the table of writers, and as one CSV file per region through an output item set to
// "Multiple files".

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

namespace
{

// Sales lines: id, date, region (8 of them), product, customer, qty, price and a note.
Dataset salesDataset(int rows)
{
    const QStringList regions{"North",   "South",   "East",  "West",
                              "Central", "Islands", "Coast", "Hills"};
    const QStringList words{"fast", "delivery", "gift", "wrap", "returned", "late"};
    Dataset d;
    d.setColumnCount(8);
    QRandomGenerator random(17);
    for (int r = 0; r < rows; ++r) {
        d.appendRow({QString::number(r + 1),
                     QStringLiteral("2023-%1-%2")
                         .arg(1 + random.bounded(12), 2, 10, QLatin1Char('0'))
                         .arg(1 + random.bounded(28), 2, 10, QLatin1Char('0')),
                     regions.at(random.bounded(regions.size())),
                     QStringLiteral("P%1").arg(random.bounded(2000), 4, 10, QLatin1Char('0')),
                     QStringLiteral("C%1").arg(random.bounded(100000), 6, 10, QLatin1Char('0')),
                     QString::number(1 + random.bounded(50)),
                     QString::number(random.bounded(100000) / 100.0, 'f', 2),
                     words.at(random.bounded(6)) + QLatin1Char(' ') + words.at(random.bounded(6))});
    }
    d.setHeader({"id", "date", "region", "product", "customer", "qty", "price", "note"});
    return d;
}

const Dataset &sales()
{
    static const Dataset data = salesDataset(1000000);
    return data;
}

void BM_WriteFormat(benchmark::State &state)
{
    const int format = int(state.range(0));
    state.SetLabel(fileFormatName(format).toStdString());
    const Dataset &data = sales();
    TextWriteOptions options;
    options.lineEnding = LineEndingUnix;
    for (int c = 0; c < data.columnCount(); ++c)
        options.jsonTypes.insert(c, c == 0 || c == 5 || c == 6 ? JsonNumber : JsonString);
    for (auto _ : state) {
        QFile file(QStringLiteral("/dev/null"));
        file.open(QIODevice::WriteOnly);
        QTextStream stream(&file);
        const bool ok = outputWriterFor(format)->write(stream, data, options, {}, nullptr, nullptr);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_WriteFormat)
    ->Arg(FormatDelimited)
    ->Arg(FormatJson)
    ->Arg(FormatXml)
    ->Arg(FormatYaml)
    ->Arg(FormatMarkdown)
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
