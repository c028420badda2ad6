// Times loading and running a document that is one long chain: an input, N transforms that
// change nothing (a Sort without sort columns) and an output. Loading and running should
// both grow linearly with N, also with every item at one position (--stacked) and with the
// input file missing (--no-input). Prints one line per size with the peak memory; run by
// hand, never by CTest. With --commands it then times the canvas commands on the whole chain
// selected (finding the branch root, counting the column options at risk, Duplicate Branch,
// Disconnect, Delete), each on a fresh load, which should grow linearly too.
//
// With --filter the transforms are Filters with one term each (a text column after "a",
// text, which every row passes) over an input of 244 rows: each item then reads a column it
// did not change, whose date format is guessed for the comparison (a column of texts tries
// every format), and the time should still grow linearly with N.
//
// Usage: chaingraph [--stacked] [--no-input] [--commands] [--filter] [N ...]
//        (default: 2500 10000 20000)

#include "app/settings.h"
#include "chaindocument.h"
#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "graph/graphscene.h"
#include "graph/node.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The peak resident memory of the process so far.
double peakMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Seconds each canvas command takes on the whole chain of the document selected.
void timeCommands(const QList<int> &sizes, const QString &documentPattern)
{
    std::printf("\n%8s %10s %10s %10s %10s %10s\n", "items", "root s", "at risk s", "dup s",
                "disconn s", "delete s");
    for (int count : sizes) {
        const QString document = documentPattern.arg(count);
        double seconds[5] = {};
        for (int command = 0; command < 5; ++command) {
            GraphScene scene;
            if (!loadBenchDocument(document, scene))
                return;
            scene.selectAll();
            QElapsedTimer clock;
            clock.start();
            switch (command) {
            case 0:
                scene.branchRoot();
                break;
            case 1:
                scene.columnOptionsAtRisk(true);
                break;
            case 2:
                scene.onDuplicateBranch();
                break;
            case 3:
                scene.disconnectSelected(2);
                break;
            default:
                scene.deleteSelected();
                break;
            }
            seconds[command] = clock.nsecsElapsed() / 1e9;
        }
        std::printf("%8d %10.3f %10.3f %10.3f %10.3f %10.3f\n", count + 2, seconds[0], seconds[1],
                    seconds[2], seconds[3], seconds[4]);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    bool stacked = false;
    bool noInput = false;
    bool commands = false;
    bool filter = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--stacked"))
            stacked = true;
        else if (argument == QLatin1String("--no-input"))
            noInput = true;
        else if (argument == QLatin1String("--commands"))
            commands = true;
        else if (argument == QLatin1String("--filter"))
            filter = true;
        else
            sizes << argument.toInt();
    }
    if (sizes.isEmpty())
        sizes = {2500, 10000, 20000};

    QByteArray rows = "name,age\nAda,36\nBob,41\nCy,29\n";
    // Keeps rows whose second column (a name) comes after "a": all of them.
    QString filterTerm;
    if (filter) {
        rows = "date,name,amount\n";
        for (int r = 0; r < 244; ++r) {
            rows += QDate(2020, 1, 1).addDays(r * 3).toString(Qt::ISODate).toLatin1() + ",name" +
                    QByteArray::number(r) + "," + QByteArray::number(r * 7 % 100) + "\n";
        }
        const QChar separator(0x1F);
        filterTerm = QStringList{"1", "0", "2", "4", "a"}.join(separator);
    }
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.csv"));
    if (!dir.isValid() || (!noInput && !writeFile(input, rows)))
        return 1;
    // Settings as the program has them (the date formats the transforms guess with among them).
    Settings store(dir.filePath(QStringLiteral("quarrow.ini")));
    setStandaloneSettings(&store);

    std::printf("%8s %10s %10s %8s %10s\n", "items", "load s", "run s", "done", "peak MB");
    for (int count : sizes) {
        const QString document = dir.filePath(QStringLiteral("chain%1.transform").arg(count));
        if (!writeFile(document,
                       chainDocument(count, input, dir.filePath(QStringLiteral("out.csv")), stacked,
                                     filterTerm))) {
            return 1;
        }
        GraphScene scene;
        QElapsedTimer clock;
        clock.start();
        if (!loadBenchDocument(document, scene))
            return 1;
        const double loadSeconds = clock.nsecsElapsed() / 1e9;
        clock.restart();
        scene.run(RunChanges, true);
        const double runSeconds = clock.nsecsElapsed() / 1e9;
        std::printf("%8d %10.3f %10.3f %8d %10.0f\n", count + 2, loadSeconds, runSeconds,
                    scene.nodesWithStatus(StatusDone, false).size(), peakMB());
        std::fflush(stdout);
    }
    if (commands)
        timeCommands(sizes, dir.filePath(QStringLiteral("chain%1.transform")));
    setStandaloneSettings(nullptr);
    return 0;
}
