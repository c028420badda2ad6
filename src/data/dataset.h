#pragma once

#include "data/columnref.h"
#include "data/compactcolumn.h"
#include "data/indexes.h"
#include "data/progresscallback.h"
#include "data/stringpool.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class ColumnNumbering;
class QMimeData;
class QTextStream;

// The in-memory table that every item of the graph produces: rows of text cells, an
// optional header, one ColumnRef per column, per-column pools of shared cell texts,
// drill-down links and Verify rule results. A value class over implicitly shared Qt
// containers: copies are cheap and share their data until one side writes.
//
// Cells are held by column: one vector of texts per column, each shared on its own, so that
// a copy whose one column changes (a column transform over its input) shares every other
// column with the original, and there is no object per row. Equal texts of a column share
// one character buffer through the column's pool, so a cell costs one pointer.
//
// A dataset straight from a reader holds compact columns instead (CompactColumn: each
// distinct text once in an arena, 32 bits per cell), which writers read directly. A caller
// that asks for one column's cells as QString objects (cell(), columnCells()) has that column's
// made, once, shared with every copy holding it; an edit of cells of one column (setCell(),
// setColumn(), setColumnCells()) makes or replaces that column alone, and adding, removing or
// moving columns keeps the others compact. Whole rows (row(), the row edits) turn every column
// into the vectors above.
//
// Invariants: every column holds rowCount() cells; the reference list holds one entry per
// column once a column operation has run; the reference index is rebuilt lazily.
class Dataset
{
public:
    // Process-wide copy of the setting "optimize_for": 0 pools equal cell texts, 1 ("Maximum
    // speed") stores every text as given. Set by the application.
    inline static int optimizeFor = 0;

    // An empty dataset: no columns, no rows, no header.
    Dataset() = default;
    Dataset(const Dataset &other) = default;
    Dataset(Dataset &&other) noexcept = default;
    Dataset &operator=(const Dataset &other) = default;
    Dataset &operator=(Dataset &&other) noexcept = default;
    ~Dataset() = default;

    // --- reading delimited text (delimitedtext.cpp) ---

    // Parses delimited text (double-quote quoting, doubled quotes, CR LF / LF / CR record
    // ends) from the start of stream to its end. The first skipRows records are parsed but
    // not stored; fields are trimmed and/or flattened (whitespaceToSpaces) as asked; with
    // ignoreEmptyRows all-empty records are dropped. Ragged records are padded to the widest.
    // No header, null references. Never fails: malformed quoting only changes the cutting.
    Dataset(QTextStream &stream, QChar delimiter, int skipRows = 0, bool trim = false,
            bool flattenWhitespace = false, bool ignoreEmptyRows = false);
    // Stores one parsed record (after trimming/flattening as asked; dropped when
    // ignoreEmptyRows and all empty), widening the dataset when the record is wider.
    void appendParsedRow(QStringList fields, bool trim, bool flattenWhitespace,
                         bool ignoreEmptyRows);

    // --- construction, pools and comparison (dataset.cpp) ---

