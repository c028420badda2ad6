#pragma once

#include "data/compactcolumn.h"
#include "data/largearray.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Numbers the distinct texts of a column in order of first appearance and gives every row
// the number of its text, so that grouping, sorting and summing work on integers and each
// distinct text is read as a number once rather than once per row.
//
// Equal cells of a pooled column share one character buffer, so a table keyed by the buffer
// finds a repeated cell without reading its characters. Texts are still told apart by their
// characters (a cell in a buffer not seen before is looked up by its text), so a column
// whose equal texts sit in separate buffers gets the same numbers. The buffer table is
// dropped for a column whose first rows show that it does not pay: nearly every text
// distinct, or equal texts in separate buffers.
class CellNumberReader;

// LargeAllocator whose containers leave the values they add without a value given
// uninitialised: RowIds(n) and resize(n) write nothing, so that the threads that fill an array
// of a number per row are the first to write its memory, and the system clears its fresh pages
// on those threads rather than all on the calling one. Every such value must be written before
// it is read.
template <typename T> struct UninitialisedLargeAllocator : LargeAllocator<T> {
    UninitialisedLargeAllocator() noexcept = default;
    template <typename U>
    UninitialisedLargeAllocator(const UninitialisedLargeAllocator<U> &) noexcept
    {
    }
    template <typename U> void construct(U *at) noexcept { ::new (static_cast<void *>(at)) U; }
    template <typename U, typename... Args> void construct(U *at, Args &&...args)
    {
        ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
    }
};

// A number per row (a text's number, a key's number): a large array, left uninitialised by
// RowIds(n) and resize(n).
using RowIds = std::vector<int, UninitialisedLargeAllocator<int>>;
// A value per row (a cell read as a number): a large array.
using RowValues = LargeVector<double>;

class DistinctTexts
{
public:
    // Told how many rows were read before row 0 and every `interval` rows after it, and
    // again while a large table grows (so that a window goes on repainting); returning false
    // stops (from a table's growth: at the next interval).
    using Progress = std::function<bool(int rowsRead)>;
    static constexpr int DefaultInterval = 4096;

    DistinctTexts() = default;

    // Numbers the cells. False, leaving the object empty, when progress asked to stop. The
    // cells must outlive the object and stay unchanged: text() refers to them.
    bool build(const QVector<QString> &cells, const Progress &progress = {},
               int interval = DefaultInterval);
    // Numbers rows [0, rows) of a compact column's layout straight from its arenas, without
    // making its cells: the same numbers as build() over the column's cells (equal texts of
    // different segments, Latin-1 or UTF-16, share one number; a row mapped to -1 is the empty
    // text). text() then gives objects of its own, one per distinct text, which copies of
    // this object share. The rows are read in blocks on the idle cores; progress is told on the
    // calling thread as the numbers are given out in order. False, leaving the object empty,
    // when progress asked to stop.
    bool build(const CompactColumn::Layout &layout, int rows, const Progress &progress = {},
               int interval = DefaultInterval);

    // The number of distinct texts (after fold(), of distinct folded texts).
    int size() const { return int(m_texts.size()); }
    int rowCount() const { return int(m_ids.size()); }
    // Per row, the number of its text: 0 .. size() - 1, in order of first appearance.
    const RowIds &ids() const { return m_ids; }
    int id(int row) const { return m_ids[size_t(row)]; }
    // The cell text of the first row with this number.
    const QString &text(int id) const { return *m_texts[size_t(id)]; }

    // Merges the numbers whose texts give equal texts through fold (lower-casing, removing
    // spaces ...): afterwards equal numbers mean equal folded texts, still numbered in order
    // of first appearance. Calls fold once per distinct text.
    void fold(const std::function<QString(const QString &)> &fold);
    // fold() into `ids` (one per row) without changing this object: returns the number of
    // distinct folded texts.
    int foldedIds(const std::function<QString(const QString &)> &fold, RowIds &ids) const;

    // Per number, the text read as textToDouble(text, false, true) reads it (trimmed,
    // currency signs removed, the empty text no number); NaN for a text that does not read.
    // Each distinct text is read once, at the first call.
    const std::vector<double> &numbers();

private:
    // Empties the numbering before a build.
    void clear();
    RowIds m_ids;
    std::vector<const QString *> m_texts;
    // The texts m_texts points to when they were made from arenas (shared by copies).
    std::shared_ptr<const std::vector<QString>> m_ownTexts;
    std::vector<double> m_numbers;
    bool m_numbersRead = false;
};

// The text read as textToDouble(text, false, true) reads it (through the reader), NaN where it
// does not read: the value readNumbers() and DistinctTexts::numbers() give.
double cellNumberOrNaN(const CellNumberReader &reader, const QString &text);

// Every cell read as textToDouble(cell, false, true) reads it, NaN where it does not read.
// Cells sharing one character buffer are read once: the typed-value cache of a pooled
// column, kept per buffer so that no text is hashed. A column whose first rows are nearly
// all in buffers of their own is read cell by cell. progress is told as by
// DistinctTexts::build; when it asks to stop the result is empty.
RowValues readNumbers(const QVector<QString> &cells, const DistinctTexts::Progress &progress = {},
                      int interval = DistinctTexts::DefaultInterval);

// Numbers the rows by the pair (ids[r], more[r]), in order of first appearance, replacing
// ids; ids holds numbers 0 .. count - 1 and more 0 .. moreCount - 1, both one per row (more
// points to ids.size() numbers).
// Returns the number of distinct pairs, or -1 (ids unchanged) when progress asked to stop.
// Combining the numbers of several key columns one after the other numbers the rows by
// their whole key. Where the possible pairs are few enough to be numbered themselves, the
// rows are read in blocks on the idle cores.
int combineIds(RowIds &ids, int count, const int *more, int moreCount,
               const DistinctTexts::Progress &progress = {},
               int interval = DistinctTexts::DefaultInterval);
// combineIds() of `rows` numbers at ids into combined, leaving ids as they are; combined is
// left undefined when progress asked to stop.
int combineIds(const int *ids, int rows, int count, const int *more, int moreCount,
               RowIds &combined, const DistinctTexts::Progress &progress = {},
               int interval = DistinctTexts::DefaultInterval);

// What numberKeysFromArenas() returns for layouts it does not number.
constexpr int NotFromArenas = -2;
// Numbers rows [0, rows) by their whole key over the layouts of compact columns (the key
// columns), in order of first appearance, straight from the arenas: per column each entry of
// its segments is numbered by its text (folded through fold when one is given), and the rows'
// keys are numbered themselves in blocks on the idle cores, with no number per row made for
// each column. Returns the number of keys into ids; -1 when progress asked to stop (ids left
// undefined); NotFromArenas (ids untouched) when a column's segments hold more entries than a
// quarter of the rows (texts mostly distinct, or a selection of a few rows) or the possible
// keys are too many to be numbered themselves, for the caller to number the columns one by one.
int numberKeysFromArenas(const std::vector<CompactColumn::Layout> &layouts, int rows,
                         const std::function<QString(const QString &)> &fold, RowIds &ids,
                         const DistinctTexts::Progress &progress = {},
                         int interval = DistinctTexts::DefaultInterval);
