#include "data/datatree.h"

#include "data/numbertext.h"
#include "data/stringpool.h"
#include "data/textutils.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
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
    if (level <= 1 || (level == 2 && m_type == QJsonValue::Object))
        return QStringList();
    QStringList path = m_parent->columnNamePath();
    if (!m_name.isEmpty())
        path.append(m_name);
    return path;
}

// --- JSON values to nodes ---

namespace {

struct JsonMember;

// A JSON value as the tree builder needs it: its type, the text of a scalar (a number as
// written in the source, or as doubleText gives it for a QJsonValue) and, for arrays and
// objects, the elements or members (objects already in QJsonObject key order).
struct JsonItem
{
    int type = QJsonValue::Null;
    QString text;
    std::vector<JsonMember> members;
};

struct JsonMember
{
    QString key;
    JsonItem value;
};

// Converts a QJsonValue; an undefined value gives type Undefined, which adds no node.
JsonItem itemFromJsonValue(const QJsonValue &value)
{
    JsonItem item;
    item.type = value.type();
    switch (value.type()) {
    case QJsonValue::Bool:
        item.text = boolText(value.toBool());
        break;
    case QJsonValue::Double:
        item.text = doubleText(value.toDouble());
        break;
    case QJsonValue::String:
        item.text = value.toString();
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        item.members.reserve(static_cast<size_t>(array.size()));
        for (const QJsonValue &element : array)
            item.members.push_back({QString(), itemFromJsonValue(element)});
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        item.members.reserve(static_cast<size_t>(object.size()));
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            item.members.push_back({it.key(), itemFromJsonValue(it.value())});
        break;
    }
    default:
        break;
    }
    return item;
}

struct BuildOptions
{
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
                QString key = member.key;
                key.replace(QLatin1Char('.'), QLatin1Char('-'));
                buildNodes(member.value, cleaned(key, options), node, options);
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

// A strict reader of JSON text (RFC 8259) that keeps each number's source text.
class JsonTextReader
{
public:
    static constexpr int MaxDepth = 1024;

    explicit JsonTextReader(const QByteArray &text) : m_text(text) {}

    bool read(JsonItem &item)
    {
        m_pos = 0;
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
        skipWhitespace();
        if (atEnd())
            return fail(QCoreApplication::translate("DataTreeNode", "the text holds no value"));
        if (!readValue(item, 0))
            return false;
        skipWhitespace();
        if (!atEnd())
            return fail(QCoreApplication::translate("DataTreeNode",
                                                    "unexpected text after the value"));
        return true;
    }

    // "%1 at line %2, column %3" for the place where reading stopped.
    QString errorMessage() const
    {
        int line = 1;
        int column = 1;
        for (int i = 0; i < m_errorPos && i < m_text.size(); ++i) {
            if (m_text.at(i) == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<unsigned char>(m_text.at(i)) & 0xC0) != 0x80) {
                ++column;
            }
        }
        return QCoreApplication::translate("DataTreeNode",
                                           "Malformed JSON: %1 at line %2, column %3")
            .arg(m_error)
            .arg(line)
            .arg(column);
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return m_text.at(m_pos); }

    bool fail(const QString &message)
    {
        m_error = message;
        m_errorPos = m_pos;
        return false;
    }

    void skipWhitespace()
    {
        while (!atEnd()) {
            const char c = peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_pos;
        }
    }

    bool readValue(JsonItem &item, int depth)
    {
        if (atEnd())
            return fail(QCoreApplication::translate("DataTreeNode", "unexpected end of text"));
        const char c = peek();
        if (c == '{' || c == '[') {
            if (depth >= MaxDepth)
                return fail(QCoreApplication::translate("DataTreeNode",
                                                        "nesting deeper than %1 levels")
                                .arg(MaxDepth));
            return c == '{' ? readObject(item, depth + 1) : readArray(item, depth + 1);
        }
        if (c == '"') {
            item.type = QJsonValue::String;
            return readString(item.text);
        }
        if (c == '-' || (c >= '0' && c <= '9'))
            return readNumber(item);
        if (readLiteral("true")) {
            item.type = QJsonValue::Bool;
            item.text = QStringLiteral("true");
            return true;
        }
        if (readLiteral("false")) {
            item.type = QJsonValue::Bool;
            item.text = QStringLiteral("false");
            return true;
        }
        if (readLiteral("null")) {
            item.type = QJsonValue::Null;
            return true;
        }
        return fail(QCoreApplication::translate("DataTreeNode", "unexpected character"));
    }

