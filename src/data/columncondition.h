#pragma once

#include "data/columnref.h"
#include "data/enumerations.h"
#include "data/indexes.h"

#include <QHash>
#include <QString>

class Dataset;

// One condition of the Filter, If, New Rows and Slice transforms: a column, an operator and a
// value text that may hold column variables ("$(name)", "$(3)"). The caller resolves the
// column and passes that column's cell of the row as the value to test.
class ColumnCondition
{
public:
    ColumnCondition() = default;
    ColumnCondition(const ColumnRef &column, int op, const QString &valueText)
        : m_column(column), m_operator(static_cast<CompareOperator>(toCompareOperator(op))),
          m_storedOperator(op), m_value(valueText)
    {
    }

    ColumnRef column() const { return m_column; }
    void setColumn(const ColumnRef &column) { m_column = column; }
    // The operator code; out-of-range codes were turned into 0 (contains).
    CompareOperator compareOperator() const { return m_operator; }
    void setCompareOperator(int op)
    {
        m_operator = static_cast<CompareOperator>(toCompareOperator(op));
        m_storedOperator = op;
    }
    // The operator code as it was given, out-of-range codes included; value forms keep it
    // so that a stored code naming no operator can be reported rather than read as 0.
    int storedOperator() const { return m_storedOperator; }
    bool hasKnownOperator() const { return m_storedOperator == int(m_operator); }
    // The value text as the user wrote it, variables unsubstituted.
    QString value() const { return m_value; }
    void setValue(const QString &valueText) { m_value = valueText; }

    // True when value satisfies the condition at row: the value text with the row's column
    // variables substituted is the operand; dateFormat serves both sides.
    bool matches(const Dataset &dataset, const QHash<QString, ColumnIndex> &columnIndexByName,
                 RowIndex row, const QString &value, const QString &dateFormat,
                 bool caseSensitive) const;
    // matches, reading dates and numbers through the process-wide value caches.
    bool matchesCached(const Dataset &dataset, const QHash<QString, ColumnIndex> &columnIndexByName,
                       RowIndex row, const QString &value, const QString &dateFormat,
                       bool caseSensitive) const;

    bool operator==(const ColumnCondition &other) const
    {
        return m_column == other.m_column && m_operator == other.m_operator &&
               m_value == other.m_value;
    }
    bool operator!=(const ColumnCondition &other) const { return !(*this == other); }

private:
    ColumnRef m_column;
    CompareOperator m_operator = CompareContains;
    int m_storedOperator = CompareContains;
    QString m_value;
};
