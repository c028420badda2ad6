/*
 * Reads the filter terms from the stored option, collects the numbers of the rows that pass them,
 * and copies those rows into a new dataset with the input's columns and header. Regular
 * expressions are checked before the scan, so a bad one fails the run before a row is tested. A
 * disabled filter and a default set of terms both bypass the scan and copy the input whole. The
 * value caches are cleared on both ways out of the scan, finished or stopped, and a new exit must
 * do the same.
 */
#include "transforms/row/transformfilter.h"

#include "data/columncells.h"
#include "data/compareoperators.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/records/filterterms.h"
#include "transform/sourceitem.h"

#include <QRegularExpression>

#include <vector>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString CaseSensitiveName = QStringLiteral("Case_Sensitive");
const QString DisableName = QStringLiteral("Disable");

// Expects input rows minus output rows: 0 gives "No changes", 1 gives "1 row removed" and 5 gives
// "5 rows removed".
QString removedSummary(int removed)
{
    if (removed == 0)
        return QStringLiteral("No changes");
    return QStringLiteral("%1 %2 removed")
        .arg(intText(removed, true), removed == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
}

} // namespace

TransformFilter::TransformFilter()
    : Transform(
          TransformDescriptor(19, QStringLiteral("Filter"), QStringLiteral("Filter"), CategoryRow)
              .traits(TransformTrait::UsesDateFormats)
              .failsOnGoneColumns({ColumnsName})
              .description(QStringLiteral(
                  "Remove or keep rows by text, date or numeric values in selected columns."))
              .keywords({"filters", "filtering", "matching", "matches", "keeps", "removes", "all",
                         "any", "regular", "regex", "grep", "selects", "sumif", "countif", "drop"}))
{
}

void TransformFilter::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    addOption(new Parameter(T::FilterColumns, ColumnsName, QStringLiteral("Filtering"),
                            upstream.value(0)),
              QString(), NotRemembered);
    addOption(new Parameter(T::Bool, CaseSensitiveName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Check for case sensitive text matching."), useUserDefaults);
    // Passes NotRemembered where the case option passes useUserDefaults, so the caller's wish for
    // user defaults doesn't reach this switch.
    addOption(
        new Parameter(T::Bool, DisableName, QStringLiteral("disable filtering"), false),
        QStringLiteral("Check to disable filtering (which means that transform does nothing)."),
        NotRemembered, [](Parameter &option) { option.setWarnWhenChecked(true); });
}

QList<QPair<QString, bool>> TransformFilter::parameterStates() const
{
    const Parameter *disable = parameter(DisableName);
    if (!disable || !parameter(ColumnsName))
        return {};
    const bool on = !disable->boolValue();
    // "Disable" stays on whatever its value; otherwise a filter once disabled could not be enabled
    // again.
    return {{ColumnsName, on}, {CaseSensitiveName, on}, {DisableName, true}};
}

// Stops at the first pattern that fails, so the message names one even if several are bad. The
// message is left untouched when the result is false.
bool TransformFilter::hasInvalidPattern(const FilterTerms &terms, QString &message)
{
    for (const ColumnCondition &term : terms.terms) {
        // Under other operators the value is not a pattern, so a text such as "(" must not be
        // rejected there.
        const int op = term.compareOperator();
        if (op != CompareMatchesRegex && op != CompareNotMatchesRegex)
            continue;
        // A pattern with column variables is only complete row by row.
        if (term.value().contains(QLatin1String("$(")))
            continue;
        const QRegularExpression expression(term.value());
        if (!expression.isValid()) {
            message = QStringLiteral("Invalid regular expression '%1': %2")
                          .arg(term.value(), expression.errorString());
            return true;
        }
    }
    return false;
}

Dataset TransformFilter::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    Dataset result;
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *caseSensitive = parameter(CaseSensitiveName);
    const Parameter *disable = parameter(DisableName);
    if (inputs.size() != 1 || !inputs.first() || !columns || !caseSensitive || !disable)
        return result;
    const Dataset &data = *inputs.first()->dataset();

    // A disabled filter is a successful run with a warning: the copy has as many rows as the
    // input, so the summary reads "No changes".
    if (disable->boolValue()) {
        result = data;
        m_warnings.append(QStringLiteral("Filtering is disabled"));
    } else {
        // The terms as kept: a term on a column the input lacks fails the item at the column
        // check before the run, and never counts here as a term on no column (any column).
        const FilterTerms terms = filterTermsFromVariant(columns->columnText().keptValue(*columns));
        QString badPattern;
        if (terms.isDefault()) {
            result = data;
        } else if (hasInvalidPattern(terms, badPattern)) {
            // Matching nothing (or everything, for "does not match") would pass for a
            // filter that worked.
            failed = true;
            m_warnings.append(badPattern);
            return result;
        } else {
            // Set before any row is added, so the result keeps the input's width even when no row
            // passes or the input has none.
            result.setColumnCount(data.columnCount());
            if (data.hasRows()) {
                const QHash<QString, ColumnIndex> names = data.columnIndexByName();
                // Date formats are detected once, for the columns the terms refer to, so the whole
                // scan tests rows against the same formats.
                const QMap<ColumnIndex, QString> dateFormats =
                    detectDateColumns(data, terms.referencedColumns(data));
                const int rowCount = data.rowCount();
                std::vector<int> passed;
                // The callback returns true to go on, hence the negation of progressStops. At row
                // 50 of 200 it reports 0.25.
                if (!terms.passingRows(data, names, dateFormats, caseSensitive->boolValue(), passed,
                                       [this, rowCount](int row) {
                                           return !progressStops(double(row) / rowCount);
                                       })) {
                    // This return skips the clearing after the scan, so the caches have to be
                    // emptied here too.
                    Dataset::clearValueCaches();
                    return stopped(failed);
                }
                // Rows are copied only once the scan has finished, from the row numbers collected
                // in `passed`.
                appendRowsOf(result, data, passed);
            }
            Dataset::clearValueCaches();
            // The result was built from nothing, so column references and header must be carried
            // over explicitly. The header is set only if the input has one, which keeps a
            // headerless dataset headerless.
            result.setColumnRefs(data.columnRefs());
            if (data.hasHeader())
                result.setHeader(data.headerNames());
        }
    }
    m_summary = removedSummary(data.rowCount() - result.rowCount());
    return result;
}
