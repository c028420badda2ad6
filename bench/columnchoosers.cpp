// Times of the column choosers, run by hand on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen columnchoosers bench/data/sales_1m.csv
// Prints the time of every "Select Columns" criterion on the file (each at its worst: match
// texts that no cell equals, so the walks read every cell unless a column fails early), then
// of filling the multiple column chooser with a generated 10,000-column dataset, of one
// filter keystroke over it and of select all.
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "editors/multiplecolumnsselectdialog.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/multiplecolumnswidget.h"

#include "support/scratchsettings.h"
#include "support/stubitem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <ctime>

namespace
{

double cpuMilliseconds()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

double cpuStart = 0;

void restart(QElapsedTimer &timer)
{
    timer.restart();
    cpuStart = cpuMilliseconds();
}

void report(const QString &what, const QElapsedTimer &timer, int found = -1)
{
    std::printf("%-52s %8.1f ms wall %8.1f ms cpu", qPrintable(what), timer.nsecsElapsed() / 1e6,
                cpuMilliseconds() - cpuStart);
    if (found >= 0)
        std::printf("  (%d columns)", found);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: columnchoosers FILE.csv\n");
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

    using D = MultipleColumnsSelectDialog;
    QElapsedTimer timer;
    timer.start();
    for (int code = 0; code < D::CriterionCount; ++code) {
        // Texts found in no cell and no name: the walks run to their ends.
        const QString text = code == D::NameMatchesRegex || code == D::NameDoesNotMatchRegex ||
                                     code == D::AllValuesMatchRegex ||
                                     code == D::AnyValueMatchesRegex ||
                                     code == D::NoValueMatchesRegex
                                 ? QStringLiteral("^zz[0-9]+$")
                                 : QStringLiteral("zzzz");
        for (bool caseSensitive : {true, false}) {
            restart(timer);
            const QList<ColumnIndex> found = D::evaluateCriterion(data, code, text, caseSensitive);
            report(QStringLiteral("criterion %1 %2%3")
                       .arg(code)
                       .arg(D::criterionText(code))
                       .arg(caseSensitive ? QString() : QStringLiteral(", any case")),
                   timer, found.size());
        }
    }

    // A dataset of 10,000 columns and 3 rows.
    Dataset wide;
    const int columns = 10000;
    wide.setColumnCount(columns);
    QStringList header;
    for (int c = 0; c < columns; ++c)
        header << QStringLiteral("column %1").arg(c + 1);
    for (int r = 0; r < 3; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QString::number(r * columns + c);
        wide.appendRow(row);
    }
    wide.setHeader(header);
    StubItem item(wide);
    item.setStatus(StatusDone, false);

    MultipleColumnsWidget chooser;
    chooser.resize(400, 700);
    chooser.show();
    QCoreApplication::processEvents();
    restart(timer);
    chooser.setColumns(item.columnNames(), item.columnValuesText(3, 20), {});
    QCoreApplication::processEvents();
    report(QStringLiteral("fill chooser with 10,000 columns"), timer);
    restart(timer);
    chooser.filterEdit()->setText(QStringLiteral("9"));
    chooser.filterEdit()->flush();
    QCoreApplication::processEvents();
    report(QStringLiteral("filter keystroke over 10,000 columns"), timer);
    restart(timer);
    chooser.onSelectAll();
    QCoreApplication::processEvents();
    report(QStringLiteral("select all (filtered)"), timer);
    chooser.filterEdit()->setText(QString());
    chooser.filterEdit()->flush();
    restart(timer);
    chooser.onSelectAll();
    QCoreApplication::processEvents();
    report(QStringLiteral("select all over 10,000 columns"), timer);
    return 0;
}
