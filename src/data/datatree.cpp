/*
 * Turns JSON values into a tree of owned nodes and such a tree into table rows. The reading
 * functions end in buildNodes, which recurses through JsonItem values and attaches each node
 * through the constructor, with texts going through one shared string pool. flattenToRows then
 * recurses over the finished tree, where depth decides what counts as a record, and fills rows and
 * column names through a FlattenContext that lasts for one walk. The live node count links both
 * halves: it numbers nodes as they are built and scales the walk's progress.
 */
#include "data/datatree.h"

#include "data/jsontextreader.h"
#include "data/nestednames.h"
#include "data/numbertext.h"
#include "data/stringpool.h"
#include "data/textutils.h"

#include <QHash>
#include <QJsonValue>

#include <algorithm>
#include <vector>

qint64 DataTreeNode::liveNodeCount = 0;

StringPool &jsonStringPool()
{
    static StringPool pool;
    return pool;
}

void clearJsonStringPool()
{
    jsonStringPool().clear();
}

// The id is read before the counter goes up: with 5 nodes alive the new one gets id 5. Deletions
// lower the counter, so ids can repeat and serve as a progress measure, not as a key.
DataTreeNode::DataTreeNode(DataTreeNode *parent, const QString &name, const QString &value,
                           int type)
    : m_id(liveNodeCount), m_name(name), m_value(value), m_type(type), m_parent(parent)
{
    if (m_parent)
        m_parent->m_children.append(this);
    ++liveNodeCount;
}

DataTreeNode::~DataTreeNode()
{
    if (m_parent) {
        m_parent->m_children.removeAll(this);
        m_parent = nullptr;
    }
    while (!m_children.isEmpty()) {
        DataTreeNode *last = m_children.takeLast();
        // Cleared so that the child's destructor does not search this node's list for itself.
        last->m_parent = nullptr;
        delete last;
    }
    --liveNodeCount;
}

DataTreeNode *DataTreeNode::child(const QString &name) const
{
    for (DataTreeNode *node : m_children) {
        if (node->m_name == name)
            return node;
    }
    return nullptr;
}

int DataTreeNode::depth() const
{
    int depth = 0;
    for (const DataTreeNode *node = m_parent; node; node = node->m_parent)
        ++depth;
    return depth;
}

bool DataTreeNode::hasNextSibling() const
{
    // The emptiness test matters after takeChildren: a taken node still points at a parent whose
    // list is empty, and last() needs an element.
    return m_parent && !m_parent->m_children.isEmpty() && m_parent->m_children.last() != this;
}

void DataTreeNode::setParent(DataTreeNode *parent)
{
    m_parent = parent;
    if (m_parent)
        m_parent->m_children.append(this);
}

void DataTreeNode::adoptChildren(const QList<DataTreeNode *> &nodes)
{
    for (DataTreeNode *node : nodes) {
        node->m_parent = this;
        m_children.append(node);
    }
}

QList<DataTreeNode *> DataTreeNode::takeChildren()
{
    QList<DataTreeNode *> taken;
    // The swap empties this node's list, so its destructor spares the taken nodes. Their own
    // destructors still reach into this node, so it must stay alive until they are adopted or
    // deleted.
    taken.swap(m_children);
    return taken;
}

QStringList DataTreeNode::fullNamePath() const
{
    QStringList path = m_parent ? m_parent->fullNamePath() : QStringList();
    if (!m_name.isEmpty())
        path.append(m_name);
    return path;
}

QStringList DataTreeNode::columnNamePath() const
{
    const int level = depth();
    // The same rule as in flatten; the two must agree, because flattenToRows starts its paths from
    // here. For root, holder, record, "address", "city", the last node gives address, city.
    if (level <= 1 || (level == 2 && m_type == QJsonValue::Object))
        return QStringList();
    QStringList path = m_parent->columnNamePath();
    if (!m_name.isEmpty())
        path.append(m_name);
    return path;
}

// --- JSON values to nodes ---

