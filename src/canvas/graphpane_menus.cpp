// The canvas menus: the right-click context menu and the type-ahead transform menu.

#include "canvas/graphpane.h"

#include "app/application.h"
#include "app/globals.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "transform/transform.h"
#include "widgets/balloontip.h"
#include "widgets/typeablemenu.h"
#include "widgets/widgetutils.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <memory>

namespace
{

// Counts of the selection that decide which entries are enabled.
struct SelectionCounts {
    int inputs = 0;
    int transforms = 0;
    int outputs = 0;
    int notes = 0;
    int charts = 0;
    int connections = 0;
    // Whether at least one selected item has a connection coming in or, in the next field, going
    // out; the count above is of the selected connections themselves.
    bool anyIncoming = false;
    bool anyOutgoing = false;
};

// A null scene gives all zeros. An item of a type not listed adds to no count but still takes part
// in the two flags, so it can enable the disconnect entries.
SelectionCounts countSelection(GraphScene *scene)
{
    SelectionCounts counts;
    if (!scene)
        return counts;
    const QList<Node *> selected = scene->nodes(true);
    for (Node *node : selected) {
        switch (node->type()) {
        case InputItemType:
            ++counts.inputs;
            break;
        case TransformItemType:
            ++counts.transforms;
            break;
        case OutputItemType:
            ++counts.outputs;
            break;
        case NoteItemType:
            ++counts.notes;
            break;
        case ChartItemType:
            ++counts.charts;
            break;
        default:
            break;
        }
        counts.anyIncoming = counts.anyIncoming || !node->connections(1).isEmpty();
        counts.anyOutgoing = counts.anyOutgoing || !node->connections(0).isEmpty();
    }
    counts.connections = scene->connections(true).size();
    return counts;
}

bool transformFits(const Transform *prototype, const SelectionCounts &c)
{
    // The argument order is not that of the struct: charts come before notes here. All are ints,
    // so a swap would compile and only show as wrongly enabled entries.
    return canAddTransform(prototype, c.inputs, c.transforms, c.outputs, c.charts, c.notes,
                           c.connections);
}

// Both menus take their prototypes from here. The pointers are borrowed from the application, and
// without an application the list is empty.
QList<Transform *> visiblePrototypes()
{
    QList<Transform *> result;
    if (Application *app = application())
        for (Transform *prototype : app->transformPrototypes())
            if (!prototype->isHidden())
                result.append(prototype);
    return result;
}

QAction *addEntry(QMenu *menu, const QString &text, const QString &shortcut,
                  const QString &statusTip, const std::function<void()> &call, bool enabled)
{
    QAction *action = menu->addAction(text);
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    if (!statusTip.isEmpty())
        action->setStatusTip(statusTip);
    action->setEnabled(enabled);
    // The menu is the context object, so the connection ends with it, and Qt keeps its own copy of
    // call. It has to hold a function, since invoking an empty std::function throws.
    QObject::connect(action, &QAction::triggered, menu, call);
    return action;
}

} // namespace

