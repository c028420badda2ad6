/*
 * Expands the cells of a batch row into files, walks the combinations of those files and runs a
 * copy of the document for one combination at a time. The texts found per alias form a
 * BatchAliasTable; BatchCombinations steps through it, and BatchRowRun hands each text of a
 * combination to the inputs carrying that alias. Output and chart targets have to be set before
 * clearAppendTargets and run, because those look only at what was recorded by then.
 * batchProcessCheck enforces the alias rules that this matching by alias depends on.
 */
#include "document/batchrun.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "charts/chartnode.h"
#include "data/enumerationsio.h"
#include "data/folderspec.h"
#include "data/paths.h"
#include "data/textutils.h"
#include "graph/graphscene.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "input/xl/sheetnames.h"
#include "output/outputnode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <limits>

namespace
{

QString tr(const char *text)
{
    return QCoreApplication::translate("BatchRun", text);
}

// The converted expression is anchored at both ends, so the whole name has to match: '*.csv' takes
// 'A.CSV' but not 'a.csv.bak'.
QRegularExpression wildcardPattern(const QString &pattern)
{
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                              QRegularExpression::CaseInsensitiveOption);
}

} // namespace

BatchCombinations::BatchCombinations(const BatchAliasTable &table) : m_table(table)
{
    m_positions.fill(0, m_table.size());
    if (m_table.isEmpty()) {
        m_done = true;
        return;
    }
    m_count = 1;
    for (const BatchAliasFiles &files : qAsConst(m_table)) {
        const qint64 size = files.texts.size();
        if (size == 0) {
            // One alias without texts leaves no combination at all. Setting m_done here also keeps
            // next() from reading position 0 of an empty list.
            m_count = 0;
            m_done = true;
            return;
        }
        // Dividing first tells whether the product would overflow without computing it. The loop
        // goes on after saturating, so a later alias without texts still brings the count to 0.
        if (m_count > std::numeric_limits<qint64>::max() / size)
            m_count = std::numeric_limits<qint64>::max();
        else
            m_count *= size;
    }
}

bool BatchCombinations::next(QStringList *combination)
{
    if (m_done)
        return false;
    if (m_started) {
        // Advance like an odometer: the last alias turns fastest.
        int index = m_table.size() - 1;
        // With 2 and 3 texts the positions run 0,0 then 0,1 then 0,2 and then 1,0: the last
        // position reaches 3, falls back to 0 and carries into the one before it. That makes the 6
        // combinations m_count holds.
        while (index >= 0) {
            if (++m_positions[index] < m_table.at(index).texts.size())
                break;
            m_positions[index] = 0;
            --index;
        }
        // The carry ran past the first alias, so all positions are 0 again; without m_done further
        // calls would walk through the table once more.
        if (index < 0) {
            m_done = true;
            return false;
        }
    }
    m_started = true;
    if (combination) {
        combination->clear();
        for (int i = 0; i < m_table.size(); ++i)
            combination->append(m_table.at(i).texts.at(m_positions.at(i)));
    }
    return true;
}

QStringList batchWorkbookSheetNames(const QString &path, int fileType, bool *available)
{
    // A workbook that cannot be listed is taken as a whole: its run then reports why it
    // cannot be read.
    const QStringList names = workbookSheetNames(fileType, path);
    if (available)
        *available = !names.isEmpty();
    return names;
}

