/*
 * Handles the table's keys, mouse clicks and context menus, and turns them into copying, value
 * dialogs, drilldown and filter signals. A right click on a header first stores the section under
 * the pointer in a member, then runs a menu whose slot reads it back, since the slots take no
 * argument. The entries and keys for copying both end in copySelected, which works out a rectangle
 * around the current cell, fills a temporary Dataset from the model and hands that to the
 * clipboard.
 */
#include "views/datatableview.h"

#include "app/globals.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/textutils.h"
#include "views/colfrequenciesdialog.h"
#include "views/datatablemodel.h"
#include "views/rowvaluesdialog.h"
#include "views/valuedialog.h"
#include "widgets/balloontip.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

bool DataTableView::event(QEvent *event)
{
    // The window's Edit shortcuts act on canvas items. While the table has the focus they
    // belong to the table instead: Copy copies the selected cells, Select All selects every
    // cell, and Cut, Paste and Delete do nothing here rather than change an item the user is
    // not looking at.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        for (QKeySequence::StandardKey taken :
             {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Delete,
              QKeySequence::SelectAll}) {
            if (key->matches(taken)) {
                // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press
                // instead of firing the window's shortcut. Ctrl+C then reaches the C case of
                // keyPressEvent, and Select All reaches the base class through its default case.
                event->accept();
                return true;
            }
        }
    }
    return QTableView::event(event);
}

void DataTableView::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Tab leaves the table as Tab does (the view keeps no Tab of its own), rather than
    // switching the tab page around it.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        (event->modifiers() & Qt::ControlModifier)) {
        // The argument is true, meaning forward, only for Tab without Shift. Shift+Tab usually
        // arrives as Key_Backtab, but Tab with the Shift modifier goes backward as well.
        focusNextPrevChild(event->key() == Qt::Key_Tab &&
                           !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    // Matched on the key alone, so that Ctrl+C copies like C.
    switch (event->key()) {
    // The cases for Space, C, H and W return without calling the base class, which would otherwise
    // use Space for selecting and letters for its keyboard search.
    case Qt::Key_Space:
        showValue();
        return;
    case Qt::Key_C:
        copySelected(true, true);
        return;
    case Qt::Key_H:
        copySelected(true, false);
        return;
    case Qt::Key_W:
        copySelected(false, true);
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        QTableView::keyPressEvent(event);
        // The base class has moved the current cell by now, so this scrolls to the new one. An
        // empty table has no valid current cell to scroll to.
        if (currentIndex().isValid())
            scrollTo(currentIndex(), EnsureVisible);
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

void DataTableView::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    showTipOnce(this, nullptr, QStringLiteral("click_data_pane"), tr("The Data pane"),
                tr("You can view a dataset in this pane, but you can't change it here.\n"
                   "Add Transform items to the Center pane to transform your data."));
}

QModelIndex DataTableView::singleSelectedCell() const
{
    // A view has no selection model until a model is set.
    if (!selectionModel())
        return QModelIndex();
    const QItemSelection selection = selectionModel()->selection();
    // The selection is a list of rectangular ranges, so one cell means one range of 1 x 1. Two
    // separate cells give two ranges, and three cells side by side give one range of width 3; both
    // are turned down without listing the cells.
    if (selection.size() != 1 || selection.first().width() != 1 || selection.first().height() != 1)
        return QModelIndex();
    return selection.first().topLeft();
}

// Shared by the cell menu and both header menus; only the header menus ask for the header-only
// entry. The letter after the tab character is merely shown in the menu's shortcut column, while
// the key itself is handled in keyPressEvent, so the two must be changed together.
void DataTableView::addCopyActions(QMenu *menu, bool headerOnly)
{
    const bool hasSelection = selectionModel() && selectionModel()->hasSelection();
    QAction *action = menu->addAction(tr("&Copy Selected With Header") + QStringLiteral("\tC"),
                                      this, &DataTableView::onCopySelectedWithHeader);
    action->setEnabled(hasSelection);
    action = menu->addAction(tr("Copy Selected &Without Header") + QStringLiteral("\tW"), this,
                             &DataTableView::onCopySelectedWithoutHeader);
    action->setEnabled(hasSelection);
    if (headerOnly) {
        action = menu->addAction(tr("Copy Selected &Header Only") + QStringLiteral("\tH"), this,
                                 &DataTableView::onCopySelectedHeaderOnly);
        action->setEnabled(hasSelection);
    }
}

void DataTableView::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::RightButton || !m_model)
        return;
    // The menu lives on the stack and exec() blocks until it closes, so its actions exist only for
    // this one click.
    QMenu menu(this);
    if (m_model->supportsDrilldown()) {
        QAction *drilldown = menu.addAction(tr("&Drilldown..."), this, &DataTableView::onDrilldown);
        drilldown->setEnabled(m_model->canDrilldown(currentIndex()));
    }
    addCopyActions(&menu, false);
    const QModelIndex single = singleSelectedCell();
    if (m_offerFilterActions && single.isValid()) {
        // The cut to 30 characters is for the menu label only: the filter slots read the cell
        // again and emit its full text. An empty cell gets no filter entries.
        const QString cut = elideText(m_model->cellText(single.row(), single.column()), 30);
        if (!cut.isEmpty()) {
            menu.addAction(tr("Filter on &row contains '%1'").arg(cut), this,
                           &DataTableView::onFilterRowContains);
            menu.addAction(tr("&Filter on column contains '%1'").arg(cut), this,
                           &DataTableView::onFilterColContains);
        }
    }
    menu.addAction(tr("Show &Value...") + QStringLiteral("\tSpace"), this,
                   &DataTableView::onShowValue)
        ->setEnabled(selectionModel() && selectionModel()->hasSelection());
    menu.exec(viewport()->mapToGlobal(event->pos()));
}

