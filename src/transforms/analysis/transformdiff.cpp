/*
 * Compares two datasets and writes one output row per difference. Column differences are found
 * first, by position; then the rows are matched either by number or by the text of a key column,
 * and the cells of matched rows are compared. All difference rows go through one DiffWriter, whose
 * stopped flag ends the loops once the maximum is reached. The helpers that walk rows return false
 * for one reason only, a stop by the user, and execute then gives up the partial table. In a keyed
 * run the rows are grouped, the keys optionally sorted, and the groups paired, in that order.
 */
#include "transforms/analysis/transformdiff.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/keycolumns.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QVector>

#include <algorithm>

namespace
{

const QString ByName = QStringLiteral("By");
const QString TopKeyName = QStringLiteral("Top_Key_Column");
const QString BottomKeyName = QStringLiteral("Bottom_Key_Column");
const QString SortByKeyName = QStringLiteral("Sort_by_Key");
const QString CaseSensitiveName = QStringLiteral("Case_Sensitive");
const QString MaxDiffsName = QStringLiteral("Max_Diffs");

// The position in the option's list decides the mode: index 1 is tested for keyed comparison, so
// these two have to stay in this order where the option is created.
const QString ByRows = QStringLiteral("Row numbers");
const QString ByKeys = QStringLiteral("Key columns");
const QString NotApplicable = QStringLiteral("N/A");
const QChar Ellipsis(0x2026);

// One key classified once for sorting: empty, number, date, then other text.
struct SortKey {
    // 0 is empty, 1 a number, 2 a date and 3 other text; the numbers themselves give the order of
    // the groups.
    int kind = 0;
    // The number itself or the Julian day of a date; not looked at for the other kinds.
    double value = 0;
    QString text;
};

bool sortKeyLess(const SortKey &a, const SortKey &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    // Equal values fall through to the text, so "1" and "1.0" still have a fixed order. Across
    // kinds the values are never compared, as a Julian day and a plain number have no common
    // scale.
    if ((a.kind == 1 || a.kind == 2) && a.value != b.value)
        return a.value < b.value;
    return a.text < b.text;
}

// The cells of a dataset's columns as they are compared: read from the arenas of compact
// columns, so that comparing makes no cell, or from the cells.
class ColumnTexts
{
public:
    explicit ColumnTexts(const Dataset &data) : m_compact(data.compactColumns())
    {
        for (int c = 0; c < data.columnCount(); ++c) {
            // The choice holds for the whole dataset: if there are compact columns at all, there
            // has to be one for each column index.
            if (m_compact.isEmpty()) {
                const QVector<QString> &cells = data.columnCells(ColumnIndex(c));
                // The address of the cell data serves as identity. Qt containers share their data
                // until one copy is changed, so equal addresses mean the same cells.
                m_identities.push_back(cells.constData());
                m_readers.emplace_back(cells);
            } else {
                m_identities.push_back(m_compact.at(c).get());
                m_readers.emplace_back(*m_compact.at(c));
            }
        }
    }

    // The text of a cell; valid until the next read of the column.
    CompactText text(int row, int column) { return m_readers[size_t(column)].text(row); }
    QString string(int row, int column) { return text(row, column).toString(); }
    // True when the column holds the very cells of the other's column (the same column
    // shared, or the same data twice): rows of one index are then equal.
    bool sharesColumn(int column, const ColumnTexts &other) const
    {
        // Different addresses prove nothing about the contents; the callers then compare cell by
        // cell.
        return m_identities[size_t(column)] == other.m_identities[size_t(column)];
    }

private:
    // Declared first because members are initialised in order of declaration and the constructor
    // body reads it to fill the other two.
    CompactColumns m_compact;
    // Runs parallel to m_readers, with one entry per column in column order.
    std::vector<const void *> m_identities;
    std::vector<CompactColumn::Reader> m_readers;
};

// Appends difference rows until the maximum is reached.
class DiffWriter
{
public:
    // keyed has to agree with the header set on the output: rows get a seventh cell exactly when
    // there is a "Key" column. The writer keeps a reference, so the output dataset has to outlive
    // it.
    DiffWriter(Dataset &out, qint64 maximum, bool keyed)
        : m_out(out), m_maximum(maximum), m_keyed(keyed)
    {
    }

