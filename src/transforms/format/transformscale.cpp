/*
 * Scales the numbers of the chosen columns linearly, so that the sum, the maximum, or both the
 * minimum and maximum of a group land on given targets. A group is all chosen cells, one column or
 * one row. execute needs two passes: the first reads the cells and gathers each group's sum and
 * limits, the second writes the new texts, since no value can be scaled before its whole group has
 * been seen. The new texts are collected per column and put into the result only after both
 * passes. Cells that are not numbers or cannot be divided get an error text and are reported in
 * the warnings.
 */
#include "transforms/format/transformscale.h"

#include "data/columnnumbering.h"
#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <QHash>
#include <QVector>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString FromName = QStringLiteral("From");
const QString ToName = QStringLiteral("To");
const QString ByName = QStringLiteral("By");
const QString OfName = QStringLiteral("Of");

// The values of both enumerations are selection indexes, so their order must match the choice
// lists in createParameters.
enum By { BySum = 0, ByMaximum, ByMinimumMaximum };
enum Of { OfAll = 0, OfColumn, OfRow };

const int ListedCells = 5;

// One kind of reported cell: a count and the first few example lines.
struct Report {
    qint64 count = 0;
    QStringList lines;

    // The count goes on past the limit while the lines stop: the fifth cell is still listed, the
    // sixth only counted.
    void add(const QString &line)
    {
        if (++count <= ListedCells)
            lines << line;
    }
    // The header "%1 <kind> value(s):", the examples and "+ %1 other(s)".
    QStringList warnings(const QString &kind) const
    {
        // An empty list for no cells lets execute append every report without checking it first.
        if (count == 0)
            return {};
        QStringList result;
        result << QStringLiteral("%1 %2 %3:")
                      .arg(count)
                      .arg(kind, count == 1 ? QStringLiteral("value") : QStringLiteral("values"));
        result << lines;
        // With 7 negative cells the result is "7 negative values:", five example lines and "+ 2
        // others".
        if (count > lines.size()) {
            const qint64 rest = count - lines.size();
            result << QStringLiteral("+ %1 %2").arg(rest).arg(rest == 1 ? QStringLiteral("other")
                                                                        : QStringLiteral("others"));
        }
        return result;
    }
};

// What one group of values is scaled by.
struct Group {
    // Minimum and maximum mean nothing until a value has been added, which "any" records.
    double sum = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    bool any = false;

    void add(double value)
    {
        sum += value;
        // The first value sets both limits. Starting from the initial 0 instead would give the
        // values 5 and 8 a minimum of 0.
        minimum = any ? qMin(minimum, value) : value;
        maximum = any ? qMax(maximum, value) : value;
        any = true;
    }
};

} // namespace

TransformScale::TransformScale()
    : Transform(
          TransformDescriptor(53, QStringLiteral("Scale"), QStringLiteral("Scale"), CategoryFormat)
              .traits(TransformTrait::Advanced | TransformTrait::CanCompareChanges |
                      TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({ColumnsName})
              .description(QStringLiteral("Scale (normalize) numeric values in selected columns. "
                                          "E.g. to a percentage or from 0 to 1."))
              .keywords({"scales", "scaling", "percentages", "scoring", "convert", "range",
                         "rescale", "rescaling", "standardization", "feature", "scores", "scorings",
                         "minimum", "maximum", "normalize", "normalise", "normalization",
                         "normalisation"}))
{
}

void TransformScale::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    const QString fromLabel = QStringLiteral("Scale from ");
    const QString toLabel = QStringLiteral("Scale to ");
    const QStringList byChoices{QStringLiteral("Sum"), QStringLiteral("Maximum"),
                                QStringLiteral("Minimum & Maximum")};
    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    addOption(new Parameter(T::Int, FromName, fromLabel, 0),
              QStringLiteral("The value to scale from (e.g. if set to 0 the minimum value will "
                             "be scaled to 0)."),
              useUserDefaults, [](Parameter &option) {
                  option.setMinimumInt(-2147483647);
                  option.setMaximumInt(999999999);
              });
    addOption(new Parameter(T::Int, ToName, toLabel, 100),
              QStringLiteral("The value to scale to (e.g. 100 for a percentage, 1 for 0 to 1)."),
              useUserDefaults, [](Parameter &option) {
                  // The lower limit of 1 keeps the multiplier above zero when scaling by sum or
                  // maximum; a multiplier of 0 would turn every value into 0.
                  option.setMinimumInt(1);
                  option.setMaximumInt(999999999);
              });
    addOption(
        new Parameter(T::Selection, ByName, QStringLiteral("Using"), byChoices.first(), byChoices),
        QStringLiteral("Scale so that:\n%1: all values sum to the '%4' value.\n%2: the "
                       "maximum value scales to the '%4' value.\n%3: the minimum value "
                       "scales to the '%5' value and the maximum value scales to the "
                       "'%4' value.")
            .arg(byChoices.at(0), byChoices.at(1), byChoices.at(2), toLabel.trimmed(),
                 fromLabel.trimmed()),
        useUserDefaults);
    addOption(new Parameter(T::Selection, OfName, QStringLiteral("Of"),
                            QStringLiteral("All values"),
                            QStringList{QStringLiteral("All values"), QStringLiteral("Each column"),
                                        QStringLiteral("Each row")}),
              QStringLiteral("Whether to scale for all values or separately by column or by "
                             "row."),
              useUserDefaults);
}

