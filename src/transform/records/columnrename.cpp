/*
 * Converts column renames to nested variant lists and back, pair by pair in list order, and
 * supplies the marker text for a column that keeps its name.
 */
#include "transform/records/columnrename.h"

QString noRenameMarker()
{
    return QStringLiteral("*NORENAME*");
}

QVariant columnRenamesToVariant(const QList<ColumnRename> &renames)
{
    QVariantList list;
    list.reserve(renames.size());
    // The explicit QVariant keeps each pair one nested item; appending a bare QVariantList would
    // splice its two values into the outer list.
    for (const ColumnRename &rename : renames)
        list.append(QVariant(QVariantList{rename.column.toVariant(), rename.newName}));
    return list;
}

QList<ColumnRename> columnRenamesFromVariant(const QVariant &value)
{
    QList<ColumnRename> renames;
    const QVariantList items = value.toList();
    for (const QVariant &item : items) {
        const QVariantList parts = item.toList();
        if (parts.size() < 2)
            continue;
        ColumnRename rename;
        rename.column = ColumnRef::fromVariant(parts.at(0));
        rename.newName = parts.at(1).toString();
        renames.append(rename);
    }
    return renames;
}