BatchCellFiles batchFileCellEntries(const QString &cellText, bool workbook, int fileType)
{
    BatchCellFiles result;
    const QString path = (workbook ? pathWithoutSheet(cellText) : cellText).trimmed();
    QStringList files;
    if (hasWildcard(path)) {
        // Only the file name serves as a pattern; the folder part is used literally.
        const QFileInfo info(path);
        const QDir folder(info.absolutePath());
        const QRegularExpression pattern = wildcardPattern(info.fileName());
        // Links are left out of a wildcard match, while a link to a file that the cell names
        // outright passes the isFile() test further down. Sorting by name gives the entries a
        // repeatable order.
        const QFileInfoList entries =
            folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (pattern.match(entry.fileName()).hasMatch() && entry.exists())
                files << QDir::toNativeSeparators(entry.absoluteFilePath());
        }
        if (files.isEmpty()) {
            result.errorLine = tr("No files match wildcard '%1'.").arg(path);
            return result;
        }
    } else if (!path.isEmpty() && QFileInfo(path).isFile()) {
        files << QDir::toNativeSeparators(path);
    } else {
        result.errorLine = tr("Input file '%1' not found.").arg(QDir::toNativeSeparators(path));
        result.countsAsError = true;
        return result;
    }

    const QStringList sheets = workbook ? sheetListOfPath(cellText) : QStringList();
    for (const QString &file : qAsConst(files)) {
        if (sheets.isEmpty()) {
            if (!result.entries.contains(file))
                result.entries << file;
            continue;
        }
        for (const QString &sheet : sheets) {
            QStringList names;
            if (hasWildcard(sheet)) {
                bool available = true;
                const QStringList all = batchWorkbookSheetNames(file, fileType, &available);
                if (!available) {
                    // The empty name stands for the whole file and becomes the plain path below.
                    names << QString();
                } else {
                    const QRegularExpression pattern = wildcardPattern(sheet);
                    for (const QString &name : all) {
                        if (pattern.match(name).hasMatch())
                            names << name;
                    }
                }
            } else {
                names << sheet;
            }
            if (names.isEmpty() && result.errorLine.isEmpty())
                result.errorLine = tr("No sheets match '%1' in '%2'.").arg(sheet, file);
            for (const QString &name : qAsConst(names)) {
                const QString entry = name.isEmpty() ? file : pathWithSheet(file, name);
                if (!result.entries.contains(entry))
                    result.entries << entry;
            }
        }
    }
    // One usable entry is enough to drop the message: if 'A*' matches no sheet but 'B*' does, the
    // cell passes without a log line. With no entries at all, the failed sheet match counts as an
    // error.
    if (!result.entries.isEmpty())
        result.errorLine.clear();
    else
        result.countsAsError = true;
    return result;
}

// The format switches to an exponent from about a million seconds on: 1500 gives '1.5', 1234567
// gives '1234.57' and 1000000000 gives '1e+06'.
QString batchSeconds(qint64 milliseconds)
{
    return QString::number(double(milliseconds) / 1000.0, 'g', 6);
}

QString batchLogHtml(const QString &text, bool isError)
{
    QString html = text.toHtmlEscaped();
    // The order matters: escaping afterwards would turn the ampersand of each non-breaking space
    // into visible text, and replacing spaces after the span is added would break its tag.
    html.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    if (isError)
        html = QStringLiteral("<span style=\"color: red;\">%1</span>").arg(html);
    return html;
}

QString batchLogFileText(const QString &text, bool isError)
{
    return isError ? QStringLiteral("** %1 **").arg(text) : text;
}

namespace
{

bool writesToFile(const Node *node)
{
    if (const auto *output = dynamic_cast<const OutputNode *>(node))
        return output->writeMode() != WriteDisabled;
    if (const auto *chart = dynamic_cast<const ChartNode *>(node))
        return chart->writesFile();
    return false;
}

} // namespace

