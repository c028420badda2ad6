/*
 * Adds a column to the top dataset with a value interpolated at each row's sample, from pairs of
 * sample and value read from two columns of the bottom dataset. execute() checks the options,
 * reads both bottom columns, gathers the numeric pairs and sorts them, then reads the top column
 * and looks up each number with interpolate(), which relies on that order. Rows that cannot be
 * used are collected in NotedRows and reported in shortened form. The other methods create the
 * options, guess their columns and keep them tied to the right upstream item.
 */
#include "transforms/merge/transforminterpolate.h"

#include "data/columnnumbering.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/merge/transformlookup.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{

const QString AutoNameName = QStringLiteral("Auto_New_Name");
const QString NewNameName = QStringLiteral("New_Name");
const QString TopSampleName = QStringLiteral("Top_Sample_Column");
const QString BottomSampleName = QStringLiteral("Bottom_Sample_Column");
const QString ValueName = QStringLiteral("Bottom_Value_Column");
const QString TypeName = QStringLiteral("Interpolation_Type");

// Rows between two progress reports, which are also the points where a stop is noticed.
const int ProgressStep = 1000;
const int ListedLines = 5;
// Inputs of this many rows or more are not searched for numeric columns.
const int GuessRowLimit = 10000;

using Sample = std::pair<double, double>;

// Rows noted while reading: how many, and the first few as "'text' at row n".
struct NotedRows {
    qint64 count = 0;
    QStringList lines;

    void note(const QString &text, int row)
    {
        // The count goes on after the list is full, so that block() can tell how many rows were
        // left out. Rows are shown counting from 1.
        if (++count <= ListedLines)
            lines.append(QStringLiteral("'%1' at row %2").arg(text, intText(row + 1, true)));
    }
    // The heading, the noted lines and "+ n other(s)" for the rest.
    QStringList block(const QString &heading) const
    {
        QStringList all{heading};
        all += lines;
        // With 7 noted rows the block has the heading, 5 lines and "+ 2 others"; with 6 it ends in
        // "+ 1 other".
        if (count > ListedLines) {
            const qint64 rest = count - ListedLines;
            all.append(QStringLiteral("+ %1 %2").arg(intText(rest, true),
                                                     rest == 1 ? QStringLiteral("other")
                                                               : QStringLiteral("others")));
        }
        return all;
    }
};

QString valuesWord(qint64 count)
{
    return count == 1 ? QStringLiteral("value") : QStringLiteral("values");
}

// The y at x on the samples, sorted by x and then y, of which there is at least one.
double interpolate(const std::vector<Sample> &samples, double x, bool linear)
{
    // Left of the samples the first y is held rather than extended along a slope. An x equal to
    // the first sample's also ends here, so among samples sharing that x the smallest y is taken.
    if (x <= samples.front().first)
        return samples.front().second;
    // Together with the test above this leaves only x strictly between the ends, so upper_bound()
    // finds a sample that is neither the end nor the first, and upper - 1 is valid.
    if (x >= samples.back().first)
        return samples.back().second;
    // The first sample whose x is greater than x; the one before it is the lower neighbour
    // (the last of several samples sharing its x).
    const auto upper =
        std::upper_bound(samples.begin(), samples.end(), x,
                         [](double value, const Sample &sample) { return value < sample.first; });
    const Sample &hi = *upper;
    const Sample &lo = *(upper - 1);
    // Piecewise takes the y of the nearer sample, and the lower one when both are equally far.
    // Between x = 0 and x = 10, 5 still takes the y at 0.
    if (!linear)
        return x - lo.first <= hi.first - x ? lo.second : hi.second;
    const double width = hi.first - lo.first;
    if (width == 0.0)
        return lo.second;
    // With samples (0, 10) and (10, 30), x = 4 gives 10 + 20 * 4 / 10 = 18.
    return lo.second + (hi.second - lo.second) * (x - lo.first) / width;
}

} // namespace

TransformInterpolate::TransformInterpolate()
    : Transform(
          TransformDescriptor(27, QStringLiteral("Interpolate"), QStringLiteral("Interpolate"),
                              CategoryMerge)
              .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
              .inputs(2, 2)
              .leavesOutGoneColumns({ValueName})
              .failsOnGoneColumns({TopSampleName, BottomSampleName})
              .description(QStringLiteral(
                  "Interpolate values based on numerical samples in the top upstream dataset (by "
                  "vertical position) and values in the bottom upstream dataset. "))
              .keywords({"interpolates", "samples", "sampling", "values", "numerical",
                         "interpolation", "interpolating", "piecewise", "linear"}))
{
}

