#include "widgets/tablewidget.h"

#include "data/dataset.h"
#include "widgets/applicationfocus.h"
#include "widgets/celldelegates.h"
#include "widgets/questionkeyguard.h"
#include "widgets/signalblocker.h"
#include "widgets/singlecolumnfilteredwidget.h"
#include "widgets/widgetutils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextStream>

#include <algorithm>

namespace
{
bool isDeleteKey(int key)
{
    return key == Qt::Key_Delete || key == Qt::Key_Backspace;
}

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

TableWidget::TableWidget(QWidget *parent, bool deleteKeys)
    : TableWidgetWithBorders(parent), m_deleteKeys(deleteKeys)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->setMinimumSectionSize(32);
    verticalHeader()->setDefaultSectionSize(verticalHeader()->minimumSectionSize());
    setItemDelegate(new WidgetCellDelegate(this));
    // A cell's edit may ask a question; the key that asked it ends there.
    QuestionKeyGuard::install();
    connect(ApplicationFocus::instance(), &ApplicationFocus::focusChanged, this,
            &TableWidget::onFocusChanged);
    verticalHeader()->viewport()->installEventFilter(this);
    // After the view's own selection of the rows (connected when the header was made).
    connect(verticalHeader(), &QHeaderView::sectionPressed, this,
            &TableWidget::onRowsChosenByHeader);
    connect(verticalHeader(), &QHeaderView::sectionEntered, this,
            &TableWidget::onRowsChosenByHeader);
}

TableWidget::~TableWidget()
{
    disconnectChildrenAndApplication(this);
}

void TableWidget::onFocusChanged(const QPointer<QWidget> &oldFocus,
                                 const QPointer<QWidget> &newFocus)
{
    // A cell editor of several controls (a column chooser) never sees the focus leave its
    // controls: when the focus goes to another widget of the window, the editor commits and
    // closes, so that no cell is drawn as current in a table without the focus. Popups and
    // dialogs (another window) leave it open.
    // The cell that was drawn as current is drawn again as the focus moves on.
    QWidget *old = oldFocus.data();
    QWidget *now = newFocus.data();
    if ((old && isAncestorOf(old)) || (now && isAncestorOf(now)))
        viewport()->update();
    if (!old || !now || now->window() != window() || state() != EditingState)
        return;
    if (!isAncestorOf(old) || now == this || isAncestorOf(now))
        return;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor || cellWidget(currentIndex().row(), currentIndex().column()) == editor)
        return;
    // The commit writes the option, which may let events run: the editor is closed only while
    // it (and with it this table) is still there.
    const QPointer<QWidget> open(editor);
    commitData(editor);
    if (open)
        closeEditor(open, QAbstractItemDelegate::NoHint);
}