QList<QPair<QString, bool>> TransformScale::parameterStates() const
{
    const Parameter *by = parameter(ByName);
    if (!by)
        return {};
    // Only scaling by minimum and maximum reads "From"; for the other choices execute uses a base
    // of 0 whatever the option holds.
    return {{FromName, by->selectionIndex() == ByMinimumMaximum}};
}

Dataset TransformScale::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *fromOption = parameter(FromName);
    const Parameter *toOption = parameter(ToName);
    const Parameter *byOption = parameter(ByName);
    const Parameter *ofOption = parameter(OfName);
    if (!input || !columns || !fromOption || !toOption || !byOption || !ofOption)
        return Dataset();
    // Checked before the indexes are used: the conditionals below end in a catch-all branch, so an
    // unknown "Of" index would silently be treated as all values.
    for (const Parameter *choice : {byOption, ofOption}) {
        const QString problem = choice->unknownChoiceMessage();
        if (!problem.isEmpty()) {
            failed = true;
            m_warnings << problem;
            return *input;
        }
    }
    Dataset result = *input;
    const InPlaceRewrite chosen(columns->columnNumbers(true), result.columnCount());
    const QList<ColumnIndex> chosenColumns = chosen.columns();
    if (chosenColumns.isEmpty()) {
        m_summary = QStringLiteral("No changes");
        return result;
    }
    const int by = byOption->selectionIndex();
    const int of = ofOption->selectionIndex();
    const int rows = result.rowCount();
    const int width = chosenColumns.size();

    // First pass: every chosen cell read once, by row then by chosen column; NaN marks a
    // cell that is not a number (the reader refuses non-finite values).
    const double noNumber = std::numeric_limits<double>::quiet_NaN();
    // The value of row r and chosen column k is at r * width + k, where k is the position among
    // the chosen columns, not the dataset's column number. With 3 chosen columns, row 2 and k = 1
    // give index 7.
    QVector<double> values(int(qint64(rows) * width), noNumber);
    const int groupCount = of == OfRow ? rows : (of == OfColumn ? width : 1);
    QVector<Group> groups(groupCount);
    Report nonNumeric;
    Report divideByZero;
    Report negative;
    // Must choose by the same cases as groupCount above, so that the index stays within the
    // groups.
    const auto groupOf = [&](int r, int k) { return of == OfRow ? r : (of == OfColumn ? k : 0); };
    const auto cellLine = [&](const QString &format, const QString &text, int r, ColumnIndex c) {
        // One arg call fills in all three texts together, so a cell text that itself contains "%2"
        // is shown as it stands. Rows are reported counting from 1.
        return format.arg(text, result.columnName(c), QString::number(r + 1));
    };
    const QString atLine = QStringLiteral("'%1' at column '%2' row %3");
    // The chosen columns are read from the arenas of compact columns (their cells not made).
    std::vector<std::unique_ptr<ColumnTexts>> texts;
    for (const ColumnIndex c : chosenColumns)
        texts.push_back(std::make_unique<ColumnTexts>(result, c));
    // Columns of numbers repeat their texts a lot: each distinct text is read once.
    QHash<QString, double> readTexts;
    for (int r = 0; r < rows; ++r) {
        // The first pass covers progress 0 to 0.5 and the second the rest; both look for a stop
        // once per 1000 rows.
        if (r % 1000 == 0 && progressStops(0.5 * r / rows))
            return stopped(failed);
        for (int k = 0; k < width; ++k) {
            const ColumnIndex c = chosenColumns.at(k);
            const QString text = texts[size_t(k)]->text(r);
            auto known = readTexts.constFind(text);
            if (known == readTexts.constEnd()) {
                bool ok = false;
                const double read = textToDouble(text, false, true, &ok);
                // Texts that are not numbers are remembered too, as NaN, but each cell holding one
                // is still reported below.
                known = readTexts.insert(text, ok ? read : noNumber);
            }
            const double value = *known;
            // Such a cell keeps its NaN from the initial fill and stays out of the group, where a
            // single NaN would spoil the sum.
            if (std::isnan(value)) {
                nonNumeric.add(cellLine(atLine, text, r, c));
                continue;
            }
            values[r * width + k] = value;
            groups[groupOf(r, k)].add(value);
            // Negative values are only reported; they count in their group and are scaled like the
            // others.
            if (value < 0)
                negative.add(cellLine(atLine, text, r, c));
        }
    }

    // Converted to double before subtracting, because the limits of the options allow 999999999 -
    // (-2147483647) = 3147483646, which does not fit an int.
    const double span = by == ByMinimumMaximum
                            ? double(toOption->intValue()) - double(fromOption->intValue())
                            : double(toOption->intValue());
    const double base = by == ByMinimumMaximum ? double(fromOption->intValue()) : 0.0;
    const QString numberExpected = QStringLiteral("Error: number expected");
    const QString divideError = QStringLiteral("Error: divide by 0");
    InPlaceCounts counts;
    // The numbers are all in "values" now, so the distinct texts need not take up memory during
    // the second pass.
    readTexts.clear();
    // The new text of a value within its group; a group of one row sees each value once.
    QVector<QHash<double, QString>> written(of == OfRow ? 0 : groupCount);
    // Each chosen column's new texts go into a segment of their own, which replaces the
    // column once the column has changed.
    std::vector<CompactColumn::TextsBuilder> scaledColumns(static_cast<size_t>(width));
    std::vector<bool> columnChanged(size_t(width), false);
    for (int r = 0; r < rows; ++r) {
        if (r % 1000 == 0 && progressStops(0.5 + 0.5 * r / rows))
            return stopped(failed);
        for (int k = 0; k < width; ++k) {
            const ColumnIndex c = chosenColumns.at(k);
            const double value = values.at(r * width + k);
            const QString old = texts[size_t(k)]->text(r);
            QString text;
            if (std::isnan(value)) {
                text = numberExpected;
            } else {
                // This value was added to the group in the first pass, so the group's limits are
                // set.
                const Group &group = groups.at(groupOf(r, k));
                const double offset = by == ByMinimumMaximum ? group.minimum : 0.0;
                const double range = by == BySum       ? group.sum
                                     : by == ByMaximum ? group.maximum
                                                       : group.maximum - group.minimum;
                // Reached when values cancel out, such as -2 and 2 by sum, when the maximum is 0,
                // or when minimum and maximum are equal, as in a row with a single number.
                if (range == 0.0) {
                    text = divideError;
                    divideByZero.add(cellLine(QStringLiteral("'%1' divided by 0 at column '%2' "
                                                             "row %3"),
                                              old, r, c));
                } else if (!std::isfinite(range)) {
                    // A sum or range past the largest number scales nothing meaningfully.
                    text = doubleText(noNumber);
                } else {
                    // The cache belongs to one group because the same number scales differently in
                    // another. It is null when scaling by row.
                    QHash<double, QString> *cache =
                        written.isEmpty() ? nullptr : &written[groupOf(r, k)];
                    const auto known =
                        cache ? cache->constFind(value) : QHash<double, QString>::const_iterator();
                    if (cache && known != cache->constEnd()) {
                        text = *known;
                    } else {
                        // By minimum 10 and maximum 30, from 0 to 100, the value 15 gives (15 -
                        // 10) * 100 / 20 = 25. By sum, the 3 of the values 1 and 3 gives 3 * 100 /
                        // 4 = 75.
                        double scaled = (value - offset) * span / range;
                        // The product can overflow although the result is small: 1e307 * 100 is
                        // infinite, but with a range of 1e308 dividing first gives 0.1 * 100 = 10.
                        if (!std::isfinite(scaled))
                            scaled = (value - offset) / range * span;
                        text = doubleText(scaled + base);
                        if (cache)
                            cache->insert(value, text);
                    }
                }
            }
            // Texts are compared, not numbers, so a cell whose number stays the same but is
            // written differently counts as changed.
            if (text == old) {
                ++counts.unchanged;
            } else {
                columnChanged[size_t(k)] = true;
                ++counts.changed;
            }
            // Appended for unchanged and error cells as well: each segment needs one text per row,
            // or later texts would move to the wrong rows.
            scaledColumns[size_t(k)].append(text);
        }
    }
    // Columns are replaced only now because the readers in "texts" were made on this dataset and
    // serve both passes. A column without a change keeps its present storage.
    for (int k = 0; k < width; ++k) {
        if (columnChanged[size_t(k)])
            result.setCompactColumn(chosenColumns.at(k), scaledColumns[size_t(k)].finish());
    }
    m_warnings << nonNumeric.warnings(QStringLiteral("non-numeric"))
               << divideByZero.warnings(QStringLiteral("divide by 0"))
               << negative.warnings(QStringLiteral("negative"));
    // Non-numeric cells are also among the changed or unchanged ones, so the three figures can add
    // up to more than the cells: 10 cells, 2 of them words, can give 10 changed, 0 unchanged, 2
    // non-numeric.
    if (counts.changed > 0) {
        m_summary = QStringLiteral("%1 changed, %2 unchanged, %3 non-numeric")
                        .arg(intText(counts.changed, true), intText(counts.unchanged, true),
                             intText(nonNumeric.count, true));
    } else {
        m_summary = QStringLiteral("No changes");
    }
    return result;
}
