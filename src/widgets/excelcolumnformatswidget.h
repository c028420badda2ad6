#pragma once

// The editors of an output's Excel cell formats: the mode chooser of the panel (Automatic,
// General, Manual with its "…" button) and the dialog that sets a format per column.

#include "widgets/columnchoiceswidgets.h"

#include <memory>

namespace Ui
{
class ExcelColumnFormatsDialog;
}

// The ExcelFormatsMode chooser; the "…" button shows for Manual only.
class ExcelColumnFormatsWidget : public ColumnModeWidget
{
    Q_OBJECT

public:
    ExcelColumnFormatsWidget(QWidget *parent, int mode);
};

// One row per column with a box of the nine Excel formats.
class ExcelColumnFormatsTableWidget : public ColumnChoicesTableWidget
{
public:
    explicit ExcelColumnFormatsTableWidget(QWidget *parent = nullptr);
};

// Modal: one row per column name, starting at formats[i] (Automatic past the list's end);
// formats() gives the chosen ExcelFormat codes in row order.
class ExcelColumnFormatsDialog : public ColumnChoicesDialog
{
    Q_OBJECT

public:
    ExcelColumnFormatsDialog(QWidget *parent, const QStringList &names, const QList<int> &formats);
    ~ExcelColumnFormatsDialog() override;

    QList<int> formats() const { return tableValues(); }
    ExcelColumnFormatsTableWidget *tableWidget() const;
    QPushButton *setButton() const;
    QComboBox *setModeCombo() const;
    QComboBox *setValueCombo() const;

private:
    std::unique_ptr<Ui::ExcelColumnFormatsDialog> m_ui;
};
