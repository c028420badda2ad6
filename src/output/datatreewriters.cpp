#include "output/datatreewriters.h"

#include "data/dataset.h"
#include "data/datatree.h"
#include "data/fileformat.h"
#include "data/numbertext.h"
#include "output/cellreader.h"
#include "output/outputoptions.h"
#include "output/textwriteframe.h"
#include "output/unwritablecharacters.h"

#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{

void reportTreeRowsEvery1000(const WriteProgress &progress, int r, int rows)
{
    if (progress && r % 1000 == 0)
        progress(r, rows);
}

// Column names split at "." once per write.
QList<QStringList> columnPaths(const Dataset &dataset)
{
    QList<QStringList> paths;
    for (const QString &name : dataset.columnNames())
        paths.append(name.split(QLatin1Char('.')));
    return paths;
}

// One row node under parent, with one path of nodes per column.
DataTreeNode *addRowNode(DataTreeNode *parent, const Dataset &dataset, int r,
                         const QList<QStringList> &paths, bool valueMembers)
{
    auto *row = new DataTreeNode(parent, QString(), QString(), DataTreeNode::NoSourceType);
    for (int c = 0; c < paths.size(); ++c) {
        const QStringList &parts = paths.at(c);
        DataTreeNode *current = row;
        for (int p = 0; p < parts.size(); ++p) {
            const bool last = p == parts.size() - 1;
            DataTreeNode *next = last ? nullptr : current->child(parts.at(p));
            // A group gets its first child as it is made: one found without children is an
            // earlier column's value.
            if (next && valueMembers && !next->hasChildren()) {
                auto *value =
                    new DataTreeNode(next, QString(), next->value(), DataTreeNode::NoSourceType);
                value->setColumn(next->column());
                value->setOrder(next->order());
                next->setValue(QString());
            }
            if (!next)
                next =
                    new DataTreeNode(current, parts.at(p), QString(), DataTreeNode::NoSourceType);
            if (last)
                next->setValue(dataset.cell(RowIndex(r), ColumnIndex(c)));
            next->setColumn(ColumnIndex(c));
            next->setOrder(c);
            current = next;
        }
    }
    return row;
}

// The attribute key of a "_" column: the name without the "_" as a tag name; empty (the
// attribute is left out) when nothing but "!" follows the "_".
QString xmlAttributeKey(const QString &name)
{
    const QString key = name.mid(1);
    for (const QChar c : key) {
        if (c != QLatin1Char('!'))
            return xmlTagName(key);
    }
    return QString();
}

// The keys for sibling names in their order: a name met again gets "-2", "-3" ... (the first
// that no sibling has), so that no object repeats a key. renamed (may be null) collects
// "'name' as 'key'" for each name changed.
QStringList uniqueSiblingKeys(const QStringList &names, QStringList *renamed)
{
    QSet<QString> used;
    used.reserve(names.size());
    for (const QString &name : names)
        used.insert(name);
    QSet<QString> seen;
    QStringList keys;
    keys.reserve(names.size());
    for (const QString &name : names) {
        if (!seen.contains(name)) {
            seen.insert(name);
            keys.append(name);
            continue;
        }
        QString key;
        for (int n = 2;; ++n) {
            key = QStringLiteral("%1-%2").arg(name).arg(n);
            if (!used.contains(key))
                break;
        }
        used.insert(key);
        keys.append(key);
        if (renamed)
            renamed->append(QStringLiteral("'%1' as '%2'").arg(name, key));
    }
    return keys;
}

// The warning for repeated names written under other keys: the first five, then a count.
QString renamedKeysMessage(const QStringList &renamed)
{
    if (renamed.isEmpty())
        return QString();
    QString text = QStringLiteral("Repeated column names written with unique keys: %1")
                       .arg(renamed.mid(0, 5).join(QStringLiteral(", ")));
    if (renamed.size() > 5)
        text += QStringLiteral(" + %1 other(s)").arg(renamed.size() - 5);
    return text;
}

// The comment text made safe inside "<!--" "-->": no "--" and no "-" at the end.
QString xmlCommentText(const QString &comment, int *dropped)
{
    // A comment holds no references: its CR stays as it is.
    QString text = xmlName(comment, true, dropped);
    text.replace(QLatin1String("&#13;"), QLatin1String("\r"));
    while (text.contains(QLatin1String("--")))
        text.replace(QLatin1String("--"), QLatin1String("- -"));
    if (text.endsWith(QLatin1Char('-')))
        text += QLatin1Char(' ');
    return text;
}

// An escaped value (xmlName) as an attribute value: a reader turns a tab or LF written as it
// is into a space (attribute-value normalisation), so they are written as references.
QString xmlAttributeValue(QString escaped)
{
    if (escaped.contains(QLatin1Char('\n')) || escaped.contains(QLatin1Char('\t'))) {
        escaped.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
        escaped.replace(QLatin1Char('\t'), QLatin1String("&#9;"));
    }
    return escaped;
}