// Entries come in two kinds. Those made by addEntry get their enabled state here, once, many of
// them from the counted selection, and those that need the position carry scenePos by value. The
// window's own actions are added as they are and keep their own enabled state. The selection must
// therefore be final before the call; the menu does not follow later changes.
QMenu *GraphPane::buildContextMenu(const QPointF &scenePos)
{
    GraphScene *s = graphScene();
    const SelectionCounts c = countSelection(s);
    const QList<Node *> selected = s ? s->nodes(true) : QList<Node *>();
    const int items = selected.size();
    const CanvasCommands &k = m_commands;
    auto *menu = new QMenu(this);

    if (k.showFullscreen) {
        addEntry(menu, tr("Show fullscreen"), QStringLiteral("F11"),
                 tr("Show selected item fullscreen."), k.showFullscreen, items == 1);
        menu->addSeparator();
    }
    if (k.help) {
        QAction *help = addEntry(
            menu, tr("Help"), QStringLiteral("F1"), QString(), [a = k.help]() { a->trigger(); },
            true);
        help->setIcon(themedIcon(QStringLiteral("help-button@2x.png")));
        menu->addSeparator();
    }

    if (k.inputFromFile || k.inputFromFolder || k.inputFromClipboard) {
        QMenu *inputs = menu->addMenu(itemTypeName(InputItemType, true));
        if (k.inputFromFile)
            addEntry(
                inputs, tr("From File"), QStringLiteral("Alt+I"),
                tr("Input a dataset from a single file. (%1)<br>CSV/Excel/fixed width/"
                   "JSON/plain text/TSV/vCard/XML formats are supported.")
                    .arg(QStringLiteral("Alt+I")),
                [f = k.inputFromFile, scenePos]() { f(scenePos); }, true);
        if (k.inputFromFolder)
            addEntry(
                inputs, tr("From Folder"), QStringLiteral("Alt+Ctrl+I"),
                tr("Input a dataset from multiple files in a folder. (%1)<br>Can include "
                   "sub-folders. All files must be in the same format (e.g. all CSV).")
                    .arg(QStringLiteral("Alt+Ctrl+I")),
                [f = k.inputFromFolder, scenePos]() { f(scenePos); }, true);
        if (k.inputFromClipboard)
            addEntry(
                inputs, tr("From Clipboard"), QStringLiteral("Alt+Shift+I"),
                tr("Input a dataset from the clipboard. (%1)<br>CSV/Excel/fixed width/"
                   "JSON/plain text/TSV/vCard/XML formats are supported.")
                    .arg(QStringLiteral("Alt+Shift+I")),
                [f = k.inputFromClipboard, scenePos]() { f(scenePos); }, true);
    }

    if (k.addTransform) {
        QMenu *transforms = menu->addMenu(itemTypeName(TransformItemType, true));
        const QList<Transform *> prototypes = visiblePrototypes();
        bool anyEnabled = false;
        for (int category = 0; category <= 6; ++category) {
            QMenu *sub = transforms->addMenu(
                tr("%1 transforms").arg(Transform::categoryName(category, true)));
            bool subEnabled = false;
            for (Transform *prototype : prototypes) {
                // Category 0 takes every prototype, so one of category 3 is listed twice: in the
                // first submenu and in the fourth.
                if (category != 0 && prototype->category() != category)
                    continue;
                const bool fits = transformFits(prototype, c);
                QAction *entry = addEntry(
                    sub, prototype->displayName(), QString(), prototype->description(),
                    [f = k.addTransform, prototype]() { f(prototype); }, fits);
                // The prototype is stored so that code reading the menu can match an entry to it;
                // a click uses the captured pointer instead.
                entry->setData(QVariant::fromValue<void *>(prototype));
                subEnabled = subEnabled || fits;
            }
            // A submenu is greyed when none of its entries fits, which includes a submenu without
            // entries, and the parent menu is greyed when all seven are.
            sub->setEnabled(subEnabled);
            anyEnabled = anyEnabled || subEnabled;
        }
        transforms->setEnabled(anyEnabled);
    }

    if (k.outputToFile || k.outputToChart) {
        QMenu *outputs = menu->addMenu(itemTypeName(OutputItemType, true));
        // The whole submenu is switched by the selection, so its entries are themselves passed as
        // enabled.
        outputs->setEnabled(isSingleSourceSelection(c.inputs, c.transforms, c.outputs, c.charts));
        if (k.outputToFile)
            addEntry(outputs, tr("To File"), QStringLiteral("Alt+O"),
                     tr("Output a dataset to a file. (%1)<br>CSV/Excel/HTML/JSON/Markdown/"
                        "plain text/TSV/vCard/XML/YAML formats are supported.<br>Select "
                        "<b>1</b> Input/Transform item in the center pane and then click the "
                        "button to add an Output.")
                         .arg(QStringLiteral("Alt+O")),
                     k.outputToFile, true);
        if (k.outputToChart)
            addEntry(outputs, tr("To Chart"), QStringLiteral("Alt+C"),
                     tr("Output a dataset to a chart. (%1)<br>Select <b>1</b> input/transform "
                        "item in the center pane and then click the button to add a chart.")
                         .arg(QStringLiteral("Alt+C")),
                     k.outputToChart, true);
    }

    if (k.addNote) {
        QMenu *notes = menu->addMenu(itemTypeName(NoteItemType, true));
        // The row number is the placement code handed to addNote, so the rows must keep this
        // order: choosing the fourth row calls f(3, scenePos), which means below. QT_TR_NOOP only
        // marks the texts; tr in the loop translates them.
        const struct {
            const char *text;
            const char *tip;
        } entries[] = {
            {QT_TR_NOOP("Aut&o"),
             QT_TR_NOOP("Add a Note item to the current position. Position automatically.")},
            {QT_TR_NOOP("&Above"), QT_TR_NOOP("Add a Note item above the current position.")},
            {QT_TR_NOOP("&Right"), QT_TR_NOOP("Add a Note item right of the current position.")},
            {QT_TR_NOOP("&Below"), QT_TR_NOOP("Add a Note item below the current position.")},
            {QT_TR_NOOP("&Left"), QT_TR_NOOP("Add a Note item left of the current position.")},
        };
        for (int i = 0; i < 5; ++i)
            addEntry(
                notes, tr(entries[i].text), QString(), tr(entries[i].tip),
                [f = k.addNote, i, scenePos]() { f(i, scenePos); }, true);
    }

    // An unset isAutoRunOn counts as off. With automatic running on, both run entries are left out
    // together with their separator.
    const bool autoRun = k.isAutoRunOn && k.isAutoRunOn();
    if (!autoRun && (k.runChanged || k.runSelected)) {
        menu->addSeparator();
        if (k.runChanged)
            menu->addAction(k.runChanged);
        if (k.runSelected)
            menu->addAction(k.runSelected);
    }
    if (k.cut || k.copy) {
        menu->addSeparator();
        if (k.cut)
            menu->addAction(k.cut);
        if (k.copy)
            menu->addAction(k.copy);
    }
    if (k.pasteAt) {
        // This is an entry of its own rather than k.paste because pasting from here goes to
        // scenePos. k.paste only lends its enabled state; without it the entry is enabled.
        QAction *paste = addEntry(
            menu, tr("&Paste"), QStringLiteral("Ctrl+V"), QString(),
            [f = k.pasteAt, scenePos]() { f(scenePos); }, !k.paste || k.paste->isEnabled());
        paste->setIcon(themedIcon(QStringLiteral("paste@2x.png")));
    }

    // Separators can end up next to each other when groups are left out; QMenu collapses such
    // neighbours by default.
    menu->addSeparator();
    // Null unless exactly one item is selected, so the conditions below test it before using it.
    const Node *only = items == 1 ? selected.first() : nullptr;
    // Stricter than onCopyDataSelected, which reads the selection again on the click and requires
    // just one item with a dataset; here an unfinished item or a dataset without columns also
    // greys the entry.
    const bool copyable = only && only->isDataItem() && only->isFinished() && only->dataset() &&
                          only->dataset()->columnCount() > 0;
    addEntry(
        menu, tr("Cop&y Data"), QString(),
        tr("Copy data from selected item to the "
           "clipboard."),
        [this]() { onCopyDataSelected(); }, copyable);

    if (k.duplicateBranch) {
        menu->addSeparator();
        addEntry(menu, tr("Duplicate &Branch"), QStringLiteral("Ctrl+D"),
                 tr("Duplicate the selected branch."), k.duplicateBranch,
                 s && s->branchRoot() != nullptr);
    }
    if (k.zoomSelected) {
        menu->addSeparator();
        menu->addAction(k.zoomSelected);
    }
    if (k.compareHeaders || k.compareData) {
        menu->addSeparator();
        if (k.compareHeaders)
            menu->addAction(k.compareHeaders);
        if (k.compareData)
            menu->addAction(k.compareData);
    }
    if (k.connectFromSelected || k.disconnectSelected) {
        menu->addSeparator();
        if (k.connectFromSelected)
            addEntry(menu, tr("&Connect..."), QString(), tr("Connect from the selected item."),
                     k.connectFromSelected, only && only->canStartConnection());
        // For an item with outgoing connections only, Disconnect and Disconnect Downstream are
        // enabled and Disconnect Upstream is greyed.
        if (k.disconnectSelected) {
            addEntry(menu, tr("Di&sconnect"), QString(), tr("Disconnect selected items."),
                     k.disconnectSelected, c.anyIncoming || c.anyOutgoing);
            addEntry(menu, tr("Disconnect &Upstream"), QString(),
                     tr("Disconnect connections to selected items."), k.disconnectUpstream,
                     c.anyIncoming);
            addEntry(menu, tr("Disconnect Do&wnstream"), QString(),
                     tr("Disconnect connections from selected items."), k.disconnectDownstream,
                     c.anyOutgoing);
        }
    }
    if (k.deleteItems) {
        menu->addSeparator();
        menu->addAction(k.deleteItems);
    }
    return menu;
}

