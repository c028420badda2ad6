#include "input/xmlreader.h"

#include "data/dataset.h"
#include "data/datatree.h"
#include "data/nestednames.h"
#include "data/stringpool.h"
#include "data/textutils.h"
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
    for (int round = 0;; ++round) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token != QXmlStreamReader::Invalid ||
            xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || !more(round))
            return token;
    }
}

// A look at the text before the parser gets it, block by block, for the two shapes whose
// cost the parser does not bound: entity references (each may expand to a whole entity) and
// the attributes of one start tag (the parser compares each with every earlier one). It knows
// just enough of the syntax to tell markup from text: tags, quoted values, comments, CDATA
// sections, processing instructions and declarations.
class MarkupScan
{
public:
    // References that are neither character references nor one of the five predefined
    // entities: an upper bound of the entity references in the text seen so far.
    qint64 entityReferences() const { return m_references; }
    // The most attributes of one start tag seen so far.
    int mostAttributes() const { return m_mostAttributes; }
    // The references to the entity of that name seen so far (names are told apart by their
    // first 64 characters).
    qint64 referencesTo(const QString &name) const { return m_named.value(name.left(64)); }
    // The first character seen that XML does not allow (a control character other than tab,
    // line feed and carriage return, U+FFFE, U+FFFF), -1 for none, and how many characters came
    // before it.
    int firstNotAllowed() const { return m_notAllowed; }
    qint64 firstNotAllowedAt() const { return m_notAllowedAt; }

    void feed(QStringView text)
    {
        for (const QChar ch : text) {
            const ushort c = ch.unicode();
            if (m_notAllowed < 0 &&
                ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF)) {
                m_notAllowed = c;
                m_notAllowedAt = m_fed;
            }
            ++m_fed;
            if (m_inReference) {
                takeReferenceChar(c);
                if (m_inReference)
                    continue;
            }
            switch (m_state) {
            case Text:
                if (c == '<') {
                    m_state = Open;
                    m_opening.clear();
                } else if (c == '&') {
                    startReference();
                }
                break;
            case Open:
                if (c == '!') {
                    m_state = Bang;
                } else if (c == '?') {
                    m_state = Instruction;
                } else if (c == '/') {
                    m_state = EndTag;
                } else {
                    m_state = StartTag;
                    m_attributes = 0;
                }
                break;
            case Bang:
                // "<!--", "<![CDATA[" or a declaration, told apart by their first characters.
                m_opening += QChar(c);
                if (m_opening == QLatin1String("--")) {
                    m_state = Comment;
                } else if (m_opening == QLatin1String("[CDATA[")) {
                    m_state = CData;
                } else if (!QStringLiteral("[CDATA[").startsWith(m_opening) &&
                           !QStringLiteral("--").startsWith(m_opening)) {
                    m_state = Declaration;
                    m_depth = 0;
                    declarationChar(c);
                }
                break;
            case StartTag:
                if (c == '"' || c == '\'') {
                    m_quote = c;
                    m_state = Quoted;
                } else if (c == '=') {
                    m_mostAttributes = std::max(m_mostAttributes, ++m_attributes);
                } else if (c == '>') {
                    m_state = Text;
                }
                break;
            case Quoted:
                if (c == m_quote)
                    m_state = StartTag;
                else if (c == '&')
                    startReference();
                break;
            case EndTag:
                if (c == '>')
                    m_state = Text;
                break;
            case Comment:
                if (c == '>' && m_last == '-' && m_beforeLast == '-')
                    m_state = Text;
                break;
            case CData:
                if (c == '>' && m_last == ']' && m_beforeLast == ']')
                    m_state = Text;
                break;
            case Instruction:
                if (c == '>' && m_last == '?')
                    m_state = Text;
                break;
            case Declaration:
                declarationChar(c);
                break;
            }
            m_beforeLast = m_last;
            m_last = c;
        }
    }

