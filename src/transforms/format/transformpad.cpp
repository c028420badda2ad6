/*
 * Pads the short cells of the chosen columns with one repeated character, at the left or right
 * end. createParameters declares the options, and execute looks them up again by name, so the
 * options must exist before a run. The padding is a function of the cell text alone;
 * InPlaceRewrite applies it to a copy of the input dataset and returns the counts that become the
 * summary.
 */
#include "transforms/format/transformpad.h"

#include "data/codepoints.h"
#include "data/dataset.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString LengthName = QStringLiteral("Length");
const QString LeftRightName = QStringLiteral("Left_Right");
const QString PadWithName = QStringLiteral("Pad_With");

} // namespace

TransformPad::TransformPad()
    : Transform(
          TransformDescriptor(40, QStringLiteral("Pad"), QStringLiteral("Pad"), CategoryFormat)
              .traits(TransformTrait::CanCompareChanges)
              .leavesOutGoneColumns({ColumnsName})
              .description(
                  QStringLiteral("Pad selected columns to a minimum length. E.g. 123 to 000123"))
              .keywords({"with", "lengths", "minimum", "text", "right", "left", "pads"}))
{
}

void TransformPad::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    // With no upstream item, value(0) gives a null pointer, where at(0) would read past the end of
    // the list.
    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    addOption(new Parameter(T::Int, LengthName, QStringLiteral("Minimum length"), 10),
              QStringLiteral("Pad values shorter than this length. NB/ Use the 'Extract' "
                             "transform to shorten long values."),
              useUserDefaults, [](Parameter &option) {
                  // Zero is accepted but warned about: no text is shorter than 0 characters, so
                  // nothing would be padded.
                  option.setMinimumInt(0);
                  option.setMaximumInt(MaximumLength);
                  option.setWarnWhenZero(true);
              });
    addOption(new Parameter(T::Selection, LeftRightName, QStringLiteral("Pad"),
                            QStringLiteral("Left"),
                            QStringList{QStringLiteral("Left"), QStringLiteral("Right")}),
              QStringLiteral("Which end to add padding."), useUserDefaults);
    addOption(new Parameter(T::Char, PadWithName, QStringLiteral("Pad with"),
                            QVariant(QChar(QLatin1Char('0')))),
              QStringLiteral("The character to use for padding."), useUserDefaults);
}

Dataset TransformPad::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *length = parameter(LengthName);
    const Parameter *leftRight = parameter(LeftRightName);
    const Parameter *padWith = parameter(PadWithName);
    if (!columns || !length || !leftRight || !padWith) {
        m_summary = QStringLiteral("No changes");
        return Dataset();
    }
    Dataset result = *input;
    // Bounded again here: a value set by code skips the clamping of document reading.
    const int minimum = qBound(0, length->intValue(), int(MaximumLength));
    // Index 1 is "Right" in the choice list of createParameters, so reordering that list would
    // swap the ends. Other indexes pad at the left.
    const bool right = leftRight->selectionIndex() == 1;
    // The pad is one character, a pair (an emoji) whole; lengths count characters.
    const QString pad =
        padWith->charText().isEmpty() ? QString(padWith->charValue()) : padWith->charText();
    const InPlaceRewrite rewrite(columns->columnNumbers(true), result.columnCount());
    // The callback ignores row and column, so equal texts get equal results, which suits ByText; a
    // rule that depended on the position would not. With minimum 6, pad "0" and the left end,
    // "123" becomes "000123".
    const InPlaceCounts counts = rewrite.run(
        result, *this,
        [=](const QString &text, RowIndex, ColumnIndex) {
            return codePointPadded(text, minimum, pad, right);
        },
        InPlaceRewrite::ByText);
    m_summary = InPlaceRewrite::summary(counts);
    return result;
}
