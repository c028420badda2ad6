#pragma once

// The editors of an output's JSON value types: the mode chooser of the panel (Automatic,
// String, Manual with its "…" button) and the dialog that sets a type per column.

#include "widgets/columnchoiceswidgets.h"

#include <memory>

namespace Ui
{
class JsonColumnTypesDialog;
}

// The JsonTypesMode chooser; the "…" button shows for Manual only.
class JsonColumnTypesWidget : public ColumnModeWidget
{
    Q_OBJECT

public:
    JsonColumnTypesWidget(QWidget *parent, int mode);
};

// One row per column with a box of the five JSON types.
class JsonColumnTypesTableWidget : public ColumnChoicesTableWidget
{
public:
    explicit JsonColumnTypesTableWidget(QWidget *parent = nullptr);
};

// Modal: one row per column name, starting at types[i] (Automatic past the list's end);
// types() gives the chosen JsonType codes in row order.
class JsonColumnTypesDialog : public ColumnChoicesDialog
{
    Q_OBJECT

public:
    JsonColumnTypesDialog(QWidget *parent, const QStringList &names, const QList<int> &types);
    ~JsonColumnTypesDialog() override;

    QList<int> types() const { return tableValues(); }
    JsonColumnTypesTableWidget *tableWidget() const;
    QPushButton *setButton() const;
    QComboBox *setModeCombo() const;
    QComboBox *setValueCombo() const;

private:
    std::unique_ptr<Ui::JsonColumnTypesDialog> m_ui;
};