void GraphPane::showContextMenu(const QPoint &viewportPos)
{
    if (!scene())
        return;
    // The selection is settled before the menu is built, since buildContextMenu counts it. With
    // three nodes selected, a right click on one of them leaves all three and the menu acts on the
    // group; a click on a fourth node leaves only that one.
    QGraphicsItem *item = itemAt(viewportPos);
    // Markers and other parts belong to their item.
    while (item && item->parentItem())
        item = item->parentItem();
    if (!item)
        scene()->clearSelection();
    else if (!item->isSelected()) {
        scene()->clearSelection();
        item->setSelected(true);
    }
    // exec returns after the chosen command has run, so the menu can be deleted at the end of this
    // method. Without the unique_ptr each menu would stay alive as a child of the pane.
    std::unique_ptr<QMenu> menu(buildContextMenu(mapToScene(viewportPos)));
    menu->exec(viewport()->mapToGlobal(viewportPos));
}

QList<Transform *> GraphPane::typeAheadTransforms() const
{
    QList<Transform *> result;
    GraphScene *s = graphScene();
    const SelectionCounts c = countSelection(s);
    // An output or chart in the selection rules everything out, and at least one input, transform
    // or connection is needed: two notes alone sum to 0 and give an empty list.
    if (c.outputs + c.charts > 0 || c.inputs + c.transforms + c.connections == 0)
        return result;
    // The test is the one that enables entries in the context menu, but prototypes that do not fit
    // are left out here rather than greyed.
    for (Transform *prototype : visiblePrototypes())
        if (transformFits(prototype, c))
            result.append(prototype);
    return result;
}

void GraphPane::showTransformMenu(const QString &typed, const QPoint &globalPos)
{
    if (!m_commands.addTransform)
        return;
    const QList<Transform *> prototypes = typeAheadTransforms();
    if (prototypes.isEmpty())
        return;
    TypeableMenu menu(globalPos, QString(), this, typed);
    for (Transform *prototype : prototypes) {
        QAction *entry = menu.addAction(prototype->displayName());
        entry->setStatusTip(prototype->description());
        entry->setData(QVariant::fromValue<void *>(prototype));
        connect(entry, &QAction::triggered, this,
                [f = m_commands.addTransform, prototype]() { f(prototype); });
    }
    // Called after the loop, so that the filter finds the entries it works on.
    menu.applyFilter();
    menu.exec(globalPos);
    // Set once the menu has closed, whether or not an entry was chosen; the two early returns
    // leave the flag alone.
    setTipFlag(QStringLiteral("tip_transform_shortcut"));
}
