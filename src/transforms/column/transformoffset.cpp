/*
 * Moves the texts of the chosen columns by a fixed number of rows and leaves the other columns as
 * they are. execute turns amount and direction into one signed shift, then builds each chosen
 * column anew by asking, for every target row, which input row supplies its text. It reads from
 * the untouched input, never from the result being built, so a shifted text can't be picked up a
 * second time. Cells are counted as changed by comparing old and new text, and a column without
 * changes is not replaced.
 */
#include "transforms/column/transformoffset.h"

#include "data/columnnumbering.h"
#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString AmountName = QStringLiteral("Offset_Amount");
const QString DirectionName = QStringLiteral("Offset_Direction");
const QString WraparoundName = QStringLiteral("Wraparound");
const QString NewValueName = QStringLiteral("New_Value");

} // namespace

TransformOffset::TransformOffset()
    : Transform(
          TransformDescriptor(38, QStringLiteral("Offset"), QStringLiteral("Offset"),
                              CategoryColumn)
              .traits(TransformTrait::Advanced | TransformTrait::CanCompareChanges |
                      TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({ColumnsName})
              .description(QStringLiteral("Offset value positions up or down in selected columns."))
              .keywords({"offset", "stagger", "shuffle"}))
{
}

void TransformOffset::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    addOption(new Parameter(T::Int, AmountName, QStringLiteral("Offset"), 0),
              QStringLiteral("How many rows up or down to offset selected columns."), NotRemembered,
              [](Parameter &option) {
                  option.setMinimumInt(0);
                  option.setMaximumInt(999999999);
                  option.setWarnWhenZero(true);
              });
    addOption(new Parameter(T::Selection, DirectionName, QStringLiteral("Direction"),
                            QStringLiteral("Down"),
                            QStringList{QStringLiteral("Up"), QStringLiteral("Down")}),
              QStringLiteral("The offset direction."), useUserDefaults);
    addOption(new Parameter(T::Bool, WraparoundName, QStringLiteral("wraparound"), false),
              QStringLiteral("Check to wraparound values pushed off the top or bottom."),
              useUserDefaults);
    addOption(new Parameter(T::Text, NewValueName, QStringLiteral("New value"), QString()),
              QStringLiteral("The value to be set for any newly empty cells."), useUserDefaults,
              [](Parameter &option) { option.setWarnWhenEmpty(false); });
}

QList<QPair<QString, bool>> TransformOffset::parameterStates() const
{
    const Parameter *wraparound = parameter(WraparoundName);
    if (!wraparound)
        return {};
    // The new value is used only for cells left empty at an end, which wraparound never leaves, so
    // the option is on only while wraparound is off.
    return {{NewValueName, !wraparound->boolValue()}};
}

Dataset TransformOffset::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *amount = parameter(AmountName);
    const Parameter *direction = parameter(DirectionName);
    const Parameter *wraparound = parameter(WraparoundName);
    const Parameter *newValue = parameter(NewValueName);
    if (!input || !columns || !amount || !direction || !wraparound || !newValue)
        return Dataset();
    const QString problem = direction->unknownChoiceMessage();
    // A stored direction that matches no choice stops here with the input returned as it came,
    // rather than being taken for one of the two directions.
    if (!problem.isEmpty()) {
        failed = true;
        m_warnings << problem;
        return *input;
    }
    const Dataset &upstream = *input;
    Dataset result = upstream;
    const InPlaceRewrite chosen(columns->columnNumbers(true), result.columnCount());
    const qint64 rows = result.rowCount();
    qint64 shift = qMax(0, amount->intValue());
    // The shift is the distance from a target row to its source row, so moving down (index 1)
    // makes it negative. With Down and 2, row 5 takes the text of row 3.
    if (direction->selectionIndex() == 1)
        shift = -shift;
    // Leaving early for zero rows also keeps the modulo and the progress fraction below from
    // dividing by zero.
    if (!chosen.hasColumns() || shift == 0 || rows == 0) {
        m_summary = QStringLiteral("No changes");
        return result;
    }
    const bool wrap = wraparound->boolValue();
    const QString fill = newValue->stringValue();
    // One modulo per column, however large the shift.
    const qint64 wrapped = ((shift % rows) + rows) % rows;
    InPlaceCounts counts;
    const QList<ColumnIndex> chosenColumns = chosen.columns();
    const double total = double(chosenColumns.size()) * rows;
    for (int done = 0; done < chosenColumns.size(); ++done) {
        const ColumnIndex c = chosenColumns.at(done);
        // The column is read from the arenas of a compact column (its cells not made), twice:
        // the rows the texts come from and the rows they go to, each in rising order. The
        // shifted texts go into a segment of their own, which replaces the column when it
        // changed.
        ColumnTexts from(upstream, c);
        ColumnTexts was(upstream, c);
        CompactColumn::TextsBuilder shifted;
        qint64 changed = 0;
        for (qint64 t = 0; t < rows; ++t) {
            // Progress is reported, and a stop noticed, once every 1000 rows; a stop drops the
            // partly built result.
            if (t % 1000 == 0 && progressStops((double(done) * rows + t) / total))
                return stopped(failed);
            QString text = fill;
            if (wrap) {
                // With 5 rows and 7 down, shift is -7 and wrapped is ((-7 % 5) + 5) % 5 = 3, so
                // row 0 takes row 3 and row 2 takes row 0. Adding rows before the second modulo is
                // needed because the C++ remainder of a negative number is not positive.
                text = from.text(int((t + wrapped) % rows));
            } else {
                const qint64 u = t + shift;
                // A source row outside the column leaves the fill text in place: with 5 rows and 2
                // down, rows 0 and 1 have sources -2 and -1.
                if (u >= 0 && u < rows)
                    text = from.text(int(u));
            }
            // A moved text equal to the one it replaces counts as unchanged, so a column of equal
            // values wrapped around has no changes.
            if (text != was.text(int(t)))
                ++changed;
            shifted.append(text);
        }
        if (changed > 0)
            result.setCompactColumn(c, shifted.finish());
        counts.changed += changed;
    }
    counts.unchanged = qint64(chosenColumns.size()) * rows - counts.changed;
    m_summary = InPlaceRewrite::summary(counts);
    return result;
}
