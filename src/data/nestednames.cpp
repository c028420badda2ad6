#include "data/nestednames.h"

#include "data/textutils.h"

#include <algorithm>

QString jsonKeyPart(QString key)
{
    key.replace(QLatin1Char('.'), QLatin1Char('-'));
    return key;
}

QString xmlElementPart(QStringView name)
{
    int underscores = 0;
    while (underscores < name.size() && name.at(underscores) == QLatin1Char('_'))
        ++underscores;
    QString part = name.mid(underscores).toString();
    part.replace(QLatin1Char('.'), QLatin1Char('-'));
    return part;
}

QString xmlAttributePart(QStringView name)
{
    QString part = name.toString();
    part.replace(QLatin1Char('.'), QLatin1Char('-'));
    if (!part.startsWith(QLatin1Char('_')))
        part.prepend(QLatin1Char('_'));
    return part;
}

NestedLayout::NestedLayout(const QStringList &names, Format format,
                           const std::function<QString(const QString &, bool)> &spell)
    : m_format(format), m_spell(spell), m_names(names)
{
    m_nodes.append(Node());
    m_nodeOf.resize(names.size());
    for (int c = 0; c < names.size(); ++c)
        addColumn(c, names.at(c));
    for (int i = 0; i < m_nodes.size(); ++i)
        spellChildren(i);
}

void NestedLayout::addColumn(int column, const QString &name)
{
    const QStringList parts = name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    int current = 0;
    for (int p = 0; p < parts.size(); ++p) {
        const bool last = p + 1 == parts.size();
        int next = -1;
        for (const int child : qAsConst(m_nodes[current].children)) {
            // A group goes into the first node of its part; a value into one that holds
            // none yet.
            if (m_nodes.at(child).part == parts.at(p) &&
                (!last || m_nodes.at(child).valueColumn < 0)) {
                next = child;
                break;
            }
        }
        if (next < 0) {
            next = m_nodes.size();
            Node node;
            node.part = parts.at(p);
            node.parent = current;
            m_nodes.append(node);
            m_nodes[current].children.append(next);
        }
        m_nodes[next].column = column;
        current = next;
    }
    if (parts.isEmpty() && m_nodes.at(0).valueColumn >= 0) {
        // A second name of dots alone: a node of its own, named below.
        const int next = m_nodes.size();
        Node node;
        node.parent = 0;
        node.column = column;
        m_nodes.append(node);
        m_nodes[0].children.append(next);
        current = next;
    }
    m_nodes[current].valueColumn = column;
    m_nodeOf[column] = current;
}

QString NestedLayout::readPartOf(const QString &written, bool attribute) const
{
    if (m_format == Json) {
        // The JSON reader trims a key and turns its other white space into spaces, as a new
        // input item does by default.
        QString part = jsonKeyPart(written).trimmed();
        whitespaceToSpaces(part);
        return part;
    }
    return attribute ? xmlAttributePart(written) : xmlElementPart(written);
}

void NestedLayout::spellChildren(int node)
{
    const QVector<int> children = m_nodes.at(node).children;
    for (const int child : children) {
        Node &n = m_nodes[child];
        n.attribute =
            m_format == Xml && n.part.startsWith(QLatin1Char('_')) && n.children.isEmpty();
        n.written = m_spell ? m_spell(n.part, n.attribute) : n.part;
        n.readPart = readPartOf(n.written, n.attribute);
    }
    // The names the children read back as, and "" (the node's own value, which reads back as
    // the node itself): a child whose name is taken gets the first "-N" that nothing takes.
    QSet<QString> taken{QString()};
    for (const int child : children)
        taken.insert(m_nodes.at(child).readPart);
    QSet<QString> seen;
    for (const int child : children) {
        Node &n = m_nodes[child];
        if (!n.readPart.isEmpty() && !seen.contains(n.readPart)) {
            seen.insert(n.readPart);
            continue;
        }
        const QString base = n.written;
        for (int suffix = 2;; ++suffix) {
            const QString written = QStringLiteral("%1-%2").arg(base).arg(suffix);
            const QString readPart = readPartOf(written, n.attribute);
            if (!taken.contains(readPart)) {
                n.written = written;
                n.readPart = readPart;
                break;
            }
        }
        taken.insert(n.readPart);
        seen.insert(n.readPart);
    }
}

QString NestedLayout::readName(int column) const
{
    QStringList parts;
    for (int i = m_nodeOf.at(column); i > 0; i = m_nodes.at(i).parent)
        parts.prepend(m_nodes.at(i).readPart);
    return parts.join(QLatin1Char('.'));
}

QString shownColumnName(QString name)
{
    name.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    name.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return name;
}

