#include "document/documentreader.h"

#include "app/application.h"
#include "app/globals.h"
#include "charts/chartnode.h"
#include "data/documentkeys.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "data/folderspec.h"
#include "data/numbertext.h"
#include "data/paths.h"
#include "data/textutils.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/itemaliases.h"
#include "graph/notenode.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "input/inputoptionsgroup.h"
#include "output/outputnode.h"
#include "output/outputoptionsgroup.h"
#include "transform/parameter.h"
#include "transform/transform.h"
#include "transforms/registry.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace K = DocumentKeys;

namespace
{

QString documentKey(QLatin1String name)
{
    return QString(name);
}

// Transform prototypes when no Application runs (tests, tools): built once, kept to the end.
class StandalonePrototypes
{
public:
    StandalonePrototypes() : m_prototypes(createTransformPrototypes()) {}
    ~StandalonePrototypes() { qDeleteAll(m_prototypes); }
    Transform *find(const QString &name) const
    {
        for (Transform *t : m_prototypes) {
            if (t->name() == name)
                return t;
        }
        return nullptr;
    }

private:
    QList<Transform *> m_prototypes;
};

Transform *findTransformPrototype(const QString &name)
{
    if (Application *app = application())
        return app->transformPrototype(name);
    static StandalonePrototypes prototypes;
    return prototypes.find(name);
}

// A value outside [low, high] becomes the replacement.
int inRange(int value, int low, int high, int replacement)
{
    return value < low || value > high ? replacement : value;
}

QPointF readPosition(const QDomElement &element, bool oldFormAllowed)
{
    if (!oldFormAllowed || hasAttributeText(element, documentKey(K::PosV12)))
        return readPointAttribute(element, documentKey(K::PosV12), QPointF());
    return readPointAttribute(element, documentKey(K::Pos), QPointF());
}

int inputFileTypeForPath(const QString &path)
{
    return defaultInputExtensions().value(fileExtension(pathWithoutSheet(path)), FormatDelimited);
}

int outputFileTypeForPath(const QString &path)
{
    const int type =
        defaultOutputExtensions().value(fileExtension(pathWithoutSheet(path)), FormatDelimited);
    return type == NoFileFormat ? FormatDelimited : type;
}

bool pathExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool folderPartExists(const QString &path)
{
    const QString folder = pathFolderPart(path);
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

// The state shared by the steps of one read.
struct ReadState {
    QDomElement root;
    GraphScene *scene = nullptr;
    DocumentReadResult *result = nullptr;
    QString storedDocumentPath;
    QString currentPath;
    // Document id -> the item that answers to it (the later one of two with the same id).
    QMap<int, Node *> idMap;
    // Every item created, in document order.
    QList<Node *> created;
    QSet<int> usedIds;
    // Every item id the document holds, and the first candidate for a fresh one.
    QSet<int> documentIds;
    int nextFreeId = 0;
    // Items that were given a fresh id: item -> the id the document gave it.
    QList<QPair<Node *, int>> renumbered;
    QHash<TransformNode *, QList<QPair<QString, QString>>> pendingOptions;
    // Per item: option name -> the column names written beside its text.
    QHash<TransformNode *, QHash<QString, QString>> pendingColumnNames;
    QMap<QString, int> deprecatedCounts;
    QMap<QString, int> unknownCounts;
    // Connections that would have formed a loop or exceeded an item's connections.
    int droppedConnections = 0;
    // Connections that repeat an earlier one (nothing is lost with them).
    int repeatedConnections = 0;
    // Connections whose ends are missing, equal or name no item that was added.
    int unusableConnections = 0;
    // Input, transform, output and chart elements without a usable id.
    int itemsWithoutId = 0;
    // Ids of elements left out with a report of their own (transforms that are gone,
    // charts): their connections go without a second one.
    QSet<int> reportedIds;
    int unsupportedNotes = 0;

    // A document that stores no path of its own was written by hand or by another tool: its
    // relative item paths mean the folder the document is in, not the working folder.
    QString resolvedAgainstDocument(const QString &path) const
    {
        if (path.isEmpty() || !storedDocumentPath.isEmpty() || currentPath.isEmpty() ||
            !QDir::isRelativePath(path))
            return path;
        return absolutePathFrom(path, QFileInfo(currentPath).absolutePath());
    }

    bool relocates() const
    {
        return !storedDocumentPath.isEmpty() && !currentPath.isEmpty() &&
               storedDocumentPath != currentPath;
    }

    // The id an item of this element gets: the document's, or a fresh one when an item
    // created earlier already has it.
    int claimId(int documentId, bool &fresh)
    {
        fresh = usedIds.contains(documentId);
        const int id = fresh ? freshId() : documentId;
        usedIds.insert(id);
        return id;
    }

    int freshId()
    {
        auto taken = [this](int id) { return usedIds.contains(id) || documentIds.contains(id); };
        while (nextFreeId < INT_MAX && taken(nextFreeId))
            ++nextFreeId;
        if (nextFreeId < INT_MAX)
            return nextFreeId++;
        int id = 0;
        while (taken(id))
            ++id;
        return id;
    }

    void addItem(Node *item, const QPointF &pos, int documentId, bool fresh)
    {
        scene->addItem(item);
        item->setPos(pos);
        item->connectToScene(scene);
        idMap.insert(documentId, item);
        created.append(item);
        if (fresh)
            renumbered.append(qMakePair(item, documentId));
    }
};

QList<QDomElement> sectionElements(const QDomElement &root, QLatin1String section,
                                   QLatin1String tag)
{
    QList<QDomElement> elements;
    const QDomElement parent = childElementByTag(root, documentKey(section));
    for (QDomElement e = parent.firstChildElement(documentKey(tag)); !e.isNull();
         e = e.nextSiblingElement(documentKey(tag))) {
        elements.append(e);
    }
    return elements;
}

QString inputPath(ReadState &state, const QDomElement &element)
{
    QString path = state.resolvedAgainstDocument(
        normalizeWindowsPath(readTextAttribute(element, documentKey(K::Path))));
    if (!path.isEmpty() && state.relocates() && !pathExists(path)) {
        const QString candidate = relocatedPath(path, state.storedDocumentPath, state.currentPath);
        if (candidate != path && pathExists(candidate)) {
            path = candidate;
            state.result->pathsChanged = true;
        }
    }
    return path;
}

QString outputPath(ReadState &state, const QDomElement &element)
{
    QString path = state.resolvedAgainstDocument(
        normalizeWindowsPath(readTextAttribute(element, documentKey(K::Path))));
    if (!path.isEmpty() && state.relocates() && QDir::isAbsolutePath(path) &&
        !folderPartExists(path)) {
        const QString candidate = relocatedPath(path, state.storedDocumentPath, state.currentPath);
        if (candidate != path && folderPartExists(candidate)) {
            path = candidate;
            state.result->pathsChanged = true;
        }
    }
    return path;
}

void readInput(ReadState &state, const QDomElement &e)
{
    const int documentId = readIntAttribute(e, documentKey(K::Id), -1);
    if (documentId < 0) {
        ++state.itemsWithoutId;
        return;
    }
    const int version = state.result->version;
    const QString path = inputPath(state, e);
    const QString text = readTextAttribute(e, documentKey(K::Text));

    const int medium =
        inRange(readIntAttribute(e, documentKey(K::Medium),
                                 path.isEmpty() && !text.isEmpty() ? MediumClipboard : MediumFile),
                MediumFile, MediumFolder, MediumFile);
    int fileType = readIntAttribute(e, documentKey(K::FileType), -1);
    if (fileType < 0 || fileType >= NoFileFormat)
        fileType = !path.isEmpty() ? inputFileTypeForPath(path) : sniffFileFormat(text);

    InputRecord record;
    InputOptions &options = record.options;
    options.clipboardText = text;
    options.folderSpec = FolderSpec(readTextAttribute(e, documentKey(K::MultiFileFolder)),
                                    readTextAttribute(e, documentKey(K::MultiFileMatch)),
                                    readTextAttribute(e, documentKey(K::MultiSheetMatch)),
                                    readBoolAttribute(e, documentKey(K::MultiFileRecurse), false));
    if (readBoolAttribute(e, documentKey(K::HeaderPending), false))
        options.header = 2;
    else
        options.header = readBoolAttribute(e, documentKey(K::Header), false) ? 1 : 0;
    options.trimWhitespace = readBoolAttribute(e, documentKey(K::Trim), false);
    options.simplifyWhitespace = readBoolAttribute(e, documentKey(K::Simplify), false);
    options.ignoreEmptyRows = readBoolAttribute(e, documentKey(K::IgnoreEmpty), true);
    options.ignoredRows = qMax(0, readIntAttribute(e, documentKey(K::IgnoredRows), 0));
    options.ignoreEmptyColumns = readBoolAttribute(e, documentKey(K::IgnoreEmptyCols), false);
    options.metaInfoPosition = inRange(readIntAttribute(e, documentKey(K::ShowMeta), MetaNotAdded),
                                       MetaNotAdded, MetaEveryRow, MetaNotAdded);
    options.metaInfoText = readTextAttribute(e, documentKey(K::MetaText));
    options.metaInfoColumnName =
        readTextAttribute(e, documentKey(K::MetaColName), QStringLiteral("Meta Info"));
    options.watching = readBoolAttribute(e, documentKey(K::Watching), false);
    for (const InputOptionsGroup *group : inputOptionsGroups())
        group->read(e, version, record);

    const QString encoding =
        readTextAttribute(e, documentKey(K::Encoding), QStringLiteral("Automatic"));

    bool fresh = false;
    const int id = state.claimId(documentId, fresh);
    auto *item = new InputNode(medium, id, fileType, readTextAttribute(e, documentKey(K::Comment)),
                               path, readTextAttribute(e, documentKey(K::Worksheet)),
                               record.delimiter, record.customDelimiter, encoding, options,
                               readTextAttribute(e, documentKey(K::Alias)));
    // The header the options were bound to when saved: the first read lines its own up
    // with it. A document without one binds the options by place.
    if (e.hasAttribute(documentKey(K::ColumnNames)))
        item->bindToSavedHeader(
            Parameter::documentTextFields(readRawAttribute(e, documentKey(K::ColumnNames))));
    state.addItem(item, readPosition(e, true), documentId, fresh);
}

void readTransform(ReadState &state, const QDomElement &e)
{
    const int documentId = readIntAttribute(e, documentKey(K::Id), -1);
    if (documentId < 0) {
        ++state.itemsWithoutId;
        return;
    }
    const QString name = readTextAttribute(e, documentKey(K::Name));
    Transform *prototype = findTransformPrototype(name);
    if (!prototype) {
        static const QStringList deprecated = {QStringLiteral("Replace"), QStringLiteral("Trim"),
                                               QStringLiteral("Rename")};
        if (deprecated.contains(name))
            ++state.deprecatedCounts[name];
        else
            ++state.unknownCounts[name];
        state.reportedIds.insert(documentId);
        return;
    }

    QList<QPair<QString, QString>> pending;
    QHash<QString, QString> columnNames;
    const QDomElement parameters = childElementByTag(e, documentKey(K::Parameters));
    for (QDomElement p = parameters.firstChildElement(documentKey(K::Parameter)); !p.isNull();
         p = p.nextSiblingElement(documentKey(K::Parameter))) {
        QString optionName = readTextAttribute(p, documentKey(K::Name));
        // Option texts are split into fields before their fields are decoded, so the value
        // goes on as stored.
        QString value = readRawAttribute(p, documentKey(K::Value));
        migrateOptionOnRead(state.result->version, name, optionName, value);
        pending.append(qMakePair(optionName, value));
        const QString names = readRawAttribute(p, documentKey(K::ColumnNames));
        if (!names.isEmpty())
            columnNames.insert(optionName, names);
    }

    bool fresh = false;
    const int id = state.claimId(documentId, fresh);
    auto *item =
        new TransformNode(id, readTextAttribute(e, documentKey(K::Comment)), prototype->clone());
    // The header of its own columns the options below were bound to when saved, as an
    // input's: its first result lines its own columns up with it.
    if (e.hasAttribute(documentKey(K::ColumnNames)))
        item->bindToSavedHeader(
            Parameter::documentTextFields(readRawAttribute(e, documentKey(K::ColumnNames))));
    state.pendingOptions.insert(item, pending);
    if (!columnNames.isEmpty())
        state.pendingColumnNames.insert(item, columnNames);
    state.addItem(item, readPosition(e, true), documentId, fresh);
}

void readOutput(ReadState &state, const QDomElement &e)
{
    const int documentId = readIntAttribute(e, documentKey(K::Id), -1);
    if (documentId < 0) {
        ++state.itemsWithoutId;
        return;
    }
    const QString path = outputPath(state, e);
    int fileType = readIntAttribute(e, documentKey(K::FileType), -1);
    if (fileType < 0 || fileType >= NoFileFormat)
        fileType = outputFileTypeForPath(path);

    OutputRecord record;
    record.path = path;
    OutputOptions &o = record.options;
    o.singleOrMulti = inRange(readIntAttribute(e, documentKey(K::SingleOrMulti), SingleFile),
                              SingleFile, MultipleFiles, SingleFile);
    o.confirmMultiFile = readBoolAttribute(e, documentKey(K::MultiFileConfirm), true);
    o.byteOrderMark = readBoolAttribute(e, documentKey(K::Bom), true);
    o.writeMode = inRange(readIntAttribute(e, documentKey(K::EnableOutput), WriteOverwrite),
                          WriteDisabled, WriteNew, WriteOverwrite);
    o.removeEmpty = readBoolAttribute(e, documentKey(K::RemoveEmpty), true);
    o.lineEndings = inRange(readIntAttribute(e, documentKey(K::LineEndings), LineEndingAutomatic),
                            LineEndingAutomatic, 4, LineEndingAutomatic);
    o.writeHeader = readBoolAttribute(e, documentKey(K::WriteHeader), true);
    o.writeHeaderOnlyIfEmpty =
        readBoolAttribute(e, documentKey(K::WriteHeaderFirstAppendOnly), true);
    const QString oldComment = QStringLiteral(" File created by %1 %2 at %3 %4 ")
                                   .arg(productName(), QStringLiteral("{version}"),
                                        QStringLiteral("{date}"), QStringLiteral("{time}"));
    o.fileComment = readTextAttribute(e, documentKey(K::FileComment),
                                      state.result->version <= 60 ? oldComment : QString());
    for (const OutputOptionsGroup *group : outputOptionsGroups())
        group->read(e, state.result->version, record);

    record.columnTexts.filesColumn = readRawAttribute(e, documentKey(K::MultiFileColumn));
    bool fresh = false;
    const int id = state.claimId(documentId, fresh);
    auto *item = new OutputNode(
        id, fileType, readTextAttribute(e, documentKey(K::Comment)), path,
        readTextAttribute(e, documentKey(K::Worksheet)), record.delimiter, record.customDelimiter,
        readTextAttribute(e, documentKey(K::Encoding), QStringLiteral("UTF-8")),
        readTextAttribute(e, documentKey(K::Alias)), record.options, record.columnTexts);
    state.addItem(item, readPosition(e, true), documentId, fresh);
}

// uniqueAlias for every item of the kind without an alias, with the aliases in use gathered
// once, so that many items without aliases do not make loading quadratic.
void giveAliases(ReadState &state, int itemType)
{
    QSet<QString> used = aliasesOf(state.scene);
    QHash<QString, int> nextNumber;
    for (Node *node : qAsConst(state.created)) {
        if (node->type() != itemType || !node->alias().isEmpty())
            continue;
        auto *io = static_cast<IONode *>(node);
        if (itemType == InputItemType && !io->isFile())
            continue;
        const QString path = io->nativePath(false);
        if (path.isEmpty())
            continue;
        io->setAlias(unusedAlias(aliasBase(path), used, nextNumber));
        used.insert(io->alias());
    }
}

void appendMessages(ReadState &state)
{
    QString &messages = state.result->messages;
    auto occurrences = [](const QString &name, int count) {
        return QStringLiteral("'%1' (%2 %3)")
            .arg(name)
            .arg(count)
            .arg(count == 1 ? QStringLiteral("occurrence") : QStringLiteral("occurrences"));
    };
    auto separate = [&messages]() {
        if (!messages.isEmpty())
            messages += QStringLiteral("\n\n");
    };
    if (!state.deprecatedCounts.isEmpty() || !state.unknownCounts.isEmpty())
        state.result->resultsLost = true;
    if (!state.deprecatedCounts.isEmpty()) {
        static const QMap<QString, QString> newer = {
            {QStringLiteral("Replace"), QStringLiteral("Replace")},
            {QStringLiteral("Trim"), QStringLiteral("Whitespace")},
            {QStringLiteral("Rename"), QStringLiteral("Rename")}};
        QStringList lines{QStringLiteral("The following deprecated transforms were not added:")};
        for (auto it = state.deprecatedCounts.cbegin(); it != state.deprecatedCounts.cend(); ++it)
            lines << occurrences(it.key(), it.value()) +
                         QStringLiteral(" - use the newer '%1' transform.")
                             .arg(newer.value(it.key()));
        messages += lines.join(QLatin1Char('\n'));
    }
    if (!state.unknownCounts.isEmpty()) {
        separate();
        QStringList lines{QStringLiteral("The following unknown transforms were not added:")};
        for (auto it = state.unknownCounts.cbegin(); it != state.unknownCounts.cend(); ++it)
            lines << occurrences(it.key(), it.value());
        messages += lines.join(QLatin1Char('\n'));
    }
}

void appendRepairMessages(ReadState &state)
{
    QString &messages = state.result->messages;
    QStringList lines;
    for (const auto &entry : qAsConst(state.renumbered)) {
        lines << QStringLiteral("The id %1 was used by more than one item; the later %2 item "
                                "was given the id %3.")
                     .arg(entry.second)
                     .arg(itemTypeName(entry.first->type()).toLower())
                     .arg(entry.first->id());
    }
    if (state.itemsWithoutId > 0)
        lines << QStringLiteral("%1 item(s) without a usable id were not added.")
                     .arg(state.itemsWithoutId);
    if (state.unusableConnections > 0)
        lines << QStringLiteral("%1 connection(s) without two different items of the "
                                "document at its ends were not added.")
                     .arg(state.unusableConnections);
    if (state.droppedConnections > 0)
        lines << QStringLiteral("%1 connection(s) that would form a loop or exceed an item's "
                                "connections were not added.")
                     .arg(state.droppedConnections);
    if (state.repeatedConnections > 0)
        lines << QStringLiteral("%1 connection(s) repeating another connection were not added.")
                     .arg(state.repeatedConnections);
    if (state.itemsWithoutId > 0 || state.unusableConnections > 0 || state.droppedConnections > 0) {
        state.result->resultsLost = true;
    }
    if (state.unsupportedNotes > 0)
        lines << QStringLiteral("%1 note(s) could not be added: this version cannot show them "
                                "yet.")
                     .arg(state.unsupportedNotes);
    if (lines.isEmpty())
        return;
    if (!messages.isEmpty())
        messages += QStringLiteral("\n\n");
    messages += lines.join(QLatin1Char('\n'));
}

// Whether a connection from start to end would close a loop: end reaches start downstream,
// or (the same) start reaches end upstream. Both searches advance in turns and the first to
// finish decides, so adding a chain's connections in either order stays linear overall.
bool closesLoop(Node *start, Node *end)
{
    QSet<Node *> seenDown{end};
    QSet<Node *> seenUp{start};
    QList<Node *> down{end};
    QList<Node *> up{start};
    while (!down.isEmpty() && !up.isEmpty()) {
        for (Node *n : down.takeLast()->downstreamNodes(false)) {
            if (n == start)
                return true;
            if (!seenDown.contains(n)) {
                seenDown.insert(n);
                down.append(n);
            }
        }
        for (Node *n : up.takeLast()->upstreamNodes(false)) {
            if (n == end)
                return true;
            if (!seenUp.contains(n)) {
                seenUp.insert(n);
                up.append(n);
            }
        }
    }
    return false;
}

void readConnections(ReadState &state)
{
    for (const QDomElement &e : sectionElements(state.root, K::Connections, K::Connection)) {
        const int startId = readIntAttribute(e, documentKey(K::StartId), -1);
        const int endId = readIntAttribute(e, documentKey(K::EndId), -1);
        if (startId == -1 || endId == -1 || startId == endId || !state.idMap.contains(startId) ||
            !state.idMap.contains(endId)) {
            if (!state.reportedIds.contains(startId) && !state.reportedIds.contains(endId))
                ++state.unusableConnections;
            continue;
        }
        Node *start = state.idMap.value(startId);
        Node *end = state.idMap.value(endId);
        // A damaged document must not give a loop (the run would never end), a doubled
        // connection or more connections than an item takes.
        if (start != end && end->hasDirectUpstream(start)) {
            ++state.repeatedConnections;
            continue;
        }
        if (start == end || start->connections(ConnectionOutgoing).size() >= start->maxOutputs() ||
            end->connections(ConnectionIncoming).size() >= end->maxInputs() ||
            closesLoop(start, end)) {
            ++state.droppedConnections;
            continue;
        }
        state.scene->addItem(new Connection(start, end));
    }
}

void applyPendingOptions(ReadState &state)
{
    for (Node *node : qAsConst(state.created)) {
        if (node->type() != TransformItemType)
            continue;
        auto *item = static_cast<TransformNode *>(node);
        Transform *transform = item->transform();
        if (!transform)
            continue;
        transform->createParameters(sourceItems(item->upstreamNodes(true)), false);
        const auto pending = state.pendingOptions.value(item);
        for (const auto &pair : pending) {
            Parameter *option = transform->parameter(pair.first);
            if (!option)
                continue;
            QString text = pair.second;
            migrateOptionOnApply(state.result->version, transform->displayName(), pair.first, text);
            option->setPendingText(text, state.result->version);
            option->columnText().setPendingColumnNames(
                state.pendingColumnNames.value(item).value(pair.first));
            option->columnText().setPlacesAsSaved();
        }
        // Options that name no columns read at once: the item holds what the document stores
        // before any run, for its editors, its checks and the next save, and the messages of
        // the reading for its first run. Column options wait for the rows of their source.
        item->resolvePendingOptions();
    }
}

// Column references in options name the item a column came from. The item that was given a
// fresh id is the one the document's connections reach, so the references downstream of it
// follow it to its new id.
void remapRenumbered(ReadState &state)
{
    for (const auto &entry : qAsConst(state.renumbered)) {
        QMap<int, int> map;
        map.insert(entry.second, entry.first->id());
        for (Node *node : entry.first->downstreamClosure(false))
            node->remapSourceIds(map);
    }
}

QSet<int> documentItemIds(const QDomElement &root)
{
    QSet<int> ids;
    const QList<QPair<QLatin1String, QLatin1String>> sections = {{K::Inputs, K::Input},
                                                                 {K::Transforms, K::Transform},
                                                                 {K::Outputs, K::Output},
                                                                 {K::Charts, K::Chart},
                                                                 {K::Notes, K::Note}};
    for (const auto &section : sections) {
        for (const QDomElement &e : sectionElements(root, section.first, section.second)) {
            const int id = readIntAttribute(e, documentKey(K::Id), -1);
            if (id >= 0)
                ids.insert(id);
        }
    }
    return ids;
}

} // namespace

// --- Paths ---------------------------------------------------------------------------------

QString relocatedPath(const QString &path, const QString &oldDocumentPath,
                      const QString &newDocumentPath)
{
    if (path.isEmpty())
        return QString();
    if (oldDocumentPath.isEmpty() || newDocumentPath.isEmpty())
        return path;
    return rebasePath(path, QFileInfo(oldDocumentPath).path(), QFileInfo(newDocumentPath).path());
}

// --- The reader ----------------------------------------------------------------------------

QString storedDocumentPath(const QDomDocument &document)
{
    const QDomElement meta = childElementByTag(document.documentElement(), documentKey(K::Meta));
    return normalizeWindowsPath(readChildValue(meta, documentKey(K::MetaDocPath)));
}

void domToScene(const QDomDocument &document, const QString &currentPath, GraphScene *scene,
                DocumentReadResult &result)
{
    if (!scene)
        return;
    ReadState state;
    state.root = document.documentElement();
    state.scene = scene;
    state.result = &result;
    state.currentPath = currentPath;

    // 1. Meta.
    const QDomElement meta = childElementByTag(state.root, documentKey(K::Meta));
    result.version =
        readChildIntValue(meta, documentKey(K::MetaVersion), CurrentDocumentFormatVersion);
    result.newerVersion = result.version > CurrentDocumentFormatVersion;
    result.locale = readChildValue(meta, documentKey(K::MetaLocale));
    result.snapToGrid = readChildIntValue(meta, documentKey(K::MetaSnapToGrid), 0) != 0;
    result.notes = readChildValue(meta, documentKey(K::MetaNotes));
    state.storedDocumentPath = storedDocumentPath(document);
    result.autoRunOn = readChildIntValue(meta, documentKey(K::MetaAutoRunOn), 1) != 0;

    // Fresh ids for items whose id an earlier item already took start above every id of the
    // document and above every id already handed out.
    state.documentIds = documentItemIds(state.root);
    state.nextFreeId = Node::nextNodeId;
    for (int id : qAsConst(state.documentIds))
        state.nextFreeId = qMax(state.nextFreeId, id < INT_MAX ? id + 1 : id);

    // 2-3. Inputs and their aliases.
    for (const QDomElement &e : sectionElements(state.root, K::Inputs, K::Input))
        readInput(state, e);
    giveAliases(state, InputItemType);

    // 4-5. Transforms and the report on the ones that are gone.
    for (const QDomElement &e : sectionElements(state.root, K::Transforms, K::Transform))
        readTransform(state, e);
    appendMessages(state);

    // 6-7. Outputs and their aliases.
    for (const QDomElement &e : sectionElements(state.root, K::Outputs, K::Output))
        readOutput(state, e);
    giveAliases(state, OutputItemType);

    // 8. Charts, with a line for every setting brought back inside its range.
    QStringList chartRepairs;
    for (const QDomElement &e : sectionElements(state.root, K::Charts, K::Chart)) {
        const int documentId = readIntAttribute(e, documentKey(K::Id), -1);
        if (documentId < 0) {
            ++state.itemsWithoutId;
            continue;
        }
        bool fresh = false;
        const int id = state.claimId(documentId, fresh);
        state.addItem(readChartRecord(e, id, outputPath(state, e), chartRepairs),
                      readPosition(e, false), documentId, fresh);
    }
    if (!chartRepairs.isEmpty())
        result.messages += (result.messages.isEmpty() ? QString() : QStringLiteral("\n\n")) +
                           chartRepairs.join(QLatin1Char('\n'));
    // 9. Notes.
    for (const QDomElement &e : sectionElements(state.root, K::Notes, K::Note)) {
        const int documentId = readIntAttribute(e, documentKey(K::Id), -1);
        if (documentId < 0) {
            ++state.itemsWithoutId;
            continue;
        }
        bool fresh = false;
        const int id = state.claimId(documentId, fresh);
        auto *note = new NoteNode(id, readTextAttribute(e, documentKey(K::Comment)),
                                  readIntAttribute(e, documentKey(K::Arrow), 0),
                                  readColorAttribute(e, documentKey(K::Color), QColor(Qt::white)));
        state.addItem(note, readPosition(e, false), documentId, fresh);
    }

    // 10-11. Connections, then the options of every transform for its upstream items.
    readConnections(state);
    applyPendingOptions(state);
    remapRenumbered(state);
    appendRepairMessages(state);

    // Fresh ids came from the program-wide counter's range: keep it ahead of them.
    if (!state.renumbered.isEmpty() && state.nextFreeId < INT_MAX)
        Node::nextNodeId = qMax(Node::nextNodeId, state.nextFreeId);

    // 12. Ids.
    QList<int> ids;
    for (Node *node : qAsConst(state.created))
        ids.append(node->id());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    result.ids = ids;
}
