/*
 * Finds the outlying numbers of one column and caps them, replaces them, or drops rows by them.
 * The run has three passes: it reads the column and separates numbers from other cells, turns each
 * number into a score and derives a lower and an upper fence, then walks the rows and applies the
 * chosen action. The passes share arrays indexed by row, in which a NaN score means the row has
 * none. Rows to drop are only marked during the walk and left out by one copy at the end, so row
 * numbers stay valid throughout. The option names are constants because creation, enabling and
 * running look the options up by the same text.
 */
#include "transforms/other/transformoutliers.h"

#include "data/columnnumbering.h"
#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "data/numberstatistics.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <QVector>

#include <cmath>
#include <limits>

namespace
{

const QString ColumnName = QStringLiteral("Column");
const QString ScoreByName = QStringLiteral("Score_By");
const QString ThresholdName = QStringLiteral("Threshold");
const QString ActionName = QStringLiteral("Action");
const QString NewValueName = QStringLiteral("New_Value");
const QString NonNumericName = QStringLiteral("Non_Numeric");
const QString AddScoresName = QStringLiteral("Add_Scores");

// The two scoring choices are told apart by position: execute takes index 1 as standard deviation
// and anything else as quartile ranges, so their order in createParameters matters.
const QString ByIqr = QStringLiteral("Inter Quartile Range");
const QString BySd = QStringLiteral("Standard Deviation");
const QString ActionCap = QStringLiteral("Change to threshold");
const QString ActionRemove = QStringLiteral("Remove outlier rows");
const QString ActionKeep = QStringLiteral("Keep outlier rows");
const QString ActionSet = QStringLiteral("Set value");
const QString NotOutlier = QStringLiteral("Treat as not outlier");
const QString IsOutlier = QStringLiteral("Treat as outlier");

// The values are compared with the selection index of "Action", so they must follow the order of
// the choices listed in createParameters.
enum Action { Cap = 0, Remove = 1, Keep = 2, SetValue = 3 };

// Statistics in the short general form with six significant digits and a full stop.
QString statText(double value)
{
    // 1234567 comes out as 1.23457e+06, so this form is for messages only; fences and scores
    // written to cells go through doubleText.
    return QString::number(value, 'g', 6);
}

// Only a count of exactly 1 takes the singular, so 0 would read as "0 rows".
QString plural(qint64 count, const char *one, const char *many)
{
    return QString::fromLatin1(count == 1 ? one : many);
}

// The rows of result marked to keep, in one pass instead of removing rows one by one, which
// keeps large data linear.
Dataset outlierKeptRows(const Dataset &result, const QVector<bool> &keep)
{
    // The column count is set before the rows, so a result that loses every row still has its
    // columns. Column references and header names are not part of the rows and are carried over
    // separately.
    Dataset kept;
    kept.setColumnCount(result.columnCount());
    for (int r = 0; r < keep.size(); ++r) {
        if (keep.at(r))
            kept.appendRowOf(result, RowIndex(r));
    }
    kept.setColumnRefs(result.columnRefs());
    if (result.hasHeader())
        kept.setHeader(result.headerNames());
    return kept;
}

// The scores as texts, empty for a row without one (NaN).
std::shared_ptr<CompactColumn> outlierScoreColumn(const QVector<double> &scores)
{
    // Exactly one text is appended per row, in row order, so that row r of the finished column
    // belongs to scores[r]; skipping the NaN rows instead would shift the scores below them.
    CompactColumn::TextsBuilder scoreTexts;
    for (const double score : scores)
        scoreTexts.append(std::isnan(score) ? QString() : doubleText(score));
    return scoreTexts.finish();
}

// The summary: rows removed, cells changed, columns added, cells that are no numbers.
QString outliersSummary(qint64 removed, qint64 changed, int added, qint64 nonNumericCount)
{
    // Parts with a zero count are left out: 2 rows removed, nothing changed and one column added
    // gives "2 rows removed, 1 col added".
    QStringList parts;
    if (removed > 0)
        parts << QStringLiteral("%1 %2 removed")
                     .arg(intText(removed, true), plural(removed, "row", "rows"));
    if (changed > 0)
        parts << QStringLiteral("%1 changed").arg(intText(changed, true));
    if (added > 0)
        parts << QStringLiteral("%1 %2 added")
                     .arg(intText(added, true), plural(added, "col", "cols"));
    if (nonNumericCount > 0)
        parts << QStringLiteral("%1 non-numeric").arg(intText(nonNumericCount, true));
    return parts.isEmpty() ? QStringLiteral("No changes") : parts.join(QStringLiteral(", "));
}

} // namespace

