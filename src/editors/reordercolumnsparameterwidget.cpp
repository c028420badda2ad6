/*
 * Shows an option's column order as a list and writes it back each time the user changes it. Every
 * item carries its column's ref under Qt::UserRole, and value() reads the order from those, so the
 * text serves display and sorting. The move buttons change the list with its signals blocked and
 * end in finishMove(); sorting, resetting and dragging refresh the buttons and write by
 * themselves. updateFromParameter() must set m_editable before it calls onUpdateButtonStatus(), as
 * each button depends on it.
 */
#include "editors/reordercolumnsparameterwidget.h"

#include "data/columnref.h"
#include "data/dataset.h"
#include "editors/buttonrow.h"
#include "editors/keptcolumn.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "widgets/reorderlistwidget.h"
#include "widgets/signalblocker.h"
#include "widgets/smartsortlistwidgetitem.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

ReorderColumnsParameterWidget::ReorderColumnsParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterEditor(parameter)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    const ButtonRow row(this);
    QVBoxLayout *layout = row.column();
    QHBoxLayout *buttons = row.row();
    const QKeySequence topKey(Qt::ALT | Qt::Key_Up);
    const QKeySequence bottomKey(Qt::ALT | Qt::Key_Down);
    m_moveTopButton = row.add(
        tr("Move selected column(s) first in column order. (%1)").arg(nativeKeyText(topKey)));
    m_moveTopButton->setShortcut(topKey);
    m_moveUpButton = row.add(tr("Move selected column(s) up column order."));
    m_moveDownButton = row.add(tr("Move selected column(s) down column order."));
    m_moveBottomButton = row.add(
        tr("Move selected column(s) last in column order (%1).").arg(nativeKeyText(bottomKey)));
    m_moveBottomButton->setShortcut(bottomKey);
    m_sortAscendingButton = row.add(tr("Sort columns in ascending order of name."));
    m_sortDescendingButton = row.add(tr("Sort columns in descending order of name."));
    m_resetButton = row.add(tr("Reset column order to original."));
    buttons->addStretch();
    layout->addLayout(buttons);
    m_list = new ReorderListWidget(this);
    m_list->setToolTip(tr("Drag columns to re-order."));
    layout->addWidget(m_list);
    updateTheme();

    updateFromParameter();
    onUpdateButtonStatus();

    connect(m_moveTopButton, &QToolButton::clicked, this,
            &ReorderColumnsParameterWidget::onMoveTop);
    connect(m_moveUpButton, &QToolButton::clicked, this, &ReorderColumnsParameterWidget::onMoveUp);
    connect(m_moveDownButton, &QToolButton::clicked, this,
            &ReorderColumnsParameterWidget::onMoveDown);
    connect(m_moveBottomButton, &QToolButton::clicked, this,
            &ReorderColumnsParameterWidget::onMoveBottom);
    connect(m_sortAscendingButton, &QToolButton::clicked, this,
            &ReorderColumnsParameterWidget::onSortAscending);
    connect(m_sortDescendingButton, &QToolButton::clicked, this,
            &ReorderColumnsParameterWidget::onSortDescending);
    connect(m_resetButton, &QToolButton::clicked, this, &ReorderColumnsParameterWidget::onReset);
    // The signal comes from the model, so blocking m_list does not hold it back. The move buttons
    // take and insert items and sorting changes the layout, which the model does not report as
    // rowsMoved, so those slots write on their own.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this,
            &ReorderColumnsParameterWidget::onChanged);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            &ReorderColumnsParameterWidget::onUpdateButtonStatus);
}

void ReorderColumnsParameterWidget::updateTheme()
{
    m_moveTopButton->setIcon(themedIcon(QStringLiteral("arrow-top@2x.png")));
    m_moveUpButton->setIcon(themedIcon(QStringLiteral("arrow-up@2x.png")));
    m_moveDownButton->setIcon(themedIcon(QStringLiteral("arrow-down@2x.png")));
    m_moveBottomButton->setIcon(themedIcon(QStringLiteral("arrow-end@2x.png")));
    m_sortAscendingButton->setIcon(themedIcon(QStringLiteral("sort-down@2x.png")));
    m_sortDescendingButton->setIcon(themedIcon(QStringLiteral("sort-up@2x.png")));
    m_resetButton->setIcon(themedIcon(QStringLiteral("refresh@2x.png")));
}

