// The options of the date, number and neighbour transforms as the item pane shows them and
// documents store them: names in order, kinds, labels, defaults, limits, remembered
// defaults, choices, option states and the guessed date formats.

#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "app/optiondefaults.h"
#include "transform/parameter.h"
#include "transform/transform.h"
#include "transforms/format/transformdateformat.h"
#include "transforms/format/transformnumberformat.h"

#include <QtTest>

#include <memory>

namespace
{

// "name:type:label=default" per option, with a trailing "*" when it remembers the default.
QString reformatOptionLine(const Parameter &option)
{
    QString value = option.value().toString();
    // The default locale can differ between machines, so a set one is written as "<locale>" and
    // only its presence is compared. A null value stays empty, which tells the Date_Format locales
    // from those of Num_Format.
    if (option.type() == ParameterType::Locale)
        value = option.value().isNull() ? QString() : QStringLiteral("<locale>");
    // Label, value and star are filled in by one call, so a percent sign and digit within them are
    // left alone. The number after the name is the ParameterType value, and the star marks an
    // option whose last value is remembered for new items.
    return QStringLiteral("%1:%2:%3=%4%5")
        .arg(option.name())
        .arg(option.type())
        .arg(option.label(), value, option.rememberDefault() ? QStringLiteral("*") : QString());
}

} // namespace

// Compares the date, number and neighbour transforms with tables of what users see: descriptions,
// option lines, limits, choices, states and tool tips. Each test creates a fresh transform by
// name, so option values do not leak from row to row. The scratch settings are shared by all
// tests, however, and dateFormatsGuessedFromUpstream() changes them. Qt Test runs the slots in the
// order declared here, so the tests of built-in defaults come before it.
class TstReformatOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void descriptions_data();
    void descriptions();
    void options_data();
    void options();
    void limitsAndChoices_data();
    void limitsAndChoices();
    void states_data();
    void states();
    void toolTips_data();
    void toolTips();
    void guessedDateFormats_data();
    void guessedDateFormats();
    void dateFormatsGuessedFromUpstream();
    void singleColumnPreselected();
    void unknownLocaleTextKept();

private:
    // Holds the settings that dateFormatsGuessedFromUpstream() writes its format list to. It is
    // created once for the whole run and not per test, so what one test stores is there for the
    // next.
    std::unique_ptr<ScratchSettings> m_scratch;
};

void TstReformatOptions::initTestCase()
{
    m_scratch = std::make_unique<ScratchSettings>();
    // A failure here stops the run before any test slot, so dateFormatsGuessedFromUpstream()
    // cannot write to settings that are not valid.
    QVERIFY(m_scratch->isValid());
}

void TstReformatOptions::cleanupTestCase()
{
    // Ends the scratch settings once the last test is done, instead of leaving that to the
    // destructor of the test object.
    m_scratch.reset();
}

