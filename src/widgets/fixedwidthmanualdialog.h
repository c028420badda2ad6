#pragma once

// Edits the manual column widths of a fixed-width input in a table (width, start and end of
// each column) over a preview of the sample lines with the boundaries drawn in.

#include <QDialog>
#include <QList>
#include <QStringList>

class FixedWidthPreviewWidget;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTableWidget;

class FixedWidthManualDialog : public QDialog
{
    Q_OBJECT

public:
    FixedWidthManualDialog(QWidget *parent, const QList<int> &widths, const QStringList &lines);
    ~FixedWidthManualDialog() override;

    // The width of every row, top to bottom.
    QList<int> widths() const;
    // Rows whose whole width is selected, sorted.
    QList<int> selectedRows() const;
    // Selects the rows first..last (whole rows), clearing any other selection.
    void selectRows(int first, int last);

    QTableWidget *tableWidget() const { return m_tableWidget; }
    FixedWidthPreviewWidget *previewWidget() const { return m_previewWidget; }
    QLabel *columnsCountLabel() const { return m_columnsCountLabel; }
    QPushButton *mergeButton() const { return m_mergeButton; }
    QPushButton *splitButton() const { return m_splitButton; }
    QPushButton *insertLeftButton() const { return m_insertLeftButton; }
    QPushButton *insertRightButton() const { return m_insertRightButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }

public slots:
    void onColWidthChange();
    void onMergeClicked();
    void onSplitClicked();
    void onInsertLeftClicked();
    void onInsertRightClicked();
    void onDeleteClicked();
    void onSelectionChanged();
    void onEnableButtons();
    void onPreviewColClicked(int col, bool shift);
    void onHelpRequested();

private:
    void setWidths(const QList<int> &widths);

    QTableWidget *m_tableWidget = nullptr;
    QLabel *m_columnsCountLabel = nullptr;
    FixedWidthPreviewWidget *m_previewWidget = nullptr;
    QDialogButtonBox *m_actionsButtonBox = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QPushButton *m_mergeButton = nullptr;
    QPushButton *m_splitButton = nullptr;
    QPushButton *m_insertLeftButton = nullptr;
    QPushButton *m_insertRightButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
};