QString jsonValueText(const DataTreeNode *node, const QMap<int, JsonType> &types, int *issueCount,
                      QStringList *messages)
{
    const int column = node->column().value();
    const JsonType type = types.value(column, JsonAutomatic);
    const QString value = node->value();
    bool issue = false;
    QString text;
    switch (type) {
    case JsonBoolean: {
        bool ok = false;
        const bool on = textToBool(value, true, true, &ok);
        if (ok)
            text = on ? QStringLiteral("true") : QStringLiteral("false");
        else
            issue = true;
        break;
    }
    case JsonNumber:
        if (isPlainNumber(value))
            text = value.trimmed();
        else
            issue = true;
        break;
    case JsonRawData:
        text = value.isEmpty() ? QStringLiteral("null") : value;
        break;
    default:
        text = QLatin1Char('"') + jsonEscape(value) + QLatin1Char('"');
        break;
    }
    if (issue) {
        text = QStringLiteral("null");
        int count = 1;
        if (issueCount)
            count = ++*issueCount;
        if (messages && count <= 5) {
            messages->append(QStringLiteral("'%1' not of type %2 in column %3.")
                                 .arg(value, jsonTypeName(type), QString::number(column + 1)));
        }
    }
    return text;
}

// The trimmed text follows the JSON number grammar:
// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumberText(const QString &text)
{
    const QChar *c = text.constData();
    const QChar *end = c + text.size();
    while (c != end && c->isSpace())
        ++c;
    while (end != c && (end - 1)->isSpace())
        --end;
    const auto digit = [&]() { return c != end && c->unicode() >= '0' && c->unicode() <= '9'; };
    if (c != end && *c == QLatin1Char('-'))
        ++c;
    if (!digit())
        return false;
    if (*c == QLatin1Char('0')) {
        ++c;
    } else {
        while (digit())
            ++c;
    }
    if (c != end && *c == QLatin1Char('.')) {
        ++c;
        if (!digit())
            return false;
        while (digit())
            ++c;
    }
    if (c != end && (*c == QLatin1Char('e') || *c == QLatin1Char('E'))) {
        ++c;
        if (c != end && (*c == QLatin1Char('+') || *c == QLatin1Char('-')))
            ++c;
        if (!digit())
            return false;
        while (digit())
            ++c;
    }
    return c == end;
}

// A lone surrogate, which no encoding holds, is written as U+FFFD and counted in *changed (may
// be null).
void appendJsonEscaped(QString &out, const QString &text, int *changed = nullptr)
{
    const QChar *data = text.constData();
    const int size = text.size();
    int plainFrom = 0;
    for (int i = 0; i < size; ++i) {
        const ushort u = data[i].unicode();
        if (u >= 0x20 && u != '"' && u != '/' && u != '\\' && (u & 0xF800) != 0xD800)
            continue;
        if ((u & 0xF800) == 0xD800) {
            if (u < 0xDC00 && i + 1 < size && data[i + 1].isLowSurrogate()) {
                ++i; // a pair stays as it is
                continue;
            }
            out.append(data + plainFrom, i - plainFrom);
            plainFrom = i + 1;
            out += QChar(0xFFFD);
            if (changed)
                ++*changed;
            continue;
        }
        out.append(data + plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (u) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '/':
            out += QLatin1String("\\/");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case 0x08:
            out += QLatin1String("\\b");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case 0x0C:
            out += QLatin1String("\\f");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        }
    }
    out.append(data + plainFrom, size - plainFrom);
}

// The value of a leaf of the type as JSON: the text of its type, or null with issue set when
// it does not fit the type (a Boolean or a Number). *changed (may be null) counts the lone
// surrogates written as U+FFFD.
void appendJsonValue(QString &out, const QString &value, JsonType type, bool *issue,
                     int *changed = nullptr)
{
    *issue = false;
    switch (type) {
    case JsonBoolean: {
        bool ok = false;
        const bool on = textToBool(value, true, true, &ok);
        if (ok) {
            out += on ? QLatin1String("true") : QLatin1String("false");
            return;
        }
        break;
    }
    case JsonNumber:
        if (isJsonNumberText(value)) {
            out += value.trimmed();
            return;
        }
        break;
    case JsonRawData:
        if (value.isEmpty()) {
            out += QLatin1String("null");
        } else {
            const int start = out.size();
            out += value;
            const int replaced = makeWritable(out, start, UnwritableRule::Escaped);
            if (changed)
                *changed += replaced;
        }
        return;
    default:
        out += QLatin1Char('"');
        appendJsonEscaped(out, value, changed);
        out += QLatin1Char('"');
        return;
    }
    out += QLatin1String("null");
    *issue = true;
}

// A leaf's value written once for a distinct text.
struct JsonValue {
    QString text;
    bool issue = false;
    int changed = 0; // lone surrogates written as U+FFFD
};

// An XML value written once for a distinct text, with the forbidden characters it left out.
struct XmlValue {
    QString text;
    int dropped = 0;
};

