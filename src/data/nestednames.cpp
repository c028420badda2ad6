#include "data/nestednames.h"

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
    if (m_format == Json)
        return jsonKeyPart(written);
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

QString NestedLayout::renamedMessage() const
{
    QStringList renamed;
    int count = 0;
    for (int c = 0; c < m_names.size(); ++c) {
        const QString read = readName(c);
        if (read == m_names.at(c))
            continue;
        if (++count <= 5)
            renamed.append(QStringLiteral("'%1' as '%2'").arg(m_names.at(c), read));
    }
    if (renamed.isEmpty())
        return QString();
    QString text = QStringLiteral("Column names read back as other names: %1")
                       .arg(renamed.join(QStringLiteral(", ")));
    if (count > 5)
        text += QStringLiteral(" + %1 other(s)").arg(count - 5);
    return text;
}
