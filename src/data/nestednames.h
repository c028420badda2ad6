#pragma once

// Column names of the nested formats, JSON and XML: the parts of a name between its dots name
// the objects or elements that hold its value ("address.city"). The readers name a column by
// the path of names they meet, through the functions below; the writers lay the columns out
// with NestedLayout, which knows what those readers will make of each name it writes, so that a
// file written by one is read back as the same table, or the write says which names change.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The column name part a reader makes of a JSON member's key: a dot, which would split the
// name, becomes '-'.
QString jsonKeyPart(QString key);
// The part an XML element's name gives: its leading '_' are dropped (a writer puts one before a
// name that cannot start an element), a dot becomes '-'.
QString xmlElementPart(QStringView name);
// The part an XML attribute's name gives: '_' before it unless it starts with one (so that an
// attribute and a child element of one name are two columns), a dot becomes '-'.
QString xmlAttributePart(QStringView name);

// The tree of objects or elements that a table's columns make, built once per write:
// - a name is split at its dots, and empty parts are left out ("a..b" is "a.b", a name of dots
//   alone is the record's own value);
// - the first column through a part makes its node, later ones go into it: a value column
//   and the columns below it ("a" and "a.b") share one node, in either order;
// - a column whose node already holds another column's value (a repeated name) gets a node of
//   its own;
// - among the children of a node no two names read back alike: a later one gets "-2", "-3" ...
//   (the first that no sibling has).
// Every column then reads back under the path of what was written for it (readName); the
// names that change are listed by renamedMessage.
class NestedLayout
{
public:
    enum Format { Json, Xml };

    struct Node {
        QString part; // the name part (empty for the record)
        int parent = -1;
        int valueColumn = -1;  // the column whose cell is the node's value
        int column = -1;       // the last column through the node
        QVector<int> children; // in the order the columns first reached them
        // XML: a leaf whose name starts with '_' is an attribute of its parent element.
        bool attribute = false;
        // What is written for the node (the JSON key, the XML element or attribute name) and
        // the column name part a reader makes of it.
        QString written;
        QString readPart;
    };

    // spell(part, attribute) gives what the writer writes for a part (XML: a valid element or
    // attribute name the encoding holds); null for JSON, which writes the part as it is.
    NestedLayout(const QStringList &names, Format format,
                 const std::function<QString(const QString &, bool)> &spell = {});

    const QVector<Node> &nodes() const { return m_nodes; }
    // The node that holds column c's value.
    int nodeOf(int column) const { return m_nodeOf.at(column); }
    // The name a reader gives column c.
    QString readName(int column) const;
    // "Column names read back as other names: 'a..b' as 'a.b', ..." (the first five, then a
    // count), empty when every name reads back as it is.
    QString renamedMessage() const;

private:
    void addColumn(int column, const QString &name);
    void spellChildren(int node);
    QString readPartOf(const QString &written, bool attribute) const;

    Format m_format;
    std::function<QString(const QString &, bool)> m_spell;
    QStringList m_names;
    QVector<Node> m_nodes;
    QVector<int> m_nodeOf;
};