// The shape every row's tree takes, built once from the column names as datasetToTree builds
// each row: node 0 is the row, every other node comes after its parent. Per row, markPresence
// tells which nodes the pruning of empty values would keep, so that a row is written as its
// tree would be without building it.
class RowShape
{
public:
    struct Node {
        QString name;
        int parent = -1;
        int valueColumn = -1; // the column whose cell is the node's value
        int column = -1;      // the last column that passed through the node
        QVector<int> children;
        QVector<int> byOrder; // children by order (the column through them)
        QString jsonKey;
        // The key of the node's own value where it has children as well: "" (the JSON reader
        // reads a member without a name as the value of the column its object is named by).
        QString jsonValueKey;
        JsonType type = JsonAutomatic;
        QString tag;
        bool underscore = false; // the name starts with "_": an attribute when a leaf
        QString attributeKey;
    };

    RowShape(const Dataset &dataset, int indentWidth) : m_cells(dataset), m_width(indentWidth)
    {
        nodes.append(Node());
        const QStringList names = dataset.columnNames();
        for (int c = 0; c < names.size(); ++c) {
            const QStringList parts = names.at(c).split(QLatin1Char('.'));
            int current = 0;
            for (int p = 0; p < parts.size(); ++p) {
                const bool last = p == parts.size() - 1;
                int next = -1;
                if (!last) {
                    for (const int child : qAsConst(nodes[current].children)) {
                        if (nodes.at(child).name == parts.at(p)) {
                            next = child;
                            break;
                        }
                    }
                }
                if (next < 0) {
                    next = nodes.size();
                    Node node;
                    node.name = parts.at(p);
                    node.parent = current;
                    nodes.append(node);
                    nodes[current].children.append(next);
                }
                if (last)
                    nodes[next].valueColumn = c;
                nodes[next].column = c;
                current = next;
            }
        }
        for (Node &node : nodes) {
            node.byOrder = node.children;
            std::sort(node.byOrder.begin(), node.byOrder.end(),
                      [this](int a, int b) { return nodes.at(a).column < nodes.at(b).column; });
        }
        m_present.resize(nodes.size());
        m_presentChildren.resize(nodes.size());
    }

    // Marks the nodes row r keeps; false when the row itself is pruned.
    bool markPresence(int r, bool removeEmpty)
    {
        m_row = r;
        const int n = nodes.size();
        if (!removeEmpty) {
            for (int i = 0; i < n; ++i) {
                m_present[i] = true;
                m_presentChildren[i] = nodes.at(i).children.size();
            }
            return true;
        }
        std::fill(m_presentChildren.begin(), m_presentChildren.end(), 0);
        for (int i = n - 1; i >= 0; --i) {
            const Node &node = nodes.at(i);
            const bool present = m_presentChildren[i] > 0 ||
                                 (node.valueColumn >= 0 && !m_cells.isEmpty(r, node.valueColumn));
            m_present[i] = present;
            if (present && node.parent >= 0)
                ++m_presentChildren[node.parent];
        }
        return m_present[0];
    }

    bool isPresent(int i) const { return m_present.at(i); }
    bool hasPresentChild(int i) const { return m_presentChildren.at(i) > 0; }
    // The rows' cells, read without making the cells of compact columns.
    CellReader &cells() { return m_cells; }
    // Calls f(child, isLastPresentChild) for the present children in list order.
    template <typename F> void forPresentChildren(int i, F f) const
    {
        int left = m_presentChildren.at(i);
        for (const int child : nodes.at(i).children) {
            if (m_present.at(child))
                f(child, --left == 0);
        }
    }
    const QString &indent(int depth)
    {
        while (m_indents.size() <= depth)
            m_indents.append(QString(m_width * m_indents.size(), QLatin1Char(' ')));
        return m_indents.at(depth);
    }

    QVector<Node> nodes;

private:
    CellReader m_cells;
    int m_width;
    int m_row = -1;
    QVector<char> m_present;
    QVector<int> m_presentChildren;
    QVector<QString> m_indents;
};

} // namespace

DataTreeNode *datasetToTree(const Dataset &dataset, bool removeEmpty, bool valueMembers)
{
    auto *root = new DataTreeNode(nullptr, QString(), QString(), DataTreeNode::NoSourceType);
    const QList<QStringList> paths = columnPaths(dataset);
    for (int r = 0; r < dataset.rowCount(); ++r)
        addRowNode(root, dataset, r, paths, valueMembers);
    if (removeEmpty)
        pruneEmptyNodes(root);
    return root;
}

void pruneEmptyNodes(DataTreeNode *node)
{
    const QList<DataTreeNode *> children = node->children();
    for (DataTreeNode *child : children) {
        if (child->value().isEmpty() && !child->hasChildren())
            delete child;
        else
            pruneEmptyNodes(child);
    }
    if (node->value().isEmpty() && !node->hasChildren() && node->hasParent())
        delete node;
}

QString jsonEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    appendJsonEscaped(out, text);
    return out;
}

