// The metrics table of the column values dialog: counts by kind, lengths, numbers, optional
// statistics and dates of the current column, with example rows and drill-down.
#include "views/colfrequenciesdialog.h"

#include "app/busycursor.h"
#include "data/numbertext.h"
#include "data/textutils.h"
#include "views/datatablemodel.h"
#include "views/drilldowndialog.h"
#include "views/drilldownduplicatesdialog.h"
#include "widgets/singlecolumnfilteredwidget.h"
#include "widgets/valuestablewidget.h"
#include "widgets/widgetutils.h"

#include <QCheckBox>
#include <QFont>

namespace
{

// Metric codes without an entry in ColumnStatistics::Metric.
enum {
    // These codes share one number space with ColumnStatistics::Metric, because both kinds are
    // stored in m_metricRowCodes and looked up in m_statistics.examples. A new value here must not
    // equal one of that enum, or a double click could open the rows of the other metric.
    RangeNumericCode = 13,
    RangeDateCode = 19,
    FormatDateCode = 20,
    DistinctDatesCode = 21,
    MissingDatesCode = 22,
    // Drilled down through m_statistics.duplicates instead of the examples, so
    // onMetricTableCellDoubleClicked tests for it first.
    DuplicatedValuesCode = 24,
    // Marks a row that setMetricRow leaves out of m_metricRowCodes, so a double click on it does
    // nothing.
    NoCode = -1
};

// setMetricRow compares the cell text with this constant to choose the alignment, so a cell
// without a value has to use it rather than its own wording.
const QString NotAvailable = QStringLiteral("N/A");

// An example line cuts long cells so that a tool tip stays readable.
constexpr int ExampleTextLength = 128;

QString integerText(qint64 value)
{
    return intText(value, true);
}

QString realText(double value)
{
    return doubleText(value, true, 3, true);
}

// The share of `number` in `of` is small: the kind is rare in the column.
bool isRare(int number, int of)
{
    // Both zero cases are ruled out first: an empty base would divide by zero, and a kind that
    // does not occur is not called rare. The limit of 5 % is included, so 5 of 100 is rare while 6
    // of 100 and 0 of 100 are not.
    return of > 0 && number > 0 && double(number) / of <= 0.05;
}

// The modes, the first 5 and " + %1 more" for the rest from 6 modes on.
QString modesText(const QList<double> &modes)
{
    // Up to 5 modes are listed in full. With 8 modes the text is the first 5 followed by " + 3
    // more".
    if (modes.size() < 6)
        return doubleListText(modes);
    return doubleListText(modes.mid(0, 5)) + QStringLiteral(" + %1 more").arg(modes.size() - 5);
}

} // namespace

// Builds the tool tip from up to five example rows stored under `code`. A code without examples
// yields an empty list and then an empty string, so the drill-down hint appears only where a
// double click has rows to open.
QString ColFrequenciesDialog::metricExamplesToolTip(int code) const
{
    const QList<RowIndex> rows = m_statistics.examples.value(code);
    const int column = currentColumn();
    QStringList lines;
    for (RowIndex row : rows.mid(0, 5)) {
        QString text;
        // The statistics hold row numbers, not cell text, so each one is checked against the
        // dataset as it is now before the cell is read. A row or column out of range keeps its
        // line but shows nothing between the quotes.
        if (column >= 0 && row.value() >= 0 && row.value() < m_model->dataset()->rowCount() &&
            column < m_model->dataset()->columnCount())
            text = elideText(m_model->cellText(row.value(), column), ExampleTextLength);
        // Rows are stored from 0 and shown from 1, so stored row 0 reads "row 1".
        lines << tr("row %1: '%2'").arg(row.value() + 1).arg(text);
    }
    if (lines.isEmpty())
        return QString();
    return tr("Example(s):\n") + lines.join(QLatin1Char('\n')) + tr("\nDouble click to drilldown.");
}

// Gives the index selected in the column combo box, or -1 when there is no combo box or nothing is
// selected in it. Callers have to rule out a negative result before using it as a column, as
// metricExamplesToolTip does.
int ColFrequenciesDialog::currentColumn() const
{
    const int column = m_colsComboBox ? m_colsComboBox->currentIndex() : -1;
    return column;
}

