#pragma once

// The base of every editable option table and of the dialog tables that edit a list of
// records: whole-row selection with fixed 32-pixel rows, queries and moves of the wholly
// selected rows, cells holding a combo box or a column chooser, the two signals an owner
// listens to, and the height rules by which the owner sizes the table.
//
// A row counts as selected only when a selected range covers it from the first to the last
// column; a selection inside some columns of a row does not count.
//
// Owners:
// - connect contentChanged() to their write (a cell combo or chooser changed its choice; the
//   owner emits it on its own edits too) and userInteraction() to the editor's own
//   userInteraction() after installSelfEventFilter(table), so that pending processing waits
//   while the user works in the table;
// - set deleteKeys (constructor or setDeleteKeysRemoveRows) when Backspace and Delete are to
//   remove the selected rows: the table then takes these keys before any window shortcut (the
//   canvas's delete of items never sees them while the table has the focus) and removes the
//   selected rows through onDel(), which emits contentChanged() once; with setInsertAddsRow,
//   Insert adds a row through the subclass's onAdd();
// - a table with a clipboard form implements copyText() and pasteText(); the command buttons
//   of its editor call onCopy() and onPaste(), which move the text to and from the system
//   clipboard.

#include "widgets/tablewidgetwithborders.h"
#include "widgets/widgetutils.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class ColumnsTableWidget;
class QComboBox;
class QLineEdit;
class SingleColumnFilteredWidget;

class TableWidget : public TableWidgetWithBorders
{
    Q_OBJECT

public:
    using TableWidgetWithBorders::edit;

    explicit TableWidget(QWidget *parent = nullptr, bool deleteKeys = false);
    // Cuts the application's focus changes (and its cells' signals) first: they come while the
    // cells are deleted, after the table is no longer whole.
    ~TableWidget() override;

    // The fully selected rows, ascending, each once.
    QList<int> selectedRows() const;
    int selectedRowCount() const { return selectedRows().size(); }
    bool isRowSelected(int row) const { return selectedRows().contains(row); }
    // 0 .. rowCount() - 1.
    QList<int> allRows() const;
    // rowCount() - 1; -1 for an empty table.
    int lastRow() const { return rowCount() - 1; }

    // Some row is selected and row 0 is not (subclasses may restrict further).
    virtual bool canMoveUp() const;
    // Some row is selected and the last row is not.
    virtual bool canMoveDown() const;
    // Header (when shown) + every row + horizontal scroll bar (when shown) + frame; at least
    // header + frame + two default rows; at most the available height of the screen.
    virtual int preferredHeight() const;
    // Header (always counted) + the first rows, at most 5, + scroll bar (when shown) + 2.
    virtual int compactHeight() const;
    QSize sizeHint() const override;

    // Removes the selected rows bottom-up, then selects the row at the old current row
    // (clamped to the last row) and makes it current in the same column.
    void deleteSelectedRows();
    // Removes every row, the last first.
    void removeAllRows();
    // Move the selected rows by one (a block of adjacent rows moves as a whole) and select
    // them again. Call only while canMoveUp() / canMoveDown().
    void moveSelectedRowsUp();
    void moveSelectedRowsDown();
    // Moves one row's items and cell widgets up by one, signals blocked; row >= 1.
    void moveRowUp(int row);
    // Makes the current index invalid while keeping the selected ranges.
    void resetCurrentIndex();

    // Puts a combo box of `items` into the cell (replacing what it held) with `index` current
    // when it is valid, else the first item; its changes emit contentChanged().
    QComboBox *setComboBox(int row, int column, const QStringList &items, int index);
    // Puts `combo` (filled by the caller) into the cell. Every change of its current index
    // emits contentChanged(), whatever made it: the owner's write reads the value from the
    // combo then, and keeps no state of its own that a later connection would set.
    void setCellCombo(int row, int column, QComboBox *combo);
    // Puts a compact column chooser into the cell, filled with setColumns(names, examples,
    // index); its changes emit contentChanged().
    SingleColumnFilteredWidget *setColumnChooser(int row, int column, const QStringList &names,
                                                 const QStringList &examples, int index);
    // Some row's cell in `column` is a combo box or column chooser whose list is open.
    bool isCellPopupVisible(int column) const;
    // Sets the icons of every column chooser in a cell again (after a theme change).
    void updateIcons();
    // Gives the keyboard focus back to the cell (row, column) after it was taken away (a run
    // locks the window), as the user left it: into the cell's own widget, or into a cell
    // editor opened again there, with the text cursor and selection at `place`; never with
    // the text selected as a cell entered by Tab would be. The table itself takes the focus
    // when the cell is gone or has nothing to edit. False when the table cannot take it.
    bool restoreCellFocus(int row, int column, const TextCursorPlace &place);