// The tag is the transform's name. Descriptions are compared in full, but the keywords only have
// to be among those the transform returns, so new keywords do not break a row while a removed one
// does.
void TstReformatOptions::descriptions_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("keywords"); // the transform's own, beside the base words

    // The lookup is case-sensitive, so the words must be written as keywords() returns them:
    // "mmmm" in lower case, although the date formats use "MM".
    QTest::newRow("Date_Format")
        << "Change the date and/or time format in selected columns. E.g. MM-dd-yyyy to dd/MM/yy."
        << QStringList{"locale",  "converts", "iso",    "datetimes", "pm",   "am",   "milliseconds",
                       "seconds", "minutes",  "hours",  "times",     "dddd", "mmmm", "yyyy",
                       "days",    "weeks",    "months", "years",     "dates"};
    QTest::newRow("Num_Format")
        << "Change the number format in selected columns. E.g. change the decimal separator or "
           "number of decimal places."
        << QStringList{"numbers",  "numeric",   "precision",  "decimals",   "points",
                       "places",   "exponents", "scientific", "separators", "locale",
                       "currency", "convert",   "radix"};
    QTest::newRow("Num_Base") << "Change the number base of integer values. E.g. decimal to "
                                 "hexadecimal."
                              << QStringList{"base", "decimal", "octal", "binary", "hexadecimal"};
    QTest::newRow("Scale") << "Scale (normalize) numeric values in selected columns. E.g. to a "
                              "percentage or from 0 to 1."
                           << QStringList{"scales",  "percentages", "rescaling",
                                          "feature", "normalise",   "normalisation"};
    QTest::newRow("Fill") << "Fill empty cells in selected columns from adjacent non-empty cells."
                          << QStringList{"fills",     "up",       "down",  "left",
                                         "right",     "adjacent", "empty", "across",
                                         "completes", "copy",     "copies"};
    QTest::newRow("Unfill") << "Set cells with identical adjacent values to empty in selected "
                               "columns."
                            << QStringList{"unfills", "empty", "blank", "repeat",   "up",
                                           "down",    "left",  "right", "adjacent", "across"};
    QTest::newRow("Slide") << "Move non-empty values in selected columns to adjacent empty cells."
                           << QStringList{"fills",   "aligns", "indents",  "unindents",
                                          "justify", "moves",  "shuffles", "across"};
    QTest::newRow("Offset") << "Offset value positions up or down in selected columns."
                            << QStringList{"offset", "stagger", "shuffle"};
    QTest::newRow("Moving")
        << "Calculate the moving average/median/sum/min/max/range of the selected column."
        << QStringList{"moving",     "rolling", "running", "interval", "offset", "window",
                       "cumulative", "average", "mean",    "median",   "sum",    "minimum",
                       "maximum",    "range",   "simple",  "sma"};
    QTest::newRow("Row_Num") << "Add a new column with the row number."
                             << QStringList{"numbers",  "numbering", "increments", "every",
                                            "starting", "new",       "columns",    "lines"};
}

void TstReformatOptions::descriptions()
{
    QFETCH(QString, description);
    QFETCH(QStringList, keywords);
    const std::unique_ptr<Transform> transform =
        createTransformWithOptions(QTest::currentDataTag());
    QVERIFY(transform);
    QCOMPARE(transform->description(), description);
    // Fetched once before the loop; each missing word then fails with its own text as the message.
    const QSet<QString> words = transform->keywords();
    for (const QString &word : keywords)
        QVERIFY2(words.contains(word), qPrintable(word));
    // The format letters are built by the constructor, so a clone has them too.
    if (const auto *numbers = dynamic_cast<const TransformNumberFormat *>(transform.get()))
        QCOMPARE(numbers->formatLetters, (QStringList{"e", "E", "f", "g", "G", "s"}));
}

