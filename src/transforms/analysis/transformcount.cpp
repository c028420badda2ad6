/*
 * Tallies the distinct texts of one column and writes them as rows of text and count. execute
 * makes a single pass over the source rows, filling a map of counts and, where asked for, the
 * first spelling of each text and the list of its rows. It then puts the texts in the wanted order
 * and only after that writes the table, so that drill-down rows are attached to the final row
 * positions. The options made in createParameters are found again by name, both in execute and
 * when the enabled states are worked out.
 */
#include "transforms/analysis/transformcount.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"

#include <QHash>
#include <QMap>

#include <algorithm>

namespace
{

// These names are the keys for parameter(), so an option has to be created and looked up with the
// same constant.
const QString AutoNewNameName = QStringLiteral("Auto_New_Name");
const QString NewNameName = QStringLiteral("New_Name");
const QString ColumnName = QStringLiteral("Column");
const QString SortName = QStringLiteral("Sort");
const QString OrderName = QStringLiteral("Order");
const QString CaseSensitiveName = QStringLiteral("Case_Sensitive");
const QString DrilldownName = QStringLiteral("Drilldown");

// Offered as choices and also compared with the chosen text in execute; a choice spelled in two
// ways would silently select the other branch.
const QString SortByCount = QStringLiteral("Count");
const QString SortByText = QStringLiteral("Text");
const QString Ascending = QStringLiteral("Ascending");
const QString Descending = QStringLiteral("Descending");

} // namespace

TransformCount::TransformCount()
    : Transform(
          TransformDescriptor(11, QStringLiteral("Count"), QStringLiteral("Count"),
                              CategoryAnalysis)
              .traits(TransformTrait::KeepsDrilldown | TransformTrait::HidesDisabledParameters)
              .failsOnGoneColumns({ColumnName})
              .description(QStringLiteral(
                  "Count the number of occurrences of each item of text in the selected column."))
              .keywords({"counts", "occurrences", "sums", "totals", "frequency", "frequencies",
                         "countif"}))
{
}

