/*
 * Joins consecutive rows, or runs of consecutive cells, into single wider rows. The run first
 * checks the chosen mode, then hands the input to one of three helpers: a fixed number of rows,
 * runs split by a condition on cells, or runs of equal keys. Each helper has two paths to the same
 * result: columns in compact form are picked from by row number, other data is gathered cell by
 * cell and padded to the widest row. A helper that returns false has already put the final answer
 * in the result, so the closing steps (column references and summary) are skipped.
 */
#include "transforms/row/transformconcatrows.h"

#include "data/compareoperators.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/patterncheck.h"
#include "transform/sourceitem.h"
#include "transforms/row/conditionchecks.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{

const QString ModeName = QStringLiteral("Mode");
const QString RowsName = QStringLiteral("Rows");
const QString WhileUntilName = QStringLiteral("While_Or_Until");
const QString MatchesName = QStringLiteral("Matches");
const QString ValueName = QStringLiteral("Value");
const QString KeyColumnName = QStringLiteral("Key_Column");
const QString RepeatKeyName = QStringLiteral("Repeat_Key_Column");
const QString CaseSensitiveName = QStringLiteral("Case_Sensitive");
const QString ConcatValueName = QStringLiteral("Concat_Value");

// The values are positions in the choice lists built in createParameters() and are compared with
// selectionIndex() directly, so the order there and here must stay the same. The same holds for
// Place and the "New row value" choices.
enum Mode { Fixed = 0, Variable = 1, ByKey = 2 };
enum Place { Omit = 0, AddToEnd = 1, AddToStart = 2 };

// The position of a name in this list is used as the operator itself: concatVariable() passes
// selectionIndex() straight to isRegexOperator() and compareValues(). The list must therefore
// follow the order of the CompareOperator values, with no entry left out or sorted.
QStringList operatorChoices()
{
    QStringList choices;
    for (CompareOperator op : compareOperators(false))
        choices << compareOperatorName(op);
    return choices;
}

// Collects new rows of varying widths and pads them once, at the end, to the widest.
struct RowCollector {
    QList<QStringList> rows;
    int width = 0;

    void emitRow(QStringList cells)
    {
        width = std::max(width, int(cells.size()));
        rows.append(std::move(cells));
    }

    // The width has to be final before the first row is stored, so this is called once, after the
    // last emitRow(). The cells are moved out and width is not reset, so a collector serves one
    // result.
    void moveInto(Dataset &result)
    {
        result.setColumnCount(width);
        for (QStringList &cells : rows)
            result.appendRowOfSharedCells(std::move(cells), true);
        rows.clear();
    }
};

// Runs of consecutive rows joined into one row each, taken from compact columns: run i holds
// rows [starts[i], starts[i + 1]) (the last up to rows), and result column j * n + c holds
// row j of each run's column c (empty for a shorter run), as a selection of the input's
// column c, so that no text is copied. One map of rows is shared by the n columns of each j.
CompactColumns concatenatedRuns(const CompactColumns &columns, const std::vector<int> &starts,
                                int rows)
{
    const size_t runs = starts.size();
    int longest = 0;
    // A run ends where the next one starts, and the last at the row count: starts {0, 2, 5} with 6
    // rows give lengths 2, 3 and 1, so longest is 3.
    for (size_t i = 0; i < runs; ++i)
        longest = std::max(longest, (i + 1 < runs ? starts[i + 1] : rows) - starts[i]);
    CompactColumns result;
    result.reserve(longest * columns.size());
    for (int j = 0; j < longest; ++j) {
        LargeVector<int> taken(runs);
        for (size_t i = 0; i < runs; ++i) {
            const int end = i + 1 < runs ? starts[i + 1] : rows;
            // -1 selects an empty cell where a run has no row j. With starts {0, 2, 5} and 6 rows,
            // j = 1 takes rows {1, 3, -1} and j = 2 takes {-1, 4, -1}.
            taken[i] = starts[i] + j < end ? starts[i] + j : -1;
        }
        CompactColumn::Selector selector(std::move(taken));
        for (const std::shared_ptr<CompactColumn> &column : columns)
            result.append(selector.select(*column));
    }
    return result;
}

