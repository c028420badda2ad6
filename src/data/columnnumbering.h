#pragma once

#include "data/columntemplate.h"
#include "data/compactcolumn.h"
#include "data/distincttexts.h"
#include "data/indexes.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVector>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Dataset;

// A column's distinct texts numbered in order of first appearance (DistinctTexts), with the
// typed values of each distinct text read once and kept: its number and its date in each
// format asked for. Never changed once built, but for the typed values, which are read on
// first use under a lock, so that one numbering is shared by every dataset and thread
// holding its column. A compact column keeps its numbering (CompactColumn::numbering()).
class ColumnNumbering
{
public:
    using Progress = DistinctTexts::Progress;
    // Per distinct text, a value or NaN; shared so that a reader keeps it while the numbering
    // reads the values again for another locale.
    using Values = std::shared_ptr<const std::vector<double>>;

    // Numbers cells (held by the numbering: their texts are text()'s). Null when progress
    // asked to stop.
    static std::shared_ptr<ColumnNumbering>
    fromCells(const QVector<QString> &cells, const Progress &progress = {},
              int interval = DistinctTexts::DefaultInterval);
    // Numbers rows [0, rows) of a compact column's layout from its arenas (see
    // DistinctTexts::build). Null when progress asked to stop.
    static std::shared_ptr<ColumnNumbering>
    fromLayout(const CompactColumn::Layout &layout, int rows, const Progress &progress = {},
               int interval = DistinctTexts::DefaultInterval);

    ColumnNumbering(const ColumnNumbering &) = delete;
    ColumnNumbering &operator=(const ColumnNumbering &) = delete;

    // The numbering itself. Fold a copy of it (or use foldedIds()), never this one.
    const DistinctTexts &texts() const { return m_texts; }
    int size() const { return m_texts.size(); }
    int rowCount() const { return m_texts.rowCount(); }
    const RowIds &ids() const { return m_texts.ids(); }
    int id(int row) const { return m_texts.id(row); }
    const QString &text(int id) const { return m_texts.text(id); }

    // Per distinct text, the text read as textToDouble(text, false, true) reads it, NaN where
    // it does not read. Read in the default locale at the first call and kept; read again
    // (and kept in place of the former) when the default locale has changed since. progress
    // is told every `interval` texts read (rows read counted as texts); when it asks to stop
    // the result is null and nothing is kept.
    Values numbers(const Progress &progress = {},
                   int interval = DistinctTexts::DefaultInterval) const;
    // Per distinct text, the Julian day of the text read with the date format (textToDate),
    // NaN where it does not read. Kept per format, as numbers() are.
    Values julianDays(const QString &format, const Progress &progress = {},
                      int interval = DistinctTexts::DefaultInterval) const;

private:
    ColumnNumbering() = default;

    // Values read for one key (a date format; empty for numbers) in one locale.
    struct Kept {
        QString format;
        QLocale locale;
        Values values;
    };
    // The values for the format in the default locale: kept ones, or read through read(text)
    // and kept.
    template <typename Read>
    Values keptValues(bool dates, const QString &format, const Progress &progress, int interval,
                      Read read) const;

    DistinctTexts m_texts;
    // The cells m_texts refers to, for a numbering made from cells.
    QVector<QString> m_cells;
    // Recursive, as CompactColumn's numbering lock is: reading values tells a progress that
    // may hand control to the event loop.
    mutable std::recursive_mutex m_mutex;
    mutable std::vector<Kept> m_numbers;
    mutable std::vector<Kept> m_dates;
};

// Numbers the rows by their whole key over the key columns of a dataset, in order of first
// appearance: straight from the arenas when every key column is compact and keeps no
// numbering and their keys are few enough (numberKeysFromArenas; nothing kept), else each
// column's distinct texts numbered through Dataset::columnNumbering (kept with a compact
// column, so numbered once however many transforms group by it; merged through fold when one
// is given, into numbers made apart so that the kept numbering never changes), then combined
// column after column into ids and count. With no key columns ids and count stay as
// they are. phase is counted up after each pass (2 per column but the first, which takes 1),
// for a progress that tells the passes apart. False when progress asked to stop. The texts of
// a row's key are then read through ColumnTexts.
bool numberRowsByKey(const Dataset &data, const QList<ColumnIndex> &keyColumns,
                     const std::function<QString(const QString &)> &fold,
                     const DistinctTexts::Progress &progress, int &phase, RowIds &ids, int &count,
                     int interval = DistinctTexts::DefaultInterval);

// Rows grouped by a number per row (a counting sort): the rows of number n, ascending, are
// rows[start[n]] .. rows[start[n + 1] - 1]. Rows numbered outside [0, count) are left out.
struct RowsByNumber {
    std::vector<int> start;
    std::vector<int> rows;

    int size(int n) const { return start[size_t(n) + 1] - start[size_t(n)]; }
    const int *of(int n) const { return rows.data() + start[size_t(n)]; }
};
RowsByNumber rowsByNumber(const int *numberOfRow, int rowCount, int count);

