/*
 * Builds new canvas items and enters them in the scene. An adder that depends on the selection
 * reads it first, derives a centre from it through downstreamPosition() and only then clears it,
 * because both the centre and the sources would otherwise be lost. The item is then added, placed,
 * connected and selected, nodesAdded is emitted and, except for notes, the changes run when Auto
 * run is on. Outputs, charts and transforms are moved clear of other items by placeInFreeSpace(),
 * inputs are stacked downwards from a point, and notes sit beside what they point at. Input,
 * output and chart items come from itemMakers(); without it those adders do nothing.
 */
#include "graph/graphscene.h"

// Adding inputs, outputs, charts, notes and transforms to the canvas: where they go, their
// aliases, their connections, and the free-place search that keeps them off other items.

#include "app/application.h"
#include "app/busycursor.h"
#include "app/dialoghooks.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/enumerationsui.h"
#include "data/fileformat.h"
#include "graph/connection.h"
#include "graph/itemmakers.h"
#include "graph/node.h"
#include "graph/notenode.h"
#include "graph/transformnode.h"
#include "graph/undohooks.h"
#include "transform/transform.h"

#include <QGraphicsView>
#include <QGuiApplication>
#include <QLineF>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

namespace
{

// One layout cell: a column and a row of the canvas grid.
const double ColumnStep = 239.4;
// ColumnStep is twice this value, so inputs stacked one ColumnStep apart still fall on grid rows,
// with one row left free between them.
const double RowStep = 119.7;

// Does nothing when there is no Application object, so callers need no check of their own.
void pulseOnce()
{
    if (Application *app = application())
        app->pulse();
}

// Halves rounded up, as the free-place search and the grid expect.
int roundHalfUp(double v)
{
    // Adding 0.5 before the floor sends halves upwards for negative values too: 2.5 gives 3 and
    // -2.5 gives -2. Comparing whole units keeps the tiny errors of repeatedly adding 119.7 from
    // deciding whether a row is still inside a limit.
    return int(std::floor(v + 0.5));
}

QString countText(int count, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

} // namespace

QGraphicsView *GraphScene::view() const
{
    const QList<QGraphicsView *> shownIn = views();
    return shownIn.isEmpty() ? nullptr : shownIn.first();
}

// Reads the live selection and the keyboard, so it has to be called before clearSelection().
// Selected items take precedence, and connections count only when no item is selected. Sources
// centred at (0, 0) and (239.4, 239.4) give (478.8, 119.7): one column right of the rightmost,
// halfway between the highest and the lowest. With nothing to go by the result is the null point.
QPointF GraphScene::downstreamPosition() const
{
    const QList<Node *> all = nodes(false);
    // With Ctrl the selection plays no part: the leftmost centre and the lowest centre are taken
    // over the whole scene, and they may belong to different items.
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        double x = std::numeric_limits<double>::max();
        double y = std::numeric_limits<double>::lowest();
        for (Node *node : all) {
            x = std::min(x, node->center().x());
            y = std::max(y, node->center().y());
        }
        return all.isEmpty() ? QPointF() : QPointF(x, y + RowStep);
    }
    QList<Node *> reference = nodes(true);
    if (reference.isEmpty()) {
        const QList<Connection *> links = connections(true);
        for (Connection *link : links) {
            if (link->startNode())
                reference << link->startNode();
        }
    }
    if (reference.isEmpty())
        return QPointF();
    double maxX = std::numeric_limits<double>::lowest();
    double minY = std::numeric_limits<double>::max();
    double maxY = std::numeric_limits<double>::lowest();
    for (Node *node : qAsConst(reference)) {
        const QPointF c = node->center();
        maxX = std::max(maxX, c.x());
        minY = std::min(minY, c.y());
        maxY = std::max(maxY, c.y());
    }
    return QPointF(maxX + ColumnStep, (minY + maxY) / 2);
}

// The vertical distance is ColumnStep, that is two grid rows, the same spacing addInputFile() uses
// between stacked inputs. A lowest centre at y = 119.7 gives y = 359.1. An empty scene gives the
// null point, which places the first input at the origin.
QPointF GraphScene::newInputPosition() const
{
    const QList<Node *> all = nodes(false);
    if (all.isEmpty())
        return QPointF();
    double x = all.first()->center().x();
    double y = all.first()->center().y() + ColumnStep;
    for (Node *node : all) {
        x = std::min(x, node->center().x());
        y = std::max(y, node->center().y() + ColumnStep);
    }
    return QPointF(x, y);
}

