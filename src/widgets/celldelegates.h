#pragma once

#include <QIcon>
#include <QStringList>
#include <QStyledItemDelegate>

class QLineEdit;
class QTableWidgetItem;

// Cell editors made on demand, for option tables that may hold thousands of rows. Each cell
// is a plain item that the delegate draws like the control it stands for (a combo box or a
// line edit); a click, a key or a current-cell change opens a real editor for that one cell.
// The editor commits every user change to its item at once (one itemChanged() of the table
// per choice or keystroke) and goes away when the focus leaves it.
//
// Opened by a click, the editor takes the click over: a combo box opens its list, a button is
// clicked and a line edit puts its cursor there, so that a cell reacts to one click as its
// widget would. Opened otherwise (keys, code), a line edit starts with its text selected.

// The chosen index of a pick-list cell (the item's text is the list entry).
constexpr int CellChoiceRole = Qt::UserRole;

// Passes the mouse click that opened `editor` on to the combo box, button or line edit under
// the cursor, once the editor is placed. Does nothing when no mouse button is down.
void forwardOpeningClick(QWidget *editor);

// Draws the background of a cell drawn as controls: the row's colour, without the selection
// (which would frame the controls like a current cell).
void paintControlCellPanel(QPainter *painter, const QStyleOptionViewItem &option);

// Draws a cell as a closed combo box showing `text` (with `icon` before it when not null), on
// paintControlCellPanel's background; focused only as the current cell of a focused table.
void paintComboCell(QPainter *painter, const QStyleOptionViewItem &option, const QString &text,
                    const QIcon &icon = QIcon());

// The default delegate of the editable tables: a cell that holds a widget (a column chooser, a
// path) is drawn as a control cell (paintControlCellPanel: the row's selection does not frame
// it; the current cell of the table with the focus is framed); other cells as usual.
class WidgetCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

// Cells that pick one entry of a fixed list. The editor is a combo box over the list; with
// `operatorNames` its open list names comparison operators in full (the list is the operator
// symbols in code order).
class ComboCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ComboCellDelegate(QObject *parent, const QStringList &items, const QString &toolTip,
                      bool operatorNames = false);

    // A new item showing entry `index` (entry 0 when out of range).
    QTableWidgetItem *newItem(int index) const;
    // The index an item holds; 0 for none.
    static int choice(const QTableWidgetItem *item);
    const QStringList &items() const { return m_items; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Wide enough for the longest entry in a combo box, as the column's contents size.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    QStringList m_items;
    QString m_toolTip;
    bool m_operatorNames;
    mutable QFont m_measuredFont;
    mutable int m_widestText = -1;
};

// Cells holding a text. The editor is a LineEditWithInsertControlChars (or what
// newLineEdit() makes); each edit is committed as the user types. A cell whose item is not
// enabled is drawn disabled and opens no editor.
class TextCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TextCellDelegate(QObject *parent, const QString &toolTip);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    virtual QLineEdit *newLineEdit(QWidget *parent) const;

private:
    // Hands the editor's text to the view, or, when the view refuses it because it is still
    // committing the key before, to the model directly: the cell holds every key typed.
    void commitTyped(QLineEdit *edit);

    QString m_toolTip;
    // Set by setModelData: the view took the commit asked for.
    mutable bool m_committed = false;
};
