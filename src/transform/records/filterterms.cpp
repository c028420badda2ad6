/*
 * Decides which rows of a dataset a set of conditions selects, and converts those conditions to
 * and from variant lists. Single rows go through evaluate(), which resolves columns and formats on
 * each call and leaves the actual test to the lambda of its caller. passingRows() does the same
 * for a whole dataset, but resolves the terms once and remembers results per shared text. Both
 * paths have to agree on which terms are ignored, how results combine and what keep does, so a
 * change to one must be made in the other.
 */
#include "transform/records/filterterms.h"

#include "data/dataset.h"
#include "data/textbuffermap.h"

#include <memory>

FilterTerms FilterTerms::defaultTerms()
{
    FilterTerms terms;
    terms.terms.append(ColumnCondition());
    return terms;
}

bool FilterTerms::isDefault() const
{
    return *this == defaultTerms();
}

QSet<ColumnIndex> FilterTerms::referencedColumns(const Dataset &data) const
{
    QSet<ColumnIndex> columns;
    for (const ColumnCondition &term : terms) {
        // One term on every column already yields the full set, so the remaining terms can add
        // nothing. Terms that evaluate() would ignore for their empty value still count here.
        if (term.column().isNull()) {
            for (int c = 0; c < data.columnCount(); ++c)
                columns.insert(ColumnIndex(c));
            break;
        }
        const ColumnIndex column = data.columnIndexForRef(term.column());
        if (column.isValid())
            columns.insert(column);
    }
    return columns;
}

// Walks the terms until one settles the answer: the first satisfied one when matchAny is set, the
// first unsatisfied one otherwise. The test gets the term, the cell text and the date format of
// the cell's column.
template <typename Test>
bool FilterTerms::evaluate(const Dataset &data, RowIndex row,
                           const QMap<ColumnIndex, QString> &dateFormats, Test test) const
{
    bool anyActive = false;
    bool result = false;
    for (const ColumnCondition &term : terms) {
        if (term.value().isEmpty() && !compareOperatorAllowsEmptyValue(term.compareOperator()))
            continue;
        anyActive = true;
        // The range starts out empty (0 to -1), so a term whose column the dataset lacks tests no
        // cell and counts as unsatisfied. It is still active: with matchAny off it settles the
        // result as false.
        int first = 0;
        int last = -1;
        if (term.column().isNull()) {
            last = data.columnCount() - 1;
        } else {
            const ColumnIndex column = data.columnIndexForRef(term.column());
            if (column.isValid())
                first = last = column.value();
        }
        // A term on every column is satisfied by the first cell that passes; the rest of the row
        // is not read.
        bool satisfied = false;
        for (int c = first; c <= last && !satisfied; ++c) {
            const ColumnIndex column(c);
            satisfied = test(term, data.cell(row, column), dateFormats.value(column));
        }
        if (matchAny && satisfied) {
            result = true;
            break;
        }
        if (!matchAny && !satisfied) {
            result = false;
            break;
        }
        // When all terms must hold, the result is true only as long as no term has failed:
        // satisfied then unsatisfied goes true, then false, and the loop ends.
        if (!matchAny)
            result = true;
    }
    // This comes before keep is applied, so that a filter without active terms passes every row
    // whether keep is set or not.
    if (!anyActive)
        return true;
    return keep ? result : !result;
}

bool FilterTerms::rowPasses(const Dataset &data,
                            const QHash<QString, ColumnIndex> &columnIndexByName, RowIndex row,
                            const QMap<ColumnIndex, QString> &dateFormats, bool caseSensitive) const
{
    return evaluate(data, row, dateFormats,
                    [&](const ColumnCondition &term, const QString &cell, const QString &format) {
                        return term.matches(data, columnIndexByName, row, cell, format,
                                            caseSensitive);
                    });
}

bool FilterTerms::rowPassesCached(const Dataset &data,
                                  const QHash<QString, ColumnIndex> &columnIndexByName,
                                  RowIndex row, const QMap<ColumnIndex, QString> &dateFormats,
                                  bool caseSensitive) const
{
    // Same walk as rowPasses(); only the term's test differs, so the two select by the same rules.
    return evaluate(data, row, dateFormats,
                    [&](const ColumnCondition &term, const QString &cell, const QString &format) {
                        return term.matchesCached(data, columnIndexByName, row, cell, format,
                                                  caseSensitive);
                    });
}