void TransformCount::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    // Null when there is no upstream item, since QList::value returns a default for an index out
    // of range.
    SourceItem *source = upstream.value(0);

    addOption(
        new Parameter(T::Bool, AutoNewNameName, QStringLiteral("automatic new column name"), true),
        QStringLiteral("Uncheck to manually set the new column name."), useUserDefaults);
    addOption(new Parameter(T::Text, NewNameName, QStringLiteral("New column name"), displayName()),
              QStringLiteral("The name for the new column."), NotRemembered);
    Parameter *column =
        addOption(new Parameter(T::SingleColumn, ColumnName, QStringLiteral("Column"), source),
                  QStringLiteral("The column in the upstream dataset to count occurrences in."),
                  NotRemembered);
    column->preselectSingleColumn();
    addOption(new Parameter(T::Selection, SortName, QStringLiteral("Sort by"), SortByCount,
                            QStringList{SortByCount, SortByText}),
              QStringLiteral("How to sort results.\n%1=sort by the alphabetic value of the left "
                             "column.\n%2=sort by the numeric value of the right column.")
                  .arg(SortByText, SortByCount),
              useUserDefaults);
    addOption(new Parameter(T::Selection, OrderName, QStringLiteral("Order"), Descending,
                            QStringList{Ascending, Descending}),
              QStringLiteral("The order to sort results."), useUserDefaults);
    addOption(new Parameter(T::Bool, CaseSensitiveName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Converts all to lower case if unchecked."), useUserDefaults);
    addOption(new Parameter(T::Bool, DrilldownName, QStringLiteral("allow drilldown"), false),
              QStringLiteral("Allow double click to drilldown in the data table."),
              useUserDefaults);
}

QList<QPair<QString, bool>> TransformCount::parameterStates() const
{
    const Parameter *autoName = parameter(AutoNewNameName);
    // Without both options there is no state to give, and the pointer below must not be null.
    if (!autoName || !parameter(NewNameName))
        return {};
    return {{NewNameName, !autoName->boolValue()}};
}

Dataset TransformCount::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    Dataset result;
    // Returns before the summary is touched, unlike the paths below, which end by setting it.
    if (inputs.size() != 1 || !inputs.first())
        return result;
    const Parameter *autoName = parameter(AutoNewNameName);
    const Parameter *newName = parameter(NewNameName);
    const Parameter *column = parameter(ColumnName);
    const Parameter *sort = parameter(SortName);
    const Parameter *order = parameter(OrderName);
    const Parameter *caseSensitive = parameter(CaseSensitiveName);
    const Parameter *drilldown = parameter(DrilldownName);
    qint64 counted = 0;
    // If one of the options is missing, the table stays empty and the summary reports zero counted
    // from zero rows.
    if (autoName && newName && column && sort && order && caseSensitive && drilldown) {
        const Dataset &data = *inputs.first()->dataset();
        const int number = column->columnNumber().value();
        // Column numbers start at 1, so anything lower means that none is chosen. The result then
        // has two headed columns and no rows.
        if (number < 1) {
            result.resize(0, 2);
            result.setHeader({QStringLiteral("<None selected>"),
                              autoName->boolValue() ? displayName() : newName->stringValue()});
        } else {
            const ColumnIndex c(number - 1);
            const bool matchCase = caseSensitive->boolValue();
            const bool withDrilldown = drilldown->boolValue();
            // Counts in text order; the source rows per text for drill-down.
            QMap<QString, qint64> counts;
            // From the lower-cased text to the spelling met first; filled only when case is
            // ignored.
            QHash<QString, QString> firstForm;
            QHash<QString, QList<RowIndex>> sourceRows;
            const int n = data.rowCount();
            for (int r = 0; r < n; ++r) {
                // Asked once per 1000 rows to keep the check cheap. n cannot be zero inside the
                // loop, and a stop drops the partial counts.
                if (r % 1000 == 0 && progressStops(double(r) / n))
                    return stopped(failed);
                QString value = data.cell(RowIndex(r), c);
                if (!matchCase) {
                    // Folding only decides which texts belong together; the output keeps the first
                    // spelling. "Apple", "APPLE" and "apple" in that order give one row "Apple"
                    // with the count 3.
                    const QString folded = value.toLower();
                    const auto it = firstForm.constFind(folded);
                    if (it != firstForm.constEnd())
                        value = it.value();
                    else
                        firstForm.insert(folded, value);
                }
                // A text not yet in the map starts at zero, so its first occurrence makes it 1.
                ++counts[value];
                if (withDrilldown)
                    sourceRows[value].append(RowIndex(r));
                ++counted;
            }

            QStringList sorted;
            sorted.reserve(counts.size());
            // Any order other than "Descending" sorts ascending, just as any sort choice other
            // than "Text" sorts by count.
            const bool descending = order->selectionText() == Descending;
            if (sort->selectionText() == SortByText) {
                // The map is already in text order, so ascending needs no sort and descending is a
                // plain reversal.
                sorted = counts.keys();
                if (descending)
                    std::reverse(sorted.begin(), sorted.end());
            } else {
                // Texts by count, equal counts always in ascending text order: a stable sort
                // of the text-ordered keys by count.
                QList<QPair<qint64, QString>> byCount;
                byCount.reserve(counts.size());
                for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                    byCount.append({it.value(), it.key()});
                std::stable_sort(
                    byCount.begin(), byCount.end(),
                    [descending](const QPair<qint64, QString> &a, const QPair<qint64, QString> &b) {
                        // Both comparisons are strict, as std::stable_sort requires, and leave
                        // ties to the incoming order. Counts a=2, b=2, c=5 give c, a, b when
                        // descending and a, b, c when ascending; reversing the ascending list
                        // would turn the tie round.
                        return descending ? a.first > b.first : a.first < b.first;
                    });
                for (const auto &entry : qAsConst(byCount))
                    sorted.append(entry.second);
            }

            result.resize(sorted.size(), 2);
            for (int i = 0; i < sorted.size(); ++i) {
                const QString &text = sorted.at(i);
                result.setCell(RowIndex(i), ColumnIndex(0), text);
                result.setCell(RowIndex(i), ColumnIndex(1), intText(counts.value(text)));
                // Keyed by the text as shown, which is also the key used while counting, so the
                // lookup finds the rows of all spellings merged into it.
                if (withDrilldown)
                    result.addDrilldownRows(RowIndex(i), ColumnIndex(-1), sourceRows.value(text));
            }
            const QString name = data.columnName(c);
            // A source column " Fruit " keeps its name over the texts, while the automatic name
            // trims it to "Count Fruit".
            result.setHeader({name, autoName->boolValue()
                                        ? QStringLiteral("Count %1").arg(name.trimmed())
                                        : newName->stringValue()});
        }
    }
    // The first number is the distinct texts, the second the rows read: five rows holding three
    // different texts give "3 counted from 5 rows".
    m_summary = QStringLiteral("%1 counted from %2 rows")
                    .arg(intText(result.rowCount(), true), intText(counted, true));
    return result;
}