    // Whether Backspace and Delete pressed now act on the table's rows: the table itself has
    // the focus (not a cell's widget or editor), whole rows are selected and the user is not
    // in a cell: no current cell, or a current cell that takes no keys (a label). A cell the
    // keyboard or a click made current (shown in its frame, its row selected along with it)
    // keeps these keys for its text. The one decision every table with deleteKeys makes.
    bool deleteKeysActOnRows() const;
    // Whether the selected rows may be removed (some row is selected; subclasses restrict).
    virtual bool canDelete() const { return selectedRowCount() > 0; }

    bool deleteKeys() const { return m_deleteKeys; }
    void setDeleteKeysRemoveRows(bool on) { m_deleteKeys = on; }
    // Whether Insert adds a row through onAdd() (the option tables of terms and levels).
    void setInsertAddsRow(bool on) { m_insertAddsRow = on; }

    // The table's content in its clipboard form; empty here (a table without one).
    virtual QString copyText() const { return QString(); }
    // Takes clipboard text into the table; true when anything was pasted, and then
    // contentChanged() was emitted once. Nothing is pasted here.
    virtual bool pasteText(const QString &) { return false; }

signals:
    void contentChanged();
    void userInteraction();

public slots:
    // The shared row delete of the option tables: the selected rows are removed with the
    // table's signals blocked, the geometry is updated and contentChanged() is emitted once.
    // Subclasses with rows that belong together (an If clause) remove them their own way.
    virtual void onDel();
    // The other editing commands of the option tables, each emitting contentChanged() once:
    // the selected rows up or down by one (only while they can move), every row removed, and
    // a new row (a subclass's own; nothing here).
    void onUp();
    void onDown();
    void onClear();
    virtual void onAdd() {}
    // The clipboard commands: copyText() onto the system clipboard as plain text, and the
    // clipboard's text (its "text/csv" before its plain text) into pasteText().
    void onCopy();
    void onPaste();

protected:
    // For subclasses' paintEvent, after TableWidget::paintEvent: an empty table shows `text`
    // and, while enabled and `frame` is set, the red frame of unfinished input.
    void paintEmptyPrompt(const QString &text, bool frame);
    // The clipboard form the option tables share: one line per row, lines joined by CR LF,
    // cells separated by commas and quoted as needed.
    static QString delimitedClipboardText(const QList<QStringList> &rows);
    // The rows of such text (also with LF or CR line ends), all-empty lines left out, each
    // padded with empty cells to the widest.
    static QList<QStringList> delimitedClipboardRows(const QString &text);
    // Return and Enter typed in a cell's editor or widget end there (the editor commits its
    // cell): they never reach a dialog's default button. Delete and Backspace typed there are
    // that widget's keys, never the removal of its row.
    bool event(QEvent *event) override;
    // The cells' widgets: a click that gives a cell's line edit the focus chooses its whole
    // text, as a cell editor opened by a click or Tab has it (so Backspace and Delete empty
    // the cell however it was reached).
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Backspace and Delete remove the selected rows (canDelete(), onDel()) only while
    // deleteKeysActOnRows(); in a cell they are the cell's keys. In a framed cell (current,
    // the table holding the focus) of any table they empty the cell's text: its editor opens
    // with them, or its line edit takes them with its whole text chosen.
    void keyPressEvent(QKeyEvent *event) override;
    // Ctrl+A chooses every row: no cell stays current, so Delete removes them.
    void selectAll() override;
    // No cell editor opens for the cell that choosing rows by their numbers makes current.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    // Tab and the arrow keys move the current cell; the keyboard focus follows it into a
    // cell's own widget (a combo box, a column chooser) and back to the table.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // Tabbed into, the table hands the focus on to the current cell's widget.
    void focusInEvent(QFocusEvent *event) override;
    // Tab and Shift+Tab move between cells inside the table and leave it at its ends (after
    // the last cell, before the first), from the table and from a cell's own widget alike;
    // Ctrl+Tab and Ctrl+Shift+Tab leave it from any cell. A cell of several controls (a
    // column chooser's filter button and box) is passed through control by control, and the
    // move goes on from the cell that holds the focus. A cell's widget that is hidden with the
    // focus (the cells filled again, a widget replaced) leaves the focus with the table, its
    // current cell unmoved: Qt's passing on of the focus is no Tab.
    bool focusNextPrevChild(bool next) override;
    // Tab and Shift+Tab (MoveNext, MovePrevious) go to the next cell, left to right and row by
    // row, where the user can type or choose: label cells and disabled cells are passed over.
    // Where there is none the current cell is given back.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // A widget put into a cell (at any time: tables are filled again after every run) takes
    // its place in the window's focus chain right after the table, so that Tab from the
    // widgets around the table never lands inside it out of order; Shift+Tab from the widget
    // after the table, which the chain takes to a cell widget, is turned to the cell Shift+Tab
    // enters at (eventFilter).
    bool viewportEvent(QEvent *event) override;
    // An open cell editor that Tab closes at the table's ends hands the focus on out of the
    // table instead of opening the first or last cell again.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