// Tags are transform names again. Each list gives the options in the order of parameters(), and
// options() compares the full list, so inserting an option means adding its line at the right
// place.
void TstReformatOptions::options_data()
{
    QTest::addColumn<QStringList>("expected");

    // Fill, Unfill and Slide must offer the same four options, so they share one list; a change to
    // just one of them needs a list of its own. Key_Column has no star, since it holds a column
    // and not a general preference.
    const QStringList neighbours{"Columns:1:Columns=", "Direction:6:Direction=Down*",
                                 "For:6:For=All rows*", "Key_Column:0:Key column="};
    QTest::newRow("Fill") << neighbours;
    QTest::newRow("Unfill") << neighbours;
    QTest::newRow("Slide") << neighbours;
    // Both locales are null by default and so have nothing between "=" and the star. The two
    // formats are the fallbacks used when there is no data to guess from, the same pair as in the
    // "no dates" row of guessedDateFormats_data().
    QTest::newRow("Date_Format") << QStringList{"Columns:1:Columns=",
                                                "Input_Locale:23:Locale from=*",
                                                "Input:7:Format from=d/MM/yyyy*",
                                                "Output_Locale:23:Locale to=*",
                                                "Output:7:Format to=yy/MM/dd*",
                                                "Non_Date:6:Non-date=Leave*",
                                                "User_Defined:7:With value=*"};
    // "Format to" has the format letter itself as its value. Since the default is "f", Precision
    // is enabled at first, as the "Num Format defaults" state row expects.
    QTest::newRow("Num_Format") << QStringList{"Columns:1:Columns=",
                                               "Decimal_From:6:From=Automatic*",
                                               "Input_Locale:23:Locale from=<locale>*",
                                               "Format:6:Format to=f*",
                                               "Precision:8:Precision to=3*",
                                               "Output_Locale:23:Locale to=<locale>*",
                                               "Group_Separator:5:use group separator=false*",
                                               "Non_Numeric:6:Non-numeric=Leave*"};
    // "Base from" starts at 1, the lowest value its limits allow, and is not remembered, whereas
    // "Base to" is.
    QTest::newRow("Num_Base") << QStringList{"Columns:1:Columns=", "From:8:Base from=1",
                                             "To:8:Base to=16*",
                                             "Non_Numeric:6:Non-integer=Leave*"};
    QTest::newRow("Scale") << QStringList{"Columns:1:Columns=", "From:8:Scale from =0*",
                                          "To:8:Scale to =100*", "By:6:Using=Sum*",
                                          "Of:6:Of=All values*"};
    // The amount starts at 0 and is the one setting besides the columns that is not remembered;
    // direction, wraparound and new value are.
    QTest::newRow("Offset") << QStringList{
        "Columns:1:Columns=", "Offset_Amount:8:Offset=0", "Offset_Direction:6:Direction=Down*",
        "Wraparound:5:wraparound=false*", "New_Value:7:New value=*"};
    QTest::newRow("Moving") << QStringList{"Auto_New_Name:5:automatic new column name=true*",
                                           "New_Name:7:New column name=Moving",
                                           "Column:0:Column=",
                                           "Calculation:6:Calculation=Average*",
                                           "Interval:8:Interval=7*",
                                           "Offset:8:Offset=0*",
                                           "Incomplete:6:Incomplete values=Set empty*"};
    // The default column name has a space, "Row Num", while the name that creates the transform
    // has an underscore.
    QTest::newRow("Row_Num") << QStringList{"New_Name:7:New column name=Row Num",
                                            "Start_At:8:Start at=1*", "Increment:8:Increment=1*",
                                            "Every:8:Every=1*"};
}

void TstReformatOptions::options()
{
    QFETCH(QStringList, expected);
    const std::unique_ptr<Transform> transform =
        createTransformWithOptions(QTest::currentDataTag());
    QVERIFY(transform);
    QStringList lines;
    for (const Parameter *option : transform->parameters())
        lines << reformatOptionLine(*option);
    // Comparing the lists in one go makes Qt Test report the first index that differs, which
    // points to the option at fault.
    QCOMPARE(lines, expected);
}

