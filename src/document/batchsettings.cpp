/*
 * Keeps the batch table as a sparse map from row and alias to text, beside the log options;
 * addValue is the one method that fills the map, and it keeps the row count above each stored row.
 */
#include "document/batchsettings.h"

void BatchSettings::clear()
{
    *this = BatchSettings();
}

void BatchSettings::addValue(int row, const QString &alias, const QString &value)
{
    if (row < 0 || row >= MaximumRows)
        return;
    m_values.insert(qMakePair(row, alias), value);
    // Rows may arrive in any order and with gaps: a first value in row 4 makes the count 5, and
    // one added later in row 1 leaves it there.
    if (m_rowCount < row + 1)
        m_rowCount = row + 1;
}

QString BatchSettings::value(int row, const QString &alias) const
{
    return m_values.value(qMakePair(row, alias));
}

bool BatchSettings::hasValue(int row, const QString &alias) const
{
    return m_values.contains(qMakePair(row, alias));
}

QList<QPair<int, QString>> BatchSettings::keys() const
{
    return m_values.keys();
}

void BatchSettings::setLogging(int verbosity, bool enabled, const QString &path, bool append)
{
    m_verbosity = verbosity;
    m_loggingEnabled = enabled;
    m_logPath = path;
    m_appendLog = append;
}

bool BatchSettings::operator==(const BatchSettings &other) const
{
    return m_rowCount == other.m_rowCount && m_values == other.m_values &&
           m_verbosity == other.m_verbosity && m_loggingEnabled == other.m_loggingEnabled &&
           m_logPath == other.m_logPath && m_appendLog == other.m_appendLog;
}
