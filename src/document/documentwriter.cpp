/*
 * Turns a scene into the XML text of a document. sceneToDom builds the tree from the top: the meta
 * values, one section for each item type and then the connections, with the record functions
 * copying an item's state into attributes. Saved files get the batch sections on top of that,
 * while the clipboard form stops at the scene. Items and connections are sorted by id, so their
 * order does not depend on how the scene holds them. Building the record of a transform calls
 * keepWrittenText on its parameters, so a save or a copy is not a pure read of the scene.
 */
#include "document/documentwriter.h"

#include "charts/chartnode.h"
#include "data/documentkeys.h"
#include "data/enumerationsio.h"
#include "data/textutils.h"
#include "document/batchsettings.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/notenode.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "input/inputoptionsgroup.h"
#include "output/outputnode.h"
#include "output/outputoptionsgroup.h"
#include "transform/parameter.h"
#include "transform/transform.h"

#include <QCoreApplication>
#include <QDate>
#include <QDomDocument>
#include <QIODevice>
#include <QLocale>
#include <QSysInfo>
#include <QTime>

#include <algorithm>

namespace K = DocumentKeys;

namespace
{

// The list is taken by value, so sorting leaves the caller's own list in its order. Ids are
// expected to be unique, since std::sort promises no order among equal ones.
QList<Node *> sortedById(QList<Node *> nodes)
{
    std::sort(nodes.begin(), nodes.end(),
              [](const Node *a, const Node *b) { return a->id() < b->id(); });
    return nodes;
}

// The schema's six values. The input item gains its Schema in a later step; until then the
// defaults (not in use, nothing listed, every handling 0) are what every input holds.
template <typename Item>
auto writeSchema(QDomElement &element, const Item &item, int)
    -> decltype(item.schema().inUse, item.schema().columnNames, item.schema().missingValues,
                item.schema().missingColumns, item.schema().outOfOrder, item.schema().extraColumns,
                void())
{
    // This overload exists only for items whose schema() has all six members named in the return
    // type. If one is missing or renamed, the compiler reports nothing and quietly picks the
    // fallback below, so a change to the schema's members must be made in the return type as well.
    const auto schema = item.schema();
    writeBoolAttribute(element, K::SchemaInUse, schema.inUse);
    writeTextListAttribute(element, K::SchemaColName, schema.columnNames);
    writeTextListAttribute(element, K::SchemaMissingValue, schema.missingValues);
    writeIntAttribute(element, K::SchemaMissingCols, schema.missingColumns);
    writeIntAttribute(element, K::SchemaReorderCols, schema.outOfOrder);
    writeIntAttribute(element, K::SchemaExtraCols, schema.extraColumns);
}

// The fallback for items without a matching schema(). The two lists are not written at all, which
// readTextListAttribute returns as empty lists, the same as nothing listed.
template <typename Item> void writeSchema(QDomElement &element, const Item &, long)
{
    writeBoolAttribute(element, K::SchemaInUse, false);
    writeIntAttribute(element, K::SchemaMissingCols, 0);
    writeIntAttribute(element, K::SchemaReorderCols, 0);
    writeIntAttribute(element, K::SchemaExtraCols, 0);
}

// The header of the item's own columns its options are bound to (their places as of now), so
// that a document opened on an export whose header changed lines it up with the one read.
void writeBoundHeader(QDomElement &element, const Node *node)
{
    QStringList names;
    // Nothing is written when boundHeader returns false, so a missing attribute means no bound
    // header. The names are encoded one by one before they are joined; a separator inside a name
    // would otherwise look like the border between two names.
    if (node->boundHeader(&names))
        writeTextAttribute(element, K::ColumnNames, joinUnitSeparated(percentEncodeList(names)),
                           false, false);
}

void writePositions(QDomElement &element, const Node *node)
{
    // The same position is stored twice, under two names and in two notations. A change to how
    // positions are saved has to keep both in step.
    writePointAttribute(element, K::PosV12, node->pos());
    writeCaretPointAttribute(element, K::Pos, node->pos());
}

QDomElement inputRecord(QDomDocument &document, const InputNode *input)
{
    QDomElement e = document.createElement(K::Input);
    writeIntAttribute(e, K::Medium, input->medium());
    writeIntAttribute(e, K::Id, input->id());
    writeTextAttribute(e, K::Name, input->name());
    writeTextAttribute(e, K::Comment, input->comment());
    writeIntAttribute(e, K::IgnoredRows, input->ignoredRows());
    // A header that is still to be guessed at the next read is kept as such: "header" stays
    // 0 for readers that know only the flag, "header_pending" restores the guess.
    const bool headerPending = input->header() == 2;
    // Three states are spread over two flags: header() of 1 writes true here, 2 writes false here
    // and adds HeaderPending, and any other value writes false alone.
    writeBoolAttribute(e, K::Header, input->header() == 1);
    if (headerPending)
        writeBoolAttribute(e, K::HeaderPending, true);
    writeBoolAttribute(e, K::Watching, input->watching());
    writeBoolAttribute(e, K::Trim, input->trimWhitespace());
    writeBoolAttribute(e, K::Simplify, input->simplifyWhitespace());
    writeBoolAttribute(e, K::IgnoreEmpty, input->ignoreEmptyRows());
    writeBoolAttribute(e, K::IgnoreEmptyCols, input->ignoreEmptyColumns());
    writeIntAttribute(e, K::ShowMeta, input->metaInfoPosition());
    writeTextAttribute(e, K::MetaText, input->metaInfoText());
    writeTextAttribute(e, K::MetaColName, input->metaInfoColumnName());
    // The literal 0 is an int, so the int overload of writeSchema wins wherever it exists;
    // otherwise 0 converts to long and the fallback is taken.
    writeSchema(e, *input, 0);
    writeTextAttribute(e, K::Path, input->nativePath(false));
    // Fetched once, so the folder, the two match texts and the recurse flag come from the same
    // state.
    const FolderSpec location = input->folderSpec();
    writeTextAttribute(e, K::MultiFileFolder, location.folder);
    writeTextAttribute(e, K::MultiFileMatch, location.fileMatch);
    writeTextAttribute(e, K::MultiSheetMatch, location.sheetMatch);
    writeBoolAttribute(e, K::MultiFileRecurse, location.recurse);
    writeIntAttribute(e, K::FileType, input->fileType());
    writeTextAttribute(e, K::Alias, input->alias());
    writeTextAttribute(e, K::Encoding, input->encoding());
    writeTextAttribute(e, K::Worksheet, input->sheet());
    writeTextAttribute(e, K::Text, input->clipboardText());
    // The groups write to the same element as the lines above. An element holds one value per
    // attribute name, so a group that reuses a name would replace what is already there.
    for (const InputOptionsGroup *group : inputOptionsGroups())
        group->write(e, *input);
    writeBoundHeader(e, input);
    writePositions(e, input);
    return e;
}

QDomElement transformRecord(QDomDocument &document, const TransformNode *item)
{
    QDomElement e = document.createElement(K::Transform);
    writeIntAttribute(e, K::Id, item->id());
    writeTextAttribute(e, K::Name, item->name());
    writeTextAttribute(e, K::Comment, item->comment());
    // Only a transform that gives columns of its own (named from the data or by its options)
    // has such a header.
    writeBoundHeader(e, item);
    writePositions(e, item);
    // An item without a transform gets no parameters element, while a transform that has no
    // parameters gets an empty one. A reader can tell the two apart.
    if (const Transform *transform = item->transform()) {
        QDomElement parameters = document.createElement(K::Parameters);
        const QList<Parameter *> options = transform->parameters();
        for (Parameter *option : options) {
            QDomElement p = document.createElement(K::Parameter);
            writeTextAttribute(p, K::Name, option->name());
            writeIntAttribute(p, K::Type, option->type());
            // The text saved stands for the value from now on, while the source cannot
            // number its columns.
            option->columnText().keepWrittenText(*option);
            writeTextAttribute(p, K::Value, option->toString(), false, false);
            const QString columnNames = option->columnText().documentColumnNames(*option);
            // Left out when there is nothing to say, so most simple parameters carry just name,
            // type and value.
            if (!columnNames.isEmpty())
                writeTextAttribute(p, K::ColumnNames, columnNames, false, false);
            parameters.appendChild(p);
        }
        e.appendChild(parameters);
    }
    return e;
}

QDomElement outputRecord(QDomDocument &document, const OutputNode *output)
{
    QDomElement e = document.createElement(K::Output);
    const OutputOptions &o = output->options();
    writeIntAttribute(e, K::Id, output->id());
    writeIntAttribute(e, K::SingleOrMulti, o.singleOrMulti);
    // This column comes from columnOptionTexts(), not from the options struct the neighbouring
    // values are taken from.
    writeTextAttribute(e, K::MultiFileColumn, output->columnOptionTexts().filesColumn, false,
                       false);
    writeBoolAttribute(e, K::MultiFileConfirm, o.confirmMultiFile);
    writeTextAttribute(e, K::Name, output->name());
    writeTextAttribute(e, K::Comment, output->comment());
    writePositions(e, output);
    writeTextAttribute(e, K::Path, output->nativePath(false));
    writeIntAttribute(e, K::FileType, output->fileType());
    writeTextAttribute(e, K::Alias, output->alias());
    writeIntAttribute(e, K::LineEndings, o.lineEndings);
    writeTextAttribute(e, K::Encoding, output->encoding());
    writeBoolAttribute(e, K::Bom, o.byteOrderMark);
    writeIntAttribute(e, K::EnableOutput, o.writeMode);
    writeTextAttribute(e, K::Worksheet, output->sheet());
    writeBoolAttribute(e, K::WriteHeader, o.writeHeader);
    writeBoolAttribute(e, K::WriteHeaderFirstAppendOnly, o.writeHeaderOnlyIfEmpty);
    writeBoolAttribute(e, K::RemoveEmpty, o.removeEmpty);
    writeTextAttribute(e, K::FileComment, o.fileComment);
    for (const OutputOptionsGroup *group : outputOptionsGroups())
        group->write(e, *output);
    return e;
}

QDomElement chartRecord(QDomDocument &document, const Node *chart)
{
    QDomElement e = document.createElement(K::Chart);
    writeIntAttribute(e, K::Id, chart->id());
    writeTextAttribute(e, K::Comment, chart->comment());
    // Charts and notes store their position in this one form, without the caret form that
    // writePositions adds for inputs, transforms and outputs.
    writePointAttribute(e, K::PosV12, chart->pos());
    writeTextAttribute(e, K::Alias, chart->alias());
    // The type-specific settings depend on the cast. A node that is no ChartNode still gives a
    // valid record with its id, comment, position and alias.
    if (const auto *settings = qobject_cast<const ChartNode *>(chart))
        writeChartSettings(e, settings);
    return e;
}

QDomElement noteRecord(QDomDocument &document, const Node *note)
{
    QDomElement e = document.createElement(K::Note);
    writeIntAttribute(e, K::Id, note->id());
    writeTextAttribute(e, K::Comment, note->comment());
    writePointAttribute(e, K::PosV12, note->pos());
    if (const auto *n = qobject_cast<const NoteNode *>(note)) {
        // An invalid colour means none was set. Leaving the attribute out lets readColorAttribute
        // return its caller's default, whereas a written value would always go through
        // colorFromText.
        if (n->color().isValid())
            writeColorAttribute(e, K::Color, n->color());
        writeIntAttribute(e, K::Arrow, n->arrow());
    }
    return e;
}

QDomElement itemSection(QDomDocument &document, const GraphScene *scene, bool selectedOnly,
                        const QString &tag, int itemType)
{
    // The section is created before the scene is checked, so a null scene or a type without items
    // still leaves an empty element in its place.
    QDomElement section = document.createElement(tag);
    if (!scene)
        return section;
    const QList<Node *> items = sortedById(scene->nodesOfType(itemType, selectedOnly));
    for (const Node *item : items) {
        switch (itemType) {
        case InputItemType:
            // The static casts here and below are unchecked. They rely on nodesOfType returning
            // only items of the type asked for, so each case has to match its class.
            section.appendChild(inputRecord(document, static_cast<const InputNode *>(item)));
            break;
        case TransformItemType:
            section.appendChild(
                transformRecord(document, static_cast<const TransformNode *>(item)));
            break;
        case OutputItemType:
            section.appendChild(outputRecord(document, static_cast<const OutputNode *>(item)));
            break;
        case ChartItemType:
            section.appendChild(chartRecord(document, item));
            break;
        case NoteItemType:
            section.appendChild(noteRecord(document, item));
            break;
        // A new item type needs a case here as well as a call in sceneToDom; without the case its
        // items are skipped silently and the section stays empty.
        default:
            break;
        }
    }
    return section;
}

QDomElement connectionSection(QDomDocument &document, const GraphScene *scene, bool selectedOnly)
{
    QDomElement section = document.createElement(K::Connections);
    if (!scene)
        return section;
    // All start items are walked even for the clipboard form, as the selection is tested for each
    // connection further down.
    const QList<Node *> items = sortedById(scene->nodes(false));
    for (const Node *item : items) {
        // Only outgoing connections are taken, so one between two items is written once, at its
        // start, and not again at its end. With connections from 2 to 7 and from 2 to 4, the
        // records come out as 2-4, then 2-7.
        QList<Connection *> outgoing = item->connections(ConnectionOutgoing);
        // Grouped under their start item; within a group by end id, so saves repeat exactly.
        std::sort(outgoing.begin(), outgoing.end(),
                  [](const Connection *a, const Connection *b) { return a->endId() < b->endId(); });
        for (const Connection *connection : qAsConst(outgoing)) {
            // With items 3 and 5 selected but not 8, a connection from 5 to 8 is skipped even if
            // it is selected itself. Otherwise the clipboard would hold an id that none of its
            // items has.
            if (selectedOnly &&
                !(connection->isSelected() && connection->startNode()->isSelected() &&
                  connection->endNode()->isSelected()))
                continue;
            QDomElement e = document.createElement(K::Connection);
            writeIntAttribute(e, K::StartId, connection->startId());
            writeIntAttribute(e, K::EndId, connection->endId());
            section.appendChild(e);
        }
    }
    return section;
}

} // namespace