// Writes one label and value pair and, for a row with a code, records the code under the row
// number so that a double click can find the metric again. The table must already have more than
// `row` rows, because QTableWidget does not add rows for setItem.
void ColFrequenciesDialog::setMetricRow(int row, const QString &label, const QString &labelToolTip,
                                        const QString &value, const QString &valueToolTip,
                                        bool highlighted, int code)
{
    auto *labelItem = new QTableWidgetItem(label);
    labelItem->setToolTip(labelToolTip);
    auto *valueItem = new QTableWidgetItem(value);
    // Values are set flush right so that numbers line up; N/A keeps the default alignment.
    if (value != NotAvailable)
        valueItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The value's tip can quote cell text from the data, so it goes through plainTextToolTip,
    // while the label's tip is fixed text and is set directly.
    valueItem->setToolTip(plainTextToolTip(valueToolTip));
    if (highlighted) {
        for (QTableWidgetItem *item : {labelItem, valueItem}) {
            QFont font = item->font();
            font.setWeight(75);
            item->setFont(font);
            item->setForeground(QColor(0xFC, 0x33, 0x00));
        }
    }
    // The table takes ownership of both items, and clearContents() deletes them at the next fill.
    m_metricTableWidget->setItem(row, 0, labelItem);
    m_metricTableWidget->setItem(row, 1, valueItem);
    if (code != NoCode)
        m_metricRowCodes.insert(row, code);
}

