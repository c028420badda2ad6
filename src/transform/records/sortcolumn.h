#pragma once

#include "data/columnref.h"

#include <QList>
#include <QVariant>

// One sort or pivot level: a column and its direction. Lists of levels are in priority
// order (the first level sorts first, or is the outermost grouping).
struct SortColumn {
    ColumnRef column;
    bool ascending = true;

    bool operator==(const SortColumn &other) const
    {
        return column == other.column && ascending == other.ascending;
    }
    bool operator!=(const SortColumn &other) const { return !(*this == other); }
};

// [[ref, ascending], ...]: every level, null columns included. With stopAsked (called with
// each level's index), a true answer ends the making: *stopped is set and the value is null.
QVariant sortColumnsToVariant(const QList<SortColumn> &columns, bool (*stopAsked)(int) = nullptr,
                              bool *stopped = nullptr);
// Reads the list form; items that are not lists of two or more are skipped.
QList<SortColumn> sortColumnsFromVariant(const QVariant &value);