    bool readLiteral(const char *word)
    {
        const int length = static_cast<int>(qstrlen(word));
        if (m_text.size() - m_pos < length || qstrncmp(m_text.constData() + m_pos, word, length))
            return false;
        m_pos += length;
        return true;
    }

    bool readDigits()
    {
        const int start = m_pos;
        while (!atEnd() && peek() >= '0' && peek() <= '9')
            ++m_pos;
        return m_pos > start;
    }

    bool readNumber(JsonItem &item)
    {
        const int start = m_pos;
        const QString invalid = QCoreApplication::translate("DataTreeNode", "invalid number");
        if (peek() == '-')
            ++m_pos;
        if (!atEnd() && peek() == '0')
            ++m_pos;
        else if (!readDigits())
            return fail(invalid);
        if (!atEnd() && peek() == '.') {
            ++m_pos;
            if (!readDigits())
                return fail(invalid);
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            ++m_pos;
            if (!atEnd() && (peek() == '+' || peek() == '-'))
                ++m_pos;
            if (!readDigits())
                return fail(invalid);
        }
        item.type = QJsonValue::Double;
        item.text = QString::fromLatin1(m_text.constData() + start, m_pos - start);
        return true;
    }

    int hexDigit(char c) const
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool readString(QString &text)
    {
        ++m_pos; // opening quote
        text.clear();
        int runStart = m_pos;
        auto flushRun = [&]() {
            if (m_pos > runStart)
                text.append(QString::fromUtf8(m_text.constData() + runStart, m_pos - runStart));
        };
        while (true) {
            if (atEnd())
                return fail(QCoreApplication::translate("DataTreeNode", "unterminated string"));
            const char c = peek();
            if (c == '"') {
                flushRun();
                ++m_pos;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return fail(QCoreApplication::translate("DataTreeNode",
                                                        "control character in a string"));
            if (c != '\\') {
                ++m_pos;
                continue;
            }
            flushRun();
            ++m_pos;
            if (atEnd())
                return fail(QCoreApplication::translate("DataTreeNode", "unterminated string"));
            const char escape = peek();
            ++m_pos;
            switch (escape) {
            case '"': text.append(QLatin1Char('"')); break;
            case '\\': text.append(QLatin1Char('\\')); break;
            case '/': text.append(QLatin1Char('/')); break;
            case 'b': text.append(QLatin1Char('\b')); break;
            case 'f': text.append(QLatin1Char('\f')); break;
            case 'n': text.append(QLatin1Char('\n')); break;
            case 'r': text.append(QLatin1Char('\r')); break;
            case 't': text.append(QLatin1Char('\t')); break;
            case 'u': {
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = atEnd() ? -1 : hexDigit(peek());
                    if (digit < 0)
                        return fail(QCoreApplication::translate("DataTreeNode",
                                                                "invalid escape sequence"));
                    code = code * 16 + digit;
                    ++m_pos;
                }
                text.append(QChar(static_cast<ushort>(code)));
                break;
            }
            default:
                --m_pos;
                return fail(QCoreApplication::translate("DataTreeNode",
                                                        "invalid escape sequence"));
            }
            runStart = m_pos;
        }
    }

    bool readArray(JsonItem &item, int depth)
    {
        item.type = QJsonValue::Array;
        ++m_pos;
        skipWhitespace();
        if (!atEnd() && peek() == ']') {
            ++m_pos;
            return true;
        }
        while (true) {
            skipWhitespace();
            item.members.push_back(JsonMember());
            if (!readValue(item.members.back().value, depth))
                return false;
            skipWhitespace();
            if (atEnd())
                return fail(QCoreApplication::translate("DataTreeNode", "unterminated array"));
            if (peek() == ']') {
                ++m_pos;
                return true;
            }
            if (peek() != ',')
                return fail(QCoreApplication::translate("DataTreeNode", "expected , or ]"));
            ++m_pos;
        }
    }

