#pragma once

// The aliases the scene gives items: a name made from a file's or folder's path that no item
// of the scene has yet. The scene names new and pasted items with them, the document reader
// the items of a document that has none.

#include <QHash>
#include <QSet>
#include <QString>

class GraphScene;

// The alias a path suggests: the file name up to its first dot (a folder's last name), cut
// to 30 characters.
QString aliasBase(const QString &path);
// The aliases of every item of the scene (none for a null scene).
QSet<QString> aliasesOf(const GraphScene *scene);
// The base, or the base followed by the first number from nextNumber[base] on (1 when
// absent) that is not in used. Numbers below nextNumber[base] were found used before, so a
// caller that only adds to used may keep the map between calls.
QString unusedAlias(const QString &base, const QSet<QString> &used,
                    QHash<QString, int> &nextNumber);
// The file's base name (a folder's last name), cut to 30 characters, with 1, 2, ... appended
// until no item of the scene has it as alias.
QString uniqueAlias(const GraphScene *scene, const QString &path);