void DataTableView::onHorizontalHeaderRightClicked(const QPoint &pos)
{
    // logicalIndexAt gives -1 beyond the last column, which disables the entry below. The value
    // stays in the member after the menu closes, until the next right click on this header.
    m_clickedColumn = horizontalHeader()->logicalIndexAt(pos);
    QMenu menu(this);
    menu.addAction(tr("Show Column &Values"), this, &DataTableView::onShowColData)
        ->setEnabled(m_clickedColumn != -1);
    addCopyActions(&menu, true);
    menu.exec(horizontalHeader()->mapToGlobal(pos));
}

void DataTableView::onVerticalHeaderRightClicked(const QPoint &pos)
{
    m_clickedRow = verticalHeader()->logicalIndexAt(pos);
    QMenu menu(this);
    menu.addAction(tr("Show &Row Values"), this, &DataTableView::onShowRowData)
        ->setEnabled(m_clickedRow != -1);
    addCopyActions(&menu, true);
    menu.exec(verticalHeader()->mapToGlobal(pos));
}

void DataTableView::onFilterRowContains()
{
    // The cell is looked up again because the menu action passes nothing along. The flag in the
    // signal tells the two filters apart: true for rows, false for columns.
    const QModelIndex single = singleSelectedCell();
    if (!single.isValid())
        return;
    const QString text = m_model->cellText(single.row(), single.column());
    if (!text.isEmpty())
        emit filterRowColContains(text, true);
}

void DataTableView::onFilterColContains()
{
    const QModelIndex single = singleSelectedCell();
    if (!single.isValid())
        return;
    const QString text = m_model->cellText(single.row(), single.column());
    if (!text.isEmpty())
        emit filterRowColContains(text, false);
}

void DataTableView::onShowRowData()
{
    if (m_clickedRow != -1)
        showRowValues(m_clickedRow);
}

void DataTableView::onShowColData()
{
    if (m_clickedColumn != -1)
        showColumnValues(m_clickedColumn);
}