// Fills the list from the order alone, with labels for absent columns, or through fillList() once
// the source is ready. When there is no document text, no ready source and no source node, neither
// branch runs and the list stays as it was.
void ReorderColumnsParameterWidget::updateFromParameter()
{
    SignalBlocker blocker;
    blocker.block(this);
    blocker.block(m_list);
    UpdateBlocker updates(this);
    UpdateBlocker listUpdates(m_list);
    // Taken before the list is cleared and applied again below by row number: the selection stays
    // at its places, not with its columns.
    const QList<int> selected = selectedRows();
    const bool ready = sourceReady();
    if (holdsDocumentText() || (!ready && m_parameter && m_parameter->sourceNode())) {
        // What the document stores, before the source has passed on its columns; the order
        // chosen before while the source waits to run again.
        m_list->clear();
        for (const ColumnRef &ref : ColumnRef::listFromVariant(shownValue())) {
            auto *item = new SmartSortListWidgetitem(missingColumnText(m_parameter, ref));
            item->setData(Qt::UserRole, ref.toVariant());
            m_list->addItem(item);
        }
    } else if (ready) {
        // Remembered once, the first time the source is ready and writing is allowed. onReset()
        // goes back to this order, so taking it again after an edit would lose the starting point.
        if (!m_initialOrderTaken && mayWrite()) {
            m_initialOrder = m_parameter->value();
            m_initialOrderTaken = true;
        }
        fillList(shownValue());
    }
    m_editable = ready && mayWrite();
    m_list->setEnabled(m_editable);
    if (m_list->count() > 0) {
        // A row 20 pixels high gives a scroll margin of 15.
        const int height = m_list->sizeHintForRow(0);
        if (height > 0)
            m_list->setAutoScrollMargin(int(height * 0.75));
    }
    for (int row : selected) {
        if (row < m_list->count())
            m_list->item(row)->setSelected(true);
    }
    if (m_parameter)
        rememberSourceState();
    // The list's signals were blocked above, so the selection changes did not reach the buttons.
    onUpdateButtonStatus();
}

void ReorderColumnsParameterWidget::fillList(const QVariant &order)
{
    if (!m_parameter || !m_parameter->sourceNode())
        return;
    SignalBlocker blocker;
    blocker.block(m_list);
    UpdateBlocker updates(m_list);
    m_list->clear();
    const Dataset *data = m_parameter->sourceNode()->dataset();
    if (!data)
        return;
    const QList<ColumnRef> present = data->columnRefs();
    const QList<ColumnRef> wanted = ColumnRef::listFromVariant(order);
    // The columns the option keeps that the source lacks stay where the order puts them.
    QHash<ColumnRef, QString> kept;
    for (const KeptColumnRow &row : keptColumnRows(m_parameter))
        kept.insert(row.ref, row.text);
    QList<ColumnRef> combined = reorderColumnRefs(present, wanted);
    // Puts each kept column back at its place in the wanted order. With B, X, A wanted, X kept and
    // combined starting as B, A: B moves place to 1, X goes in at 1 and moves it to 2, giving B,
    // X, A. A ref that is neither kept nor present does not move place, so it leaves no gap.
    int place = 0;
    for (const ColumnRef &ref : wanted) {
        if (kept.contains(ref))
            combined.insert(place, ref);
        if (kept.contains(ref) || present.contains(ref))
            ++place;
    }
    const QHash<ColumnRef, ColumnNumber> numbers = m_parameter->columnNumbersByRef();
    for (const ColumnRef &ref : combined) {
        const ColumnNumber number = numbers.value(ref);
        // A column with neither a number in the source nor a kept label is left out, and so it is
        // missing from value() too.
        if (!number.isValid() && !kept.contains(ref))
            continue;
        auto *item = new SmartSortListWidgetitem(number.isValid() ? data->columnName(number.index())
                                                                  : kept.value(ref));
        item->setData(Qt::UserRole, ref.toVariant());
        m_list->addItem(item);
    }
}

