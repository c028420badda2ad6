// Times of the data table on a large file, run by hand on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen datatable bench/data/sales_1m.csv
// Paints are forced with grab(). Prints the time of opening the table (model, refresh, column
// fitting, first paint), a jump to the last row and page steps with their repaints, the row filter,
// the selection summary of a whole column, and the resident memory before and after showing the
// table.
#include "data/dataset.h"
#include "views/datatablemodel.h"
#include "views/datatableview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTextStream>

#include <cstdio>

namespace
{

// Resident anonymous memory in MB from /proc/self/status; -1 when unreadable.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

void report(const char *what, const QElapsedTimer &timer)
{
    std::printf("%-40s %8.1f ms\n", what, timer.nsecsElapsed() / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: datatable FILE.csv\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    QTextStream stream(&file);
    Dataset data(stream, QLatin1Char(','));
    data.setHasHeader(true);
    std::printf("%d rows x %d columns\n", data.rowCount(), data.columnCount());

    const double before = residentMegabytes();
    DataTableView view(nullptr, true);
    view.resize(1000, 700);
    QElapsedTimer timer;
    timer.start();
    view.setDataset(&data, nullptr, nullptr);
    view.show();
    view.refresh();
    view.viewport()->grab();
    report("open (model, refresh, fitting, paint)", timer);
    const double after = residentMegabytes();

    timer.restart();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.viewport()->grab();
    report("jump to last row with repaint", timer);
    timer.restart();
    const int steps = 20;
    for (int i = 0; i < steps; ++i) {
        view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        view.viewport()->grab();
    }
    std::printf("%-40s %8.1f ms\n", "page step with repaint (each)",
                timer.nsecsElapsed() / 1e6 / steps);

    view.selectColumn(3);
    timer.restart();
    const QString summary = view.selectionSummary();
    report("selection summary of a whole column", timer);
    std::printf("  summary: '%s'\n", qPrintable(summary));
    view.clearSelection();
    view.setCurrentIndex(view.model()->index(0, 0));
    view.selectionModel()->select(
        QItemSelection(view.model()->index(0, 6), view.model()->index(99999, 6)),
        QItemSelectionModel::ClearAndSelect);
    timer.restart();
    const QString partial = view.selectionSummary();
    report("selection summary of 100,000 cells", timer);
    std::printf("  summary: '%s'\n", qPrintable(partial));

    timer.restart();
    view.applyFilter(QStringLiteral("P0332"), 1);
    view.viewport()->grab();
    report("row filter with repaint", timer);
    timer.restart();
    view.clearFilter();
    view.viewport()->grab();
    report("clearing the row filter", timer);

    std::printf("%-40s %8.1f MB\n", "memory growth of showing the table", after - before);
    return 0;
}