QString lastSavedByText()
{
    QString system = QSysInfo::prettyProductName();
    // Only the brackets go; the text between them stays.
    system.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    QString text = QStringLiteral("Quarrow_v2_14_2_on_") + system + QLatin1Char('_') +
                   QSysInfo::currentCpuArchitecture() + QStringLiteral("_at_") +
                   QDate::currentDate().toString(Qt::ISODate) + QLatin1Char('_') +
                   QTime::currentTime().toString(Qt::TextDate);
    // Runs last, over the finished text, so the date and time are covered too: 14:07:09 becomes
    // 14_07_09. Each character is replaced on its own, so two blanks in a row give two
    // underscores.
    for (const char c : {' ', ':', '.', '-'})
        text.replace(QLatin1Char(c), QLatin1Char('_'));
    return text;
}

void sceneToDom(const GraphScene *scene, bool selectedOnly, const QString &documentPath,
                const QString &notes, bool autoRunOn, QDomDocument &document, QDomElement &root)
{
    // Whatever root referred to before is replaced. An XML document has a single root element, so
    // the document handed in must not have one yet.
    root = document.createElement(K::Root);
    document.appendChild(root);

    QDomElement meta = document.createElement(K::Meta);
    // A QDomElement is a handle to shared data, so the values added to meta after this point still
    // end up in the tree.
    root.appendChild(meta);
    appendIntValueElement(document, meta, K::MetaVersion, K::CurrentVersion);
    appendValueElement(document, meta, K::MetaLastSavedBy, lastSavedByText());
    appendValueElement(document, meta, K::MetaLocale, QLocale().name());
    // The scene is tested first because it may be null, in which case 0 is stored.
    appendIntValueElement(document, meta, K::MetaSnapToGrid, scene && scene->snapToGrid() ? 1 : 0);
    appendValueElement(document, meta, K::MetaNotes, notes);
    appendValueElement(document, meta, K::MetaDocPath, documentPath);
    appendIntValueElement(document, meta, K::MetaAutoRunOn, autoRunOn ? 1 : 0);

    root.appendChild(itemSection(document, scene, selectedOnly, K::Inputs, InputItemType));
    root.appendChild(itemSection(document, scene, selectedOnly, K::Transforms, TransformItemType));
    root.appendChild(itemSection(document, scene, selectedOnly, K::Outputs, OutputItemType));
    root.appendChild(itemSection(document, scene, selectedOnly, K::Charts, ChartItemType));
    root.appendChild(itemSection(document, scene, selectedOnly, K::Notes, NoteItemType));
    // Connections come after the item sections, so someone reading from top to bottom has met the
    // items before the ids that refer to them.
    root.appendChild(connectionSection(document, scene, selectedOnly));
}