// A run of consecutive cells in row order (cell row * n + column of an input of n columns).
struct CellRun {
    qint64 from = 0;
    int count = 0;

    // Adds the cell at `at`, the next one after the run's (or the first of an empty run).
    void add(qint64 at)
    {
        // Only the first cell sets the start; later ones just raise the count. A skipped cell must
        // therefore close the run first, or the run would cover the wrong cells.
        if (count++ == 0)
            from = at;
    }
};

// The rows made of runs of cells, from compact columns: result column p holds cell p of each
// run (empty for a shorter run), as a selection of the input's columns joined end to end (cell
// (r, c) is row c * rows + r of the joined column), so that no text is copied.
CompactColumns cellRunColumns(const CompactColumns &columns, const std::vector<CellRun> &runs,
                              int rows)
{
    const qint64 n = columns.size();
    std::vector<const CompactColumn *> parts;
    for (const std::shared_ptr<CompactColumn> &column : columns)
        parts.push_back(column.get());
    const std::shared_ptr<CompactColumn> joined = CompactColumn::Joiner().join(parts);
    int longest = 0;
    for (const CellRun &run : runs)
        longest = std::max(longest, run.count);
    CompactColumns result;
    for (int p = 0; p < longest; ++p) {
        LargeVector<int> taken(runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            const qint64 at = runs[i].from + p;
            // Turns a number counted along rows into one counted down the joined columns. With n =
            // 3 and 4 rows, cell 7 is row 2, column 1, and becomes 1 * 4 + 2 = 6. The cast to int
            // holds because concatVariable() takes this path only when all cells can be numbered
            // in an int.
            taken[i] = p < runs[i].count ? int((at % n) * rows + at / n) : -1;
        }
        result.append(CompactColumn::Selector(std::move(taken)).select(*joined));
    }
    return result;
}

} // namespace

TransformConcatRows::TransformConcatRows()
    : Transform(TransformDescriptor(8, QStringLiteral("Concat_Rows"), QStringLiteral("Concat Rows"),
                                    CategoryRow)
                    .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
                    .failsOnGoneColumns({KeyColumnName})
                    .description(
                        QStringLiteral("Concatenate multiple consecutive rows into a single row."))
                    .keywords({"concatenates", "merges", "joins", "consecutive"}))
{
}