QList<int> TableWidget::selectedRows() const
{
    QList<int> rows;
    const int last = columnCount() - 1;
    if (last < 0)
        return rows;
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    for (const QTableWidgetSelectionRange &range : ranges) {
        if (range.leftColumn() > 0 || range.rightColumn() < last)
            continue;
        for (int row = range.topRow(); row <= range.bottomRow(); ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<int> TableWidget::allRows() const
{
    QList<int> rows;
    rows.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        rows.append(row);
    return rows;
}

bool TableWidget::canMoveUp() const
{
    const QList<int> rows = selectedRows();
    return rowCount() > 0 && !rows.isEmpty() && rows.first() != 0;
}

bool TableWidget::canMoveDown() const
{
    const QList<int> rows = selectedRows();
    return rowCount() > 0 && !rows.isEmpty() && rows.last() != lastRow();
}

int TableWidget::preferredHeight() const
{
    const int header = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    const int frame = 2 * frameWidth();
    int height = header + frame;
    for (int row = 0; row < rowCount(); ++row)
        height += rowHeight(row);
    if (horizontalScrollBar()->isVisible())
        height += horizontalScrollBar()->height();
    const int least = header + frame + 2 * verticalHeader()->defaultSectionSize();
    height = qMax(height, least);
    const int screenHeight = availableScreenHeight(this);
    return screenHeight > 0 ? qMin(height, screenHeight) : height;
}

int TableWidget::compactHeight() const
{
    int height = horizontalHeader()->height();
    const int rows = qMin(rowCount(), 5);
    for (int row = 0; row < rows; ++row)
        height += rowHeight(row);
    if (horizontalScrollBar()->isVisible())
        height += horizontalScrollBar()->height();
    return height + 2;
}

QSize TableWidget::sizeHint() const
{
    return QSize(TableWidgetWithBorders::sizeHint().width(), preferredHeight());
}

void TableWidget::deleteSelectedRows()
{
    const int currentRowBefore = currentRow();
    const int currentColumnBefore = currentColumn();
    const QList<int> rows = selectedRows();
    for (int i = rows.size() - 1; i >= 0; --i)
        removeRow(rows.at(i));
    setFocus(Qt::OtherFocusReason);
    clearSelection();
    const int row = qMin(currentRowBefore, lastRow());
    if (row < 0)
        return;
    selectRow(row);
    setCurrentCell(row, qMax(currentColumnBefore, 0), QItemSelectionModel::NoUpdate);
}

void TableWidget::removeAllRows()
{
    for (int row = lastRow(); row >= 0; --row)
        removeRow(row);
}

void TableWidget::moveRowUp(int row)
{
    if (row < 1 || row >= rowCount())
        return;
    SignalBlocker blocker;
    blocker.block(this);
    insertRow(row - 1);
    const int from = row + 1;
    for (int column = 0; column < columnCount(); ++column) {
        if (QTableWidgetItem *moved = takeItem(from, column)) {
            setItem(row - 1, column, moved);
        } else if (QWidget *widget = cellWidget(from, column)) {
            // The widget now belongs to the new cell, so removing its old row leaves it alone.
            setCellWidget(row - 1, column, widget);
        }
    }
    removeRow(from);
}

void TableWidget::reselectRows(const QList<int> &rows)
{
    setFocus(Qt::OtherFocusReason);
    clearSelection();
    const QAbstractItemView::SelectionMode mode = selectionMode();
    // selectRow replaces the selection in single modes; extended keeps adding.
    setSelectionMode(QAbstractItemView::MultiSelection);
    for (int row : rows)
        selectRow(row);
    setSelectionMode(mode);
    if (!rows.isEmpty()) {
        const int lowest = *std::max_element(rows.begin(), rows.end());
        if (QTableWidgetItem *cell = item(lowest, 0))
            scrollToItem(cell, QAbstractItemView::EnsureVisible);
    }
}

void TableWidget::moveSelectedRowsUp()
{
    QList<int> moved;
    for (int row = 1; row < rowCount(); ++row) {
        if (isRowSelected(row)) {
            moveRowUp(row);
            moved.append(row - 1);
        }
    }
    reselectRows(moved);
}

void TableWidget::moveSelectedRowsDown()
{
    QList<int> moved;
    for (int row = rowCount() - 2; row >= 0; --row) {
        if (isRowSelected(row)) {
            moveRowUp(row + 1);
            moved.append(row + 1);
        }
    }
    reselectRows(moved);
}

void TableWidget::resetCurrentIndex()
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    setCurrentIndex(QModelIndex());
    for (const QTableWidgetSelectionRange &range : ranges)
        setRangeSelected(range, true);
}

void TableWidget::clearCell(int row, int column)
{
    if (QWidget *widget = cellWidget(row, column)) {
        // Taken out of the cell and deleted later (the change may come from the widget's own
        // signal).
        widget->hide();
        removeCellWidget(row, column);
    }
    delete takeItem(row, column);
}

QComboBox *TableWidget::setComboBox(int row, int column, const QStringList &items, int index)
{
    clearCell(row, column);
    auto *combo = new QComboBox(this);
    combo->setAttribute(Qt::WA_MacSmallSize);
    combo->addItems(items);
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
    setCellCombo(row, column, combo);
    return combo;
}

void TableWidget::setCellCombo(int row, int column, QComboBox *combo)
{
    clearCell(row, column);
    setCellWidget(row, column, combo);
    installWheelFocusFilter(combo);
    // The one commit of a cell combo: a choice in the open list, a key, the wheel and code
    // all change the current index, and the owner reads the new value from the combo.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TableWidget::contentChanged);
}

SingleColumnFilteredWidget *TableWidget::setColumnChooser(int row, int column,
                                                          const QStringList &names,
                                                          const QStringList &examples, int index)
{
    clearCell(row, column);
    auto *chooser = new SingleColumnFilteredWidget(this, true);
    chooser->setColumns(names, examples, index);
    setCellWidget(row, column, chooser);
    connect(chooser, &SingleColumnFilteredWidget::currentIndexChanged, this,
            &TableWidget::contentChanged);
    return chooser;
}

bool TableWidget::isCellPopupVisible(int column) const
{
    for (int row = 0; row < rowCount(); ++row) {
        QWidget *widget = cellWidget(row, column);
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            if (combo->view() && combo->view()->isVisible())
                return true;
        } else if (auto *chooser = qobject_cast<SingleColumnFilteredWidget *>(widget)) {
            if (chooser->isPopupVisible())
                return true;
        }
    }
    return false;
}

void TableWidget::updateIcons()
{
    for (int row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < columnCount(); ++column) {
            if (auto *chooser = qobject_cast<SingleColumnFilteredWidget *>(cellWidget(row, column)))
                chooser->updateIcons();
        }
    }
}

