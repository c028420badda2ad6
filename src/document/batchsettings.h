#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// The batch part of a document: the cells of the batch table, each under (row, alias) with
// the alias of the item that owns the column, and the options of the batch log. A plain value
// record; the main window owns one per document, the batch dialog edits it and the document
// writer and reader store it.
// Invariant: every stored key has a row below rowCount().
class BatchSettings
{
public:
    // No rows, no values, verbosity Normal (2), no log file, empty log path, overwrite.
    BatchSettings() = default;

    // Rows at or above this are refused: a damaged document must not make the batch table
    // build millions of rows.
    static const int MaximumRows = 100000;

    // Back to the defaults above.
    void clear();
    // Stores the value under (row, alias), replacing an earlier one, and raises rowCount()
    // to row + 1 when it was lower (it is never lowered). A row outside 0 .. MaximumRows - 1
    // is ignored.
    void addValue(int row, const QString &alias, const QString &value);
    // The stored text, or "" when there is none.
    QString value(int row, const QString &alias) const;
    // Whether a value (possibly empty) is stored under (row, alias).
    bool hasValue(int row, const QString &alias) const;
    // Every stored key once, ordered by row and then alias (so documents come out the same
    // every time).
    QList<QPair<int, QString>> keys() const;
    int rowCount() const { return m_rowCount; }
    bool hasNoRows() const { return m_rowCount == 0; }

    // Sets the four log options together.
    void setLogging(int verbosity, bool enabled, const QString &path, bool append);
    // A Verbosity code.
    int verbosity() const { return m_verbosity; }
    bool loggingEnabled() const { return m_loggingEnabled; }
    // The log path as entered; it may hold file-name variables.
    QString logPath() const { return m_logPath; }
    // true appends to an existing log file, false overwrites it.
    bool appendLog() const { return m_appendLog; }

    bool operator==(const BatchSettings &other) const;
    bool operator!=(const BatchSettings &other) const { return !(*this == other); }

private:
    int m_rowCount = 0;
    QMap<QPair<int, QString>, QString> m_values;
    int m_verbosity = 2;
    bool m_loggingEnabled = false;
    QString m_logPath;
    bool m_appendLog = false;
};
