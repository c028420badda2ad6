// The 1,000,000 sales rows of bench/gen written as an .xlsx sheet and read back by an input
// item, beside the CSV write and read of the same rows, and their first 65,536 rows as an
// .xls sheet: time and peak memory. Run bench/gen first; the
// files are taken from bench/data (or QUARROW_BENCH_DATA, when set).
//
// With "--edit add|overwrite|append WORKBOOK" the program instead does one edit of a copy of
// the workbook (the .xlsx the benchmarks write, a sheet "Sales" of the 1,000,000 rows) and
// exits: the rows written as a new sheet, or over the rows of "Sales", or their first 40,000
// appended below them. bench/excel-edit-pair times
// the two as whole processes, paired and interleaved.
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "data/largearray.h"
#include "input/excelworkbook.h"
#include "input/inputnode.h"
#include "output/delimitedwriter.h"

#include "processstatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

QString csvFile()
{
    const QString dir = qEnvironmentVariableIsSet("QUARROW_BENCH_DATA")
                            ? qEnvironmentVariable("QUARROW_BENCH_DATA")
                            : QStringLiteral(QUARROW_BENCH_DATA_DIR);
    return QDir(dir).filePath(QStringLiteral("sales_1m.csv"));
}

// The files written, in a folder of their own; in QUARROW_BENCH_SCRATCH when set, so that they
// stay for later runs (a read alone, under a profiler).
QString scratchFile(const QString &name)
{
    static QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("QUARROW_BENCH_SCRATCH"))
        return QDir(qEnvironmentVariable("QUARROW_BENCH_SCRATCH")).filePath(name);
    return dir.filePath(name);
}

QString xlsxFile()
{
    return scratchFile(QStringLiteral("sales_1m.xlsx"));
}
QString xlsFile()
{
    return scratchFile(QStringLiteral("sales_64k.xls"));
}
QString csvOutFile()
{
    return scratchFile(QStringLiteral("sales_1m.csv"));
}

// The CSV rows read once for the writers.
const Dataset *salesData()
{
    static std::unique_ptr<InputNode> input;
    if (!input) {
        input = std::make_unique<InputNode>(FormatDelimited, csvFile(), QString(), QString());
        input->setHeader(true);
        input->process(false, false);
    }
    return input->dataset();
}

// Reads a file through an input item: time, and peak memory above the start.
void readWith(benchmark::State &state, int format, const QString &path)
{
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("run bench/gen (and BM_XlsxWrite) first");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto node = std::make_unique<InputNode>(format, path, QString(), QString());
        node->setHeader(true);
        const double before = statusBytes("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        node->process(false, false);
        state.PauseTiming();
        peak = std::max(peak, statusBytes("VmHWM:") - before);
        state.counters["rows"] = node->rowCount();
        node.reset();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
}

void BM_CsvRead(benchmark::State &state)
{
    readWith(state, FormatDelimited, csvFile());
}

void BM_CsvWrite(benchmark::State &state)
{
    if (!QFileInfo::exists(csvFile())) {
        state.SkipWithError("run bench/gen first");
        return;
    }
    const Dataset &data = *salesData();
    for (auto _ : state) {
        QFile file(csvOutFile());
        file.open(QIODevice::WriteOnly);
        QTextStream stream(&file);
        const bool ok =
            writeDelimited(stream, data, false, QStringLiteral("UTF-8"), DelimiterComma, QChar(),
                           OutputQuotingAsNeeded, LineEndingUnix, true, nullptr, nullptr);
        stream.flush();
        if (!ok)
            state.SkipWithError("the CSV write failed");
    }
    state.counters["file_MB"] = double(QFileInfo(csvOutFile()).size()) / 1e6;
}

void writeExcel(benchmark::State &state, int format, const QString &path, int rows)
{
    if (!QFileInfo::exists(csvFile())) {
        state.SkipWithError("run bench/gen first");
        return;
    }
    Dataset part;
    const Dataset *data = salesData();
    if (rows < data->rowCount()) {
        part.setColumnCount(data->columnCount());
        part.setHeader(data->columnNames());
        for (int r = 0; r < rows; ++r)
            part.appendRow(data->row(RowIndex(r)));
        data = &part;
    }
    QMap<int, ExcelFormat> formats;
    for (int c = 0; c < data->columnCount(); ++c)
        formats.insert(c, ExcelText);
    ExcelSheetWriteOptions write;
    write.fileType = format;
    write.path = path;
    write.sheet = QStringLiteral("Sales");
    write.formats = formats;
    for (auto _ : state) {
        QString error;
        if (!writeExcelSheet(write, *data, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}

void BM_XlsxWrite(benchmark::State &state)
{
    writeExcel(state, FormatExcelXlsx, xlsxFile(), 1000000);
}

// 65,535 data rows and the header: the most an .xls sheet holds.
void BM_XlsWrite(benchmark::State &state)
{
    writeExcel(state, FormatExcelXls, xlsFile(), 65535);
}

void BM_XlsRead(benchmark::State &state)
{
    readWith(state, FormatExcelXls, xlsFile());
}

void BM_XlsxRead(benchmark::State &state)
{
    readWith(state, FormatExcelXlsx, xlsxFile());
}

BENCHMARK(BM_CsvRead)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CsvWrite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_XlsxWrite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_XlsxRead)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_XlsWrite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_XlsRead)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// One edit of a copy of the workbook: the sales rows added as a new sheet, written over the
// rows of its sheet "Sales", or 40,000 of them appended to it. 0 on success.
int editOnce(const QString &mode, const QString &workbook)
{
    if (!QFileInfo::exists(csvFile()) || !QFileInfo::exists(workbook)) {
        QTextStream(stderr) << "run bench/gen and BM_XlsxWrite (QUARROW_BENCH_SCRATCH) first\n";
        return 2;
    }
    const QString copy = scratchFile(QStringLiteral("edited.xlsx"));
    QFile::remove(copy);
    if (!QFile::copy(workbook, copy))
        return 2;
    const Dataset *sales = salesData();
    const bool add = mode == QLatin1String("add");
    const bool append = mode == QLatin1String("append");
    // An append adds the first 40,000 rows below the 1,000,000 of "Sales" (all of them would
    // pass the sheet's row limit).
    Dataset part;
    if (append) {
        part.setColumnCount(sales->columnCount());
        part.setHeader(sales->columnNames());
        for (int r = 0; r < 40000; ++r)
            part.appendRow(sales->row(RowIndex(r)));
    }
    const Dataset &data = append ? part : *sales;
    QMap<int, ExcelFormat> formats;
    for (int c = 0; c < data.columnCount(); ++c)
        formats.insert(c, ExcelText);
    QString error;
    ExcelSheetWriteOptions write;
    write.fileType = FormatExcelXlsx;
    write.path = copy;
    write.sheet = add ? QStringLiteral("Added") : QStringLiteral("Sales");
    write.useExisting = true;
    write.append = append;
    write.writeHeader = !append;
    write.formats = formats;
    const bool ok = writeExcelSheet(write, data, &error);
    QFile::remove(copy);
    if (!ok) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    // Mid-sized blocks kept in the heap, as the program keeps them.
    keepMidSizedBlocksInHeap();
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--edit")
        return editOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