void TransformConcatRows::createParameters(const QList<SourceItem *> &upstream,
                                           bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    const QStringList operators = operatorChoices();
    addOption(new Parameter(T::Selection, ModeName, QStringLiteral("Mode"), QStringLiteral("Fixed"),
                            QStringList{"Fixed", "Variable", "By key"}),
              QStringLiteral("Choose how to concatenate rows:\nFixed: Concatenate a fixed number "
                             "of rows itno each new row.\nVariable: Concatenate rows according "
                             "to the values in each cell.\nBy key: Concatenate all consecutive "
                             "rows with the same key value.\nClick the ? button for details."),
              useUserDefaults);
    // The minimum is 2 because joining every single row would change nothing; concatFixed() still
    // copes with a smaller number by returning the input as it is.
    addOption(new Parameter(T::Int, RowsName, QStringLiteral("Create 1 row from every"), 2),
              QStringLiteral("How many rows to concatenate into 1 new row."), useUserDefaults,
              [](Parameter &option) {
                  option.setMinimumInt(2);
                  option.setMaximumInt(Parameter::DefaultMaximumInt);
              });
    // "Until" must stay first: concatVariable() reads index 0 as until and any other as while.
    addOption(new Parameter(T::Selection, WhileUntilName, QStringLiteral("Concatenate"),
                            QStringLiteral("Until"), QStringList{"Until", "While"}),
              QStringLiteral("Whether to keep concatenating values until or while a condition "
                             "is met."),
              useUserDefaults);
    addOption(new Parameter(T::Selection, MatchesName, QStringLiteral("Matches"),
                            operators.value(CompareEqual), operators),
              QStringLiteral("The comparison operator."), useUserDefaults);
    addOption(new Parameter(T::Text, ValueName, QStringLiteral("Value"), QString()),
              QStringLiteral("The value to match."), useUserDefaults);
    // value(0) gives a null item instead of reading past the list when there is no upstream item.
    addOption(new Parameter(T::SingleColumn, KeyColumnName, QStringLiteral("Key column"),
                            upstream.value(0)),
              QStringLiteral("Select the column to use as a key. Consecutive rows with the same "
                             "key value will be concatenated."),
              NotRemembered);
    addOption(new Parameter(T::Bool, RepeatKeyName, QStringLiteral("repeat key column"), true),
              QStringLiteral("Uncheck to keep only the first key column."), useUserDefaults);
    addOption(new Parameter(T::Bool, CaseSensitiveName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Check for case sensitive text matching."), useUserDefaults);
    addOption(new Parameter(T::Selection, ConcatValueName, QStringLiteral("New row value"),
                            QStringLiteral("Omit"),
                            QStringList{"Omit", "Add to row end", "Add to row start"}),
              QStringLiteral("What to do with the value that denotes a new row."), useUserDefaults);
}

QList<QPair<QString, bool>> TransformConcatRows::parameterStates() const
{
    const Parameter *mode = parameter(ModeName);
    if (!mode)
        return {};
    const int m = mode->selectionIndex();
    // Each option is enabled just in the modes whose helper reads it. Case sensitivity is the one
    // shared by two modes, for the cell condition and for the key comparison. An option newly read
    // by a helper needs its mode added here as well.
    return {{ModeName, true},
            {RowsName, m == Fixed},
            {WhileUntilName, m == Variable},
            {MatchesName, m == Variable},
            {ValueName, m == Variable},
            {KeyColumnName, m == ByKey},
            {RepeatKeyName, m == ByKey},
            {CaseSensitiveName, m == Variable || m == ByKey},
            {ConcatValueName, m == Variable}};
}

bool TransformConcatRows::emptyValueHasMeaning(const Parameter &option) const
{
    // An empty value is compared like any other under an operator that accepts one: rows
    // are split at empty cells.
    const Parameter *matches = parameter(MatchesName);
    return option.name() == ValueName && matches &&
           compareOperatorAllowsEmptyValue(matches->selectionIndex());
}

// Every `Rows` rows joined into one.
bool TransformConcatRows::concatFixed(const Dataset &data, Dataset &result, bool &failed)
{
    const int n = data.columnCount();
    const int rowCount = data.rowCount();
    const Parameter *rows = parameter(RowsName);
    if (!rows)
        return true;
    const int k = rows->intValue();
    // Nothing to join, so the input is passed on whole, header included.
    if (k <= 1) {
        result = data;
        return true;
    }
    // A group never holds more rows than the input has, so the width stays
    // n x min(k, R) however large k is.
    const int group = std::min(k, rowCount);
    // Multiplied in 64 bits so that the test below sees the true width: 1000 columns and groups of
    // 3,000,000 rows make 3,000,000,000, which no int column count can hold.
    const qint64 width = qint64(n) * group;
    if (width > std::numeric_limits<int>::max()) {
        failed = true;
        m_warnings.append(QStringLiteral("Too many columns (%1)").arg(intText(width, true)));
        result = Dataset();
        return false;
    }
    result.setColumnCount(int(width));
    const CompactColumns compact = data.compactColumns();
    if (!compact.isEmpty()) {
        // Every group_th row of each column: selections over the input's arenas.
        std::vector<int> starts;
        // execute() calls the helpers only for data with rows, so group is at least 1 and this
        // loop moves forward. With 5 rows and groups of 2 the starts are 0, 2 and 4, the last run
        // being one row short.
        for (int r = 0; r < rowCount; r += group)
            starts.push_back(r);
        // The first run always has group rows, so the columns made here are exactly the n * group
        // set as the width above.
        result.setCompactColumns(concatenatedRuns(compact, starts, rowCount), int(starts.size()));
    }
    // The loop steps by group and can jump over multiples of 1000, so a threshold is used instead
    // of a remainder: with groups of 7, progress is reported at rows 0, 1001 and 2002.
    qint64 nextReport = 0;
    // Skipped when the compact path has already filled the result. The 64-bit counter keeps r +
    // group from overflowing near the largest row count.
    for (qint64 r = 0; compact.isEmpty() && r < rowCount; r += group) {
        if (r >= nextReport) {
            if (progressStops(double(r) / rowCount)) {
                result = stopped(failed);
                return false;
            }
            nextReport = r + 1000;
        }
        QStringList cells;
        cells.reserve(int(width));
        const qint64 end = std::min<qint64>(r + group, rowCount);
        for (qint64 s = r; s < end; ++s)
            cells << data.row(RowIndex(int(s)));
        result.appendRowOfSharedCells(std::move(cells), true);
    }
    if (data.hasHeader()) {
        QStringList names;
        // One full set of names per joined row, so columns A and B in groups of 2 become A, B, A,
        // B.
        for (int i = 0; i < group; ++i)
            names << data.headerNames();
        result.setHeader(names);
    }
    return true;
}

// Runs of cells ended (or started) by a cell that meets the condition, joined into rows.
bool TransformConcatRows::concatVariable(const Dataset &data, Dataset &result, bool &failed)
{
    const int n = data.columnCount();
    const int rowCount = data.rowCount();
    QString error;
    const Parameter *whileUntil = parameter(WhileUntilName);
    const Parameter *matches = parameter(MatchesName);
    const Parameter *value = parameter(ValueName);
    const Parameter *caseSensitive = parameter(CaseSensitiveName);
    const Parameter *concatValue = parameter(ConcatValueName);
    if (!whileUntil || !matches || !value || !caseSensitive || !concatValue)
        return true;
    const int op = matches->selectionIndex();
    const bool cs = caseSensitive->boolValue();
    // The checks stop at the first failure, so error holds the message of that one option, and the
    // pattern below is not compiled over it.
    const bool valid = checkSelection(*whileUntil, &error) && checkSelection(*matches, &error) &&
                       checkSelection(*concatValue, &error);
    // Compiled only to reject a bad expression before any cell is tested; compareValues() is given
    // the operand's text, not this object.
    QRegularExpression pattern;
    if (!valid || (isRegexOperator(op) &&
                   !compileCheckedPattern(value->stringValue(),
                                          cs ? QRegularExpression::NoPatternOption
                                             : QRegularExpression::CaseInsensitiveOption,
                                          &pattern, &error))) {
        failed = true;
        m_warnings.append(error);
        result = Dataset();
        return false;
    }
    const bool until = whileUntil->selectionIndex() == 0;
    const int place = concatValue->selectionIndex();
    const QString operand = value->stringValue();
    const QList<ColumnIndex> columnList = data.allColumns();
    const QSet<ColumnIndex> all(columnList.cbegin(), columnList.cend());
    const QMap<ColumnIndex, QString> formats = detectDateColumns(data, all);
    // Indexed by column and empty where no date format was detected. The column's format is passed
    // for both the cell and the operand.
    QVector<QString> formatOf(n);
    for (auto it = formats.cbegin(); it != formats.cend(); ++it)
        formatOf[it.key().value()] = it.value();

    // Compact columns are read from their arenas and the result taken as selections
    // of them (while the cells can be numbered as one joined column).
    CompactColumns compact = data.compactColumns();
    // The joined column is addressed by int row numbers, so an input with more cells than that
    // gives up the compact form and takes the cell by cell path below.
    if (qint64(rowCount) * n > std::numeric_limits<int>::max())
        compact.clear();
    std::vector<CompactColumn::Reader> readers;
    for (const std::shared_ptr<CompactColumn> &column : qAsConst(compact))
        readers.emplace_back(*column);
    // The new rows are runs of consecutive cells in row order (cell row * n + column):
    // the first row whole, then each cell tested ends a run or joins it.
    std::vector<CellRun> runs;
    // The first row is taken whole and untested, and the loop starts at row 1, so a matching cell
    // in the first row never splits it.
    CellRun current{0, n};
    for (int r = 1; r < rowCount; ++r) {
        if (r % 1000 == 0 && progressStops(double(r) / rowCount)) {
            result = stopped(failed);
            return false;
        }
        for (int c = 0; c < n; ++c) {
            const qint64 at = qint64(r) * n + c;
            const QString cell = compact.isEmpty() ? data.cell(RowIndex(r), ColumnIndex(c))
                                                   : readers[size_t(c)].text(r).toString();
            const bool test = compareValues(op, cell, operand, formatOf.at(c), formatOf.at(c), cs);
            // The cell joins the run when the condition fails under "Until" or holds under
            // "While"; otherwise it marks a new row.
            if (test != until) {
                current.add(at);
                continue;
            }
            // The order of these steps decides where the marking cell goes: before the run is
            // closed it ends the old row, after it starts the new one, and with Omit it is
            // dropped. Rows (a, b), (x, c), (d, x) split until equal to x give [a, b], [c, d] with
            // Omit, [a, b, x], [c, d, x] with AddToEnd, and [a, b], [x, c, d], [x] with
            // AddToStart.
            if (place == AddToEnd)
                current.add(at);
            // Two marking cells in a row leave nothing between them under Omit, and no empty row
            // is made for that.
            if (current.count > 0) {
                runs.push_back(current);
                current = CellRun();
            }
            if (place == AddToStart)
                current.add(at);
        }
    }
    // The last run has no marking cell after it. It is empty when the data ended on a marking cell
    // that was omitted or added to the end.
    if (current.count > 0)
        runs.push_back(current);
    if (!compact.isEmpty()) {
        CompactColumns columns = cellRunColumns(compact, runs, rowCount);
        result.setColumnCount(columns.size());
        result.setCompactColumns(std::move(columns), int(runs.size()));
    } else {
        RowCollector collector;
        for (const CellRun &run : runs) {
            QStringList cells;
            cells.reserve(run.count);
            // The quotient and remainder by n give back the row and column of the cell number.
            for (qint64 at = run.from; at < run.from + run.count; ++at)
                cells << data.cell(RowIndex(int(at / n)), ColumnIndex(int(at % n)));
            collector.emitRow(std::move(cells));
        }
        collector.moveInto(result);
    }
    if (data.hasHeader()) {
        // The names are cut or padded with blanks to the width of the longest run, not repeated,
        // because cells at one place in different runs can come from different input columns.
        QStringList names = data.headerNames();
        while (names.size() > result.columnCount())
            names.removeLast();
        while (names.size() < result.columnCount())
            names << QString();
        result.setHeader(names);
    }
    return true;
}

// Runs of rows of equal keys joined into one.
bool TransformConcatRows::concatByKey(const Dataset &data, Dataset &result, bool &failed)
{
    const int n = data.columnCount();
    const int rowCount = data.rowCount();
    const Parameter *key = parameter(KeyColumnName);
    const Parameter *repeat = parameter(RepeatKeyName);
    const Parameter *caseSensitive = parameter(CaseSensitiveName);
    if (!key || !repeat || !caseSensitive)
        return true;
    const int number = key->columnNumber().value();
    // Without a usable key column the input is passed on unchanged and the run does not fail.
    if (number < 1 || number > n) {
        result = data;
        return true;
    }
    const int c = number - 1;
    const Qt::CaseSensitivity cs =
        caseSensitive->boolValue() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const CompactColumns compact = data.compactColumns();
    if (!compact.isEmpty()) {
        // The runs of equal keys found from the key column alone; the rows are
        // selections over the input's arenas.
        const QVector<QString> &keys = data.columnCells(ColumnIndex(c));
        std::vector<int> starts{0};
        for (int r = 1; r < rowCount; ++r) {
            if (r % 1000 == 0 && progressStops(double(r) / rowCount)) {
                result = stopped(failed);
                return false;
            }
            // Only neighbours are compared, so equal keys that lie apart stay in separate rows:
            // keys A, A, B, A give starts 0, 2 and 3. Unsorted input is thus not grouped as a
            // whole.
            if (QString::compare(keys.at(r - 1), keys.at(r), cs) != 0)
                starts.push_back(r);
        }
        CompactColumns columns = concatenatedRuns(compact, starts, rowCount);
        result.setColumnCount(columns.size());
        result.setCompactColumns(std::move(columns), int(starts.size()));
    }
    RowCollector collector;
    QStringList current;
    for (int r = 0; compact.isEmpty() && r < rowCount; ++r) {
        if (r % 1000 == 0 && progressStops(double(r) / rowCount)) {
            result = stopped(failed);
            return false;
        }
        const QStringList &cells = data.row(RowIndex(r));
        // Empty only at the first row, since a valid key column means each row has at least one
        // cell. The key is compared with the previous input row because current may already hold
        // several joined rows.
        if (current.isEmpty()) {
            current = cells;
        } else if (QString::compare(data.cell(RowIndex(r - 1), ColumnIndex(c)), cells.at(c), cs) ==
                   0) {
            current << cells;
        } else {
            collector.emitRow(std::move(current));
            current = cells;
        }
    }
    // A run is emitted when the next key differs, so the last one is still waiting here.
    if (!current.isEmpty())
        collector.emitRow(std::move(current));
    // Must not run after the compact path: the collector is then empty and would set the result's
    // width to 0.
    if (compact.isEmpty())
        collector.moveInto(result);
    if (data.hasHeader()) {
        QStringList names;
        // Whole rows were joined, so the width is a multiple of n and the repeated names end
        // exactly at it.
        while (names.size() < result.columnCount())
            names << data.headerNames();
        result.setHeader(names);
    }
    if (!repeat->boolValue()) {
        // Removes the repeated key columns from right to left, so that each removal leaves the
        // places still to be visited unmoved. With n = 3, c = 1 and 9 columns, p is 7, then 4, and
        // the first key column at 1 stays.
        for (int p = result.columnCount() - n + c; p > c; p -= n)
            result.removeColumn(ColumnIndex(p));
    }
    return true;
}

Dataset TransformConcatRows::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    // Anything but exactly one input item gives an empty dataset without marking the run as
    // failed.
    if (inputs.size() != 1 || !inputs.first())
        return Dataset();
    const Dataset &data = *inputs.first()->dataset();
    const Parameter *mode = parameter(ModeName);
    Dataset result;
    const int n = data.columnCount();
    const int rowCount = data.rowCount();
    // Input without rows is passed on as it is. The helpers rely on this, as they take the first
    // row for granted.
    if (!data.hasRows() || !mode) {
        result = data;
    } else {
        QString error;
        // A stored mode that is none of the choices fails here; otherwise it would fall into the
        // default branch and be run as "By key".
        if (!checkSelection(*mode, &error)) {
            failed = true;
            m_warnings.append(error);
            return Dataset();
        }
        switch (mode->selectionIndex()) {
        case Fixed:
            if (!concatFixed(data, result, failed))
                return result;
            break;
        case Variable:
            if (!concatVariable(data, result, failed))
                return result;
            break;
        default:
            if (!concatByKey(data, result, failed))
                return result;
            break;
        }
    }
    // The first n result columns hold the cells of each group's first row when whole rows are
    // joined, so they take over the input's references. Dropping repeated keys does not disturb
    // this, as the columns removed there all lie at n or beyond.
    for (int j = 0; j < n && j < result.columnCount(); ++j)
        result.setColumnRef(ColumnIndex(j), data.columnRef(ColumnIndex(j)));
    // Compares the outcome, not the options, so "By key" on data whose neighbouring keys all
    // differ can also report no changes.
    m_summary = result == data
                    ? QStringLiteral("No changes")
                    : QStringLiteral("%1 rows concatenated into %2")
                          .arg(intText(rowCount, true), intText(result.rowCount(), true));
    return result;
}