bool ReorderColumnsParameterWidget::interactionInProgress() const
{
    return QGuiApplication::mouseButtons() != Qt::NoButton;
}

QVariant ReorderColumnsParameterWidget::value() const
{
    QList<ColumnRef> refs;
    refs.reserve(m_list->count());
    for (int row = 0; row < m_list->count(); ++row)
        refs.append(ColumnRef::fromVariant(m_list->item(row)->data(Qt::UserRole)));
    return ColumnRef::listToVariant(refs);
}

// Sorted from top to bottom, as selectedItems() promises no order. The move slots and
// onUpdateButtonStatus() rely on first() being the topmost row and last() the lowest.
QList<int> ReorderColumnsParameterWidget::selectedRows() const
{
    QList<int> rows;
    const QList<QListWidgetItem *> items = m_list->selectedItems();
    for (QListWidgetItem *item : items)
        rows.append(m_list->row(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ReorderColumnsParameterWidget::write()
{
    updateParameter();
    emit parameterValueChanged(true);
}

void ReorderColumnsParameterWidget::reselect(const QList<int> &rows)
{
    m_list->clearSelection();
    // NoUpdate moves the current row, from which the arrow keys go on, without touching the
    // selection. It is the first row given, which after onMoveDown() is the lowest one.
    if (!rows.isEmpty())
        m_list->setCurrentRow(rows.first(), QItemSelectionModel::NoUpdate);
    for (int row : rows) {
        if (row >= 0 && row < m_list->count())
            m_list->item(row)->setSelected(true);
    }
    m_list->setFocus(Qt::OtherFocusReason);
}

void ReorderColumnsParameterWidget::finishMove(const QList<int> &rows)
{
    {
        SignalBlocker blocker;
        blocker.block(m_list);
        reselect(rows);
    }
    onUpdateButtonStatus();
    write();
}

void ReorderColumnsParameterWidget::onMoveTop()
{
    const QList<int> selected = selectedRows();
    QList<int> rows;
    {
        SignalBlocker blocker;
        blocker.block(m_list);
        UpdateBlocker updates(m_list);
        // The row numbers stay good during the loop, since an item moves to a row above and those
        // below it do not shift. With A B C D E and rows 2 and 4: C goes to 0, then E, still at 4,
        // goes to 1, giving C E A B D.
        for (int i = 0; i < selected.size(); ++i) {
            QListWidgetItem *item = m_list->takeItem(selected.at(i));
            m_list->insertItem(i, item);
            rows.append(i);
        }
    }
    finishMove(rows);
}

void ReorderColumnsParameterWidget::onMoveUp()
{
    const QList<int> selected = selectedRows();
    QList<int> rows;
    {
        SignalBlocker blocker;
        blocker.block(m_list);
        UpdateBlocker updates(m_list);
        // From the top down, so that neighbours move as a block. Rows 1 and 2 of A B C: B swaps
        // with A, then C swaps with A, giving B C A. From the bottom up, C would pass B.
        for (int row : selected) {
            if (row < 1)
                continue;
            QListWidgetItem *item = m_list->takeItem(row);
            QListWidgetItem *above = m_list->takeItem(row - 1);
            m_list->insertItem(row - 1, item);
            m_list->insertItem(row, above);
            rows.append(row - 1);
        }
    }
    finishMove(rows);
}

void ReorderColumnsParameterWidget::onMoveDown()
{
    const QList<int> selected = selectedRows();
    QList<int> rows;
    {
        SignalBlocker blocker;
        blocker.block(m_list);
        UpdateBlocker updates(m_list);
        // From the bottom up, again to keep neighbours in order. Rows 0 and 1 of A B C: B swaps
        // with C, then A swaps with C, giving C A B.
        for (int i = selected.size() - 1; i >= 0; --i) {
            const int row = selected.at(i);
            if (row + 1 >= m_list->count())
                continue;
            // The lower item is taken first, so that row still points at the item to move.
            QListWidgetItem *below = m_list->takeItem(row + 1);
            QListWidgetItem *item = m_list->takeItem(row);
            m_list->insertItem(row, below);
            m_list->insertItem(row + 1, item);
            rows.append(row + 1);
        }
    }
    finishMove(rows);
}

void ReorderColumnsParameterWidget::onMoveBottom()
{
    QList<int> rows;
    {
        SignalBlocker blocker;
        blocker.block(m_list);
        UpdateBlocker updates(m_list);
        QList<int> selected = selectedRows();
        const int moving = selected.size();
        // Taken in list order and appended, so they keep their order at the end.
        for (int i = 0; i < moving; ++i) {
            // Read again each turn because taking an item shifts the rows after it.
            selected = selectedRows();
            if (selected.isEmpty())
                break;
            QListWidgetItem *item = m_list->takeItem(selected.first());
            m_list->addItem(item);
            item->setSelected(false);
            // With five items and two moved, this gives 4 and then 3: the places the block fills,
            // not the place of each item.
            rows.append(m_list->count() - 1 - rows.size());
        }
    }
    std::sort(rows.begin(), rows.end());
    finishMove(rows);
}

void ReorderColumnsParameterWidget::onSortAscending()
{
    // Sorts by the items' operator<, which onUpdateButtonStatus() also uses to tell whether the
    // list is in order.
    m_list->sortItems(Qt::AscendingOrder);
    onUpdateButtonStatus();
    write();
}

void ReorderColumnsParameterWidget::onSortDescending()
{
    m_list->sortItems(Qt::DescendingOrder);
    onUpdateButtonStatus();
    write();
}

void ReorderColumnsParameterWidget::onReset()
{
    {
        SignalBlocker blocker;
        blocker.block(m_list);
        m_list->clearSelection();
    }
    // Goes back to the order found when the source was first ready for editing, which can differ
    // from the source's own column order.
    fillList(m_initialOrder);
    onUpdateButtonStatus();
    write();
}

void ReorderColumnsParameterWidget::onChanged()
{
    onUpdateButtonStatus();
    write();
}

void ReorderColumnsParameterWidget::onUpdateButtonStatus()
{
    const QList<int> selected = selectedRows();
    const int count = m_list->count();
    const bool any = m_editable && !selected.isEmpty();
    // any is tested first, so first() and last() are not called on an empty list. Moving up is off
    // as soon as row 0 is selected, even if other selected rows could still move.
    m_moveTopButton->setEnabled(any && selected.first() != 0);
    m_moveUpButton->setEnabled(any && selected.first() != 0);
    m_moveDownButton->setEnabled(any && selected.last() != count - 1);
    m_moveBottomButton->setEnabled(any && selected.last() != count - 1);
    bool unsortedAscending = false;
    bool unsortedDescending = false;
    // One pair out of order is enough to allow a sort. For a, c, b the first pair breaks
    // descending order and the second ascending, so both flags are set and the loop stops; equal
    // neighbours break neither.
    for (int row = 0; row + 1 < count; ++row) {
        const QListWidgetItem &item = *m_list->item(row);
        const QListWidgetItem &next = *m_list->item(row + 1);
        if (next < item)
            unsortedAscending = true;
        if (item < next)
            unsortedDescending = true;
        if (unsortedAscending && unsortedDescending)
            break;
    }
    m_sortAscendingButton->setEnabled(m_editable && count >= 2 && unsortedAscending);
    m_sortDescendingButton->setEnabled(m_editable && count >= 2 && unsortedDescending);
    // An empty list would write an empty order.
    m_resetButton->setEnabled(m_editable && count > 0 &&
                              ColumnRef::listFromVariant(value()) != startingOrder());
}

QList<ColumnRef> ReorderColumnsParameterWidget::startingOrder() const
{
    const Dataset *data =
        m_parameter && m_parameter->sourceNode() ? m_parameter->sourceNode()->dataset() : nullptr;
    if (!data)
        return {};
    // Fits the remembered order to the columns the source has now, as they may have changed since
    // it was taken.
    return reorderColumnRefs(data->columnRefs(), ColumnRef::listFromVariant(m_initialOrder));
}