QString batchProcessCheck(const GraphScene *scene)
{
    QList<InputNode *> inputs;
    QSet<QString> fileAliases;
    QSet<QString> folderAliases;
    const QList<InputNode *> allInputs = scene->inputNodes(false);
    for (InputNode *input : allInputs) {
        if (!input->isFile() && !input->isFolder())
            continue;
        if (input->alias().isEmpty())
            return tr("All Input items must have an alias for batch processing.");
        (input->isFile() ? fileAliases : folderAliases).insert(input->alias());
        inputs << input;
    }
    // Inputs of the same kind may share an alias, since BatchRowRun gives them all the same text.
    // Across kinds that text would have to be read both as a folder specification and as a file
    // path.
    QSet<QString> common = fileAliases;
    common.intersect(folderAliases);
    if (!common.isEmpty()) {
        QStringList list(common.cbegin(), common.cend());
        list.sort();
        return tr("Cannot use an alias for both file inputs and folder inputs.\nCommon "
                  "alias(es): %1")
            .arg(list.join(QStringLiteral(", ")));
    }
    if (inputs.isEmpty())
        return tr("There must be at least 1 file input for batch processing.");

    QSet<QString> writerAliases;
    const QList<OutputNode *> outputs = scene->outputNodes(false);
    for (OutputNode *output : outputs) {
        if (output->writeMode() == WriteDisabled)
            continue;
        if (output->alias().isEmpty())
            return tr("All Output items must have an alias for batch processing.");
        if (writerAliases.contains(output->alias()))
            return tr("Cannot have more than 1 Output item with the same alias ('%1').")
                .arg(output->alias());
        writerAliases.insert(output->alias());
    }
    const QList<ChartNode *> charts = scene->chartNodes(false);
    for (ChartNode *chart : charts) {
        if (!chart->writesFile())
            continue;
        if (chart->alias().isEmpty())
            return tr("All Chart items written to file must have an alias for batch "
                      "processing.");
        // Charts are checked against the same set as outputs, so an alias is unique among
        // everything that writes a file.
        if (writerAliases.contains(chart->alias()))
            return tr("Cannot have more than 1 Chart or Output item with the same alias "
                      "('%1').")
                .arg(chart->alias());
        writerAliases.insert(chart->alias());
    }
    if (writerAliases.isEmpty())
        return tr("There must be at least 1 %1 item that is writing to a file.")
            .arg(tr("Output/Chart"));

    for (InputNode *input : qAsConst(inputs)) {
        // Disabled outputs and charts that write no file are compared here as well. An empty alias
        // cannot match, because each collected input has one.
        for (OutputNode *output : outputs) {
            if (output->alias() == input->alias())
                return tr("Input and Output items cannot have the same alias for batch "
                          "processing ('%1').")
                    .arg(input->alias());
        }
        for (ChartNode *chart : charts) {
            if (chart->alias() == input->alias())
                return tr("Input and Chart items cannot have the same alias for batch "
                          "processing ('%1').")
                    .arg(input->alias());
        }
    }
    // One input with a writing item somewhere below it is enough. The search by type does not tell
    // whether an item writes, hence the second test with writesToFile.
    const bool connected = std::any_of(inputs.cbegin(), inputs.cend(), [](InputNode *input) {
        const QSet<Node *> below = input->downstreamOfType(OutputItemType, false) +
                                   input->downstreamOfType(ChartItemType, false);
        return std::any_of(below.cbegin(), below.cend(), writesToFile);
    });
    if (!connected)
        return tr("At least 1 file input must be connected to a %1 writing to a file.")
            .arg(tr("Output/Chart"));
    return QString();
}

BatchRowRun::BatchRowRun(const GraphScene &scene, const BatchAliasTable &table,
                         const QStringList &texts)
    : m_copy(scene.clone(GraphScene::DocumentCopy))
{
    // Nobody watches the items of a batch run: as in a command-line run, an item whose
    // options cannot be honoured as written fails instead of passing on a result made with
    // other options.
    m_copy->setOptionProblemsFail(true);
    const QList<InputNode *> inputs = m_copy->inputNodes(false);
    for (int i = 0; i < table.size() && i < texts.size(); ++i) {
        const QString &text = texts.at(i);
        // The loop goes on after a match, because several inputs may share the alias.
        for (InputNode *input : inputs) {
            if (input->alias() != table.at(i).alias)
                continue;
            if (input->isFolder())
                input->setFolderSpec(FolderSpec::fromText(text, input->isExcel()));
            else if (input->isFile())
                input->setPathAndSheet(pathWithoutSheet(text), sheetOfPath(text));
            if (!m_inputs.contains(input))
                m_inputs << input;
        }
    }
}

