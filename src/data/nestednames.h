#pragma once

// Column names of the nested formats, JSON and XML: the parts of a name between its dots name
// the objects or elements that hold its value ("address.city"). The readers name a column by
// the path of names they meet, through the functions below; the writers lay the columns out
// with NestedLayout, which knows what those readers will make of each name it writes, so that a
// file written by one is read back as the same table, or the write says how it differs.

#include <QHash>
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
// Every column then reads back under the path of what was written for it (readName); what a
// reader makes of the whole table, and the warnings where that is not the table written, come
// from readColumns and readBackMessages.
// A column name in a warning, on one line: CR and LF as "\r" and "\n".
QString shownColumnName(QString name);

// "Column names read back as other names: 'a' as 'b', ..." naming every column whose read name
// (readNames, by column) differs from its name; empty when none does.
QString renamedColumnsMessage(const QStringList &names, const QStringList &readNames);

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
    // The path a reader makes of column c's node (empty for the record's own value).
    QString readName(int column) const;

    // A column of the table a reader makes of the written file when every value is present:
    // its name as the reader makes it and the written column whose values it holds (-1 for a
    // column the reader adds: an XML element that holds others).
    struct ReadColumn {
        QString name;
        int column = -1;
    };
    // The columns in the reader's order: JSON gives an object's plain members before its
    // objects, each by key; XML gives every element a column when it first meets it (a group too),
    // then its attributes by name, then its child elements. outerParts (XML) are the read parts of
    // the elements that a written row puts around its columns (the row path below the record).
    // An empty name is the column's number, as the table shows it.
    QVector<ReadColumn> readColumns(const QStringList &outerParts = {}) const;
    // The warnings for a table that reads back as another, each naming every column concerned:
    // "Column names read back as other names: 'a..b' as 'a.b', ..."; then, for XML, either
    // "Columns read back in this order: ..." (the whole table read back, added columns marked)
    // or "Columns added on reading back, for elements that hold others: 'address' as column
    // 2, ...". Empty when the table reads back as written (JSON: in the order of its keys).
    QStringList readBackMessages(const QStringList &outerParts = {}) const;

private:
    void addColumn(int column, const QString &name);
    void collectReadColumns(int node, const QString &path, QVector<ReadColumn> &out,
                            QHash<QString, int> &byName) const;
    void spellChildren(int node);
    QString readPartOf(const QString &written, bool attribute) const;

    Format m_format;
    std::function<QString(const QString &, bool)> m_spell;
    QStringList m_names;
    QVector<Node> m_nodes;
    QVector<int> m_nodeOf;
};
