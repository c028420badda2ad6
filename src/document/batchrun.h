#pragma once

// The parts of a batch run that need no window: which files a row's input cell names, the
// combinations of one file per alias (produced one at a time), one run of a combination with
// its outcome, and the text of log lines.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class ChartNode;
class GraphScene;
class InputNode;
class Node;
class OutputNode;

// The texts one input alias takes in a batch row (file paths, paths with a bracketed sheet,
// or folders with their wildcards), in the order they were found.
struct BatchAliasFiles {
    QString alias;
    QStringList texts;
};
using BatchAliasTable = QVector<BatchAliasFiles>;

// Every combination of one text per alias of a table, in order, the first alias varying
// slowest. Only the current positions are kept, so a table of three aliases with 1,000
// texts each costs no more memory than one of one text each. A table that is empty or holds
// an alias without texts gives no combinations.
class BatchCombinations
{
public:
    explicit BatchCombinations(const BatchAliasTable &table);

    // The next combination (the n-th text belongs to the n-th alias of the table); false
    // once every combination was given.
    bool next(QStringList *combination);
    // How many combinations there are in all (64-bit, saturating at the largest value).
    qint64 count() const { return m_count; }
    const BatchAliasTable &table() const { return m_table; }

private:
    BatchAliasTable m_table;
    QVector<int> m_positions;
    qint64 m_count = 0;
    bool m_started = false;
    bool m_done = false;
};

// What an input cell of a batch row names.
struct BatchCellFiles {
    // Paths in native form, a sheet name in brackets appended where a sheet list applies.
    QStringList entries;
    // The line for the log when the cell named nothing usable (empty otherwise).
    QString errorLine;
    // Whether that line counts as an error of the batch (a missing file does, an empty
    // wildcard match does not).
    bool countsAsError = false;
};

// The sheet names of a workbook, in workbook order (non-empty worksheets); `available` is set
// false when the workbook cannot be listed, and the caller then takes the file alone.
// This is the one place a batch asks for the sheets of a workbook.
QStringList batchWorkbookSheetNames(const QString &path, int fileType, bool *available);

// The files a file input's cell names: `cellText` is the chooser's text, a path (its file
// name may hold * and ?) optionally followed by a bracketed list of sheet names or sheet
// wildcards, used for workbooks (`workbook`). A sheet wildcard matching no sheet of a
// readable workbook gives the line "No sheets match '%1' in '%2'." when nothing else was
// found.
BatchCellFiles batchFileCellEntries(const QString &cellText, bool workbook, int fileType);

// Elapsed milliseconds as seconds in the batch log's form: 'g' with 6 significant digits.
QString batchSeconds(qint64 milliseconds);

// A log line for the results view: HTML-escaped with every space a non-breaking space, in
// red for an error line.
QString batchLogHtml(const QString &text, bool isError);
// A log line for the log file: the text, or "** text **" for an error line, without the
// line ending.
QString batchLogFileText(const QString &text, bool isError);

// Whether the scene is fit for batch processing: empty when it is, else the message of the
// first check that fails (aliases of file and folder inputs, outputs and file-writing charts,
// and at least one input feeding something that writes a file).
QString batchProcessCheck(const GraphScene *scene);

// What one run of a batch did: the items that ended up to date, the errors and warnings,
// the files it wrote, and the files Overwrite outputs and charts wrote (once per write, for
// the batch's "overwritten multiple times" count).
struct BatchRunOutcome {
    int inputsDone = 0;
    int transformsDone = 0;
    int outputsDone = 0;
    int chartsDone = 0;
    int errors = 0;
    int warnings = 0;
    QSet<QString> outputFiles;
    QSet<QString> chartFiles;
    QStringList overwrites;
};

// A line for the batch log, and whether it reports an error.
struct BatchLogLine {
    QString text;
    bool isError = false;
};

// One run of a batch row: a copy of the document with the inputs of each alias pointed at
// one combination's texts and the outputs and charts at the row's locations, run with every
// item forced. The scene it copies is left untouched; the window only shows the outcome.
class BatchRowRun
{
public:
    // `texts` holds one text per alias of `table` (a combination of BatchCombinations).
    BatchRowRun(const GraphScene &scene, const BatchAliasTable &table, const QStringList &texts);
    ~BatchRowRun();
    BatchRowRun(const BatchRowRun &) = delete;
    BatchRowRun &operator=(const BatchRowRun &) = delete;

    // The row's location for the output or chart with this item id; outputs and charts
    // given none are left out of the run's counts (they still run with their own paths).
    void setOutputTarget(int id, const QString &path, const QString &sheet);
    void setChartTarget(int id, const QString &path);

    // Removes the existing files of Append outputs before the batch first writes them, once
    // per batch: `clearedPaths` holds the absolute paths the batch already cleared (or tried
    // to). Blocked extensions and what is not a regular file are never removed. Gives the
    // lines for the log.
    QList<BatchLogLine> clearAppendTargets(QSet<QString> &clearedPaths);

    // Runs the copy; `nodeProcessed` is told of each item as it finishes.
    BatchRunOutcome run(const std::function<void(Node *)> &nodeProcessed);

private:
    std::unique_ptr<GraphScene> m_copy;
    QList<InputNode *> m_inputs;
    QList<OutputNode *> m_outputs;
    QList<ChartNode *> m_charts;
};
