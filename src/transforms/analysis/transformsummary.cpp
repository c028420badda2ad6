/*
 * Profiles the chosen columns of a dataset as a table with one row per metric and one column per
 * chosen column. The metrics are a static list of name, group and formatting function, and the two
 * check options decide which groups become rows. execute() computes one ColumnStatistics per
 * chosen column and hands it to the function of each shown metric, which returns the cell text.
 * The formatting functions keep no state, so a new metric needs just one more entry in the list,
 * at the place where its row should appear.
 */
#include "transforms/analysis/transformsummary.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/columnstatistics.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"

#include <QLocale>

namespace
{

// These names are keys: createParameters() registers each option under one of them and execute()
// looks it up by the same one, so both must go on using these constants.
const QString ColumnsName = QStringLiteral("Columns");
const QString DatesName = QStringLiteral("Check_For_Dates");
const QString StatsName = QStringLiteral("Check_Stats");

const QString NotAvailable = QStringLiteral("N/A");
const int ListedModes = 5;

// Always rows appear whatever the options say; Dates and Stats rows need their check option
// switched on.
enum Group { Always, Dates, Stats };

// One metric row: its name, when it is shown and its figure for one column.
struct Metric {
    QString name;
    Group group;
    // The row count comes as a separate argument because the lengths that include empty cells need
    // only a row to exist, while the other guarded figures test a count or flag inside the
    // statistics.
    std::function<QString(const ColumnStatistics &, int rows)> figure;
};

QString whole(qint64 value)
{
    return intText(value);
}

QString number(double value)
{
    return doubleText(value);
}

QString modesText(const QList<double> &modes)
{
    // Seven modes 1 to 7 give "1,2,3,4,5 + 2 more": the loop stops at ListedModes and the suffix
    // counts the remaining 7 - 5. Exactly five modes get no suffix.
    QStringList texts;
    for (int i = 0; i < modes.size() && i < ListedModes; ++i)
        texts << number(modes.at(i));
    QString text = texts.join(QLatin1Char(','));
    if (modes.size() > ListedModes)
        text += QStringLiteral(" + %1 more").arg(modes.size() - ListedModes);
    return text;
}

const QList<Metric> &metrics()
{
    using S = ColumnStatistics;
    // The order of the entries is the order of the rows in the result. The list is static and
    // const, so the pointers to its entries that execute() collects stay valid. Figures that need
    // data test a count or a valid flag before reading the value, so a column without such data
    // reads "N/A" instead of a misleading number.
    static const QList<Metric> list = {
        {"Empty values", Always, [](const S &s, int) { return whole(s.emptyValues); }},
        {"Non-empty values", Always, [](const S &s, int) { return whole(s.nonEmptyValues); }},
        {"Numeric values", Always, [](const S &s, int) { return whole(s.numericValues); }},
        {"Integer values", Always, [](const S &s, int) { return whole(s.integerValues); }},
        {"Real values", Always, [](const S &s, int) { return whole(s.realValues); }},
        {"Boolean values", Always, [](const S &s, int) { return whole(s.booleanValues); }},
        {"Date values", Dates, [](const S &s, int) { return whole(s.dateValues); }},
        {"Text values", Always, [](const S &s, int) { return whole(s.textValues); }},
        {"Distinct values", Always, [](const S &s, int) { return whole(s.distinctValues); }},
        {"Unique values", Always, [](const S &s, int) { return whole(s.uniqueValues); }},
        {"Duplicated values", Always, [](const S &s, int) { return whole(s.duplicatedValues); }},
        {"Min length inc empty", Always,
         [](const S &s, int rows) { return rows > 0 ? whole(s.minLengthIncEmpty) : NotAvailable; }},
        {"Min length ex empty", Always,
         [](const S &s, int) {
             // Needs a non-empty cell, not just a row: a column of three empty cells has a minimum
             // length including empties but reads "N/A" here.
             return s.nonEmptyValues > 0 ? whole(s.minLengthExEmpty) : NotAvailable;
         }},
        {"Max length", Always,
         [](const S &s, int) { return s.nonEmptyValues > 0 ? whole(s.maxLength) : NotAvailable; }},
        {"Average length inc empty", Always,
         [](const S &s, int rows) {
             return rows > 0 ? number(s.averageLengthIncEmpty) : NotAvailable;
         }},
        {"Average length ex empty", Always,
         [](const S &s, int) {
             return s.nonEmptyValues > 0 ? number(s.averageLengthExEmpty) : NotAvailable;
         }},
        {"Min numeric", Always,
         [](const S &s, int) { return s.numericValues > 0 ? number(s.minNumeric) : NotAvailable; }},
        {"Max numeric", Always,
         [](const S &s, int) { return s.numericValues > 0 ? number(s.maxNumeric) : NotAvailable; }},
        {"Range numeric", Always,
         [](const S &s, int) {
             return s.numericValues > 0 ? number(s.rangeNumeric) : NotAvailable;
         }},
        {"Negative numeric", Always,
         [](const S &s, int) {
             // A column without numbers reads "N/A" here and not 0, although its "Numeric values"
             // row does show 0.
             return s.numericValues > 0 ? number(s.negativeNumeric) : NotAvailable;
         }},
        {"Zero numeric", Always,
         [](const S &s, int) {
             return s.numericValues > 0 ? number(s.zeroNumeric) : NotAvailable;
         }},
        {"Positive numeric", Always,
         [](const S &s, int) {
             return s.numericValues > 0 ? number(s.positiveNumeric) : NotAvailable;
         }},
        {"Sum numeric", Stats,
         [](const S &s, int) { return s.numericValues > 0 ? number(s.sum) : NotAvailable; }},
        {"Average numeric", Stats,
         [](const S &s, int) { return s.meanValid ? number(s.mean) : NotAvailable; }},
        {"Median numeric", Stats,
         [](const S &s, int) { return s.medianValid ? number(s.median) : NotAvailable; }},
        {"Mode numeric", Stats,
         [](const S &s, int) { return s.modeValid ? modesText(s.modes) : NotAvailable; }},
        {"Stddev numeric", Stats,
         [](const S &s, int) { return s.stddevValid ? number(s.stddev) : NotAvailable; }},
        {"Variance numeric", Stats,
         [](const S &s, int) { return s.stddevValid ? number(s.variance) : NotAvailable; }},
        {"Q1 numeric", Stats,
         [](const S &s, int) { return s.quartilesValid ? number(s.q1) : NotAvailable; }},
        {"Q3 numeric", Stats,
         [](const S &s, int) { return s.quartilesValid ? number(s.q3) : NotAvailable; }},
        {"IQR numeric", Stats,
         [](const S &s, int) { return s.quartilesValid ? number(s.iqr) : NotAvailable; }},
        {"Skew numeric", Stats,
         [](const S &s, int) { return s.skewValid ? number(s.skew) : NotAvailable; }},
        {"Format date", Dates,
         [](const S &s, int) { return s.dateValues > 0 ? s.dateFormat : NotAvailable; }},
        {"Min date", Dates,
         [](const S &s, int) {
             // Written in the long format of the default locale, so the same date can give a
             // different text under another locale.
             return s.dateValues > 0 ? QLocale().toString(s.minDate, QLocale::LongFormat)
                                     : NotAvailable;
         }},
        {"Max date", Dates,
         [](const S &s, int) {
             return s.dateValues > 0 ? QLocale().toString(s.maxDate, QLocale::LongFormat)
                                     : NotAvailable;
         }},
        {"Range date", Dates,
         [](const S &s, int) {
             // A range of 1 reads "1 day"; other values, 0 included, take the plural, as in "0
             // days".
             return s.dateValues > 0
                        ? QStringLiteral("%1 %2").arg(whole(s.rangeDate),
                                                      s.rangeDate == 1 ? QStringLiteral("day")
                                                                       : QStringLiteral("days"))
                        : NotAvailable;
         }},
        {"Distinct dates", Dates,
         [](const S &s, int) { return s.dateValues > 0 ? whole(s.distinctDates) : NotAvailable; }},
        {"Missing dates", Dates,
         [](const S &s, int) { return s.dateValues > 0 ? whole(s.missingDates) : NotAvailable; }},
        {"Most frequent", Always, [](const S &s, int) { return s.mostFrequent; }},
    };
    return list;
}

} // namespace

