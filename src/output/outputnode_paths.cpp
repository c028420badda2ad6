// Output item: file-name variables of its paths and the options bound to upstream columns.

#include "output/outputnode.h"

#include "app/globals.h"
#include "data/filenamevariables.h"
#include "data/paths.h"
#include "data/textutils.h"
#include "data/xmlnamechars.h"
#include "graph/graphscene.h"
#include "input/inputnode.h"

#include <QDir>

#include <algorithm>

// --- Paths -----------------------------------------------------------------------------------

void OutputNode::expandPathVariables(QString &path, QString &sheet) const
{
    const QChar brace(QLatin1Char('{'));
    if (!path.contains(brace) && !sheet.contains(brace))
        return;
    QHash<QString, QString> locations;
    if (GraphScene *s = graphScene()) {
        for (InputNode *input : s->inputNodes(false)) {
            if (input->alias().isEmpty() || locations.contains(input->alias()))
                continue;
            if (input->isFile())
                locations.insert(input->alias(), input->nativePath(true));
            else if (input->isFolder())
                locations.insert(input->alias(), input->folderSpec().folder);
        }
    }
    expandFileNameVariables(currentDocumentPath(), locations, path, sheet);
}

QString OutputNode::pathWithInputAliases(bool withSheet, bool addAliases) const
{
    const QString text = nativePath(withSheet);
    if (!addAliases || text.contains(QLatin1Char('{')))
        return text;
    // Only a dot of the file name starts the extension; one in a folder name does not.
    const int nameStart =
        std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\'))) + 1;
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart)
        return text;
    QList<Node *> inputs = upstreamOfType(InputItemType, false).values();
    if (inputs.isEmpty() || inputs.size() > 3)
        return text;
    std::sort(inputs.begin(), inputs.end(),
              [](const Node *a, const Node *b) { return a->id() < b->id(); });
    QString parts;
    for (const Node *input : qAsConst(inputs)) {
        if (!input->alias().isEmpty())
            parts += QLatin1Char('_') + aliasVariable(input->alias());
    }
    if (parts.isEmpty())
        return text;
    return text.left(dot) + parts + text.mid(dot);
}

void OutputNode::checkXmlTagName(const QString &name)
{
    if (name.startsWith(QLatin1Char('_')) || name.startsWith(QLatin1Char('!')))
        return;
    QString reason;
    if (name.isEmpty()) {
        reason = QStringLiteral("empty name");
    } else if (name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive)) {
        reason = QStringLiteral("starts with 'xml'");
    } else if (!isXmlNameStartChar(name.at(0))) {
        reason = QStringLiteral("doesn't start with a letter");
    } else {
        // Spaces become hyphens in the tag; the character reported is the one in the name.
        // Letters are those of the XML name rules the writer and reader apply.
        for (int i = 1; i < name.size(); ++i) {
            const QChar c = name.at(i);
            const bool ok = c == QLatin1Char(' ') || (c != QLatin1Char(':') && isXmlNameChar(c));
            if (!ok) {
                reason = QStringLiteral("invalid character '%1'").arg(c);
                break;
            }
        }
    }
    if (!reason.isEmpty())
        addWarning(QStringLiteral("Column name '%1' invalid as an XML tag: %2").arg(name, reason));
}

// --- Column-bound options --------------------------------------------------------------------

namespace
{

// The document text of per-column codes: piece i (a number in 0..maxCode, else 0) goes under
// the reference of column i when it is not 0 and the column has a reference.
template <typename T>
QHash<ColumnRef, T> codesByColumn(const QString &text, const Dataset &upstream, int maxCode)
{
    QHash<ColumnRef, T> result;
    if (text.isEmpty())
        return result;
    const QStringList pieces = splitUnitSeparated(text);
    for (int i = 0; i < pieces.size(); ++i) {
        bool ok = false;
        int code = pieces.at(i).trimmed().toInt(&ok);
        if (!ok)
            continue;
        if (code < 0 || code > maxCode)
            code = 0;
        const ColumnRef ref = upstream.columnRef(ColumnIndex(i));
        if (code != 0 && !ref.isNull())
            result.insert(ref, T(code));
    }
    return result;
}

// A text of per-column codes that gives a column beyond the upstream's `columns` a code
// other than 0.
bool codesTextBeyond(const QString &text, int columns, int maxCode)
{
    const QStringList pieces = splitUnitSeparated(text);
    for (int i = columns; i < pieces.size(); ++i) {
        bool ok = false;
        const int code = pieces.at(i).trimmed().toInt(&ok);
        if (ok && code > 0 && code <= maxCode)
            return true;
    }
    return false;
}

} // namespace

const Dataset *OutputNode::resolvedUpstream() const
{
    const Node *up = singleUpstreamNode();
    if (!up || up->status() != StatusDone || up->dataset()->hasNoColumns())
        return nullptr;
    return up->dataset();
}