QString xmlName(const QString &text, bool forValue, int *dropped)
{
    bool plain = forValue || !text.startsWith(QLatin1Char('!'));
    for (int i = 0; plain && i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        plain = u >= 0x20 ? u != '&' && u != '"' && u != '\'' && u != '<' && u != '>' &&
                                (forValue || u != ' ') && (u < 0xD800 || u > 0xDFFF) && u < 0xFFFE
                          : u == 0x09 || u == 0x0A || (u == 0x0D && !forValue);
    }
    if (plain)
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '\r':
            // A reader turns a CR written as it is into LF (end-of-line handling); the
            // reference survives.
            if (forValue)
                out += QLatin1String("&#13;");
            else
                out += c;
            break;
        default:
            out += c;
        }
    }
    const int changed = makeWritable(out, 0, UnwritableRule::Xml);
    if (dropped)
        *dropped += changed;
    if (!forValue) {
        int bangs = 0;
        while (bangs < out.size() && out.at(bangs) == QLatin1Char('!'))
            ++bangs;
        out.remove(0, bangs);
        out.replace(QLatin1Char(' '), QLatin1Char('-'));
    }
    return out;
}

QString xmlTagName(const QString &text)
{
    int bangs = 0;
    while (bangs < text.size() && text.at(bangs) == QLatin1Char('!'))
        ++bangs;
    QString out;
    out.reserve(text.size() - bangs + 1);
    for (int i = bangs; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (u == ' ')
            out += QLatin1Char('-');
        else if (c.isLetter() || (u < 128 && c.isDigit()) ||
                 (u > 127 && c.category() == QChar::Number_DecimalDigit) || u == '_' || u == '-' ||
                 u == '.')
            out += c;
        else
            out += QLatin1Char('_');
    }
    if (out.isEmpty() || !(out.at(0).isLetter() || out.at(0) == QLatin1Char('_')))
        out.prepend(QLatin1Char('_'));
    return out;
}

bool isUtfCodec(const QString &encoding)
{
    return encoding.contains(QLatin1String("utf"), Qt::CaseInsensitive);
}

void makeJsonKeysUnique(DataTreeNode *node, QStringList *renamed)
{
    const QList<DataTreeNode *> children = node->children();
    if (!node->hasParent()) {
        // The root's children are the rows, which are array elements without keys.
        for (DataTreeNode *row : children)
            makeJsonKeysUnique(row, renamed);
        return;
    }
    QStringList names;
    names.reserve(children.size());
    for (const DataTreeNode *child : children)
        names.append(child->name());
    const QStringList keys = uniqueSiblingKeys(names, renamed);
    for (int k = 0; k < children.size(); ++k) {
        if (keys.at(k) != names.at(k))
            children.at(k)->setName(keys.at(k));
        makeJsonKeysUnique(children.at(k), renamed);
    }
}

void writeJsonNode(QTextStream &stream, const DataTreeNode *node, int indentWidth,
                   const QString &terminator, const QMap<int, JsonType> &types, int *issueCount,
                   QStringList *messages)
{
    const QString indent(std::max(0, indentWidth) * node->depth(), QLatin1Char(' '));
    const QLatin1String comma(node->hasNextSibling() ? "," : "");
    if (node->hasChildren()) {
        stream << indent;
        // Only a row goes without a key: a nameless group inside a row still needs one.
        if (!node->name().isEmpty() || node->depth() > 1)
            stream << QLatin1Char('"') << jsonEscape(node->name()) << QLatin1String("\": {");
        else
            stream << QLatin1Char('{');
        stream << terminator;
        for (const DataTreeNode *child : node->children())
            writeJsonNode(stream, child, indentWidth, terminator, types, issueCount, messages);
        stream << indent << QLatin1Char('}') << comma << terminator;
    } else if (node->name().isEmpty() && node->depth() <= 1) {
        // A row without members (a dataset without columns) is an empty object.
        stream << indent << QLatin1String("{}") << comma << terminator;
    } else {
        stream << indent << QLatin1Char('"') << jsonEscape(node->name()) << QLatin1String("\": ")
               << jsonValueText(node, types, issueCount, messages) << comma << terminator;
    }
}

