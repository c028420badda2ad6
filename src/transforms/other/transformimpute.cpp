/*
 * Fills the empty cells of the chosen columns with the average, median or mode of other cells in
 * the same column. Each column is handled in turn, either from all its non-empty rows or from the
 * rows whose matching columns agree with the empty row. Values are read from the input and written
 * to a separate copy, so an imputed value is not used to work out another. The changed and empty
 * counters and the warning cap run across all columns of one execution, and the summary is made
 * from them at the end.
 */
#include "transforms/other/transformimpute.h"

#include "data/dataset.h"
#include "data/numberstatistics.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <QHash>
#include <QMap>
#include <QVector>

#include <algorithm>
#include <numeric>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString UsingName = QStringLiteral("Using");
const QString OfName = QStringLiteral("Of");
const QString MatchingColumnsName = QStringLiteral("Matching_Columns");
const QString MatchTypeName = QStringLiteral("Match_Type");
const QString CaseSensitiveName = QStringLiteral("Case_Sensitive");

const QString UseAverage = QStringLiteral("Average");
const QString UseMedian = QStringLiteral("Median");
const QString UseMode = QStringLiteral("Mode");
const QString OfAll = QStringLiteral("All rows");
const QString OfMatching = QStringLiteral("Rows with matching values for:");
const QString MatchExact = QStringLiteral("Exact match");
const QString MatchBest = QStringLiteral("Best match");

// Indexes into the "Using" choices, so their order in createParameters() has to stay the same.
enum Using { Average = 0, Median = 1, Mode = 2 };

// Size of the warning list at which further warnings are dropped; matching can otherwise add one
// for each empty row.
const int WarningCap = 1000;

// Meant for Average and Median only: Mode would come out as "median", so the callers ask for the
// word only outside the mode branches.
QString methodWord(int using_)
{
    return using_ == Average ? QStringLiteral("average") : QStringLiteral("median");
}

// The tied mode candidates as the messages list them: at most five, then "+ n more".
QString candidateList(const QStringList &candidates)
{
    // Seven candidates a to g are listed as "a,b,c,d,e,+ 2 more".
    QStringList shown = candidates.mid(0, 5);
    if (candidates.size() > 5)
        shown << QStringLiteral("+ %1 more").arg(candidates.size() - 5);
    return shown.join(QLatin1Char(','));
}

// The texts with the highest count, in ascending text order.
QStringList modeCandidates(const QMap<QString, qint64> &counts, qint64 *maxCount)
{
    // Two passes: the first finds the highest count, the second collects the texts that reach it.
    // Counts of 2 for "10", 2 for "9" and 1 for "7" give "10" then "9", since the order is that of
    // text, not of numbers. An empty map gives an empty list, so callers make sure there is at
    // least one text before taking the first.
    qint64 most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        most = qMax(most, it.value());
    QStringList candidates;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() == most)
            candidates << it.key();
    }
    *maxCount = most;
    return candidates;
}

// One key text per matching column, kept in a single string: each text prefixed by its
// length, so that different lists never give the same string.
QString keyOf(const QStringList &cells)
{
    // The cells "a" and "bc" give "1:a2:bc", while "ab" and "c" give "2:ab1:c"; simply joined,
    // both would read "abc".
    QString key;
    for (const QString &cell : cells) {
        key += QString::number(cell.size());
        key += QLatin1Char(':');
        key += cell;
    }
    return key;
}

// What imputing one distinct key gave; shared by every empty row with that key.
struct KeyOutcome {
    // Whether any filled row matched. If not, the row stays empty and is counted only in the
    // column's closing warning.
    bool matched = false;
    // Whether `value` holds something to write. It stays false despite a match when average or
    // median found no number among the matching cells.
    bool written = false;
    QString value;
    // Set for the mode only, as is the count below; more than one entry means a tie that is
    // reported for each row.
    QStringList candidates;
    qint64 maxCount = 0;
};

} // namespace