// Defined here because the header only declares GraphScene, and unique_ptr needs the complete type
// to delete it.
BatchRowRun::~BatchRowRun() = default;

void BatchRowRun::setOutputTarget(int id, const QString &path, const QString &sheet)
{
    auto *output = dynamic_cast<OutputNode *>(m_copy->nodeById(id));
    if (!output)
        return;
    output->setPathAndSheet(path, sheet);
    if (!m_outputs.contains(output))
        m_outputs << output;
}

void BatchRowRun::setChartTarget(int id, const QString &path)
{
    auto *chart = dynamic_cast<ChartNode *>(m_copy->nodeById(id));
    if (!chart)
        return;
    chart->setPath(path);
    if (!m_charts.contains(chart))
        m_charts << chart;
}

QList<BatchLogLine> BatchRowRun::clearAppendTargets(QSet<QString> &clearedPaths)
{
    QList<BatchLogLine> lines;
    for (OutputNode *output : qAsConst(m_outputs)) {
        if (output->writeMode() != WriteAppend)
            continue;
        QString path = output->path();
        QString sheet;
        output->expandPathVariables(path, sheet);
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (!QFileInfo(path).isFile() || clearedPaths.contains(absolute))
            continue;
        // Recorded before the attempt, so that a file that cannot be removed is reported once and
        // a second output appending to the same file does not delete it again.
        clearedPaths << absolute;
        const bool blocked = settings() && optionDefaults().isOutputExtensionBlocked(path);
        // The tests stand in this order so that QFile::remove is reached only for an unblocked,
        // regular file; each refusal ends in the same error line.
        if (!blocked && isRegularFileOrNew(path) && QFile::remove(path))
            lines.append({tr("'%1' already exists, cleared before first append").arg(path), false});
        else
            lines.append(
                {tr("'%1' already exists, unable to clear before first append").arg(path), true});
    }
    return lines;
}

BatchRunOutcome BatchRowRun::run(const std::function<void(Node *)> &nodeProcessed)
{
    QMetaObject::Connection connection;
    if (nodeProcessed)
        connection = QObject::connect(m_copy.get(), &GraphScene::nodeProcessed, nodeProcessed);
    m_copy->run(RunForceAll, true);
    QObject::disconnect(connection);

    // Only an item that ended up to date counts as processed: an item that failed or that
    // the run never reached is an error.
    BatchRunOutcome outcome;
    // Each item adds one to either done or errors, while its warnings count in both cases: of 3
    // transforms with one failed, transformsDone is 2 and errors grows by 1.
    auto count = [&outcome](const Node *node, int &done) {
        if (node->status() == StatusDone)
            ++done;
        else
            ++outcome.errors;
        outcome.warnings += node->warningCount();
    };
    for (InputNode *input : qAsConst(m_inputs))
        count(input, outcome.inputsDone);
    // The transforms are taken from the whole copy, whereas inputs, outputs and charts count only
    // if they were given a text or a target.
    for (TransformNode *transform : m_copy->transformNodes(false))
        count(transform, outcome.transformsDone);
    for (OutputNode *output : qAsConst(m_outputs)) {
        count(output, outcome.outputsDone);
        if (output->status() != StatusDone)
            continue;
        const QSet<QString> written = output->writtenFiles();
        for (const QString &file : written) {
            outcome.outputFiles.insert(file);
            // A list rather than a set, so a file written by two outputs appears twice and can be
            // recognised as overwritten more than once.
            if (output->writeMode() == WriteOverwrite)
                outcome.overwrites << file;
        }
    }
    for (ChartNode *chart : qAsConst(m_charts)) {
        count(chart, outcome.chartsDone);
        if (chart->status() != StatusDone)
            continue;
        const QString file = chart->writtenFilePath();
        if (!file.isEmpty()) {
            outcome.chartFiles.insert(file);
            outcome.overwrites << file;
        }
    }
    return outcome;
}
