// Memory held by a chain of ten column transforms over a large file, run the way the window
// runs a document: the chain is written as a document, opened in the main window and run,
// and every item keeps its dataset. Prints the process memory (anonymous resident plus swap,
// after handing freed memory back) with the empty window, after the input alone (as read, in
// compact columns, and with its cells made strings, the form the transforms read) and after
// each transform, and the ratio of what the chain holds to what one dataset of strings holds. Each
// transform changes one column or adds one, so with columns shared between items the chain
// should hold little more than its input. Run by hand, never by CTest.
//
// Usage: columnchain [--across] [file.csv]   (default: the sales file of bench/gen)
//
// The file must have the columns of the sales file: id, date, region, product, customer,
// qty, price, note. With --across the second step slides qty and price to the right across
// their empty cells instead of tidying white space (for bench/data/sales_1m_gaps.csv, whose
// every tenth price is empty): a step that works across columns.

#include "app/application.h"
#include "app/memoryusage.h"
#include "app/settings.h"
#include "data/documentkeys.h"
#include "data/enumerations.h"
#include "data/largearray.h"
#include "data/textutils.h"
#include "document/batchsettings.h"
#include "document/documentwriter.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "mainwindow/documentcontroller.h"
#include "mainwindow/mainwindow.h"
#include "transform/parameter.h"
#include "transform/transform.h"
#include "transforms/registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{

const QChar US(0x1F);

struct Option {
    const char *name;
    QString text;
};

struct Step {
    const char *transform;
    QList<Option> options;
};

QString fields(const QStringList &parts)
{
    return parts.join(US);
}

// Ten steps a user would chain to tidy the sales before writing them out. Columns: 1 id,
// 2 date, 3 region, 4 product, 5 customer, 6 qty, 7 price, 8 note (1-based, as documents
// give them).
QList<Step> steps(bool across)
{
    const Step second =
        across ? Step{"Slide", {{"Columns", fields({"6", "7"})}, {"Direction", "Right"}}}
               : Step{"Whitespace", {{"Columns", "8"}}};
    return {
        {"Case", {{"Columns", "3"}, {"Case", "Upper case"}}},
        second,
        {"Replace_Multi", {{"Columns", "8"}, {"Replace", fields({"0", "fast", "quick"})}}},
        {"Pad", {{"Columns", "4"}, {"Length", "8"}}},
        {"Date_Format", {{"Columns", "2"}, {"Input", "yyyy-MM-dd"}, {"Output", "dd/MM/yyyy"}}},
        {"Num_Format", {{"Columns", "7"}, {"Format", "f"}, {"Precision", "1"}}},
        {"Hash", {{"Columns", "5"}, {"Hashing", "SHA-256"}}},
        {"Calculate", {{"Operation", "* Multiply"}, {"Column1", "7"}, {"Column2", "6"}}},
        {"If",
         {{"If", fields({"*StartIf*", "3", QString::number(CompareEqual), "NORTH", "*EndIf*",
                         "home", "away"})}}},
        {"Copy", {{"Columns", "6"}}},
    };
}

bool writeChainDocument(const QString &inputPath, const QString &documentPath, bool across,
                        QString &error)
{
    const QList<Transform *> prototypes = createTransformPrototypes();
    GraphScene scene;
    int nextId = 1;
    InputOptions inputOptions;
    inputOptions.header = 1;
    auto *input = new InputNode(MediumFile, nextId++, FormatDelimited, QString(), inputPath,
                                QString(), DelimiterComma, QChar(','), QStringLiteral("UTF-8"),
                                inputOptions, QStringLiteral("sales"));
    input->setPos(100, 100);
    scene.addItem(input);
    Node *last = input;
    qreal x = 260;
    bool ok = true;
    for (const Step &step : steps(across)) {
        const auto found = std::find_if(prototypes.begin(), prototypes.end(), [&](Transform *t) {
            return t->name() == QLatin1String(step.transform);
        });
        if (found == prototypes.end()) {
            error = QStringLiteral("no transform named %1").arg(step.transform);
            ok = false;
            break;
        }
        std::unique_ptr<Transform> transform((*found)->clone());
        transform->createParameters({last}, false);
        for (const Option &option : step.options) {
            Parameter *parameter = transform->parameter(QLatin1String(option.name));
            if (!parameter) {
                error = QStringLiteral("%1 has no option %2")
                            .arg(step.transform, QLatin1String(option.name));
                ok = false;
                break;
            }
            parameter->setPendingText(percentEncodeList(option.text.split(US)).join(US),
                                      DocumentKeys::CurrentVersion);
        }
        if (!ok)
            break;
        auto *node = new TransformNode(nextId++, QString(), transform.release());
        node->setPos(x, 100);
        x += 160;
        scene.addItem(node);
        scene.addItem(new Connection(last, node));
        last = node;
    }
    qDeleteAll(prototypes);
    if (!ok)
        return false;
    const QString text = documentText(&scene, QString(), QString(), false, BatchSettings());
    QSaveFile file(documentPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(documentPath, file.errorString());
        return false;
    }
    return true;
}