TransformOutliers::TransformOutliers()
    : Transform(
          TransformDescriptor(39, QStringLiteral("Outliers"), QStringLiteral("Outliers"),
                              CategoryOther)
              .traits(TransformTrait::Advanced | TransformTrait::CanCompareChanges |
                      TransformTrait::HidesDisabledParameters)
              .failsOnGoneColumns({ColumnName})
              .description(QStringLiteral("Handle outlier numerical values in a column."))
              .keywords({"detection", "anomaly", "deviation", "standard", "fence", "iqr", "score",
                         "scoring", "zscore", "z", "threshold", "winsorize", "outliers"}))
{
}

void TransformOutliers::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    Parameter *column = addOption(
        new Parameter(T::SingleColumn, ColumnName, QStringLiteral("Column"), upstream.value(0)),
        QStringLiteral("The column to check for outliers."), NotRemembered);
    column->preselectSingleColumn();
    addOption(new Parameter(T::Selection, ScoreByName, QStringLiteral("Score by"), ByIqr,
                            QStringList{ByIqr, BySd}),
              QStringLiteral("How to score outliers.\n%1: Number of IQRs above Q3 or below Q1.\n"
                             "%2: Number of Standard Deviations from average (mean).")
                  .arg(ByIqr, BySd),
              useUserDefaults);
    // execute mirrors the threshold as -limit and +limit, so it has to be positive for a band of
    // ordinary values to exist between the two; the minimum of 1 sees to that.
    addOption(new Parameter(T::Real, ThresholdName, QStringLiteral("Threshold"), 1.5),
              QStringLiteral("If a value has a score greater than +threshold or less than "
                             "-threshold, it is considered an outlier."),
              useUserDefaults, [](Parameter &option) {
                  option.setMinimumReal(1.0);
                  option.setMaximumReal(100.0);
              });
    addOption(new Parameter(T::Selection, ActionName, QStringLiteral("Action"), ActionCap,
                            QStringList{ActionCap, ActionRemove, ActionKeep, ActionSet}),
              QStringLiteral("The action to take for outliers."), useUserDefaults);
    addOption(new Parameter(T::Text, NewValueName, QStringLiteral("Value"), QString()),
              QStringLiteral("Choose the new value to set for outliers."), useUserDefaults,
              [](Parameter &option) { option.setWarnWhenEmpty(false); });
    // execute reads index 1 as "Treat as outlier", so the order of these two choices matters as
    // well.
    addOption(new Parameter(T::Selection, NonNumericName, QStringLiteral("Non-numeric"), NotOutlier,
                            QStringList{NotOutlier, IsOutlier}),
              QStringLiteral("What to do with non-numeric values.\nWhat is interpreted as a "
                             "number may depend on your 'Locale' setting in 'Preferences'."),
              useUserDefaults);
    addOption(new Parameter(T::Bool, AddScoresName, QStringLiteral("add score column"), false),
              QStringLiteral("Check to add a new column containing the outlier scoring."),
              useUserDefaults);
}

// The replacement text has no effect unless outliers are overwritten, and the non-numeric choice
// has none while capping, because a text has no score that could be moved to a fence.
QList<QPair<QString, bool>> TransformOutliers::parameterStates() const
{
    const Parameter *action = parameter(ActionName);
    if (!action)
        return {};
    const int index = action->selectionIndex();
    return {{NewValueName, index == SetValue}, {NonNumericName, index != Cap}};
}

