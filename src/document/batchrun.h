#pragma once

// The parts of a batch run that need no window: which files a row's input cell names, the
// combinations of one file per alias (produced one at a time), and the text of log lines.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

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

class GraphScene;

// Whether the scene is fit for batch processing: empty when it is, else the message of the
// first check that fails (aliases of file and folder inputs, outputs and file-writing charts,
// and at least one input feeding something that writes a file).
QString batchProcessCheck(const GraphScene *scene);
