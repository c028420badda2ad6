/*
 * Copies the single input dataset and adds a last column holding a number for each row. execute
 * reads the four options, asks rowNumber for each value and collects the texts in a builder, which
 * becomes the new column in one step after the loop. The input dataset itself is not changed, so a
 * stopped run only drops the copy.
 */
#include "transforms/row/transformrownum.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

namespace
{

const QString NewNameName = QStringLiteral("New_Name");
const QString StartAtName = QStringLiteral("Start_At");
const QString IncrementName = QStringLiteral("Increment");
const QString EveryName = QStringLiteral("Every");

} // namespace

TransformRowNum::TransformRowNum()
    : Transform(
          TransformDescriptor(51, QStringLiteral("Row_Num"), QStringLiteral("Row Num"), CategoryRow)
              .mayBeEmpty({NewNameName})
              .description(QStringLiteral("Add a new column with the row number."))
              .keywords({"numbers", "numbering", "increments", "every", "starting", "new",
                         "columns", "lines"}))
{
}

void TransformRowNum::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    // The default column name is the transform's own display name. The constructor lists this
    // option in mayBeEmpty, and execute accepts an empty name.
    addOption(new Parameter(T::Text, NewNameName, QStringLiteral("New column name"), displayName()),
              QStringLiteral("The name for the new column."), NotRemembered);
    addOption(new Parameter(T::Int, StartAtName, QStringLiteral("Start at"), 1),
              QStringLiteral("Start numbering at."), useUserDefaults, [](Parameter &option) {
                  option.setMinimumInt(-999999999);
                  option.setMaximumInt(999999999);
              });
    addOption(new Parameter(T::Int, IncrementName, QStringLiteral("Increment"), 1),
              QStringLiteral("How much to increment by."), useUserDefaults, [](Parameter &option) {
                  option.setMinimumInt(-999999);
                  option.setMaximumInt(999999);
              });
    addOption(new Parameter(T::Int, EveryName, QStringLiteral("Every"), 1),
              QStringLiteral("How often to increment (e.g. set to 5 to increment once every 5 "
                             "rows."),
              useUserDefaults, [](Parameter &option) {
                  option.setMinimumInt(1);
                  option.setMaximumInt(999999999);
              });
}

// With start 10, increment 5 and every 3, rows 0 to 2 give 10, rows 3 to 5 give 15, and row 7
// gives 10 + 2 * 5 = 20.
qint64 TransformRowNum::rowNumber(qint64 row, qint64 start, qint64 increment, qint64 every)
{
    // The integer division makes the groups, and qMax keeps it from dividing by zero. The 64-bit
    // product matters: row 3000 with a step of 999999 already gives 2,999,997,000, more than an
    // int holds.
    return start + (row / qMax<qint64>(1, every)) * increment;
}

Dataset TransformRowNum::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    Dataset result = *input;
    const Parameter *newName = parameter(NewNameName);
    const Parameter *startAt = parameter(StartAtName);
    const Parameter *increment = parameter(IncrementName);
    const Parameter *every = parameter(EveryName);
    // With an option missing, the copy goes back without a new column and without a summary.
    if (!newName || !startAt || !increment || !every)
        return result;

    // The column must be added before its index is taken: the new one is last, at the new column
    // count minus 1.
    result.addColumn();
    const ColumnIndex column(result.columnCount() - 1);
    // An empty name leaves whatever name the column got from addColumn.
    const QString name = newName->stringValue();
    if (!name.isEmpty())
        result.setColumnName(column, name);
    const qint64 start = startAt->intValue();
    const qint64 step = increment->intValue();
    const qint64 size = every->intValue();
    const int rows = result.rowCount();
    // The numbers go straight into a column of their own, not a QString object per row.
    CompactColumn::TextsBuilder numbers;
    for (int r = 0; r < rows; ++r) {
        // `rows` can't be 0 here, since the loop body runs only when there is a row.
        if (r % 1000 == 0 && progressStops(double(r) / rows))
            return stopped(failed);
        numbers.append(QString::number(rowNumber(r, start, step, size)));
    }
    // The builder must have received one text for each row, in row order, before finish() is
    // called.
    result.setCompactColumn(column, numbers.finish());
    m_summary =
        QStringLiteral("%1 %2 numbered")
            .arg(intText(rows, true), rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
    return result;
}