void DataTableView::showColumnValues(int column)
{
    // The range check serves both ways in, the header's double click and its menu, so neither has
    // to know the column count.
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return;
    ColFrequenciesDialog dialog(this, m_model, ColumnIndex(column));
    dialog.exec();
}

void DataTableView::showValue()
{
    if (!m_model || !currentIndex().isValid())
        return;
    ValueDialog dialog(this, m_model, currentIndex());
    dialog.exec();
}

void DataTableView::showRowValues(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    RowValuesDialog dialog(this, m_model, row);
    dialog.exec();
}

void DataTableView::onDoubleClicked(const QModelIndex &index)
{
    if (m_model)
        m_model->drilldown(index, this);
}

void DataTableView::onDrilldown()
{
    // Uses the current cell, the same one the menu tested with canDrilldown before enabling the
    // entry.
    if (m_model && selectionModel())
        m_model->drilldown(selectionModel()->currentIndex(), this);
}

// Copies one rectangle that is grown from the current cell, not the selection range by range. Only
// the current row and the current column are tested. With the current cell at row 5, column 2,
// columns 1 to 3 selected in row 5 and rows 4 to 7 selected in column 2, the block is 4 rows by 3
// columns, 12 cells.
void DataTableView::copySelected(bool withHeader, bool withRows)
{
    if (!m_model || !selectionModel() || !selectionModel()->hasSelection())
        return;
    const QModelIndex current = selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    const QItemSelectionModel *selected = selectionModel();
    const int row = current.row();
    const int column = current.column();
    const int lastColumn = m_model->columnCount() - 1;
    const int lastRow = m_model->rowCount() - 1;
    // Each of the four walks stops at the first unselected cell or at the table's edge. Hidden
    // cells that are selected do not stop a walk; they are dropped when the lists below are built.
    int left = column;
    while (left > 0 && selected->isSelected(m_model->index(row, left - 1)))
        --left;
    int right = column;
    while (right < lastColumn && selected->isSelected(m_model->index(row, right + 1)))
        ++right;
    int top = row;
    while (top > 0 && selected->isSelected(m_model->index(top - 1, column)))
        --top;
    int bottom = row;
    while (bottom < lastRow && selected->isSelected(m_model->index(bottom + 1, column)))
        ++bottom;

    QList<int> columns;
    for (int c = left; c <= right; ++c)
        if (!isColumnHidden(c))
            columns.append(c);
    // Without rows this list stays empty, so the cell count is 0, the question is never asked and
    // the block carries the header alone.
    QList<int> rows;
    if (withRows)
        for (int r = top; r <= bottom; ++r)
            if (!isRowHidden(r))
                rows.append(r);

    // Widened before multiplying, because 50,000 rows by 50,000 columns make 2,500,000,000 cells,
    // more than an int holds. The question comes from 1,000,000 on, for example at 100,000 rows by
    // 10 columns, and before any cell text is gathered.
    const qint64 cells = qint64(columns.size()) * rows.size();
    if (cells >= 1000000) {
        const QString question =
            tr("Are you sure you want to copy %1 rows x %2 cols into the clipboard?")
                .arg(rows.size())
                .arg(columns.size());
        if (warningMessageBox(this, question, QMessageBox::Ok | QMessageBox::Cancel) !=
            QMessageBox::Ok)
            return;
    }
    Dataset block;
    block.setColumnCount(columns.size());
    if (withHeader) {
        QStringList names;
        for (int c : qAsConst(columns))
            names.append(m_model->columnName(c));
        block.setHeader(names);
    }
    for (int r : qAsConst(rows)) {
        QStringList cells;
        cells.reserve(columns.size());
        for (int c : qAsConst(columns))
            cells.append(m_model->cellText(r, c));
        block.appendRow(cells, false);
    }
    // The clipboard takes ownership of the mime data. Format 0 is used when there are no settings.
    QApplication::clipboard()->setMimeData(
        block.toMimeData(settings() ? settings()->copyDataAs() : 0));
}