void appendBatchSections(QDomDocument &document, QDomElement &root,
                         const BatchSettings &batchSettings)
{
    QDomElement values = document.createElement(K::BatchValues);
    // A key is a pair of row number and alias, and both are needed to look up the value. Records
    // follow the order in which keys() lists them.
    const QList<QPair<int, QString>> keys = batchSettings.keys();
    for (const auto &key : keys) {
        QDomElement e = document.createElement(K::BatchValue);
        writeIntAttribute(e, K::Row, key.first);
        writeTextAttribute(e, K::Alias, key.second);
        writeTextAttribute(e, K::Value, batchSettings.value(key.first, key.second));
        values.appendChild(e);
    }
    // Appended even when there are no keys, so a saved document has both batch elements in any
    // case.
    root.appendChild(values);

    QDomElement logging = document.createElement(K::BatchLogging);
    writeIntAttribute(logging, K::Verbosity, batchSettings.verbosity());
    writeBoolAttribute(logging, K::Enabled, batchSettings.loggingEnabled());
    writeTextAttribute(logging, K::Path, batchSettings.logPath());
    // Mode is stored as a flag: true when the log is appended to.
    writeBoolAttribute(logging, K::Mode, batchSettings.appendLog());
    root.appendChild(logging);
}

QString documentToText(const QDomDocument &document)
{
    return document.toString(4);
}