bool writeJson(QTextStream &stream, const Dataset &dataset, const QMap<int, JsonType> &types,
               bool byteOrderMark, const QString &encoding, int indentWidth, bool removeEmpty,
               int lineEnding, int *issueCount, QStringList *messages,
               const WriteProgress &progress, QString *message, QString *error)
{
    if (!beginTextWrite(stream, encoding, byteOrderMark, error))
        return false;
    const QString t = lineEndingText(lineEnding);
    TextBlockSink sink(stream);
    // What the encoding cannot hold in a key or a text is written as a \u escape.
    const EncodingCheck &encodable = sink.encoding();
    RowShape shape(dataset, std::max(0, indentWidth));
    QStringList renamed;
    // What a key changed (see jsonEscape) counts each time the key is written.
    QVector<int> keyChanges(shape.nodes.size(), 0);
    const auto jsonKey = [&encodable](const QString &key) {
        QString text = QLatin1Char('"') + jsonEscape(key) + QLatin1String("\": ");
        encodable.escapeUnheld(text, 0, appendJsonCodePointEscape);
        return text;
    };
    for (int p = 0; p < shape.nodes.size(); ++p) {
        const QVector<int> children = shape.nodes.at(p).children;
        // A column that is both a value and the parent of others ("cost" and
        // "cost._currency") keeps its value as the object's member without a name.
        const bool ownValue = shape.nodes.at(p).valueColumn >= 0 && !children.isEmpty();
        QStringList names;
        if (ownValue)
            names.append(QString());
        for (const int child : children)
            names.append(shape.nodes.at(child).name);
        const QStringList keys = uniqueSiblingKeys(names, &renamed);
        if (ownValue)
            shape.nodes[p].jsonValueKey = jsonKey(keys.first());
        const int first = ownValue ? 1 : 0;
        for (int k = first; k < keys.size(); ++k) {
            const int child = children.at(k - first);
            shape.nodes[child].jsonKey = jsonKey(keys.at(k));
            keyChanges[child] = unwritableCount(keys.at(k), UnwritableRule::Escaped);
        }
    }
    QVector<JsonType> columnTypes(dataset.columnCount(), JsonAutomatic);
    for (RowShape::Node &node : shape.nodes) {
        node.type =
            types.value(node.valueColumn >= 0 ? node.valueColumn : node.column, JsonAutomatic);
        if (node.valueColumn >= 0)
            columnTypes[node.valueColumn] = node.type;
    }
    CellReader &cells = shape.cells();
    EncodedCells values(cells, [&columnTypes, &encodable](const QString &text, int column) {
        JsonValue value;
        const JsonType type = columnTypes.at(column);
        appendJsonValue(value.text, text, type, &value.issue, &value.changed);
        if (type != JsonRawData)
            encodable.escapeUnheld(value.text, 0, appendJsonCodePointEscape);
        return value;
    });
    if (message)
        *message = renamedKeysMessage(renamed);
    UnwritableCount unwritable(UnwritableRule::Escaped);
    QString &out = sink.text();
    out += QLatin1Char('[');
    out += t;
    const QString rowClose = shape.indent(1) + QLatin1Char('}');
    bool anyRow = false;

    // Writes the value of node i in row r (after its key).
    const auto writeValue = [&](const RowShape::Node &node, int r) {
        const int c = node.valueColumn;
        bool issue = false;
        if (c < 0) {
            appendJsonValue(out, QString(), node.type, &issue);
        } else {
            const CellReader::Cell cell = cells.locate(r, c);
            if (const JsonValue *value = values.shared(cell, c)) {
                out += value->text;
                issue = value->issue;
                unwritable.add(value->changed);
            } else {
                int changed = 0;
                const int start = out.size();
                appendJsonValue(out, cells.text(c, cell), node.type, &issue, &changed);
                if (node.type != JsonRawData)
                    encodable.escapeUnheld(out, start, appendJsonCodePointEscape);
                unwritable.add(changed);
            }
        }
        if (!issue)
            return;
        int count = 1;
        if (issueCount)
            count = ++*issueCount;
        if (messages && count <= 5) {
            const QString value = c < 0 ? QString() : cells.text(r, c);
            const int column = c < 0 ? node.column : c;
            messages->append(QStringLiteral("'%1' not of type %2 in column %3.")
                                 .arg(value, jsonTypeName(node.type), QString::number(column + 1)));
        }
    };

    // Writes a present node that is not a row, followed by a comma when last is false.
    const std::function<void(int, int, bool, int)> writeNode = [&](int i, int depth, bool last,
                                                                   int r) {
        const RowShape::Node &node = shape.nodes.at(i);
        out += shape.indent(depth);
        unwritable.add(keyChanges.at(i));
        out += node.jsonKey;
        if (shape.hasPresentChild(i)) {
            out += QLatin1Char('{');
            out += t;
            const int c = node.valueColumn;
            if (c >= 0 && !(removeEmpty && cells.isEmpty(r, c))) {
                out += shape.indent(depth + 1);
                out += node.jsonValueKey;
                writeValue(node, r);
                out += QLatin1Char(',');
                out += t;
            }
            shape.forPresentChildren(
                i, [&](int child, bool lastChild) { writeNode(child, depth + 1, lastChild, r); });
            out += shape.indent(depth);
            out += QLatin1Char('}');
        } else {
            writeValue(node, r);
        }
        if (!last)
            out += QLatin1Char(',');
        out += t;
    };

    // A row's closing line is written once the next row that is present is known, so that
    // it knows whether a comma follows.
    const int rows = dataset.rowCount();
    if (shape.nodes.size() == 1) {
        // Rows without members (a dataset without columns) are empty objects.
        for (int r = 0; r < rows && !removeEmpty; ++r) {
            out += shape.indent(1) + QLatin1String("{}");
            if (r + 1 < rows)
                out += QLatin1Char(',');
            out += t;
        }
    }
    for (int r = 0; r < rows && shape.nodes.size() > 1; ++r) {
        reportTreeRowsEvery1000(progress, r, rows);
        shape.cells().prefetchAhead(r);
        if (!shape.markPresence(r, removeEmpty))
            continue;
        if (anyRow) {
            out += rowClose;
            out += QLatin1Char(',');
            out += t;
        }
        anyRow = true;
        out += shape.indent(1);
        out += QLatin1Char('{');
        out += t;
        shape.forPresentChildren(0, [&](int child, bool last) { writeNode(child, 2, last, r); });
        sink.flushIfFull();
    }
    if (anyRow) {
        out += rowClose;
        out += t;
    }
    out += QLatin1Char(']');
    out += t;
    appendWriterMessage(message, unwritable.message(dataset, dataset.rowCount() > 0, FormatJson));
    appendWriterMessage(message, sink.unheldMessage(dataset, encoding, false, false));
    return endTextWrite(stream, sink, error);
}