    bool stopped() const { return m_stopped; }
    qint64 count() const { return m_count; }

    void add(const QString &change, const QString &column, const QString &topRow,
             const QString &bottomRow, const QString &topValue, const QString &bottomValue,
             const QString &key = NotApplicable)
    {
        // Callers may add without checking first; past the maximum the call does nothing.
        if (m_stopped)
            return;
        QStringList row{change, column, topRow, bottomRow, topValue, bottomValue};
        // In a keyed run, differences that belong to no key, such as column changes, show "N/A"
        // here.
        if (m_keyed)
            row << key;
        m_out.appendRow(std::move(row));
        ++m_count;
        // With a maximum of 3 the third call writes its row and sets the flag, and a fourth writes
        // nothing.
        if (m_count >= m_maximum)
            m_stopped = true;
    }

private:
    Dataset &m_out;
    qint64 m_maximum;
    bool m_keyed;
    qint64 m_count = 0;
    bool m_stopped = false;
};

QString number(qint64 n)
{
    return QString::number(n);
}

// Reports the columns present on one side only, then the columns renamed.
void diffColumnChanges(const Dataset &top, const Dataset &bottom, DiffWriter &diffs)
{
    const int topColumns = top.columnCount();
    const int bottomColumns = bottom.columnCount();
    const int commonColumns = qMin(topColumns, bottomColumns);
    // Only the wider side has columns from here on, so one loop covers both cases. With equal
    // widths it does not run.
    for (int c = commonColumns; c < qMax(topColumns, bottomColumns) && !diffs.stopped(); ++c) {
        if (c >= topColumns) {
            diffs.add(QStringLiteral("Column in bottom only"), number(c + 1), NotApplicable,
                      NotApplicable, NotApplicable, bottom.columnName(ColumnIndex(c)));
        } else {
            diffs.add(QStringLiteral("Column in top only"), number(c + 1), NotApplicable,
                      NotApplicable, top.columnName(ColumnIndex(c)), NotApplicable);
        }
    }
    for (int c = 0; c < commonColumns && !diffs.stopped(); ++c) {
        const QString topName = top.columnName(ColumnIndex(c));
        const QString bottomName = bottom.columnName(ColumnIndex(c));
        if (topName != bottomName) {
            diffs.add(QStringLiteral("Column renamed"), number(c + 1), NotApplicable, NotApplicable,
                      topName, bottomName);
        }
    }
}

// Compares rows of the same number; returns false when the user stops the run.
template <typename Stops>
bool diffByRowNumbers(int topRows, int bottomRows, int commonColumns, ColumnTexts &topTexts,
                      ColumnTexts &bottomTexts, DiffWriter &diffs, Stops progressStops)
{
    const int commonRows = qMin(topRows, bottomRows);
    const int allRows = qMax(topRows, bottomRows);
    for (int r = 0; r < commonRows && !diffs.stopped(); ++r) {
        // allRows is at least 1 inside either loop, so the division holds. Both loops measure
        // against it, so the fraction runs on from one to the other.
        if (r % 1000 == 0 && progressStops(double(r) / allRows))
            return false;
        for (int c = 0; c < commonColumns && !diffs.stopped(); ++c) {
            // Allowed because both sides read the same row index here; equal storage then means
            // equal text without reading it.
            if (topTexts.sharesColumn(c, bottomTexts))
                continue;
            // A text lasts only until the next read of its column. The two come from separate
            // ColumnTexts objects, so the second read does not invalidate the first.
            const CompactText t = topTexts.text(r, c);
            const CompactText b = bottomTexts.text(r, c);
            if (!CompactColumn::sameText(t, b)) {
                diffs.add(QStringLiteral("Value change"), number(c + 1), number(r + 1),
                          number(r + 1), t.toString(), b.toString());
            }
        }
    }
    // The rows of the longer side that have no partner. The first column's text followed by an
    // ellipsis stands for the whole row.
    for (int r = commonRows; r < allRows && !diffs.stopped(); ++r) {
        if (r % 1000 == 0 && progressStops(double(r) / allRows))
            return false;
        if (r >= topRows) {
            diffs.add(QStringLiteral("Row in bottom only"), NotApplicable, NotApplicable,
                      number(r + 1), QString(), bottomTexts.string(r, 0) + Ellipsis);
        } else {
            diffs.add(QStringLiteral("Row in top only"), NotApplicable, number(r + 1),
                      NotApplicable, topTexts.string(r, 0) + Ellipsis, QString());
        }
    }
    return true;
}

// Rows per key on each side, in row order; keys in order of first occurrence.
struct DiffKeyedRows {
    // The lists hold row indexes from 0; 1 is added only when they are written out.
    QHash<QString, QVector<int>> topByKey;
    QHash<QString, QVector<int>> bottomByKey;
    QStringList keys;
};

// Groups the rows of both sides by key; returns false when the user stops the run.
template <typename Stops>
bool diffGroupRowsByKey(const Dataset &top, ColumnIndex topColumn, const Dataset &bottom,
                        ColumnIndex bottomColumn, bool matchCase, DiffKeyedRows &rows,
                        Stops progressStops)
{
    QHash<QString, QVector<int>> &topByKey = rows.topByKey;
    QHash<QString, QVector<int>> &bottomByKey = rows.bottomByKey;
    QStringList &keys = rows.keys;
    const int topRows = top.rowCount();
    const int bottomRows = bottom.rowCount();
    const qint64 total = qint64(topRows) + bottomRows;
    for (int r = 0; r < topRows; ++r) {
        // Grouping takes the first half of the progress range and the pairing of rows the second.
        if (r % 1000 == 0 && progressStops(0.5 * r / total))
            return false;
        QString key = top.cell(RowIndex(r), topColumn);
        // The folded text becomes the key itself, so the "Key" column shows it in lower case when
        // case is ignored.
        if (!matchCase)
            key = key.toLower();
        auto it = topByKey.find(key);
        if (it == topByKey.end()) {
            keys << key;
            it = topByKey.insert(key, {});
        }
        it->append(r);
    }
    for (int r = 0; r < bottomRows; ++r) {
        if (r % 1000 == 0 && progressStops(0.5 * (topRows + r) / total))
            return false;
        QString key = bottom.cell(RowIndex(r), bottomColumn);
        if (!matchCase)
            key = key.toLower();
        auto it = bottomByKey.find(key);
        if (it == bottomByKey.end()) {
            // Keys already listed from the top side must not be listed twice, or their rows would
            // be compared and reported again.
            if (!topByKey.contains(key))
                keys << key;
            it = bottomByKey.insert(key, {});
        }
        it->append(r);
    }
    return true;
}

// Sorts the keys in ascending order. Each key is classified once (empty, number, date, text)
// so that the order is a strict weak ordering whatever the mix: numbers by value, then dates,
// then text. Dates are recognised in the formats the top key column is guessed to use.
void diffSortKeys(QStringList &keys, const QStringList &formats, const Dataset &top,
                  ColumnIndex topColumn)
{
    QString dateFormat;
    // Without formats, or when no format is guessed, keys that look like dates are sorted as text.
    // The one guessed format is used for the keys of both sides.
    const bool dates = !formats.isEmpty() && top.guessDateFormat(topColumn, formats, &dateFormat);
    QVector<SortKey> sortKeys;
    sortKeys.reserve(keys.size());
    for (const QString &key : qAsConst(keys)) {
        SortKey sortKey;
        sortKey.text = key;
        bool ok = false;
        if (key.isEmpty()) {
            // The comma operator stores the parsed value first and then tests ok, so the
            // conversion runs once and only for keys that are not empty.
            sortKey.kind = 0;
        } else if (sortKey.value = textToDouble(key, false, false, &ok), ok) {
            sortKey.kind = 1;
        } else {
            const QDate date = dates ? textToDate(key, dateFormat) : QDate();
            if (date.isValid()) {
                sortKey.kind = 2;
                // Overwrites whatever the failed number conversion left. Julian days count single
                // days, so comparing them puts dates in calendar order.
                sortKey.value = double(date.toJulianDay());
            } else {
                sortKey.kind = 3;
            }
        }
        sortKeys.append(sortKey);
    }
    // The keys "10", "pear", "2" and an empty one come out as the empty one, "2", "10", "pear".
    std::stable_sort(sortKeys.begin(), sortKeys.end(), sortKeyLess);
    keys.clear();
    for (const SortKey &sortKey : qAsConst(sortKeys))
        keys << sortKey.text;
}

// Pairs the rows of each key in order and compares them; returns false when the user stops
// the run.
template <typename Stops>
bool diffKeyedPairs(const DiffKeyedRows &rows, qint64 total, int commonColumns,
                    ColumnTexts &topTexts, ColumnTexts &bottomTexts, DiffWriter &diffs,
                    Stops progressStops)
{
    const QVector<int> none;
    qint64 paired = 0;
    for (const QString &key : qAsConst(rows.keys)) {
        if (diffs.stopped())
            break;
        const QVector<int> topList = rows.topByKey.value(key, none);
        const QVector<int> bottomList = rows.bottomByKey.value(key, none);
        const int pairs = qMax(topList.size(), bottomList.size());
        // paired runs on across keys, so that many small groups still reach the progress check
        // every 1000 pairs.
        for (int i = 0; i < pairs && !diffs.stopped(); ++i, ++paired) {
            if (paired % 1000 == 0 &&
                progressStops(0.5 + 0.5 * double(paired) / qMax<qint64>(1, total)))
                return false;
            if (i < topList.size() && i < bottomList.size()) {
                const int t = topList.at(i);
                const int b = bottomList.at(i);
                // Shared columns cannot be skipped here as in the comparison by row number: t and
                // b may be different rows, and their cells differ even within one column.
                for (int c = 0; c < commonColumns && !diffs.stopped(); ++c) {
                    const CompactText topCell = topTexts.text(t, c);
                    const CompactText bottomCell = bottomTexts.text(b, c);
                    if (!CompactColumn::sameText(topCell, bottomCell)) {
                        diffs.add(QStringLiteral("Value change"), number(c + 1), number(t + 1),
                                  number(b + 1), topCell.toString(), bottomCell.toString(), key);
                    }
                }
            } else if (i < topList.size()) {
                const int t = topList.at(i);
                diffs.add(QStringLiteral("Row in top only"), NotApplicable, number(t + 1),
                          NotApplicable, topTexts.string(t, 0) + Ellipsis, NotApplicable, key);
            } else {
                const int b = bottomList.at(i);
                diffs.add(QStringLiteral("Row in bottom only"), NotApplicable, NotApplicable,
                          number(b + 1), NotApplicable, bottomTexts.string(b, 0) + Ellipsis, key);
            }
        }
    }
    return true;
}

} // namespace