private:
    enum State {
        Text,
        Open,
        Bang,
        StartTag,
        Quoted,
        EndTag,
        Comment,
        CData,
        Instruction,
        Declaration
    };

    // A DOCTYPE with its internal subset: brackets nest, quoted texts and comments are
    // skipped, and references in entity values count.
    void declarationChar(ushort c)
    {
        if (m_quote) {
            if (c == m_quote)
                m_quote = 0;
            else if (c == '&')
                startReference();
            return;
        }
        if (c == '"' || c == '\'')
            m_quote = c;
        else if (c == '[')
            ++m_depth;
        else if (c == ']')
            --m_depth;
        else if (c == '>' && m_depth <= 0)
            m_state = Text;
    }

    void startReference()
    {
        m_inReference = true;
        m_name.clear();
    }

    // The characters after '&' up to ';' (or anything that cannot be in a name).
    void takeReferenceChar(ushort c)
    {
        if (m_name.isEmpty() && c == '#') {
            m_inReference = false; // a character reference
            return;
        }
        if (c != ';' && m_name.size() < 64) {
            m_name += QChar(c);
            return;
        }
        m_inReference = false;
        static const QLatin1String predefined[] = {QLatin1String("lt"), QLatin1String("gt"),
                                                   QLatin1String("amp"), QLatin1String("apos"),
                                                   QLatin1String("quot")};
        bool known = false;
        for (const QLatin1String &name : predefined)
            known = known || (c == ';' && m_name == name);
        if (!known) {
            ++m_references;
            ++m_named[m_name];
        }
    }

    State m_state = Text;
    bool m_inReference = false;
    QString m_name;
    QString m_opening;
    ushort m_quote = 0;
    ushort m_last = 0;
    ushort m_beforeLast = 0;
    int m_depth = 0;
    int m_attributes = 0;
    int m_mostAttributes = 0;
    qint64 m_references = 0;
    QHash<QString, qint64> m_named;
    qint64 m_fed = 0;
    int m_notAllowed = -1;
    qint64 m_notAllowedAt = -1;
};

QString pooled(const QString &text)
{
    return xmlStringPool().internView(text);
}

