// Times one undo step (a scene copy and the comparison with it) on a 50-item scene whose
// items hold a large dataset: an input, 48 Sort transforms that change nothing, an output.
// A copy must share no dataset, so memory hardly grows while ten copies are held. Prints
// the time per step and the memory growth; run by hand, never by CTest.
//
// Usage: undostep [rows | file.csv]   (default: 1000000 generated rows; a CSV file with a
// header line, such as bench/data/sales_1m.csv, is read as it is)

#include "app/memoryusage.h"
#include "chaindocument.h"
#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "graph/graphscene.h"
#include "graph/node.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{

const int Transforms = 48;
const int Steps = 10;

bool writeSales(const QString &path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk = "date,region,product,units,price\n";
    for (int i = 0; i < rows; ++i) {
        chunk += QByteArray("2024-") + QByteArray::number(1 + i % 12) + "-" +
                 QByteArray::number(1 + i % 28) + ",region" + QByteArray::number(i % 7) +
                 ",product" + QByteArray::number(i % 101) + "," + QByteArray::number(i % 50) + "," +
                 QByteArray::number(i % 997) + ".5\n";
        if (chunk.size() > (1 << 20)) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return file.write(chunk) == chunk.size();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool givenFile = !argument.isEmpty() && QFileInfo(argument).isFile();
    const int rows = givenFile || argument.isEmpty() ? 1000000 : argument.toInt();
    QTemporaryDir dir;
    const QString input = givenFile ? QFileInfo(argument).absoluteFilePath()
                                    : dir.filePath(QStringLiteral("sales.csv"));
    const QString document = dir.filePath(QStringLiteral("undo.transform"));
    if (!dir.isValid() || (!givenFile && !writeSales(input, rows)) ||
        !QFile(document).open(QIODevice::WriteOnly)) {
        return 1;
    }
    {
        QFile file(document);
        const QByteArray bytes =
            chainDocument(Transforms, input, dir.filePath(QStringLiteral("out.csv")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    GraphScene scene;
    if (!loadBenchDocument(document, scene))
        return 1;
    scene.run(RunChanges, true);
    const double before = processMemoryUsageGB();
    std::vector<std::unique_ptr<GraphScene>> held;
    QElapsedTimer clock;
    clock.start();
    bool allSame = true;
    for (int i = 0; i < Steps; ++i) {
        held.emplace_back(scene.clone());
        allSame = GraphScene::sameItems(&scene, held.back().get()) && allSame;
    }
    const double msPerStep = clock.nsecsElapsed() / 1e6 / Steps;
    const double after = processMemoryUsageGB();
    std::printf("items %d, input %s, done %d\n", int(scene.nodes(false).size()),
                givenFile ? qPrintable(input) : qPrintable(QString::number(rows) + " rows"),
                int(scene.nodesWithStatus(StatusDone, false).size()));
    std::printf("undo step (clone + compare): %.3f ms; %d copies held: +%.1f MB%s\n", msPerStep,
                Steps, (after - before) * 1024.0, allSame ? "" : " (differed!)");
    return 0;
}