bool TableWidget::restoreCellFocus(int row, int column, const TextCursorPlace &place)
{
    if (!isVisible() || !isEnabled())
        return false;
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    const QModelIndex cell = model()->index(row, column);
    // The focus first, so that the current cell's change (which makes the focus follow into a
    // cell's widget) and an editor opened by it find it in the table.
    setFocus(Qt::OtherFocusReason);
    if (currentIndex() != cell)
        selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    QWidget *target = cellFocusTarget(row, column);
    if (!target) {
        const QTableWidgetItem *cellItem = item(row, column);
        const bool editable = cellItem && (cellItem->flags() & Qt::ItemIsEnabled) &&
                              (cellItem->flags() & Qt::ItemIsEditable) &&
                              editTriggers() != QAbstractItemView::NoEditTriggers;
        // A cell whose editor is made on demand: the editor opens again where it was.
        if (editable &&
            (indexWidget(cell) || edit(cell, QAbstractItemView::AllEditTriggers, nullptr)))
            target = indexWidget(cell);
    }
    if (!target)
        return true;
    while (target->focusProxy())
        target = target->focusProxy();
    if (QApplication::focusWidget() != target)
        target->setFocus(Qt::OtherFocusReason);
    restoreTextCursorPlace(target, place);
    return true;
}

void TableWidget::onDel()
{
    {
        SignalBlocker blocker;
        blocker.block(this);
        deleteSelectedRows();
    }
    updateGeometry();
    emit contentChanged();
}

bool TableWidget::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (isDeleteKey(static_cast<QKeyEvent *>(event)->key()) ||
                                              isEnterKey(static_cast<QKeyEvent *>(event)->key()))) {
        // A key typed in a cell's own widget or editor that comes up to the table unhandled
        // (a line edit passes Return on once it has finished its edit, a combo box passes
        // Delete) was that widget's key: it goes no further.
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus != this && focus != viewport() && isAncestorOf(focus)) {
            event->accept();
            return true;
        }
    }
    if (m_deleteKeys && event->type() == QEvent::ShortcutOverride) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (isDeleteKey(keyEvent->key())) {
            event->accept();
            return true;
        }
    }
    return TableWidgetWithBorders::event(event);
}

