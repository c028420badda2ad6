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

void OutputNode::resolvePendingOptions()
{
    // As a transform's options: a text read inexactly is read again (its columns may be back),
    // a pending one once the upstream item passes its rows on, and, for an output, has
    // columns: read against none, the texts would name columns only by numbers lost.
    const Node *up = singleUpstreamNode();
    if (!up || up->dataset()->hasNoColumns())
        return;
    for (Parameter *option : {&m_filesColumnOption, &m_excelFormatsOption, &m_jsonTypesOption}) {
        optionNow(*option).columnText().rereadInexactText(*option);
        if (option->hasPendingText())
            option->resolvePendingText();
    }
    takeColumnOptionValues();
}

void OutputNode::reconnectColumns()
{
    if (!singleUpstreamNode())
        return;
    // Columns found again by name as a transform's options find theirs; the remembered names
    // follow the columns found.
    QStringList warnings, info;
    for (Parameter *option : {&m_filesColumnOption, &m_excelFormatsOption, &m_jsonTypesOption})
        optionNow(*option).reconnectColumns(warnings, info);
    addWarnings(warnings);
    addInfo(info);
    takeColumnOptionValues();
}

void OutputNode::remapSourceIds(const QMap<int, int> &idMap)
{
    for (Parameter *option : {&m_filesColumnOption, &m_excelFormatsOption, &m_jsonTypesOption})
        option->remapItemIds(idMap);
    takeColumnOptionValues();
}