QString documentText(const GraphScene *scene, const QString &documentPath, const QString &notes,
                     bool autoRunOn, const BatchSettings &batchSettings)
{
    QDomDocument document = newDomDocument(K::DocType);
    QDomElement root;
    // sceneToDom has to run first, since it creates the root that appendBatchSections adds to;
    // until then root is a null element.
    sceneToDom(scene, false, documentPath, notes, autoRunOn, document, root);
    appendBatchSections(document, root, batchSettings);
    return documentToText(document);
}

QString clipboardText(const GraphScene *scene, const QString &documentPath)
{
    QDomDocument document = newDomDocument(K::DocType);
    QDomElement root;
    // The notes and auto-run elements are still written, but empty and as 0, because they belong
    // to the document and not to the copied items. The document path is passed on.
    sceneToDom(scene, true, documentPath, QString(), false, document, root);
    return documentToText(document);
}

bool writeDocument(QIODevice *device, const GraphScene *scene, const QString &documentPath,
                   const QString &notes, bool autoRunOn, const BatchSettings &batchSettings,
                   QString *errorText)
{
    // Returns false so that a failing check can report and leave in one statement. On success
    // errorText is not touched, so the return value is what tells the outcome.
    const auto fail = [errorText](const QString &message) {
        if (errorText)
            *errorText = message;
        return false;
    };
    if (!device || !device->isWritable())
        return fail(QCoreApplication::translate("DocumentWriter",
                                                "The document cannot be written: the file is "
                                                "not open for writing."));
    // The whole text is built in memory before the first byte goes out.
    const QByteArray bytes =
        documentText(scene, documentPath, notes, autoRunOn, batchSettings).toUtf8();
    // write gives -1 on an error and may also take fewer bytes than offered; both differ from the
    // size and count as failure. If 4096 of 5000 bytes were taken, those stay on the device.
    // Flushing and closing are left to the caller.
    if (device->write(bytes) != bytes.size())
        return fail(QCoreApplication::translate("DocumentWriter", "Can't save to file. %1")
                        .arg(device->errorString()));
    return true;
}

