#include "input/xmlreader.h"

#include "data/dataset.h"
#include "data/datatree.h"
#include "data/stringpool.h"
#include "data/textutils.h"
#include "graph/runstate.h"
#include "input/inputoptions.h"
#include "input/readrowcollector.h"
#include "input/structuredrows.h"
#include "input/textblocks.h"

#include <QDomNode>
#include <QVarLengthArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <new>

namespace
{

// Rows copied for repeated elements between two progress reports.
constexpr qint64 copyReportInterval = 4096;

QString cleaned(QStringView text, bool trim, bool simplify)
{
    if (trim)
        text = text.trimmed();
    QString value = text.toString();
    if (simplify) {
        // Most values hold no white space but plain spaces: spare them the rewrite.
        const QChar *p = value.constData();
        const QChar *end = p + value.size();
        while (p < end && (p->unicode() == ' ' || !p->isSpace()))
            ++p;
        if (p < end)
            whitespaceToSpaces(value);
    }
    return value;
}

// The next token, giving the parser more text while it waits for it.
QXmlStreamReader::TokenType nextToken(QXmlStreamReader &xml, const XmlReader::MoreText &more)
{
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token != QXmlStreamReader::Invalid ||
            xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || !more())
            return token;
    }
}

QString pooled(const QString &text)
{
    return xmlStringPool().internView(text);
}

struct FlattenState {
    XmlReader::Rows &out;
    bool longLayout;
    const std::function<void()> &progress;
    qint64 copied = 0;
};

void flattenNode(FlattenState &state, const DataTreeNode *node, const QString &parentPath,
                 QList<QStringList> &rows)
{
    if (node->id() % 1000 == 0 && state.progress)
        state.progress();
    QString path = parentPath;
    if (!node->name().isEmpty())
        path = path.isEmpty() ? node->name() : path + QLatin1Char('.') + node->name();
    const QString value = node->value();
    if (!path.isEmpty() || !value.isEmpty()) {
        const int column = state.out.column(path);
        for (QStringList &row : rows) {
            int target = column;
            if (!state.longLayout && target < row.size() && !row.at(target).isEmpty()) {
                for (int n = 1;; ++n) {
                    const QString name = path + QLatin1Char('.') + QString::number(n);
                    const auto it = state.out.columns.constFind(name);
                    if (it == state.out.columns.constEnd()) {
                        target = state.out.column(name);
                        break;
                    }
                    if (it.value() >= row.size() || row.at(it.value()).isEmpty()) {
                        target = it.value();
                        break;
                    }
                }
            }
            while (row.size() <= target)
                row.append(QString());
            row[target] = value;
        }
    }
    const QList<DataTreeNode *> children = node->children();
    if (!state.longLayout) {
        for (const DataTreeNode *child : children)
            flattenNode(state, child, path, rows);
        return;
    }
    // Long: children grouped by name in order of first appearance; a repeated name gives
    // each of its elements its own copy of the rows, the last element first.
    QStringList names;
    QHash<QString, QList<const DataTreeNode *>> byName;
    for (const DataTreeNode *child : children) {
        auto it = byName.find(child->name());
        if (it == byName.end()) {
            names.append(child->name());
            it = byName.insert(child->name(), {});
        }
        it->append(child);
    }
    for (const QString &name : qAsConst(names)) {
        const QList<const DataTreeNode *> &same = byName[name];
        if (same.size() == 1) {
            flattenNode(state, same.first(), path, rows);
            continue;
        }
        const QList<QStringList> saved = std::move(rows);
        rows.clear();
        for (auto it = same.crbegin(); it != same.crend(); ++it) {
            state.copied += saved.size();
            if (state.copied >= copyReportInterval) {
                state.copied = 0;
                if (state.progress)
                    state.progress();
            }
            QList<QStringList> copy = saved;
            flattenNode(state, *it, path, copy);
            rows.append(std::move(copy));
        }
    }
}