TransformSummary::TransformSummary()
    : Transform(TransformDescriptor(67, QStringLiteral("Summary"), QStringLiteral("Summary"),
                                    CategoryAnalysis)
                    .traits(TransformTrait::UsesDateFormats)
                    .leavesOutGoneColumns({ColumnsName})
                    .description(QStringLiteral("Summarise values in the selected columns."))
                    .keywords({"summary",  "summarises", "summarizes", "statistics", "empty",
                               "numeric",  "text",       "counts",     "integers",   "dates",
                               "disinct",  "unique",     "duplicated", "duplicates", "minimum",
                               "maximum",  "averages",   "mean",       "median",     "mode",
                               "standard", "deviation",  "frequent",   "frequency",  "frequencies",
                               "range",    "variance",   "q1",         "q3",         "quartiles",
                               "inter",    "iqr",        "pearson",    "skew",       "skewness"}))
{
}

void TransformSummary::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    // Starts with all columns selected, and is NotRemembered, whereas the two check options below
    // follow useUserDefaults.
    addOption(new Parameter(T::MultipleColumns, ColumnsName, QStringLiteral("Columns"),
                            upstream.value(0)),
              QString(), NotRemembered, [](Parameter &option) { option.selectAllColumns(); });
    addOption(new Parameter(T::Bool, DatesName, QStringLiteral("include dates"), false),
              QStringLiteral("Check for date values against all the allowed date formats in "
                             "'Preferences' (slow for large datasets)."),
              useUserDefaults);
    addOption(new Parameter(T::Bool, StatsName, QStringLiteral("include statistics"), false),
              QStringLiteral("Include sum, average, median, mode, standard deviation, variance, "
                             "Q1, Q2, IQR and skew for numerical values."),
              useUserDefaults);
}

