/*
 * Reads the cells of the chosen columns as numbers written with one decimal separator or locale
 * and writes them in another format, precision and locale. For the dot, comma and automatic modes
 * filtered() first strips group separators and swaps in the decimal point that the reading locale
 * expects; the two locale modes parse the cell as it stands. In automatic mode
 * guessDecimalSeparator() picks the separator anew for each column before that column is
 * rewritten. formatNumber() then produces the output text, and cells that do not parse are
 * counted, quoted up to a limit and left or replaced.
 */
#include "transforms/format/transformnumberformat.h"

#include "app/runstate.h"
#include "app/settings.h"
#include "data/columnnumbering.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString DecimalFromName = QStringLiteral("Decimal_From");
const QString InputLocaleName = QStringLiteral("Input_Locale");
const QString FormatName = QStringLiteral("Format");
const QString PrecisionName = QStringLiteral("Precision");
const QString OutputLocaleName = QStringLiteral("Output_Locale");
const QString GroupSeparatorName = QStringLiteral("Group_Separator");
const QString NonNumericName = QStringLiteral("Non_Numeric");

// The values are the indexes of the "From" choices in createParameters(), and the selected index
// is compared with them directly. The order of the two must stay the same.
enum DecimalMode { Automatic = 0, Dot, Comma, PreferencesLocale, SelectedLocale };

const int ListedValues = 5;
// Upper limit on the rows guessDecimalSeparator() looks at in a column, which keeps the guess
// cheap on long datasets.
const int GuessRows = 50;

// The cell as the dot and comma modes read it: digits and the working separator kept,
// spaces, other dots and commas and apostrophes (group separators) dropped, anything else
// kept; then the working separator becomes the target decimal point.
QString filtered(const QString &text, QChar working, QChar target)
{
    QString copy;
    copy.reserve(text.size());
    for (const QChar unit : text) {
        const ushort code = unit.unicode();
        if (code >= '0' && code <= '9') {
            copy.append(unit);
        } else if (code > 0x7f && unit.category() == QChar::Number_DecimalDigit) {
            // Decimal digits of other scripts are kept like ASCII digits and left for the locale
            // to interpret.
            copy.append(unit);
        } else if (unit == working) {
            // This test has to stand before the one that drops dots and commas, or the decimal
            // separator itself would be lost.
            copy.append(unit);
        } else if (unit.isSpace() || code == ',' || code == '.' || code == '\'' || code == 0x2019) {
            continue;
        } else {
            copy.append(unit);
        }
    }
    // The swap comes last. Had it been done during the loop, the target character could not be
    // told from a group separator that is to be dropped.
    if (working != target)
        copy.replace(working, target);
    return copy;
}

} // namespace