// The input must be in the scene before it is snapped, because snapping looks for a free grid
// point among the scene's items. With the grid off the input stays exactly at the point. The
// previous selection is kept, so a caller adding several inputs clears it once beforehand and ends
// with all of them selected.
void GraphScene::placeNewInput(Node *input, const QPointF &point)
{
    addItem(input);
    input->setCenter(point);
    if (m_snapToGrid)
        snapNode(input);
    input->setSelected(true);
    updateSceneRect();
    input->connectToScene(this);
    if (Settings *store = settings())
        OptionDefaults(*store).setTipShown(QStringLiteral("tip_input_button"));
}

bool GraphScene::addInputFile(const QString &path, const QString &sheet, const QPointF &point,
                              double &offset)
{
    const ItemMakers *makers = itemMakers();
    if (!makers)
        return false;
    const int format = optionDefaults().inputFileTypeForPath(view(), path, NoFileFormat, true);
    if (format == NoFileFormat)
        return false;
    // The alias is made while the earlier inputs are already in the scene, so several sheets of
    // one workbook, which share a path, still get different aliases.
    placeNewInput(makers->fileInput(format, path, sheet, uniqueAlias(path)),
                  QPointF(point.x(), point.y() + offset));
    // Advances only after an input was really added, so a file that is passed over leaves no gap
    // in the column.
    offset += ColumnStep;
    return true;
}

int GraphScene::addInputFiles(const QStringList &paths, QPointF point)
{
    if (paths.isEmpty() || !itemMakers())
        return 0;
    // QPointF::isNull() is true when both coordinates are zero, so an explicit (0, 0) also means
    // "no point given". The position is worked out once, before anything is added; from there on
    // only the offset moves down. Three added files at y = 100 are put at 100, 339.4 and 578.8
    // before any snapping.
    if (point.isNull())
        point = newInputPosition();
    clearSelection();
    double offset = 0;
    int added = 0;
    QStringList blocked;
    for (const QString &path : paths) {
        if (optionDefaults().isInputExtensionBlocked(path)) {
            blocked << path;
            continue;
        }
        const int format = optionDefaults().inputFileTypeForPath(view(), path, NoFileFormat, true);
        if (isExcelFormat(format)) {
            // An empty list skips this workbook only, and the remaining paths are still handled.
            // The busy cursor starts after the choice, so it does not cover the time the user
            // spends choosing.
            const QStringList sheets = chooseWorkbookSheets(format, path);
            if (sheets.isEmpty())
                continue;
            BusyCursor busy;
            for (const QString &sheet : sheets) {
                if (addInputFile(path, sheet, point, offset))
                    ++added;
                pulseOnce();
            }
        } else if (!fileFormatIsReadable(format)) {
            // Output-only formats, or no format known or given: passed over.
            continue;
        } else {
            BusyCursor busy;
            if (addInputFile(path, QString(), point, offset))
                ++added;
            pulseOnce();
        }
    }
    if (!blocked.isEmpty()) {
        emit showWarningMessage(
            tr("The files extensions of the following are blocked in 'Preferences>Input "
               "Extensions':\n%1")
                .arg(blocked.join(QLatin1Char('\n'))));
    }
    // Signal and run come once after the loop, so a batch of files causes a single run. When
    // nothing was added neither happens, although the selection has been cleared by then.
    if (added > 0) {
        emit nodesAdded();
        if (isAutoRunOn())
            run(RunChanges, false);
    }
    return added;
}

void GraphScene::addClipboardInput(const QString &text, QPointF point)
{
    const ItemMakers *makers = itemMakers();
    if (!makers)
        return;
    if (point.isNull())
        point = newInputPosition();
    clearSelection();
    placeNewInput(makers->textInput(sniffFileFormat(text), text), point);
    emit nodesAdded();
    if (isAutoRunOn())
        run(RunChanges, false);
}