void writeXmlNode(QTextStream &stream, const DataTreeNode *node, int indentWidth,
                  const QString &terminator, const QString &above, const QString &below,
                  int *dropped)
{
    if (!node->hasChildren())
        return;
    const int width = std::max(0, indentWidth);
    const QString i0(width * node->depth(), QLatin1Char(' '));
    const QString i1(width * (node->depth() + 1), QLatin1Char(' '));
    const QString z = xmlTagName(node->name());

    QList<const DataTreeNode *> elements;
    QMap<QString, QString> attributes;
    bool hasLeafOrNested = false;
    for (const DataTreeNode *child : node->children()) {
        if (!child->hasChildren() && child->name().startsWith(QLatin1Char('_'))) {
            const QString v = xmlName(child->value(), true, dropped);
            if (v.isEmpty())
                continue;
            const QString k = xmlAttributeKey(child->name());
            if (k.isEmpty())
                continue;
            attributes.insert(k, xmlAttributeValue(v));
        } else {
            elements.append(child);
            hasLeafOrNested = true;
        }
    }
    const QString ownValue = xmlName(node->value(), true, dropped);
    if (hasLeafOrNested && !ownValue.isEmpty()) {
        QString key = QStringLiteral("value");
        while (attributes.contains(key))
            key.prepend(QLatin1Char('_'));
        attributes.insert(key, xmlAttributeValue(ownValue));
    }
    std::sort(elements.begin(), elements.end(),
              [](const DataTreeNode *a, const DataTreeNode *b) { return a->order() < b->order(); });
    const auto writeChildren = [&]() {
        for (const DataTreeNode *child : qAsConst(elements)) {
            if (child->hasChildren()) {
                writeXmlNode(stream, child, indentWidth, terminator, QString(), QString(), dropped);
            } else {
                const QString name = xmlTagName(child->name());
                stream << i1 << QLatin1Char('<') << name << QLatin1Char('>')
                       << xmlName(child->value(), true, dropped) << QLatin1String("</") << name
                       << QLatin1Char('>') << terminator;
            }
        }
    };
    if (attributes.isEmpty() && !hasLeafOrNested && !ownValue.isEmpty()) {
        // Only attributes without a value: the element keeps its own value.
        stream << i0 << QLatin1Char('<') << z << QLatin1Char('>') << ownValue << QLatin1String("</")
               << z << QLatin1Char('>') << terminator;
        return;
    }
    if (!attributes.isEmpty()) {
        stream << i0 << QLatin1Char('<') << z << QLatin1Char(' ');
        bool first = true;
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
            if (!first)
                stream << QLatin1Char(' ');
            first = false;
            stream << it.key() << QLatin1String("=\"") << it.value() << QLatin1Char('"');
        }
        if (!hasLeafOrNested) {
            if (!ownValue.isEmpty())
                stream << QLatin1Char('>') << ownValue << QLatin1String("</") << z
                       << QLatin1Char('>') << terminator;
            else
                stream << QLatin1String("/>") << terminator;
        } else {
            stream << QLatin1Char('>') << terminator;
            writeChildren();
            stream << i0 << QLatin1String("</") << z << QLatin1Char('>') << terminator;
        }
        return;
    }
    if (!above.isEmpty()) {
        for (const QString &line : above.split(QLatin1Char('\n')))
            stream << i0 << line << terminator;
    }
    stream << i0 << QLatin1Char('<') << z << QLatin1Char('>') << terminator;
    if (!below.isEmpty()) {
        for (const QString &line : below.split(QLatin1Char('\n')))
            stream << i1 << line << terminator;
    }
    writeChildren();
    stream << i0 << QLatin1String("</") << z << QLatin1Char('>') << terminator;
}