// `formatLetters` serves both as the choices of the "Format" option and as the table in which
// execute() looks up the selected index, so the two cannot drift apart.
TransformNumberFormat::TransformNumberFormat()
    : Transform(
          TransformDescriptor(37, QStringLiteral("Num_Format"), QStringLiteral("Num Format"),
                              CategoryFormat)
              .traits(TransformTrait::CanCompareChanges | TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({ColumnsName})
              .description(QStringLiteral("Change the number format in selected columns. E.g. "
                                          "change the decimal separator or number of decimal "
                                          "places."))
              .keywords({"numbers", "numeric", "precision", "decimals", "points", "places",
                         "exponents", "scientific", "separators", "locale", "currency", "convert",
                         "radix"})),
      formatLetters{QStringLiteral("e"), QStringLiteral("E"), QStringLiteral("f"),
                    QStringLiteral("g"), QStringLiteral("G"), QStringLiteral("s")}
{
}

void TransformNumberFormat::createParameters(const QList<SourceItem *> &upstream,
                                             bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    // Listed in the order of DecimalMode. The texts are also inserted into the tooltip by
    // position.
    const QStringList decimalChoices{QStringLiteral("Automatic"), QStringLiteral("US/UK . (dot)"),
                                     QStringLiteral("European , (comma)"),
                                     QStringLiteral("Locale in Preferences"),
                                     QStringLiteral("Selected locale")};
    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    addOption(new Parameter(T::Selection, DecimalFromName, QStringLiteral("From"),
                            decimalChoices.first(), decimalChoices),
              QStringLiteral("Whether . (Dot) or , (Comma) characters should be interpreted as "
                             "the decimal separator in the upstream dataset:\n\n%1: Make an "
                             "intelligent guess for each column, based on the data.\n%2: Use . "
                             "(Dot) as the decimal separator.\n%3: Use , (Comma) as the decimal "
                             "separator.\n%4: Use the locale in the 'Preferences' window.\n%5: "
                             "Use the selected locale.\n\nClick the ? button for more details.")
                  .arg(decimalChoices.at(0), decimalChoices.at(1), decimalChoices.at(2),
                       decimalChoices.at(3), decimalChoices.at(4)),
              useUserDefaults);
    addOption(new Parameter(T::Locale, InputLocaleName, QStringLiteral("Locale from"),
                            QVariant::fromValue(QLocale())),
              QStringLiteral("Choose the locale to convert from. The locale affects how numbers "
                             "are interpreted.\nE.g. the decimal place and group symbols."),
              useUserDefaults);
    addOption(new Parameter(T::Selection, FormatName, QStringLiteral("Format to"),
                            QStringLiteral("f"), formatLetters),
              QStringLiteral("The new number format:\ne=exponent, e.g.: 1.230e+06\nE=exponent, "
                             "e.g.: 1.230E+06\nf=floating point, e.g.: 1230000.000\ng=most "
                             "concise of e or f\nG=most concise of E or f\ns=shortest accurate, "
                             "e.g.: 1230000\nClick the ? button for more details."),
              useUserDefaults);
    // The range is set here for the user interface; execute() and formatNumber() clamp to the same
    // limits again, so a value set in another way stays within them.
    addOption(new Parameter(T::Int, PrecisionName, QStringLiteral("Precision to"), 3),
              QStringLiteral("The decimal places or significant figures, depending on 'Format "
                             "to'.\nClick the ? button for more details."),
              useUserDefaults, [](Parameter &option) {
                  option.setMinimumInt(0);
                  option.setMaximumInt(MaximumPrecision);
              });
    addOption(new Parameter(T::Locale, OutputLocaleName, QStringLiteral("Locale to"),
                            QVariant::fromValue(QLocale())),
              QStringLiteral("Choose the locale to convert to. The locale affects how numbers "
                             "are displayed.\nE.g. the decimal place and group symbols."),
              useUserDefaults);
    // Builds the tooltip's example from the current default locale, so it shows the user's own
    // separator. In US English it turns '1000000' into '1,000,000'. The plain form is made by
    // removing the separator, just as formatNumber() does it.
    const QLocale locale;
    const QString grouped = locale.toString(1000000.0, 'f', QLocale::FloatingPointShortest);
    QString plain = grouped;
    plain.remove(locale.groupSeparator());
    addOption(
        new Parameter(T::Bool, GroupSeparatorName, QStringLiteral("use group separator"), false),
        QStringLiteral("Check to include the group separator for your locale.\nE.g. to "
                       "turn '%1' into '%2'.")
            .arg(plain, grouped),
        useUserDefaults);
    QStringList actions;
    for (int code : nonNumericActionValues())
        actions << nonNumericActionName(code);
    addOption(new Parameter(T::Selection, NonNumericName, QStringLiteral("Non-numeric"),
                            actions.first(), actions),
              QStringLiteral("What to do with non-numeric values.\nWhat is interpreted as a "
                             "number may depend on your 'Locale' setting in 'Preferences'.\n"
                             "(%1=not a number).")
                  .arg(QStringLiteral("NaN")),
              useUserDefaults);
}

// The input locale matters only when "Selected locale" is chosen, and the precision is ignored by
// the shortest format "s". Precision is looked up only to make sure that the option named in the
// result exists.
QList<QPair<QString, bool>> TransformNumberFormat::parameterStates() const
{
    const Parameter *decimalFrom = parameter(DecimalFromName);
    const Parameter *format = parameter(FormatName);
    if (!decimalFrom || !format || !parameter(PrecisionName))
        return {};
    return {{InputLocaleName, decimalFrom->selectionIndex() == SelectedLocale},
            {PrecisionName, format->selectionText() != QLatin1String("s")}};
}

// Formats with the locale's separators first and then corrects the text. An empty letter is taken
// as "f". For 1234.5 in US English with "f" and precision 3 the result is "1,234.500", or
// "1234.500" without group separators.
QString TransformNumberFormat::formatNumber(const QLocale &locale, double number,
                                            const QString &letter, int precision,
                                            bool groupSeparators)
{
    QString text;
    if (letter == QLatin1String("s")) {
        text = locale.toString(number, 'f', QLocale::FloatingPointShortest);
    } else {
        const char format = letter.isEmpty() ? 'f' : letter.at(0).toLatin1();
        text = locale.toString(number, format, qBound(0, precision, int(MaximumPrecision)));
    }
    // Rounding can leave a minus sign in front of zero: -0.001 with two decimals gives "-0.00".
    // The text is read back, and if it now means zero the sign is removed, giving "0.00". A value
    // that still differs from zero, such as -0.01, keeps its sign.
    if (number < 0) {
        bool ok = false;
        const double back = textToDoubleInLocale(locale, text, false, false, &ok);
        // Both signs are tested because a locale may write its own minus character instead of the
        // ASCII hyphen.
        if (ok && back == 0.0 && text.size() >= 2 &&
            (text.at(0) == QLatin1Char('-') || text.at(0) == locale.negativeSign())) {
            text.remove(0, 1);
        }
    }
    // Done after the check above, so that the text is read back exactly as the locale wrote it.
    if (!groupSeparators)
        text.remove(locale.groupSeparator());
    return text;
}

// Each cell looked at gives at most one vote, based only on how many dots and commas it holds;
// whether it is a number is not tested. For "1,5", "2,75" and "3.0" the comma wins by 2 to 1, with
// a warning about the minority. On a tie, or without votes, the default passed in is returned.
QChar TransformNumberFormat::guessDecimalSeparator(const Dataset &data, ColumnIndex column,
                                                   QChar defaultSeparator)
{
    QChar result = defaultSeparator;
    int dotVotes = 0;
    int commaVotes = 0;
    int examined = 0;
    const int rows = qMin(GuessRows, data.rowCount());
    ColumnTexts texts(data, column);
    for (int r = 0; r < rows; ++r) {
        const QString text = texts.text(r);
        const int dots = text.count(QLatin1Char('.'));
        const int commas = text.count(QLatin1Char(','));
        ++examined;
        // A character that occurs once can be a decimal separator, one that repeats cannot:
        // "1,234,567.8" votes for the dot. With one of each the later one counts, so "1,234.5" is
        // a dot vote and "1.234,5" a comma vote. A lone comma as in "1,234" is taken as a decimal
        // comma, and "1234" gives no vote.
        if (dots == 1 && commas != 1)
            ++dotVotes;
        else if (dots == 1 && commas == 1)
            text.indexOf(QLatin1Char('.')) > text.indexOf(QLatin1Char(',')) ? ++dotVotes
                                                                            : ++commaVotes;
        else if (dots != 1 && commas == 1)
            ++commaVotes;
    }
    const QString name = data.columnName(column);
    const int number = column.value() + 1;
    if (dotVotes > commaVotes) {
        result = QLatin1Char('.');
        // Votes for the losing separator mean that some cells may be misread, so the user is told
        // even though a choice was made.
        if (commaVotes > 0) {
            m_warnings << QStringLiteral("In column '%1' (%2) some numeric values may not have a "
                                         ". (Dot) decimal separator")
                              .arg(name)
                              .arg(number);
        }
    } else if (commaVotes > dotVotes) {
        result = QLatin1Char(',');
        if (dotVotes > 0) {
            m_warnings << QStringLiteral("In column '%1' (%2) some numeric values may not have a "
                                         ", (Comma) decimal separator")
                              .arg(name)
                              .arg(number);
        }
    }
    // The number of values checked includes empty cells and cells without a vote, so the two
    // counts need not add up to it.
    m_info << QStringLiteral("In column '%1' (%2) of %3 values checked %4 have probable Dot "
                             "decimal separator and %5 have probable Comma decimal separator")
                  .arg(name)
                  .arg(number)
                  .arg(examined)
                  .arg(dotVotes)
                  .arg(commaVotes);
    // With equal votes above zero this names the default separator, since `result` was not
    // changed.
    if (dotVotes + commaVotes > 0)
        m_info << QStringLiteral("'%1' chosen as likely decimal separator").arg(result);
    return result;
}

Dataset TransformNumberFormat::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *decimalFrom = parameter(DecimalFromName);
    const Parameter *inputLocale = parameter(InputLocaleName);
    const Parameter *format = parameter(FormatName);
    const Parameter *precision = parameter(PrecisionName);
    const Parameter *outputLocale = parameter(OutputLocaleName);
    const Parameter *groupSeparator = parameter(GroupSeparatorName);
    const Parameter *nonNumeric = parameter(NonNumericName);
    if (!input || !columns || !decimalFrom || !inputLocale || !format || !precision ||
        !outputLocale || !groupSeparator || !nonNumeric) {
        return Dataset();
    }
    const int mode = decimalFrom->selectionIndex();
    QString problem;
    // The first problem found is kept and the later checks are skipped, so one message is
    // reported.
    for (const Parameter *choice : {decimalFrom, format, nonNumeric}) {
        if (problem.isEmpty())
            problem = choice->unknownChoiceMessage();
    }
    // The input locale is used (and shown) only for "Selected locale".
    for (const Parameter *locale : {inputLocale, outputLocale}) {
        // The output locale is checked in every mode because it is used for every number written.
        if (problem.isEmpty() && !locale->rejectedChoiceText().isEmpty() &&
            (locale == outputLocale || mode == SelectedLocale)) {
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
    // Stays the default locale for the automatic, dot and comma modes, and also for the
    // Preferences mode when there are no settings. `target` below relies on this.
    QLocale reading;
    if (mode == PreferencesLocale && ::settings())
        reading = ::settings()->locale();
    else if (mode == SelectedLocale)
        reading = inputLocale->localeValue();
    // An index outside the list falls back to "f" instead of an empty letter.
    const QString letter = formatLetters.value(format->selectionIndex(), QStringLiteral("f"));
    const int places = qBound(0, precision->intValue(), int(MaximumPrecision));
    const QLocale writing = outputLocale->localeValue();
    const bool grouping = groupSeparator->boolValue();
    const int action = toNonNumericAction(nonNumeric->selectionIndex());
    const QString replacement = nonNumericReplacement(action);
    // filtered() writes this character as the decimal point, so it must be the one `reading`
    // expects in those modes; both come from the default locale. In a German default locale it is
    // a comma, and "1234.5" read in dot mode is parsed as "1234,5".
    QChar target = QLocale().decimalPoint();
    if (target != QLatin1Char('.') && target != QLatin1Char(','))
        target = QLatin1Char('.');
    // Stays null in the two locale modes, where filtered() is not called, and is set per column in
    // automatic mode.
    QChar working;
    if (mode == Dot)
        working = QLatin1Char('.');
    else if (mode == Comma)
        working = QLatin1Char(',');

    const InPlaceRewrite chosen(columns->columnNumbers(true), result.columnCount());
    const QList<ColumnIndex> chosenColumns = chosen.columns();
    if (chosenColumns.isEmpty()) {
        m_summary = QStringLiteral("No changes");
        return result;
    }
    // Totals over all chosen columns. The non-numeric count and the quoted values also run on
    // across columns, so at most five values are quoted for the whole run.
    InPlaceCounts counts;
    qint64 nonNumericCount = 0;
    QStringList listed;
    // Column after column, each read from the arenas of a compact column and replaced whole
    // when it changes (no cell made).
    for (const ColumnIndex c : chosenColumns) {
        // The guess has to come before run() replaces the cells, because the output may use a
        // different separator.
        if (mode == Automatic)
            working = guessDecimalSeparator(result, c, target);
        const bool filtering = mode == Automatic || mode == Dot || mode == Comma;
        const InPlaceRewrite column({ColumnNumber(c.value() + 1)}, result.columnCount());
        const InPlaceCounts columnCounts =
            column.run(result, *this, [&](const QString &text, RowIndex row, ColumnIndex) {
                // In comma mode "1.234,5" is read as 1234.5 and, with "f", two places, group
                // separators and a US English output locale, written as "1,234.50". In the locale
                // modes the text goes to the parser unfiltered, and its group separators are left
                // to the locale.
                const QString copy = filtering ? filtered(text, working, target) : text;
                bool ok = false;
                const double number = textToDoubleInLocale(reading, copy, false, true, &ok);
                if (ok)
                    return formatNumber(writing, number, letter, places, grouping);
                // Incremented before the comparison, so the count covers all non-numeric cells
                // while only the first five are quoted. The quoted text is the filtered copy, from
                // which spaces and group separators are already gone; rows are numbered from 1.
                if (++nonNumericCount <= ListedValues) {
                    listed << QStringLiteral("'%1' at column '%2' row %3")
                                  .arg(copy, result.columnName(c),
                                       QString::number(row.value() + 1));
                }
                return action == NonNumericLeave ? text : replacement;
            });
        // A stop leaves run() early, so it is tested before the counts of this column are added
        // and the next one is begun.
        if (stopRequested)
            return stopped(failed);
        counts.changed += columnCounts.changed;
        counts.unchanged += columnCounts.unchanged;
    }
    if (nonNumericCount > 0) {
        m_warnings << QStringLiteral("%1 non-numeric %2:")
                          .arg(nonNumericCount)
                          .arg(nonNumericCount == 1 ? QStringLiteral("value")
                                                    : QStringLiteral("values"));
        m_warnings << listed;
        // The remainder is what was counted but not quoted: 7 non-numeric values give five quotes
        // and "+ 2 others".
        if (nonNumericCount > listed.size()) {
            const qint64 rest = nonNumericCount - listed.size();
            m_warnings << QStringLiteral("+ %1 %2").arg(rest).arg(
                rest == 1 ? QStringLiteral("other") : QStringLiteral("others"));
        }
    }
    m_summary = InPlaceRewrite::summary(counts);
    return result;
}