    bool readObject(JsonItem &item, int depth)
    {
        item.type = QJsonValue::Object;
        ++m_pos;
        skipWhitespace();
        if (!atEnd() && peek() == '}') {
            ++m_pos;
            return true;
        }
        while (true) {
            skipWhitespace();
            if (atEnd() || peek() != '"')
                return fail(QCoreApplication::translate("DataTreeNode", "expected a key"));
            JsonMember member;
            if (!readString(member.key))
                return false;
            skipWhitespace();
            if (atEnd() || peek() != ':')
                return fail(QCoreApplication::translate("DataTreeNode", "expected :"));
            ++m_pos;
            skipWhitespace();
            if (!readValue(member.value, depth))
                return false;
            item.members.push_back(std::move(member));
            skipWhitespace();
            if (atEnd())
                return fail(QCoreApplication::translate("DataTreeNode", "unterminated object"));
            if (peek() == '}') {
                ++m_pos;
                break;
            }
            if (peek() != ',')
                return fail(QCoreApplication::translate("DataTreeNode", "expected , or }"));
            ++m_pos;
        }
        // The same member order as a QJsonObject: sorted by key, the last of equal keys kept.
        std::stable_sort(item.members.begin(), item.members.end(),
                         [](const JsonMember &a, const JsonMember &b) { return a.key < b.key; });
        std::vector<JsonMember> unique;
        unique.reserve(item.members.size());
        for (size_t i = 0; i < item.members.size(); ++i) {
            if (i + 1 < item.members.size() && item.members[i + 1].key == item.members[i].key)
                continue;
            unique.push_back(std::move(item.members[i]));
        }
        item.members.swap(unique);
        return true;
    }

    const QByteArray &m_text;
    int m_pos = 0;
    int m_errorPos = 0;
    QString m_error;
};

} // namespace

void DataTreeNode::fromJson(const QJsonValue &value, const QString &name, DataTreeNode *parent,
                            bool longLayout, bool trim, bool cleanWhitespace)
{
    buildNodes(itemFromJsonValue(value), name, parent, {longLayout, trim, cleanWhitespace});
}

bool DataTreeNode::fromJsonText(const QByteArray &json, DataTreeNode *root, bool longLayout,
                                bool trim, bool cleanWhitespace, QString *errorMessage)
{
    JsonItem item;
    JsonTextReader reader(json);
    if (!reader.read(item)) {
        if (errorMessage)
            *errorMessage = reader.errorMessage();
        return false;
    }
    const BuildOptions options{longLayout, trim, cleanWhitespace};
    if (item.type == QJsonValue::Array) {
        for (const JsonMember &element : item.members) {
            auto *holder = new DataTreeNode(root, QString(), QString(), NoSourceType);
            buildNodes(element.value, QString(), holder, options);
        }
    } else {
        buildNodes(item, QString(), root, options);
    }
    return true;
}

// --- tree to rows ---

namespace {

struct FlattenContext
{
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
    if (depth > 1 && !(depth == 2 && type == QJsonValue::Object)) {
        path = parentPath;
        if (!node->name().isEmpty())
            path = path.isEmpty() ? node->name() : path + QLatin1Char('.') + node->name();
    }

    if (type >= QJsonValue::Null && type <= QJsonValue::String) {
        setCell(rows, context.columnFor(path), node->value());
        return;
    }

    const QList<DataTreeNode *> children = node->children();
    if (type == QJsonValue::Array) {
        if (context.longLayout) {
            if (children.isEmpty())
                return;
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
                                 QStringList &columns, QList<QStringList> &rows,
                                 bool longLayout, double base, double step, double from,
                                 double to)
{
    if (!node)
        return;
    FlattenContext context{progress, columns, {}, longLayout, base, step, from, to};
    context.columnIndex.reserve(columns.size());
    for (int i = columns.size() - 1; i >= 0; --i)
        context.columnIndex.insert(columns.at(i), i);
    const QString parentPath =
        node->m_parent ? node->m_parent->columnNamePath().join(QLatin1Char('.')) : QString();
    flatten(context, node, node->depth(), parentPath, rows);
}
