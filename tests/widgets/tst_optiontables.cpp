/*
 * Qt Test cases that drive the option table base and the column list, chooser and combo widgets
 * with selections, keys and clicks, then check rows, signals, focus, heights and painted pixels.
 * Every slot builds its own widgets, so no state passes from one test to the next. The table tests
 * mostly start from makeTable, whose cell texts name their original place, and columnTexts reads a
 * column back to show where the rows went. A slot ending in _data supplies the cases that the slot
 * of the same name fetches. Tests of focus or painting show the window and wait for it before they
 * act.
 */
#include "widgets/multiplecolumnswidget.h"
#include "widgets/reorderlistwidget.h"
#include "widgets/singlecolumnfilteredwidget.h"
#include "widgets/tablewidget.h"
#include "widgets/widgetutils.h"

#include "support/stubitem.h"

#include "data/enumerations.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/delayedfilteredit.h"

// The option table base and the column lists.
class TstOptionTables : public QObject
{
    Q_OBJECT

private slots:
    void partialRowSelectionIsNoRow();
    void moveRows_data();
    void moveRows();
    void deleteLastRowsKeepsCurrentColumn();
    void onDelSignalsOnce();
    void moveKeepsCellWidgets();
    void heights();
    void deleteKeysStayInTable();
    void keyboardReachesCellWidgets();
    void cellWidgetHiddenWithTheFocusLeavesItWithTheTable_data();
    void cellWidgetHiddenWithTheFocusLeavesItWithTheTable();
    void cellComboIndexOutOfRange();
    void userInteractionFromSelfFilter();
    void columnsTablePaintsHintAndFrame();
    void columnsListCountAndFrame();
    void filterThenSelectAll();
    void clickAndSpaceToggleOnce();
    void toggleColumnsLeavesOnChangedAlone();
    void listHeights_data();
    void listHeights();
    void nodeColumnCombo();
    void operatorPopupNamesInFull();

private:
    // Without a parent the caller owns the table, so most tests hold it in a unique_ptr; otherwise
    // the parent deletes it.
    static TableWidget *makeTable(int rows, int columns, QWidget *parent = nullptr);
    static QStringList columnTexts(const TableWidget &table, int column);
};

TableWidget *TstOptionTables::makeTable(int rows, int columns, QWidget *parent)
{
    auto *table = new TableWidget(parent);
    table->setColumnCount(columns);
    table->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        // The letter gives the row and the digit the column, so row 2, column 1 holds "C1" and
        // still says so after the row has moved.
        for (int column = 0; column < columns; ++column)
            table->setItem(
                row, column,
                new QTableWidgetItem(QStringLiteral("%1%2").arg(QChar('A' + row)).arg(column)));
    }
    return table;
}

QStringList TstOptionTables::columnTexts(const TableWidget &table, int column)
{
    QStringList texts;
    // A cell without an item adds an empty string, so the list has one entry per row and its
    // indexes stay row numbers.
    for (int row = 0; row < table.rowCount(); ++row)
        texts << (table.item(row, column) ? table.item(row, column)->text() : QString());
    return texts;
}

void TstOptionTables::partialRowSelectionIsNoRow()
{
    std::unique_ptr<TableWidget> table(makeTable(3, 3));
    // Selecting by cell allows a row that is only partly selected: here columns 0 and 1 of row 1,
    // with column 2 left out.
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 1), true);
    QVERIFY(table->selectedRows().isEmpty());
    QVERIFY(!table->canMoveUp());
    QVERIFY(!table->canMoveDown());
    // Row 1 has selected cells but is not a selected row, so the delete must remove nothing.
    table->deleteSelectedRows();
    QCOMPARE(table->rowCount(), 3);
    // A whole row counts, once, whatever ranges cover it.
    table->setRangeSelected(QTableWidgetSelectionRange(2, 0, 2, 2), true);
    // The same range goes in twice on purpose: the row must still be listed and counted once.
    table->setRangeSelected(QTableWidgetSelectionRange(2, 0, 2, 2), true);
    QCOMPARE(table->selectedRows(), QList<int>{2});
    QVERIFY(table->isRowSelected(2));
    QCOMPARE(table->selectedRowCount(), 1);
    // Row 2 is the last of three, so it has room above and none below.
    QVERIFY(table->canMoveUp());
    QVERIFY(!table->canMoveDown());
}