bool writeXml(QTextStream &stream, const Dataset &dataset, bool byteOrderMark,
              const QString &encoding, const QString &aboveRoot, const QString &rootPath,
              const QString &belowRoot, const QString &rowPath, int indentWidth,
              const QString &comment, bool removeEmpty, int lineEnding,
              const WriteProgress &progress, QString *message, QString *error)
{
    if (!beginTextWrite(stream, encoding, byteOrderMark, error))
        return false;
    const QString t = lineEndingText(lineEnding);
    int dropped = 0;
    TextBlockSink sink(stream);
    QString &out = sink.text();

    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(encoding);
    out += t;
    if (!comment.isEmpty()) {
        out += QLatin1String("<!--") + xmlCommentText(comment, &dropped) + QLatin1String("-->");
        out += t;
    }

    // The root path: the first part names the outermost element, the last the one that holds
    // the rows; the row path likewise from the row element inwards.
    const QStringList rootParts = rootPath.split(QLatin1Char('.'));
    const QStringList rowParts = rowPath.split(QLatin1Char('.'));
    const int width = std::max(0, indentWidth);
    RowShape shape(dataset, width);
    for (RowShape::Node &node : shape.nodes) {
        node.tag = xmlTagName(node.name);
        node.underscore = node.name.startsWith(QLatin1Char('_'));
        if (node.underscore)
            node.attributeKey = xmlAttributeKey(node.name);
    }
    // A name cannot hold a character reference: what the encoding cannot hold in one becomes
    // "_", counted.
    const EncodingCheck &encodable = sink.encoding();
    int unheldInNames = 0;
    const auto heldName = [&](QString name) {
        unheldInNames += encodable.replaceUnheld(name, 0, QLatin1Char('_'));
        return name;
    };
    const auto tagOf = [&](const QString &name) { return heldName(xmlTagName(name)); };
    for (RowShape::Node &node : shape.nodes) {
        node.tag = heldName(node.tag);
        node.attributeKey = heldName(node.attributeKey);
    }
    // What the encoding cannot hold in a value is written as a character reference.
    const auto valueText = [&encodable](const QString &text, int *dropped) {
        QString value = xmlName(text, true, dropped);
        encodable.escapeUnheld(value, 0, appendCharacterReference);
        return value;
    };
    CellReader &cells = shape.cells();
    EncodedCells xmlValues(cells, [&valueText](const QString &text, int) {
        XmlValue value;
        value.text = valueText(text, &value.dropped);
        return value;
    });
    // The node's value XML-escaped (empty for a node without a value), counting what it
    // leaves out.
    const auto valueOf = [&](int i, int r) {
        const int c = shape.nodes.at(i).valueColumn;
        if (c < 0)
            return QString();
        const CellReader::Cell cell = cells.locate(r, c);
        if (const XmlValue *value = xmlValues.shared(cell, c)) {
            dropped += value->dropped;
            return value->text;
        }
        return valueText(cells.text(c, cell), &dropped);
    };
    const auto startTag = [&](int depth, const QString &tag) {
        out += shape.indent(depth);
        out += QLatin1Char('<');
        out += tag;
        out += QLatin1Char('>');
        out += t;
    };
    const auto endTag = [&](int depth, const QString &tag) {
        out += shape.indent(depth);
        out += QLatin1String("</");
        out += tag;
        out += QLatin1Char('>');
        out += t;
    };

    // Writes a present node that has present children, at its depth.
    const std::function<void(int, int, int)> writeElement = [&](int i, int depth, int r) {
        const RowShape::Node &node = shape.nodes.at(i);
        QMap<QString, QString> attributes;
        bool hasElements = false;
        shape.forPresentChildren(i, [&](int child, bool) {
            const RowShape::Node &c = shape.nodes.at(child);
            if (shape.hasPresentChild(child) || !c.underscore) {
                hasElements = true;
                return;
            }
            const QString v = valueOf(child, r);
            if (!v.isEmpty() && !c.attributeKey.isEmpty())
                attributes.insert(c.attributeKey, xmlAttributeValue(v));
        });
        const QString ownValue = valueOf(i, r);
        if (hasElements && !ownValue.isEmpty()) {
            QString key = QStringLiteral("value");
            while (attributes.contains(key))
                key.prepend(QLatin1Char('_'));
            attributes.insert(key, xmlAttributeValue(ownValue));
        }
        const auto writeChildren = [&]() {
            for (const int child : shape.nodes.at(i).byOrder) {
                if (!shape.isPresent(child))
                    continue;
                const RowShape::Node &c = shape.nodes.at(child);
                if (shape.hasPresentChild(child)) {
                    writeElement(child, depth + 1, r);
                } else if (!c.underscore) {
                    out += shape.indent(depth + 1);
                    out += QLatin1Char('<');
                    out += c.tag;
                    out += QLatin1Char('>');
                    out += valueOf(child, r);
                    out += QLatin1String("</");
                    out += c.tag;
                    out += QLatin1Char('>');
                    out += t;
                }
            }
        };
        if (attributes.isEmpty() && !hasElements && !ownValue.isEmpty()) {
            // Only attributes without a value: the element keeps its own value.
            out += shape.indent(depth) + QLatin1Char('<') + node.tag + QLatin1Char('>') + ownValue +
                   QLatin1String("</") + node.tag + QLatin1Char('>') + t;
            return;
        }
        if (attributes.isEmpty()) {
            startTag(depth, node.tag);
            writeChildren();
            endTag(depth, node.tag);
            return;
        }
        out += shape.indent(depth) + QLatin1Char('<') + node.tag + QLatin1Char(' ');
        bool first = true;
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
            if (!first)
                out += QLatin1Char(' ');
            first = false;
            out += it.key() + QLatin1String("=\"") + it.value() + QLatin1Char('"');
        }
        if (hasElements) {
            out += QLatin1Char('>') + t;
            writeChildren();
            endTag(depth, node.tag);
        } else if (!ownValue.isEmpty()) {
            out +=
                QLatin1Char('>') + ownValue + QLatin1String("</") + node.tag + QLatin1Char('>') + t;
        } else {
            out += QLatin1String("/>") + t;
        }
    };

    // Each row is written in turn; the elements around the rows are opened at the first row
    // that is present and closed after the last.
    const int rowDepth = rootParts.size();
    shape.nodes[0].tag = tagOf(rowParts.last());
    QStringList rowTags;
    for (int p = 0; p + 1 < rowParts.size(); ++p)
        rowTags.append(tagOf(rowParts.at(p)));
    bool opened = false;
    const int rows = dataset.rowCount();
    for (int r = 0; r < rows; ++r) {
        reportTreeRowsEvery1000(progress, r, rows);
        shape.cells().prefetchAhead(r);
        if (!shape.markPresence(r, removeEmpty))
            continue;
        if (!opened) {
            opened = true;
            for (int p = 0; p < rootParts.size(); ++p) {
                const QString tag = tagOf(rootParts.at(p));
                if (p == 0 && !aboveRoot.isEmpty()) {
                    for (const QString &line : aboveRoot.split(QLatin1Char('\n')))
                        out += line + t;
                }
                startTag(p, tag);
                if (p == 0 && !belowRoot.isEmpty()) {
                    for (const QString &line : belowRoot.split(QLatin1Char('\n')))
                        out += shape.indent(1) + line + t;
                }
            }
        }
        for (int p = 0; p < rowTags.size(); ++p)
            startTag(rowDepth + p, rowTags.at(p));
        const int innerDepth = rowDepth + rowTags.size();
        if (shape.hasPresentChild(0))
            writeElement(0, innerDepth, r);
        else
            out += shape.indent(innerDepth) + QLatin1Char('<') + shape.nodes[0].tag +
                   QLatin1String("></") + shape.nodes[0].tag + QLatin1Char('>') + t;
        for (int p = rowTags.size() - 1; p >= 0; --p)
            endTag(rowDepth + p, rowTags.at(p));
        sink.flushIfFull();
    }
    if (opened) {
        for (int p = rootParts.size() - 1; p >= 0; --p)
            endTag(p, tagOf(rootParts.at(p)));
    } else {
        // No rows: the elements around them are written as the tree stands, through the
        // sink as the rows would be, so that the encoding's rule holds for their names and for
        // the lines above and below the root.
        auto *root = new DataTreeNode(nullptr, tagOf(rootParts.last()), QString(),
                                      DataTreeNode::NoSourceType);
        DataTreeNode *top = root;
        for (int p = rootParts.size() - 2; p >= 0; --p) {
            auto *outer = new DataTreeNode(nullptr, tagOf(rootParts.at(p)), QString(),
                                           DataTreeNode::NoSourceType);
            top->setParent(outer);
            top = outer;
        }
        const std::unique_ptr<DataTreeNode> owner(top);
        QString text;
        {
            QTextStream tree(&text);
            writeXmlNode(tree, top, indentWidth, t, aboveRoot, belowRoot, &dropped);
        }
        out += text;
    }
    UnwritableCount unwritable(UnwritableRule::Xml);
    unwritable.add(dropped);
    // Element names are made valid names (xmlTagName): only values count.
    appendWriterMessage(message, unwritable.message(dataset, false, FormatXml));
    // Names hold no references: what they could not hold became "_", the rest '?'.
    appendWriterMessage(message, unheldMessage(dataset, encodable, unheldInNames, encoding, true,
                                               false, QLatin1Char('_')));
    appendWriterMessage(message, sink.unheldMessage(dataset, encoding, false, false));
    return endTextWrite(stream, sink, error);
}

bool JsonWriter::write(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
                       const WriteProgress &progress, QString *message, QString *error) const
{
    const bool removeEmpty =
        options.itemOptions ? options.itemOptions->removeEmpty : OutputOptions().removeEmpty;
    return writeJson(stream, dataset, options.jsonTypes, options.byteOrderMark, options.encoding,
                     options.indentWidth, removeEmpty, options.lineEnding, options.issueCount,
                     options.issues, progress, message, error);
}

bool XmlWriter::write(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
                      const WriteProgress &progress, QString *message, QString *error) const
{
    const OutputOptions defaults;
    const OutputOptions &o = options.itemOptions ? *options.itemOptions : defaults;
    return writeXml(stream, dataset, options.byteOrderMark, options.encoding, o.xml.aboveRoot,
                    o.xml.rootName, o.xml.belowRoot, o.xml.rowName, options.indentWidth,
                    options.comment, o.removeEmpty, options.lineEnding, progress, message, error);
}
