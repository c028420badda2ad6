// How often a run hands control to the event loop, and how soon Stop takes effect, on a large
// file: an input, a Sort and an output. The window repaints and sees Stop only when the run
// hands over, so the longest time between two turns of the event loop is the longest time the
// window stays frozen. Prints, for the first run (read, write), the sort run (sort, write), a
// sort that adds a rank, and a sort run stopped after 500 ms: the run time, the longest gap between
// event-loop turns, and the time from Stop to the end of the run; each gap longer than 200 ms is
// listed with its place on the monotonic clock. Run by hand, never by CTest.
//
// Usage: runresponsiveness [rows | file.csv]   (default: 2000000 generated rows; a CSV file
// with a header line whose first column is the sort key is read as it is)
//        runresponsiveness document.transform [alias=path ...]   (any document, its aliased
// items pointed at other files as with "-file": its whole run, its transforms and outputs
// run again, and that run stopped after 500 ms)

#include "chaindocument.h"
#include "data/dataset.h"
#include "data/largearray.h"
#include "document/batchsettings.h"
#include "document/commandlinerun.h"
#include "document/documentfile.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/runstate.h"
#include "graph/transformnode.h"
#include "keyedrows.h"
#include "transform/parameter.h"
#include "transform/records/sortcolumn.h"
#include "transform/transform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace
{

// The window should repaint at least this often during a run.
constexpr double GoalGapMs = 200;

struct RunFigures {
    double runMs = 0;
    double longestGapMs = 0;
    double stopToEndMs = -1;
    // The status message shown when the longest gap began (which item was working).
    QString longestGapDuring;
};

// Runs the changes of the scene with a 5 ms timer that records every turn of the event loop;
// with stopAfterMs >= 0 a timer presses Stop that long after the start.
RunFigures timedRun(GraphScene &scene, int stopAfterMs)
{
    RunFigures figures;
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    qint64 stopAt = -1;
    QString status;
    QString statusAtLastTurn;
    const QMetaObject::Connection statusConnection = QObject::connect(
        &scene, &GraphScene::showStatusBarMessage, [&](const QString &text) { status = text; });
    const auto turn = [&]() {
        const qint64 now = clock.nsecsElapsed();
        if ((now - lastTurn) / 1e6 > GoalGapMs) {
            // The gap's start and end on the monotonic clock, to find it in a profile
            // (perf record -k CLOCK_MONOTONIC, then perf report --time start,end).
            timespec monotonic;
            clock_gettime(CLOCK_MONOTONIC, &monotonic);
            const double end = monotonic.tv_sec + monotonic.tv_nsec / 1e9;
            std::printf("  gap of %.0f ms at %.0f ms, after \"%s\" (monotonic %.6f,%.6f)\n",
                        (now - lastTurn) / 1e6, lastTurn / 1e6, qPrintable(statusAtLastTurn),
                        end - (now - lastTurn) / 1e9, end);
        }
        if ((now - lastTurn) / 1e6 > figures.longestGapMs) {
            figures.longestGapMs = (now - lastTurn) / 1e6;
            figures.longestGapDuring = statusAtLastTurn;
        }
        lastTurn = now;
        statusAtLastTurn = status;
    };
    QTimer turns;
    turns.setInterval(5);
    QObject::connect(&turns, &QTimer::timeout, turn);
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [&]() {
        stopRequested = true;
        stopAt = clock.nsecsElapsed();
    });
    stopRequested = false;
    turns.start();
    if (stopAfterMs >= 0)
        stop.start(stopAfterMs);
    clock.start();
    scene.run(RunChanges, true);
    turn();
    QObject::disconnect(statusConnection);
    const qint64 end = clock.nsecsElapsed();
    figures.runMs = end / 1e6;
    if (stopAt >= 0)
        figures.stopToEndMs = (end - stopAt) / 1e6;
    stopRequested = false;
    return figures;
}

void print(const char *what, const RunFigures &figures)
{
    std::printf("%-28s run %8.0f ms, longest gap between event-loop turns %6.0f ms", what,
                figures.runMs, figures.longestGapMs);
    if (figures.stopToEndMs >= 0)
        std::printf(", Stop to end %6.0f ms", figures.stopToEndMs);
    std::printf(" (longest gap after \"%s\")\n", qPrintable(figures.longestGapDuring));
}

// A document of the user's, its aliased items pointed at the given files as the command line
// does: the whole run, then the same run stopped after 500 ms.
int runDocument(const QString &document, const QStringList &overrides)
{
    GraphScene scene;
    if (!loadBenchDocument(document, scene))
        return 1;
    for (const QString &text : overrides) {
        QString alias;
        QString value;
        QString error;
        bool inputChanged = false;
        if (!CommandLineRun::splitOverride(text, alias, value, error) ||
            !CommandLineRun::applyAliasOverride(&scene, alias, value, inputChanged, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("document: %s\n", qPrintable(document));
    print("read, transform, write:", timedRun(scene, -1));
    for (Node *node : scene.nodesOfType(TransformItemType, false))
        node->setStatus(StatusToDo, true);
    print("transform, write:", timedRun(scene, -1));
    for (Node *node : scene.nodesOfType(TransformItemType, false))
        node->setStatus(StatusToDo, true);
    print("same, Stop after 500 ms:", timedRun(scene, 500));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Mid-sized blocks kept in the heap, as the program keeps them.
    keepMidSizedBlocksInHeap();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argument.endsWith(QLatin1String(".transform"))) {
        QStringList overrides;
        for (int i = 2; i < argc; ++i)
            overrides << QString::fromLocal8Bit(argv[i]);
        return runDocument(argument, overrides);
    }
    const bool givenFile = !argument.isEmpty() && QFileInfo(argument).isFile();
    const int rows = givenFile || argument.isEmpty() ? 2000000 : argument.toInt();
    QTemporaryDir dir;
    const QString input = givenFile ? QFileInfo(argument).absoluteFilePath()
                                    : dir.filePath(QStringLiteral("rows.csv"));
    const QString document = dir.filePath(QStringLiteral("sort.transform"));
    if (!dir.isValid() || (!givenFile && !writeKeyedRows(input, rows)))
        return 1;
    {
        QFile file(document);
        const QByteArray bytes = chainDocument(1, input, dir.filePath(QStringLiteral("out.csv")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    GraphScene scene;
    if (!loadBenchDocument(document, scene))
        return 1;
    std::printf("input: %s\n",
                givenFile ? qPrintable(input) : qPrintable(QString::number(rows) + " rows"));
    print("read, unsorted, write:", timedRun(scene, -1));

    // Sort by the first column from now on.
    const QList<Node *> transforms = scene.nodesOfType(TransformItemType, false);
    const QList<Node *> inputs = scene.nodesOfType(InputItemType, false);
    if (transforms.isEmpty() || inputs.isEmpty())
        return 1;
    auto *sort = static_cast<TransformNode *>(transforms.first());
    SortColumn key;
    key.column = inputs.first()->dataset()->columnRef(ColumnIndex(0));
    sort->transform()->parameter(QStringLiteral("Columns"))->setValue(sortColumnsToVariant({key}));

    sort->setStatus(StatusToDo, true);
    print("sort, write:", timedRun(scene, -1));
    sort->transform()->parameter(QStringLiteral("Rank_Add"))->setValue(true);
    sort->setStatus(StatusToDo, true);
    print("sort, add rank, write:", timedRun(scene, -1));
    sort->transform()->parameter(QStringLiteral("Rank_Add"))->setValue(false);
    sort->setStatus(StatusToDo, true);
    print("sort, Stop after 500 ms:", timedRun(scene, 500));
    return 0;
}
