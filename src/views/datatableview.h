#pragma once

#include <QHash>
#include <QSet>
#include <QTableView>

class Dataset;
class DataTableModel;
class Node;

// Read-only table widget of one dataset: status texts in place of the table, fitted column
// widths that keep the user's, the scroll position kept across a rerun, tool tips only for
// cut-off cells, the change message of the current cell, the selection summary, the row and
// column filter, change and highlight navigation, keys, menus and copying. A dataset must be
// given with setDataset before the view is shown; the view owns its model.
class DataTableView : public QTableView
{
    Q_OBJECT

public:
    DataTableView(QWidget *parent, bool offerFilterActions);
    ~DataTableView() override;

    // Shows a dataset through a new model; `node` and `inputDataset` may be null.
    void setDataset(const Dataset *dataset, Node *node, const Dataset *inputDataset);
    // Lets go of the datasets and the item shown (they are about to be deleted) and shows an
    // empty table: nothing the view does afterwards reads them.
    void releaseDataset();
    // After the dataset or the item's state changed; keeps the scroll position across a rerun.
    void refresh();
    // Fits the column widths to the header and sampled cells, keeping the user's widths.
    void resizeColumns();
    DataTableModel *dataTableModel() const { return m_model; }
    void setNoDataText(const QString &text) { m_noDataText = text; }
    QString noDataText() const { return m_noDataText; }
    void setShowChanges(bool on);
    void setShowVerifyFails(bool on);
    void setShowWhitespace(bool on);
    QColor changedDataColor() const;
    void setChangedDataColor(const QColor &color);
    QColor verifyFailErrorColor() const;
    QColor verifyFailWarningColor() const;
    QColor verifyFailInfoColor() const;
    void setVerifyFailErrorColor(const QColor &color);
    void setVerifyFailWarningColor(const QColor &color);
    void setVerifyFailInfoColor(const QColor &color);
    void setHighlightedRows(const QSet<int> &rows, const QColor &foreground,
                            const QColor &background);
    // Sets the row height again from the current font and padding.
    void updateRowHeight();
    // "Selected: 3 Empty: 1 …" for the selected cells; empty when nothing applies.
    QString selectionSummary() const;
    // Mode 0 column names, 1 row values, 2 column values; an empty text clears the filter.
    void applyFilter(const QString &text, int mode);
    void clearFilter();
    bool rowsFiltered() const { return m_rowsFiltered; }
    // The rows (row filter) or columns (column filters) the last filter kept; -1 without one.
    int filterMatches() const { return m_filterMatches; }
    bool columnsFiltered() const { return m_columnsFiltered; }
    void selectNextChange();
    void selectPreviousChange();
    void selectNextHighlightedRow();
    void selectPreviousHighlightedRow();
    // The first column not hidden; 0 when all are hidden.
    int firstVisibleColumn() const;
    // Copies the selected block (hidden rows and columns left out) to the clipboard in the
    // "copy_data_as" format, with or without the header line and the rows; asks first from
    // 1,000,000 cells on.
    void copySelected(bool withHeader, bool withRows);
    // The text painted over the viewport in place of the table ("Awaiting update", "No rows",
    // the too-large text...), or empty when the table is shown.
    QString placeholderText() const;

    // The single-value dialog of the current cell; nothing without one.
    void showValue();
    // The row values dialog of the 0-based row; nothing outside the rows.
    void showRowValues(int row);
    // The column values dialog of the 0-based column; nothing outside the columns.
    void showColumnValues(int column);

signals:
    void changeMessage(const QString &message);
    void selectedDataCellsChanged();
    void filterRowColContains(const QString &text, bool rows);

public slots:
    void onVerticalHeaderDoubleClicked(int row) { showRowValues(row); }
    void onShowRowData();
    void onHorizontalHeaderDoubleClicked(int column) { showColumnValues(column); }
    void onShowColData();
    void onShowValue() { showValue(); }
    void onHorizontalHeaderRightClicked(const QPoint &pos);
    void onVerticalHeaderRightClicked(const QPoint &pos);
    void onCopySelectedWithHeader() { copySelected(true, true); }
    void onCopySelectedWithoutHeader() { copySelected(false, true); }
    void onCopySelectedHeaderOnly() { copySelected(true, false); }
    void onFilterRowContains();
    void onFilterColContains();
    void onHeaderSectionResized(int logicalIndex, int oldSize, int newSize);
    void onDoubleClicked(const QModelIndex &index);
    void onDrilldown();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QSize sizeHint() const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    // The one selected cell's index, or invalid unless exactly one cell is selected.
    QModelIndex singleSelectedCell() const;
    void addCopyActions(class QMenu *menu, bool headerOnly);

    int m_clickedRow = -1;
    int m_clickedColumn = -1;
    DataTableModel *m_model = nullptr;
    QHash<int, int> m_userColumnWidths;
    bool m_resizePending = false;
    bool m_offerFilterActions;
    bool m_columnsFiltered = false;
    bool m_rowsFiltered = false;
    int m_filterMatches = -1;
    QString m_noDataText;
    int m_savedHorizontalScroll = 0;
    int m_savedVerticalScroll = 0;
    bool m_scrollRestoreArmed = true;
};