// A row checks either limits or choices. An empty choice list means that minimum and maximum are
// compared; otherwise the two zeros are only fillers for the columns and are never looked at.
void TstReformatOptions::limitsAndChoices_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QStringList>("choices");

    QTest::newRow("Fill Direction")
        << "Fill"
        << "Direction" << 0 << 0 << QStringList{"Down", "Right", "Up", "Left"};
    QTest::newRow("Slide For") << "Slide"
                               << "For" << 0 << 0
                               << QStringList{"All rows", "Rows with same key value"};
    QTest::newRow("Date Non_Date")
        << "Date_Format"
        << "Non_Date" << 0 << 0
        << QStringList{"Leave", "Change to empty", "Change to user defined"};
    QTest::newRow("Num Format Decimal_From")
        << "Num_Format"
        << "Decimal_From" << 0 << 0
        << QStringList{"Automatic", "US/UK . (dot)", "European , (comma)", "Locale in Preferences",
                       "Selected locale"};
    // The same six letters, in the same order, are checked as formatLetters in descriptions(); a
    // new letter has to be added in both places.
    QTest::newRow("Num Format Format")
        << "Num_Format"
        << "Format" << 0 << 0 << QStringList{"e", "E", "f", "g", "G", "s"};
    QTest::newRow("Num Format Precision") << "Num_Format"
                                          << "Precision" << 0 << 99 << QStringList{};
    // The two bases differ in their lower limit: "From" allows 1, which is also its default, while
    // "To" starts at 2.
    QTest::newRow("Num Base From") << "Num_Base"
                                   << "From" << 1 << 32 << QStringList{};
    QTest::newRow("Num Base To") << "Num_Base"
                                 << "To" << 2 << 32 << QStringList{};
    QTest::newRow("Num Base Non_Numeric")
        << "Num_Base"
        << "Non_Numeric" << 0 << 0
        << QStringList{"Leave", "Change to 0", "Change to empty", "Change to NaN"};
    // The lower limit is one above the smallest 32-bit int, so negating it cannot overflow. "To"
    // starts at 1, so zero and negative targets are excluded.
    QTest::newRow("Scale From") << "Scale"
                                << "From" << -2147483647 << 999999999 << QStringList{};
    QTest::newRow("Scale To") << "Scale"
                              << "To" << 1 << 999999999 << QStringList{};
    QTest::newRow("Scale By") << "Scale"
                              << "By" << 0 << 0
                              << QStringList{"Sum", "Maximum", "Minimum & Maximum"};
    QTest::newRow("Scale Of") << "Scale"
                              << "Of" << 0 << 0
                              << QStringList{"All values", "Each column", "Each row"};
    QTest::newRow("Offset amount") << "Offset"
                                   << "Offset_Amount" << 0 << 999999999 << QStringList{};
    QTest::newRow("Offset direction") << "Offset"
                                      << "Offset_Direction" << 0 << 0 << QStringList{"Up", "Down"};
    QTest::newRow("Moving Interval") << "Moving"
                                     << "Interval" << 1 << 999999 << QStringList{};
    // Here the sign gives the direction, so the range is the same on both sides of 0. The Offset
    // transform has a direction option instead, and its amount starts at 0.
    QTest::newRow("Moving Offset") << "Moving"
                                   << "Offset" << -999999 << 999999 << QStringList{};
    QTest::newRow("Moving Calculation")
        << "Moving"
        << "Calculation" << 0 << 0
        << QStringList{"Average", "Median", "Sum", "Minimum", "Maximum", "Range"};
    QTest::newRow("Moving Incomplete")
        << "Moving"
        << "Incomplete" << 0 << 0 << QStringList{"Set empty", "Calculate from available"};
    QTest::newRow("Row Num Start_At") << "Row_Num"
                                      << "Start_At" << -999999999 << 999999999 << QStringList{};
    QTest::newRow("Row Num Increment") << "Row_Num"
                                       << "Increment" << -999999 << 999999 << QStringList{};
    // Zero is excluded because the number grows once per this many rows, so at least one row is
    // needed.
    QTest::newRow("Row Num Every") << "Row_Num"
                                   << "Every" << 1 << 999999999 << QStringList{};
}

void TstReformatOptions::limitsAndChoices()
{
    QFETCH(QString, transform);
    QFETCH(QString, option);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QStringList, choices);
    const std::unique_ptr<Transform> item = createTransformWithOptions(transform);
    // The pointer belongs to the transform, so it is valid only as long as item is.
    const Parameter *found = item->parameter(option);
    QVERIFY(found);
    // Decides by the expected list and not by the option's type, so a choice row must never be
    // given an empty list.
    if (choices.isEmpty()) {
        QCOMPARE(found->minimumInt(), minimum);
        QCOMPARE(found->maximumInt(), maximum);
    } else {
        // Compares the order as well as the words, since the choices are shown in that order.
        QCOMPARE(found->choices().toStringList(), choices);
    }
}