    // Equal column counts, row counts, rows (case-sensitive) and columnNames(); header flag,
    // references, pools, links and rule results are not compared.
    bool operator==(const Dataset &other) const;
    bool operator!=(const Dataset &other) const { return !(*this == other); }
    // Back to the empty state: pools, columns, rows, header, references, links, rules.
    void clear();
    // Drops the per-column pools; cells keep their (shared) texts.
    void releaseStringPool();
    // Replaces text by its pooled form for the column (no-op when optimizeFor is 1).
    void internCell(ColumnIndex column, QString &text);
    // internCell for cell i with column i.
    void internRow(QStringList &cells);
    // The column's pooled text equal to the characters (a new text when optimizeFor is 1 or
    // the column has given up pooling); allocates nothing for a text already pooled.
    QString internedText(ColumnIndex column, QStringView text);
    // internedText() for a text whose TextTableBase::hashOf() is known.
    QString internedText(ColumnIndex column, QStringView text, uint hash)
    {
        if (optimizeFor == 1 || !column.isValid())
            return text.isEmpty() ? QString() : text.toString();
        const int c = column.value();
        if (c >= m_stringPools.size())
            m_stringPools.resize(c + 1);
        return m_stringPools[c].internViewAdaptive(text, hash);
    }
    // Interns text for the column and stores it. The indexes must address an existing cell.
    void setCell(RowIndex row, ColumnIndex column, const QString &text);
    // Rebuilds the reference index from the references (a later duplicate wins).
    void rebuildRefIndex() const;
    // Empties the drill-down links.
    void clearDrilldown();
    // True when column ca of a and cb of b hold equal texts row by row; false for null
    // datasets, different row counts or indexes outside the columns.
    static bool columnsEqual(const Dataset *a, ColumnIndex ca, const Dataset *b, ColumnIndex cb);
    // True when row ra of a and rb of b are equal; false for null datasets, different column
    // counts or rows that do not exist.
    static bool rowsEqual(const Dataset *a, RowIndex ra, const Dataset *b, RowIndex rb);
    // True when every cell is empty (also for an empty list).
    static bool isEmptyRow(const QStringList &cells);
    // isEmptyRow of an existing row.
    bool isEmptyRowAt(RowIndex row) const;
    // The per-column pools (for inspection; may be shorter than the column count).
    const QVector<StringPool> &stringPools() const { return m_stringPools; }

    // --- editing: rows (dataset_edit.cpp) ---

    // Appends a row. With fit it is cut or padded with empty texts to the column count.
    // Without fit a row of another width is dropped once the dataset has rows; the first row
    // of a dataset without columns sets the column count, and the first row of another
    // width on a dataset with columns is fitted, so that every row keeps one width.
    // Pass a temporary (or std::move) to spare a copy of the row when cells are pooled.
    void appendRow(QStringList cells, bool fit = true);
    // appendRow for a row made of other datasets' cells, taken unchanged: the cells are not
    // interned again, as they already share their characters with their source (and a
    // step's pools are dropped when it ends), which spares a pool lookup per cell.
    void appendRowOfSharedCells(QStringList cells, bool fit = true);
    // appendRowOfSharedCells(source.row(row), false) without the list: a row selected from
    // another dataset keeps sharing its texts. The row must exist.
    void appendRowOf(const Dataset &source, RowIndex row);
    // Inserts a row at the top; with fit as appendRow, without fit only a row of exactly
    // the column count is taken.
    void prependRow(QStringList cells, bool fit = true);
    // Appends the rows of other below these, fitted as appendRow fits a row: a dataset
    // without columns takes other's width, narrower rows get empty cells, wider ones are cut.
    // The cells are taken unchanged. Compact columns stay compact: each is joined with
    // other's column (CompactColumn::Joiner), no text copied and no cell made.
    void appendRows(const Dataset &other);
    // Appends rows whose cells were already interned with internCell() at their positions,
    // without interning again: the dataset first widens to `width` columns when narrower,
    // then every row is padded (or cut) to the column count once. For readers that collect
    // rows of varying widths and fit them at the end.
    void appendInternedRows(QList<QStringList> &&rows, int width);
    // Appends rows given by column, their cells already interned with internCell() at their
    // positions: each vector holds `rows` cells. The dataset first widens to the number of
    // vectors when narrower; columns beyond the vectors get empty cells.
    void appendInternedColumns(QVector<QVector<QString>> &&columns, int rows);
    // Interns the cells and replaces the row as given (no range or width check).
    void setRow(RowIndex row, QStringList cells);
    // Removes the row when it exists.
    void removeRow(RowIndex row);
    // Removes every row whose cells are all empty; returns how many.
    int removeEmptyRows();
    // Pads with empty rows or cuts from the end to n rows; nothing without columns.
    void setRowCount(int n);

    // --- editing: columns ---