// The memory held now, in MB, once freed blocks are handed back (what items keep, not what
// a finished step left in the allocator's free lists).
double heldMB()
{
    returnFreedMemory();
    return processMemoryUsageGB() * 1024.0;
}

// The bytes the allocator has handed out and not had back, in MB: what live objects hold,
// without the pages that freed blocks leave half used.
double inUseMB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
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
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool across = arguments.removeAll(QStringLiteral("--across")) > 0;
    const QString input =
        QFileInfo(!arguments.isEmpty() ? arguments.first()
                                       : QStringLiteral(QUARROW_BENCH_DATA_DIR "/sales_1m.csv"))
            .absoluteFilePath();
    if (!QFileInfo(input).isFile()) {
        std::fprintf(stderr, "columnchain: no file %s (bench/gen writes it)\n", qPrintable(input));
        return 1;
    }
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("chain.transform"));
    QString error;
    if (!dir.isValid() || !writeChainDocument(input, document, across, error)) {
        std::fprintf(stderr, "columnchain: %s\n", qPrintable(error));
        return 1;
    }

    MainWindow::setDocumentMessageHandler(
        [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    if (!window.documentController()->openDocument(document))
        return 1;
    // One line per step: the memory held and what the step added, the allocator's bytes in
    // use and the step's time.
    double lastHeld = 0;
    const auto report = [&lastHeld](const QString &step, double seconds) {
        const double held = heldMB();
        std::printf("%-28s %10.1f %10.1f %10.1f %8.2f\n", qPrintable(step), held, held - lastHeld,
                    inUseMB(), seconds);
        std::fflush(stdout);
        lastHeld = held;
        return held;
    };
    std::printf("%-28s %10s %10s %10s %8s\n", "step", "held MB", "added MB", "in use MB", "s");
    const double empty = report(QStringLiteral("window, document open"), 0);

    // The items in chain order (each stands right of the one before), run one at a time so
    // that each one's share shows; the input is first.
    QList<Node *> chain = window.scene()->nodes(false);
    std::sort(chain.begin(), chain.end(),
              [](const Node *a, const Node *b) { return a->pos().x() < b->pos().x(); });
    double inputHeld = 0;
    double madeHeld = 0;
    QElapsedTimer clock;
    for (Node *node : qAsConst(chain)) {
        clock.start();
        node->process(false, false);
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (node->status() != StatusDone) {
            std::fprintf(stderr, "columnchain: %s did not run: %s\n", qPrintable(node->name()),
                         qPrintable(node->warnings().join(QStringLiteral("; "))));
            return 1;
        }
        const double held = report(node->name(), seconds);
        if (node == chain.first()) {
            // Read, the input holds compact columns; the transforms make its cells strings.
            inputHeld = held;
            if (node->dataset()->hasRows())
                node->dataset()->row(RowIndex(0));
            madeHeld = report(QStringLiteral("its cells made strings"), 0);
        }
    }
    const double oneDataset = madeHeld - empty;
    const double chainHeld = lastHeld - empty;

    // The same chain run again as the window's Run does (each item's dataset replaced), and
    // then shown: the last item selected, so that the window's data table shows its data.
    // Held memory above what is in use after a run is freed memory the allocator could not
    // hand back; it should not grow from run to run.
    for (int run = 1; run <= 3; ++run) {
        clock.start();
        window.scene()->run(RunEverything, true);
        report(QStringLiteral("whole chain run again (%1)").arg(run), clock.nsecsElapsed() / 1e9);
    }
    chain.last()->setSelected(true);
    QCoreApplication::processEvents();
    report(QStringLiteral("last item shown"), 0);
    std::printf("one dataset %.1f MB (%.1f MB as read), chain of %d items %.1f MB, ratio %.2f "
                "(%.2f to the dataset as read)\n",
                oneDataset, inputHeld - empty, int(chain.size()), chainHeld,
                oneDataset > 0 ? chainHeld / oneDataset : 0.0,
                inputHeld > empty ? chainHeld / (inputHeld - empty) : 0.0);
    return 0;
}