QStringList columnChoicesASaveLeavesOut(const GraphScene *scene, QStringList *cannotTellApart)
{
    QStringList lines;
    // With a null scene, cannotTellApart is left as it was.
    if (!scene)
        return lines;
    QList<Node *> items = scene->nodes(false);
    std::sort(items.begin(), items.end(),
              [](const Node *a, const Node *b) { return a->id() < b->id(); });
    auto line = [](const Node *item, const QString &option, const QStringList &names) {
        // All four texts go into one arg call, which fills the places in a single pass. With
        // chained calls, a label that contains "%2" would itself be filled in.
        return QStringLiteral("'%1' (Id=%2), option '%3': %4")
            .arg(item->label(), QString::number(item->id()), option,
                 names.join(QStringLiteral(", ")));
    };
    for (const Node *item : qAsConst(items)) {
        // Without the second list a single query covers everything. With it the same columns are
        // split in two: Others go to the returned lines and SameNamed to cannotTellApart.
        const LeftOutColumns which = cannotTellApart ? LeftOutColumns::Others : LeftOutColumns::All;
        for (const auto &option : item->columnsASaveLeavesOut(which))
            lines << line(item, option.first, option.second);
        if (cannotTellApart) {
            for (const auto &option : item->columnsASaveLeavesOut(LeftOutColumns::SameNamed))
                *cannotTellApart << line(item, option.first, option.second);
        }
    }
    return lines;
}
