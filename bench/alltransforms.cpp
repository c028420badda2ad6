// Every transform over a large file, each in a process of its own: the time of the
// transform's work, the process's peak memory reading the file and transforming it against
// reading it alone (about what a copy holds), and how many of the columns the transform does
// not work on had their cells made into strings. Run by hand, never by CTest.
//
// Usage: alltransforms [file.csv] [Transform ...]   (default: the sales file of bench/gen and
// every transform; names as documents give them, "Case", "Replace_Multi" ...)
//
// Prints one Markdown table row per transform. Each transform gets its options' defaults,
// a choice left at a first entry that does nothing set to the second, and every column option
// set to one column: qty (the 6th) for a transform of one input, id
// (the 1st, distinct per row) for one of several, which each get the same file. A column the
// transform reads (a key, a value to sum) may have its cells made; the "other columns made"
// count is of the columns no option names, which a transform that changes or adds one column
// leaves compact, shared with its input.

#include "processstatus.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "input/inputnode.h"
#include "transform/parameter.h"
#include "transform/transform.h"
#include "transforms/registry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace
{

// A memory figure of the process ("VmHWM:" ...) in MB.
double statusMegabytes(const char *field)
{
    return statusBytes(field) / 1048576.0;
}

// Sets every column option of the transform to the column, and every choice that warns while
// left at its first entry ("none") to the second, so that the transform does its work.
void chooseOptions(Transform &transform, ColumnRef column)
{
    for (Parameter *parameter : transform.parameters()) {
        switch (parameter->type()) {
        case ParameterType::Selection:
            if (parameter->warnWhenFirstChoice() && parameter->choices().toStringList().size() > 1)
                parameter->setValue(parameter->choices().toStringList().at(1));
            break;
        case ParameterType::SingleColumn:
            parameter->setValue(column.toVariant());
            break;
        case ParameterType::MultipleColumns:
        case ParameterType::OptionalColumns:
            parameter->setValue(QVariantList{column.toVariant()});
            break;
        default:
            break;
        }
    }
}

// Runs one transform (or, for "-", only the read) over the file and prints its table row.
int runOne(const QString &path, const QString &name)
{
    QElapsedTimer clock;
    clock.start();
    auto input = std::make_unique<InputNode>(FormatDelimited, path, QString(), QString());
    input->setHeader(true);
    input->process(false, false);
    const double readSeconds = clock.elapsed() / 1000.0;
    const double readPeak = statusMegabytes("VmHWM:");
    const Dataset &data = *input->dataset();
    if (name == QLatin1String("-")) {
        std::printf("| (the read alone) | %.2f s | %.0f MB | 1.00 | %d x %d | |\n", readSeconds,
                    readPeak, data.rowCount(), data.columnCount());
        return 0;
    }
    const QList<Transform *> prototypes = createTransformPrototypes();
    std::unique_ptr<Transform> transform;
    for (Transform *prototype : prototypes) {
        if (prototype->name() == name)
            transform.reset(prototype->clone());
    }
    qDeleteAll(prototypes);
    if (!transform) {
        std::fprintf(stderr, "no transform named %s\n", qPrintable(name));
        return 2;
    }
    QList<SourceItem *> inputs;
    const int count = std::max(1, transform->minInputs());
    for (int i = 0; i < count; ++i)
        inputs.append(input.get());
    transform->createParameters(inputs, false);
    const int chosen = count > 1 ? 0 : 5;
    chooseOptions(*transform, data.columnRef(ColumnIndex(chosen)));

    const CompactColumns before = data.compactColumns();
    clock.restart();
    bool failed = false;
    const Dataset result = transform->execute(inputs, failed);
    const double seconds = clock.elapsed() / 1000.0;
    const double peak = statusMegabytes("VmHWM:");
    // Columns of the input, other than the chosen one, whose cells are now made.
    int made = 0;
    CompactColumn::Layout layout;
    for (int c = 0; c < before.size(); ++c) {
        if (c != chosen && !before.at(c)->layout(&layout))
            ++made;
    }
    const bool compactResult = !result.compactColumns().isEmpty();
    std::printf("| %s | %.2f s | %.0f MB | %.2f | %d x %d | %d%s |%s\n", qPrintable(name), seconds,
                peak, peak / readPeak, result.rowCount(), result.columnCount(), made,
                compactResult ? "" : ", result plain", failed ? " failed" : "");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Settings store(dir.filePath(QStringLiteral("quarrow.ini")));
    setStandaloneSettings(&store);
    OptionDefaults(store).setDateFormats(QStringLiteral("yyyy-MM-dd"));
    QStringList arguments = app.arguments().mid(1);
    int result = 0;
    if (arguments.value(0) == QLatin1String("--one")) {
        result = runOne(arguments.value(1), arguments.value(2));
    } else {
        QString path =
            QDir(QStringLiteral(QUARROW_BENCH_DATA_DIR)).filePath(QStringLiteral("sales_1m.csv"));
        if (!arguments.isEmpty() && arguments.first().endsWith(QLatin1String(".csv")))
            path = arguments.takeFirst();
        if (!QFileInfo::exists(path)) {
            std::fprintf(stderr, "no file %s (bench/gen makes it)\n", qPrintable(path));
            return 2;
        }
        if (arguments.isEmpty()) {
            arguments.append(QStringLiteral("-"));
            const QList<Transform *> prototypes = createTransformPrototypes();
            for (const Transform *prototype : prototypes)
                arguments.append(prototype->name());
            qDeleteAll(prototypes);
        }
        std::printf("| transform | time | peak | x read | result | other columns made |\n"
                    "|---|---|---|---|---|---|\n");
        std::fflush(stdout);
        for (const QString &name : qAsConst(arguments)) {
            QProcess one;
            one.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            one.start(app.applicationFilePath(), {QStringLiteral("--one"), path, name});
            if (!one.waitForFinished(300000)) {
                one.kill();
                one.waitForFinished();
                std::printf("| %s | over 300 s | | | | |\n", qPrintable(name));
            } else {
                std::printf("%s", one.readAllStandardOutput().constData());
            }
            std::fflush(stdout);
        }
    }
    setStandaloneSettings(nullptr);
    return result;
}