QString renamedColumnsMessage(const QStringList &names, const QStringList &readNames)
{
    QStringList renamed;
    for (int c = 0; c < names.size(); ++c) {
        if (readNames.at(c) != names.at(c))
            renamed.append(
                QStringLiteral("'%1' as '%2'")
                    .arg(shownColumnName(names.at(c)), shownColumnName(readNames.at(c))));
    }
    if (renamed.isEmpty())
        return QString();
    return QStringLiteral("Column names read back as other names: %1")
        .arg(renamed.join(QStringLiteral(", ")));
}

void NestedLayout::collectReadColumns(int i, const QString &path, QVector<ReadColumn> &out,
                                      QHash<QString, int> &byName) const
{
    const Node &node = m_nodes.at(i);
    // XML: every element with a path is a column; JSON: a value is (an object's own value is
    // its member without a name, read under the object's path).
    const bool column =
        m_format == Xml ? !path.isEmpty() || node.valueColumn >= 0 : node.valueColumn >= 0;
    if (column) {
        // A path met again is the same column (a reader looks its columns up by name).
        const auto it = byName.constFind(path);
        if (it == byName.constEnd()) {
            byName.insert(path, out.size());
            out.append({path, node.valueColumn});
        } else if (node.valueColumn >= 0) {
            out[it.value()].column = node.valueColumn;
        }
    }
    QVector<int> first;
    QVector<int> then;
    for (const int child : node.children) {
        const Node &c = m_nodes.at(child);
        if (m_format == Xml ? c.attribute : c.children.isEmpty())
            first.append(child);
        else
            then.append(child);
    }
    const auto byWritten = [this](int a, int b) {
        return m_nodes.at(a).written < m_nodes.at(b).written;
    };
    if (m_format == Xml) {
        // Attributes by name (as written and as read), elements by the last column through them.
        std::sort(first.begin(), first.end(), byWritten);
        std::stable_sort(then.begin(), then.end(), [this](int a, int b) {
            return m_nodes.at(a).column < m_nodes.at(b).column;
        });
    } else {
        // The JSON reader takes an object's members by key, as a QJsonObject holds them.
        std::sort(first.begin(), first.end(), byWritten);
        std::sort(then.begin(), then.end(), byWritten);
    }
    for (const QVector<int> &children : {first, then}) {
        for (const int child : children) {
            const QString &part = m_nodes.at(child).readPart;
            collectReadColumns(child,
                               path.isEmpty()   ? part
                               : part.isEmpty() ? path
                                                : path + QLatin1Char('.') + part,
                               out, byName);
        }
    }
}

QVector<NestedLayout::ReadColumn> NestedLayout::readColumns(const QStringList &outerParts) const
{
    QVector<ReadColumn> out;
    QHash<QString, int> byName;
    QString path;
    for (const QString &part : outerParts) {
        if (part.isEmpty())
            continue;
        path = path.isEmpty() ? part : path + QLatin1Char('.') + part;
        if (!byName.contains(path)) {
            byName.insert(path, out.size());
            out.append({path, -1});
        }
    }
    collectReadColumns(0, path, out, byName);
    for (int p = 0; p < out.size(); ++p) {
        if (out.at(p).name.isEmpty())
            out[p].name = QString::number(p + 1);
    }
    return out;
}

QStringList NestedLayout::readBackMessages(const QStringList &outerParts) const
{
    const QVector<ReadColumn> read = readColumns(outerParts);
    QVector<int> position(m_names.size(), -1);
    for (int p = 0; p < read.size(); ++p) {
        if (read.at(p).column >= 0)
            position[read.at(p).column] = p;
    }
    QStringList readNames;
    bool inOrder = true;
    for (int c = 0; c < m_names.size(); ++c) {
        readNames.append(position.at(c) >= 0 ? read.at(position.at(c)).name : QString());
        inOrder = inOrder && (c == 0 || position.at(c) > position.at(c - 1));
    }
    QStringList messages;
    const QString renamed = renamedColumnsMessage(m_names, readNames);
    if (!renamed.isEmpty())
        messages.append(renamed);
    QStringList order;
    QStringList added;
    for (int p = 0; p < read.size(); ++p) {
        const QString name = QStringLiteral("'%1'").arg(shownColumnName(read.at(p).name));
        if (read.at(p).column >= 0) {
            order.append(name);
        } else {
            order.append(name + QStringLiteral(" (added)"));
            added.append(QStringLiteral("%1 as column %2").arg(name).arg(p + 1));
        }
    }
    // A JSON reader orders an object's members by key whatever the order written, which
    // every table not named in that order would be warned about: only its names are told.
    if (m_format == Json)
        return messages;
    if (!inOrder) {
        messages.append(QStringLiteral("Columns read back in this order: %1")
                            .arg(order.join(QStringLiteral(", "))));
    } else if (!added.isEmpty()) {
        messages.append(QStringLiteral("Columns added on reading back, for elements that hold "
                                       "others: %1")
                            .arg(added.join(QStringLiteral(", "))));
    }
    return messages;
}