// Works on a copy of the input, so the upstream dataset is never altered. A stored choice that is
// not among its option's choices fails the run and passes the input on unchanged, while too few
// numbers or no spread only add warnings.
Dataset TransformOutliers::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *column = parameter(ColumnName);
    const Parameter *scoreBy = parameter(ScoreByName);
    const Parameter *threshold = parameter(ThresholdName);
    const Parameter *action = parameter(ActionName);
    const Parameter *newValue = parameter(NewValueName);
    const Parameter *nonNumeric = parameter(NonNumericName);
    const Parameter *addScores = parameter(AddScoresName);
    if (!column || !scoreBy || !threshold || !action || !newValue || !nonNumeric || !addScores)
        return Dataset();
    // Checked before any work, because the code below branches on the selection indices and an
    // unknown choice has no branch of its own.
    for (const Parameter *choice : {scoreBy, action, nonNumeric}) {
        const QString problem = choice->unknownChoiceMessage();
        if (!problem.isEmpty()) {
            failed = true;
            m_warnings << problem;
            return *input;
        }
    }

    Dataset result = *input;
    qint64 changed = 0;
    qint64 nonNumericCount = 0;
    // The score column goes in at the end, so the index of the checked column stays the same. It
    // is added before the scores exist and keeps its empty cells when there are too few numbers to
    // score.
    if (addScores->boolValue()) {
        result.addColumn();
        result.setColumnName(result.lastColumn(), QStringLiteral("Score"));
    }
    const int number = column->columnNumber().value();
    // Column numbers count from 1 and indices from 0, so column 3 becomes index 2. A number
    // outside the input skips all the work below, and the result then differs from the input at
    // most by an empty score column.
    if (number >= 1 && number <= input->columnCount()) {
        const ColumnIndex c(number - 1);
        const double limit = threshold->realValue();
        const int scoreIndex = scoreBy->selectionIndex();
        const int actionIndex = action->selectionIndex();
        const QString replacement = newValue->stringValue();
        const bool nonNumericIsOutlier = nonNumeric->selectionIndex() == 1;
        const int rowCount = result.rowCount();

        // Reading: the numbers in row order and, per row, whether it holds one.
        QVector<int> numberRows;
        // Filled in step with numberRows: numbers[k] was read from row numberRows[k]. The
        // statistics need the bare numbers without gaps, and the row list leads each score back to
        // its place.
        QList<double> numbers;
        QVector<bool> isNumber(rowCount, false);
        QStringList examples;
        // Read from the arenas of a compact column (its cells not made).
        ColumnTexts texts(result, c);
        for (int r = 0; r < rowCount; ++r) {
            // A stop request is looked for every 1000 rows. The three passes report about a third
            // of the progress each, starting at 0, 0.33 and 0.66. With no rows the body never
            // runs, so there is no division by zero.
            if (r % 1000 == 0 && progressStops(0.33 * r / rowCount))
                return stopped(failed);
            const QString text = texts.text(r);
            bool ok = false;
            const double value = textToDouble(text, false, true, &ok);
            if (ok) {
                numberRows.append(r);
                numbers.append(value);
                isNumber[r] = true;
            } else {
                ++nonNumericCount;
                // Only the first five offending cells are kept as examples, with rows counted from
                // 1, so a column full of text can't flood the warnings. The full count is still
                // kept for the summary.
                if (nonNumericCount <= 5)
                    examples << QStringLiteral("'%1' at row %2").arg(text).arg(r + 1);
            }
        }
        m_info << QStringLiteral("%1 numeric values").arg(numbers.size());

        // With fewer than three numbers no action is applied at all: even "Keep outlier rows"
        // leaves every row, and cells that are not numbers stay as they are whatever "Non_Numeric"
        // says.
        if (numbers.size() < 3) {
            m_warnings << QStringLiteral("Insufficient numeric values to calculate outliers");
        } else {
            // Scores by row; NaN marks a row without one.
            QVector<double> scores(rowCount, std::numeric_limits<double>::quiet_NaN());
            // Both stay 0 when there is no spread. Capping never writes them in that case, since
            // it touches scored rows only and no row has a score.
            double lower = 0;
            double upper = 0;
            // With no spread no number scores, yet no number is judged either: only the
            // cells that are not numbers follow "Non_Numeric".
            const qint64 count = numbers.size();
            if (scoreIndex == 1) {
                bool ok = false;
                const double sd = standardDeviation(SampleDeviation, numbers, &ok);
                // Equal numbers have a deviation of 0, which can't be divided by. A NaN deviation
                // fails this comparison too and ends in the warning.
                if (sd > 0) {
                    const double mean = meanValue(numbers);
                    m_info << QStringLiteral("Average (mean)=%1").arg(statText(mean));
                    m_info << QStringLiteral("Standard deviation=%1").arg(statText(sd));
                    for (qint64 k = 0; k < count; ++k) {
                        if (k % 1000 == 0 && progressStops(0.33 + 0.33 * double(k) / count))
                            return stopped(failed);
                        // The score is the signed distance from the mean in deviations. With mean
                        // 10 and deviation 2, the value 15 scores 2.5; at a threshold of 1.5 the
                        // fences are 13 and 7, so 15 lies outside.
                        scores[numberRows.at(k)] = (numbers.at(k) - mean) / sd;
                    }
                    upper = mean + sd * limit;
                    lower = mean - sd * limit;
                } else {
                    m_warnings << QStringLiteral("Standard deviation = %1").arg(statText(sd));
                }
            } else {
                bool ok = false;
                const QPair<double, double> q = quartiles(numbers, &ok);
                const double iqr = q.second - q.first;
                // The range can be 0 although the numbers differ, when the middle half of them is
                // equal; nothing is scored then, however far out a single value lies.
                if (iqr > 0) {
                    m_info << QStringLiteral("Quartile 1=%1").arg(statText(q.first));
                    m_info << QStringLiteral("Quartile 3=%1").arg(statText(q.second));
                    m_info << QStringLiteral("Inter Quartile Range=%1").arg(statText(iqr));
                    for (qint64 k = 0; k < count; ++k) {
                        if (k % 1000 == 0 && progressStops(0.33 + 0.33 * double(k) / count))
                            return stopped(failed);
                        const double v = numbers.at(k);
                        // Numbers from Q1 to Q3 score 0, and others are measured from the nearer
                        // quartile. With Q1 = 10 and Q3 = 20 the range is 10, so 40 scores 2 and 5
                        // scores -0.5. At a threshold of 1.5 the upper fence is 35, and only 40 is
                        // an outlier.
                        double score = 0;
                        if (v < q.first)
                            score = (v - q.first) / iqr;
                        else if (v > q.second)
                            score = (v - q.second) / iqr;
                        scores[numberRows.at(k)] = score;
                    }
                    upper = q.second + iqr * limit;
                    lower = q.first - iqr * limit;
                } else {
                    m_warnings << QStringLiteral("Inter quartile range = %1").arg(statText(iqr));
                }
            }
            m_info << QStringLiteral("Lower fence=%1").arg(statText(lower));
            m_info << QStringLiteral("Upper fence=%1").arg(statText(upper));

            // Has to come before rows are dropped: the scores are indexed by the original rows,
            // and the copy of the kept rows then takes each score along with its row.
            if (addScores->boolValue()) {
                // Written into a segment of its own.
                result.setCompactColumn(result.lastColumn(), outlierScoreColumn(scores));
            }

            // The fences are turned into text once, as every capped cell receives one of these two
            // texts.
            const QString lowerText = doubleText(lower);
            const QString upperText = doubleText(upper);
            QVector<bool> keep(rowCount, true);
            bool removing = false;
            // Rows are visited from last to first, so k counts the rows done for the progress
            // while r names the row.
            for (int r = rowCount - 1, k = 0; r >= 0; --r, ++k) {
                if (k % 1000 == 0 && progressStops(0.66 + 0.34 * k / rowCount))
                    return stopped(failed);
                const bool scored = !std::isnan(scores.at(r));
                // Without spread a number gets no verdict: its row is left as it is.
                if (!scored && isNumber.at(r))
                    continue;
                const double score = scored ? scores.at(r) : 0;
                // The comparison is strict, so a score exactly at the threshold is no outlier.
                // Rows without a score that get this far hold something other than a number and
                // follow the user's choice.
                const bool outlier =
                    scored ? (score < -limit || score > limit) : nonNumericIsOutlier;
                const RowIndex row(r);
                switch (actionIndex) {
                case Cap:
                    if (scored && score < -limit) {
                        result.setCell(row, c, lowerText);
                        ++changed;
                    } else if (scored && score > limit) {
                        result.setCell(row, c, upperText);
                        ++changed;
                    }
                    break;
                case Remove:
                case Keep:
                    // One test serves both actions: "Remove" drops the row when it is an outlier,
                    // "Keep" drops it when it is not.
                    if (outlier == (actionIndex == Remove)) {
                        keep[r] = false;
                        removing = true;
                    }
                    break;
                case SetValue:
                    // A cell that already holds the replacement is passed over, so the changed
                    // count covers real changes only.
                    if (outlier && result.cell(row, c) != replacement) {
                        result.setCell(row, c, replacement);
                        ++changed;
                    }
                    break;
                default:
                    break;
                }
            }
            // The copy is made only when a row was marked; otherwise the result already holds
            // every row.
            if (removing) {
                result = outlierKeptRows(result, keep);
            }
        }

        if (nonNumericCount > 0) {
            m_warnings << QStringLiteral("%1 non-numeric %2:")
                              .arg(nonNumericCount)
                              .arg(plural(nonNumericCount, "value", "values"));
            m_warnings << examples;
            // Seven such cells give the five examples followed by "+ 2 others".
            if (nonNumericCount > 5) {
                const qint64 others = nonNumericCount - 5;
                m_warnings << QStringLiteral("+ %1 %2").arg(others).arg(
                    plural(others, "other", "others"));
            }
            if (actionIndex == Cap)
                m_warnings << QStringLiteral("Can't change non-numeric values to threshold");
        }
    }

    // Removed rows and added columns are taken from the difference in size between input and
    // result, so they need no counters of their own.
    m_summary = outliersSummary(qint64(input->rowCount()) - result.rowCount(), changed,
                                result.columnCount() - input->columnCount(), nonNumericCount);
    return result;
}