void OutputNode::readColumnTexts(const OutputColumnTexts &texts, const Dataset &data, bool all)
{
    // A text that names a column the upstream lacks is kept, to be written back as read and
    // read again at the next run, against the columns the upstream has then.
    const int columns = data.columnCount();
    if (all || !m_keptTexts.excelFormats.isEmpty()) {
        m_options.excel.formatByColumn = codesByColumn<ExcelFormat>(texts.excelFormats, data, 8);
        m_keptTexts.excelFormats =
            codesTextBeyond(texts.excelFormats, columns, 8) ? texts.excelFormats : QString();
    }
    if (all || !m_keptTexts.jsonTypes.isEmpty()) {
        m_options.json.typeByColumn = codesByColumn<JsonType>(texts.jsonTypes, data, 4);
        m_keptTexts.jsonTypes =
            codesTextBeyond(texts.jsonTypes, columns, 4) ? texts.jsonTypes : QString();
    }
    noteColumnPlaces();
}

void OutputNode::noteColumnPlaces()
{
    const Dataset *data = resolvedUpstream();
    if (!data)
        return;
    m_columnPlaces.note(data, columnOptionRefs().values());
}

void OutputNode::resolvePendingOptions()
{
    // The files column as a transform's option: a text read inexactly is read again (its
    // column may be back), a pending one once the upstream item passes its rows on.
    Parameter &files = filesColumnParameterNow();
    files.rereadInexactText();
    if (files.hasPendingText() && files.resolvePendingText().resolved())
        m_options.filesColumn = files.columnRef();
    if (!m_pendingOptions) {
        // Texts kept since the resolve are read again: their columns may be back.
        const Dataset *data = resolvedUpstream();
        const OutputColumnTexts kept = m_keptTexts;
        if (data)
            readColumnTexts(kept, *data, false);
        return;
    }
    if (m_pendingTexts.excelFormats.isEmpty() && m_pendingTexts.jsonTypes.isEmpty()) {
        m_pendingOptions = false;
        return;
    }
    // Resolving against missing data would drop the options (and a save would lose them),
    // so they wait until the upstream item has produced columns.
    const Dataset *data = resolvedUpstream();
    if (!data)
        return;
    readColumnTexts(m_pendingTexts, *data, true);
    m_pendingTexts = OutputColumnTexts();
    m_pendingOptions = false;
}

namespace
{

template <typename T>
void reconnectHash(OutputNode *node, QHash<ColumnRef, T> &hash, const Dataset &upstream,
                   const QHash<ColumnRef, QString> &names, const QString &what)
{
    const QList<ColumnRef> keys = hash.keys();
    for (const ColumnRef &key : keys) {
        if (upstream.columnIndexForRef(key).isValid())
            continue;
        const QString name = names.value(key);
        if (name.isEmpty())
            continue;
        const ColumnIndex found = upstream.columnIndexForName(name);
        if (found.isValid()) {
            const T value = hash.take(key);
            hash.insert(upstream.columnRef(found), value);
            node->addInfo({QStringLiteral("Reconnected to column '%1' for '%2'").arg(name, what)});
        } else {
            node->addWarning(
                QStringLiteral("Cannot reconnect to column '%1' for '%2'").arg(name, what));
        }
    }
}

} // namespace

void OutputNode::reconnectColumns()
{
    const Node *up = singleUpstreamNode();
    if (!up)
        return;
    const Dataset &data = *up->dataset();
    if (m_optionsNeedUpdating) {
        reconnectHash(this, m_options.excel.formatByColumn, data, m_rememberedColumnNames,
                      QStringLiteral("Excel column formats"));
        reconnectHash(this, m_options.json.typeByColumn, data, m_rememberedColumnNames,
                      QStringLiteral("Json column types"));
    }
    // The files column finds its column again as a transform's options do.
    Parameter &files = filesColumnParameterNow();
    QStringList warnings, info;
    files.reconnectColumns(warnings, info);
    addWarnings(warnings);
    addInfo(info);
    m_options.filesColumn = files.columnRef();
    const QSet<ColumnRef> held = columnOptionRefs();
    for (const ColumnRef &ref : qAsConst(held)) {
        const ColumnIndex column = data.columnIndexForRef(ref);
        if (column.isValid())
            m_rememberedColumnNames.insert(ref, data.columnName(column));
    }
    noteColumnPlaces();
    m_columnPlaces.keepOnly(held);
    m_optionsNeedUpdating = false;
}

namespace
{

template <typename T> void remapHash(QHash<ColumnRef, T> &hash, const QMap<int, int> &idMap)
{
    const QList<ColumnRef> keys = hash.keys();
    QHash<ColumnRef, T> moved;
    for (const ColumnRef &key : keys) {
        if (!idMap.contains(key.itemId()))
            continue;
        moved.insert(ColumnRef(idMap.value(key.itemId()), key.serial()), hash.take(key));
    }
    // Inserted after all removals, so that a new id that equals another old id is not
    // taken for a key still to be moved.
    for (auto it = moved.cbegin(); it != moved.cend(); ++it)
        hash.insert(it.key(), it.value());
}

} // namespace

void OutputNode::remapSourceIds(const QMap<int, int> &idMap)
{
    m_filesColumnOption.remapItemIds(idMap);
    m_options.filesColumn = m_filesColumnOption.columnRef();
    remapHash(m_options.excel.formatByColumn, idMap);
    remapHash(m_options.json.typeByColumn, idMap);
}