bool FilterTerms::passingRows(const Dataset &data,
                              const QHash<QString, ColumnIndex> &columnIndexByName,
                              const QMap<ColumnIndex, QString> &dateFormats, bool caseSensitive,
                              std::vector<int> &rows,
                              const std::function<bool(int)> &progress) const
{
    // What evaluate() works out for every row, worked out once.
    struct ActiveTerm {
        const ColumnCondition *condition;
        int first;
        int last;
        // A term on one column whose operand is the same in every row gives the same result
        // for the same text: results are kept by the text's buffer.
        std::unique_ptr<TextBufferMap> results;
        // Such a term on a compact column reads it from its arenas instead, so that its cells
        // are not made: the result of each entry of a segment that shares its entries between
        // rows is kept (per segment, per entry: 0 not yet, 1 unsatisfied, 2 satisfied).
        std::unique_ptr<CompactColumn::Reader> reader;
        EntryResults<char> entryResults;
    };
    std::vector<ActiveTerm> active;
    QVector<QString> formats(data.columnCount());
    for (int c = 0; c < data.columnCount(); ++c)
        formats[c] = dateFormats.value(ColumnIndex(c));
    for (const ColumnCondition &term : terms) {
        if (term.value().isEmpty() && !compareOperatorAllowsEmptyValue(term.compareOperator()))
            continue;
        // The same empty range as in evaluate(): 0 to -1 stands for a column that was not found,
        // and such a term stays in the active list as one that is never satisfied.
        ActiveTerm entry{&term, 0, -1, nullptr};
        if (term.column().isNull()) {
            entry.last = data.columnCount() - 1;
        } else {
            const ColumnIndex column = data.columnIndexForRef(term.column());
            if (column.isValid())
                entry.first = entry.last = column.value();
        }
        // Results may be reused only if equal text always gives an equal answer. That needs a
        // single column, because the date format goes with the column, and a value without "$(",
        // because a column variable can differ from row to row. A term on every column of a
        // one-column dataset has the range 0 to 0 and qualifies too; the empty range 0 to -1 does
        // not.
        if (entry.first == entry.last && !term.value().contains(QLatin1String("$("))) {
            const CompactColumns compact = data.compactColumns();
            CompactColumn::Layout layout;
            // Without compact columns, or when the column gives no layout, the term falls back to
            // results kept by text buffer. A qualifying term thus has either a reader or a results
            // map, never both.
            if (!compact.isEmpty() && compact.at(entry.first)->layout(&layout)) {
                entry.reader = std::make_unique<CompactColumn::Reader>(*compact.at(entry.first));
                entry.entryResults =
                    EntryResults<char>(layout.pieces, EntryResults<char>::WhenFirstUsed);
            } else {
                entry.results = std::make_unique<TextBufferMap>();
            }
        }
        active.push_back(std::move(entry));
    }

    // Tests a term through its reader; call it only for terms that have one. The text becomes a
    // QString only when no result is kept for its entry yet.
    const auto satisfiesFromArenas = [&](ActiveTerm &term, RowIndex row) {
        int piece;
        quint32 entry;
        const CompactText text = term.reader->text(row.value(), &piece, &entry);
        // A null pointer means that nothing is kept for this entry, so the condition is tested
        // anew for each such row.
        char *kept = term.entryResults.at(piece, entry);
        if (kept && *kept != 0)
            return *kept == 2;
        const bool satisfied = term.condition->matchesCached(
            data, columnIndexByName, row, text.toString(), formats.at(term.first), caseSensitive);
        if (kept)
            *kept = satisfied ? 2 : 1;
        return satisfied;
    };
    // Tells whether one term holds for one row, taking the arena path when the term has a reader
    // and otherwise going through the cells of its range.
    const auto satisfies = [&](ActiveTerm &term, RowIndex row) {
        if (term.reader)
            return satisfiesFromArenas(term, row);
        bool satisfied = false;
        for (int c = term.first; c <= term.last && !satisfied; ++c) {
            const QString &cell = data.cell(row, ColumnIndex(c));
            // Terms without a results map always get NotFound here and so test each cell directly.
            // Kept results are 1 for satisfied and 0 for not.
            int known = term.results ? term.results->find(cell) : TextBufferMap::NotFound;
            if (known == TextBufferMap::NotFound) {
                known = term.condition->matchesCached(data, columnIndexByName, row, cell,
                                                      formats.at(c), caseSensitive)
                            ? 1
                            : 0;
                if (term.results)
                    term.results->insert(cell, known);
            }
            satisfied = known == 1;
        }
        return satisfied;
    };

    rows.clear();
    const int rowCount = data.rowCount();
    for (int r = 0; r < rowCount; ++r) {
        // With 2,500 rows progress is asked at rows 0, 1000 and 2000. Stopping at row 0 leaves
        // rows empty, since it was cleared above.
        if (r % 1000 == 0 && progress && !progress(r))
            return false;
        // As evaluate(): any term satisfied, or all of them; without an active term every
        // row passes.
        bool selected = !matchAny;
        // The first term whose result equals matchAny decides. With matchAny set, selected starts
        // false and one satisfied term turns it true; otherwise it starts true and one unsatisfied
        // term turns it false.
        for (ActiveTerm &term : active) {
            if (satisfies(term, RowIndex(r)) == matchAny) {
                selected = matchAny;
                break;
            }
        }
        // Comparing with keep inverts the selection when keep is false, as the end of evaluate()
        // does.
        if (active.empty() || selected == keep)
            rows.push_back(r);
    }
    return true;
}

QVariant filterTermsToVariant(const FilterTerms &terms)
{
    // The two flags come first and the terms follow from index 2, which is where
    // filterTermsFromVariant() starts reading them.
    QVariantList list{terms.keep, terms.matchAny};
    for (const ColumnCondition &term : terms.terms)
        list.append(QVariant(
            QVariantList{term.column().toVariant(), int(term.compareOperator()), term.value()}));
    return list;
}

FilterTerms filterTermsFromVariant(const QVariant &value)
{
    FilterTerms terms;
    const QVariantList items = value.toList();
    // A list too short for both flags is ignored as a whole, so a lone first flag has no effect.
    if (items.size() < 2)
        return terms;
    terms.keep = items.at(0).toBool();
    terms.matchAny = items.at(1).toBool();
    for (int i = 2; i < items.size(); ++i) {
        const QVariantList parts = items.at(i).toList();
        if (parts.size() < 3)
            continue;
        terms.terms.append(ColumnCondition(ColumnRef::fromVariant(parts.at(0)), parts.at(1).toInt(),
                                           parts.at(2).toString()));
    }
    return terms;
}