    // Appends an empty column (null reference; empty header name when there is a header).
    void addColumn();
    // Inserts an empty column at 0..columnCount(); the name goes into the header names
    // when there is a header.
    void insertColumn(ColumnIndex at, const QString &name = QString());
    // Inserts an empty column at the front.
    void prependColumn();
    // Moves a column's cells and header name; references and pools stay in place.
    void moveColumn(ColumnIndex from, ColumnIndex to);
    // Removes an existing column; removing the last one clears the dataset.
    void removeColumn(ColumnIndex column);
    // Removes every column without a non-empty cell; returns how many.
    int removeEmptyColumns();
    // Widens or narrows to n columns (new header names are "0-based position"); 0 clears.
    void setColumnCount(int n);
    // Sets both counts; 0 columns clears.
    void resize(int rows, int columns);
    // Stores values[i] (interned) in cell (i, column) for every row; values must cover
    // every row.
    void setColumn(ColumnIndex column, const QStringList &values);

    // --- editing: header ---

    // Interns and stores the header names; the header flag is set when the list is not
    // empty and cleared when it is.
    void setHeader(const QStringList &names);
    // Moves the first row into the header (on) or the header into a first row (off, fitted
    // to the column count).
    void setHasHeader(bool on);
    // Names one column and sets the header flag.
    void setColumnName(ColumnIndex column, const QString &name);

    // --- editing: references and drill-down links ---

    // Replaces the reference of an existing column; marks the index stale in any case.
    void setColumnRef(ColumnIndex column, const ColumnRef &ref);
    // Replaces the whole reference list; marks the index stale.
    void setColumnRefs(const QList<ColumnRef> &refs);
    // Stamps (itemId, 1), (itemId, 2) ... on the null references, in order.
    void assignColumnRefs(int itemId);
    // Makes every repeated reference (and every null after the first) null.
    void clearDuplicateColumnRefs();
    // Adds a link from cell (row, column) to a source row; column -1 links the whole row.
    void addDrilldownRow(RowIndex row, ColumnIndex column, RowIndex sourceRow);
    // addDrilldownRow for every source row, in order.
    void addDrilldownRows(RowIndex row, ColumnIndex column, const QList<RowIndex> &sourceRows);

    // --- lookups: names and variables (dataset_lookup.cpp) ---

