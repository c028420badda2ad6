// Times of the Characters tab and the Column Values dialog on a large file, run by hand on
// the offscreen platform:
//   QT_QPA_PLATFORM=offscreen columnvalues bench/data/sales_1m.csv
// Prints the time of refreshing a hidden Characters tab (it must not count), of filling it
// over all rows when shown, of Column Values on one column over all rows without and with
// statistics and dates, and of the rows behind a value that is outside the duplicates map
// (a value seen once among 1,000 sampled rows, looked up in every row).
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "views/charswidget.h"
#include "views/colfrequenciesdialog.h"
#include "views/datatablemodel.h"
#include "views/drilldowndialog.h"
#include "widgets/samplingcombobox.h"
#include "widgets/singlecolumnfilteredwidget.h"

#include "support/scratchsettings.h"
#include "support/stubitem.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>

#include <cstdio>
#include <ctime>

namespace
{

// Processor time of this process in ms: on a busy machine it says more than the wall clock.
double cpuMilliseconds()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

double cpuStart = 0;

void report(const char *what, const QElapsedTimer &timer)
{
    std::printf("%-52s %8.1f ms wall %8.1f ms cpu\n", what, timer.nsecsElapsed() / 1e6,
                cpuMilliseconds() - cpuStart);
}

void restart(QElapsedTimer &timer)
{
    timer.restart();
    cpuStart = cpuMilliseconds();
}

// The index of a column by name; 0 when absent.
int columnIndex(const Dataset &data, const QString &name)
{
    const int index = data.columnNames().indexOf(name);
    return index < 0 ? 0 : index;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: columnvalues FILE.csv\n");
        return 2;
    }
    ScratchSettings scratch;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    Dataset data;
    {
        QTextStream stream(&file);
        Dataset read(stream, QLatin1Char(','));
        read.setHasHeader(true);
        data = read;
    }
    std::printf("%d rows x %d columns\n", data.rowCount(), data.columnCount());
    StubItem item(data);
    item.setStatus(StatusDone, false);
    const Dataset &shown = *item.dataset();

    // Characters tab: hidden refreshes, then shown over all rows.
    QTabWidget tabs;
    tabs.resize(1200, 700);
    tabs.addTab(new QWidget, QStringLiteral("Data"));
    auto *chars = new CharsWidget(nullptr, &item);
    tabs.addTab(chars, QStringLiteral("Characters"));
    tabs.show();
    QElapsedTimer timer;
    timer.start();
    cpuStart = cpuMilliseconds();
    for (int i = 0; i < 100; ++i)
        chars->setNeedsUpdate(true);
    report("characters tab: 100 refreshes while hidden", timer);
    std::printf("%-52s %8d\n", "  fills while hidden", chars->fillCount());
    scratch.settings().setCachedValue(QStringLiteral("sample_combo_index"), 99);
    restart(timer);
    tabs.setCurrentIndex(1);
    chars->table()->viewport()->grab();
    report("characters tab: shown, all rows", timer);
    std::printf("%-52s %8s\n", "  sample", qPrintable(chars->samplesComboBox()->currentText()));

    // Column Values over all rows.
    DataTableModel model(nullptr, &shown, nullptr, nullptr);
    const int region = columnIndex(shown, QStringLiteral("region"));
    const int price = columnIndex(shown, QStringLiteral("price"));
    const int date = columnIndex(shown, QStringLiteral("date"));
    const int id = columnIndex(shown, QStringLiteral("id"));
    restart(timer);
    {
        ColFrequenciesDialog dialog(nullptr, &model, ColumnIndex(region));
        report("column values: open on 'region', all rows", timer);
        dialog.columnChooser()->setCurrentIndex(price);
        restart(timer);
        dialog.columnChooser()->setCurrentIndex(date);
        report("column values: 'date', all rows, no stats/dates", timer);
        restart(timer);
        dialog.includeStatsCheckBox()->setChecked(true);
        report("column values: 'date' + statistics", timer);
        restart(timer);
        dialog.includeDatesCheckBox()->setChecked(true);
        report("column values: 'date' + statistics + dates", timer);
        restart(timer);
        dialog.columnChooser()->setCurrentIndex(price);
        report("column values: 'price' + statistics + dates", timer);
    }

    // Drill-down from a value outside the duplicates map: 1,000 sampled rows of unique ids.
    scratch.settings().setCachedValue(QStringLiteral("sample_combo_index"), 0);
    {
        ColFrequenciesDialog dialog(nullptr, &model, ColumnIndex(id));
        QList<RowIndex> rows;
        restart(timer);
        dialog.frequencyRowRows(0, &rows);
        DrilldownDialog drilldown(nullptr, &shown, rows);
        report("drill-down: value outside the duplicates map", timer);
        std::printf("%-52s %8d\n", "  rows found", int(rows.size()));
    }
    return 0;
}