struct FlattenState {
    XmlReader::Rows &out;
    bool longLayout;
    const std::function<void()> &progress;
    qint64 copied = 0;
    // Per path, the lowest suffix that may still be free in the rows of this record: cells
    // are only ever filled, so the search for a free "path.N" goes on from there rather than
    // from 1, keeping N repeated elements linear.
    QHash<QString, int> firstFreeSuffix;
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
    // Every element with a path gives a column, a group of others included (empty unless it
    // has text of its own), when it is first met and before its children: stored documents
    // name these columns by position.
    if (!path.isEmpty() || !value.isEmpty()) {
        const int column = state.out.column(path);
        int lowestFound = -1;
        for (QStringList &row : rows) {
            int target = column;
            if (!state.longLayout && target < row.size() && !row.at(target).isEmpty()) {
                // The wide layout keeps one row per record; the hint holds for that row.
                const int first = rows.size() == 1 ? state.firstFreeSuffix.value(path, 1) : 1;
                for (int n = first;; ++n) {
                    const QString name = path + QLatin1Char('.') + QString::number(n);
                    const auto it = state.out.columns.constFind(name);
                    if (it == state.out.columns.constEnd() || it.value() >= row.size() ||
                        row.at(it.value()).isEmpty()) {
                        target = it == state.out.columns.constEnd() ? state.out.column(name)
                                                                    : it.value();
                        if (lowestFound < 0 || n < lowestFound)
                            lowestFound = n;
                        break;
                    }
                }
            }
            while (row.size() <= target)
                row.append(QString());
            row[target] = value;
        }
        if (lowestFound > 0 && rows.size() == 1)
            state.firstFreeSuffix.insert(path, lowestFound + 1);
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
    // A column met twice in the record is found through the record's stamp on it, so that a
    // record of many children is not searched once per child.
    const qint64 stamp = out.records + 1;
    for (const DataTreeNode *child : children) {
        if (child->hasChildren() || child->name().isEmpty())
            return false;
        const int index = out.column(child->name());
        if (out.usedInRecord[size_t(index)] == stamp)
            return false;
        out.usedInRecord[size_t(index)] = stamp;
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
    usedInRecord.push_back(0);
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
    } catch (...) {
        clearXmlStringPool();
        rows.discard();
        dataset.clear();
        context.warning(StructuredRows::failureMessage(context.name));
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
    // Entities of an internal DTD subset are expanded within a small budget per entity and
    // in total; nothing is ever fetched from outside. The total is bounded before the parser
    // sees the text: the references in the text given to it, times the longest expansion of
    // one declared entity.
    constexpr int entityExpansionLimit = 10000;
    xml.setEntityExpansionLimit(entityExpansionLimit);
    MarkupScan scan;
    qint64 longestEntity = 0;
    const auto expansionTooLarge = [&]() {
        if (scan.entityReferences() * longestEntity <= maxEntityExpansion)
            return false;
        xml.raiseError(QStringLiteral("entities would expand to more than %1 characters")
                           .arg(maxEntityExpansion));
        return true;
    };
    // The parser compares each attribute of a start tag with every earlier one.
    const auto tooManyAttributes = [&]() {
        if (scan.mostAttributes() <= maxAttributes)
            return false;
        xml.raiseError(QStringLiteral("an element has more than %1 attributes").arg(maxAttributes));
        return true;
    };
    // While the parser waits for the end of a token (a comment, CDATA section or processing
    // instruction longer than a block), it scans the token again from its start each time
    // text is added: each further round hands it twice as much text as the last, so that a
    // huge token is scanned a few times rather than once per block.
    const MoreText more = [&](int round) {
        const int blocks = 1 << std::min(round, 12);
        QString chunk;
        for (int i = 0; i < blocks; ++i) {
            const QStringView block = text.next();
            if (block.isEmpty())
                break;
            scan.feed(block);
            chunk += block;
            if (!context.keepReading(text.charsRead()))
                throw StructuredRows::Stopped{};
        }
        if (chunk.isEmpty() || expansionTooLarge() || tooManyAttributes())
            return false;
        xml.addData(chunk);
        return true;
    };
    const std::function<void()> progress = [&]() {
        if (!context.keepReading(text.charsRead()))
            throw StructuredRows::Stopped{};
    };
    int depth = 0;
    bool tooDeep = false;
    UnresolvedEntities unresolved;
    QStringList externalEntities;
    for (;;) {
        const QXmlStreamReader::TokenType token = nextToken(xml, more);
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
            break;
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token == QXmlStreamReader::EntityReference) {
            ++unresolved[xml.name().toString()];
            continue;
        }
        if (token == QXmlStreamReader::DTD) {
            for (const QXmlStreamEntityDeclaration &entity : xml.entityDeclarations()) {
                // An entity kept in another file is never fetched: the parser leaves its
                // references out without a word.
                if ((!entity.systemId().isEmpty() || !entity.publicId().isEmpty()) &&
                    entity.notationName().isEmpty())
                    externalEntities.append(entity.name().toString());
                // An entity that refers to others may expand up to the limit per entity.
                const qint64 length = entity.value().contains(QLatin1Char('&'))
                                          ? entityExpansionLimit
                                          : entity.value().size();
                longestEntity = std::max(longestEntity, length);
            }
            if (expansionTooLarge())
                break;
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
                       maxDepth, &unresolved)) {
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
        // The parser quotes a character XML does not allow as it stands, which no message
        // shows ("Unexpected ''."): it is named by its code point.
        QString reason = xml.errorString();
        if (xml.error() == QXmlStreamReader::NotWellFormedError && scan.firstNotAllowed() >= 0 &&
            scan.firstNotAllowedAt() <= xml.characterOffset()) {
            reason = QStringLiteral("U+%1, a character XML does not allow,")
                         .arg(QString::number(scan.firstNotAllowed(), 16)
                                  .rightJustified(4, QLatin1Char('0'))
                                  .toUpper());
        }
        context.warning(QStringLiteral("Error parsing XML: %1 at line %2 column %3")
                            .arg(reason)
                            .arg(xml.lineNumber())
                            .arg(xml.columnNumber()));
    } else {
        for (const QString &name : qAsConst(externalEntities)) {
            if (const qint64 references = scan.referencesTo(name))
                unresolved[name] += references;
        }
        if (!unresolved.isEmpty()) {
            // Nothing is fetched from outside the document: such a reference reads as
            // nothing.
            QStringList named;
            for (auto it = unresolved.cbegin(); it != unresolved.cend() && named.size() < 5; ++it)
                named.append(QStringLiteral("&%1; (%2)").arg(it.key()).arg(it.value()));
            if (unresolved.size() > 5)
                named.append(QStringLiteral("+ %1 other(s)").arg(unresolved.size() - 5));
            context.warning(QStringLiteral("References to entities that are not read were left "
                                           "empty: %1")
                                .arg(named.join(QStringLiteral(", "))));
        }
        return true;
    }
    out.header.clear();
    out.columns.clear();
    out.usedInRecord.clear();
    return false;
}

bool XmlReader::xmlToTree(QXmlStreamReader &xml, const MoreText &more, DataTreeNode *parent,
                          bool trim, bool simplify, int depthLeft, UnresolvedEntities *unresolved)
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
            name = pooled(xmlElementPart(raw));
        }
    }
    auto *node = new DataTreeNode(parent, name, QString(), QDomNode::ElementNode);
    QXmlStreamAttributes attributes = xml.attributes();
    std::sort(attributes.begin(), attributes.end(),
              [](const QXmlStreamAttribute &a, const QXmlStreamAttribute &b) {
                  return a.qualifiedName() < b.qualifiedName();
              });
    for (const QXmlStreamAttribute &attribute : qAsConst(attributes)) {
        new DataTreeNode(node, pooled(xmlAttributePart(attribute.qualifiedName())),
                         cleaned(attribute.value(), trim, simplify), QDomNode::AttributeNode);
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
            if (!xmlToTree(xml, more, node, trim, simplify, depthLeft - 1, unresolved))
                return false;
        } else if (token == QXmlStreamReader::EntityReference && unresolved) {
            ++(*unresolved)[xml.name().toString()];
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