// Only options whose state can change are reported, and every one of them must be in one of the
// two lists. Settings use the words of the choices, since they are passed to setValue() as they
// stand.
void TstReformatOptions::states_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QStringList>("settings"); // option=value
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");

    QTest::newRow("Fill down") << "Fill" << QStringList{} << QStringList{"For"}
                               << QStringList{"Key_Column"};
    // The key column needs both conditions: a vertical direction and the keyed choice. "Fill down"
    // above has only the first, and "Slide left keyed" below only the second, where even "For"
    // goes off because the rows are not compared with each other.
    QTest::newRow("Unfill up keyed")
        << "Unfill" << QStringList{"Direction=Up", "For=Rows with same key value"}
        << QStringList{"For", "Key_Column"} << QStringList{};
    QTest::newRow("Slide left keyed")
        << "Slide" << QStringList{"Direction=Left", "For=Rows with same key value"} << QStringList{}
        << QStringList{"For", "Key_Column"};
    QTest::newRow("Date leave") << "Date_Format" << QStringList{} << QStringList{}
                                << QStringList{"User_Defined"};
    QTest::newRow("Date user defined")
        << "Date_Format" << QStringList{"Non_Date=Change to user defined"}
        << QStringList{"User_Defined"} << QStringList{};
    // Input_Locale has a default value but is off until "Selected locale" is chosen. Precision is
    // off for "s", the letter whose output ignores precision, and the next row switches both at
    // once.
    QTest::newRow("Num Format defaults")
        << "Num_Format" << QStringList{} << QStringList{"Precision"} << QStringList{"Input_Locale"};
    QTest::newRow("Num Format selected locale, shortest")
        << "Num_Format" << QStringList{"Decimal_From=Selected locale", "Format=s"}
        << QStringList{"Input_Locale"} << QStringList{"Precision"};
    QTest::newRow("Scale sum") << "Scale" << QStringList{} << QStringList{} << QStringList{"From"};
    QTest::newRow("Scale minimum and maximum")
        << "Scale" << QStringList{"By=Minimum & Maximum"} << QStringList{"From"} << QStringList{};
    // With wraparound the values pushed out at one end fill the cells at the other, so no new
    // value is needed.
    QTest::newRow("Offset wraparound")
        << "Offset" << QStringList{"Wraparound=true"} << QStringList{} << QStringList{"New_Value"};
    // One changed option is enough here: New_Name is the only state Moving reports, so the
    // disabled list is empty.
    QTest::newRow("Moving manual name") << "Moving" << QStringList{"Auto_New_Name=false"}
                                        << QStringList{"New_Name"} << QStringList{};
}

void TstReformatOptions::states()
{
    QFETCH(QString, transform);
    QFETCH(QStringList, settings);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    const std::unique_ptr<Transform> item = createTransformWithOptions(transform);
    for (const QString &setting : settings) {
        // The part before the first "=" is the option's name, not its label: "By=Minimum &
        // Maximum" finds the option shown as "Using".
        Parameter *option = item->parameter(setting.section('=', 0, 0));
        QVERIFY(option);
        const QString value = setting.section('=', 1);
        // Both truth words become real bools, and other text is passed on as a string. Every
        // branch builds a QVariant so that the conditional has one type.
        option->setValue(value == "true"    ? QVariant(true)
                         : value == "false" ? QVariant(false)
                                            : QVariant(value));
    }
    QStringList on;
    QStringList off;
    // Each pair holds an option's name and whether it is on. Splitting the pairs in their given
    // order lets the two comparisons below check the order too.
    for (const auto &state : item->parameterStates())
        (state.second ? on : off) << state.first;
    QCOMPARE(on, enabled);
    QCOMPARE(off, disabled);
}

