#pragma once

#include "data/columnref.h"

#include <QList>
#include <QString>
#include <QVariant>

// A column that gets a new name. Rename lists hold only the columns whose name changes.
struct ColumnRename {
    ColumnRef column;
    QString newName;

    bool operator==(const ColumnRename &other) const
    {
        return column == other.column && newName == other.newName;
    }
    bool operator!=(const ColumnRename &other) const { return !(*this == other); }
};

// Marker for "this column keeps its name" in lists of new names parallel to the columns.
QString noRenameMarker();

// [[ref, new name], ...]
QVariant columnRenamesToVariant(const QList<ColumnRename> &renames);
// Reads the list form; items that are not lists of two or more are skipped.
QList<ColumnRename> columnRenamesFromVariant(const QVariant &value);
