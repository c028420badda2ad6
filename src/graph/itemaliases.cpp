/*
 * Turns a path into a short alias and adds a number when an item of the scene already has it:
 * uniqueAlias chains aliasBase, aliasesOf and unusedAlias with a fresh number map.
 */
#include "graph/itemaliases.h"

#include "graph/graphscene.h"
#include "graph/node.h"

#include <QFileInfo>

namespace
{

// Longest alias made from a file name.
constexpr int MaxAliasLength = 30;

} // namespace

QString aliasBase(const QString &path)
{
    QString trimmed = path.trimmed();
    // QFileInfo gives no file name for a path ending in a separator, while a lone "/" must
    // survive.
    while (trimmed.size() > 1 &&
           (trimmed.endsWith(QLatin1Char('/')) || trimmed.endsWith(QLatin1Char('\\')))) {
        trimmed.chop(1);
    }
    const QString withSlashes = QString(trimmed).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(withSlashes);
    QString base = info.isDir() ? info.fileName() : info.baseName();
    // A name such as ".profile" has nothing before its first dot.
    if (base.isEmpty())
        base = info.fileName();
    return base.left(MaxAliasLength);
}

QSet<QString> aliasesOf(const GraphScene *scene)
{
    QSet<QString> used;
    if (scene) {
        for (Node *node : scene->nodes(false))
            used.insert(node->alias());
    }
    return used;
}

QString unusedAlias(const QString &base, const QSet<QString> &used, QHash<QString, int> &nextNumber)
{
    if (!used.contains(base))
        return base;
    // With "a" and "a1" used, this returns "a2" and stores 3.
    int n = nextNumber.value(base, 1);
    while (used.contains(base + QString::number(n)))
        ++n;
    nextNumber.insert(base, n + 1);
    return base + QString::number(n);
}

QString uniqueAlias(const GraphScene *scene, const QString &path)
{
    QHash<QString, int> nextNumber;
    return unusedAlias(aliasBase(path), aliasesOf(scene), nextNumber);
}
