/*
 * Converts date and time texts by parsing each chosen cell with one format and locale and writing
 * the parsed value with another. createParameters() seeds the two format options from
 * guessFormats(), which looks at the upstream data, and execute() later reads the options back by
 * name. execute() works on a copy of the input: it checks the choices first, then rewrites the
 * cells through InPlaceRewrite with a callback that also keeps the tallies. Those tallies,
 * gathered during the run, become the warnings and the summary, so they may only be read once the
 * run has ended.
 */
#include "transforms/format/transformdateformat.h"

#include "app/optiondefaults.h"
#include "app/runstate.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

namespace
{

// These names both create the options and look them up again in parameterStates() and execute().
// An option created under another name would be found as null there.
const QString ColumnsName = QStringLiteral("Columns");
const QString InputLocaleName = QStringLiteral("Input_Locale");
const QString InputName = QStringLiteral("Input");
const QString OutputLocaleName = QStringLiteral("Output_Locale");
const QString OutputName = QStringLiteral("Output");
const QString NonDateName = QStringLiteral("Non_Date");
const QString UserDefinedName = QStringLiteral("User_Defined");

// At most five unconverted values are quoted in the warnings; the rest are only counted.
const int ListedValues = 5;
// Guessing tries no more than the first 25 columns, which bounds the work on a wide dataset.
const int GuessedColumns = 25;
const int GuessSample = 50;

} // namespace

