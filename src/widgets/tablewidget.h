#pragma once

// The table base of option tables and dialog tables: whole-row selection queries, a height
// that shows the header and every row, and optional row deletion by Backspace and Delete.

#include "widgets/tablewidgetwithborders.h"

#include <QList>

class TableWidget : public TableWidgetWithBorders
{
    Q_OBJECT

public:
    explicit TableWidget(QWidget *parent = nullptr);

    // Indexes of the rows whose every cell is selected, ascending.
    QList<int> selectedRows() const;
    // The height that shows the header and all rows without a scroll bar.
    int preferredHeight() const;
    // Whether Backspace and Delete remove the wholly selected rows (on by default).
    void setDeleteKeysRemoveRows(bool on) { m_deleteKeysRemoveRows = on; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_deleteKeysRemoveRows = true;
};
