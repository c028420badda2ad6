#include "output/datatreewriters.h"

#include "data/codepoints.h"
#include "data/dataset.h"
#include "data/datatree.h"
#include "data/fileformat.h"
#include "data/jsontextreader.h"
#include "data/nestednames.h"
#include "data/numbertext.h"
#include "data/xmlnamechars.h"
#include "input/xmlreader.h"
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

// A column name for a message: a long one cut short.
QString shortName(const QString &name)
{
    constexpr int Shown = 60;
    return codePointCount(name) <= Shown ? name
                                         : codePointLeft(name, Shown) + QStringLiteral("...");
}

void reportTreeRowsEvery1000(const WriteProgress &progress, int r, int rows)
{
    if (progress && r % 1000 == 0)
        progress(r, rows);
}

// The attribute name of a "_" column's part: the part without its "_" as a name ("_type" is
// type="..."), which the XML reader reads back with the "_" before it. A part that is "_"
// alone or whose rest starts with "_" again keeps its "_", which the reader keeps too.
QString xmlAttributeName(const QString &part)
{
    const QString rest = part.mid(1);
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('_')))
        return xmlTagName(rest);
    return xmlTagName(part);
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
        if (u >= 0x20 && u != '"' && u != '/' && u != '\\' && (u & 0xF800) != 0xD800 && u != 0xFEFF)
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
            // Control characters, and U+FEFF, which a reader may drop as a byte order mark
            // where a text starts with it.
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
        int parent = -1;
        int valueColumn = -1; // the column whose cell is the node's value
        QVector<int> children;
        QVector<int> byOrder;           // children by order (the last column through them)
        bool attribute = false;         // XML: written as an attribute of its parent
        bool attributeChildren = false; // XML: some of its children are attributes
        // What is written for the node: the JSON key text ("\"key\": ") or the XML name.
        QString written;
        JsonType type = JsonAutomatic;
    };

    RowShape(const Dataset &dataset, const NestedLayout &layout, int indentWidth)
        : m_cells(dataset), m_width(indentWidth)
    {
        const QVector<NestedLayout::Node> &planned = layout.nodes();
        nodes.resize(planned.size());
        for (int i = 0; i < planned.size(); ++i) {
            Node &node = nodes[i];
            node.parent = planned.at(i).parent;
            node.valueColumn = planned.at(i).valueColumn;
            node.children = planned.at(i).children;
            node.byOrder = node.children;
            std::sort(node.byOrder.begin(), node.byOrder.end(), [&planned](int a, int b) {
                return planned.at(a).column < planned.at(b).column;
            });
            node.attribute = planned.at(i).attribute;
            node.written = planned.at(i).written;
            if (node.attribute && node.parent >= 0)
                nodes[node.parent].attributeChildren = true;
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
        if (c == QLatin1Char(' ')) {
            out += QLatin1Char('-');
        } else if (c != QLatin1Char(':') && isXmlNameChar(c)) {
            out += c;
        } else {
            // A character outside the Basic Multilingual Plane is one "_" for its pair.
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            out += QLatin1Char('_');
        }
    }
    // Names that start with "xml" in any case are reserved ("xmlns" declares a namespace): a
    // "_" before them, which the reader drops again.
    if (out.isEmpty() || !isXmlNameStartChar(out.at(0)) ||
        out.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        out.prepend(QLatin1Char('_'));
    return out;
}

bool isUtfCodec(const QString &encoding)
{
    return encoding.contains(QLatin1String("utf"), Qt::CaseInsensitive);
}

namespace
{

bool removeEmptyOf(const TextWriteOptions &options)
{
    return options.itemOptions ? options.itemOptions->removeEmpty : OutputOptions().removeEmpty;
}

// The rows of one JSON write: the layout of the columns, each node's key written once, each
// distinct value encoded once, and the row's members written from them.
class JsonRowWriter
{
public:
    JsonRowWriter(const Dataset &dataset, const TextWriteOptions &options, TextBlockSink &sink)
        : m_layout(dataset.columnNames(), NestedLayout::Json),
          m_shape(dataset, m_layout, std::max(0, options.indentWidth)), m_options(options),
          m_out(sink.text()), m_encodable(sink.encoding()), m_t(lineEndingText(options.lineEnding)),
          m_removeEmpty(removeEmptyOf(options)), m_unwritable(UnwritableRule::Escaped),
          m_columnTypes(dataset.columnCount(), JsonAutomatic),
          m_values(m_shape.cells(), Encoder{this})
    {
        prepareKeys();
        prepareTypes();
    }

    const NestedLayout &layout() const { return m_layout; }
    QString unwritableMessage(const Dataset &dataset) const
    {
        return m_unwritable.message(dataset, dataset.rowCount() > 0, FormatJson);
    }

    // Writes row r, after the comma that closes the row before; false when the row is left
    // out (every value empty, with remove empty).
    bool writeRow(int r, bool afterRow)
    {
        m_shape.cells().prefetchAhead(r);
        if (!m_shape.markPresence(r, m_removeEmpty))
            return false;
        if (afterRow) {
            m_out += m_shape.indent(1);
            m_out += QLatin1String("},");
            m_out += m_t;
        }
        m_out += m_shape.indent(1);
        m_out += QLatin1Char('{');
        m_out += m_t;
        writeMembers(0, 2, r);
        return true;
    }

    void closeLastRow()
    {
        m_out += m_shape.indent(1);
        m_out += QLatin1Char('}');
        m_out += m_t;
    }

    // Rows of a dataset without columns are empty objects.
    bool hasMembers() const { return m_shape.nodes.size() > 1; }

private:
    // Each node's key text, made once: what the encoding cannot hold in it is a \u escape, and
    // what it changed counts each time the key is written.
    void prepareKeys()
    {
        m_keyChanges.resize(m_shape.nodes.size());
        for (int i = 1; i < m_shape.nodes.size(); ++i) {
            const QString key = m_shape.nodes.at(i).written;
            m_shape.nodes[i].written = keyText(key);
            m_keyChanges[i] = unwritableCount(key, UnwritableRule::Escaped);
        }
        // A node's own value beside its members is the member without a name, which the
        // JSON reader reads as the value of the column the object is named by.
        m_valueKey = keyText(QString());
    }

    QString keyText(const QString &key) const
    {
        QString text = QLatin1Char('"') + jsonEscape(key) + QLatin1String("\": ");
        m_encodable.escapeUnheld(text, 0, appendJsonCodePointEscape);
        return text;
    }

    void prepareTypes()
    {
        for (int i = 0; i < m_shape.nodes.size(); ++i) {
            RowShape::Node &node = m_shape.nodes[i];
            const int column =
                node.valueColumn >= 0 ? node.valueColumn : m_layout.nodes().at(i).column;
            node.type = m_options.jsonTypes.value(column, JsonAutomatic);
            if (node.valueColumn >= 0)
                m_columnTypes[node.valueColumn] = node.type;
        }
    }

    // The value of node i in row r (after its key).
    void writeValue(const RowShape::Node &node, int i, int r)
    {
        const int c = node.valueColumn;
        CellReader &cells = m_shape.cells();
        bool issue = false;
        if (c < 0) {
            appendJsonValue(m_out, QString(), node.type, &issue);
        } else {
            const CellReader::Cell cell = cells.locate(r, c);
            if (const JsonValue *value = m_values.shared(cell, c)) {
                m_out += value->text;
                issue = value->issue;
                m_unwritable.add(value->changed);
            } else {
                int changed = 0;
                const int start = m_out.size();
                appendJsonValue(m_out, cells.text(c, cell), node.type, &issue, &changed);
                if (node.type != JsonRawData)
                    m_encodable.escapeUnheld(m_out, start, appendJsonCodePointEscape);
                m_unwritable.add(changed);
            }
        }
        if (issue)
            noteIssue(node, i, r);
    }

    void noteIssue(const RowShape::Node &node, int i, int r)
    {
        int count = 1;
        if (m_options.issueCount)
            count = ++*m_options.issueCount;
        if (m_options.issues && count <= 5) {
            const int c = node.valueColumn;
            const QString value = c < 0 ? QString() : m_shape.cells().text(r, c);
            const int column = c < 0 ? m_layout.nodes().at(i).column : c;
            m_options.issues->append(QStringLiteral("'%1' not of type %2 in column %3.")
                                         .arg(value, jsonTypeName(node.type))
                                         .arg(column + 1));
        }
    }

    // The members of present node i at the depth: its own value first (where it has present
    // members too), then each present member.
    void writeMembers(int i, int depth, int r)
    {
        const RowShape::Node &node = m_shape.nodes.at(i);
        const int c = node.valueColumn;
        if (c >= 0 && !(m_removeEmpty && m_shape.cells().isEmpty(r, c))) {
            m_out += m_shape.indent(depth);
            m_out += m_valueKey;
            writeValue(node, i, r);
            if (m_shape.hasPresentChild(i))
                m_out += QLatin1Char(',');
            m_out += m_t;
        }
        m_shape.forPresentChildren(
            i, [&](int child, bool lastChild) { writeMember(child, depth, lastChild, r); });
    }

    // A present node that is not a row, followed by a comma unless it is the last member.
    void writeMember(int i, int depth, bool last, int r)
    {
        const RowShape::Node &node = m_shape.nodes.at(i);
        m_out += m_shape.indent(depth);
        m_unwritable.add(m_keyChanges.at(i));
        m_out += node.written;
        if (m_shape.hasPresentChild(i)) {
            m_out += QLatin1Char('{');
            m_out += m_t;
            writeMembers(i, depth + 1, r);
            m_out += m_shape.indent(depth);
            m_out += QLatin1Char('}');
        } else {
            writeValue(node, i, r);
        }
        if (!last)
            m_out += QLatin1Char(',');
        m_out += m_t;
    }

    NestedLayout m_layout;
    RowShape m_shape;
    const TextWriteOptions &m_options;
    QString &m_out;
    const EncodingCheck &m_encodable;
    const QString m_t;
    const bool m_removeEmpty;
    UnwritableCount m_unwritable;
    QVector<JsonType> m_columnTypes;
    // A distinct text encoded as a value of its column's type.
    struct Encoder {
        const JsonRowWriter *writer;
        JsonValue operator()(const QString &text, int column) const
        {
            JsonValue value;
            const JsonType type = writer->m_columnTypes.at(column);
            appendJsonValue(value.text, text, type, &value.issue, &value.changed);
            if (type != JsonRawData)
                writer->m_encodable.escapeUnheld(value.text, 0, appendJsonCodePointEscape);
            return value;
        }
    };
    EncodedCells<Encoder> m_values;
    QVector<int> m_keyChanges;
    QString m_valueKey;
};

// Why the columns cannot be written as JSON that the reader reads, or empty: objects nested
// deeper than it reads (MaxJsonDepth; the array of rows and a row's object are two levels).
QString jsonLayoutProblem(const Dataset &dataset, const NestedLayout &layout)
{
    const QVector<NestedLayout::Node> &nodes = layout.nodes();
    QVector<int> level(nodes.size(), 0);
    for (int i = 1; i < nodes.size(); ++i) {
        level[i] = level.at(nodes.at(i).parent) + 1;
        if (!nodes.at(i).children.isEmpty() && level.at(i) + 2 > MaxJsonDepth) {
            const int c = nodes.at(i).column;
            return QStringLiteral("The name of column %1 '%2' has too many parts: its objects "
                                  "would be nested deeper than the %3 levels JSON is read to")
                .arg(c + 1)
                .arg(shortName(dataset.columnName(ColumnIndex(c))))
                .arg(MaxJsonDepth);
        }
    }
    return QString();
}

} // namespace

bool writeJson(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
               const WriteProgress &progress, QString *message, QString *error)
{
    if (!beginTextWrite(stream, options.encoding, options.byteOrderMark, error))
        return false;
    TextBlockSink sink(stream);
    JsonRowWriter rows(dataset, options, sink);
    const QString problem = jsonLayoutProblem(dataset, rows.layout());
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    const QString t = lineEndingText(options.lineEnding);
    QString &out = sink.text();
    out += QLatin1Char('[');
    out += t;
    const int rowCount = dataset.rowCount();
    if (!rows.hasMembers()) {
        // Rows without members (a dataset without columns) are empty objects.
        for (int r = 0; r < rowCount && !removeEmptyOf(options); ++r) {
            out +=
                QString(std::max(0, options.indentWidth), QLatin1Char(' ')) + QLatin1String("{}");
            if (r + 1 < rowCount)
                out += QLatin1Char(',');
            out += t;
        }
    } else {
        // A row's closing line is written once the next row that is present is known, so
        // that it knows whether a comma follows.
        bool anyRow = false;
        for (int r = 0; r < rowCount; ++r) {
            reportTreeRowsEvery1000(progress, r, rowCount);
            anyRow = rows.writeRow(r, anyRow) || anyRow;
            sink.flushIfFull();
        }
        if (anyRow)
            rows.closeLastRow();
    }
    out += QLatin1Char(']');
    out += t;
    for (const QString &line : rows.layout().readBackMessages())
        appendWriterMessage(message, line);
    appendWriterMessage(message, rows.unwritableMessage(dataset));
    appendWriterMessage(message, sink.unheldMessage(dataset, options.encoding, false, false));
    return endTextWrite(stream, sink, error);
}

namespace
{

// A node and its subtree on one line, without white space between the elements.
void writeXmlNodeInLine(QTextStream &stream, const DataTreeNode *node, int *dropped)
{
    const QString tag = xmlTagName(node->name());
    QMap<QString, QString> attributes;
    QList<const DataTreeNode *> elements;
    for (const DataTreeNode *child : node->children()) {
        if (!child->hasChildren() && child->name().startsWith(QLatin1Char('_'))) {
            const QString v = xmlName(child->value(), true, dropped);
            if (!v.isEmpty())
                attributes.insert(xmlAttributeName(child->name()), xmlAttributeValue(v));
        } else {
            elements.append(child);
        }
    }
    std::stable_sort(
        elements.begin(), elements.end(),
        [](const DataTreeNode *a, const DataTreeNode *b) { return a->order() < b->order(); });
    stream << QLatin1Char('<') << tag;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        stream << QLatin1Char(' ') << it.key() << QLatin1String("=\"") << it.value()
               << QLatin1Char('"');
    const QString value = xmlName(node->value(), true, dropped);
    if (elements.isEmpty() && value.isEmpty() && node->hasChildren()) {
        // Attributes alone, or a group with nothing to hold, as the row writer writes them.
        stream << QLatin1String("/>");
        return;
    }
    stream << QLatin1Char('>') << value;
    for (const DataTreeNode *child : qAsConst(elements))
        writeXmlNodeInLine(stream, child, dropped);
    stream << QLatin1String("</") << tag << QLatin1Char('>');
}

} // namespace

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
            attributes.insert(xmlAttributeName(child->name()), xmlAttributeValue(v));
        } else {
            elements.append(child);
            hasLeafOrNested = true;
        }
    }
    const QString ownValue = xmlName(node->value(), true, dropped);
    if (hasLeafOrNested && !ownValue.isEmpty()) {
        // A value beside child elements: on one line, the value first (see writeXml).
        stream << i0;
        writeXmlNodeInLine(stream, node, dropped);
        stream << terminator;
        return;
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
    if (!hasLeafOrNested && ownValue.isEmpty() && above.isEmpty() && below.isEmpty()) {
        // A group with nothing to hold: no text between tags, where other readers would find
        // the white space of indentation.
        stream << i0 << QLatin1Char('<') << z << QLatin1String("/>") << terminator;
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

namespace
{

// The rows of one XML write: the layout of the columns with each element and attribute name
// made valid and held by the encoding, each distinct value escaped once, and the row elements
// written from them.
class XmlRowWriter
{
public:
    XmlRowWriter(const Dataset &dataset, const TextWriteOptions &options, TextBlockSink &sink)
        : m_encodable(sink.encoding()),
          m_layout(dataset.columnNames(), NestedLayout::Xml,
                   [this](const QString &part, bool attribute) {
                       return heldName(attribute ? xmlAttributeName(part) : xmlTagName(part));
                   }),
          m_shape(dataset, m_layout, std::max(0, options.indentWidth)), m_out(sink.text()),
          m_t(lineEndingText(options.lineEnding)), m_removeEmpty(removeEmptyOf(options)),
          m_values(m_shape.cells(), Encoder{this})
    {
    }

    // A name holds no character reference: what the encoding cannot hold in one becomes "_",
    // counted.
    QString heldName(QString name)
    {
        m_unheldInNames += m_encodable.replaceUnheld(name, 0, QLatin1Char('_'));
        return name;
    }
    QString tagOf(const QString &name) { return heldName(xmlTagName(name)); }
    int unheldInNames() const { return m_unheldInNames; }
    int &dropped() { return m_dropped; }
    const NestedLayout &layout() const { return m_layout; }
    RowShape &shape() { return m_shape; }

    void setRowTag(const QString &tag) { m_shape.nodes[0].written = tag; }

    // Marks what row r writes; false when the row is left out (every value empty, with
    // remove empty).
    bool markRow(int r)
    {
        m_shape.cells().prefetchAhead(r);
        return m_shape.markPresence(r, m_removeEmpty);
    }

    // Writes row r's element at the depth, once markRow(r) has marked it.
    void writeRow(int r, int depth) { writeElement(0, depth, r, false); }

    void startTag(int depth, const QString &tag)
    {
        m_out += m_shape.indent(depth);
        m_out += QLatin1Char('<');
        m_out += tag;
        m_out += QLatin1Char('>');
        m_out += m_t;
    }
    void endTag(int depth, const QString &tag)
    {
        m_out += m_shape.indent(depth);
        m_out += QLatin1String("</");
        m_out += tag;
        m_out += QLatin1Char('>');
        m_out += m_t;
    }

private:
    // What the encoding cannot hold in a value is written as a character reference.
    QString valueText(const QString &text, int *dropped) const
    {
        QString value = xmlName(text, true, dropped);
        m_encodable.escapeUnheld(value, 0, appendCharacterReference);
        return value;
    }

    // Node i's value XML-escaped (empty for a node without a value), counting what it leaves
    // out.
    QString valueOf(int i, int r)
    {
        const int c = m_shape.nodes.at(i).valueColumn;
        if (c < 0)
            return QString();
        CellReader &cells = m_shape.cells();
        const CellReader::Cell cell = cells.locate(r, c);
        if (const XmlValue *value = m_values.shared(cell, c)) {
            m_dropped += value->dropped;
            return value->text;
        }
        return valueText(cells.text(c, cell), &m_dropped);
    }

    // The start tag's attributes: the present attribute children with a value, by name.
    // False when there is none.
    bool appendAttributes(int i, int r)
    {
        if (!m_shape.nodes.at(i).attributeChildren)
            return false;
        QMap<QString, QString> attributes;
        m_shape.forPresentChildren(i, [&](int child, bool) {
            const RowShape::Node &c = m_shape.nodes.at(child);
            if (!c.attribute)
                return;
            const QString value = valueOf(child, r);
            if (!value.isEmpty())
                attributes.insert(c.written, xmlAttributeValue(value));
        });
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
            m_out += QLatin1Char(' ');
            m_out += it.key();
            m_out += QLatin1String("=\"");
            m_out += it.value();
            m_out += QLatin1Char('"');
        }
        return !attributes.isEmpty();
    }

    bool hasPresentElement(int i) const
    {
        for (const int child : m_shape.nodes.at(i).children) {
            if (m_shape.isPresent(child) && !m_shape.nodes.at(child).attribute)
                return true;
        }
        return false;
    }

    // A leaf element: its value between its tags (the usual column).
    void writeLeaf(int i, int depth, int r, bool inLine)
    {
        const QString &tag = m_shape.nodes.at(i).written;
        if (!inLine)
            m_out += m_shape.indent(depth);
        m_out += QLatin1Char('<');
        m_out += tag;
        m_out += QLatin1Char('>');
        m_out += valueOf(i, r);
        m_out += QLatin1String("</");
        m_out += tag;
        m_out += QLatin1Char('>');
        if (!inLine)
            m_out += m_t;
    }

    // Writes present node i's element at the depth: its attributes, then its value, its child
    // elements (by the order of the columns through them), or both. An element that holds a
    // value and child elements is written on one line, the value first (mixed content), so
    // that a reader finds the value without the white space of indentation; its children are
    // written inline with it.
    void writeElement(int i, int depth, int r, bool inLine)
    {
        const RowShape::Node &node = m_shape.nodes.at(i);
        const QString &tag = node.written;
        if (!inLine)
            m_out += m_shape.indent(depth);
        m_out += QLatin1Char('<');
        m_out += tag;
        const bool attributes = appendAttributes(i, r);
        const QString value = valueOf(i, r);
        const bool elements = hasPresentElement(i);
        if (!elements && value.isEmpty() && (attributes || !node.children.isEmpty())) {
            // Attributes alone, or a group with nothing to hold in this row: no text between
            // tags, where other readers would find the white space of indentation.
            m_out += QLatin1String("/>");
        } else {
            m_out += QLatin1Char('>');
            m_out += value;
            if (elements) {
                const bool childrenInLine = inLine || !value.isEmpty();
                if (!childrenInLine)
                    m_out += m_t;
                for (const int child : node.byOrder) {
                    const RowShape::Node &c = m_shape.nodes.at(child);
                    if (!m_shape.isPresent(child) || c.attribute)
                        continue;
                    if (c.children.isEmpty())
                        writeLeaf(child, depth + 1, r, childrenInLine);
                    else
                        writeElement(child, depth + 1, r, childrenInLine);
                }
                if (!childrenInLine)
                    m_out += m_shape.indent(depth);
            }
            m_out += QLatin1String("</");
            m_out += tag;
            m_out += QLatin1Char('>');
        }
        if (!inLine)
            m_out += m_t;
    }

    const EncodingCheck &m_encodable;
    int m_unheldInNames = 0;
    int m_dropped = 0;
    NestedLayout m_layout;
    RowShape m_shape;
    QString &m_out;
    const QString m_t;
    const bool m_removeEmpty;
    // A distinct text escaped as a value.
    struct Encoder {
        const XmlRowWriter *writer;
        XmlValue operator()(const QString &text, int) const
        {
            XmlValue value;
            value.text = writer->valueText(text, &value.dropped);
            return value;
        }
    };
    EncodedCells<Encoder> m_values;
};

// The declaration, and the comment ("--" broken up) when there is one.
void writeXmlProlog(QString &out, const QString &encoding, const QString &comment, const QString &t,
                    int *dropped)
{
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(encoding);
    out += t;
    if (!comment.isEmpty()) {
        out += QLatin1String("<!--") + xmlCommentText(comment, dropped) + QLatin1String("-->");
        out += t;
    }
}

// The elements around the rows when there are none, written as the tree stands, through the
// sink as the rows would be, so that the encoding's rule holds for their names and for the
// lines above and below the root.
void writeEmptyXmlRoot(QString &out, XmlRowWriter &rows, const QStringList &rootParts,
                       const XmlWriteOptions &xml, int indentWidth, const QString &t)
{
    auto *root = new DataTreeNode(nullptr, rows.tagOf(rootParts.last()), QString(),
                                  DataTreeNode::NoSourceType);
    DataTreeNode *top = root;
    for (int p = rootParts.size() - 2; p >= 0; --p) {
        auto *outer = new DataTreeNode(nullptr, rows.tagOf(rootParts.at(p)), QString(),
                                       DataTreeNode::NoSourceType);
        top->setParent(outer);
        top = outer;
    }
    const std::unique_ptr<DataTreeNode> owner(top);
    QString text;
    {
        QTextStream tree(&text);
        writeXmlNode(tree, top, indentWidth, t, xml.aboveRoot, xml.belowRoot, &rows.dropped());
    }
    out += text;
}

// How the XML reader reads the written file back. It takes the elements inside the outermost
// one for the records: with a root path of one part each row is a record, and the row path's
// further elements are groups around its columns; with more parts the root path's second
// element is the one record, holding every row (rows written: how many), and the reader numbers
// a column met again in a record, as it numbers any repeated element.
QStringList xmlReadBackMessages(const NestedLayout &layout, const QStringList &rootTags,
                                const QStringList &rowPathTags, int rows)
{
    const QStringList around = rootTags.mid(1) + rowPathTags;
    QStringList outerParts;
    for (int p = 1; p < around.size(); ++p)
        outerParts.append(xmlElementPart(around.at(p)));
    QStringList messages = layout.readBackMessages(outerParts);
    if (rootTags.size() > 1 && rows > 1) {
        messages.prepend(
            QStringLiteral("Rows read back as one: XML is read with the elements inside the "
                           "outermost one as the records, and the root path '%1' puts the %2 "
                           "rows into one of them ('%3'); row 1's columns read back under the "
                           "names below, row 2's with \".1\" after them, row 3's with \".2\", and "
                           "so on (a value after an empty one of its column takes the empty "
                           "one's place)")
                .arg(rootTags.join(QLatin1Char('.')), QString::number(rows),
                     xmlElementPart(rootTags.at(1))));
    }
    return messages;
}

// Why the file cannot be written as XML that the reader reads, or empty: a name of the root
// path, the row path (rowTags, the row's own element last) or a column longer than the reader
// takes (MaxXmlNameLength), or elements nested deeper than it reads (XmlReader::maxDepth).
// recordDepth: how deep below the record the row's own element is, the record counting 1.
QString xmlLayoutProblem(const Dataset &dataset, const NestedLayout &layout, const RowShape &shape,
                         const QStringList &rootTags, const QStringList &rowTags, int recordDepth)
{
    // Every element around the rows is named by a part of the root or row path.
    for (const auto &path : {qMakePair(QStringLiteral("root"), &rootTags),
                             qMakePair(QStringLiteral("row"), &rowTags)}) {
        for (const QString &tag : *path.second) {
            if (tag.size() > MaxXmlNameLength)
                return QStringLiteral("The %1 path gives an XML name of %2 characters; XML is "
                                      "read with names of at most %3")
                    .arg(path.first)
                    .arg(tag.size())
                    .arg(MaxXmlNameLength);
        }
    }
    if (recordDepth > XmlReader::maxDepth)
        return QStringLiteral("The root and row paths have too many parts: the rows would be "
                              "nested deeper than the %1 levels XML is read to")
            .arg(XmlReader::maxDepth);
    const auto columnOf = [&](int i) {
        const NestedLayout::Node &node = layout.nodes().at(i);
        const int c = node.valueColumn >= 0 ? node.valueColumn : node.column;
        return QStringLiteral("column %1 '%2'")
            .arg(c + 1)
            .arg(shortName(dataset.columnName(ColumnIndex(c))));
    };
    QVector<int> depth(shape.nodes.size(), recordDepth);
    for (int i = 1; i < shape.nodes.size(); ++i) {
        const RowShape::Node &node = shape.nodes.at(i);
        if (node.written.size() > MaxXmlNameLength) {
            return QStringLiteral("The name of %1 gives an XML name of %2 characters; XML is "
                                  "read with names of at most %3")
                .arg(columnOf(i))
                .arg(node.written.size())
                .arg(MaxXmlNameLength);
        }
        depth[i] = depth.at(node.parent) + (node.attribute ? 0 : 1);
        if (depth.at(i) > XmlReader::maxDepth) {
            return QStringLiteral("The name of %1 has too many parts: its elements would be "
                                  "nested deeper than the %2 levels XML is read to")
                .arg(columnOf(i))
                .arg(XmlReader::maxDepth);
        }
    }
    return QString();
}

} // namespace

bool writeXml(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
              const WriteProgress &progress, QString *message, QString *error)
{
    if (!beginTextWrite(stream, options.encoding, options.byteOrderMark, error))
        return false;
    const OutputOptions defaults;
    const XmlWriteOptions &xml = (options.itemOptions ? *options.itemOptions : defaults).xml;
    const QString t = lineEndingText(options.lineEnding);
    TextBlockSink sink(stream);
    QString &out = sink.text();
    XmlRowWriter rows(dataset, options, sink);
    writeXmlProlog(out, options.encoding, options.comment, t, &rows.dropped());

    // The root path: the first part names the outermost element, the last the one that holds
    // the rows; the row path likewise from the row element inwards.
    const QStringList rootParts = xml.rootName.split(QLatin1Char('.'));
    const QStringList rowParts = xml.rowName.split(QLatin1Char('.'));
    rows.setRowTag(rows.tagOf(rowParts.last()));
    QStringList rootTags;
    for (const QString &part : rootParts)
        rootTags.append(rows.tagOf(part));
    QStringList rowTags;
    for (int p = 0; p + 1 < rowParts.size(); ++p)
        rowTags.append(rows.tagOf(rowParts.at(p)));
    const int rowDepth = rootParts.size();
    const int innerDepth = rowDepth + rowTags.size();
    RowShape &shape = rows.shape();
    // The record a reader meets is the element below the root: the elements of a row's columns
    // are as deep as the root path's further parts, the row path and the column's own.
    const QString problem = xmlLayoutProblem(dataset, rows.layout(), shape, rootTags,
                                             rowTags + QStringList{shape.nodes.at(0).written},
                                             rootParts.size() - 1 + rowParts.size());
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }

    // Each row is written in turn; the elements around the rows are opened at the first row
    // that is present and closed after the last.
    bool opened = false;
    int written = 0;
    const int rowCount = dataset.rowCount();
    for (int r = 0; r < rowCount; ++r) {
        reportTreeRowsEvery1000(progress, r, rowCount);
        if (!rows.markRow(r))
            continue;
        ++written;
        if (!opened) {
            opened = true;
            for (int p = 0; p < rootParts.size(); ++p) {
                if (p == 0 && !xml.aboveRoot.isEmpty()) {
                    for (const QString &line : xml.aboveRoot.split(QLatin1Char('\n')))
                        out += line + t;
                }
                rows.startTag(p, rootTags.at(p));
                if (p == 0 && !xml.belowRoot.isEmpty()) {
                    for (const QString &line : xml.belowRoot.split(QLatin1Char('\n')))
                        out += shape.indent(1) + line + t;
                }
            }
        }
        for (int p = 0; p < rowTags.size(); ++p)
            rows.startTag(rowDepth + p, rowTags.at(p));
        rows.writeRow(r, innerDepth);
        for (int p = rowTags.size() - 1; p >= 0; --p)
            rows.endTag(rowDepth + p, rowTags.at(p));
        sink.flushIfFull();
    }
    if (opened) {
        for (int p = rootParts.size() - 1; p >= 0; --p)
            rows.endTag(p, rootTags.at(p));
    } else {
        writeEmptyXmlRoot(out, rows, rootParts, xml, options.indentWidth, t);
    }
    UnwritableCount unwritable(UnwritableRule::Xml);
    unwritable.add(rows.dropped());
    for (const QString &line : xmlReadBackMessages(
             rows.layout(), rootTags, rowTags + QStringList{shape.nodes.at(0).written}, written))
        appendWriterMessage(message, line);
    // Element names are made valid names (xmlTagName): only values count.
    appendWriterMessage(message, unwritable.message(dataset, false, FormatXml));
    // Names hold no references: what they could not hold became "_", the rest '?'.
    appendWriterMessage(message, unheldMessage(dataset, sink.encoding(), rows.unheldInNames(),
                                               options.encoding, true, false, QLatin1Char('_')));
    appendWriterMessage(message, sink.unheldMessage(dataset, options.encoding, false, false));
    return endTextWrite(stream, sink, error);
}

bool JsonWriter::write(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
                       const WriteProgress &progress, QString *message, QString *error) const
{
    return writeJson(stream, dataset, options, progress, message, error);
}

bool XmlWriter::write(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
                      const WriteProgress &progress, QString *message, QString *error) const
{
    return writeXml(stream, dataset, options, progress, message, error);
}
