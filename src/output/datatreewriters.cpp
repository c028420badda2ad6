#include "output/datatreewriters.h"

#include "data/dataset.h"
#include "data/datatree.h"
#include "data/numbertext.h"
#include "output/outputoptions.h"
#include "output/textwriteframe.h"

#include <QTextStream>

#include <algorithm>
#include <memory>

namespace
{

void reportEvery1000(const WriteProgress &progress, int r, int rows)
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
                         const QList<QStringList> &paths)
{
    auto *row = new DataTreeNode(parent, QString(), QString(), DataTreeNode::NoSourceType);
    for (int c = 0; c < paths.size(); ++c) {
        const QStringList &parts = paths.at(c);
        DataTreeNode *current = row;
        for (int p = 0; p < parts.size(); ++p) {
            const bool last = p == parts.size() - 1;
            DataTreeNode *next = last ? nullptr : current->child(parts.at(p));
            if (!next)
                next = new DataTreeNode(current, parts.at(p), QString(),
                                        DataTreeNode::NoSourceType);
            if (last)
                next->setValue(dataset.cell(RowIndex(r), ColumnIndex(c)));
            next->setColumn(ColumnIndex(c));
            next->setOrder(c);
            current = next;
        }
    }
    return row;
}

bool isForbiddenInXml(ushort u)
{
    return u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D;
}

// The comment text made safe inside "<!--" "-->": no "--" and no "-" at the end.
QString xmlCommentText(const QString &comment, int *dropped)
{
    QString text = xmlName(comment, true, dropped);
    while (text.contains(QLatin1String("--")))
        text.replace(QLatin1String("--"), QLatin1String("- -"));
    if (text.endsWith(QLatin1Char('-')))
        text += QLatin1Char(' ');
    return text;
}

QString jsonValueText(const DataTreeNode *node, const QMap<int, JsonType> &types,
                      int *issueCount, QStringList *messages)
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

} // namespace