// A record without text of its own whose children are leaves of distinct names gives one
// row in either layout: its cells go straight to the collector. False for any other record.
bool addFlatRecord(const DataTreeNode *record, XmlReader::Rows &out)
{
    if (!record->value().isEmpty())
        return false;
    const QList<DataTreeNode *> children = record->children();
    QVarLengthArray<int, 32> indexes;
    for (const DataTreeNode *child : children) {
        if (child->hasChildren() || child->name().isEmpty())
            return false;
        const int index = out.column(child->name());
        if (indexes.contains(index))
            return false;
        indexes.append(index);
    }
    QVarLengthArray<QString, 32> cells;
    for (int i = 0; i < children.size(); ++i) {
        const int index = indexes.at(i);
        while (cells.size() <= index)
            cells.append(QString());
        cells[index] = children.at(i)->value();
    }
    for (const QString &cell : cells)
        out.collector->addCell(cell.constData(), cell.size());
    out.collector->endRow(out.records++);
    return true;
}

} // namespace

int XmlReader::Rows::column(const QString &name)
{
    const auto it = columns.constFind(name);
    if (it != columns.constEnd())
        return it.value();
    header.append(name);
    columns.insert(name, header.size() - 1);
    return header.size() - 1;
}

void XmlReader::clearXmlStringPool()
{
    xmlStringPool().clear();
}

bool XmlReader::read(TextBlocks &text, const InputReadContext &context) const
{
    Dataset &dataset = *context.dataset;
    const InputOptions &options = *context.options;
    ReadRowCollector rows(dataset, false, false, options.ignoreEmptyRows);
    try {
        Rows out;
        out.collector = &rows;
        const bool ok = readXml(text, context, out);
        clearXmlStringPool();
        if (text.foundNul() || text.hasError()) {
            // The caller names the fault.
            rows.discard();
            dataset.clear();
            return false;
        }
        if (!ok) {
            rows.discard();
            dataset.clear();
            return false;
        }
        rows.finish();
        if (out.header.isEmpty()) {
            dataset.clear();
        } else {
            dataset.setColumnCount(out.header.size());
            dataset.setHeader(out.header);
        }
    } catch (const StructuredRows::Stopped &) {
        clearXmlStringPool();
        rows.discard();
        dataset.clear();
        context.warning(StructuredRows::stoppedMessage(context.name));
        return false;
    } catch (const std::bad_alloc &) {
        clearXmlStringPool();
        rows.discard();
        dataset.clear();
        context.warning(StructuredRows::tooBigMessage(context.name));
        return false;
    } catch (const ReadRowCollector::TooManyColumns &) {
        clearXmlStringPool();
        rows.discard();
        dataset.clear();
        context.warning(QStringLiteral("'%1' has more than %2 columns: not read")
                            .arg(context.name)
                            .arg(ReadRowCollector::maxColumns));
        return false;
    }
    return true;
}

