// Summary texts and the not-set test of Parameter.

#include "transform/parameter.h"

#include "data/dataset.h"
#include "transform/parameterkinds.h"
#include "transform/records/sortcolumn.h"
#include "transform/sourceitem.h"

// The leading number counts all the sort columns, while the brackets name just those found in the
// source and end in "..." once three items are in. For PivotColumns, which gets no arrows, five
// found columns A to E under a header give "5 column(s) (A,B,C,...)".
QString Parameter::sortSummary() const
{
    const Dataset *data = sourceDataset();
    if (!data)
        return QString();
    const QList<SortColumn> columns = sortColumns();
    QString text = QStringLiteral("%1 column(s)").arg(columns.size());
    QStringList items;
    for (const SortColumn &column : columns) {
        if (items.size() >= 3) {
            items.append(QStringLiteral("..."));
            break;
        }
        // A column the source cannot find drops out of the brackets but stays in the count: a
        // pivot on A and a lost column reads "2 column(s) (A)".
        const ColumnIndex index = data->columnIndexForRef(column.column);
        if (!index.isValid())
            continue;
        if (m_type == ParameterType::SortColumns)
            items.append(column.ascending ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"));
        // Without a header the 1-based position stands in for the name, so index 4 shows as "5".
        if (data->hasHeader() && index.value() < data->columnCount())
            items.append(data->columnName(index));
        else
            items.append(QString::number(index.value() + 1));
    }
    if (!items.isEmpty())
        text += QStringLiteral(" (%1)").arg(items.join(QLatin1Char(',')));
    return text;
}

QString Parameter::columnListSummary() const
{
    if (!m_sourceNode)
        return QString();
    return itemColumnListText(m_sourceNode, columnRefs(), 3);
}

QString Parameter::summaryText() const
{
    const ParameterSummary summary = parameterKind(m_type).summary;
    return summary ? summary(*this) : QString();
}

bool Parameter::isShownInSummary() const
{
    return parameterKind(m_type).shownInSummary;
}

bool Parameter::isUnset() const
{
    const ParameterUnsetTest isUnsetOption = parameterKind(m_type).isUnset;
    if (!isUnsetOption)
        return false;
    if (!m_text.hasPendingText())
        return isUnsetOption(*this);
    // Document text not read yet is judged by what it stores, not by the default it hides:
    // its columns as stand-ins, which count as chosen.
    Parameter stored(*this);
    // The stored value goes into a copy, because this const test must leave the option and its
    // pending text as they are.
    stored.m_text.showStoredValue(stored);
    return isUnsetOption(stored);
}
