#pragma once

#include "data/columncondition.h"
#include "data/indexes.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class Dataset;

// Which rows a row transform acts on: conditions (terms), whether one satisfied term is
// enough, and whether the rows that satisfy the selection pass or fail.
struct FilterTerms {
    bool keep = true;
    bool matchAny = true;
    QList<ColumnCondition> terms;

    // Keep, match any and one empty condition: a fresh filter option's value.
    static FilterTerms defaultTerms();
    // Equal to defaultTerms().
    bool isDefault() const;
    // Columns the terms name; a term on every column adds them all.
    QSet<ColumnIndex> referencedColumns(const Dataset &data) const;
    // Whether a row passes. Terms whose empty operand makes no sense are ignored, and
    // without any active term every row passes.
    bool rowPasses(const Dataset &data, const QHash<QString, ColumnIndex> &columnIndexByName,
                   RowIndex row, const QMap<ColumnIndex, QString> &dateFormats,
                   bool caseSensitive) const;
    // As rowPasses, keeping parsed numbers and dates in the process-wide caches.
    bool rowPassesCached(const Dataset &data, const QHash<QString, ColumnIndex> &columnIndexByName,
                         RowIndex row, const QMap<ColumnIndex, QString> &dateFormats,
                         bool caseSensitive) const;

    // The rows that pass, in order, as rowPassesCached tells of each row. The terms' columns
    // and date formats are looked up once, and a term whose value names no column variable
    // is tested once per shared cell text (pooled cells), its result then found again by the
    // text's buffer. progress hears of the row reached every 1,000 rows; when it returns
    // false the result is false and rows is incomplete.
    bool passingRows(const Dataset &data, const QHash<QString, ColumnIndex> &columnIndexByName,
                     const QMap<ColumnIndex, QString> &dateFormats, bool caseSensitive,
                     std::vector<int> &rows, const std::function<bool(int)> &progress) const;

    bool operator==(const FilterTerms &other) const
    {
        return keep == other.keep && matchAny == other.matchAny && terms == other.terms;
    }
    bool operator!=(const FilterTerms &other) const { return !(*this == other); }

private:
    template <typename Test>
    bool evaluate(const Dataset &data, RowIndex row, const QMap<ColumnIndex, QString> &dateFormats,
                  Test test) const;
};

// [keep, match any, [ref, operator, value], ...]
QVariant filterTermsToVariant(const FilterTerms &terms);
// Starts from keep, match any and no terms; term items shorter than three are skipped.
FilterTerms filterTermsFromVariant(const QVariant &value);
