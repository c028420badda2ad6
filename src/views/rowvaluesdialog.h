#pragma once

#include <QDialog>

class DataTableModel;
class QSpinBox;
class QToolButton;
class ValuesTableWidget;

// Modal viewer of one row as a table of column names and values, read live from the model,
// with a row number box and first, previous, next and last buttons.
class RowValuesDialog : public QDialog
{
    Q_OBJECT

public:
    // `model` is not owned and must outlive the dialog; `row` is 0-based.
    RowValuesDialog(QWidget *parent, DataTableModel *model, int row);

    QSpinBox *rowSpinBox() const { return m_rowSpinBox; }
    ValuesTableWidget *tableWidget() const { return m_tableWidget; }

public slots:
    void onRowChanged(int row);
    void onFirstClicked();
    void onUpClicked();
    void onDownClicked();
    void onLastClicked();

private:
    void fill();
    void updateButtons();

    DataTableModel *m_model;
    QSpinBox *m_rowSpinBox = nullptr;
    QToolButton *m_firstToolButton = nullptr;
    QToolButton *m_upToolButton = nullptr;
    QToolButton *m_downToolButton = nullptr;
    QToolButton *m_lastToolButton = nullptr;
    ValuesTableWidget *m_tableWidget = nullptr;
};