TransformDiff::TransformDiff()
    : Transform(
          TransformDescriptor(16, QStringLiteral("Difference"), QStringLiteral("Difference"),
                              CategoryAnalysis)
              .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
              .inputs(2, 2)
              .failsOnGoneColumns({TopKeyName, BottomKeyName})
              .description(QStringLiteral("Show the differences between 2 upstream datasets."))
              .keywords({"deltas", "differences", "compares", "comparisons", "changes", "updates"}))
{
}

void TransformDiff::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    // The list order matters, because the mode is read back through selectionIndex().
    addOption(new Parameter(T::Selection, ByName, QStringLiteral("Compare rows by"), ByRows,
                            QStringList{ByRows, ByKeys}),
              QStringLiteral("Choose how to compare rows."), useUserDefaults);
    // Each key option is tied to the upstream item it is created with; execute finds it through
    // that item and not through its name.
    addOption(new Parameter(T::SingleColumn, TopKeyName, QStringLiteral("Top key column"),
                            upstream.value(0)),
              QStringLiteral("Select the key column for the top upstream dataset."), NotRemembered);
    addOption(new Parameter(T::SingleColumn, BottomKeyName, QStringLiteral("Bottom key column"),
                            upstream.value(1)),
              QStringLiteral("Select the key column for the bottom upstream dataset."),
              NotRemembered);
    addOption(new Parameter(T::Bool, SortByKeyName, QStringLiteral("sort by key"), false),
              QStringLiteral("Check to sort rows in ascending order of key column.\nOtherwise "
                             "sort by first occurrence of key in top upstream dataset and then "
                             "first occurrence of key in bottom upstream dataset."),
              useUserDefaults);
    addOption(new Parameter(T::Bool, CaseSensitiveName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Check for case sensitive matching of keys."), useUserDefaults);
    addOption(new Parameter(T::Int, MaxDiffsName, QStringLiteral("Max differences"), 9999999),
              QStringLiteral("The maximum number of differences to report."), useUserDefaults,
              [](Parameter &option) {
                  option.setMinimumInt(1);
                  option.setMaximumInt(999999999);
              });
}

QList<QPair<QString, bool>> TransformDiff::parameterStates() const
{
    const Parameter *by = parameter(ByName);
    if (!by)
        return {};
    // The key options have an effect only when rows are matched by key, so all four follow this
    // one choice.
    const bool keyed = by->selectionIndex() == 1;
    return {{TopKeyName, keyed},
            {BottomKeyName, keyed},
            {SortByKeyName, keyed},
            {CaseSensitiveName, keyed}};
}

bool TransformDiff::inputOrderChanged(const QList<SourceItem *> &inputs)
{
    // Reports no change when there are no inputs or fewer than two options, as there is then no
    // pair of keys to exchange.
    if (inputs.isEmpty() || m_parameters.size() < 2)
        return false;
    return swapKeyOptionsIfReordered(parameter(TopKeyName), parameter(BottomKeyName));
}

Dataset TransformDiff::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    Dataset out;
    const Parameter *by = parameter(ByName);
    const Parameter *sortByKey = parameter(SortByKeyName);
    const Parameter *caseSensitive = parameter(CaseSensitiveName);
    const Parameter *maxDiffs = parameter(MaxDiffsName);
    if (!by || !sortByKey || !caseSensitive || !maxDiffs) {
        m_summary = QStringLiteral("No differences");
        return out;
    }
    // A stored choice that is not among the offered ones fails the run, instead of falling back to
    // one of the modes.
    const QString badChoice = by->unknownChoiceMessage();
    if (!badChoice.isEmpty()) {
        failed = true;
        m_warnings << badChoice;
        return out;
    }
    const bool keyed = by->selectionIndex() == 1;
    QStringList header{QStringLiteral("Change"),    QStringLiteral("Column"),
                       QStringLiteral("Top row"),   QStringLiteral("Bottom row"),
                       QStringLiteral("Top value"), QStringLiteral("Bottom value")};
    if (keyed)
        header << QStringLiteral("Key");
    // Set before the inputs are checked, so that a result with nothing compared still shows its
    // columns.
    out.setColumnCount(header.size());
    out.setHeader(header);

    // A warning and not a failure: failed stays false, and the summary tells this apart from "No
    // differences".
    if (inputs.size() != 2 || !inputs.at(0) || !inputs.at(1)) {
        m_warnings << QStringLiteral("Not compared: 2 upstream datasets are needed");
        m_summary = QStringLiteral("Not compared");
        return out;
    }
    const Dataset &top = *inputs.at(0)->dataset();
    const Dataset &bottom = *inputs.at(1)->dataset();
    int topKey = 0;
    int bottomKey = 0;
    if (keyed) {
        // Each key option is found through the item that feeds it; an item that feeds no
        // option leaves its key unchosen.
        const Parameter *topOption = parameterForSource(inputs.at(0));
        const Parameter *bottomOption = parameterForSource(inputs.at(1));
        if (topOption)
            topKey = topOption->columnNumber().value();
        if (bottomOption)
            bottomKey = bottomOption->columnNumber().value();
        // A key number past the last column would give an index outside the dataset, so it is
        // treated as not chosen.
        if (topKey > top.columnCount())
            topKey = 0;
        if (bottomKey > bottom.columnCount())
            bottomKey = 0;
        // Both sides are checked before returning, so one message can name both options.
        QStringList missing;
        if (topKey < 1)
            missing << QStringLiteral("'Top key column'");
        if (bottomKey < 1)
            missing << QStringLiteral("'Bottom key column'");
        if (!missing.isEmpty()) {
            m_warnings << QStringLiteral("Not compared: no %1 chosen")
                              .arg(missing.join(QStringLiteral(" and ")));
            m_summary = QStringLiteral("Not compared");
            return out;
        }
    }

    // The lower bound matters even though the option has a minimum: the writer checks its limit
    // after writing, so a limit of 0 would still let one row through.
    DiffWriter diffs(out, qMax(1, maxDiffs->intValue()), keyed);
    // Comes before the row comparison, so column changes head the table and use up part of the
    // maximum.
    diffColumnChanges(top, bottom, diffs);
    const int commonColumns = qMin(top.columnCount(), bottom.columnCount());
    // Wraps the member function so that the free helper templates can call it.
    const auto stops = [this](double fraction) { return progressStops(fraction); };

    // Two separate readers are needed even if both inputs are the same dataset, because a text is
    // held from each side at once.
    ColumnTexts topTexts(top);
    ColumnTexts bottomTexts(bottom);
    if (!keyed) {
        if (!diffByRowNumbers(top.rowCount(), bottom.rowCount(), commonColumns, topTexts,
                              bottomTexts, diffs, stops))
            return stopped(failed);
    } else if (!diffs.stopped()) {
        const ColumnIndex topColumn(topKey - 1);
        DiffKeyedRows rows;
        if (!diffGroupRowsByKey(top, topColumn, bottom, ColumnIndex(bottomKey - 1),
                                caseSensitive->boolValue(), rows, stops))
            return stopped(failed);
        if (sortByKey->boolValue()) {
            const QStringList formats =
                settings() ? OptionDefaults(*settings()).dateFormatList() : QStringList();
            diffSortKeys(rows.keys, formats, top, topColumn);
        }
        const qint64 total = qint64(top.rowCount()) + bottom.rowCount();
        if (!diffKeyedPairs(rows, total, commonColumns, topTexts, bottomTexts, diffs, stops))
            return stopped(failed);
    }

    if (diffs.stopped()) {
        // Goes straight to the output, since the writer accepts nothing more. The note is
        // therefore not part of count(), and the table has one row more than the maximum.
        QStringList row{
            QStringLiteral("Stopped after %1 difference(s)").arg(intText(diffs.count(), true))};
        out.appendRow(std::move(row));
    }
    m_summary = diffs.count() == 0
                    ? QStringLiteral("No differences")
                    : QStringLiteral("%1 differences").arg(intText(diffs.count(), true));
    return out;
}
