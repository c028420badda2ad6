// Times of the comparison and exploration dialogs, run by hand on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen comparisons bench/data/sales_1m.csv
// Compares the file with a copy in reverse row order without every tenth row (by row, and
// by the id key with sort by key), switches the Compare Data dialog's show filter, counts
// the customer keys of the file against the copy and runs an exact duplicate search on
// region and product. Prints wall and CPU times and the resident memory after each step.
#include "data/dataset.h"
#include "data/datasetcomparison.h"
#include "data/enumerationsio.h"
#include "views/comparedatasetsdialog.h"
#include "views/datatablemodel.h"
#include "views/datatableview.h"
#include "views/exploreduplicatesdialog.h"
#include "views/explorekeysdialog.h"
#include "widgets/multiplecolumnswidget.h"

#include "support/scratchsettings.h"
#include "support/stubitem.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTableWidget>
#include <QTextStream>
#include <QToolButton>

#include <cstdio>
#include <ctime>

namespace
{

// CPU time at the last restart(), in ms; report() subtracts it, so each printed figure covers one
// step only.
double cpuStart = 0;

// std::clock() adds up the processor time of all threads of the process, so a step that runs in
// parallel can show more CPU than wall time.
double cpuMilliseconds()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

// Resident memory as the kernel reports it in kB, or -1 when the status file can't be opened or
// has no such line.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The prefix is six characters long, so mid(6) leaves the padded value: "VmRSS:   20480
        // kB" becomes "20480 kB", and its first part gives 20480.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    // Only counts: the base class's result is passed on, so the watched widget still gets the
    // event and paints.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

void restart(QElapsedTimer &timer)
{
    timer.restart();
    cpuStart = cpuMilliseconds();
}

// Prints the time since the last restart(), so call it straight after the step. A residentKb() of
// -1 shows as 0 MB, as the integer division by 1024 drops it.
void report(const char *what, const QElapsedTimer &timer, const QString &extra = QString())
{
    std::printf("%-48s %9.1f ms wall %9.1f ms cpu %8ld MB rss  %s\n", what,
                timer.nsecsElapsed() / 1e6, cpuMilliseconds() - cpuStart, residentKb() / 1024,
                qPrintable(extra));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: comparisons FILE.csv\n");
        return 2;
    }
    ScratchSettings scratch;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    // Declared outside the block so that it outlives the stream and the dataset read from it,
    // which both end with the block.
    Dataset data;
    {
        QTextStream stream(&file);
        Dataset read(stream, QLatin1Char(','));
        read.setHasHeader(true);
        data = read;
    }
    // The copy: reverse order, every tenth row left out (cells shared with the file's).
    Dataset copy;
    copy.setColumnCount(data.columnCount());
    copy.setHeader(data.headerNames());
    // Rows 0, 10, 20 and so on are skipped: of 25 rows the copy gets 24 to 21, 19 to 11 and 9 to
    // 1, 22 in all.
    for (int r = data.rowCount() - 1; r >= 0; --r) {
        if (r % 10 != 0)
            copy.appendRowOfSharedCells(data.row(RowIndex(r)), true);
    }
    std::printf("%d rows x %d columns; copy %d rows; %ld MB rss\n", data.rowCount(),
                data.columnCount(), copy.rowCount(), residentKb() / 1024);

    QElapsedTimer timer;
    // QElapsedTimer must be started once before restart() may be called on it.
    timer.start();
    {
        restart(timer);
        DatasetComparison byRow = compareDatasets(data, copy, DatasetComparisonOptions());
        report("compare by row", timer, QStringLiteral("%1 rows differ").arg(byRow.rowDifferences));
    }
    {
        DatasetComparisonOptions options;
        options.byKey = true;
        options.leftKey = 1;
        options.rightKey = 1;
        options.sortByKey = true;
        restart(timer);
        DatasetComparison byKey = compareDatasets(data, copy, options);
        report("compare by key, sorted", timer,
               QStringLiteral("%1 rows differ").arg(byKey.rowDifferences));
    }

    StubItem left(data);
    left.setPos(0, 0);
    left.setStatus(StatusDone, false);
    StubItem right(copy);
    right.setPos(100, 0);
    right.setStatus(StatusDone, false);
    scratch.settings().setCompareDataByIndex(1);
    scratch.settings().setCompareDataSortByKey(true);
    {
        // This step takes in building the dialog as well as choosing the left key; the right key
        // is timed on its own below.
        restart(timer);
        CompareDatasetsDialog dialog(nullptr, {&left, &right});
        dialog.leftKeyComboBox()->setCurrentIndex(1);
        report("dialog: open, left key chosen", timer);
        restart(timer);
        dialog.rightKeyComboBox()->setCurrentIndex(1);
        report(
            "dialog: key alignment with sort", timer,
            QStringLiteral("%1 rows shown").arg(dialog.leftView()->dataTableModel()->rowCount()));
        // Shown and painted before the counter is installed, so that the first paint counts
        // neither as a repaint nor in the time of the filter switch.
        dialog.show();
        app.processEvents();
        PaintCounter counter;
        // An item view paints on its viewport, so the filter goes there and not on the view
        // itself.
        dialog.leftView()->viewport()->installEventFilter(&counter);
        restart(timer);
        dialog.showComboBox()->setCurrentIndex(2);
        // Updates are queued as paint events; handling them before report() puts the repainting
        // into the measured time and the count.
        app.processEvents();
        report("dialog: show only differences", timer,
               QStringLiteral("%1 rows shown, %2 repaint(s)")
                   .arg(dialog.leftView()->dataTableModel()->rowCount())
                   .arg(counter.paints));
        // Starts again from zero, so that the next figure leaves out the repaints of the previous
        // switch.
        counter.paints = 0;
        restart(timer);
        dialog.showComboBox()->setCurrentIndex(0);
        app.processEvents();
        report("dialog: show all", timer, QStringLiteral("%1 repaint(s)").arg(counter.paints));
    }
    {
        restart(timer);
        ExploreKeysDialog keys(nullptr, &left, 5, &right, 5, true);
        report("explore keys (customer)", timer,
               QStringLiteral("%1 keys listed").arg(keys.keysTable()->rowCount()));
    }
    {
        // Built before the timer restarts, so only the search is measured, unlike the keys dialog
        // above, whose construction is the timed step.
        ExploreDuplicatesDialog duplicates(nullptr, data, {ColumnNumber(3), ColumnNumber(4)}, 100,
                                           true, false, false);
        restart(timer);
        // click() runs the connected slots before it returns, so no event loop is needed to start
        // the search.
        duplicates.runButton()->click();
        report("explore duplicates, exact (region, product)", timer,
               QStringLiteral("%1 rows").arg(duplicates.workingDataset().rowCount()));
    }
    return 0;
}