    // The widget of the cell that takes the keyboard focus (through its focus proxy); null
    // for a cell without one.
    QWidget *cellFocusTarget(int row, int column) const;
    // The control of the cell that Tab (first) or Shift+Tab (the last control of a cell of
    // several, as a column chooser's box) lands on; null for a cell without one.
    QWidget *cellEntryControl(const QModelIndex &cell, bool first) const;
    // A row just added: its first cell the keyboard can change becomes current and takes the
    // focus where the user types or chooses (a column chooser's box, not its filter button).
    void focusNewRow(int row);
    // Whether the cell takes keys: a widget that takes the focus, or an enabled item that is
    // editable (by some trigger) or checkable. Label cells do not.
    bool isKeyboardCell(const QModelIndex &cell) const;

private:
    // Every focus change of the application (ApplicationFocus): the widgets are null when
    // gone, and read only through the guards.
    void onFocusChanged(const QPointer<QWidget> &oldFocus, const QPointer<QWidget> &newFocus);
    // The cell Tab (first) or Shift+Tab enters a table without current cell at.
    QModelIndex keyboardEntryCell(bool first) const;
    // Whether Tab (next) or Shift+Tab would go past the table's last or first cell.
    bool tabLeavesTable(bool next) const;
    // Gives the focus to the next (or previous) widget of the window's focus chain outside
    // the table.
    void leaveTable(bool next);
    // The cell whose widget or editor holds `widget`; invalid when none does.
    QModelIndex cellHolding(QWidget *widget) const;
    // The next (or previous) control that takes Tab inside the same cell as `focus`; null when
    // `focus` is the cell's last (or first) one.
    QWidget *nextControlInCell(QWidget *focus, bool next) const;
    // The next (or previous) keyboard cell after `from` in reading order, wrapping around at
    // the table's ends; a spanned cell counts once. Invalid when there is none.
    QModelIndex keyboardNeighbour(const QModelIndex &from, bool next) const;
    // Rows chosen by their numbers (a click or a drag on the row header): the cell that the
    // choice made current (and the editor it opened) is let go, the table keeps the focus.
    void onRowsChosenByHeader();
    // Gives a delete key to the current cell: into its widget (a line edit with its whole text
    // chosen), or into its editor opened by the key.
    void sendKeyToCurrentCell(QKeyEvent *event);
    // Takes and deletes (later, for a widget) what the cell holds.
    void clearCell(int row, int column);
    void reselectRows(const QList<int> &rows);

    // Opens the editor of the current cell, an item cell whose editor is made on demand, when
    // the keyboard entered the table at it without moving there.
    void openEntryEditor();
    // Enters the table backwards from the widget after it at `cell` (the current cell, else
    // the last keyboard cell), at its last control.
    void enterBackwards(const QModelIndex &cell);

    bool m_deleteKeys = false;
    // Set while a press or drag on the row header chooses rows.
    bool m_choosingRows = false;
    // Set while a key is given to the current cell.
    bool m_sendingToCell = false;
    bool m_insertAddsRow = false;
    // Set while Shift+Tab moves the current cell: the new cell is entered at its last control.
    bool m_tabbingBack = false;
    // Set while the table itself moves the focus (Tab inside it, entering it).
    bool m_placingFocus = false;
    // A cell's line edit that a click has just given the focus to: the click's release chooses
    // its whole text.
    QPointer<QLineEdit> m_lineEnteredByClick;
};

// The table of option tables whose rows are the columns of a dataset: cells are edited by any
// trigger, the row numbers are hidden and an empty table shows "No columns" and, while
// enabled, a red frame.
class ColumnsTableWidget : public TableWidget
{
    Q_OBJECT

public:
    explicit ColumnsTableWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