// Creates the options first and then, with user defaults and both inputs connected, guesses the
// columns. A guess that finds no fitting columns leaves the options as they were created.
void TransformInterpolate::createParameters(const QList<SourceItem *> &upstream,
                                            bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    SourceItem *topItem = upstream.value(0, nullptr);
    SourceItem *bottomItem = upstream.value(1, nullptr);
    const QString topLabel = QStringLiteral("Top sample column");

    addOption(
        new Parameter(T::Bool, AutoNameName, QStringLiteral("automatic new column name"), true),
        QStringLiteral("Uncheck to manually set the new column name."), useUserDefaults);
    // Starts with the transform's display name and is not remembered as a user default, as it
    // belongs to one use; the column options below are not remembered either.
    addOption(new Parameter(T::Text, NewNameName, QStringLiteral("New column name"), displayName()),
              QStringLiteral("The name for the new column."), NotRemembered);
    Parameter *topSample = addOption(
        new Parameter(T::SingleColumn, TopSampleName, topLabel, topItem),
        QStringLiteral("Select the column in the top upstream dataset that you want to sample "
                       "in the bottom upstream dataset."),
        NotRemembered);
    Parameter *bottomSample =
        addOption(new Parameter(T::SingleColumn, BottomSampleName,
                                QStringLiteral("Bottom sample column"), bottomItem),
                  QStringLiteral("Select a column in the bottom upstream dataset matching '%1'.")
                      .arg(topLabel),
                  NotRemembered);
    Parameter *value = addOption(
        new Parameter(T::SingleColumn, ValueName, QStringLiteral("Bottom value column"),
                      bottomItem),
        QStringLiteral("Select a column in the bottom upstream dataset containing the values you "
                       "want to interpolate."),
        NotRemembered);
    // The order of the choices matters: execute() takes index 0 as piecewise and anything else as
    // linear.
    addOption(new Parameter(T::Selection, TypeName, QStringLiteral("Interpolation type"),
                            QStringLiteral("Linear"),
                            QStringList{QStringLiteral("Piecewise"), QStringLiteral("Linear")}),
              QStringLiteral("The type of interpolation.\nClick the ? button for more details."),
              useUserDefaults);

    if (!useUserDefaults || upstream.size() < 2 || !topItem || !bottomItem)
        return;
    const Dataset &top = *topItem->dataset();
    // Larger inputs are skipped because the search has to look at cell contents, and this runs
    // while the options are being set up.
    if (top.rowCount() < GuessRowLimit) {
        const QList<ColumnIndex> numeric = top.numericColumns(1, true);
        if (!numeric.isEmpty())
            topSample->setValue(topSample->columnRefVariantAt(numeric.first().value() + 1));
    }
    const Dataset &bottom = *bottomItem->dataset();
    if (bottom.rowCount() < GuessRowLimit) {
        const QList<ColumnIndex> numeric = bottom.numericColumns(2, true);
        // Sample and value are set together or not at all: the first numeric column becomes the
        // sample and the second the value. A single numeric column could be either, so nothing is
        // chosen.
        if (numeric.size() == 2) {
            bottomSample->setValue(bottomSample->columnRefVariantAt(numeric.first().value() + 1));
            value->setValue(value->columnRefVariantAt(numeric.last().value() + 1));
        }
    }
}

// Points each column option at its input again: the top sample at input 0, both bottom options at
// input 1. With a single input the bottom options keep the source they had.
void TransformInterpolate::setUpstream(const QList<SourceItem *> &upstream, bool /*newConnection*/)
{
    Parameter *topSample = parameter(TopSampleName);
    Parameter *bottomSample = parameter(BottomSampleName);
    Parameter *value = parameter(ValueName);
    if (!upstream.isEmpty() && topSample)
        topSample->setSourceNode(upstream.at(0), true);
    if (upstream.size() >= 2) {
        if (bottomSample)
            bottomSample->setSourceNode(upstream.at(1), true);
        if (value)
            value->setSourceNode(upstream.at(1), true);
    }
}

bool TransformInterpolate::inputOrderChanged(const QList<SourceItem *> &inputs)
{
    // Shares the swap of the lookup transform, which is given the whole option list and finds the
    // options to swap there.
    return !inputs.isEmpty() && TransformLookup::swapColumnOptionsIfReordered(m_parameters);
}

QList<QPair<QString, bool>> TransformInterpolate::parameterStates() const
{
    const Parameter *autoName = parameter(AutoNameName);
    if (!autoName || !parameter(NewNameName))
        return {};
    // The manual name can be edited only while the automatic name is off.
    return {{NewNameName, !autoName->boolValue()}};
}