namespace
{

struct BuildOptions {
    bool longLayout;
    bool trim;
    bool cleanWhitespace;
};

QString cleaned(QString text, const BuildOptions &options)
{
    if (options.trim)
        text = text.trimmed();
    if (options.cleanWhitespace)
        whitespaceToSpaces(text);
    return text;
}

// Nodes made here need no other owner: the constructor puts each one into its parent's list.
// Recursion goes as deep as the value is nested.
void buildNodes(const JsonItem &item, QString name, DataTreeNode *parent,
                const BuildOptions &options)
{
    StringPool &pool = jsonStringPool();
    pool.intern(name);
    switch (item.type) {
    case QJsonValue::Null: {
        QString value = QStringLiteral("null");
        pool.intern(value);
        new DataTreeNode(parent, name, value, QJsonValue::Null);
        return;
    }
    case QJsonValue::Bool:
    case QJsonValue::Double:
    case QJsonValue::String: {
        QString value = cleaned(item.text, options);
        pool.intern(value);
        new DataTreeNode(parent, name, value, item.type);
        return;
    }
    case QJsonValue::Array: {
        auto *node = new DataTreeNode(parent, name, QString(), QJsonValue::Array);
        for (size_t i = 0; i < item.members.size(); ++i) {
            const QString elementName =
                options.longLayout ? QString() : cleaned(QString::number(i), options);
            buildNodes(item.members[i].value, elementName, node, options);
        }
        return;
    }
    case QJsonValue::Object: {
        auto *node = new DataTreeNode(parent, name, QString(), QJsonValue::Object);
        // Plain members first, then objects, then arrays, so that a record's own values get
        // the first columns.
        auto pass = [&](auto accept) {
            for (const JsonMember &member : item.members) {
                if (!accept(member.value.type))
                    continue;
                // A dot joins the parts of a column name, so the key part is taken first to keep a
                // dotted key from looking like nesting.
                buildNodes(member.value, cleaned(jsonKeyPart(member.key), options), node, options);
            }
        };
        pass([](int type) { return type != QJsonValue::Array && type != QJsonValue::Object; });
        pass([](int type) { return type == QJsonValue::Object; });
        pass([](int type) { return type == QJsonValue::Array; });
        return;
    }
    default:
        return; // undefined values add no node
    }
}

} // namespace

void DataTreeNode::fromJson(const QJsonValue &value, const QString &name, DataTreeNode *parent,
                            bool longLayout, bool trim, bool cleanWhitespace)
{
    buildNodes(itemFromJsonValue(value), name, parent, {longLayout, trim, cleanWhitespace});
}

void DataTreeNode::fromJsonItem(const JsonItem &item, const QString &name, DataTreeNode *parent,
                                bool longLayout, bool trim, bool cleanWhitespace)
{
    buildNodes(item, name, parent, {longLayout, trim, cleanWhitespace});
}

bool DataTreeNode::fromJsonText(const QByteArray &json, DataTreeNode *root, bool longLayout,
                                bool trim, bool cleanWhitespace, QString *errorMessage)
{
    JsonItem item;
    // Parsing finishes before the first node is made, which is why a failure leaves root
    // untouched.
    if (!readJsonText(json, item, errorMessage))
        return false;
    const BuildOptions options{longLayout, trim, cleanWhitespace};
    if (item.type == QJsonValue::Array) {
        for (const JsonMember &element : item.members) {
            // Under a depth 0 root the holder puts each element at depth 2, where flatten makes an
            // object a record of its own.
            auto *holder = new DataTreeNode(root, QString(), QString(), NoSourceType);
            buildNodes(element.value, QString(), holder, options);
        }
    } else {
        buildNodes(item, QString(), root, options);
    }
    return true;
}

// --- tree to rows ---

namespace
{

struct FlattenContext {
    const DataTreeNode::ProgressHook &progress;
    QStringList &columns;
    // Column name -> index of its first entry in columns.
    QHash<QString, int> columnIndex;
    bool longLayout;
    double base;
    double step;
    double from;
    double to;
    // Rows copied by long-layout arrays since the last report.
    qint64 copiedRows = 0;

    // Reports progress at node: the fraction its id gives.
    void report(const DataTreeNode *node) const
    {
        if (!progress)
            return;
        // At least 1, so the division is always defined; double, so it keeps fractions. With base
        // 0.5, step 0.25, id 500 and 1000 live nodes, the range from 0 to 1 gives 0.625.
        const double live = std::max<qint64>(1, DataTreeNode::liveNodeCount);
        progress(from + (to - from) * (base + step * node->id() / live));
    }