    // Every ColumnIndex 0 .. columnCount() - 1.
    QList<ColumnIndex> allColumns() const;
    // Every RowIndex 0 .. rowCount() - 1.
    QList<RowIndex> allRows() const;
    // True when the dataset has a header.
    bool hasHeader() const { return m_hasHeader; }
    // The stored header name, or the 1-based number when there is none or it is empty.
    QString columnName(ColumnIndex column) const;
    // The column names in order (with a header: one per stored name).
    QStringList columnNames() const;
    // The stored header names as they are.
    const QStringList &headerNames() const { return m_headerNames; }
    // True when some column name contains text (true for "").
    bool headerContains(const QString &text, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // The first column whose name equals text; invalid when none.
    ColumnIndex columnIndexForName(const QString &text) const;
    // Variable name -> column: trimmed names first (first column wins), then the 1-based
    // numbers not already taken.
    QHash<QString, ColumnIndex> columnIndexByName() const;
    // "$(name)" with the trimmed name.
    static QString columnVariable(const QString &name);
    // "$(n)" with the 1-based column number.
    static QString columnNumberVariable(ColumnIndex column);
    // The template with every "$(key)" of the map replaced by the row's cell, in one
    // left-to-right pass (longest key first at each place); inserted text is not scanned
    // again. Variables of unknown keys or of columns the row lacks stay as they are. With
    // escapeForRegex each inserted cell is escaped for use inside a regular expression.
    QString substituteColumnVariables(const QHash<QString, ColumnIndex> &map, RowIndex row,
                                      const QString &text, bool escapeForRegex = false) const;

    // --- lookups: references ---

    // The column's reference; null for an index outside the columns.
    ColumnRef columnRef(ColumnIndex column) const;
    // A copy of the reference list.
    QList<ColumnRef> columnRefs() const { return m_columnRefs; }
    // The column bearing ref (the last one when several do); invalid for null or unknown.
    ColumnIndex columnIndexForRef(const ColumnRef &ref) const;

    // --- lookups: searches (an empty text is found everywhere) ---

    bool contains(const QString &text, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    bool columnContains(ColumnIndex column, const QString &text,
                        Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    bool rowContains(RowIndex row, const QString &text,
                     Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

    // --- lookups: values and access (no range checks unless stated) ---

    int columnCount() const { return m_columnCount; }
    int rowCount() const { return m_rowCount; }
    bool hasColumns() const { return m_columnCount > 0; }
    bool hasNoColumns() const { return m_columnCount == 0; }
    bool hasRows() const { return m_rowCount > 0; }
    bool hasNoRows() const { return m_rowCount == 0; }
    // The last row; invalid without rows.
    RowIndex lastRow() const { return RowIndex(m_rowCount - 1); }
    // The last column; invalid without columns.
    ColumnIndex lastColumn() const { return ColumnIndex(m_columnCount - 1); }
    // The row's cells, gathered from the columns into a new list (the texts are shared).
    // Loops over many rows read cell() or columnCells() instead.
    QStringList row(RowIndex row) const;
    // A hint for loops over many rows, without effect on results: asks the processor to fetch
    // the row's cell texts into the cache ahead of their use (texts live scattered in memory,
    // and waiting for each one dominates simple passes). The row must exist.
    void prefetchRowCells(RowIndex row) const;
    const QString &cell(RowIndex row, ColumnIndex column) const
    {
        return columnCells(column).at(row.value());
    }
    // One column's cells, top to bottom (rowCount() texts). The column must exist. Of a
    // dataset holding compact columns, only this column's cells are made.
    const QVector<QString> &columnCells(ColumnIndex column) const
    {
        if (Q_UNLIKELY(m_cells.hasCompact.load(std::memory_order_acquire)))
            return m_cells.compact.at(column.value())->cells();
        return m_cells.columns.at(column.value());
    }
    // Takes compact columns (each of `rows` cells) as the cells of a dataset without rows:
    // one without columns gets as many columns as given, one with as many columns keeps its
    // references and header.
    void setCompactColumns(CompactColumns columns, int rows);
    // The compact columns while the dataset holds its cells that way (empty otherwise; a
    // column whose cells were asked for has them made): for writers and gatherers that read
    // the arenas. The copies keep the columns alive while they are read.
    CompactColumns compactColumns() const;
    // The column as a CompactColumn, for readers of the arenas (CompactColumn::Reader,
    // selections): the one held while the dataset holds compact columns, else one sharing
    // the column's cells.
    std::shared_ptr<const CompactColumn> compactColumn(ColumnIndex column) const;
    // The column's distinct texts numbered in order of first appearance, with their typed
    // values read once (ColumnNumbering). A compact column keeps its numbering: built once
    // from its arenas without making its cells, and shared by every dataset holding the
    // column. A column of cells, which can be edited, is numbered afresh at each call. The
    // column must exist. progress is told as by DistinctTexts::build; when it asks to stop
    // the result is null.
    std::shared_ptr<const ColumnNumbering>
    columnNumbering(ColumnIndex column, const std::function<bool(int rowsRead)> &progress = {},
                    int interval = 4096) const;
    // True when columnNumbering() of the column is kept with it rather than made per call.
    bool keepsColumnNumbering(ColumnIndex column) const;
    // The column's kept numbering when one was built already (null otherwise): for reading
    // texts of rows without making the cells of a compact column.
    std::shared_ptr<const ColumnNumbering> keptColumnNumbering(ColumnIndex column) const;
    // The compact column holding the column's cells (also once its cells are made, until an
    // edit); null for a column of cells.
    std::shared_ptr<const CompactColumn> compactColumnOf(ColumnIndex column) const;
    // Replaces an existing column's cells whole: cells must hold rowCount() texts. The texts
    // are stored as given, not pooled: pass texts that share their characters with pooled
    // ones (another dataset's cells, internedText()) or that need no sharing.
    void setColumnCells(ColumnIndex column, QVector<QString> cells);
    // Replaces an existing column's cells whole with a column of rowCount() rows built from
    // the arenas (a selection, texts rewritten into segments of their own): a dataset holding
    // compact columns keeps it so; one of cells takes its cells.
    void setCompactColumn(ColumnIndex column, std::shared_ptr<CompactColumn> compact);
    // The column's cell in every row.
    QStringList columnValues(ColumnIndex column) const;
    // The row's cells of the listed columns, in list order.
    QStringList cellsOf(RowIndex row, const QList<ColumnIndex> &columns) const;
    // One "( a, b, … )" example per column from the first n rows, cells elided to maxLength.
    QStringList columnExamples(int n, int maxLength) const;
    // The columns without a non-empty cell, highest index first.
    QList<ColumnIndex> emptyColumns() const;
    // Steps to the next cell in row-major order; false (unchanged) at the end.
    bool nextCell(RowIndex &row, ColumnIndex &column) const;
    // Steps to the previous cell; false (unchanged) at the start.
    bool previousCell(RowIndex &row, ColumnIndex &column) const;
    // The source rows linked to the whole row and (unless column is -1) to the cell, sorted.
    QList<RowIndex> drilldownRows(RowIndex row, ColumnIndex column) const;

    // --- sorting and value comparison (dataset_sort.cpp) ---

    // Empties the process-wide caches of parsed dates and numbers of the value comparison.
    static void clearValueCaches();
    // Sorts the rows in place by keys, signed 1-based column numbers (negative: descending),
    // applied in order. With intelligent, each key column is first classed as a date column
    // (a format of dateFormats reads its first 50 non-empty cells), a numeric column or text;
    // in a typed column empty cells sort before values, values before unreadable texts.
    // Texts compare through the default locale's collator (localeAware) or by character code,
    // with caseSensitive. The sort is stable. With addRank the ranks (rankType: RankType)
    // go into the last column, ranked separately per text of column rankBy (1-based, 0: one
    // group). report (may be null) receives one "Column '%1' sorted %2 as %3" line per key.
    // Keys naming no column are ignored. progress hears of the sort's progress inside its
    // loops and comparisons; when it asks to stop, the rows stay as they were and the result
    // is false (true otherwise).
    bool sort(const QList<int> &keys, const QStringList &dateFormats, bool addRank = false,
              int rankType = 0, int rankBy = 0, bool localeAware = false, bool caseSensitive = true,
              bool intelligent = true, QString *report = nullptr,
              const ProgressCallback &progress = {});

    // --- text and clipboard export (dataset_export.cpp) ---

    // The whole dataset as text, lines joined with CR LF (none after the last). format is a
    // CopyDataAs code: 1 tab-delimited without quotes, 2 cells run together, anything else
    // comma-delimited with quotes as needed. The header line comes first when there is one.
    QString toText(int format) const;
    // A minimal UTF-8 HTML document with one table (header names in th cells); cell texts
    // and names are HTML-escaped.
    QString toHtml() const;
    // New clipboard data: text toText(format), HTML toHtml() and "text/csv" toText(0) in
    // UTF-8. The caller owns the result.
    QMimeData *toMimeData(int format) const;

    // --- type tests and statistics (dataset_stats.cpp) ---

    // Column type tests over a sample from the top of the column (empty cells skipped; true
    // only when at least one value passed and none failed). The column must exist.
    // "true"/"false" in any case, first 100 rows; a cell of spaces fails.
    bool isBooleanColumn(ColumnIndex column) const;
    // JSON number grammar (trimmed), first 100 rows.
    bool isJsonNumberColumn(ColumnIndex column) const;
    // Numbers in the default locale (trimmed), first sampleSize rows; "nan" is tolerated.
    bool isNumericColumn(ColumnIndex column, bool removeCurrency = true,
                         int sampleSize = 100) const;
    // Times "h:m:s" or "h:m", first 100 rows; a cell of spaces fails.
    bool isTimeColumn(ColumnIndex column) const;
    // True when some cell of the column, in every row and not a sample, is a number code
    // (isNumberCode with maxSignificantDigits): a text a number would not give back.
    bool holdsNumberCodes(ColumnIndex column, int maxSignificantDigits = 0) const;
    // No space, full stop or comma in the first 50 cells, and not a date column.
    bool isKeyCandidateColumn(ColumnIndex column, const QStringList &dateFormats) const;
    // True when one of dateFormats reads all of the first sampleSize non-empty cells. The
    // format reading the most (the first on ties) goes to format, also when the result is
    // false; format is untouched when the sample is empty.
    bool guessDateFormat(ColumnIndex column, const QStringList &dateFormats,
                         QString *format = nullptr, int sampleSize = 50) const;
    // GuessedColumnType: 1 numeric, 2 boolean, 4 time, 3 date (format to dateFormat), else 0.
    int guessColumnType(ColumnIndex column, const QStringList &dateFormats,
                        QString *dateFormat = nullptr, bool removeCurrency = true) const;
    // The first numeric columns in column order; stops once maxCount are found.
    QList<ColumnIndex> numericColumns(int maxCount, bool removeCurrency = true) const;

    // Summary of one column over rows (in list order; rows outside the dataset are skipped):
    // counts, lengths, ranges, a frequency table of at most maxFrequencies entries (0: none),
    // the most frequent text, date and numeric statistics and up to exampleCap example rows
    // per metric (< 0: all).
    struct ColumnStatistics columnStatistics(ColumnIndex column, const QList<RowIndex> &rows,
                                             int maxFrequencies, bool mostFrequentFirst,
                                             bool withMostFrequentText, bool includeDates,
                                             bool includeStatistics, const QStringList &dateFormats,
                                             int exampleCap) const;

    // At most maxPairs promising key-column pairs (column of a, column of b) among the key
    // candidate columns: equal names, contained names and "id " names first (when both have
    // a header), then the rest in column order.
    static QSet<QPair<ColumnIndex, ColumnIndex>>
    keyColumnCandidates(const Dataset &a, const Dataset &b, int maxPairs,
                        const QStringList &dateFormats);

    // Character classes of every cell of rows (in list order; rows outside are skipped), with
    // up to 3 example rows per column and class.
    class CharacterStatistics characterStatistics(const QList<RowIndex> &rows) const;

    // --- Verify rule results (dataset_rules.cpp) ---
    // Results are severities: 0 information, 1 warning, 2 error; 3 means none and is never
    // stored (recording ignores results outside 0..2). Rows and columns of -1 stand for a
    // whole column or a whole row.

    // Names rules in ruleFailText: (code, withColon) -> name. The application installs the
    // Verify catalogue's verifyColumnRuleName / verifyDatasetRuleName; without them a rule
    // is named "Column rule %1" / "Dataset rule %1" by its code.
    using RuleNameFunction = QString (*)(int code, bool withColon);
    inline static RuleNameFunction columnRuleNameFunction = nullptr;
    inline static RuleNameFunction datasetRuleNameFunction = nullptr;

    // Keeps the higher of the stored and the given result for the key (row, column).
    void raiseRuleResult(int row, int column, int result);
    // A cell failed a column rule: raises the cell, its row and its column, counts the fail.
    void recordCellRuleFail(RowIndex row, ColumnIndex column, int rule, int result);
    // A whole column failed a column rule: raises only the column.
    void recordColumnRuleFail(ColumnIndex column, int rule, int result);
    // A dataset rule failed at a column.
    void recordColumnDatasetRuleFail(ColumnIndex column, int rule, int result);
    // A dataset rule failed at a row.
    void recordRowDatasetRuleFail(RowIndex row, int rule, int result);
    // Empties every rule result and count.
    void clearRuleResults();
    // Keeps the rows whose flag is set (in order) and drops the others in one pass; rule
    // results recorded on kept rows move with them, those of dropped rows go. Rows beyond
    // the flags are kept. Returns how many rows were dropped.
    int keepRows(const QVector<bool> &keep);
    // True when any result is recorded.
    bool hasRuleResults() const;
    // The highest result for a cell, a row (column -1) or a column (row -1); 3 when none.
    int ruleStatus(RowIndex row, ColumnIndex column) const;
    // The tool tip listing the failed rules of a cell, a row (column -1) or a column (row
    // -1), one per line, elided to maxLength with "…"; empty when nothing failed there.
    QString ruleFailText(RowIndex row, ColumnIndex column, int maxLength) const;

private:
    // The width rules of appendRow: fits the row, or false when it is to be dropped.
    bool fitForAppend(QStringList &row, bool fit);
    // Stores a fitted row (columnCount() cells) below the last.
    void pushRow(QStringList &&cells);
    // Stores a fitted row at the end (or the top) of compact columns: each column is joined
    // with a one-row column of its text, sharing the rest. A column whose cells are made, or
    // that many joins have cut into many pieces, gets its cells made and the text added.
    void joinCompactRow(QStringList &&cells, bool atTop);
    // Keeps only the rows listed, in list order (each an existing row).
    void selectRows(const std::vector<int> &rows);

    // The cells: one vector of rowCount() texts per column, or compact columns until cells
    // are asked for. Copying a store whose compact columns another thread may be turning into
    // vectors right then waits for it.
    struct CellStore {
        QVector<QVector<QString>> columns;
        CompactColumns compact;
        std::atomic<bool> hasCompact{false};

        CellStore() = default;
        CellStore(const CellStore &other) { *this = other; }
        CellStore(CellStore &&other) noexcept { *this = std::move(other); }
        CellStore &operator=(const CellStore &other);
        CellStore &operator=(CellStore &&other) noexcept;
    };
    // The cell vectors, made from the compact columns first when needed.
    const QVector<QVector<QString>> &cellColumns() const
    {
        if (Q_UNLIKELY(m_cells.hasCompact.load(std::memory_order_acquire)))
            makeCellColumns();
        return m_cells.columns;
    }
    // cellColumns() for editing; the compact columns go.
    QVector<QVector<QString>> &editColumns()
    {
        cellColumns();
        if (!m_cells.compact.isEmpty())
            m_cells.compact.clear();
        return m_cells.columns;
    }
    void makeCellColumns() const;
    // The cells of one column for editing. Of a dataset holding compact columns only this
    // column's cells are made (a copy of its own when other datasets share the column); the
    // other columns stay compact and shared.
    QVector<QString> &editColumn(ColumnIndex column);
    int m_columnCount = 0;
    int m_rowCount = 0;
    mutable CellStore m_cells;
    bool m_hasHeader = false;
    QStringList m_headerNames;
    QList<ColumnRef> m_columnRefs;
    // A cache of m_columnRefs; const lookups rebuild it.
    mutable QHash<ColumnRef, ColumnIndex> m_refIndex;
    mutable bool m_refIndexStale = false;
    QVector<StringPool> m_stringPools;
    QMultiHash<QPair<int, int>, int> m_drilldownRows;
    QHash<QPair<int, int>, int> m_worstRuleResult;
    QHash<int, QHash<int, int>> m_datasetRuleFailsByRow;
    QHash<int, QHash<int, int>> m_datasetRuleFailsByColumn;
    QHash<int, QHash<int, int>> m_columnRuleFailsByRow;
    QHash<int, QHash<int, int>> m_columnRuleFailsByColumn;
    QMultiHash<QPair<int, int>, int> m_cellRuleFails;

    // --- private members of the parts above (add below, marked by file) ---
};