void GraphScene::addOutput(const QString &path, int fileType, const QString &chosenSheet)
{
    const QList<Node *> selected = nodes(true);
    const ItemMakers *makers = itemMakers();
    if (selected.size() != 1 || !makers)
        return;
    Node *output = nullptr;
    {
        // This block ends the busy cursor and the undo step before the size warnings below are
        // emitted.
        BusyCursor busy;
        pulseOnce();
        UndoStep step(QStringLiteral("add output"));
        Node *source = selected.first();
        // Source and centre are both taken before clearSelection(), since both depend on the
        // selection.
        const QPointF centre = downstreamPosition();
        clearSelection();
        const QString sheet = !isExcelFormat(fileType) ? QString()
                              : chosenSheet.isEmpty()  ? QStringLiteral("Quarrow")
                                                       : chosenSheet;
        output = makers->output(fileType, path, sheet, uniqueAlias(path));
        addItem(output);
        output->setCenter(centre);
        output->connectToScene(this);
        // The output has to be in the scene and centred by now, because the search starts from its
        // present centre. No snapping follows: with the source on the grid, the proposed centre is
        // exactly one column to its right, and the search moves only by whole columns and rows.
        placeInFreeSpace(output, {}, {source});
        addItem(new Connection(source, output));
        Connection::updatePaths(QList<Node *>{source, output});
        output->setSelected(true);
        updateSceneRect();
        emit nodesAdded();
        if (isAutoRunOn())
            run(RunChanges, false);
        if (Settings *store = settings())
            OptionDefaults(*store).setTipShown(QStringLiteral("tip_output_button"));
    }
    // Read after the run above, so that with Auto run on the counts can reflect the data just
    // produced. The limits themselves are still allowed: 1048576 rows pass in an .xlsx file and
    // 1048577 give the warning.
    const qint64 rows = output->rowCount();
    const qint64 columns = output->columnCount();
    if (fileType == FormatExcelXlsx && (rows > 1048576 || columns > 16384)) {
        emit showWarningMessage(
            tr("The output dataset exceeds the maximum size for an Excel .xlsx file of %1 rows "
               "x %2 columns. It may be truncated by Excel.")
                .arg(1048576)
                .arg(16384));
    } else if (fileType == FormatExcelXls && (rows > 65536 || columns > 256)) {
        emit showWarningMessage(
            tr("The output dataset exceeds the maximum size for an Excel .xls file of %1 rows x "
               "%2 columns. It may be truncated by Excel. The Excel .xlsx format supports "
               "larger files.")
                .arg(65536)
                .arg(256));
    }
}

// Follows the same order as addOutput(). The alias is built from the fixed text "chart", so
// uniqueAlias() has to number the second and later charts.
void GraphScene::addChart()
{
    const QList<Node *> selected = nodes(true);
    const ItemMakers *makers = itemMakers();
    if (selected.size() != 1 || !makers)
        return;
    BusyCursor busy;
    pulseOnce();
    UndoStep step(QStringLiteral("add chart"));
    Node *source = selected.first();
    const QPointF centre = downstreamPosition();
    clearSelection();
    Node *chart = makers->chart(uniqueAlias(QStringLiteral("chart")));
    addItem(chart);
    chart->setCenter(centre);
    chart->connectToScene(this);
    placeInFreeSpace(chart, {}, {source});
    addItem(new Connection(source, chart));
    Connection::updatePaths(QList<Node *>{source, chart});
    chart->setSelected(true);
    updateSceneRect();
    emit nodesAdded();
    if (isAutoRunOn())
        run(RunChanges, false);
}

NoteNode *GraphScene::addNote(QPointF point, int arrow)
{
    UndoStep step(QStringLiteral("add note"));
    clearSelection();
    auto *note = new NoteNode;
    addItem(note);
    note->setArrow(arrow);
    // The point is what the arrow points at, so the note moves to the opposite side: an arrow
    // pointing up puts the note one row below the point, and one pointing right puts it one column
    // to the left.
    switch (arrow) {
    case ArrowUp:
        point.ry() += RowStep;
        break;
    case ArrowRight:
        point.rx() -= ColumnStep;
        break;
    case ArrowDown:
        point.ry() -= RowStep;
        break;
    case ArrowLeft:
        point.rx() += ColumnStep;
        break;
    default:
        break;
    }
    note->setCenter(point);
    note->connectToScene(this);
    if (m_snapToGrid)
        snapNode(note);
    // Only a note without an arrow is moved off an item. One with an arrow was already placed
    // relative to its point, and moving it would make the arrow point elsewhere.
    if (arrow == ArrowNone)
        placeNoteNextToItem(note);
    note->setSelected(true);
    updateSceneRect();
    emit nodesAdded();
    return note;
}