bool TableWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == verticalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress ||
            (event->type() == QEvent::MouseMove &&
             (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)))
            m_choosingRows = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_choosingRows = false;
        return TableWidgetWithBorders::eventFilter(watched, event);
    }
    // A click that enters a cell's line edit chooses its whole text, as a cell's editor opened
    // by a click (or Tab) comes: Backspace and Delete then empty the cell. A click into the
    // line edit that has the focus already, or a drag that chose some text, places the
    // cursor as usual.
    // The press gives the focus before it is delivered; its release follows.
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason) {
        auto *line = qobject_cast<QLineEdit *>(watched);
        if (line && line->parentWidget() == viewport())
            m_lineEnteredByClick = line;
    } else if (event->type() == QEvent::FocusOut && watched == m_lineEnteredByClick.data()) {
        m_lineEnteredByClick = nullptr;
    } else if (event->type() == QEvent::MouseButtonRelease &&
               watched == m_lineEnteredByClick.data() &&
               static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        QLineEdit *line = m_lineEnteredByClick;
        m_lineEnteredByClick = nullptr;
        if (line->hasFocus() && !line->hasSelectedText())
            line->selectAll();
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
        // The table's own events and its cells' widgets' (the controls inside them are
        // watched for the focus only).
        if (watched == this || (watched->isWidgetType() &&
                                static_cast<QWidget *>(watched)->parentWidget() == viewport()))
            emit userInteraction();
        // Shift+Tab from the widget after the table lands, by the focus chain, on a cell's
        // widget: the table places the focus itself instead, as Tab does from before it.
        if (event->type() == QEvent::FocusIn && !m_placingFocus &&
            static_cast<QFocusEvent *>(event)->reason() == Qt::BacktabFocusReason &&
            watched->isWidgetType() && isAncestorOf(static_cast<QWidget *>(watched))) {
            // The last cell, whichever was current (Tab's path in is the same every time);
            // the focus moved once this focus change is over (one made inside it does not
            // hold).
            const QPersistentModelIndex cell(keyboardEntryCell(false));
            QMetaObject::invokeMethod(
                this, [this, cell] { enterBackwards(cell); }, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return TableWidgetWithBorders::eventFilter(watched, event);
}

void TableWidget::enterBackwards(const QModelIndex &cell)
{
    QWidget *focus = QApplication::focusWidget();
    if (!cell.isValid() || !focus || !isAncestorOf(focus))
        return;
    const QScopedValueRollback<bool> placing(m_placingFocus, true);
    if (cell != currentIndex()) {
        const QScopedValueRollback<bool> backwards(m_tabbingBack, true);
        selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    }
    QWidget *target = cellEntryControl(cell, false);
    if (target && target != QApplication::focusWidget())
        target->setFocus(Qt::BacktabFocusReason);
    else if (!target)
        openEntryEditor();
}

QWidget *TableWidget::cellEntryControl(const QModelIndex &cell, bool first) const
{
    QWidget *control = cell.isValid() ? cellFocusTarget(cell.row(), cell.column()) : nullptr;
    if (!first) {
        for (QWidget *later = control; later; later = nextControlInCell(later, true))
            control = later;
    }
    return control;
}

void TableWidget::focusNewRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    int column = 0;
    for (int c = 0; c < columnCount(); ++c) {
        if (isKeyboardCell(model()->index(row, c))) {
            column = c;
            break;
        }
    }
    setFocus(Qt::OtherFocusReason);
    setCurrentCell(row, column);
    if (QWidget *target = cellEntryControl(model()->index(row, column), false))
        target->setFocus(Qt::TabFocusReason);
}

QWidget *TableWidget::cellFocusTarget(int row, int column) const
{
    QWidget *widget = cellWidget(row, column);
    while (widget && widget->focusProxy())
        widget = widget->focusProxy();
    if (!widget || !widget->isEnabled() || !widget->isVisibleTo(this) ||
        !(widget->focusPolicy() & Qt::TabFocus))
        return nullptr;
    return widget;
}

void TableWidget::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    const QWidget *before = QApplication::focusWidget();
    // The view's own handling gives the focus to a cell's widget without a reason of its own.
    TableWidgetWithBorders::currentChanged(current, previous);
    QWidget *focus = QApplication::focusWidget();
    if (!focus || (focus != this && !isAncestorOf(focus)))
        return;
    // Moved by the table within itself: the cell made current keeps the focus.
    const QScopedValueRollback<bool> placing(m_placingFocus, true);
    QWidget *widget = cellEntryControl(current, !m_tabbingBack);
    if (widget) {
        if (focus != widget)
            widget->setFocus(Qt::TabFocusReason);
        // A cell's line edit entered so comes with its whole text chosen, as the editor that
        // such a move opens in a cell of text: Backspace and Delete empty the cell.
        if (auto *line = qobject_cast<QLineEdit *>(widget); line && before != widget)
            line->selectAll();
    } else if (focus != this && focus != viewport()) {
        // The focus was in the previous cell's widget: the table takes it back.
        setFocus(Qt::TabFocusReason);
    }
}

