// Summary texts and the not-set test of Parameter.

#include "transform/parameter.h"

#include "data/dataset.h"
#include "data/environment.h"
#include "data/numbertext.h"
#include "graph/node.h"
#include "transform/parameterkinds.h"
#include "transform/records/columnrename.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/records/replaceterm.h"
#include "transform/records/sortcolumn.h"
#include "transform/records/splitrowsspec.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/records/verifyrule.h"

namespace {

const QString needsUpdatingText()
{
    return QStringLiteral("Needs updating");
}

QString charSummary(QChar c)
{
    if (c == QLatin1Char(' '))
        return QStringLiteral("<Space>");
    if (c == QLatin1Char('\t'))
        return QStringLiteral("<Tab>");
    return QString(c);
}

QString splitRowsSummary(const SplitRowsSpec& split)
{
    switch (split.mode) {
    case SplitRowsSpec::MatchingNames:
        return QStringLiteral("By matching column names");
    case SplitRowsSpec::Automatic:
        return QStringLiteral("Automatically by column names");
    case SplitRowsSpec::EveryNColumns:
        if (split.times == 1)
            return QStringLiteral("1 time");
        return QStringLiteral("every %2 column(s), %1 times").arg(split.times).arg(split.every);
    default:
        return QString();
    }
}

} // namespace

QString Parameter::sortSummary() const
{
    const Dataset* data = sourceDataset();
    if (!data)
        return QString();
    const QList<SortColumn> columns = sortColumns();
    QString text = QStringLiteral("%1 column(s)").arg(columns.size());
    QStringList items;
    for (const SortColumn& column : columns) {
        if (items.size() >= 3) {
            items.append(QStringLiteral("..."));
            break;
        }
        const ColumnIndex index = data->columnIndexForRef(column.column);
        if (!index.isValid())
            continue;
        if (m_type == ParameterType::SortColumns)
            items.append(column.ascending ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"));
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
    return m_sourceNode->columnListText(columnRefs(), 3);
}

QString Parameter::summaryText() const
{
    switch (m_type) {
    case ParameterType::SingleColumn: {
        if (m_hasPendingText)
            return needsUpdatingText();
        const Dataset* data = sourceDataset();
        if (data) {
            const ColumnRef ref = columnRef();
            const ColumnIndex index = ref.isNull() ? ColumnIndex() : data->columnIndexForRef(ref);
            if (index.isValid() && index.value() < data->columnCount())
                return data->columnName(index);
        }
        return m_noneText;
    }
    case ParameterType::MultipleColumns:
    case ParameterType::ReorderColumns:
    case ParameterType::OptionalColumns:
        return m_hasPendingText ? needsUpdatingText() : columnListSummary();
    case ParameterType::SortColumns:
    case ParameterType::PivotColumns:
        return m_hasPendingText ? needsUpdatingText() : sortSummary();
    case ParameterType::FilterColumns:
        return QStringLiteral("%1 term(s)").arg(filterTerms().terms.size());
    case ParameterType::Bool:
        return boolValue() ? QStringLiteral("Yes") : QStringLiteral("No");
    case ParameterType::Selection:
        return selectionText();
    case ParameterType::Text:
    case ParameterType::Script:
    case ParameterType::LongText:
        return stringValue();
    case ParameterType::Int:
        return intText(intValue(), true);
    case ParameterType::Char:
        return charSummary(charValue());
    case ParameterType::If:
        return QStringLiteral("%1 if/elseif + else").arg(ifRules().clauses.size());
    case ParameterType::RenameColumns:
        return QStringLiteral("%1 column(s) renamed").arg(columnRenames().size());
    case ParameterType::SplitRows:
        return splitRowsSummary(splitRowsSpec());
    case ParameterType::Unique:
        return QStringLiteral("%1 unique column(s)").arg(uniqueColumnOptions().size());
    case ParameterType::ReplaceTerms:
        return QStringLiteral("%1 term(s)").arg(replaceTerms().size());
    case ParameterType::Real:
        return doubleText(realValue(), true, -1, true);
    case ParameterType::VerifyRules:
        return verifyRules().summaryText();
    case ParameterType::Date:
        return longDateText(dateValue());
    case ParameterType::Locale:
        return localeDisplayName(localeValue());
    default:
        return QString();
    }
}

bool Parameter::isShownInSummary() const
{
    return parameterKind(m_type).shownInSummary;
}

bool Parameter::isUnset() const
{
    switch (m_type) {
    case ParameterType::SingleColumn:
        return m_warnWhenNoneSelected && !columnNumber().isValid();
    case ParameterType::MultipleColumns:
        return columnNumbers().isEmpty();
    case ParameterType::SortColumns:
    case ParameterType::PivotColumns:
        return sortColumns().isEmpty();
    case ParameterType::FilterColumns:
        return filterTerms().terms.isEmpty();
    case ParameterType::Selection:
        return m_warnWhenFirstChoice && selectionIndex() == 0;
    case ParameterType::Text:
    case ParameterType::LongText:
        return m_warnWhenEmpty && stringValue().isEmpty();
    case ParameterType::Int:
        return m_warnWhenZero && intValue() == 0;
    case ParameterType::Char:
        return charValue().isNull();
    case ParameterType::If:
        return ifRules().clauses.isEmpty();
    case ParameterType::Script:
        return stringValue().trimmed().isEmpty();
    case ParameterType::SplitRows: {
        const SplitRowsSpec split = splitRowsSpec();
        if (split.mode == SplitRowsSpec::MatchingNames)
            return split.matchValue.isEmpty();
        if (split.mode == SplitRowsSpec::EveryNColumns)
            return split.startColumn.isNull();
        return false;
    }
    case ParameterType::Unique:
        return uniqueOperationCount(uniqueColumnOptions(), 0) == 0;
    case ParameterType::ReplaceTerms:
        return replaceTerms().isEmpty();
    default:
        return false;
    }
}