Dataset TransformSummary::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    // Cleared first, so the early returns below give an empty dataset without reporting a failure.
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    const Parameter *columnsOption = parameter(ColumnsName);
    const Parameter *datesOption = parameter(DatesName);
    const Parameter *statsOption = parameter(StatsName);
    if (!input || !columnsOption || !datesOption || !statsOption)
        return Dataset();
    const Dataset &data = *input;
    QList<ColumnIndex> columns;
    for (ColumnNumber chosen : columnsOption->columnNumbers(true)) {
        // Column numbers count from 1 and indexes from 0. With three columns, number 3 becomes
        // index 2, while 0 and 4 are dropped, which keeps the later reads inside the dataset.
        const int number = chosen.value();
        if (number >= 1 && number <= data.columnCount())
            columns << ColumnIndex(number - 1);
    }
    if (columns.isEmpty())
        return Dataset();
    const bool dates = datesOption->boolValue();
    const bool stats = statsOption->boolValue();
    // Holds pointers into the static metric list, in list order; the position in this list is also
    // the row number in the result.
    QList<const Metric *> shown;
    for (const Metric &metric : metrics()) {
        if (metric.group == Always || (metric.group == Dates && dates) ||
            (metric.group == Stats && stats))
            shown << &metric;
    }
    // Without settings there is no place to read the allowed formats from, so the list stays
    // empty.
    const QStringList dateFormats =
        settings() ? OptionDefaults(*settings()).dateFormatList() : QStringList();
    const QList<RowIndex> rows = data.allRows();
    const int k = columns.size();

    Dataset result;
    // The extra column, index 0, holds the metric names, so the figures of chosen column c go to
    // column c + 1.
    result.resize(shown.size(), k + 1);
    QStringList header{QStringLiteral("Metric")};
    for (int m = 0; m < shown.size(); ++m)
        result.setCell(RowIndex(m), ColumnIndex(0), shown.at(m)->name);
    for (int c = 0; c < k; ++c) {
        // Asked once before each column: four columns report 0, 0.25, 0.5 and 0.75. k cannot be 0
        // here because an empty choice has already returned. On a stop the partly filled table is
        // dropped.
        if (progressStops(double(c) / k))
            return stopped(failed);
        const ColumnIndex column = columns.at(c);
        header << data.columnName(column);
        // The flags that selected the Dates and Stats rows are passed on here as well. The two
        // uses must stay in step, or a shown row would read figures that were not requested.
        const ColumnStatistics statistics =
            data.columnStatistics(column, rows, 0, true, true, dates, stats, dateFormats, 0);
        for (int m = 0; m < shown.size(); ++m)
            result.setCell(RowIndex(m), ColumnIndex(c + 1),
                           shown.at(m)->figure(statistics, data.rowCount()));
    }
    // Has k + 1 names, "Metric" first and then the chosen columns in the order they were
    // processed, which matches the width of the table.
    result.setHeader(header);
    // Set only once every column is done, so a stopped or empty run does not claim that a summary
    // was created.
    m_summary = QStringLiteral("Summary created");
    return result;
}