bool TableWidget::isKeyboardCell(const QModelIndex &cell) const
{
    if (!cell.isValid() || isRowHidden(cell.row()) || isColumnHidden(cell.column()))
        return false;
    // An item the user edits (its editor, open or not, is made for it) or ticks; else a cell
    // widget that takes the focus.
    const QTableWidgetItem *cellItem = item(cell.row(), cell.column());
    if (cellItem && (cellItem->flags() & Qt::ItemIsEnabled) &&
        ((cellItem->flags() & Qt::ItemIsUserCheckable) ||
         ((cellItem->flags() & Qt::ItemIsEditable) &&
          editTriggers() != QAbstractItemView::NoEditTriggers)))
        return true;
    return cellFocusTarget(cell.row(), cell.column()) != nullptr;
}

QModelIndex TableWidget::keyboardNeighbour(const QModelIndex &from, bool next) const
{
    const int rows = rowCount();
    const int columns = columnCount();
    const int count = rows * columns;
    if (count == 0)
        return QModelIndex();
    int at = next ? -1 : count;
    if (from.isValid()) {
        at = from.row() * columns + from.column();
        // Onwards from the last column a spanned cell covers.
        if (next)
            at += std::max(1, columnSpan(from.row(), from.column())) - 1;
    }
    for (int i = 0; i < count; ++i) {
        at = next ? (at + 1) % count : (at - 1 + count) % count;
        const int row = at / columns;
        const int column = at % columns;
        // A cell covered by a span to its left is the span's, reached at its first column.
        bool covered = false;
        for (int left = 0; left < column && !covered; ++left)
            covered = left + columnSpan(row, left) > column;
        if (covered)
            continue;
        const QModelIndex cell = model()->index(row, column);
        if (isKeyboardCell(cell))
            return cell;
    }
    return QModelIndex();
}

QModelIndex TableWidget::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action != MoveNext && action != MovePrevious)
        return TableWidgetWithBorders::moveCursor(action, modifiers);
    const QModelIndex to = keyboardNeighbour(currentIndex(), action == MoveNext);
    return to.isValid() ? to : currentIndex();
}

QModelIndex TableWidget::keyboardEntryCell(bool first) const
{
    // The first (or last) cell the user can change: an editable or checkable item, or a cell
    // widget that takes the focus; a table of such cells behind a read-only column (the old
    // names beside the new) is entered at them.
    return keyboardNeighbour(QModelIndex(), first);
}

QModelIndex TableWidget::cellHolding(QWidget *widget) const
{
    QWidget *top = widget;
    while (top && top->parentWidget() != viewport())
        top = top->parentWidget();
    if (!top || !isAncestorOf(top))
        return QModelIndex();
    return indexAt(top->geometry().center());
}

QWidget *TableWidget::nextControlInCell(QWidget *focus, bool next) const
{
    QWidget *top = focus;
    while (top && top->parentWidget() != viewport())
        top = top->parentWidget();
    if (!top || top == focus)
        return nullptr;
    for (QWidget *widget = next ? focus->nextInFocusChain() : focus->previousInFocusChain();
         widget && widget != focus && top->isAncestorOf(widget);
         widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
        QWidget *target = widget;
        while (target->focusProxy())
            target = target->focusProxy();
        if (target != focus && target->isVisibleTo(top) && target->isEnabled() &&
            (target->focusPolicy() & Qt::TabFocus))
            return target;
    }
    return nullptr;
}

