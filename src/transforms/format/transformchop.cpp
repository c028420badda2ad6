/*
 * Shortens the texts of the chosen columns by a set number of characters, taken from the start or
 * the end. createParameters defines the options, and execute reads them back by name, copies the
 * input and lets InPlaceRewrite apply the cutting function to the copy. The counts it returns
 * become the summary.
 */
#include "transforms/format/transformchop.h"

#include "data/codepoints.h"
#include "data/dataset.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString LengthName = QStringLiteral("Length");
const QString FromName = QStringLiteral("From");

} // namespace

TransformChop::TransformChop()
    : Transform(
          TransformDescriptor(3, QStringLiteral("Chop"), QStringLiteral("Chop"), CategoryFormat)
              .traits(TransformTrait::CanCompareChanges)
              .leavesOutGoneColumns({ColumnsName})
              .description(QStringLiteral("Remove text from the start or end in selected columns."))
              .keywords({"ends", "starts", "lengths", "characters", "removes", "chops"}))
{
}

void TransformChop::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    addOption(new Parameter(T::Int, LengthName, QStringLiteral("Length"), 1),
              QStringLiteral("The number of characters to remove."), useUserDefaults,
              [](Parameter &option) {
                  // Zero is allowed and means that nothing is removed; execute then skips the
                  // rewrite.
                  option.setMinimumInt(0);
                  option.setMaximumInt(Parameter::DefaultMaximumInt);
              });
    // execute recognises "End" by its index 1, so the order of these two choices has to stay.
    addOption(new Parameter(T::Selection, FromName, QStringLiteral("From"), QStringLiteral("Start"),
                            QStringList{QStringLiteral("Start"), QStringLiteral("End")}),
              QStringLiteral("Whether to remove from the start or end."), useUserDefaults);
}

Dataset TransformChop::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *length = parameter(LengthName);
    const Parameter *from = parameter(FromName);
    if (!columns || !length || !from) {
        m_summary = QStringLiteral("No changes");
        return Dataset();
    }
    Dataset result = *input;
    const int removed = length->boundedInt(length->intValue());
    const bool fromEnd = from->selectionIndex() == 1;
    InPlaceCounts counts;
    // With a length of 0 the copy is returned as it is, and the summary is made from the initial
    // counts.
    if (removed >= 1) {
        const InPlaceRewrite rewrite(columns->columnNumbers(true), result.columnCount());
        // Removing 2 from "abcdef" leaves "cdef" from the start and "abcd" from the end. The
        // offsets count whole characters, so removing 2 from the start of a letter, an emoji and a
        // letter cuts 3 UTF-16 units. ByText fits because the function ignores the row and column,
        // so equal texts give equal results.
        counts = rewrite.run(
            result, *this,
            [=](const QString &text, RowIndex, ColumnIndex) {
                // By character, so that a pair (an emoji) is removed or kept whole.
                return fromEnd ? text.left(codePointOffsetFromEnd(text, removed))
                               : text.mid(codePointOffset(text, removed));
            },
            InPlaceRewrite::ByText);
    }
    m_summary = InPlaceRewrite::summary(counts);
    return result;
}