// Rebuilds the whole table from m_statistics and computes no statistics itself. Rows are appended
// through a running counter, so the order of the add calls is the order on screen, and two check
// boxes decide whether the statistics and date rows exist. The same metric can therefore sit at
// different rows, so the codes and the border list are collected anew during each fill.
void ColFrequenciesDialog::fillMetricTable()
{
    using M = ColumnStatistics;
    const ColumnStatistics &s = m_statistics;
    const bool dates = m_includeDatesCheckBox->isChecked();
    const bool statistics = m_includeStatsCheckBox->isChecked();
    const int sampled = sampledRowCount();
    ValuesTableWidget *table = m_metricTableWidget;
    table->clearContents();
    // Codes of the last fill would point at the wrong metrics once the layout changes: Text values
    // is row 7 with dates and row 6 without them.
    m_metricRowCodes.clear();
    // The count has to match the add calls below. Without dates 7 rows go, the Date values count
    // and the six rows of the date block; without statistics the 10 rows of that block go. With
    // both off 21 rows remain. A new metric needs this sum changed too, or the last row finds no
    // place.
    table->setRowCount(38 - (dates ? 0 : 7) - (statistics ? 0 : 10));
    QList<int> borderRows;
    int row = 0;
    auto add = [&](const QString &label, const QString &tip, const QString &value,
                   const QString &valueTip, bool highlighted, int code) {
        // The post-increment makes `row` the index of the next free row between calls, which the
        // border list relies on.
        setMetricRow(row++, label, tip, value, valueTip, highlighted, code);
    };
    auto examples = [this](int code) { return metricExamplesToolTip(code); };
    auto countRow = [&](const QString &label, const QString &tip, int number, bool highlighted,
                        int code) {
        // A count uses one code both for its examples and for the drill-down, so the tip and the
        // opened rows agree.
        add(label, tip, integerText(number), examples(code), highlighted, code);
    };
    const bool noNumbers = s.numericValues < 1;
    const bool noValues = s.nonEmptyValues < 1;

    // Empty cells are highlighted as soon as there is one, whereas the kinds below are highlighted
    // when they are rare.
    countRow(tr("Empty values"),
             tr("The number of values in the column that are empty. Values with whitespace do "
                "not count as empty."),
             s.emptyValues, s.emptyValues > 0, M::EmptyValuesMetric);
    countRow(tr("Non-empty values"),
             tr("The number of values in the column that are not empty. Values with whitespace "
                "do not count as empty."),
             s.nonEmptyValues, isRare(s.nonEmptyValues, sampled), M::NonEmptyValuesMetric);
    // Notes the index of the first row of the next group. With dates and statistics shown the list
    // ends up as 2, 8, 11, 16, 19, 22 and 32.
    borderRows << row;
    countRow(tr("Numeric values"),
             tr("The number of values in the column that can be interpreted as a number."),
             s.numericValues, isRare(s.numericValues, sampled), M::NumericValuesMetric);
    // Integers and reals are parts of the numeric values, so their rarity is measured against that
    // count. With 20 numbers in 1000 rows, 3 integers are 15 % and are not highlighted.
    countRow(tr("Integer values"),
             tr("The number of numeric values in the column that can be interpreted as "
                "integers (whole numbers).\n'1.0' (depending on your Locale), '0', '-1' and "
                "'1e3' are considered integers."),
             s.integerValues, isRare(s.integerValues, s.numericValues), M::IntegerValuesMetric);
    countRow(tr("Real values"),
             tr("The number of numeric values in the column that can be interpreted as reals "
                "(floating point numbers).\n'1.2345' (depending on your Locale) and '1e-3' are "
                "considered reals."),
             s.realValues, isRare(s.realValues, s.numericValues), M::RealValuesMetric);
    countRow(tr("Boolean values"),
             tr("The number of values in the column that can be interpreted as booleans (true "
                "or false).\n'TRUE', 'True', 'FALSE' and 'false' are considered Booleans."),
             s.booleanValues, isRare(s.booleanValues, sampled), M::BooleanValuesMetric);
    if (dates)
        countRow(tr("Date values"),
                 tr("The number of values in the column that can be interpreted as a date."),
                 s.dateValues, isRare(s.dateValues, sampled), M::DateValuesMetric);
    countRow(tr("Text values"),
             tr("The number of values in the column that cannot be interpreted as empty, "
                "numeric, boolean or date."),
             s.textValues, isRare(s.textValues, sampled), M::TextValuesMetric);
    borderRows << row;
    // The row has no code and so no drill-down; its tip names a transform instead.
    add(tr("Distinct values"),
        tr("The number of different values in the column.\nDate and numeric values are treated "
           "as text (e.g. '7' is treated as different to '7.0' and '1/1/2020' is treated as "
           "different to '01/01/2020').\nComparison between values is sensitive to case and "
           "whitespace."),
        integerText(s.distinctValues),
        s.distinctValues >= 1 ? tr("Use the 'Count' transform to find distinct values.")
                              : QString(),
        false, NoCode);
    countRow(tr("Unique values"),
             tr("The number of values that only occur once in the column.\nDate, numeric and "
                "boolean values are treated as text.\nComparison between values is sensitive "
                "to case and whitespace."),
             s.uniqueValues, false, M::UniqueValuesMetric);
    {
        // The tip is built here because `duplicates` maps each value to the rows that hold it,
        // unlike the plain row lists that examples() reads. The loop stops at 5 lines, and the
        // number of occurrences is the length of the row list.
        QStringList lines;
        for (auto it = s.duplicates.constBegin(); it != s.duplicates.constEnd() && lines.size() < 5;
             ++it)
            lines << tr("'%1' occurs %2 times")
                         .arg(elideText(it.key(), ExampleTextLength))
                         .arg(integerText(it.value().size()));
        const QString tip = lines.isEmpty() ? QString()
                                            : tr("Example(s):\n") + lines.join(QLatin1Char('\n')) +
                                                  tr("\nDouble click to drilldown.");
        // Rarity is relative to the distinct values: 2 duplicated values among 50 distinct ones
        // are 4 % and are highlighted.
        add(tr("Duplicated values"),
            tr("The number of values that occur more than once in the column.\nDate, numeric "
               "and boolean values are treated as text.\nComparison between values is "
               "sensitive to case and whitespace."),
            integerText(s.duplicatedValues), tip, isRare(s.duplicatedValues, s.distinctValues),
            DuplicatedValuesCode);
    }
    borderRows << row;
    // An empty cell has a length too, so one sampled row is enough here. The rows that test
    // noValues need a filled cell: in a column of empty cells this row shows a number and Max
    // length shows N/A.
    add(tr("Min length inc empty"),
        tr("The minimum number of characters of values in the column.\nWhitespace is counted. "
           "Date, numeric and boolean values are treated as text."),
        sampled < 1 ? NotAvailable : integerText(s.minLengthIncEmpty),
        examples(M::MinLengthIncEmptyMetric), false, M::MinLengthIncEmptyMetric);
    add(tr("Min length ex empty"),
        tr("The minimum number of characters of non-empty values in the column.\nWhitespace "
           "is counted. Date, numeric and boolean values are treated as text."),
        noValues ? NotAvailable : integerText(s.minLengthExEmpty),
        examples(M::MinLengthExEmptyMetric), false, M::MinLengthExEmptyMetric);
    add(tr("Max length"),
        tr("The maximum number of characters of values in the column.\nWhitespace is counted. "
           "Date, numeric and boolean values are treated as text."),
        noValues ? NotAvailable : integerText(s.maxLength), examples(M::MaxLengthMetric), false,
        M::MaxLengthMetric);
    add(tr("Average length inc empty"),
        tr("The arithmetic mean of the number of characters of values in the column.\n"
           "Whitespace is counted.Date, numeric and boolean values are treated as text."),
        sampled < 1 ? NotAvailable : realText(s.averageLengthIncEmpty), QString(), false, NoCode);
    add(tr("Average length ex empty"),
        tr("The arithmetic mean of the number of characters of non-empty values in the "
           "column.\nWhitespace is counted.Date, numeric and boolean values are treated as "
           "text."),
        noValues ? NotAvailable : realText(s.averageLengthExEmpty), QString(), false, NoCode);
    borderRows << row;
    add(tr("Min numeric"),
        tr("The minimum numeric value in the column. Non-numeric and empty values are ignored."),
        noNumbers ? NotAvailable : realText(s.minNumeric), examples(M::MinNumericMetric), false,
        M::MinNumericMetric);
    add(tr("Max numeric"),
        tr("The maximum numeric value in the column. Non-numeric and empty values are ignored."),
        noNumbers ? NotAvailable : realText(s.maxNumeric), examples(M::MaxNumericMetric), false,
        M::MaxNumericMetric);
    add(tr("Range numeric"), tr("Max numeric - Min numeric."),
        noNumbers ? NotAvailable : realText(s.rangeNumeric), QString(), false, RangeNumericCode);
    borderRows << row;
    // A 0 in the three sign counts means that there are numbers but none of that sign; a column
    // without numbers shows N/A.
    add(tr("Negative numeric"), tr("The number of negative numeric values."),
        noNumbers ? NotAvailable : integerText(s.negativeNumeric),
        examples(M::NegativeNumericMetric), isRare(s.negativeNumeric, s.numericValues),
        M::NegativeNumericMetric);
    add(tr("Zero numeric"), tr("The number of numeric zeroes."),
        noNumbers ? NotAvailable : integerText(s.zeroNumeric), examples(M::ZeroNumericMetric),
        isRare(s.zeroNumeric, s.numericValues), M::ZeroNumericMetric);
    add(tr("Positive numeric"), tr("The number of positive numeric values."),
        noNumbers ? NotAvailable : integerText(s.positiveNumeric),
        examples(M::PositiveNumericMetric), isRare(s.positiveNumeric, s.numericValues),
        M::PositiveNumericMetric);
    if (statistics) {
        borderRows << row;
        // Each statistic brings its own validity flag, because one can be undefined although the
        // column has numbers.
        auto statRow = [&](const QString &label, const QString &tip, bool valid, double value) {
            add(label, tip, valid && !noNumbers ? realText(value) : NotAvailable, QString(), false,
                NoCode);
        };
        statRow(tr("Sum numeric"),
                tr("The sum of numeric values in the column. Non-numeric and empty values are "
                   "ignored."),
                !noNumbers, s.sum);
        statRow(tr("Average numeric"),
                tr("The arithmetic mean of numeric values in the column. Non-numeric and empty "
                   "values are ignored."),
                s.meanValid, s.mean);
        statRow(tr("Median numeric"),
                tr("The median of numeric values in the column. Non-numeric and empty values "
                   "are ignored."),
                s.medianValid, s.median);
        // Added directly because the mode is a list of values, which does not fit the single
        // number of statRow.
        add(tr("Mode numeric"),
            tr("The mode of numeric values in the column. Non-numeric and empty values are "
               "ignored ."),
            s.modeValid ? modesText(s.modes) : NotAvailable, QString(), false, NoCode);
        statRow(tr("Stddev numeric"),
                tr("The sample standard deviation (equivalent to Excel function stddev.s) of "
                   "numeric values in the column.\nNon-numeric and empty values are ignored."),
                s.stddevValid, s.stddev);
        // Shares the flag of the standard deviation, being its square.
        statRow(tr("Variance numeric"), tr("The square of the sample standard deviation."),
                s.stddevValid, s.variance);
        statRow(tr("Q1 numeric"), tr("The first quartile."), s.quartilesValid, s.q1);
        statRow(tr("Q3 numeric"), tr("The third quartile."), s.quartilesValid, s.q3);
        statRow(tr("IQR numeric"), tr("The Inter Quartile Range."), s.quartilesValid, s.iqr);
        statRow(tr("Skew numeric"), tr("The alternative Pearson Mode Skewness."), s.skewValid,
                s.skew);
    }
    if (dates) {
        borderRows << row;
        const bool noDates = s.dateValues < 1;
        add(tr("Format date"), tr("Inferred format of dates."),
            noDates ? NotAvailable : s.dateFormat, QString(), false, FormatDateCode);
        add(tr("Min date"), tr("The minimum date value in the column."),
            noDates ? NotAvailable : longDateText(s.minDate), examples(M::MinDateMetric), false,
            M::MinDateMetric);
        add(tr("Max date"), tr("The maximum date value in the column."),
            noDates ? NotAvailable : longDateText(s.maxDate), examples(M::MaxDateMetric), false,
            M::MaxDateMetric);
        // Both end days are counted, so a column with a single date shows "1 day", and one from
        // the 1st to the 3rd of a month shows "3 days".
        add(tr("Range date"), tr("Max date - Min date + 1."),
            noDates ? NotAvailable
                    : QStringLiteral("%1 %2").arg(integerText(s.rangeDate),
                                                  s.rangeDate == 1 ? tr("day") : tr("days")),
            QString(), false, RangeDateCode);
        add(tr("Distinct dates"), tr("The number of distinct dates."),
            noDates ? NotAvailable : integerText(s.distinctDates), QString(), false,
            DistinctDatesCode);
        // In a sample a date can be absent just because its row was not read, so the count is
        // withheld and the tip says why. Otherwise the tip lists the stored examples and the
        // remainder: 12 missing dates with 5 examples add "+7 more".
        QString missingTip;
        if (s.sampled) {
            missingTip = tr("Missing dates are not shown when rows are sampled.");
        } else if (!noDates && s.missingDates > 0) {
            missingTip = tr("Example(s):\n") + s.missingDateExamples.join(QLatin1Char('\n'));
            if (s.missingDates > s.missingDateExamples.size())
                missingTip += tr("\n+%1 more").arg(s.missingDates - s.missingDateExamples.size());
        }
        add(tr("Missing dates"), tr("Missing dates between Min date and Max date."),
            s.sampled || noDates ? NotAvailable : integerText(s.missingDates), missingTip, false,
            MissingDatesCode);
    }
    table->setBorderRows(borderRows);
    // No cell stays current, since its row may now hold another metric.
    table->setCurrentItem(nullptr);
    table->resizeColumnToContents(0);
    table->updateGeometry();
}

// Opens the rows behind a value cell. The metric is found through m_metricRowCodes as the latest
// fillMetricTable left it; a row without a code, or with a code that has no stored rows, is
// ignored.
void ColFrequenciesDialog::onMetricTableCellDoubleClicked(int row, int col)
{
    // Column 0 holds the labels and does not react.
    if (col != 1)
        return;
    const auto found = m_metricRowCodes.constFind(row);
    if (found == m_metricRowCodes.constEnd())
        return;
    const int code = found.value();
    if (code == DuplicatedValuesCode) {
        if (m_statistics.duplicates.isEmpty())
            return;
        DrilldownDuplicatesDialog dialog(this, m_model->dataset(), m_statistics.duplicates);
        dialog.exec();
        return;
    }
    // The dialog gets the full list, while the tool tip quotes at most five of its rows.
    const QList<RowIndex> rows = m_statistics.examples.value(code);
    if (rows.isEmpty())
        return;
    DrilldownDialog dialog(this, m_model->dataset(), rows);
    dialog.exec();
}