void TableWidget::focusInEvent(QFocusEvent *event)
{
    // The table moving the focus between its own cells (Tab from cell to cell) keeps the cell
    // it chose; the keyboard bringing the focus in from outside enters at an end.
    const bool fromOutside = !m_placingFocus;
    const QScopedValueRollback<bool> placing(m_placingFocus, true);
    const bool back = event->reason() == Qt::BacktabFocusReason;
    const bool byKey =
        event->reason() == Qt::TabFocusReason || back || event->reason() == Qt::ShortcutFocusReason;
    // Tab enters at the first cell and Shift+Tab at the last, whichever cell was current: the
    // path of keys into the table is the same every time (the current row, left where the
    // user last was, would make the same keys land in another cell). Made current before the
    // view's own handling, which keeps a current cell and makes the first one current
    // otherwise.
    if (byKey && (fromOutside || !currentIndex().isValid())) {
        const QModelIndex entry = keyboardEntryCell(!back);
        if (entry.isValid() && entry != currentIndex()) {
            const QScopedValueRollback<bool> backwards(m_tabbingBack, back);
            selectionModel()->setCurrentIndex(entry, QItemSelectionModel::NoUpdate);
        }
    }
    TableWidgetWithBorders::focusInEvent(event);
    // Entered by the keyboard: Tab, Shift+Tab or a key that moves the focus into the table.
    if (!byKey)
        return;
    if (!currentIndex().isValid()) {
        const QModelIndex entry = keyboardEntryCell(true);
        if (entry.isValid())
            selectionModel()->setCurrentIndex(entry, QItemSelectionModel::NoUpdate);
    }
    if (QWidget *widget = cellEntryControl(currentIndex(), !back))
        widget->setFocus(event->reason());
    else
        openEntryEditor();
}

void TableWidget::openEntryEditor()
{
    // A cell entered by the keyboard that was current already (the row chosen before) opened
    // no editor with the move: it opens now, as a cell Tab moves to does.
    const QModelIndex cell = currentIndex();
    const QTableWidgetItem *cellItem = cell.isValid() ? item(cell.row(), cell.column()) : nullptr;
    if (state() == EditingState || indexWidget(cell) || !cellItem ||
        !(cellItem->flags() & Qt::ItemIsEnabled) || !(cellItem->flags() & Qt::ItemIsEditable) ||
        !(editTriggers() & QAbstractItemView::CurrentChanged))
        return;
    edit(cell, QAbstractItemView::CurrentChanged, nullptr);
}

bool TableWidget::tabLeavesTable(bool next) const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || rowCount() == 0)
        return true;
    // What Tab would make current: the table wraps around at its ends.
    auto *self = const_cast<TableWidget *>(this);
    const QModelIndex to = self->moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
    if (!to.isValid() || to == current)
        return true;
    const bool before =
        to.row() < current.row() || (to.row() == current.row() && to.column() < current.column());
    return next ? before : !before;
}

void TableWidget::leaveTable(bool next)
{
    QWidget *widget = this;
    for (;;) {
        widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain();
        if (!widget || widget == this)
            break;
        if (isAncestorOf(widget) || widget->window() != window())
            continue;
        QWidget *target = widget;
        while (target->focusProxy())
            target = target->focusProxy();
        if (target->isVisible() && target->isEnabled() && (target->focusPolicy() & Qt::TabFocus) &&
            !isAncestorOf(target)) {
            target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool TableWidget::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType()) {
            // Once the widget is in place (the chain is rebuilt when it is reparented).
            QPointer<QWidget> widget(static_cast<QWidget *>(child));
            QMetaObject::invokeMethod(
                this,
                [this, widget] {
                    if (!widget || widget->parentWidget() != viewport())
                        return;
                    QWidget::setTabOrder(this, widget);
                    if (widget->focusPolicy() == Qt::NoFocus) {
                        // A frame of controls that takes no focus itself (a path field with
                        // its browse button) is not moved by setTabOrder: it and its controls
                        // would stay where it was made, at the end of the window's chain, and
                        // Tab from the window's last control would jump into the cell (the
                        // frame hands the focus to its proxy) instead of going round to the
                        // first. They follow the table, the frame before its controls; the
                        // table leads Tab through its cells itself.
                        QWidget *previous = this;
                        for (QWidget *control : widget->findChildren<QWidget *>()) {
                            if (control->focusPolicy() == Qt::NoFocus || control->isWindow())
                                continue;
                            bool inner = false;
                            for (QWidget *up = control->parentWidget(); up && up != widget;
                                 up = up->parentWidget())
                                inner = inner || up->focusPolicy() != Qt::NoFocus;
                            if (inner)
                                continue;
                            QWidget::setTabOrder(previous, control);
                            previous = control;
                        }
                        // Moved alone, as a plain stop for the moment of the move.
                        const QPointer<QWidget> proxy = widget->focusProxy();
                        widget->setFocusProxy(nullptr);
                        widget->setFocusPolicy(Qt::TabFocus);
                        QWidget::setTabOrder(this, widget);
                        widget->setFocusPolicy(Qt::NoFocus);
                        widget->setFocusProxy(proxy);
                    }
                    // Its controls tell when Shift+Tab brings the focus in from behind.
                    widget->installEventFilter(this);
                    for (QWidget *control : widget->findChildren<QWidget *>())
                        control->installEventFilter(this);
                },
                Qt::QueuedConnection);
        }
    }
    return TableWidgetWithBorders::viewportEvent(event);
}

