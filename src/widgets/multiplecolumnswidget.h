#pragma once

// The choosers of several columns of an upstream dataset.
//
// ColumnsListWidget: one row per column, in column order, so that an item's row is the
// column's ColumnIndex (its ColumnNumber is row + 1). Each item shows the name with the
// column's examples below it and a check box; a click anywhere on the row or Space toggles
// it (Qt's own check handling is off: the items are not user-checkable). While nothing is
// checked the enabled list carries a thin red frame.
//
// MultipleColumnsWidget: select all, unselect all, the wand (hidden unless a subclass shows
// it) and a delayed filter above the list, and "%1 of %2 columns selected" below it. Every
// path that changes check marks ends in one call of the virtual onChanged(), so a subclass
// writes its option once per user action; loading, filtering and toggleColumns() do not call
// it. Select all and unselect all touch only the rows the filter shows.
//
// NodeColumnComboBox: "<None selected>" followed by the columns of an item.

#include "data/indexes.h"
#include "widgets/columncombobox.h"

#include <QList>
#include <QListWidget>
#include <QStringList>
#include <QWidget>

class DelayedFilterEdit;
class Node;
class QLabel;
class QToolButton;

class ColumnsListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit ColumnsListWidget(QWidget *parent = nullptr);

    // Appends one item per name (callers clear the list first); checked holds 1-based
    // numbers. Sets a minimum height of up to three rows.
    void setColumns(const QStringList &names, const QStringList &examples,
                    const QList<ColumnNumber> &checked);
    // The columns whose items are checked, in row order.
    QList<ColumnIndex> checkedColumns() const;
    int checkedCount() const;
    // Checks exactly the given columns.
    void setChecked(const QList<ColumnIndex> &columns);
    // Flips an item: checked becomes unchecked, anything else checked.
    static void toggleItem(QListWidgetItem *item);

    // Rows of the items times the height of row 0, plus the scroll bar and 2; at least 50,
    // at most the screen's available height (also the reorder list's rule).
    QSize sizeHint() const override;

signals:
    void itemToggled(QListWidgetItem *item);

public slots:
    void onScrollChanged();
    void onItemClicked(QListWidgetItem *listItem);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

class MultipleColumnsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MultipleColumnsWidget(QWidget *parent = nullptr);

    void setColumns(const QStringList &names, const QStringList &examples,
                    const QList<ColumnNumber> &checked);
    QList<ColumnIndex> checkedColumns() const;
    // The checked columns in row order (used by the wand dialog).
    QList<ColumnIndex> checkedColumnIndexes() const;
    // Checks exactly the given columns, then onChanged().
    void setCheckedColumns(const QList<ColumnIndex> &columns);
    // Flips each given column and updates the count label; does not call onChanged().
    void toggleColumns(const QList<ColumnIndex> &columns);
    ColumnsListWidget *columnsList() const { return m_list; }
    void updateCountLabel();
    void updateTheme();

    QToolButton *selectAllButton() const { return m_selectAllButton; }
    QToolButton *unselectAllButton() const { return m_unselectAllButton; }
    QToolButton *wandButton() const { return m_wandButton; }
    DelayedFilterEdit *filterEdit() const { return m_filterEdit; }
    QLabel *countLabel() const { return m_countLabel; }

signals:
    void checkedChanged();

public slots:
    // Updates the count label and emits checkedChanged(); subclasses write their option.
    virtual void onChanged();
    void onItemClicked(QListWidgetItem *listItem);
    void onSelectAll();
    void onUnselectAll();
    void onFilterChanged();
    void onShowTip();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setVisibleItems(Qt::CheckState state);

    QToolButton *m_selectAllButton = nullptr;
    QToolButton *m_unselectAllButton = nullptr;
    QToolButton *m_wandButton = nullptr;
    DelayedFilterEdit *m_filterEdit = nullptr;
    ColumnsListWidget *m_list = nullptr;
    QLabel *m_countLabel = nullptr;
};

class NodeColumnComboBox : public ColumnComboBox
{
public:
    explicit NodeColumnComboBox(QWidget *parent = nullptr);

    // Refills with "<None selected>" and the item's columns (none for null); the current
    // position stays when it lies within both the old and the new list, else item 0 becomes
    // current. Emits no currentIndexChanged.
    void setNode(Node *node);
};