// Runs in fixed stages, each with its share of the progress: bottom samples to 0.2, bottom values
// to 0.4, pairing to 0.5, top samples to 0.7 and the new column to 1. A stop in any stage discards
// the partial result through stopped().
Dataset TransformInterpolate::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Parameter *autoName = parameter(AutoNameName);
    const Parameter *newName = parameter(NewNameName);
    const Parameter *topSample = parameter(TopSampleName);
    const Parameter *bottomSample = parameter(BottomSampleName);
    const Parameter *value = parameter(ValueName);
    const Parameter *type = parameter(TypeName);
    if (inputs.isEmpty() || !autoName || !newName || !topSample || !bottomSample || !value || !type)
        return Dataset();
    // Tested before the choice is turned into linear below, where any index but 0 would count as
    // linear.
    const QString badChoice = type->unknownChoiceMessage();
    if (!badChoice.isEmpty()) {
        m_warnings.append(badChoice);
        failed = true;
        return Dataset();
    }

    const Dataset &top = *inputs.at(0)->dataset();
    // The result starts as the top dataset, so its rows and columns keep their order and the new
    // column is always the last.
    Dataset result = top;
    result.addColumn();
    const ColumnIndex newColumn(result.columnCount() - 1);
    QString columnName = autoName->boolValue() ? displayName() : newName->stringValue();
    // Captures by reference, so it uses the columnName in force when it is called: the plain name
    // on the early exits, the longer automatic one after a full run. It replaces the last name
    // because that is the new column's.
    const auto finish = [&result, &columnName]() {
        QStringList names = result.columnNames();
        if (!names.isEmpty())
            names.last() = columnName;
        result.setHeader(names);
        return result;
    };

    // Not a failure: the top rows are passed on with the new column added but not filled.
    if (inputs.size() != 2) {
        m_summary = QStringLiteral("Connect a second dataset");
        return finish();
    }
    const Dataset &bottom = *inputs.at(1)->dataset();
    const int kT = topSample->columnNumber().value();
    const int kB = bottomSample->columnNumber().value();
    const int kV = value->columnNumber().value();
    // A number below 1 names no column. This is handled before the range check, which would
    // otherwise let it through and lead to a negative index.
    if (kT < 1 || kB < 1 || kV < 1) {
        m_summary = QStringLiteral("No changes");
        return finish();
    }
    // The item checks chosen columns before it runs; a direct call can still name one
    // beyond its dataset.
    const QList<QPair<const Parameter *, bool>> bounds = {
        {topSample, kT <= top.columnCount()},
        {bottomSample, kB <= bottom.columnCount()},
        {value, kV <= bottom.columnCount()}};
    // Stops at the first option out of range, so one warning is given even when several are wrong.
    for (const auto &bound : bounds) {
        if (!bound.second) {
            m_warnings.append(QStringLiteral("Option '%1': column %2 not found in the input")
                                  .arg(bound.first->label())
                                  .arg(bound.first->columnNumber().value()));
            failed = true;
            return Dataset();
        }
    }
    const ColumnIndex topColumn(kT - 1);
    const ColumnIndex sampleColumn(kB - 1);
    const ColumnIndex valueColumn(kV - 1);
    const bool linear = type->selectionIndex() != 0;
    // Has to wait until valueColumn is known to be valid, since the name of that column becomes
    // part of the new one's.
    if (autoName->boolValue())
        columnName = QStringLiteral("%1 %2").arg(displayName(), bottom.columnName(valueColumn));

    // The numbers are read per distinct text, from the arenas of compact columns (whose
    // cells are not made); a text is read only for the rows noted below.
    const auto readValues = [&](ColumnValues &values, const Dataset &data, ColumnIndex column,
                                double from, double to) {
        // Maps the rows read onto the part from .. to of the whole progress. The callback answers
        // whether to go on, hence the negation, and an empty dataset is counted as one row to
        // avoid dividing by zero.
        const int rows = data.rowCount();
        return values.read(
            data, column, QString(),
            [&](int rowsRead) {
                return !progressStops(from + (to - from) * rowsRead / std::max(1, rows));
            },
            ProgressStep);
    };
    const int b = bottom.rowCount();
    ColumnValues sampleValues;
    ColumnValues valueValues;
    if (!readValues(sampleValues, bottom, sampleColumn, 0.0, 0.2) ||
        !readValues(valueValues, bottom, valueColumn, 0.2, 0.4))
        return stopped(failed);
    // Needed only to quote the text of unusable rows; the numbers come from the ColumnValues
    // above.
    ColumnTexts sampleTexts(bottom, sampleColumn);
    ColumnTexts valueTexts(bottom, valueColumn);
    std::vector<Sample> samples;
    samples.reserve(size_t(b));
    NotedRows badSamples;
    for (int r = 0; r < b; ++r) {
        // The division by b is fine here because the loop body runs only when b is at least 1.
        if (r % ProgressStep == 0 && progressStops(0.4 + 0.1 * r / b))
            return stopped(failed);
        const double x = sampleValues.at(r);
        // A value that is not a number arrives as NaN. Such a pair must not reach the samples,
        // because NaN compares false with everything and would break the sort and the search.
        if (std::isnan(x)) {
            badSamples.note(sampleTexts.text(r), r);
            // The value column is not looked at for this row, so a row with both cells bad is
            // noted once, with its sample text.
            continue;
        }
        const double y = valueValues.at(r);
        if (std::isnan(y)) {
            badSamples.note(valueTexts.text(r), r);
            continue;
        }
        samples.emplace_back(x, y);
    }
    // Made here because both the failure below and the normal end report it. The count covers bad
    // values as well as bad samples, although the label is that of the sample column.
    const QString badSampleHeading = QStringLiteral("%1 non-numeric %2 in %3:")
                                         .arg(intText(badSamples.count, true),
                                              valuesWord(badSamples.count), bottomSample->label());
    // interpolate() reads the first and last sample without a check, so this exit also guarantees
    // that there is at least one.
    if (samples.empty()) {
        // Nothing can be interpolated: an empty column would pass for a result.
        if (badSamples.count > 0)
            m_warnings += badSamples.block(badSampleHeading);
        m_warnings.append(QStringLiteral("The bottom upstream dataset gave no numeric samples"));
        m_summary = QStringLiteral("0 values interpolated");
        failed = true;
        return Dataset();
    }
    // Pairs compare by x and then y, the order interpolate() needs. Samples (1, 5), (3, 9), (1, 2)
    // become (1, 2), (1, 5), (3, 9): x = 1 gives 2, while x = 2 starts from (1, 5) and gives 7
    // when linear.
    std::stable_sort(samples.begin(), samples.end());

    const int t = top.rowCount();
    ColumnValues topValues;
    if (!readValues(topValues, top, topColumn, 0.5, 0.7))
        return stopped(failed);
    ColumnTexts topTexts(top, topColumn);
    NotedRows nonNumeric;
    NotedRows outside;
    qint64 written = 0;
    // The new column is filled whole, so that the input's columns stay as they are.
    QVector<QString> interpolated(t);
    for (int r = 0; r < t; ++r) {
        if (r % ProgressStep == 0 && progressStops(0.7 + 0.3 * r / t))
            return stopped(failed);
        const double x = topValues.at(r);
        if (std::isnan(x)) {
            nonNumeric.note(topTexts.text(r), r);
            // The cell keeps the null string it was created with, so the row stays in the result
            // with an empty new cell.
            continue;
        }
        // Only noted, not skipped: the row still gets the y of the nearest end and counts as
        // written.
        if (x < samples.front().first || x > samples.back().first)
            outside.note(topTexts.text(r), r);
        // The text is obtained through the result's new column, the same column that receives the
        // cells after the loop.
        interpolated[r] =
            result.internedText(newColumn, doubleText(interpolate(samples, x, linear)));
        ++written;
    }
    // Moves the vector away, so interpolated must not be read after this.
    result.setColumnCells(newColumn, std::move(interpolated));

    if (nonNumeric.count > 0) {
        m_warnings += nonNumeric.block(QStringLiteral("%1 non-numeric %2 in %3:")
                                           .arg(intText(nonNumeric.count, true),
                                                valuesWord(nonNumeric.count), topSample->label()));
    }
    if (badSamples.count > 0)
        m_warnings += badSamples.block(badSampleHeading);
    // Goes to the information, not the warnings, since these rows did receive a value.
    if (outside.count > 0) {
        m_info += outside.block(QStringLiteral("%1 %2 in %3 outside value range in %4:")
                                    .arg(intText(outside.count, true), valuesWord(outside.count),
                                         topSample->label(), bottomSample->label()));
    }
    // Counts the rows given a value, including those outside the sample range but not the
    // non-numeric ones.
    m_summary = QStringLiteral("%1 values interpolated").arg(intText(written, true));
    return finish();
}