bool TableWidget::focusNextPrevChild(bool next)
{
    const QScopedValueRollback<bool> placing(m_placingFocus, true);
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != this && focus != viewport() && isAncestorOf(focus) &&
        !focus->isVisible() && isVisible() && isEnabled()) {
        // Not a key: Qt passes the focus on from a widget that is being hidden, as the cells
        // are filled again (after a run) or a cell's widget is replaced. Passed on as Tab, it
        // would move the current cell and take the focus on to another cell or out of the
        // table, where the keys typed next would land. The table keeps it, for the owner to
        // put back into the cell.
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (tabKeyNavigation() && focus && focus != this && focus != viewport() &&
        isAncestorOf(focus)) {
        // Through the controls of the focused cell first, then on from that cell (which a
        // click may have focused without making it current).
        if (QWidget *inCell = nextControlInCell(focus, next)) {
            inCell->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        const QModelIndex holding = cellHolding(focus);
        if (holding.isValid() && holding != currentIndex()) {
            const QSignalBlocker blocker(selectionModel());
            selectionModel()->setCurrentIndex(holding, QItemSelectionModel::NoUpdate);
        }
    }
    if (tabKeyNavigation() && tabLeavesTable(next)) {
        leaveTable(next);
        return true;
    }
    const QScopedValueRollback<bool> back(m_tabbingBack, !next);
    return TableWidgetWithBorders::focusNextPrevChild(next);
}

void TableWidget::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    if ((next || hint == QAbstractItemDelegate::EditPreviousItem) && tabLeavesTable(next)) {
        TableWidgetWithBorders::closeEditor(editor, QAbstractItemDelegate::NoHint);
        leaveTable(next);
        return;
    }
    const QScopedValueRollback<bool> back(m_tabbingBack,
                                          hint == QAbstractItemDelegate::EditPreviousItem);
    TableWidgetWithBorders::closeEditor(editor, hint);
}

void TableWidget::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        (event->modifiers() & Qt::ControlModifier)) {
        // Ctrl+Tab leaves the table from any cell, as from any widget that uses Tab itself.
        leaveTable(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    if (isDeleteKey(event->key())) {
        // A framed cell (current, the table itself holding the focus) takes these keys in
        // every table, whether or not its rows can be removed by them.
        const bool framed =
            (hasFocus() || viewport()->hasFocus()) && isKeyboardCell(currentIndex());
        if (m_deleteKeys && deleteKeysActOnRows()) {
            if (canDelete())
                onDel();
            event->accept();
            return;
        }
        if (m_deleteKeys || framed) {
            sendKeyToCurrentCell(event);
            event->accept();
            return;
        }
    }
    if (m_insertAddsRow && event->key() == Qt::Key_Insert) {
        onAdd();
        event->accept();
        return;
    }
    // F2, Return or a character typed at the table itself edits the current cell when a
    // widget of its own does the editing: the focus goes into it, with the character typed.
    const bool editKey = event->key() == Qt::Key_F2 || isEnterKey(event->key());
    const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if ((editKey || typed) && (hasFocus() || viewport()->hasFocus())) {
        if (QWidget *control = cellEntryControl(currentIndex(), true)) {
            control->setFocus(Qt::OtherFocusReason);
            if (typed) {
                if (auto *line = qobject_cast<QLineEdit *>(control))
                    line->selectAll();
                QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
                QApplication::sendEvent(control, &copy);
            }
            event->accept();
            return;
        }
    }
    TableWidgetWithBorders::keyPressEvent(event);
}

bool TableWidget::deleteKeysActOnRows() const
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != this && focus != viewport())
        return false;
    if (selectedRowCount() == 0)
        return false;
    // Moving into a cell (Tab, Shift+Tab, a click, the arrows) selects its row as well: that
    // row alone is not chosen for removal while the cell is current. Rows chosen besides it
    // (Shift with the arrows or a click) are.
    const QModelIndex current = currentIndex();
    return !current.isValid() || !isKeyboardCell(current) ||
           selectedRows() != QList<int>{current.row()};
}