TransformImpute::TransformImpute()
    : Transform(
          TransformDescriptor(24, QStringLiteral("Impute"), QStringLiteral("Impute"), CategoryOther)
              .traits(TransformTrait::Advanced | TransformTrait::CanCompareChanges |
                      TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({ColumnsName})
              .failsOnGoneColumns({MatchingColumnsName})
              .description(QStringLiteral("Infer missing numerical values from other values."))
              .keywords({"impute", "imputation", "guess", "fill", "missing", "empty", "completes"}))
{
}

void TransformImpute::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    SourceItem *source = upstream.value(0);

    addOption(InPlaceRewrite::newColumnsOption(source), QString(), NotRemembered);
    // The choices are listed in the order of the enum Using, whose values are compared with the
    // selected index.
    addOption(new Parameter(T::Selection, UsingName, QStringLiteral("Using"), UseMode,
                            QStringList{UseAverage, UseMedian, UseMode}),
              QStringLiteral("Whether to use the average (mean), median or mode of other "
                             "non-empty values in the column.\nAverage and median only work "
                             "on numerical values."),
              useUserDefaults);
    // Index 0 means all rows; the code elsewhere tests only whether the index differs from 0.
    addOption(new Parameter(T::Selection, OfName, QStringLiteral("Of"), OfAll,
                            QStringList{OfAll, OfMatching}),
              QStringLiteral("What rows to use when imputing values.\n'%1' uses all non-empty "
                             "values in the same column.\n'%2' uses values in the same column "
                             "which have matching values for the columns selected below. It "
                             "can be slow for large datasets.\nClick the ? button for more "
                             "details.")
                  .arg(OfAll, OfMatching),
              useUserDefaults);
    addOption(new Parameter(T::MultipleColumns, MatchingColumnsName,
                            QStringLiteral("Matching columns"), source),
              QString(), NotRemembered);
    // Index 1 selects best matching in imputeMatchingRows(), so the order of the two matters.
    addOption(new Parameter(T::Selection, MatchTypeName, QStringLiteral("Matching"), MatchExact,
                            QStringList{MatchExact, MatchBest}),
              QStringLiteral("What matches to accept.\n'%1' only uses matches where all values "
                             "in the columns above match.\n'%2' uses the best matches. If there "
                             "are no matches then it uses all non-empty values in the same "
                             "column.\nClick the ? button for more details.")
                  .arg(MatchExact, MatchBest),
              useUserDefaults);
    addOption(new Parameter(T::Bool, CaseSensitiveName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Check for case sensitive matching."), useUserDefaults);
}

QList<QPair<QString, bool>> TransformImpute::parameterStates() const
{
    const Parameter *of = parameter(OfName);
    if (!of)
        return {};
    // These three options are read only when rows are matched, so they are enabled together.
    const bool on = of->selectionIndex() != 0;
    return {{MatchingColumnsName, on}, {MatchTypeName, on}, {CaseSensitiveName, on}};
}

void TransformImpute::warn(const QString &line)
{
    if (m_capClosed)
        return;
    // The line that brings the list to the cap is still added and closes it; later lines are
    // dropped. The size counts everything in m_warnings, not just lines added here.
    m_warnings << line;
    if (m_warnings.size() >= WarningCap)
        m_capClosed = true;
}

Dataset TransformImpute::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    // The counters are members shared with the column methods, so each run has to start them
    // afresh.
    m_capClosed = false;
    m_changed = 0;
    m_emptyTotal = 0;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *using_ = parameter(UsingName);
    const Parameter *of = parameter(OfName);
    if (!columns || !using_ || !of)
        return Dataset();
    // The match type is checked only when rows are matched; an unknown stored value does no harm
    // while all rows are used.
    QList<const Parameter *> choices{using_, of};
    if (of->selectionIndex() != 0 && parameter(MatchTypeName))
        choices << parameter(MatchTypeName);
    for (const Parameter *choice : choices) {
        const QString problem = choice->unknownChoiceMessage();
        if (!problem.isEmpty()) {
            failed = true;
            m_warnings << problem;
            return *input;
        }
    }
    // Cells are written here while reading goes on from `input`. A column filled early in the loop
    // therefore still counts as empty when it serves as a matching column for a later one.
    Dataset output = *input;
    const InPlaceRewrite chosen(columns->columnNumbers(true), input->columnCount());
    const QList<ColumnIndex> list = chosen.columns();
    if (list.isEmpty()) {
        m_summary = QStringLiteral("No changes");
        return output;
    }
    const int n = list.size();
    for (int k = 0; k < n; ++k) {
        const ColumnIndex column = list.at(k);
        const QString name = input->columnName(column);
        // Each column gets an equal slice of the progress: with 4 columns, the second has base
        // 0.25 and step 0.25.
        const double base = double(k) / n;
        const double step = double(k + 1) / n - base;
        if (of->selectionIndex() == 0)
            imputeAllRows(*input, output, column, name, using_->selectionIndex(), base, step);
        else
            imputeMatchingRows(*input, output, column, name, using_->selectionIndex(), base, step);
    }
    // With 10 empty cells found and 7 filled, the summary reads "7 changed, 3 left empty". The
    // total counts only the columns whose rows were read through.
    if (m_changed == 0) {
        m_summary = QStringLiteral("No changes");
    } else if (m_changed == m_emptyTotal) {
        m_summary = QStringLiteral("%1 changed").arg(intText(m_changed, true));
    } else {
        m_summary = QStringLiteral("%1 changed, %2 left empty")
                        .arg(intText(m_changed, true), intText(m_emptyTotal - m_changed, true));
    }
    // Appended directly, because warn() ignores every line once the cap is closed.
    if (m_capClosed)
        m_warnings << QStringLiteral("\n...etc");
    return output;
}

void TransformImpute::imputeAllRows(const Dataset &input, Dataset &output, ColumnIndex column,
                                    const QString &name, int using_, double base, double step)
{
    // A sorted map, so that among tied texts the same one is picked on every run.
    QMap<QString, qint64> counts;
    QList<double> numbers;
    QVector<int> emptyRows;
    const int rowCount = input.rowCount();
    // The first half of the column's progress reads, the second half writes.
    for (int r = 0; r < rowCount; ++r) {
        // A stop during reading returns before any cell of this column is written. The division is
        // sound because the loop body runs only when there are rows.
        if (r % 1000 == 0 && progressStops(base + step * 0.5 * r / rowCount))
            return;
        const QString &text = input.cell(RowIndex(r), column);
        if (text.isEmpty()) {
            emptyRows.append(r);
            continue;
        }
        // The mode compares texts exactly as they stand, so "1" and "1.0" are counted apart, as
        // are "a" and "A".
        if (using_ == Mode) {
            ++counts[text];
        } else {
            bool ok = false;
            // Cells that are not numbers are left out instead of counting as zero: "2", "x" and
            // "4" average 3.
            const double value = textToDouble(text, false, false, &ok);
            if (ok)
                numbers.append(value);
        }
    }
    // Added before the checks for usable values, so a column that cannot be imputed still shows up
    // as left empty in the summary.
    const int empties = emptyRows.size();
    m_emptyTotal += empties;
    if (empties == 0) {
        warn(QStringLiteral("Column '%1' has no empty values to impute").arg(name));
        return;
    }
    QString value;
    if (using_ == Mode) {
        if (counts.isEmpty()) {
            warn(QStringLiteral("No non-empty values in column '%1' to set mode of %2 empty "
                                "values")
                     .arg(name)
                     .arg(empties));
            return;
        }
        qint64 maxCount = 0;
        const QStringList candidates = modeCandidates(counts, &maxCount);
        value = candidates.first();
        m_info << QStringLiteral("In column '%1' %2 empty value(s) set to mode of '%3', which "
                                 "occurs %4 time(s) in %5 row(s)")
                      .arg(name)
                      .arg(empties)
                      .arg(value)
                      .arg(maxCount)
                      .arg(rowCount);
        // A tie does not prevent the imputation: the first text in order is used, and the warning
        // lists the alternatives.
        if (candidates.size() > 1) {
            warn(QStringLiteral("%1 values occur %2 time(s) in column '%3' and could be used as "
                                "the mode value:\n%4\nJust '%5' was used as the mode value")
                     .arg(candidates.size())
                     .arg(maxCount)
                     .arg(name, candidateList(candidates), value));
        }
    } else {
        if (numbers.isEmpty()) {
            warn(QStringLiteral("No numeric values in column '%1' to set %3 of %2 empty "
                                "value(s)")
                     .arg(name)
                     .arg(empties)
                     .arg(methodWord(using_)));
            return;
        }
        const double number = using_ == Average ? meanValue(numbers) : medianValue(numbers);
        // The number is turned into text once, so every empty cell of the column receives the same
        // text.
        value = doubleText(number, false, -1, true);
        m_info << QStringLiteral("%2 empty value(s) set to column '%1' %4 of %3")
                      .arg(name)
                      .arg(empties)
                      .arg(value, methodWord(using_));
    }
    // The counter goes up with each cell written, so after a stop midway it still agrees with the
    // output.
    for (int i = 0; i < empties; ++i) {
        if (i % 1000 == 0 && progressStops(base + step * (0.5 + 0.5 * i / empties)))
            return;
        output.setCell(RowIndex(emptyRows.at(i)), column, value);
        ++m_changed;
    }
}

// Imputes each empty cell from the filled rows that agree with its row in the matching columns. It
// splits the rows into empty and filled, indexes the filled ones by their matching cells, then
// looks up each empty row and reuses the result for equal keys. Exact matching needs all columns
// to agree; best matching takes the rows that agree in the most columns.
void TransformImpute::imputeMatchingRows(const Dataset &input, Dataset &output, ColumnIndex column,
                                         const QString &name, int using_, double base, double step)
{
    const Parameter *matching = parameter(MatchingColumnsName);
    const Parameter *matchType = parameter(MatchTypeName);
    const Parameter *caseSensitive = parameter(CaseSensitiveName);
    if (!matching || !matchType || !caseSensitive)
        return;
    QList<ColumnIndex> keyColumns;
    // The column being imputed is left out: it is empty in the rows to fill and non-empty in the
    // others, so it could not match. Repeats are left out because they would score twice in best
    // matching. With 4 columns and column 2 being imputed, the indexes 0, 2, 0 and 5 leave just 0.
    for (const ColumnNumber &number : matching->columnNumbers(true)) {
        const ColumnIndex index = number.index();
        if (index.isValid() && index.value() < input.columnCount() && index != column &&
            !keyColumns.contains(index))
            keyColumns << index;
    }
    if (keyColumns.isEmpty()) {
        warn(QStringLiteral("No columns checked to match against"));
        return;
    }
    QVector<int> emptyRows;
    QVector<int> filledRows;
    const int rowCount = input.rowCount();
    // The first half of the column's progress reads and indexes, the second half imputes.
    for (int r = 0; r < rowCount; ++r) {
        // Reading takes the first quarter of the column's progress, indexing the second and
        // imputing the remaining half.
        if (r % 1000 == 0 && progressStops(base + step * 0.25 * r / rowCount))
            return;
        if (input.cell(RowIndex(r), column).isEmpty())
            emptyRows.append(r);
        else
            filledRows.append(r);
    }
    const int empties = emptyRows.size();
    m_emptyTotal += empties;
    if (empties == 0) {
        warn(QStringLiteral("Column '%1' has no empty values to impute").arg(name));
        return;
    }
    // Past this point there is at least one filled row, which the fallback of best matching relies
    // on.
    if (filledRows.isEmpty()) {
        warn(QStringLiteral("No non-empty values in column '%1' to impute %2 empty values")
                 .arg(name)
                 .arg(empties));
        return;
    }
    const bool matchCase = caseSensitive->boolValue();
    const bool best = matchType->selectionIndex() == 1;
    const int keyWidth = keyColumns.size();
    // Filled and empty rows both get their key cells here, so the two sides are lowered alike.
    // Only the comparison is affected: the imputed value is taken from the untouched cells. An
    // empty key cell is a text like any other and matches other empty ones.
    auto keyCells = [&](int r) {
        QStringList cells = input.cellsOf(RowIndex(r), keyColumns);
        if (!matchCase) {
            for (QString &cell : cells)
                cell = cell.toLower();
        }
        return cells;
    };

    // Indexes of the filled rows, built once: by whole key for exact matching, by the text
    // of each matching column for best matching. Lists hold positions in filledRows, so
    // they are ascending, as a scan of the filled rows in order would find them.
    QHash<QString, QVector<int>> byKey;
    // Only the index for the chosen match type is filled; the other one stays empty.
    QVector<QHash<QString, QVector<int>>> byColumn(best ? keyWidth : 0);
    for (int i = 0; i < filledRows.size(); ++i) {
        if (i % 1000 == 0 && progressStops(base + step * (0.25 + 0.25 * i / filledRows.size())))
            return;
        const QStringList cells = keyCells(filledRows.at(i));
        if (best) {
            // Every filled row is entered once per matching column, under its text there, so
            // agreement can be counted column by column.
            for (int j = 0; j < keyWidth; ++j)
                byColumn[j][cells.at(j)].append(i);
        } else {
            byKey[keyOf(cells)].append(i);
        }
    }

    // The matches, and so the value, depend only on the key: each distinct key of an empty
    // row is worked out once.
    QHash<QString, KeyOutcome> outcomes;
    // One score per filled row, shared by all calls of outcomeFor. Every score must be 0 when a
    // call begins, and each call restores that before it goes on to compute the value.
    QVector<int> scores(best ? filledRows.size() : 0, 0);
    // Works out the value for one key. `matches` holds positions in filledRows, which must go
    // through filledRows.at() before they can be used as row numbers.
    auto outcomeFor = [&](const QStringList &cells) {
        QVector<int> matches;
        if (best) {
            QVector<int> touched;
            int top = 0;
            // For the key (a, b, c), the filled rows (a, b, x), (a, y, z) and (q, b, c) score 2, 1
            // and 2. The top score is 2, so the first and third are the matches.
            for (int j = 0; j < keyWidth; ++j) {
                const auto it = byColumn.at(j).constFind(cells.at(j));
                if (it == byColumn.at(j).constEnd())
                    continue;
                for (int f : it.value()) {
                    // Tested before the score is raised, so a row enters `touched` on its first
                    // hit only.
                    if (scores[f] == 0)
                        touched.append(f);
                    top = qMax(top, ++scores[f]);
                }
            }
            // Not one column agreed with any filled row, so all filled rows are used. Best
            // matching therefore finds a match for every key, and `matched` can be false only for
            // exact matching.
            if (top == 0) {
                matches.resize(filledRows.size());
                std::iota(matches.begin(), matches.end(), 0);
            } else {
                // Rows were touched column by column; sorting puts the matches back in row order,
                // as the lists for exact matching are.
                std::sort(touched.begin(), touched.end());
                for (int f : qAsConst(touched)) {
                    if (scores.at(f) == top)
                        matches.append(f);
                }
            }
            // Clearing only the touched scores keeps the cost to the rows that were hit, not to
            // all filled rows for every key.
            for (int f : qAsConst(touched))
                scores[f] = 0;
        } else {
            // A key that no filled row has gives an empty list, which leaves `matched` false.
            matches = byKey.value(keyOf(cells));
        }
        KeyOutcome outcome;
        outcome.matched = !matches.isEmpty();
        if (!outcome.matched)
            return outcome;
        if (using_ == Mode) {
            // Counts the cells as written, even when matching ignores case, so "Yes" and "yes"
            // remain two candidates.
            QMap<QString, qint64> counts;
            for (int f : qAsConst(matches))
                ++counts[input.cell(RowIndex(filledRows.at(f)), column)];
            outcome.candidates = modeCandidates(counts, &outcome.maxCount);
            outcome.value = outcome.candidates.first();
            outcome.written = true;
        } else {
            QList<double> numbers;
            for (int f : qAsConst(matches)) {
                bool ok = false;
                const double value =
                    textToDouble(input.cell(RowIndex(filledRows.at(f)), column), false, false, &ok);
                if (ok)
                    numbers.append(value);
            }
            // With no number among the matches, `written` stays false and the caller warns about
            // the row.
            if (!numbers.isEmpty()) {
                const double number = using_ == Average ? meanValue(numbers) : medianValue(numbers);
                outcome.value = doubleText(number, false, -1, true);
                outcome.written = true;
            }
        }
        return outcome;
    };

    // Kept apart from m_changed, which adds up over all columns, so that the closing warning
    // concerns this column alone.
    qint64 columnChanged = 0;
    for (int i = 0; i < empties; ++i) {
        // Checked far more often than in the loops above, since a single row with a new key may go
        // through many filled rows.
        if (i % 25 == 0 && progressStops(base + step * (0.5 + 0.5 * i / empties)))
            return;
        const int e = emptyRows.at(i);
        const QStringList cells = keyCells(e);
        const QString key = keyOf(cells);
        // Rows with an equal key take the stored outcome, including one that found no match, so
        // failed lookups are not repeated either.
        auto it = outcomes.find(key);
        if (it == outcomes.end())
            it = outcomes.insert(key, outcomeFor(cells));
        const KeyOutcome &outcome = it.value();
        if (!outcome.matched)
            continue;
        if (outcome.written) {
            output.setCell(RowIndex(e), column, outcome.value);
            ++m_changed;
            ++columnChanged;
        }
        // The outcome is shared but the warning is not: each row with this key adds its own line,
        // up to the cap.
        if (using_ == Mode && outcome.candidates.size() > 1) {
            warn(QStringLiteral("%1 values occur %2 time(s) in column '%3' and could be used as "
                                "the mode value for row %4:\n%5\nJust '%6' was used as the "
                                "mode value")
                     .arg(outcome.candidates.size())
                     .arg(outcome.maxCount)
                     .arg(name)
                     .arg(e + 1)
                     .arg(candidateList(outcome.candidates), outcome.value));
        } else if (using_ != Mode && !outcome.written) {
            warn(QStringLiteral("No matches with numeric values in column '%1' to set %2 of row "
                                "%3 empty value")
                     .arg(name, methodWord(using_))
                     .arg(e + 1));
        }
    }
    // Reached only when the loop ran to its end; a stop returns earlier without this line. It
    // covers rows without a match as well as those whose matches held no number.
    if (columnChanged < empties) {
        warn(QStringLiteral("%1 empty value(s) not imputed in column '%2'")
                 .arg(empties - columnChanged)
                 .arg(name));
    }
}
