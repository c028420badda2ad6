/*
 * Cuts each chosen cell down to a part of itself, in one of two modes picked by "Using". Text mode
 * takes a run of characters by length and offset from either end; Regex mode keeps what a pattern
 * captures. createParameters() makes the options of both modes, parameterStates() enables just
 * those of the current mode, and execute() branches on the same index. Both branches rewrite a
 * copy of the input and end in the same summary.
 */
#include "transforms/format/transformextract.h"

#include "data/codepoints.h"
#include "data/dataset.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"
#include "transform/patterncheck.h"

#include <QRegularExpression>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString UsingName = QStringLiteral("Using");
const QString LengthName = QStringLiteral("Length");
const QString FromName = QStringLiteral("From");
const QString OffsetName = QStringLiteral("Offset");
const QString MatchingName = QStringLiteral("Matching");
const QString CaseSensitiveName = QStringLiteral("Case_Sensitive");

// Only the first match in the text counts, and a text without a match gives an empty cell.
// "(\d+)-(\d+)" on "12-34" gives "12", while "\d+-\d+" on the same text gives "12-34".
QString matchedPart(const QRegularExpression &expression, const QString &text)
{
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch())
        return QString();
    // Group 1 when any group took part, else the whole match.
    if (match.lastCapturedIndex() >= 1)
        return match.captured(1);
    return match.captured(0);
}

} // namespace

TransformExtract::TransformExtract()
    : Transform(
          TransformDescriptor(17, QStringLiteral("Extract"), QStringLiteral("Extract"),
                              CategoryFormat)
              .traits(TransformTrait::CanCompareChanges | TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({ColumnsName})
              .description(QStringLiteral("Extract text from selected columns."))
              .keywords({"expression", "regular", "regex", "matches", "offsets", "ends", "starts",
                         "text", "lengths", "extracts"}))
{
}

void TransformExtract::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    // Shared by "Length" and "Offset", so neither option accepts a negative number.
    const auto limits = [](Parameter &option) {
        option.setMinimumInt(0);
        option.setMaximumInt(Parameter::DefaultMaximumInt);
    };

    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    // The order of these texts matters: index 1 is tested as Regex in parameterStates() and
    // execute().
    addOption(
        new Parameter(T::Selection, UsingName, QStringLiteral("Using"), QStringLiteral("Text"),
                      QStringList{QStringLiteral("Text"), QStringLiteral("Regex")}),
        QStringLiteral("Whether to extract as text or as a regular expression."), useUserDefaults);
    addOption(new Parameter(T::Int, LengthName, QStringLiteral("Length"), 10),
              QStringLiteral("The number of characters to extract."), useUserDefaults, limits);
    // Index 1, "End", is what execute() takes as counting from the end.
    addOption(new Parameter(T::Selection, FromName, QStringLiteral("From"), QStringLiteral("Start"),
                            QStringList{QStringLiteral("Start"), QStringLiteral("End")}),
              QStringLiteral("Whether to extract from the start or end of value."),
              useUserDefaults);
    addOption(new Parameter(T::Int, OffsetName, QStringLiteral("Offset"), 0),
              QStringLiteral("If From=Start, the offset index of the first character from the "
                             "start.\nIf From=End, the offset of the last character from the "
                             "end."),
              useUserDefaults, limits);
    // The default pattern matches a whole value, so switching to Regex changes no text until the
    // pattern is edited.
    addOption(
        new Parameter(T::Text, MatchingName, QStringLiteral("Matching"), QStringLiteral("^.*$")),
        QStringLiteral("Data matching this regular expression will be extracted."),
        useUserDefaults);
    addOption(new Parameter(T::Bool, CaseSensitiveName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Check for case sensitive matching."), useUserDefaults);
}

QList<QPair<QString, bool>> TransformExtract::parameterStates() const
{
    // The two groups of options are exclusive. A missing "Using" option is treated as Text.
    const Parameter *usingOption = parameter(UsingName);
    const bool regex = usingOption && usingOption->selectionIndex() == 1;
    return {{LengthName, !regex},
            {FromName, !regex},
            {OffsetName, !regex},
            {MatchingName, regex},
            {CaseSensitiveName, regex}};
}

Dataset TransformExtract::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *usingOption = parameter(UsingName);
    const Parameter *length = parameter(LengthName);
    const Parameter *from = parameter(FromName);
    const Parameter *offset = parameter(OffsetName);
    const Parameter *matching = parameter(MatchingName);
    const Parameter *caseSensitive = parameter(CaseSensitiveName);
    // The options of both modes must exist, even though a run uses one group only. Otherwise the
    // result is an empty dataset, without `failed` being set.
    if (!columns || !usingOption || !length || !from || !offset || !matching || !caseSensitive) {
        m_summary = QStringLiteral("No changes");
        return Dataset();
    }
    Dataset result = *input;
    const InPlaceRewrite rewrite(columns->columnNumbers(true), result.columnCount());
    InPlaceCounts counts;
    if (usingOption->selectionIndex() == 1) {
        // Dot matches line feeds too, so that "^.*$" keeps a value of several lines whole.
        QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
        if (!caseSensitive->boolValue())
            options |= QRegularExpression::CaseInsensitiveOption;
        QRegularExpression expression;
        QString error;
        // The pattern is compiled once, before the run, and reused for each cell. On an error
        // `result` has not been touched yet, so what is returned is still the plain copy of the
        // input.
        if (!compileCheckedPattern(matching->stringValue(), options, &expression, &error)) {
            failed = true;
            m_warnings << error;
            return result;
        }
        counts = rewrite.run(result, *this, [&](const QString &text, RowIndex, ColumnIndex) {
            return matchedPart(expression, text);
        });
    } else {
        // Both numbers go through the option's boundedInt() instead of being used as stored. They
        // are captured by value along with the direction, as they are the same for each cell.
        const qint64 count = length->boundedInt(length->intValue());
        const qint64 skip = offset->boundedInt(offset->intValue());
        const bool fromEnd = from->selectionIndex() == 1;
        counts = rewrite.run(result, *this, [=](const QString &text, RowIndex, ColumnIndex) {
            // Counted by character: a pair (an emoji) is taken or left whole.
            if (!fromEnd)
                return codePointMid(text, skip, count);
            // From the end, the offset is skipped first and the length is then counted back from
            // there. For "abcdef" with offset 1 and length 3, `end` is 5, `start` is 2 and the
            // result is "cde"; from the start the same numbers give "bcd".
            const int end = codePointOffsetFromEnd(text, skip);
            // Only the part before `end` is searched, so the skipped characters are not counted
            // again. Both positions are string offsets, not character counts: in "ab" followed by
            // an emoji, skipping one character puts `end` at 2 although the string is 4 units
            // long.
            const int start = codePointOffsetFromEnd(QStringView(text).left(end), count);
            return text.mid(start, end - start);
        });
    }
    m_summary = InPlaceRewrite::summary(counts);
    return result;
}
