/*
 * Cleans the texts of the chosen columns through a fixed chain of steps, each with its own switch.
 * The parameters are created under the names below, and a run reads them back by the same names
 * into a set of flags. A shared rewriter then applies the cleaning function to the chosen cells of
 * a copy of the input and returns the counts for the summary. The order of the steps matters,
 * since later ones work on the spaces and characters that earlier ones leave.
 */
#include "transforms/format/transformwhitespace.h"

#include "data/dataset.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <QRegularExpression>

namespace
{

// These names tie the created parameters to their lookup in execute(), which returns an empty
// dataset if one is not found.
const QString ColumnsName = QStringLiteral("Columns");
const QString TrimName = QStringLiteral("Trim");
const QString LineFeedName = QStringLiteral("Line_Feed");
const QString TabName = QStringLiteral("Tab");
const QString NonStandardName = QStringLiteral("Non_Standard_Spaces");
const QString CarriageReturnName = QStringLiteral("Carriage_Return");
const QString ConsecutiveName = QStringLiteral("Consecutive_Spaces");
const QString NonPrintableName = QStringLiteral("Non_Printable");

bool isNonStandardSpace(QChar c)
{
    // Tab, line feed, carriage return and the plain space are left out, as the first three have
    // switches of their own. Other white space counts, including the no-break space U+00A0 and the
    // vertical tab.
    const ushort u = c.unicode();
    return c.isSpace() && u != 0x09 && u != 0x0A && u != 0x0D && u != 0x20;
}

// Whether the code point is kept by the non-printable step.
bool isPrintableCodePoint(uint code)
{
    // Both joiners are of category Other_Format, so they must be let through before the switch
    // below rejects that category.
    if (code == 0x200C || code == 0x200D)
        return true;
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        return true;
    }
}

// Compacts the text in place: out never passes i, so no character is overwritten before it is
// read. For a, Bell, b, the b moves to index 1 and the text is cut to 2 characters.
void removeNonPrintable(QString &text)
{
    int out = 0;
    const int n = text.size();
    QChar *data = text.data();
    for (int i = 0; i < n;) {
        const QChar c = data[i];
        // A surrogate pair is one code point; a lone half is judged alone and removed.
        if (c.isHighSurrogate() && i + 1 < n && data[i + 1].isLowSurrogate()) {
            const QChar low = data[i + 1];
            if (isPrintableCodePoint(QChar::surrogateToUcs4(c, low))) {
                data[out++] = c;
                data[out++] = low;
            }
            i += 2;
            continue;
        }
        if (isPrintableCodePoint(c.unicode()))
            data[out++] = c;
        ++i;
    }
    text.truncate(out);
}

} // namespace

TransformWhitespace::TransformWhitespace()
    : Transform(
          TransformDescriptor(76, QStringLiteral("Whitespace"), QStringLiteral("Whitespace"),
                              CategoryFormat)
              .traits(TransformTrait::CanCompareChanges)
              .leavesOutGoneColumns({ColumnsName})
              .description(QStringLiteral(
                  "Tidy whitespace (Spaces, Tabs, Carriage Returns etc) in selected columns."))
              .keywords({"whitespaces", "tabs", "cr", "lf", "line", "feeds", "carriage", "returns",
                         "trims", "leading", "trailing", "replaces", "consecutive", "printable",
                         "nbsp", "breaks", "spaces", "cleanse"}))
{
}

