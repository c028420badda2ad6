#pragma once

#include <QDialog>
#include <QTableWidgetItem>

class Dataset;
class GraphScene;
class QHBoxLayout;
class QLabel;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

// A table cell that sorts by its item type: 1 an int, 2 a double, 3 a list of ints (element
// by element; a list sorts before its own prefix), anything else its text (case-sensitive).
class SortableWidgetItem : public QTableWidgetItem
{
public:
    static constexpr int IntRole = Qt::UserRole + 1;
    static constexpr int DoubleRole = Qt::UserRole + 2;
    static constexpr int IdListRole = Qt::UserRole + 3;

    explicit SortableWidgetItem(int type);
    bool operator<(const QTableWidgetItem &other) const override;
};

// The item summary: every item of the canvas in one sortable table whose column order,
// widths and sort are remembered. Hovering a row highlights its item, a double click selects
// it and closes the window; the table exports to CSV or copies to the clipboard.
class NodeSummaryDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 16;

    // `scene` (not owned) must outlive the dialog.
    NodeSummaryDialog(QWidget *parent, GraphScene *scene);
    // Clears the highlight and stores the layout.
    ~NodeSummaryDialog() override;

    // Fills the table (at construction).
    void populate();
    void setRowHighlighted(QTableWidgetItem *item, bool on);
    // The table as the user sees it: visual column order, current row order.
    Dataset tableToDataset() const;
    // Writes the table to the CSV file; false with a message when it could not be written.
    bool exportTo(const QString &path, QString *error) const;
    static QString columnName(int column);

    QTableWidget *tableWidget() const { return m_tableWidget; }
    QLabel *countsLabel() const { return m_label; }

    // Receives the export's messages instead of a message box (tests); null restores it.
    static void setMessageHandler(void (*handler)(const QString &text));

public slots:
    void onClickedClipboard();
    void onClickedExport();
    void onItemEntered(QTableWidgetItem *item);
    void onItemDoubleClicked(QTableWidgetItem *item);
    void onShowTip();

protected:
    void showEvent(QShowEvent *event) override;

private:
    class Node *nodeOfRow(QTableWidgetItem *item) const;

    QVBoxLayout *verticalLayout;
    QHBoxLayout *horizontalLayout;
    QToolButton *m_exportButton;
    QToolButton *m_clipboardButton;
    QTableWidget *m_tableWidget;
    QLabel *m_label;
    GraphScene *scene;
    QTableWidgetItem *hoveredItem = nullptr;
};
