#include "document/commandlinerun.h"

#include "charts/chartnode.h"
#include "data/enumerationsio.h"
#include "data/environment.h"
#include "data/folderspec.h"
#include "data/idlecores.h"
#include "data/numbertext.h"
#include "data/paths.h"
#include "document/batchsettings.h"
#include "document/commandlinelog.h"
#include "document/documentfile.h"
#include "document/documentreader.h"
#include "graph/graphscene.h"
#include "graph/memorylimit.h"
#include "graph/node.h"
#include "graph/runstate.h"
#include "graph/writejournal.h"
#include "input/inputnode.h"
#include "input/xl/sheetnames.h"
#include "output/outputnode.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>

#include <unistd.h>

namespace
{

// A path typed on the command line, made absolute against the working folder.
QString absoluteFromWorkingFolder(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isRelative())
        return path;
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// The override value with a relative path (before any sheet suffix) made absolute.
QString absoluteOverrideValue(const QString &value)
{
    const QString path = pathWithoutSheet(value);
    if (path.isEmpty() || !QFileInfo(path).isRelative())
        return value;
    return absoluteFromWorkingFolder(path) + value.mid(path.size());
}

QList<Node *> nodesWithAlias(GraphScene *scene, int type, const QString &alias)
{
    QList<Node *> result;
    for (Node *node : scene->nodesOfType(type, false)) {
        if (node->alias().trimmed() == alias)
            result.append(node);
    }
    return result;
}

// The aliases a -file or -folder override can name: those of the inputs, outputs and charts, in
// that order, each once.
QStringList documentAliases(GraphScene *scene)
{
    QStringList aliases;
    for (const int type : {InputItemType, OutputItemType, ChartItemType}) {
        for (Node *node : scene->nodesOfType(type, false)) {
            const QString alias = node->alias().trimmed();
            if (!alias.isEmpty() && !aliases.contains(alias))
                aliases.append(alias);
        }
    }
    return aliases;
}

QStringList sortedPaths(const QSet<QString> &paths)
{
    QStringList list(paths.cbegin(), paths.cend());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

CommandLineRun::CommandLineRun(const CommandLineRunOptions &options) : m_options(options)
{
    m_options.verbosity = qBound(0, m_options.verbosity, 4);
}

CommandLineRun::~CommandLineRun() = default;

void CommandLineRun::setDocumentLoadedHandler(std::function<void(const QString &)> handler)
{
    m_documentLoaded = std::move(handler);
}

void commandLineInfo(const QString &text, CommandLineLog *log)
{
    qInfo().noquote() << text;
    if (log)
        log->writeLine(text);
}

void commandLineWarning(const QString &text, CommandLineLog *log)
{
    QString shown = text.startsWith(QLatin1Char(' ')) ? text.mid(1) : text;
    // Red where a terminal shows it; escape codes would only clutter redirected output.
    if (isatty(STDERR_FILENO))
        shown = QStringLiteral("\33[31m%1\33[0m").arg(shown);
    qWarning().noquote() << shown;
    if (log)
        log->writeLine(text);
}

void CommandLineRun::logInfo(const QString &text)
{
    commandLineInfo(text, m_options.log);
}

void CommandLineRun::logWarning(const QString &text)
{
    commandLineWarning(text, m_options.log);
}

int CommandLineRun::abort(const QString &text)
{
    logWarning(text);
    logWarning(QStringLiteral("Aborted processing"));
    return ExitAborted;
}

bool CommandLineRun::openLog(const GraphScene *scene, QString &errorText)
{
    if (!m_options.log || m_options.log->isOpen())
        return true;
    QStringList guarded{absoluteFromWorkingFolder(m_options.documentPath)};
    QStringList roles{QStringLiteral("the document")};
    const auto itemText = [](const QString &kind, const Node *node) {
        return QStringLiteral("the file of %1 '%2' (Id=%3)")
            .arg(kind, node->label(), QString::number(node->id()));
    };
    if (scene) {
        for (InputNode *input : scene->inputNodes(false)) {
            if (input->isFile()) {
                guarded << pathWithoutSheet(input->path());
                roles << itemText(QStringLiteral("Input"), input);
            }
        }
        if (const Node *folderInput = scene->folderInputReading(m_options.log->path())) {
            errorText = QStringLiteral("Log file '%1' is read by Input '%2' (Id=%3): it is not "
                                       "written")
                            .arg(QDir::toNativeSeparators(
                                     QFileInfo(m_options.log->path()).absoluteFilePath()),
                                 folderInput->label(), QString::number(folderInput->id()));
            return false;
        }
        for (OutputNode *output : scene->outputNodes(false)) {
            QString file = output->path();
            QString sheet = output->sheet();
            output->expandPathVariables(file, sheet);
            guarded << file;
            roles << itemText(QStringLiteral("Output"), output);
        }
        for (ChartNode *chart : scene->chartNodes(false)) {
            if (!chart->writesFile())
                continue;
            QString file = chart->path();
            chart->expandPathVariables(file);
            guarded << file;
            roles << itemText(QStringLiteral("Chart"), chart);
        }
    }
    return m_options.log->open(guarded, roles, &errorText);
}

bool CommandLineRun::splitOverride(const QString &text, QString &alias, QString &value,
                                   QString &errorText)
{
    const QStringList parts = text.split(QLatin1Char('='), Qt::KeepEmptyParts);
    if (parts.size() != 2) {
        errorText = QStringLiteral("Expected <alias>=<value> for %1 argument").arg(text);
        return false;
    }
    alias = parts.at(0);
    value = parts.at(1);
    return true;
}

bool CommandLineRun::applyAliasOverride(GraphScene *scene, const QString &alias,
                                        const QString &value, bool &inputChanged,
                                        QString &errorText)
{
    inputChanged = false;
    const QString key = alias.trimmed();
    const QList<Node *> inputs = nodesWithAlias(scene, InputItemType, key);
    const QList<Node *> outputs = nodesWithAlias(scene, OutputItemType, key);
    const QList<Node *> charts = nodesWithAlias(scene, ChartItemType, key);
    if (inputs.isEmpty() && outputs.isEmpty() && charts.isEmpty()) {
        // Naming the aliases the document has lets the user correct the command at once.
        const QStringList known = documentAliases(scene);
        errorText = QStringLiteral("Alias '%1' not recognized").arg(alias);
        errorText += known.isEmpty() ? QStringLiteral("; the document has no aliases")
                                     : QStringLiteral("; the document's aliases are: %1")
                                           .arg(known.join(QStringLiteral(", ")));
        return false;
    }
    // One value for both ends would make the run write over the file it reads.
    if (!inputs.isEmpty() && !outputs.isEmpty()) {
        errorText =
            QStringLiteral("Input and Output items cannot have the same alias ('%1').").arg(alias);
        return false;
    }
    if (!inputs.isEmpty() && !charts.isEmpty()) {
        errorText =
            QStringLiteral("Input and Chart items cannot have the same alias ('%1').").arg(alias);
        return false;
    }

    // A "[sheet]" at the end applies to workbook items only: "report[2024].csv" is a path.
    const QString absolute = absoluteOverrideValue(value);
    const auto pathOf = [&absolute](const IONode *node, QString *sheet) {
        QString path;
        splitPathAndSheet(absolute, node->isExcel(), &path, sheet);
        return path;
    };
    const auto locationOf = [&value](const IONode *node) {
        return FolderSpec::fromText(absoluteFromWorkingFolder(value), node->isExcel());
    };

    // Every input is checked before any changes, so a bad value leaves all of them alone.
    for (Node *node : inputs) {
        auto *input = qobject_cast<InputNode *>(node);
        if (!input)
            continue;
        if (input->isFile()) {
            const QString path = pathOf(input, nullptr);
            if (path.isEmpty() || !QFileInfo::exists(path)) {
                errorText = QStringLiteral("File '%1' does not exist").arg(value);
                return false;
            }
        } else if (const FolderSpec location = locationOf(input);
                   location.folder.isEmpty() || !location.dir().exists()) {
            errorText = QStringLiteral("Folder '%1' does not exist").arg(value);
            return false;
        }
    }
    for (Node *node : inputs) {
        auto *input = qobject_cast<InputNode *>(node);
        if (!input)
            continue;
        QString sheet;
        if (input->isFile())
            input->setPathAndSheet(pathOf(input, &sheet), sheet);
        else
            input->setFolderSpec(locationOf(input));
        inputChanged = true;
    }
    for (Node *node : outputs) {
        QString sheet;
        if (auto *output = qobject_cast<OutputNode *>(node))
            output->setPathAndSheet(pathOf(output, &sheet), sheet);
    }
    for (Node *node : charts) {
        if (auto *chart = qobject_cast<ChartNode *>(node))
            chart->setPath(absoluteFromWorkingFolder(value));
    }
    return true;
}

QMap<QString, int> CommandLineRun::outputPathWriteCounts(const GraphScene *scene)
{
    QMap<QString, int> counts;
    const QList<Node *> outputs = scene->nodesOfType(OutputItemType, false);
    const QList<Node *> charts = scene->nodesOfType(ChartItemType, false);
    if (outputs.size() + charts.size() < 2)
        return counts;
    // The writes of each file: whole-file writes, and writes of one sheet into a workbook
    // that keep its other sheets. Sheets of one workbook written by different items do not
    // overwrite each other; a whole-file write overwrites every other write of its file.
    // Sheets are told apart as the write finds them (without regard to case), each counted
    // under the name it was first written by.
    struct FileWrites {
        int whole = 0;
        QVector<QPair<QString, int>> sheets;
        void addSheet(const QString &name)
        {
            for (QPair<QString, int> &sheet : sheets) {
                if (sameSheetName(sheet.first, name)) {
                    ++sheet.second;
                    return;
                }
            }
            sheets.append({name, 1});
        }
    };
    QMap<QString, FileWrites> writes;
    for (Node *node : outputs) {
        auto *output = qobject_cast<OutputNode *>(node);
        if (!output || output->writeMode() != WriteOverwrite)
            continue;
        const bool bySheet = output->singleOrMulti() == SingleFile && output->isExcel() &&
                             writeTargetKindOf(*output).writesIntoWorkbook();
        for (const QString &file : output->writtenFiles()) {
            if (bySheet)
                writes[file].addSheet(excelSheetWritten(output->lastWrittenSheet()));
            else
                ++writes[file].whole;
        }
    }
    for (Node *node : charts) {
        auto *chart = qobject_cast<ChartNode *>(node);
        if (chart && chart->writesFile() && !chart->writtenFilePath().isEmpty())
            ++writes[chart->writtenFilePath()].whole;
    }
    for (auto it = writes.cbegin(); it != writes.cend(); ++it) {
        int total = it->whole;
        for (const QPair<QString, int> &sheet : it->sheets)
            total += sheet.second;
        if (it->whole > 0 && total > 1) {
            counts.insert(it.key(), total);
            continue;
        }
        for (const QPair<QString, int> &sheet : it->sheets) {
            if (sheet.second > 1)
                counts.insert(pathWithSheet(it.key(), sheet.first), sheet.second);
        }
    }
    return counts;
}

int CommandLineRun::exec(GraphScene *scene)
{
    m_errors = 0;
    m_warnings = 0;
    if (!scene) {
        m_ownScene = std::make_unique<GraphScene>();
        scene = m_ownScene.get();
        // What the scene would show in message boxes goes to the console and the log.
        auto toLog = [this](const QString &text) { logWarning(text); };
        QObject::connect(scene, &GraphScene::showWarningMessage, scene, toLog);
        QObject::connect(scene, &GraphScene::showCriticalMessage, scene, toLog);
    }
    const QString path = absoluteFromWorkingFolder(m_options.documentPath);
    const QString nativePath = QDir::toNativeSeparators(path);

    // The run never saves, so it takes no lock on the document.
    BatchSettings batchSettings;
    QString errorText;
    DocumentReadResult read;
    if (!loadDocument(path, scene, batchSettings, read, errorText)) {
        QString logError;
        if (!openLog(nullptr, logError))
            logWarning(logError);
        return abort(QStringLiteral("Unable to open '%1': %2").arg(nativePath, errorText));
    }
    const QString &locale = read.locale;
    if (!locale.isEmpty() && !isDefaultLocale(QLocale(locale)))
        QLocale::setDefault(QLocale(locale));
    if (m_documentLoaded)
        m_documentLoaded(nativePath);

    for (const QString &text : qAsConst(m_options.aliasOverrides)) {
        QString alias;
        QString value;
        bool inputChanged = false;
        if (!splitOverride(text, alias, value, errorText) ||
            !applyAliasOverride(scene, alias, value, inputChanged, errorText)) {
            QString logError;
            if (!openLog(scene, logError))
                logWarning(logError);
            return abort(errorText);
        }
    }
    m_options.aliasOverrides.clear();
    // Checked against the files as the overrides left them, before anything is written.
    if (!openLog(scene, errorText))
        return abort(errorText);
    // What the document lost on the way would be missing from the results: the run reports
    // it as an error, whatever else succeeds.
    m_resultsLost = read.resultsLost;
    return runAndReport(scene, read.messages);
}

int CommandLineRun::runAndReport(GraphScene *scene, const QString &messages)
{
    const QString nativePath =
        QDir::toNativeSeparators(absoluteFromWorkingFolder(m_options.documentPath));
    if (m_options.verbosity >= 2) {
        logInfo(QStringLiteral("File: '%1'").arg(nativePath));
        logInfo(QStringLiteral("Started: %1").arg(currentDateTimeText()));
    }
    // Writing many files from a column must not wait for a confirmation nobody can give.
    for (Node *node : scene->nodesOfType(OutputItemType, false)) {
        if (auto *output = qobject_cast<OutputNode *>(node))
            output->setConfirmMultiFile(false);
    }

    // Without a window nobody finishes a graph being built: an item without the inputs it
    // needs fails instead of writing a result made without them.
    scene->setRequiresInputs(true);
    scene->setOptionProblemsFail(true);
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    // What the run writes is recorded, so that a run stopped by a signal can undo it; however
    // the run ends, what was kept aside for that goes with the journal.
    WriteJournal::begin();
    resetParallelUse();
    struct JournalEnd {
        ~JournalEnd() { WriteJournal::clear(); }
    } journalEnd;
    bool outOfMemory = false;
    try {
        scene->run(RunChanges, true);
    } catch (const std::bad_alloc &) {
        // The item that was working ends in Error; the data of every item goes, so that the
        // report has the memory it needs.
        outOfMemory = true;
        for (Node *node : scene->nodes(false)) {
            if (node->status() == StatusProcessing) {
                node->addWarning(QStringLiteral("Out of memory"));
                node->setStatus(StatusError, false);
                logWarning(QStringLiteral("Processing stopped: out of memory in %1 '%2' (Id=%3)")
                               .arg(node->typeName(), node->label(), QString::number(node->id())));
            }
            node->clearDataset();
        }
    } catch (const std::exception &exception) {
        // The run is called outside the event loop, where the application object would
        // otherwise end the program with these codes.
        // Both end with the documented code of a run whose items did not all end up to date.
        logWarning(
            QStringLiteral("Processing stopped: %1").arg(QString::fromLocal8Bit(exception.what())));
        return ExitItemsFailed;
    } catch (...) {
        logWarning(QStringLiteral("Processing stopped by an unknown error."));
        return ExitItemsFailed;
    }
    const qint64 elapsedMs = clock.elapsed();
    if (const int signalNumber = stopSignalReceived()) {
        int undone = 0;
        const QStringList failures = WriteJournal::rollBack(&undone);
        logWarning(
            QStringLiteral("Processing stopped by %1: the files written were left as "
                           "they were before the run (%2 change(s) undone)")
                .arg(signalNumber == SIGTERM ? QStringLiteral("SIGTERM") : QStringLiteral("SIGINT"))
                .arg(undone));
        for (const QString &failure : failures)
            logWarning(QStringLiteral("Unable to undo the change to %1").arg(failure));
        return ExitItemsFailed;
    }
    WriteJournal::clear();
    if (memoryLimitReached()) {
        // The memory check has already logged the figures. The report follows as after any
        // run: which items ended and how, and the Results line.
        logWarning(QStringLiteral("Processing stopped: the maximum memory usage was exceeded."));
        report(scene, elapsedMs);
        std::fflush(stdout);
        std::fflush(stderr);
        return ExitItemsFailed;
    }

    if (!messages.isEmpty())
        logWarning(messages);
    report(scene, elapsedMs);
    if (outOfMemory && m_errors == 0)
        ++m_errors;

    std::fflush(stdout);
    std::fflush(stderr);
    return m_errors == 0 ? ExitDone : ExitItemsFailed;
}

void CommandLineRun::report(GraphScene *scene, qint64 elapsedMs)
{
    const int verbosity = m_options.verbosity;
    const bool detailed = verbosity >= 3;
    int inputsDone = 0;
    int transformsDone = 0;
    int outputsDone = 0;
    int chartsDone = 0;
    QSet<QString> outputsWritten;
    QSet<QString> chartsWritten;

    // Items are examined at every verbosity, so that a silent run still counts the items
    // that failed in its exit code; only the lines depend on the verbosity.
    auto examine = [&](Node *node, int &doneCount) {
        // What an item wrote stays written when it fails afterwards (one file per value with
        // a row that reaches no file): the report lists it either way.
        if (auto *output = qobject_cast<OutputNode *>(node))
            outputsWritten.unite(output->writtenFiles());
        auto *chart = qobject_cast<ChartNode *>(node);
        if (chart && !chart->writtenFilePath().isEmpty())
            chartsWritten.insert(chart->writtenFilePath());
        if (node->status() == StatusDone) {
            if (verbosity >= 2)
                logInfo(node->summaryLine(detailed));
            ++doneCount;
        } else {
            if (verbosity >= 2)
                logWarning(node->summaryLine(detailed));
            ++m_errors;
        }
        m_warnings += node->warningCount();
        if (verbosity >= 4 && node->hasInfo())
            logInfo(node->infoText(true, QStringLiteral("    Info: ")));
        if (verbosity >= 3 && node->hasWarnings())
            logInfo(node->warningsText(true, QStringLiteral("    Warning: ")));
    };
    for (Node *node : scene->nodesOfType(InputItemType, false))
        examine(node, inputsDone);
    for (Node *node : scene->nodesOfType(TransformItemType, false))
        examine(node, transformsDone);
    for (OutputNode *output : scene->outputNodes(false)) {
        if (output->writeMode() != WriteDisabled)
            examine(output, outputsDone);
    }
    // Charts that write a file, and charts that have nothing to plot from: without a window
    // nobody connects them later, so they fail the run.
    for (ChartNode *chart : scene->chartNodes(false)) {
        if (chart->writesFile() || chart->upstreamNodes(false).isEmpty())
            examine(chart, chartsDone);
    }

    if (m_resultsLost)
        ++m_errors;
    const QMap<QString, int> overwritten = outputPathWriteCounts(scene);
    m_warnings += overwritten.size();
    if (verbosity == 0)
        return;

    if (verbosity >= 2)
        logInfo(QStringLiteral("Finished: %1").arg(currentDateTimeText()));
    logInfo(QStringLiteral("Processed: %1")
                .arg(QStringList{QStringLiteral("%1 Input(s)").arg(inputsDone),
                                 QStringLiteral("%1 Transform(s)").arg(transformsDone),
                                 QStringLiteral("%1 Output(s)").arg(outputsDone),
                                 QStringLiteral("%1 Chart(s)").arg(chartsDone)}
                         .join(QStringLiteral(", "))));
    logInfo(QStringLiteral("Outputs written: %1").arg(outputsWritten.size()));
    if (detailed) {
        for (const QString &file : sortedPaths(outputsWritten))
            logInfo(QStringLiteral("  %1").arg(file));
    }
    if (!chartsWritten.isEmpty()) {
        logInfo(QStringLiteral("Charts written: %1").arg(chartsWritten.size()));
        if (detailed) {
            for (const QString &file : sortedPaths(chartsWritten))
                logInfo(QStringLiteral("  %1").arg(file));
        }
    }
    if (!overwritten.isEmpty()) {
        logInfo(QStringLiteral("Overwritten multiple times: %1").arg(overwritten.size()));
        if (detailed) {
            for (auto it = overwritten.cbegin(); it != overwritten.cend(); ++it) {
                logInfo(QStringLiteral("  Warning: Overwrote '%1' %2 times")
                            .arg(it.key())
                            .arg(it.value()));
            }
        }
    }
    logInfo(QStringLiteral("Elapsed: %1 second(s)")
                .arg(doubleText(elapsedMs / 1000.0, false, 3, false)));
    if (detailed)
        logInfo(parallelUseText());
    QStringList results{QStringLiteral("%1 error(s)").arg(m_errors)};
    if (verbosity >= 2)
        results << QStringLiteral("%1 warning(s)").arg(m_warnings);
    logInfo(QStringLiteral("Results: %1").arg(results.join(QStringLiteral(", "))));
    if (verbosity >= 2) {
        if (m_options.log) {
            // Named on the console only; the log file does not list itself.
            qInfo().noquote() << QStringLiteral("Log: %1").arg(
                QDir::toNativeSeparators(m_options.log->path()));
        }
    }
}
