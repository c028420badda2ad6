/*
 * Tests one cell value against a condition whose right-hand side may depend on the row. Both
 * methods first build the operand, then hand it to a comparison; they differ only in the
 * comparison function used.
 */
#include "data/columncondition.h"

#include "data/compareoperators.h"
#include "data/dataset.h"

bool ColumnCondition::matches(const Dataset &dataset,
                              const QHash<QString, ColumnIndex> &columnIndexByName, RowIndex row,
                              const QString &value, const QString &dateFormat,
                              bool caseSensitive) const
{
    // Substituted anew on each call, because a value text such as "$(3)" can give a different
    // operand for every row.
    const QString operand = dataset.substituteColumnVariables(columnIndexByName, row, m_value);
    return compareValues(m_operator, value, operand, dateFormat, dateFormat, caseSensitive);
}

bool ColumnCondition::matchesCached(const Dataset &dataset,
                                    const QHash<QString, ColumnIndex> &columnIndexByName,
                                    RowIndex row, const QString &value, const QString &dateFormat,
                                    bool caseSensitive) const
{
    const QString operand = dataset.substituteColumnVariables(columnIndexByName, row, m_value);
    return compareValuesCached(m_operator, value, operand, dateFormat, dateFormat, caseSensitive);
}
