/*
 * Appends whole copies of the chosen columns to the right of the input, with the copies of one
 * source side by side. The options come from createParameters, so that has to run before execute,
 * which returns an empty dataset when either is missing. execute turns the chosen column numbers
 * into distinct indexes, expands them into a flat list with one source per new column, and uses
 * that same list to fill the columns and to name them. The number of rows doesn't change.
 */
#include "transforms/column/transformcopy.h"

#include "app/runstate.h"
#include "data/dataset.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/column/countedtext.h"

#include <limits>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString CopiesName = QStringLiteral("Copies");

} // namespace

TransformCopy::TransformCopy()
    : Transform(TransformDescriptor(9, QStringLiteral("Copy"), QStringLiteral("Copy Cols"),
                                    CategoryColumn)
                    .leavesOutGoneColumns({ColumnsName})
                    .description(QStringLiteral("Copy selected columns."))
                    .keywords({"copy", "copies", "duplicates", "clones"}))
{
}

void TransformCopy::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    Parameter *columns = addOption(new Parameter(ParameterType::MultipleColumns, ColumnsName,
                                                 QStringLiteral("Columns"), upstream.value(0)),
                                   QString(), NotRemembered);
    columns->preselectSingleColumn();
    addOption(new Parameter(ParameterType::Int, CopiesName, QStringLiteral("Copies"), 1),
              QStringLiteral("The number of copies to make of each selected column."),
              NotRemembered, [](Parameter &option) { option.setWarnWhenZero(true); });
}

Dataset TransformCopy::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *copiesOption = parameter(CopiesName);
    if (inputs.size() != 1 || !inputs.first() || !columns || !copiesOption)
        return Dataset();
    const Dataset &data = *inputs.first()->dataset();
    const int width = data.columnCount();
    // Column numbers count from 1 and indexes from 0. Numbers outside the input's width are
    // dropped, and a column listed twice is taken once, so Copies alone decides how often it is
    // repeated.
    QList<int> selected;
    for (const ColumnNumber &number : columns->columnNumbers(true)) {
        const int c = number.value() - 1;
        if (c >= 0 && c < width && !selected.contains(c))
            selected << c;
    }
    const int copies = boundedIntValue(*copiesOption);
    // Having nothing to copy is not a failure: the input is passed on as it is and the summary
    // says so.
    if (selected.isEmpty() || copies <= 0) {
        m_summary = QStringLiteral("No changes");
        return data;
    }
    // Counted in 64 bits so that the product can't wrap before the check below: 3 columns copied
    // 1,000,000,000 times make 3,000,000,000, above the int limit of 2,147,483,647.
    const qint64 added = qint64(selected.size()) * copies;
    if (width + added > std::numeric_limits<int>::max()) {
        m_warnings.append(QStringLiteral("Too many columns"));
        failed = true;
        return Dataset();
    }
    // The copies' sources in result order: A, A, C, C for A and C copied twice.
    QList<int> sources;
    for (int c : qAsConst(selected)) {
        for (int k = 0; k < copies; ++k) {
            // Many copies grow for long: let Stop and the memory check act.
            if (sources.size() % 100000 == 0) {
                emit processed(0.0);
                if (stopRequested) {
                    m_warnings.append(stoppedText());
                    failed = true;
                    return Dataset();
                }
            }
            sources << c;
        }
    }
    Dataset result = data;
    result.setColumnCount(int(width + added));
    // A copied column shares the source column whole: a compact one stays compact (its cells
    // are not made), one of cells shares them.
    const CompactColumns compact = data.compactColumns();
    for (int i = 0; i < sources.size(); ++i) {
        if (i % 1000 == 0 && progressStops(double(i) / sources.size()))
            return stopped(failed);
        // Source i lands at index width + i: with 5 input columns and the sources A, A, C, C, the
        // copies take indexes 5 to 8.
        const ColumnIndex copy(width + i);
        if (!compact.isEmpty())
            result.setCompactColumn(copy, compact.at(sources.at(i)));
        else
            result.setColumnCells(copy, data.columnCells(ColumnIndex(sources.at(i))));
    }
    if (data.hasHeader()) {
        QStringList names = data.headerNames();
        // The header may hold fewer names than there are columns. Without the padding, names.at(s)
        // could reach past its end, and the appended names would sit over input columns instead of
        // the copies.
        while (names.size() < width)
            names << QString();
        for (int s : qAsConst(sources))
            names << names.at(s);
        result.setHeader(names);
    }
    m_summary = countedText(added, QStringLiteral("col"), QStringLiteral("cols")) +
                QStringLiteral(" added");
    return result;
}