void TableWidget::sendKeyToCurrentCell(QKeyEvent *event)
{
    // A key the cell passes back up (a combo box ignores Delete) ends here.
    if (m_sendingToCell)
        return;
    const QScopedValueRollback<bool> sending(m_sendingToCell, true);
    const QModelIndex cell = currentIndex();
    if (QWidget *control = cellEntryControl(cell, true)) {
        control->setFocus(Qt::OtherFocusReason);
        // The text of a framed cell is the cell's whole text, as in an editor that a key opens
        // (below): Backspace and Delete empty it.
        if (auto *line = qobject_cast<QLineEdit *>(control))
            line->selectAll();
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        QApplication::sendEvent(control, &copy);
        return;
    }
    // An item cell: its editor opens and takes the key (a text cell's Backspace removes the
    // character before the cursor); a cell without editor ignores it.
    if (cell.isValid() && state() != EditingState)
        edit(cell, QAbstractItemView::AnyKeyPressed, event);
}

void TableWidget::onRowsChosenByHeader()
{
    // The row's first cell became current with the choice (and opened its editor): the rows
    // are chosen, not a cell, and Backspace and Delete are for them.
    // The focus first: taken without a current cell, the view would make one current.
    setFocus(Qt::MouseFocusReason);
    resetCurrentIndex();
    m_choosingRows = false;
}

bool TableWidget::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (m_choosingRows && trigger == QAbstractItemView::CurrentChanged)
        return false;
    return TableWidgetWithBorders::edit(index, trigger, event);
}

void TableWidget::selectAll()
{
    TableWidgetWithBorders::selectAll();
    resetCurrentIndex();
}

void TableWidget::onUp()
{
    if (!canMoveUp())
        return;
    moveSelectedRowsUp();
    emit contentChanged();
}

void TableWidget::onDown()
{
    if (!canMoveDown())
        return;
    moveSelectedRowsDown();
    emit contentChanged();
}

void TableWidget::onClear()
{
    {
        SignalBlocker blocker;
        blocker.block(this);
        removeAllRows();
    }
    updateGeometry();
    emit contentChanged();
}

void TableWidget::onCopy()
{
    auto *mime = new QMimeData;
    mime->setText(copyText());
    QApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

void TableWidget::onPaste()
{
    pasteText(mimeDataText(QApplication::clipboard()->mimeData(QClipboard::Clipboard)));
}

QString TableWidget::delimitedClipboardText(const QList<QStringList> &rows)
{
    Dataset data;
    for (const QStringList &row : rows)
        data.appendRow(row, false);
    return data.toText(0);
}

QList<QStringList> TableWidget::delimitedClipboardRows(const QString &text)
{
    QString copy = text;
    QTextStream stream(&copy, QIODevice::ReadOnly);
    const Dataset data(stream, QLatin1Char(','), 0, false, false, true);
    QList<QStringList> rows;
    if (data.columnCount() == 0)
        return rows;
    rows.reserve(data.rowCount());
    for (int row = 0; row < data.rowCount(); ++row)
        rows << data.row(RowIndex(row));
    return rows;
}

void TableWidget::paintEmptyPrompt(const QString &text, bool frame)
{
    if (rowCount() > 0)
        return;
    paintPlaceholderText(viewport(), text, false);
    if (!frame || !isEnabled())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(invalidInputColor(), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
}

ColumnsTableWidget::ColumnsTableWidget(QWidget *parent) : TableWidget(parent, false)
{
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    verticalHeader()->hide();
}

void ColumnsTableWidget::paintEvent(QPaintEvent *event)
{
    TableWidget::paintEvent(event);
    paintEmptyPrompt(tr("No columns"), true);
}
