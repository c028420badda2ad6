#pragma once

#include "data/columnref.h"
#include "editors/parameterwidget.h"

#include <QList>
#include <QWidget>

class QToolButton;
class ReorderListWidget;

// Editor of a column order option: the source's columns in the stored order (columns the
// order does not name follow in dataset order; stored columns the source lacks are left out,
// but for those the option's text keeps, shown where the order puts them: keptColumnRows),
// reordered by drag and drop or by first, up, down, last, sort by name and Reset (back to
// the order the editor started with). Each move is one write. Reset is enabled while the
// list differs from what the starting order shows over the present columns, never while the
// list is empty. While the source is unfinished or the option still holds document text the
// list and its buttons are disabled: a write then would drop the columns it cannot show. While
// the option holds document text the list shows the stored order, by the source's names or
// as "column N (unknown)".
class ReorderColumnsParameterWidget : public QWidget,
                                      public ParameterEditor<ReorderColumnsParameterWidget>
{
    Q_OBJECT

public:
    ReorderColumnsParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    // A mouse button is held (a drag may be in progress).
    bool interactionInProgress() const override;
    void updateTheme() override;
    // The references of the listed columns, in list order.
    QVariant value() const override;

    ReorderListWidget *list() const { return m_list; }
    QToolButton *moveTopButton() const { return m_moveTopButton; }
    QToolButton *moveUpButton() const { return m_moveUpButton; }
    QToolButton *moveDownButton() const { return m_moveDownButton; }
    QToolButton *moveBottomButton() const { return m_moveBottomButton; }
    QToolButton *sortAscendingButton() const { return m_sortAscendingButton; }
    QToolButton *sortDescendingButton() const { return m_sortDescendingButton; }
    QToolButton *resetButton() const { return m_resetButton; }
    QList<int> selectedRows() const;

public slots:
    void onChanged();
    void onMoveTop();
    void onMoveUp();
    void onMoveDown();
    void onMoveBottom();
    void onSortAscending();
    void onSortDescending();
    void onReset();
    void onUpdateButtonStatus();

private:
    void fillList(const QVariant &order);
    // The list Reset would show: the starting order over the source's present columns.
    QList<ColumnRef> startingOrder() const;
    // Reselects the rows, updates the buttons and writes the option.
    void finishMove(const QList<int> &rows);
    void reselect(const QList<int> &rows);
    void write();

    QToolButton *m_moveTopButton = nullptr;
    QToolButton *m_moveUpButton = nullptr;
    QToolButton *m_moveDownButton = nullptr;
    QToolButton *m_moveBottomButton = nullptr;
    QToolButton *m_sortAscendingButton = nullptr;
    QToolButton *m_sortDescendingButton = nullptr;
    QToolButton *m_resetButton = nullptr;
    ReorderListWidget *m_list = nullptr;
    QVariant m_initialOrder;
    // The order Reset returns to is taken at the first load that could show the columns, so
    // that a document text resolved after the editor was built is the starting order.
    bool m_initialOrderTaken = false;
    bool m_editable = false;
};