DataTreeNode *datasetToTree(const Dataset &dataset, bool removeEmpty)
{
    auto *root = new DataTreeNode(nullptr, QString(), QString(), DataTreeNode::NoSourceType);
    const QList<QStringList> paths = columnPaths(dataset);
    for (int r = 0; r < dataset.rowCount(); ++r)
        addRowNode(root, dataset, r, paths);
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
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '"': out += QLatin1String("\\\""); break;
        case '/': out += QLatin1String("\\/"); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case 0x08: out += QLatin1String("\\b"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case 0x0C: out += QLatin1String("\\f"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default:
            if (u < 0x20)
                out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString xmlName(const QString &text, bool forValue, int *dropped)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '&': out += QLatin1String("&amp;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default:
            if (isForbiddenInXml(u)) {
                if (dropped)
                    ++*dropped;
            } else {
                out += c;
            }
        }
    }
    if (!forValue) {
        int bangs = 0;
        while (bangs < out.size() && out.at(bangs) == QLatin1Char('!'))
            ++bangs;
        out.remove(0, bangs);
        out.replace(QLatin1Char(' '), QLatin1Char('-'));
    }
    return out;
}

bool isUtfCodec(const QString &encoding)
{
    return encoding.contains(QLatin1String("utf"), Qt::CaseInsensitive);
}

void writeJsonNode(QTextStream &stream, const DataTreeNode *node, int indentWidth,
                   const QString &terminator, const QMap<int, JsonType> &types, int *issueCount,
                   QStringList *messages)
{
    const QString indent(std::max(0, indentWidth) * node->depth(), QLatin1Char(' '));
    const QLatin1String comma(node->hasNextSibling() ? "," : "");
    if (node->hasChildren()) {
        stream << indent;
        if (!node->name().isEmpty())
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
               const WriteProgress &progress, QString *error)
{
    if (!beginTextWrite(stream, encoding, byteOrderMark, error))
        return false;
    const QString t = lineEndingText(lineEnding);
    stream << QLatin1Char('[') << t;
    // Each row's tree is built, written and freed in turn. A row is written once the next row
    // that survives pruning is known, so that it knows whether a comma follows it.
    const std::unique_ptr<DataTreeNode> root(
        new DataTreeNode(nullptr, QString(), QString(), DataTreeNode::NoSourceType));
    const QList<QStringList> paths = columnPaths(dataset);
    DataTreeNode *pending = nullptr;
    const int rows = dataset.rowCount();
    for (int r = 0; r < rows; ++r) {
        reportEvery1000(progress, r, rows);
        DataTreeNode *row = addRowNode(root.get(), dataset, r, paths);
        if (removeEmpty) {
            pruneEmptyNodes(row); // deletes the row when nothing is left in it
            if (root->children().size() == (pending ? 1 : 0))
                continue;
        }
        if (pending) {
            writeJsonNode(stream, pending, indentWidth, t, types, issueCount, messages);
            delete pending;
        }
        pending = row;
    }
    if (pending) {
        writeJsonNode(stream, pending, indentWidth, t, types, issueCount, messages);
        delete pending;
    }
    stream << QLatin1Char(']') << t;
    return endTextWrite(stream, error);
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
    const QString z = xmlName(node->name(), false, dropped);

    QList<const DataTreeNode *> elements;
    QMap<QString, QString> attributes;
    bool hasLeafOrNested = false;
    for (const DataTreeNode *child : node->children()) {
        if (!child->hasChildren() && child->name().startsWith(QLatin1Char('_'))) {
            const QString v = xmlName(child->value(), true, dropped);
            if (v.isEmpty())
                continue;
            QString k = xmlName(child->name().mid(1), false, dropped);
            if (k.isEmpty())
                continue;
            attributes.insert(k, v);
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
        attributes.insert(key, ownValue);
    }
    std::sort(elements.begin(), elements.end(),
              [](const DataTreeNode *a, const DataTreeNode *b) { return a->order() < b->order(); });
    const auto writeChildren = [&]() {
        for (const DataTreeNode *child : qAsConst(elements)) {
            if (child->hasChildren()) {
                writeXmlNode(stream, child, indentWidth, terminator, QString(), QString(),
                             dropped);
            } else {
                const QString name = xmlName(child->name(), false, dropped);
                stream << i1 << QLatin1Char('<') << name << QLatin1Char('>')
                       << xmlName(child->value(), true, dropped) << QLatin1String("</") << name
                       << QLatin1Char('>') << terminator;
            }
        }
    };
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

    // The root path: the first part names the outermost element, the last the one that holds
    // the rows.
    const QStringList rootParts = rootPath.split(QLatin1Char('.'));
    auto *root = new DataTreeNode(nullptr, rootParts.last(), QString(),
                                  DataTreeNode::NoSourceType);
    DataTreeNode *top = root;
    for (int p = rootParts.size() - 2; p >= 0; --p) {
        auto *outer = new DataTreeNode(nullptr, rootParts.at(p), QString(),
                                       DataTreeNode::NoSourceType);
        top->setParent(outer);
        top = outer;
    }
    const std::unique_ptr<DataTreeNode> owner(top);
    const QStringList rowParts = rowPath.split(QLatin1Char('.'));

    stream << QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(encoding) << t;
    if (!comment.isEmpty())
        stream << QLatin1String("<!--") << xmlCommentText(comment, &dropped)
               << QLatin1String("-->") << t;

    // Each row's tree is built, written and freed in turn; the elements around the rows are
    // opened at the first row that survives pruning and closed after the last.
    const QList<QStringList> paths = columnPaths(dataset);
    const int width = std::max(0, indentWidth);
    QList<const DataTreeNode *> chain; // top ... root
    for (DataTreeNode *n = top;; n = n->children().first()) {
        chain.append(n);
        if (n == root)
            break;
    }
    bool opened = false;
    const auto openChain = [&]() {
        for (const DataTreeNode *n : qAsConst(chain)) {
            const QString i0(width * n->depth(), QLatin1Char(' '));
            const QString i1(width * (n->depth() + 1), QLatin1Char(' '));
            const bool isTop = n == top;
            if (isTop && !aboveRoot.isEmpty()) {
                for (const QString &line : aboveRoot.split(QLatin1Char('\n')))
                    stream << i0 << line << t;
            }
            stream << i0 << QLatin1Char('<') << xmlName(n->name(), false, &dropped)
                   << QLatin1Char('>') << t;
            if (isTop && !belowRoot.isEmpty()) {
                for (const QString &line : belowRoot.split(QLatin1Char('\n')))
                    stream << i1 << line << t;
            }
        }
        opened = true;
    };
    const int rows = dataset.rowCount();
    for (int r = 0; r < rows; ++r) {
        reportEvery1000(progress, r, rows);
        DataTreeNode *row = addRowNode(root, dataset, r, paths);
        if (removeEmpty) {
            pruneEmptyNodes(row);
            if (!root->hasChildren())
                continue;
        }
        row->setName(rowParts.first());
        row->setOrder(r);
        DataTreeNode *current = row;
        for (int p = 1; p < rowParts.size(); ++p) {
            const QList<DataTreeNode *> former = current->takeChildren();
            auto *inner = new DataTreeNode(current, rowParts.at(p), QString(),
                                           DataTreeNode::NoSourceType);
            inner->adoptChildren(former);
            current = inner;
        }
        if (!opened)
            openChain();
        if (row->hasChildren()) {
            writeXmlNode(stream, row, indentWidth, t, QString(), QString(), &dropped);
        } else {
            const QString name = xmlName(row->name(), false, &dropped);
            stream << QString(width * row->depth(), QLatin1Char(' ')) << QLatin1Char('<') << name
                   << QLatin1String("></") << name << QLatin1Char('>') << t;
        }
        delete row;
    }
    if (opened) {
        for (int i = chain.size() - 1; i >= 0; --i) {
            const DataTreeNode *n = chain.at(i);
            stream << QString(width * n->depth(), QLatin1Char(' ')) << QLatin1String("</")
                   << xmlName(n->name(), false, &dropped) << QLatin1Char('>') << t;
        }
    } else {
        // No rows: the elements around them are written as the tree stands.
        writeXmlNode(stream, top, indentWidth, t, aboveRoot, belowRoot, &dropped);
    }
    if (dropped > 0 && message) {
        *message = QStringLiteral("%1 character(s) not allowed in XML were left out")
                       .arg(dropped);
    }
    return endTextWrite(stream, error);
}

bool JsonWriter::write(QTextStream &stream, const Dataset &dataset,
                       const TextWriteOptions &options, const WriteProgress &progress, QString *,
                       QString *error) const
{
    const bool removeEmpty = options.itemOptions ? options.itemOptions->removeEmpty : true;
    return writeJson(stream, dataset, options.jsonTypes, options.byteOrderMark, options.encoding,
                     options.indentWidth, removeEmpty, options.lineEnding, options.issueCount,
                     options.issues, progress, error);
}

bool XmlWriter::write(QTextStream &stream, const Dataset &dataset,
                      const TextWriteOptions &options, const WriteProgress &progress,
                      QString *message, QString *error) const
{
    const OutputOptions defaults;
    const OutputOptions &o = options.itemOptions ? *options.itemOptions : defaults;
    return writeXml(stream, dataset, options.byteOrderMark, options.encoding, o.xmlAboveRoot,
                    o.xmlRootName, o.xmlBelowRoot, o.xmlRowName, options.indentWidth,
                    options.comment, o.removeEmpty, options.lineEnding, progress, message,
                    error);
}
