/*
 * Joins the cells of the selected columns into one text per row and stores the texts in a new last
 * column. execute() reduces the selection to distinct, existing column indexes, opens one reader
 * for each, and runs through the rows with a builder that becomes the new column after the loop.
 * The order of those indexes sets both the order of the joined values and the order of the parts
 * in an automatic name. With no usable column the input passes through unchanged.
 */
#include "transforms/column/transformconcat.h"

#include "data/columnnumbering.h"
#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/column/countedtext.h"

#include <memory>
#include <vector>

namespace
{

const QString AutoNameName = QStringLiteral("Auto_New_Name");
const QString NewNameName = QStringLiteral("New_Name");
const QString ColumnsName = QStringLiteral("Columns");
const QString DelimiterName = QStringLiteral("Delimiter");
const QString KeepEmptyName = QStringLiteral("Keep_Empty");

} // namespace

TransformConcat::TransformConcat()
    : Transform(
          TransformDescriptor(7, QStringLiteral("Concat"), QStringLiteral("Concat Cols"),
                              CategoryColumn)
              .traits(TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({ColumnsName})
              .description(QStringLiteral("Concatenate selected columns into a new column."))
              .keywords({"concatenates", "merges", "joins", "unite", "delimiters", "combine"}))
{
}

void TransformConcat::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    addOption(
        new Parameter(T::Bool, AutoNameName, QStringLiteral("automatic new column name"), true),
        QStringLiteral("Uncheck to manually set the new column name."), useUserDefaults);
    addOption(new Parameter(T::Text, NewNameName, QStringLiteral("New column name"),
                            QStringLiteral("Concat Cols")),
              QStringLiteral("The name for the new column."), NotRemembered);
    Parameter *columns = addOption(new Parameter(T::MultipleColumns, ColumnsName,
                                                 QStringLiteral("Columns"), upstream.value(0)),
                                   QString(), NotRemembered);
    columns->preselectSingleColumn();
    // An empty delimiter is a valid choice that runs the values together, so the warning for empty
    // options is turned off.
    addOption(new Parameter(T::Text, DelimiterName, QStringLiteral("Delimiter"), ","),
              QStringLiteral("Choose the text to place between values concatenated in the new "
                             "column (optional), e.g. a Comma."),
              useUserDefaults, [](Parameter &option) { option.setWarnWhenEmpty(false); });
    addOption(new Parameter(T::Bool, KeepEmptyName, QStringLiteral("keep empty values"), false),
              QStringLiteral("Check to concatenate empty values. NB/ Values containing "
                             "whitespace are not empty."),
              useUserDefaults);
}

QList<QPair<QString, bool>> TransformConcat::parameterStates() const
{
    const Parameter *autoName = parameter(AutoNameName);
    const Parameter *delimiter = parameter(DelimiterName);
    if (!autoName || !parameter(NewNameName) || !delimiter || !parameter(KeepEmptyName))
        return {};
    // Keeping empty values matters only with a delimiter: without one, "a", "" and "b" join to
    // "ab" either way.
    return {{NewNameName, !autoName->boolValue()},
            {KeepEmptyName, !delimiter->stringValue().isEmpty()}};
}

Dataset TransformConcat::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Parameter *autoName = parameter(AutoNameName);
    const Parameter *newName = parameter(NewNameName);
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *delimiter = parameter(DelimiterName);
    const Parameter *keepEmpty = parameter(KeepEmptyName);
    if (inputs.size() != 1 || !inputs.first() || !autoName || !newName || !columns || !delimiter ||
        !keepEmpty)
        return Dataset();
    const Dataset &data = *inputs.first()->dataset();
    QList<int> selected;
    // Column numbers count from 1 and indexes from 0. Numbers outside the input and repeats are
    // dropped while the order is kept: 3, 1, 3, 9 on four columns gives indexes 2, 0.
    for (const ColumnNumber &number : columns->columnNumbers(true)) {
        const int c = number.value() - 1;
        if (c >= 0 && c < data.columnCount() && !selected.contains(c))
            selected << c;
    }
    if (selected.isEmpty()) {
        m_summary = QStringLiteral("No changes");
        return data;
    }
    Dataset result = data;
    result.addColumn();
    const QString joint = delimiter->stringValue();
    const bool keep = keepEmpty->boolValue();
    const int rowCount = result.rowCount();
    // Taken after addColumn(), so this is the index of the new column: 4 for an input of four
    // columns.
    const int last = result.columnCount() - 1;
    // The joined columns are read from the arenas of compact columns (their cells not made)
    // and the new column is written into a segment of its own.
    std::vector<std::unique_ptr<ColumnTexts>> sources;
    // The readers work on `data`, not on `result`, whose last column is still to be filled.
    // Holding them by pointer keeps each reader in place while the vector grows.
    for (int c : qAsConst(selected))
        sources.push_back(std::make_unique<ColumnTexts>(data, ColumnIndex(c)));
    CompactColumn::TextsBuilder joinedCells;
    QString joined;
    for (int r = 0; r < rowCount; ++r) {
        if (r % 1000 == 0 && progressStops(double(r) / rowCount))
            return stopped(failed);
        joined.clear();
        // Tracks whether a value has been placed, which an empty `joined` could not tell: with
        // empty values kept, "" and "b" must give ",b", not "b".
        bool first = true;
        for (const std::unique_ptr<ColumnTexts> &column : sources) {
            const QString cell = column->text(r);
            // Skipping before the delimiter is added avoids doubled delimiters: "a", "", "c" gives
            // "a,c", or "a,,c" when empty values are kept. A cell holding only a space is not
            // empty and is joined.
            if (!keep && cell.isEmpty())
                continue;
            if (!first)
                joined += joint;
            joined += cell;
            first = false;
        }
        // Appended even when nothing was joined, because the new column needs one text for each
        // row.
        joinedCells.append(joined);
    }
    result.setCompactColumn(ColumnIndex(last), joinedCells.finish());
    // Read from `result` after the column was added, so the list already has the slot that
    // names[last] writes to.
    QStringList names = result.columnNames();
    QString name = newName->stringValue();
    if (autoName->boolValue()) {
        QStringList parts;
        for (int c : qAsConst(selected))
            parts << names.at(c);
        // Columns City and Zip give "City + Zip"; the typed name is then ignored.
        name = parts.join(QStringLiteral(" + "));
    }
    names[last] = name;
    result.setHeader(names);
    // Counts the distinct columns actually joined, so a column chosen twice counts once.
    m_summary = QStringLiteral("Concatenated ") +
                countedText(selected.size(), QStringLiteral("col"), QStringLiteral("cols"));
    return result;
}
