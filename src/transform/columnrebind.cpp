/*
 * Resolves a name to a column reference; each call leaves exactly one message, in one of the two
 * lists, which are appended to and never cleared.
 */
#include "transform/columnrebind.h"

#include "data/dataset.h"

ColumnRef rebindByName(const Dataset &data, const QString &name, const QString &option,
                       QStringList &warnings, QStringList &info)
{
    const ColumnIndex found = data.columnIndexForName(name);
    if (!found.isValid()) {
        warnings.append(
            QStringLiteral("Cannot reconnect to column '%1' for '%2'").arg(name, option));
        return ColumnRef();
    }
    info.append(QStringLiteral("Reconnected to column '%1' for '%2'").arg(name, option));
    return data.columnRef(found);
}