// The replacing and removing steps come before the joining of spaces, so a run they create also
// shrinks: a, tab, line feed, b becomes a, two spaces, b and then a, one space, b.
QString TransformWhitespace::tidy(const QString &input, const Steps &steps)
{
    static const QRegularExpression spaceRun(QStringLiteral(" {2,}"));
    // Trimming strips every kind of white space at both ends, whatever the other switches say.
    QString text = steps.trim ? input.trimmed() : input;
    if (steps.lineFeed)
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (steps.tab)
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (steps.nonStandardSpaces) {
        for (QChar &c : text) {
            if (isNonStandardSpace(c))
                c = QLatin1Char(' ');
        }
    }
    // Removed rather than replaced, so a carriage return and line feed pair ends as one space, the
    // one made from the line feed.
    if (steps.carriageReturn)
        text.remove(QLatin1Char('\r'));
    // The plain search spares texts without a double space the regular expression, which matches
    // only the plain space.
    if (steps.consecutiveSpaces && text.contains(QLatin1String("  ")))
        text.replace(spaceRun, QStringLiteral(" "));
    // Comes last because tabs, line feeds and carriage returns are control characters too. With
    // the tab step off, a tab still present is deleted here, and a, tab, b becomes ab.
    if (steps.nonPrintable)
        removeNonPrintable(text);
    return text;
}

void TransformWhitespace::createParameters(const QList<SourceItem *> &upstream,
                                           bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    // Every switch starts as on, unless the user's defaults say otherwise.
    const auto addSwitch = [&](const QString &name, const char *label, const char *toolTip) {
        addOption(new Parameter(ParameterType::Bool, name, QString::fromUtf8(label), true),
                  QString::fromUtf8(toolTip), useUserDefaults);
    };
    // With no upstream item, value(0) gives a null pointer instead of reading past the end of the
    // list.
    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    addSwitch(TrimName, "trim leading and trailing whitespace",
              "Check to trim leading and trailing whitespace.");
    addSwitch(LineFeedName, "replace Line Feeds with Spaces",
              "Check to replace Line Feeds with Spaces.");
    addSwitch(TabName, "replace Tabs with Spaces", "Check to replace Tabs with Spaces.");
    addSwitch(NonStandardName, "replace non-standard Spaces with Spaces",
              "Check to replace non-standard Spaces (non-breaking Space, Thin Space etc) with "
              "Spaces.");
    addSwitch(CarriageReturnName, "remove Carriage Returns", "Check to remove Carriage Returns.");
    addSwitch(ConsecutiveName, "convert consecutive Spaces to one Space",
              "Check to convert multiple consecutive Spaces into a single Space.");
    addSwitch(NonPrintableName, "remove non-printable characters",
              "Remove non-printable characters such as Tab, Line Feed, Carriage Return, Bell and "
              "Backspace.\nNon-printable characters are of Unicode type Other_* and include "
              "ASCII codes 0 to 31.");
}

Dataset TransformWhitespace::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    // The early returns below leave this false, so a missing input or parameter gives an empty
    // dataset without reporting a failure.
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *columns = parameter(ColumnsName);
    // The order must match the positions read into the steps below; a new switch needs its place
    // in both.
    const QStringList switchNames{TrimName,        LineFeedName,       TabName,
                                  NonStandardName, CarriageReturnName, ConsecutiveName,
                                  NonPrintableName};
    QList<bool> on;
    for (const QString &name : switchNames) {
        const Parameter *option = parameter(name);
        if (!option)
            return Dataset();
        on << option->boolValue();
    }
    if (!columns)
        return Dataset();
    Steps steps;
    steps.trim = on.at(0);
    steps.lineFeed = on.at(1);
    steps.tab = on.at(2);
    steps.nonStandardSpaces = on.at(3);
    steps.carriageReturn = on.at(4);
    steps.consecutiveSpaces = on.at(5);
    steps.nonPrintable = on.at(6);
    Dataset result = *input;
    const InPlaceRewrite rewrite(columns->columnNumbers(true), result.columnCount());
    // The new text depends only on the old text and the steps, so the row and column are ignored,
    // in keeping with ByText.
    const InPlaceCounts counts = rewrite.run(
        result, *this,
        [&steps](const QString &text, RowIndex, ColumnIndex) { return tidy(text, steps); },
        InPlaceRewrite::ByText);
    m_summary = InPlaceRewrite::summary(counts);
    return result;
}