// These are samples, not a full list. Fill, Unfill and Slide share their options but not their
// tool tips, which use each transform's own verb, so each of the three has a row.
void TstReformatOptions::toolTips_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("Fill Direction")
        << "Fill"
        << "Direction"
        << "Direction to fill to. E.g. 'Down' means fill downward from non-empty cells.";
    QTest::newRow("Unfill For") << "Unfill"
                                << "For"
                                << "Use 'Rows with same key value' to unfill a cell only when "
                                   "it has the same value in the 'Key column' column as "
                                   "adjacent cell.";
    QTest::newRow("Slide Key_Column")
        << "Slide"
        << "Key_Column"
        << "Only slide if the 2 adjacent rows have the same value in this column.";
    QTest::newRow("Date Non_Date") << "Date_Format"
                                   << "Non_Date"
                                   << "What to do with values that don't match 'Format from'.";
    QTest::newRow("Num Base Non_Numeric") << "Num_Base"
                                          << "Non_Numeric"
                                          << "What to do with non-integer values.\n(NaN=not "
                                             "a number).";
    // The line breaks are part of the expected text, so each choice must keep its own line.
    QTest::newRow("Scale By")
        << "Scale"
        << "By"
        << "Scale so that:\nSum: all values sum to the 'Scale to' value.\nMaximum: the maximum "
           "value scales to the 'Scale to' value.\nMinimum & Maximum: the minimum value scales "
           "to the 'Scale from' value and the maximum value scales to the 'Scale to' value.";
    QTest::newRow("Row Num Every") << "Row_Num"
                                   << "Every"
                                   << "How often to increment (e.g. set to 5 to increment once "
                                      "every 5 rows.";
}

void TstReformatOptions::toolTips()
{
    QFETCH(QString, transform);
    QFETCH(QString, option);
    QFETCH(QString, toolTip);
    const std::unique_ptr<Transform> item = createTransformWithOptions(transform);
    // Compares the whole text, so any change of wording in a tool tip has to be repeated in the
    // table.
    QCOMPARE(item->parameter(option)->toolTip(), toolTip);
}

// The cells are written column by column, since the guess works on columns; the test turns them
// into rows. Input and output are expected for the candidates dd/MM/yyyy, yyyy-MM-dd and d/M/yy,
// in that order.
void TstReformatOptions::guessedDateFormats_data()
{
    QTest::addColumn<QList<QStringList>>("columns"); // cells of each column
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");

    // With nothing to go by, both results are fixed defaults, and neither of them is among the
    // candidates.
    QTest::newRow("no dates") << QList<QStringList>{{"a", "b"}} << "d/MM/yyyy"
                              << "yy/MM/dd";
    // The first column has no dates, so the second decides. It matches yyyy-MM-dd, and the output
    // becomes dd/MM/yyyy, the first candidate that differs from the input.
    QTest::newRow("ISO column") << QList<QStringList>{{"x", "y"}, {"2021-01-02", "2021-03-04"}}
                                << "yyyy-MM-dd"
                                << "dd/MM/yyyy";
    // One date in two cells is enough to guess the input format, but the output is changed only
    // when the whole column holds dates.
    QTest::newRow("partly dates keep the output default")
        << QList<QStringList>{{"2021-01-02", "x"}} << "yyyy-MM-dd"
        << "yy/MM/dd";
    // Column one is half dates and column two all dates. Both would give dd/MM/yyyy as input, so
    // it is the output that shows which one was used: yyyy-MM-dd is the next differing candidate,
    // where a partly filled column would have left yy/MM/dd.
    QTest::newRow("first full column wins")
        << QList<QStringList>{{"03/04/2021", "x"}, {"03/04/2021", "01/01/2020"}} << "dd/MM/yyyy"
        << "yyyy-MM-dd";
}

void TstReformatOptions::guessedDateFormats()
{
    QFETCH(QList<QStringList>, columns);
    QFETCH(QString, input);
    QFETCH(QString, output);
    QList<QStringList> rows;
    // Turns columns into rows: {"x", "y"} and {"2021-01-02", "2021-03-04"} become {"x",
    // "2021-01-02"} and {"y", "2021-03-04"}. The row count comes from the first column, so all
    // columns of a table row must be equally long, or at() would read past the end.
    for (int r = 0; r < columns.first().size(); ++r) {
        QStringList row;
        for (const QStringList &column : columns)
            row << column.at(r);
        rows << row;
    }
    const Dataset data = makeDataset(rows);
    // A static call that needs no options or settings; the pair holds the input format first and
    // the output format second.
    const auto formats =
        TransformDateFormat::guessFormats(&data, {"dd/MM/yyyy", "yyyy-MM-dd", "d/M/yy"});
    QCOMPARE(formats.first, input);
    QCOMPARE(formats.second, output);
}