bool XmlReader::readXml(TextBlocks &text, const InputReadContext &context, Rows &out)
{
    const InputOptions &options = *context.options;
    const bool longLayout = options.longOrWide != 0;
    QXmlStreamReader xml;
    text.rewind();
    const MoreText more = [&text, &xml, &context]() {
        const QStringView block = text.next();
        if (block.isEmpty())
            return false;
        xml.addData(block.toString());
        if (context.progress && !context.progress(text.charsRead()))
            throw StructuredRows::Stopped{};
        return true;
    };
    // Entities of an internal DTD subset are expanded within a small budget; nothing is
    // ever fetched from outside.
    xml.setEntityExpansionLimit(10000);
    const std::function<void()> progress = [&]() {
        if (context.progress && !context.progress(text.charsRead()))
            throw StructuredRows::Stopped{};
        if (stopRequested)
            throw StructuredRows::Stopped{};
    };
    int depth = 0;
    bool tooDeep = false;
    for (;;) {
        const QXmlStreamReader::TokenType token = nextToken(xml, more);
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
            break;
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (depth == 0) {
            ++depth; // the root element
            continue;
        }
        // A child element of the root: one record.
        std::unique_ptr<DataTreeNode> top(
            new DataTreeNode(nullptr, QString(), QString(), DataTreeNode::NoSourceType));
        if (!xmlToTree(xml, more, top.get(), options.trimWhitespace, options.simplifyWhitespace,
                       maxDepth)) {
            tooDeep = !xml.hasError();
            break;
        }
        if (!addFlatRecord(top->children().first(), out)) {
            QList<QStringList> rows{QStringList()};
            flattenXmlTree(top.get(), out, rows, longLayout, progress);
            for (const QStringList &row : qAsConst(rows))
                out.collector->appendRow(row, out.records++);
        }
        top.reset();
        if (out.records % 256 == 0)
            progress();
    }
    if (tooDeep) {
        context.warning(QStringLiteral("Error parsing XML: elements nested deeper than %1 "
                                       "at line %2 column %3")
                            .arg(maxDepth)
                            .arg(xml.lineNumber())
                            .arg(xml.columnNumber()));
    } else if (xml.hasError()) {
        context.warning(QStringLiteral("Error parsing XML: %1 at line %2 column %3")
                            .arg(xml.errorString())
                            .arg(xml.lineNumber())
                            .arg(xml.columnNumber()));
    } else {
        return true;
    }
    out.header.clear();
    out.columns.clear();
    return false;
}

bool XmlReader::xmlToTree(QXmlStreamReader &xml, const MoreText &more, DataTreeNode *parent,
                          bool trim, bool simplify, int depthLeft)
{
    if (depthLeft <= 0)
        return false;
    QString name;
    if (parent->hasParent()) {
        const QStringView raw = xml.name();
        if (!raw.startsWith(QLatin1Char('_')) && !raw.contains(QLatin1Char('.'))) {
            // The common case: the pooled name, without a text of its own.
            name = xmlStringPool().internView(raw);
        } else {
            name = raw.toString();
            name.replace(QLatin1Char('.'), QLatin1Char('-'));
            int underscores = 0;
            while (underscores < name.size() && name.at(underscores) == QLatin1Char('_'))
                ++underscores;
            name = pooled(name.mid(underscores));
        }
    }
    auto *node = new DataTreeNode(parent, name, QString(), QDomNode::ElementNode);
    QXmlStreamAttributes attributes = xml.attributes();
    std::sort(attributes.begin(), attributes.end(),
              [](const QXmlStreamAttribute &a, const QXmlStreamAttribute &b) {
                  return a.qualifiedName() < b.qualifiedName();
              });
    for (const QXmlStreamAttribute &attribute : qAsConst(attributes)) {
        QString attributeName = attribute.qualifiedName().toString();
        attributeName.replace(QLatin1Char('.'), QLatin1Char('-'));
        if (!attributeName.startsWith(QLatin1Char('_')))
            attributeName.prepend(QLatin1Char('_'));
        new DataTreeNode(node, pooled(attributeName), cleaned(attribute.value(), trim, simplify),
                         QDomNode::AttributeNode);
    }
    QString value;
    for (;;) {
        const QXmlStreamReader::TokenType token = nextToken(xml, more);
        if (token == QXmlStreamReader::EndElement || token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::Characters) {
            if (!xml.isWhitespace())
                value += cleaned(xml.text(), trim, simplify);
        } else if (token == QXmlStreamReader::StartElement) {
            if (!xmlToTree(xml, more, node, trim, simplify, depthLeft - 1))
                return false;
        }
    }
    node->setValue(value);
    return !xml.hasError();
}

void XmlReader::flattenXmlTree(const DataTreeNode *node, Rows &out, QList<QStringList> &rows,
                               bool longLayout, const std::function<void()> &progress)
{
    FlattenState state{out, longLayout, progress};
    flattenNode(state, node, QString(), rows);
}
