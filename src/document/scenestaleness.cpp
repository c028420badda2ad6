#include "document/scenestaleness.h"

#include "data/documentkeys.h"
#include "document/documentwriter.h"
#include "graph/graphscene.h"
#include "graph/node.h"

#include <QDomDocument>
#include <QHash>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <typeinfo>

namespace
{

namespace K = DocumentKeys;

// Each item's settings as the document writer stores them, keyed by id, with the canvas
// position left out (moving an item changes no result; the order of upstream items is
// compared apart), and the header of its own columns an input's or a transform's options are
// bound to (what it read or made last, no setting). Written from a copy of the scene, as an
// undo or redo state holds it: an item that ran writes some options from its upstream's
// columns (an output's per-column lists, one entry for each column), which a copy, whose
// upstream has not run, leaves out. So an item compares equal whether or not it and the items
// above it have run.
QHash<int, QString> settingsById(const GraphScene *scene)
{
    const std::unique_ptr<GraphScene> copy(scene->clone());
    QDomDocument document;
    QDomElement root;
    sceneToDom(copy.get(), false, QString(), QString(), false, document, root);
    QHash<int, QString> result;
    for (QDomElement section = root.firstChildElement(); !section.isNull();
         section = section.nextSiblingElement()) {
        for (QDomElement item = section.firstChildElement(); !item.isNull();
             item = item.nextSiblingElement()) {
            bool ok = false;
            const int id = item.attribute(K::Id).toInt(&ok);
            if (!ok)
                continue;
            item.removeAttribute(K::Pos);
            item.removeAttribute(K::PosV12);
            if (item.tagName() == K::Input || item.tagName() == K::Transform)
                item.removeAttribute(K::ColumnNames);
            QString text;
            QTextStream stream(&text);
            item.save(stream, 0);
            result.insert(id, text);
        }
    }
    return result;
}

QList<int> upstreamIds(const Node *node)
{
    QList<int> ids;
    const QList<Node *> upstream = node->upstreamNodes(true);
    for (const Node *item : upstream)
        ids << item->id();
    return ids;
}

} // namespace

void markItemsChangedSince(GraphScene *incoming, const GraphScene *outgoing)
{
    if (!incoming || !outgoing || incoming == outgoing)
        return;
    const QHash<int, QString> before = settingsById(outgoing);
    const QHash<int, QString> after = settingsById(incoming);
    QList<Node *> changed;
    QList<QPair<Node *, const Node *>> same;
    const QList<Node *> items = incoming->nodes(false);
    for (Node *item : items) {
        if (item->type() == NoteItemType)
            continue;
        const Node *previous = outgoing->nodeById(item->id());
        const bool unchanged = previous && typeid(*previous) == typeid(*item) &&
                               previous->isFinished() &&
                               before.value(item->id()) == after.value(item->id()) &&
                               upstreamIds(previous) == upstreamIds(item);
        if (unchanged)
            same.append({item, previous});
        else
            changed << item;
    }
    // Upstream items first: an item resolves its options against its sources' results.
    std::stable_sort(same.begin(), same.end(), [](const auto &a, const auto &b) {
        return a.first->depth() < b.first->depth();
    });
    for (const auto &pair : qAsConst(same))
        pair.first->takeResultsOf(*pair.second);
    Node::setStatusWithDownstream(changed, StatusToDo);
}