void TstOptionTables::moveRows_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QList<int>>("selectedAfter");
    // The two selected rows move as a block: A0, which stood above them, ends up below both, and
    // the selection follows to rows 0 and 1.
    QTest::newRow("rows 1-2 up") << QList<int>{1, 2} << true << QStringList{"B0", "C0", "A0", "D0"}
                                 << QList<int>{0, 1};
    // Rows that are not adjacent each move by one: B0 passes A0 and D0 passes C0, so the gap
    // between them remains.
    QTest::newRow("rows 1 and 3 up")
        << QList<int>{1, 3} << true << QStringList{"B0", "A0", "D0", "C0"} << QList<int>{0, 2};
    // Moving down mirrors moving up: C0, the row under the block, comes out on top of it.
    QTest::newRow("rows 0-1 down")
        << QList<int>{0, 1} << false << QStringList{"C0", "A0", "B0", "D0"} << QList<int>{1, 2};
    // An empty selection must leave both the order and the selection as they were.
    QTest::newRow("nothing selected")
        << QList<int>{} << true << QStringList{"A0", "B0", "C0", "D0"} << QList<int>{};
}

void TstOptionTables::moveRows()
{
    QFETCH(QList<int>, selected);
    QFETCH(bool, up);
    QFETCH(QStringList, order);
    QFETCH(QList<int>, selectedAfter);
    std::unique_ptr<TableWidget> table(makeTable(4, 2));
    // Each range covers both columns, since a row counts as selected only when it is covered in
    // full.
    for (int row : selected)
        table->setRangeSelected(QTableWidgetSelectionRange(row, 0, row, 1), true);
    if (up)
        table->moveSelectedRowsUp();
    else
        table->moveSelectedRowsDown();
    QCOMPARE(columnTexts(*table, 0), order);
    // The second column moved with the first.
    for (int row = 0; row < 4; ++row)
        QCOMPARE(table->item(row, 1)->text().left(1), table->item(row, 0)->text().left(1));
    QCOMPARE(table->selectedRows(), selectedAfter);
}

void TstOptionTables::deleteLastRowsKeepsCurrentColumn()
{
    std::unique_ptr<TableWidget> table(makeTable(5, 3));
    // Column 2 is the one to be kept. Setting the current cell also selects it, so the selection
    // is cleared before the rows to delete are chosen.
    table->setCurrentCell(4, 2);
    table->clearSelection();
    table->setRangeSelected(QTableWidgetSelectionRange(3, 0, 4, 2), true);
    table->deleteSelectedRows();
    QCOMPARE(columnTexts(*table, 0), QStringList({"A0", "B0", "C0"}));
    // Rows 3 and 4 were the last ones, so the current row falls back to 2, the new last row, in
    // the same column, and that row is selected.
    QCOMPARE(table->currentRow(), 2);
    QCOMPARE(table->currentColumn(), 2);
    QCOMPARE(table->selectedRows(), QList<int>{2});
    // Nothing selected: nothing removed, the current row is still selected again.
    table->clearSelection();
    table->deleteSelectedRows();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->selectedRows(), QList<int>{2});
    table->removeAllRows();
    QCOMPARE(table->rowCount(), 0);
    // With no rows the last row is -1, so callers must not use it as an index unchecked.
    QCOMPARE(table->lastRow(), -1);
}

void TstOptionTables::onDelSignalsOnce()
{
    std::unique_ptr<TableWidget> table(makeTable(4, 2));
    QSignalSpy content(table.get(), &TableWidget::contentChanged);
    table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 2, 1), true);
    // Three rows go in one call, and listeners must hear of it once, not once per row.
    table->onDel();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(content.count(), 1);
}