QString GraphScene::addTransformRefusal(const Transform *prototype, int inputs, int transforms,
                                        int outputs, int connections) const
{
    // Looks at the whole scene, not the selection: transforms are offered as a possible source
    // only once the scene has one.
    const bool hasTransforms = !nodesOfType(TransformItemType, false).isEmpty();
    const QString kind = hasTransforms ? tr("Input or Transform") : tr("Input");
    const int minimum = prototype->minInputs();
    const int maximum = prototype->maxInputs();
    QString requirement;
    // A maximum of INT_MAX stands for no upper limit. In a scene without transforms, 2 and 2 read
    // "just 2 Input items", 1 and INT_MAX read "at least 1 Input item", and 1 and 3 read "1 to 3
    // Input items".
    if (minimum == maximum) {
        if (minimum == 1) {
            requirement =
                tr("just %1 %2 %3")
                    .arg(1)
                    .arg(hasTransforms ? tr("Input, Transform or Connection") : tr("Input"))
                    .arg(tr("item"));
        } else {
            requirement = tr("just %1 %2 %3").arg(minimum).arg(kind).arg(tr("items"));
        }
    } else if (maximum == INT_MAX) {
        requirement = tr("at least %1 %2 %3")
                          .arg(minimum)
                          .arg(kind)
                          .arg(minimum == 1 ? tr("item") : tr("items"));
    } else {
        requirement = tr("%1 to %2 %3 items").arg(minimum).arg(maximum).arg(kind);
    }
    QString selection;
    if (inputs + transforms + outputs + connections == 0) {
        selection = tr("No items selected.");
    } else {
        QStringList parts;
        if (connections > 0)
            parts << countText(connections, tr("Connection"), tr("Connections"));
        if (inputs > 0)
            parts << countText(inputs, tr("Input"), tr("Inputs"));
        if (transforms > 0)
            parts << countText(transforms, tr("Transform"), tr("Transforms"));
        if (outputs > 0)
            parts << countText(outputs, tr("Output"), tr("Outputs"));
        selection = tr("Selected: ") + parts.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    return selection +
           tr("\nTo add a '%1' transform you need to first select %2 in the Center pane.")
               .arg(prototype->displayName(), requirement);
}

TransformNode *GraphScene::addTransform(const Transform *prototype)
{
    if (!prototype)
        return nullptr;
    const int inputs = nodesOfType(InputItemType, true).size();
    const int transforms = nodesOfType(TransformItemType, true).size();
    const int outputs = nodesOfType(OutputItemType, true).size();
    const int charts = nodesOfType(ChartItemType, true).size();
    const int notes = nodesOfType(NoteItemType, true).size();
    const QList<Connection *> selectedLinks = connections(true);
    // The check comes before the undo step is opened, so a refused selection leaves neither a
    // change nor a step behind.
    if (!canAddTransform(prototype, inputs, transforms, outputs, charts, notes,
                         selectedLinks.size())) {
        emit showWarningMessage(
            addTransformRefusal(prototype, inputs, transforms, outputs, selectedLinks.size()));
        return nullptr;
    }
    BusyCursor busy;
    UndoStep step(QStringLiteral("add '%1'").arg(prototype->displayName()));
    const QPointF centre = downstreamPosition();
    QList<Node *> sources = nodes(true);
    // The order of this list becomes the order in which the sources are handed to
    // createParameters() and connected, so the inputs run from top to bottom. onNodesMoved()
    // treats vertical order as input order as well.
    sortByY(sources);
    const QList<Node *> selectedBefore = sources;

    // Inserting into the one selected connection: the transform takes the connection's
    // place, and the items below it move one column right when the spot is taken.
    const bool insert = inputs + transforms == 0 && selectedLinks.size() == 1;
    // Both ends are read before the connection is deleted, as it cannot be asked afterwards. When
    // items are selected together with the connection, this branch is not taken: the transform
    // goes after the items and the connection stays as it is.
    Node *start = nullptr;
    Node *end = nullptr;
    QList<Node *> shifted;
    QHash<NoteNode *, QPair<Node *, QPointF>> travellingNotes;
    if (insert) {
        Connection *link = selectedLinks.first();
        start = link->startNode();
        end = link->endNode();
        sources = {start};
        if (end)
            end->setStatus(StatusToDo, true);
        // Has to go before the test for a taken spot, which counts connections too; the old line
        // could otherwise be found at the centre and report the spot as taken.
        link->detachAndDelete();
        bool taken = false;
        const QList<QGraphicsItem *> here = items(centre, Qt::IntersectsItemShape);
        for (QGraphicsItem *item : here) {
            if (item->type() != NoteItemType &&
                (dynamic_cast<Node *>(item) || dynamic_cast<Connection *>(item))) {
                taken = true;
                break;
            }
        }
        // With the start at x = 0 the centre is x = 239.4. An end item already there makes the
        // spot taken, so it and everything below it move to the right by 239.4. With the end at x
        // = 478.8 and nothing else in between, nothing moves.
        if (taken && end) {
            shifted << end;
            QList<Node *> below = end->downstreamClosure(false).values();
            sortByYThenX(below);
            shifted << below;
            for (Node *node : qAsConst(shifted)) {
                // Collected before the item moves, while the offsets still describe the old
                // arrangement. A note attached to several shifted items is kept once, with the
                // first of them, so it is not moved twice.
                const QHash<NoteNode *, QPointF> attached = node->collectAttachedNotes(true);
                for (auto it = attached.cbegin(); it != attached.cend(); ++it) {
                    if (!travellingNotes.contains(it.key()))
                        travellingNotes.insert(it.key(), qMakePair(node, it.value()));
                }
                node->moveBy(ColumnStep, 0);
            }
        }
    }
    clearSelection();
    Transform *transform = prototype->clone();
    // The parameters are created on the clone, so the prototype stays unchanged and can be used
    // again.
    transform->createParameters(sourceItems(sources), true);
    auto *item = new TransformNode(transform);
    addItem(item);
    item->setCenter(centre);

    QList<Node *> toPlace{item};
    toPlace << shifted;
    QList<Node *> ignored;
    for (auto it = travellingNotes.cbegin(); it != travellingNotes.cend(); ++it)
        ignored << it.key();
    // The new item chooses first and the shifted items then settle around it. The travelling notes
    // are ignored because they still lie at their old places and follow their items afterwards.
    // Only the new item gets sources, so only its connections are tested for a clear line.
    for (Node *node : qAsConst(toPlace))
        placeInFreeSpace(node, ignored, node == item ? sources : QList<Node *>());
    for (auto it = travellingNotes.cbegin(); it != travellingNotes.cend(); ++it) {
        Node *note = it.key();
        // The offset is subtracted from the item's final position, which covers both the column
        // shift and any further move by the search. An item ending at x = 540 with an offset of 40
        // puts its note at x = 500.
        note->setPos(it.value().first->pos() - it.value().second);
    }
    // The centre may lie between rows: sources at y = 0 and y = 119.7 propose y = 59.85, which is
    // no grid row. Items that snapping moved are added to the list so that onNodesMoved() hears of
    // them too.
    if (m_snapToGrid) {
        const QList<Node *> moved = snapNodes(toPlace);
        for (Node *node : moved) {
            if (!toPlace.contains(node))
                toPlace << node;
        }
    }
    for (Node *source : qAsConst(sources))
        addItem(new Connection(source, item));
    // Together with the connection from the start made above, this replaces the deleted one: start
    // to new item, new item to end.
    if (insert && end) {
        addItem(new Connection(item, end));
        if (auto *endTransform = dynamic_cast<TransformNode *>(end))
            endTransform->setUpstream(false);
    }
    onNodesMoved(toPlace);
    QList<Node *> reroute = selectedBefore;
    if (start)
        reroute << start;
    reroute << shifted << item;
    Connection::updatePaths(reroute);
    item->setSelected(true);
    updateSceneRect();
    item->connectToScene(this);
    emit nodesAdded();
    emit transformNodeAddedByUser(item->name());
    pulseOnce();
    if (isAutoRunOn())
        run(RunChanges, false);
    // The count includes the transform just added, so the tip is first offered with the sixth one.
    // It needs a view as parent and the dialog hooks; afterwards the view gets the keyboard focus
    // back.
    if (nodesOfType(TransformItemType, false).size() >= 6) {
        QGraphicsView *shownIn = view();
        if (DialogHooks *dialogs = dialogHooks(); shownIn && dialogs) {
            dialogs->showTipOnce(
                shownIn, QStringLiteral("tip_transform_shortcut"), tr("Keyboard shortcut"),
                tr("Add a new transform quickly by typing a few letters of it's name."));
            shownIn->setFocus();
        }
    }
    return item;
}

namespace
{

// The connection from `from` to `to` crosses an item other than the two (notes and the
// ignored items aside). The connection leaves the right side of `from` and enters the left
// side of `to`: the straight line between these two points stands for it.
bool lineCrossesOtherItem(const QList<Node *> &all, Node *from, Node *to,
                          const QList<Node *> &ignored)
{
    const QLineF line(QPointF(from->sceneBoundingRect().right(), from->center().y()),
                      QPointF(to->sceneBoundingRect().left(), to->center().y()));
    for (Node *other : all) {
        if (other == from || other == to || other->type() == NoteItemType ||
            ignored.contains(other))
            continue;
        const QRectF box = other->sceneBoundingRect();
        // An end point inside the box counts at once, which also catches a line lying wholly
        // inside it that would meet none of the four edges.
        if (box.contains(line.p1()) || box.contains(line.p2()))
            return true;
        const QLineF edges[4] = {{box.topLeft(), box.topRight()},
                                 {box.topRight(), box.bottomRight()},
                                 {box.bottomRight(), box.bottomLeft()},
                                 {box.bottomLeft(), box.topLeft()}};
        for (const QLineF &edge : edges) {
            // BoundedIntersection means the crossing lies within both segments, not on their
            // extensions. A level line is parallel to the top and bottom edges and is found
            // through the left and right ones.
            if (line.intersects(edge, nullptr) == QLineF::BoundedIntersection)
                return true;
        }
    }
    return false;
}

} // namespace

// The item must already be in the scene and centred at the proposed place; its own entry in the
// scene's list is skipped. The search keeps whatever centre it accepted last, so the result is the
// item's new position, not a return value.
void GraphScene::placeInFreeSpace(Node *item, const QList<Node *> &ignored,
                                  const QList<Node *> &sources)
{
    const QPointF c = item->center();
    // The limits start one step around the proposed centre, so at least the rows directly above
    // and below it are tried even when no other item lies there.
    double right = c.x() + ColumnStep;
    double left = c.x() - ColumnStep;
    double bottom = c.y() + RowStep;
    double top = c.y() - RowStep;
    const QList<Node *> all = nodes(false);
    for (Node *other : all) {
        if (other == item)
            continue;
        const QPointF o = other->center();
        right = std::max(right, o.x());
        left = std::min(left, o.x());
        bottom = std::max(bottom, o.y());
        top = std::min(top, o.y());
    }
    // A wide, flat graph gets more rows to try, so that an item finds room above or below before
    // being sent far to the right. An area 2394 wide and 239.4 high grows by (1596 - 239.4) / 2 =
    // 678.3 at the top and at the bottom, which brings the ratio down to 1.5.
    if (all.size() > 1 && (right - left) / (bottom - top) > 1.5) {
        const double grow = ((right - left) / 1.5 - (bottom - top)) / 2;
        top -= grow;
        bottom += grow;
    }

    // Tries the heights C.y, C.y + 1 row, C.y - 1 row, C.y + 2 rows ... between `low` and
    // `high`, column after column to the right, and stops at the first place `fits` accepts.
    // With `columns` above 0 only that many columns are tried.
    const auto search = [&](double low, double high, int columns,
                            const std::function<bool()> &fits) {
        double x = c.x();
        double y = c.y();
        int k = 0;
        bool belowPassed = false;
        bool abovePassed = false;
        for (int column = 0; columns <= 0 || column < columns;) {
            // The step is added to the previous height, with growing length and alternating sign:
            // +1, -2, +3, -4 rows, giving +1, -1, +2, -2 from the centre. Heights outside the
            // limits must therefore still be stepped through, or the later ones would be wrong.
            y += k * (k % 2 == 1 ? 1 : -1) * RowStep;
            if (roundHalfUp(y) > roundHalfUp(high)) {
                belowPassed = true;
            } else if (roundHalfUp(y) < roundHalfUp(low)) {
                abovePassed = true;
            } else {
                item->setCenter(QPointF(x, y));
                if (fits())
                    return true;
            }
            // A column is finished only when both limits have been passed. If the centre lies near
            // the bottom, the rows above it are still tried after the lower limit is reached.
            if (belowPassed && abovePassed) {
                x += ColumnStep;
                y = c.y();
                k = 0;
                belowPassed = false;
                abovePassed = false;
                ++column;
            } else {
                ++k;
            }
        }
        return false;
    };

    // A new item with upstream items first looks for a place near its siblings whose
    // connections run clear of other items: in the proposed column and the next, up to one
    // row beyond the items above and below. Searching further right for a clear line would
    // throw the item far from its branch, so beyond these the first free place will do.
    if (!sources.isEmpty()) {
        const bool found = search(top - RowStep, bottom + RowStep, 2, [&] {
            return !overlapsOtherNode(item, ignored) &&
                   std::none_of(sources.begin(), sources.end(), [&](Node *source) {
                       return lineCrossesOtherItem(all, source, item, ignored);
                   });
        });
        // The accepted place is already set on the item by the search, so nothing is left to do.
        if (found)
            return;
        item->setCenter(c);
    }
    // Always ends: once the column lies far enough to the right, nothing overlaps.
    search(top, bottom, 0, [&] { return !overlapsOtherNode(item, ignored); });
}

void GraphScene::placeNoteNextToItem(NoteNode *note)
{
    const QList<Node *> covered = collidingNodes(note);
    if (covered.isEmpty())
        return;
    // Only the first covered item becomes the target. Any others still count as obstacles when the
    // sides are tried.
    Node *target = covered.first();
    QList<int> order;
    // Inputs prefer the note on their left and outputs and charts on their right, the sides where
    // their connection does not attach. Other items have the note above first, then below.
    switch (target->type()) {
    case InputItemType:
        order = {ArrowRight, ArrowDown, ArrowUp, ArrowLeft};
        break;
    case OutputItemType:
    case ChartItemType:
        order = {ArrowLeft, ArrowDown, ArrowUp, ArrowRight};
        break;
    default:
        order = {ArrowDown, ArrowUp, ArrowRight, ArrowLeft};
        break;
    }
    const QPointF original = note->center();
    const QPointF t = target->center();
    for (int arrow : qAsConst(order)) {
        QPointF place = t;
        if (arrow == ArrowUp)
            place.ry() += RowStep;
        else if (arrow == ArrowRight)
            place.rx() -= ColumnStep;
        else if (arrow == ArrowDown)
            place.ry() -= RowStep;
        else
            place.rx() += ColumnStep;
        note->setCenter(place);
        // The arrow is set only once a side is accepted, so a note that finds no free side returns
        // to its original centre without one.
        if (!overlapsOtherNode(note, {})) {
            note->setArrow(arrow);
            return;
        }
    }
    note->setCenter(original);
}

bool isSingleSourceSelection(int inputs, int transforms, int outputs, int charts)
{
    // Notes and connections are not among the counts and have no influence. addOutput() and
    // addChart() test only how many items are selected, not their kind, so the kind has to be
    // checked here beforehand.
    return inputs + transforms == 1 && outputs + charts == 0;
}

bool canAddTransform(const Transform *transform, int inputs, int transforms, int outputs,
                     int charts, int notes, int connections)
{
    if (!transform || notes >= 1 || outputs + charts != 0)
        return false;
    const int n = inputs + transforms;
    // An insertion brings one input, yet only the maximum is checked: a transform needing two
    // inputs may be inserted and wait for its second. With two connections and no items this case
    // does not apply, and the range below decides with n = 0.
    if (connections == 1 && n == 0)
        return transform->maxInputs() > 0;
    return transform->minInputs() <= n && n <= transform->maxInputs();
}