    int columnFor(const QString &name)
    {
        auto it = columnIndex.constFind(name);
        if (it != columnIndex.constEnd())
            return it.value();
        columns.append(name);
        columnIndex.insert(name, columns.size() - 1);
        return columns.size() - 1;
    }
};

// Rows copied by long-layout arrays between two progress reports.
constexpr qint64 copyReportInterval = 4096;

// Sets the cell of every row; rows grow only as far as the cell (the caller pads them to the
// final width once, which keeps wide records from padding every row at every value).
void setCell(QList<QStringList> &rows, int index, const QString &value)
{
    for (QStringList &row : rows) {
        // For index 3, a row with one cell gains three empty ones, and the last is then
        // overwritten.
        while (row.size() <= index)
            row.append(QString());
        row[index] = value;
    }
}

// parentPath is the joined column name path of the node's parent.
void flatten(FlattenContext &context, const DataTreeNode *node, int depth,
             const QString &parentPath, QList<QStringList> &rows)
{
    if (node->id() % 1000 == 0)
        context.report(node);

    const int type = node->type();
    QString path;
    // Names above and at a record are dropped, so equal fields of different records share a
    // column: "city" in "address" becomes "address.city" in each.
    if (depth > 1 && !(depth == 2 && type == QJsonValue::Object)) {
        path = parentPath;
        if (!node->name().isEmpty())
            path = path.isEmpty() ? node->name() : path + QLatin1Char('.') + node->name();
    }

    // Relies on Null, Bool, Double and String being consecutive; holders (-1), arrays and objects
    // fall outside the range.
    if (type >= QJsonValue::Null && type <= QJsonValue::String) {
        setCell(rows, context.columnFor(path), node->value());
        return;
    }

    const QList<DataTreeNode *> children = node->children();
    if (type == QJsonValue::Array) {
        if (context.longLayout) {
            // Returning before the clear below keeps the current rows; an empty array would
            // otherwise erase them.
            if (children.isEmpty())
                return;
            // Each element starts from these rows, so arrays multiply: a record with arrays of 2
            // and 3 scalars goes from 1 row to 2, then 6. Elements are unnamed in this layout and
            // share the array's column path.
            const QList<QStringList> saved = rows;
            rows.clear();
            for (const DataTreeNode *child : children) {
                // Sibling arrays multiply the rows, so a small text can ask for more rows
                // than memory holds: report while copying, so the memory check can stop it.
                context.copiedRows += saved.size();
                if (context.copiedRows >= copyReportInterval) {
                    context.copiedRows = 0;
                    context.report(node);
                }
                QList<QStringList> copy = saved;
                flatten(context, child, depth + 1, path, copy);
                rows.append(copy);
            }
        } else {
            for (const DataTreeNode *child : children)
                flatten(context, child, depth + 1, path, rows);
        }
        return;
    }

    if (depth == 2) {
        // The record fills a list of its own, so its values cannot reach rows of earlier records.
        // Long-layout arrays may grow it to several rows before it is appended.
        QList<QStringList> record{QStringList()};
        if (!node->name().isEmpty())
            setCell(record, context.columnFor(QStringLiteral("_ObjectName_")), node->name());
        for (const DataTreeNode *child : children)
            flatten(context, child, depth + 1, path, record);
        rows.append(record);
        return;
    }
    for (const DataTreeNode *child : children)
        flatten(context, child, depth + 1, path, rows);
}

} // namespace

void DataTreeNode::flattenToRows(const ProgressHook &progress, const DataTreeNode *node,
                                 QStringList &columns, QList<QStringList> &rows, bool longLayout,
                                 double base, double step, double from, double to)
{
    if (!node)
        return;
    FlattenContext context{progress, columns, {}, longLayout, base, step, from, to};
    context.columnIndex.reserve(columns.size());
    // Backwards, because a later insert replaces an earlier one: for columns a, b, a the name a
    // ends at index 0, its first place.
    for (int i = columns.size() - 1; i >= 0; --i)
        context.columnIndex.insert(columns.at(i), i);
    const QString parentPath =
        node->m_parent ? node->m_parent->columnNamePath().join(QLatin1Char('.')) : QString();
    // Depth is counted once here and then passed down, sparing a walk up the ancestors at every
    // node.
    flatten(context, node, node->depth(), parentPath, rows);
}