TransformDateFormat::TransformDateFormat()
    : Transform(
          TransformDescriptor(13, QStringLiteral("Date_Format"), QStringLiteral("DateTime Format"),
                              CategoryFormat)
              .traits(TransformTrait::CanCompareChanges | TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({ColumnsName})
              .description(QStringLiteral("Change the date and/or time format in selected "
                                          "columns. E.g. MM-dd-yyyy to dd/MM/yy."))
              .keywords({"locale", "converts", "iso", "datetimes", "pm", "am", "milliseconds",
                         "seconds", "minutes", "hours", "times", "dddd", "mmmm", "yyyy", "days",
                         "weeks", "months", "years", "dates"}))
{
}

// Walks the columns from the left and stops at the first one whose format can be guessed. The
// output is then the first preferred format that differs from that input. With the list
// "d/M/yyyy", "yyyy-MM-dd" and a column guessed as "d/M/yyyy", the pair is "d/M/yyyy" and
// "yyyy-MM-dd".
QPair<QString, QString> TransformDateFormat::guessFormats(const Dataset *data,
                                                          const QStringList &dateFormats)
{
    // These two stand when there is no data or no column yields a guess. The output default also
    // stays when the preferred list holds nothing but the guessed input format.
    QString input = QStringLiteral("d/MM/yyyy");
    QString output = QStringLiteral("yy/MM/dd");
    if (!data)
        return {input, output};
    const int columns = qMin(GuessedColumns, data->columnCount());
    for (int c = 0; c < columns; ++c) {
        if (!data->guessDateFormat(ColumnIndex(c), dateFormats, &input, GuessSample))
            continue;
        // Skipping the input format keeps the suggested conversion from being one that changes
        // nothing.
        for (const QString &format : dateFormats) {
            if (format != input) {
                output = format;
                break;
            }
        }
        break;
    }
    return {input, output};
}

void TransformDateFormat::createParameters(const QList<SourceItem *> &upstream,
                                           bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    SourceItem *source = upstream.value(0);
    const Dataset *data = source ? source->dataset() : nullptr;
    QStringList preferred;
    // Without columns or application settings the preferred list stays empty, and the guess has no
    // candidates to offer.
    if (data && data->columnCount() > 0 && ::settings())
        preferred = OptionDefaults(*::settings()).dateFormatList();
    const QPair<QString, QString> formats =
        guessFormats(data && data->columnCount() > 0 ? data : nullptr, preferred);
    const QString help = dateFormatHelpLines().join(QLatin1Char('\n'));
    const QString inputLabel = QStringLiteral("Format from");

    addOption(InPlaceRewrite::newColumnsOption(source), QString(), NotRemembered);
    addOption(new Parameter(T::Locale, InputLocaleName, QStringLiteral("Locale from")),
              QStringLiteral("Choose the locale to convert from. The locale affects the format "
                             "expected.\nE.g. the names of days of the week (for 'ddd' and "
                             "'dddd' formats)\nand the months of the year (for 'MMM' and 'MMMM' "
                             "formats)."),
              useUserDefaults);
    addOption(new Parameter(T::Text, InputName, inputLabel, formats.first),
              QStringLiteral("The current date and/or time format, e.g. d/M/yyyy.\n%1\nClick "
                             "the ? button for more details.")
                  .arg(help),
              useUserDefaults);
    addOption(new Parameter(T::Locale, OutputLocaleName, QStringLiteral("Locale to")),
              QStringLiteral("Choose the locale to convert to. The locale affects how dates are "
                             "displayed.\nE.g. the names of days of the week (for 'ddd' and "
                             "'dddd' formats)\nand the months of the year (for 'MMM' and 'MMMM' "
                             "formats)."),
              useUserDefaults);
    addOption(new Parameter(T::Text, OutputName, QStringLiteral("Format to"), formats.second),
              QStringLiteral("The new date and/or time format, e.g. yyyy-M-d.\n%1\nClick the ? "
                             "button for more details.")
                  .arg(help),
              useUserDefaults);
    // execute() and parameterStates() compare the selected index with the NonDate codes, so the
    // names must stand in the list at the positions of their codes. The first one is the default.
    QStringList actions;
    for (int code : nonDateActionValues())
        actions << nonDateActionName(code);
    addOption(new Parameter(T::Selection, NonDateName, QStringLiteral("Non-date"), actions.first(),
                            actions),
              QStringLiteral("What to do with values that don't match '%1'.").arg(inputLabel),
              useUserDefaults);
    addOption(new Parameter(T::Text, UserDefinedName, QStringLiteral("With value"), QString()),
              QStringLiteral("The value to set for values that don't match '%1'.").arg(inputLabel),
              useUserDefaults);
}

QList<QPair<QString, bool>> TransformDateFormat::parameterStates() const
{
    // "With value" is enabled only while the non-date action is the user-defined one. A missing
    // "Non_Date" option counts as disabled.
    const Parameter *nonDate = parameter(NonDateName);
    return {{UserDefinedName, nonDate && nonDate->selectionIndex() == NonDateChangeToUserDefined}};
}

Dataset TransformDateFormat::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *inputLocale = parameter(InputLocaleName);
    const Parameter *inputFormat = parameter(InputName);
    const Parameter *outputLocale = parameter(OutputLocaleName);
    const Parameter *outputFormat = parameter(OutputName);
    const Parameter *nonDate = parameter(NonDateName);
    const Parameter *userDefined = parameter(UserDefinedName);
    // "User_Defined" is left out of this check because it is optional: without it the replacement
    // is an empty text. A missing option among the others gives an empty dataset without setting
    // `failed`.
    if (!columns || !inputLocale || !inputFormat || !outputLocale || !outputFormat || !nonDate) {
        m_summary = QStringLiteral("No changes");
        return Dataset();
    }
    // Only the first problem found is reported, in the order non-date action, input locale, output
    // locale. The run then fails before a cell is converted and hands back a plain copy of the
    // input.
    QString problem = nonDate->unknownChoiceMessage();
    for (const Parameter *locale : {inputLocale, outputLocale}) {
        if (problem.isEmpty() && !locale->rejectedChoiceText().isEmpty()) {
            problem = QStringLiteral("Option '%1': '%2' names no locale")
                          .arg(locale->label(), locale->rejectedChoiceText());
        }
    }
    if (!problem.isEmpty()) {
        failed = true;
        m_warnings << problem;
        return *input;
    }

    Dataset result = *input;
    const InPlaceRewrite chosen(columns->columnNumbers(true), result.columnCount());
    const QString from = inputFormat->stringValue();
    const QString to = outputFormat->stringValue();
    // Without either format there is nothing to convert: an empty output format would
    // otherwise erase every date.
    if (!chosen.hasColumns() || from.isEmpty() || to.isEmpty()) {
        m_summary = QStringLiteral("No changes");
        return result;
    }
    // Locales, formats and action are read once here and stay fixed for the whole run. The cache
    // below relies on this, as its key is the cell text alone.
    const QLocale reading = inputLocale->localeValue();
    const QLocale writing = outputLocale->localeValue();
    const int action = nonDate->selectionIndex();
    const QString userText = userDefined ? userDefined->stringValue() : QString();

    // Every distinct text is parsed once, a failing one included: the cache holds whether
    // the text parsed and, when it did, its new text.
    QHash<QString, QPair<bool, QString>> cache;
    qint64 changed = 0;
    qint64 unconverted = 0;
    QStringList listed;
    const int rows = result.rowCount();
    const QList<ColumnIndex> chosenColumns = chosen.columns();
    // The chosen columns are read from the arenas of compact columns and the changed ones
    // replaced whole (no cell made); the counts are this transform's own: a text that does
    // not convert is not counted as changed, whatever the action does with it.
    chosen.run(result, *this, [&](const QString &text, RowIndex row, ColumnIndex c) {
        // An empty cell is neither a date nor a failure: it stays empty, adds no warning and ends
        // up among the unchanged cells.
        if (text.isEmpty())
            return text;
        auto found = cache.constFind(text);
        if (found == cache.constEnd()) {
            // The whole text has to fit the format; a mismatch or an impossible date gives an
            // invalid value. With "dd/MM/yyyy" to "yyyy-MM-dd", "31/12/2023" becomes "2023-12-31",
            // while "31/02/2023" is cached as failed.
            const QDateTime value = reading.toDateTime(text, from);
            found = cache.insert(
                text, {value.isValid(), value.isValid() ? writing.toString(value, to) : QString()});
        }
        if (found->first) {
            // Counting happens outside the cache branch, so a text found in ten cells counts ten
            // times. A date whose new text equals the old one does not count as changed.
            if (found->second != text)
                ++changed;
            return found->second;
        }
        // The counter goes on past the limit while the list stops at five. The multi-argument
        // arg() substitutes in one pass, so a "%2" inside the cell text stays as it is. Rows are
        // shown counting from 1.
        if (++unconverted <= ListedValues) {
            listed << QStringLiteral("'%1' at column '%2' row %3")
                          .arg(text, result.columnName(c), QString::number(row.value() + 1));
        }
        if (action == NonDateChangeToEmpty)
            return QString();
        if (action == NonDateChangeToUserDefined)
            return userText;
        // Actions other than emptying and replacing leave the text as it was.
        return text;
    });
    // A stopped run leaves before the warnings and the summary are built, since the tallies may
    // cover only part of the cells.
    if (stopRequested)
        return stopped(failed);
    if (unconverted > 0) {
        m_warnings << QStringLiteral("%1 %2 not converted. Unconverted values either do not "
                                     "match '%3'='%4' or are non-existent dates for your locale "
                                     "(e.g. 29th February 2023):")
                          .arg(unconverted)
                          .arg(unconverted == 1 ? QStringLiteral("value is")
                                                : QStringLiteral("values are"),
                               inputFormat->label(), from);
        m_warnings << listed;
        // With 8 unconverted values, 5 are listed and the last line reads "+ 3 others"; with 6 it
        // reads "+ 1 other".
        if (unconverted > listed.size()) {
            const qint64 rest = unconverted - listed.size();
            m_warnings << QStringLiteral("+ %1 %2").arg(rest).arg(
                rest == 1 ? QStringLiteral("other") : QStringLiteral("others"));
        }
    }
    InPlaceCounts counts;
    counts.changed = changed;
    // The cast comes before the multiplication so that the product is computed in 64 bits. With 3
    // columns, 1000 rows and 40 changed cells, 2960 are unchanged, and these include the
    // unconverted ones.
    counts.unchanged = qint64(chosenColumns.size()) * rows - changed;
    m_summary = InPlaceRewrite::summary(counts);
    return result;
}