// The texts of a column's rows for one reader going through them (fastest in rising row
// order): through the numbering the column keeps, from the arenas of a compact column that
// keeps none, or from the cells of a column that is not compact, so that no compact column's
// cells are made.
class ColumnTexts
{
public:
    ColumnTexts(const Dataset &data, ColumnIndex column);

    QString text(int row);
    bool isEmpty(int row);

private:
    std::shared_ptr<const ColumnNumbering> m_numbering;
    std::optional<CompactColumn::Reader> m_reader;
    const QVector<QString> *m_cells = nullptr;
};

// A text with column variables "$(name)" filled row by row as
// Dataset::substituteColumnVariables() fills it, the template read once and the cells it names
// read through ColumnTexts (no compact column's cells made); fastest in rising row order.
class ColumnVariableRows
{
public:
    ColumnVariableRows(const Dataset &data, const QHash<QString, ColumnIndex> &names,
                       const QString &text);

    QString text(int row);

private:
    ColumnTemplate m_template;
    // Per column of the dataset, its texts when the template names it.
    std::vector<std::unique_ptr<ColumnTexts>> m_columns;
};

// A column's cells read as numbers (as readNumbers() reads them), or as dates in one format
// (their Julian days), NaN where they do not read, for reading row by row. A compact column is
// read through the numbering it keeps; one that keeps none from its arenas, each entry of a
// segment read once and each row finding its entry through the segment, with no numbering
// built (numbering a column only to add up its values would make and name a number per row),
// unless the segments hold more entries than the column has rows (a selection of a few rows):
// that column is numbered first (each distinct text read once, and kept with the numbering
// for the next use). The numbers of a column that is not compact are read per row.
class ColumnValues
{
public:
    ColumnValues() = default;
    // Not copied: the pieces read from the arenas point into the values held here.
    ColumnValues(const ColumnValues &) = delete;
    ColumnValues &operator=(const ColumnValues &) = delete;
    ColumnValues(ColumnValues &&) = default;
    ColumnValues &operator=(ColumnValues &&) = default;

    // Reads the column: its numbers for an empty dateFormat, else its dates in that format.
    // False, leaving the object empty, when progress asked to stop.
    bool read(const Dataset &data, ColumnIndex column, const QString &dateFormat = QString(),
              const DistinctTexts::Progress &progress = {},
              int interval = DistinctTexts::DefaultInterval);

    int rowCount() const { return m_rowCount; }
    // The value of a row. From the arenas, rows read in rising order are found fastest (the
    // piece of the last row read is remembered, so one thread reads an object at a time).
    double at(int row) const
    {
        if (m_ids)
            return (*m_values)[size_t(m_ids[row])];
        if (m_fromArenas)
            return arenaValue(row);
        return m_rows[size_t(row)];
    }

private:
    // A piece of the arenas' layout: its rows [start, end) among the pieces' rows, read from
    // row `from` of its segment on, whose values per entry are at `values` (no segment: empty
    // cells).
    struct ArenaPiece {
        int start = 0;
        int end = 0;
        int from = 0;
        const CompactSegment *segment = nullptr;
        const double *values = nullptr;
    };

    // Reads the values of rows [0, rows) of a layout: those of every entry of its segments
    // (`entries` in all), each segment once (valuesOf: per piece, its segment's index among
    // them). False when progress asked to stop.
    bool readArenas(CompactColumn::Layout layout,
                    const std::vector<const CompactSegment *> &segments,
                    const std::vector<int> &valuesOf, qint64 entries, int rows,
                    const QString &dateFormat, const DistinctTexts::Progress &progress,
                    int interval);
    double arenaValue(int row) const
    {
        const int at = m_layout.pieceRow(row);
        if (at < 0)
            return m_emptyValue;
        const ArenaPiece *piece = &m_pieces[m_lastPiece];
        if (Q_UNLIKELY(at < piece->start || at >= piece->end))
            piece = &m_pieces[findPiece(at)];
        if (!piece->segment)
            return m_emptyValue;
        return piece->values[piece->segment->entryOf(piece->from + at - piece->start)];
    }
    // The piece holding row `at` of the pieces, remembered as the last one read.
    size_t findPiece(int at) const;

    int m_rowCount = 0;
    // Read through a numbering: the numbering (which holds m_ids), its values per text.
    std::shared_ptr<const ColumnNumbering> m_numbering;
    ColumnNumbering::Values m_values;
    const int *m_ids = nullptr;
    // Read from the arenas: the layout (which holds the segments), its pieces, the values of
    // each segment's entries and the value of an empty cell.
    bool m_fromArenas = false;
    CompactColumn::Layout m_layout;
    std::vector<ArenaPiece> m_pieces;
    std::vector<std::vector<double>> m_segmentValues;
    double m_emptyValue = 0.0;
    mutable size_t m_lastPiece = 0;
    // Read per row.
    RowValues m_rows;
};