void TstReformatOptions::dateFormatsGuessedFromUpstream()
{
    // The user's formats are one text with a format per line, and their order matters. They go
    // into the scratch settings before the transform is created, because the guess is made while
    // its options are being set up.
    OptionDefaults(m_scratch->settings()).setDateFormats("yyyy-MM-dd\nd MMM yyyy");
    StubItem input(makeDataset({{"2021-01-02"}}, {"d"}));
    const std::unique_ptr<Transform> item = createTransformWithOptions("Date_Format", {&input});
    // The one cell is a full column of ISO dates, so the input takes the first format and the
    // output the other one.
    QCOMPARE(item->parameter("Input")->stringValue(), QString("yyyy-MM-dd"));
    QCOMPARE(item->parameter("Output")->stringValue(), QString("d MMM yyyy"));
    // A remembered value replaces the guess.
    item->parameter("Output")->setValue(QString("dd.MM.yy"));
    // Stores the value just set, so it has to follow setValue(). The stored value and the format
    // list stay in place for later tests, which is why the tests that expect built-in defaults
    // must run earlier.
    item->storeUserDefault(item->parameter("Output"));
    // Created from the same input, so the guess would again be "d MMM yyyy"; getting "dd.MM.yy"
    // shows that the remembered value comes last and wins.
    const std::unique_ptr<Transform> again = createTransformWithOptions("Date_Format", {&input});
    QCOMPARE(again->parameter("Output")->stringValue(), QString("dd.MM.yy"));
}

void TstReformatOptions::singleColumnPreselected()
{
    StubItem one(makeDataset({{"a"}}, {"v"}));
    // Row_Num is missing because it has neither a "Columns" nor a "Column" option, and the check
    // below needs one of the two.
    for (const char *name : {"Fill", "Unfill", "Slide", "Date_Format", "Num_Format", "Num_Base",
                             "Scale", "Offset", "Moving"}) {
        const std::unique_ptr<Transform> item = createTransformWithOptions(name, {&one});
        const Parameter *option =
            item->parameter("Columns") ? item->parameter("Columns") : item->parameter("Column");
        // The message is the transform's name, because all of them run in one test without row
        // tags. A list must hold exactly column 1, so an additional selection fails as well.
        QVERIFY2(option->type() == ParameterType::SingleColumn
                     ? option->columnNumber() == ColumnNumber(1)
                     : option->columnNumbers() == QList<ColumnNumber>{ColumnNumber(1)},
                 name);
        // The key column is never preselected.
        if (const Parameter *key = item->parameter("Key_Column"))
            QVERIFY2(key->columnNumber() == ColumnNumber(0), name);
    }
}

void TstReformatOptions::unknownLocaleTextKept()
{
    // A locale text that names no locale is kept, for the run to refuse and for saving.
    Parameter locale(ParameterType::Locale, "Input_Locale", "Locale from");
    // The option is used on its own, without a transform, and the same object reads every text
    // below, so each step also shows that the previous state is replaced.
    locale.fromString("zz", 86);
    // QLocale falls back to the C locale for a name it does not know, so the locale alone could
    // not show that "zz" was wrong. The text is kept apart for that reason, and toString() writes
    // it back unchanged.
    QCOMPARE(locale.rejectedChoiceText(), QString("zz"));
    QCOMPARE(locale.toString(), QString("zz"));
    locale.fromString("de-DE", 86);
    // A valid name must clear the text kept from "zz"; otherwise the option would still count as
    // refused.
    QVERIFY(locale.rejectedChoiceText().isEmpty());
    QCOMPARE(locale.localeValue().language(), QLocale::German);
    // Empty text and "C" are valid entries, although neither names a language. They must not be
    // confused with an unknown name that merely ends up as the C locale.
    for (const char *text : {"", "C"}) {
        locale.fromString(text, 86);
        QVERIFY2(locale.rejectedChoiceText().isEmpty(), text);
    }
}

// None of these checks needs a window, so a QCoreApplication is enough; options, states and tool
// tips are read from the transforms and not from widgets.
QTEST_GUILESS_MAIN(TstReformatOptions)
#include "tst_reformatoptions.moc"