void TstOptionTables::moveKeepsCellWidgets()
{
    std::unique_ptr<TableWidget> table(makeTable(3, 2));
    // Index 1 picks "y" here, and index 2 picks "b" in the chooser below; the checks after the
    // move look for these same choices.
    QComboBox *combo = table->setComboBox(2, 1, {"x", "y", "z"}, 1);
    SingleColumnFilteredWidget *chooser =
        table->setColumnChooser(1, 1, {"<None selected>", "a", "b"}, {"", ""}, 2);
    // The spy starts after the widgets are set, so the count covers the move alone.
    QSignalSpy content(table.get(), &TableWidget::contentChanged);
    table->setRangeSelected(QTableWidgetSelectionRange(2, 0, 2, 1), true);
    // Row 2 goes up to row 1 and pushes the old row 1 down, so the two cell widgets must trade
    // places as the same objects, not as copies.
    table->moveSelectedRowsUp();
    QCOMPARE(table->cellWidget(1, 1), combo);
    QCOMPARE(table->cellWidget(2, 1), chooser);
    // No event loop runs here, so deferred deletions are carried out by hand. Had the move
    // scheduled a widget for deletion, it would be gone before the reads below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(combo->currentText(), QStringLiteral("y"));
    QCOMPARE(chooser->currentIndex(), 2);
    QCOMPARE(content.count(), 0);
    // One change in each moved widget must give one signal each, which shows that their
    // connections survived the move.
    combo->setCurrentIndex(2);
    chooser->setCurrentIndex(1);
    QCOMPARE(content.count(), 2);
    // Replacing a cell's widget drops the old one after the event.
    QPointer<QComboBox> old(combo);
    table->setComboBox(1, 1, {"p"}, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The QPointer turns null when its object is destroyed, so this holds only once the replaced
    // combo box is really deleted. From here on the plain combo pointer must not be used.
    QVERIFY(!old);
    QVERIFY(!table->isCellPopupVisible(1));
}

void TstOptionTables::heights()
{
    QWidget window;
    TableWidget *table = makeTable(20, 2, &window);
    window.resize(400, 1200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int header = table->horizontalHeader()->height();
    QCOMPARE(table->rowHeight(0), 32);
    // The horizontal scroll bar adds to the height only while it is visible, which depends on the
    // style and the width.
    const int scroll =
        table->horizontalScrollBar()->isVisible() ? table->horizontalScrollBar()->height() : 0;
    // The table has twenty rows but the compact height allows for five: 5 * 32 = 160 pixels, plus
    // the header, the scroll bar if visible and 2 more.
    QCOMPARE(table->compactHeight(), header + 5 * 32 + scroll + 2);
    table->setRowCount(0);
    // An empty table still asks for the room of two rows, 64 pixels, besides the header and the
    // frame at top and bottom, and never for more than the screen offers.
    QCOMPARE(table->preferredHeight(),
             qMin(header + 2 * table->frameWidth() + 2 * 32, availableScreenHeight(table)));
    QCOMPARE(table->sizeHint().height(), table->preferredHeight());
    // A thousand rows of 32 would need 32000 pixels, so here the screen limit has to take effect.
    table->setRowCount(1000);
    QVERIFY(table->preferredHeight() <= availableScreenHeight(table));
}

void TstOptionTables::deleteKeysStayInTable()
{
    // A window shortcut on Delete (as the canvas's delete of items) never fires while a
    // table that takes the delete keys has the focus; the table deletes its rows instead.
    QMainWindow window;
    int canvasDeletes = 0;
    auto *action = new QAction(&window);
    action->setShortcut(QKeySequence::Delete);
    window.addAction(action);
    // The counter tells which side got the key: it rises only when the window's shortcut fires.
    connect(action, &QAction::triggered, [&canvasDeletes] { ++canvasDeletes; });
    auto *table = makeTable(3, 2);
    table->setDeleteKeysRemoveRows(true);
    // The window takes ownership of the table here, so the test does not delete it.
    window.setCentralWidget(table);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Row 2 chosen by its number.
    QHeaderView *numbers = table->verticalHeader();
    // The click goes to the header's viewport because section positions are in viewport
    // coordinates; 5 pixels below the top of section 1 lies inside that row's number.
    QTest::mouseClick(numbers->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(numbers->width() / 2, numbers->sectionViewportPosition(1) + 5));
    QCOMPARE(table->selectedRows(), QList<int>{1});
    QSignalSpy content(table, &TableWidget::contentChanged);
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(canvasDeletes, 0);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(content.count(), 1);
    // Without the flag the window's shortcut keeps the key.
    table->setDeleteKeysRemoveRows(false);
    // A row is selected again, so that the unchanged row count below comes from the flag and not
    // from an empty selection.
    table->selectRow(0);
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(canvasDeletes, 1);
    QCOMPARE(table->rowCount(), 2);
}

void TstOptionTables::cellComboIndexOutOfRange()
{
    std::unique_ptr<TableWidget> table(makeTable(1, 1));
    // An index past the end or below zero falls back to the first entry, while a valid index is
    // kept. Each call replaces the combo box of the same cell, so the returned pointer is used at
    // once.
    QCOMPARE(table->setComboBox(0, 0, {"a", "b"}, 7)->currentIndex(), 0);
    QCOMPARE(table->setComboBox(0, 0, {"a", "b"}, -1)->currentIndex(), 0);
    QCOMPARE(table->setComboBox(0, 0, {"a", "b"}, 1)->currentIndex(), 1);
    // The cell started with the item "A0"; setting a combo box leaves the cell without an item.
    QVERIFY(!table->item(0, 0));
}

void TstOptionTables::userInteractionFromSelfFilter()
{
    std::unique_ptr<TableWidget> table(makeTable(2, 2));
    installSelfEventFilter(table.get());
    QSignalSpy interaction(table.get(), &TableWidget::userInteraction);
    table->show();
    QVERIFY(QTest::qWaitForWindowExposed(table.get()));
    QTest::keyClick(table.get(), Qt::Key_Down);
    // The count is a lower bound, so further signals during the test do not fail it.
    QVERIFY(interaction.count() >= 2); // press and release
}

void TstOptionTables::columnsTablePaintsHintAndFrame()
{
    ColumnsTableWidget table;
    table.setColumnCount(2);
    table.resize(300, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QVERIFY(table.verticalHeader()->isHidden());
    QCOMPARE(table.editTriggers(), QAbstractItemView::AllEditTriggers);
    // The table has columns but no rows, the state in which the frame is drawn. The pixel read is
    // one in from the left edge at half height, so it lies on the frame and away from the middle
    // of the viewport.
    const QImage enabled = table.viewport()->grab().toImage();
    QCOMPARE(QColor(enabled.pixel(1, enabled.height() / 2)), QColor(0xfc, 0x33, 0x00));
    table.setEnabled(false);
    const QImage disabled = table.viewport()->grab().toImage();
    // Only the absence of the frame colour is required; what is painted there when disabled is
    // left open.
    QVERIFY(QColor(disabled.pixel(1, disabled.height() / 2)) != QColor(0xfc, 0x33, 0x00));
}

void TstOptionTables::columnsListCountAndFrame()
{
    MultipleColumnsWidget chooser;
    chooser.resize(300, 300);
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    // No columns: hint, no count, buttons off.
    QVERIFY(chooser.countLabel()->isHidden());
    QVERIFY(!chooser.selectAllButton()->isEnabled());
    QVERIFY(!chooser.unselectAllButton()->isEnabled());
    chooser.setColumns({"a", "b", "c", "d", "e"}, {"1", "2", "3", "4", "5"}, {});
    QCOMPARE(chooser.countLabel()->text(), QStringLiteral("0 of 5 columns selected"));
    QVERIFY(!chooser.countLabel()->isHidden());
    ColumnsListWidget *list = chooser.columnsList();
    // Grabs the list anew on each call, so it reports the present state. The pixel is near the
    // bottom left corner, one in from the left and one above the last line.
    auto frameShown = [list] {
        const QImage image = list->viewport()->grab().toImage();
        return QColor(image.pixel(1, image.height() - 2)) == QColor(0xfc, 0x33, 0x00);
    };
    // Columns are present but none is checked, and that is when the frame must show.
    QVERIFY(frameShown());
    chooser.setCheckedColumns({ColumnIndex(3)});
    QCOMPARE(chooser.countLabel()->text(), QStringLiteral("1 of 5 columns selected"));
    QVERIFY(!frameShown());
    QCOMPARE(chooser.checkedColumns(), QList<ColumnIndex>{ColumnIndex(3)});
    // A disabled list shows no frame even with nothing checked, so the state is set before the
    // last check mark is removed.
    list->setEnabled(false);
    chooser.setCheckedColumns({});
    QVERIFY(!frameShown());
}

void TstOptionTables::filterThenSelectAll()
{
    MultipleColumnsWidget chooser;
    // Column numbers count from 1 and column indexes from 0, so number 2 is index 1, "age". The
    // list of examples may be empty although there are five names.
    chooser.setColumns({"first NAME", "age", "Last name", "city", "name2"}, {}, {ColumnNumber(2)});
    QSignalSpy changed(&chooser, &MultipleColumnsWidget::checkedChanged);
    chooser.filterEdit()->setText(QStringLiteral(" NAME "));
    // Applies the typed filter at once instead of after the edit's delay.
    chooser.filterEdit()->flush();
    ColumnsListWidget *list = chooser.columnsList();
    QList<bool> hidden;
    for (int row = 0; row < list->count(); ++row)
        hidden << list->isRowHidden(row);
    // Case and the spaces around the filter text do not matter: " NAME " keeps "first NAME", "Last
    // name" and "name2" and hides rows 1 and 3.
    QCOMPARE(hidden, QList<bool>({false, true, false, true, false}));
    QCOMPARE(changed.count(), 0);
    // Selecting all acts on the visible rows only, so 0, 2 and 4 are added while the hidden "age"
    // keeps its check mark and the hidden "city" stays unchecked. Three changes give one signal.
    chooser.onSelectAll();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(chooser.checkedColumns(),
             QList<ColumnIndex>({ColumnIndex(0), ColumnIndex(1), ColumnIndex(2), ColumnIndex(4)}));
    // Hidden columns still count.
    QCOMPARE(chooser.countLabel()->text(), QStringLiteral("4 of 5 columns selected"));
    // Unselecting likewise spares hidden rows, so index 1 remains checked.
    chooser.onUnselectAll();
    QCOMPARE(chooser.checkedColumns(), QList<ColumnIndex>{ColumnIndex(1)});
    QCOMPARE(changed.count(), 2);
}

void TstOptionTables::clickAndSpaceToggleOnce()
{
    MultipleColumnsWidget chooser;
    chooser.setColumns({"a", "b", "c"}, {"", "", ""}, {});
    chooser.resize(300, 300);
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QSignalSpy changed(&chooser, &MultipleColumnsWidget::checkedChanged);
    ColumnsListWidget *list = chooser.columnsList();
    const QRect rect = list->visualItemRect(list->item(1));
    // Anywhere on the row, not only on the check box.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center() + QPoint(40, 0));
    QCOMPARE(chooser.checkedColumns(), QList<ColumnIndex>{ColumnIndex(1)});
    // A click handled twice would put the row back to unchecked and signal twice, so both the
    // state and the count are tested.
    QCOMPARE(changed.count(), 1);
    list->setFocus();
    // Space acts on the current row, so row 2 is made current first; row 1 must keep its check
    // mark.
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(chooser.checkedColumns(), QList<ColumnIndex>({ColumnIndex(1), ColumnIndex(2)}));
    QCOMPARE(changed.count(), 2);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(chooser.checkedColumns(), QList<ColumnIndex>{ColumnIndex(1)});
    QCOMPARE(changed.count(), 3);
}

void TstOptionTables::toggleColumnsLeavesOnChangedAlone()
{
    MultipleColumnsWidget chooser;
    chooser.setColumns({"a", "b", "c"}, {"", "", ""}, {ColumnNumber(1)});
    QSignalSpy changed(&chooser, &MultipleColumnsWidget::checkedChanged);
    // Index 0 starts checked, as column number 1. Toggling 0 and 2 clears the first and sets the
    // second, so only index 2 is left.
    chooser.toggleColumns({ColumnIndex(0), ColumnIndex(2)});
    QCOMPARE(chooser.checkedColumnIndexes(), QList<ColumnIndex>{ColumnIndex(2)});
    QCOMPARE(chooser.countLabel()->text(), QStringLiteral("1 of 3 columns selected"));
    // The label follows the toggle, yet checkedChanged stays silent; code that relies on that
    // signal does not hear of this call.
    QCOMPARE(changed.count(), 0);
}

void TstOptionTables::listHeights_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    // The height is the rows times 20 plus 2, but at least 50: three rows give 62, while one row
    // gives 22 and is raised to 50, as is an empty list.
    QTest::newRow("empty") << 0 << 50;
    QTest::newRow("3 rows of 20") << 3 << 62;
    QTest::newRow("1 row of 20") << 1 << 50;
}

void TstOptionTables::listHeights()
{
    QFETCH(int, rows);
    QFETCH(int, height);
    ReorderListWidget list;
    ColumnsListWidget columns;
    for (int i = 0; i < rows; ++i) {
        auto *item = new QListWidgetItem(QStringLiteral("c%1").arg(i));
        // A fixed size hint makes each row 20 pixels high whatever the font, so the expected
        // heights hold on every platform.
        item->setSizeHint(QSize(50, 20));
        list.addItem(item);
        auto *column = new QListWidgetItem(QStringLiteral("c%1").arg(i));
        column->setSizeHint(QSize(50, 20));
        columns.addItem(column);
    }
    QCOMPARE(list.sizeHint().height(), height);
    // The column list draws two lines per row; the same rule over its own row height.
    const int row = rows > 0 ? columns.sizeHintForRow(0) : 0;
    QCOMPARE(columns.sizeHint().height(), qMax(50, rows > 0 ? rows * row + 2 : 0));
}

void TstOptionTables::nodeColumnCombo()
{
    // Both items are declared before the combo box, so they are destroyed after it.
    StubItem three;
    three.setData({"a", "b", "c"}, {{"1", "2", "3"}});
    StubItem one;
    one.setData({"x"}, {{"9"}});
    NodeColumnComboBox combo;
    QCOMPARE(combo.count(), 1);
    QCOMPARE(combo.itemText(0), QStringLiteral("<None selected>"));
    QCOMPARE(combo.currentIndex(), 0);
    QSignalSpy changes(&combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
    combo.setNode(&three);
    // Three columns plus the none entry at index 0, which means that column "c" sits at index 3.
    QCOMPARE(combo.count(), 4);
    combo.setCurrentIndex(3);
    changes.clear();
    combo.setNode(&three);
    // Setting the same node fills the list again, and the chosen index must survive that.
    QCOMPARE(combo.currentIndex(), 3);
    // Past the new list: back to the none entry.
    combo.setNode(&one);
    // The new list has two entries, so the old index 3 no longer exists.
    QCOMPARE(combo.currentIndex(), 0);
    combo.setCurrentIndex(1);
    changes.clear();
    combo.setNode(nullptr);
    QCOMPARE(combo.count(), 1);
    QCOMPARE(combo.currentIndex(), 0);
    // Removing the node moves the index from 1 to 0 without a signal; the spy was cleared just
    // before, so it covers this call alone.
    QCOMPARE(changes.count(), 0);
}

void TstOptionTables::operatorPopupNamesInFull()
{
    QComboBox combo;
    for (int code = 0; code <= 21; ++code)
        combo.addItem(compareOperatorName(code, true));
    installOperatorComboBoxDelegate(&combo);
    QVERIFY(dynamic_cast<OperatorComboBoxDelegate *>(combo.itemDelegate()));
    const QRect bounds =
        QFontMetrics(combo.font()).boundingRect(compareOperatorName(13) + QStringLiteral("xx"));
    // The popup must be as wide as the full name for code 13 plus two letters of margin. In a
    // QRect the right edge is left + width - 1, so the sum here is simply the width.
    QCOMPARE(combo.view()->minimumWidth(), bounds.right() - bounds.left() + 1);
    QVERIFY(compareOperatorName(13).contains(QStringLiteral("Doesn't match regex")));
}

// The macro needs only the class declaration, so the slots defined below it run as well.
QTEST_MAIN(TstOptionTables)
// Tab moves through the cells and the focus follows into each cell's widget, where the column
// chooser takes Down, Up and Alt+Down as its column list would.
void TstOptionTables::cellWidgetHiddenWithTheFocusLeavesItWithTheTable_data()
{
    QTest::addColumn<bool>("refill");
    QTest::newRow("the cell's widget replaced") << false;
    QTest::newRow("the cells made anew") << true;
}

// The widget of a cell goes while it has the focus (the table is filled again after a run, or
// the cell gets a new widget): the focus stays with the table, which does not take it as a
// Tab: the current cell stays, and no other cell and nothing after the table gets the focus
// (where the keys typed next would land).
void TstOptionTables::cellWidgetHiddenWithTheFocusLeavesItWithTheTable()
{
    QFETCH(bool, refill);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto &table = *new TableWidget(&window);
    layout->addWidget(&table);
    auto *after = new QComboBox(&window);
    after->addItems({"All", "Selected"});
    layout->addWidget(after);
    // Going to zero rows first drops the old cell widgets, including one that has the focus, which
    // is what the refill case is after.
    const auto fill = [&table] {
        table.setRowCount(0);
        table.setColumnCount(2);
        table.setRowCount(3);
        for (int row = 0; row < 3; ++row) {
            // A label cell beside each row's combo box, as in the tables of columns.
            auto *label = new QTableWidgetItem(QStringLiteral("c%1").arg(row));
            // Leaving out the editable flag keeps these cells from opening an editor.
            label->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            table.setItem(row, 0, label);
            table.setComboBox(row, 1, {"Ascending", "Descending"}, 0);
        }
    };
    fill();
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    table.setFocus(Qt::TabFocusReason);
    // With the focus already on the table, changing the current cell passes it on to that cell's
    // combo box. The next check makes sure of this, as the test means nothing otherwise.
    table.setCurrentCell(1, 1);
    QCOMPARE(QApplication::focusWidget(), table.cellWidget(1, 1));

    if (refill)
        fill();
    else
        table.setComboBox(1, 1, {"Ascending", "Descending"}, 1);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&table));
    // A refill removes the row that was current, so the current cell is compared only when a
    // single widget was replaced.
    if (!refill)
        QCOMPARE(table.currentIndex(), table.model()->index(1, 1));
    QCOMPARE(after->currentIndex(), 0);
}

void TstOptionTables::keyboardReachesCellWidgets()
{
    QWidget window;
    // Created before the table, the line edit comes before it in the tab order, so Tab from here
    // enters the table.
    auto *before = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    auto &table = *new TableWidget(&window);
    layout->addWidget(&table);
    table.setColumnCount(2);
    table.setRowCount(2);
    // There is one name more than there are examples, because "(none)" has no example.
    const QStringList names{"(none)", "a", "b", "c"};
    const QStringList examples{"1", "2", "3"};
    SingleColumnFilteredWidget *first = table.setColumnChooser(0, 0, names, examples, 0);
    QComboBox *order = table.setComboBox(0, 1, {"Ascending", "Descending"}, 0);
    SingleColumnFilteredWidget *second = table.setColumnChooser(1, 0, names, examples, 0);
    table.setComboBox(1, 1, {"Ascending", "Descending"}, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The current cell is set before the line edit takes the focus, so that Tab enters at the
    // first chooser.
    table.setCurrentCell(0, 0);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY2(QApplication::focusWidget() == first->filterButton(),
             QApplication::focusWidget()->metaObject()->className());
    // Keys go to whichever widget has the focus at that moment, as with a real keyboard, so a
    // focus that strays shows up in the next check.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // Two steps down from "(none)" reach index 2, and one step up returns to 1, without opening
    // the popup.
    QCOMPARE(first->currentIndex(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(first->currentIndex(), 1);
    // Tab goes left to right: the chooser's column box beside its button, then the next cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(first->columnBox()));
    QCOMPARE(table.currentColumn(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(order));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Tab from the last column wraps to the first cell of the next row and lands on its filter
    // button.
    QCOMPARE(table.currentRow(), 1);
    QCOMPARE(QApplication::focusWidget(), second->filterButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    QVERIFY(second->isPopupVisible());
    // Closes the popup before the window that holds its chooser is destroyed.
    second->columnBox()->hidePopup();
}

#include "tst_optiontables.moc"
