// Memory the window holds after a large document was replaced by a small one: opens a
// document whose input has many rows, runs it, opens the bundled 6-row example and runs it,
// and prints the process memory (anonymous resident plus swap) after each step. Run by hand,
// never by CTest.
//
// Usage: documentmemory [rows | file.csv]   (default: 2000000 generated rows)

#include "app/application.h"
#include "app/memoryusage.h"
#include "app/settings.h"
#include "chaindocument.h"
#include "data/largearray.h"
#include "graph/graphscene.h"
#include "keyedrows.h"
#include "mainwindow/documentcontroller.h"
#include "mainwindow/mainwindow.h"
#include "transforms/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

void report(const char *step)
{
    std::printf("%-44s %8.1f MB\n", step, processMemoryUsageGB() * 1024.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Mid-sized blocks kept in the heap, as the program keeps them.
    keepMidSizedBlocksInHeap();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir appFolder;
    {
        QFile ini(QDir(appFolder.path()).filePath(QStringLiteral("quarrow.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
    }
    Application app(argc, argv, appFolder.path());
    app.setTransformCatalog(makeTransformRegistry());
    settings()->setCachedValue(QStringLiteral("show_getting_started"), false);
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool givenFile = !argument.isEmpty() && QFileInfo(argument).isFile();
    const int rows = givenFile || argument.isEmpty() ? 2000000 : argument.toInt();
    QTemporaryDir dir;
    const QString input = givenFile ? QFileInfo(argument).absoluteFilePath()
                                    : dir.filePath(QStringLiteral("rows.csv"));
    const QString big = dir.filePath(QStringLiteral("big.transform"));
    if (!dir.isValid() || (!givenFile && !writeKeyedRows(input, rows)))
        return 1;
    {
        QFile file(big);
        const QByteArray bytes = chainDocument(1, input, dir.filePath(QStringLiteral("out.csv")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    // The example is copied so that its output is written beside the copy.
    const QString exampleFolder = QStringLiteral(QUARROW_EXAMPLES_DIR);
    for (const QString &name : {QStringLiteral("example.transform"), QStringLiteral("people.csv")})
        QFile::copy(QDir(exampleFolder).filePath(name), dir.filePath(name));

    // Messages and questions of opening are answered without dialogs.
    MainWindow::setDocumentMessageHandler(
        [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    report("window:");
    if (!window.documentController()->openDocument(big))
        return 1;
    window.scene()->run(RunEverything, true);
    report("large document run:");
    window.setWindowModified(false);
    if (!window.documentController()->openDocument(
            dir.filePath(QStringLiteral("example.transform"))))
        return 1;
    window.scene()->run(RunEverything, true);
    report("6-row example opened and run:");
    return 0;
}
