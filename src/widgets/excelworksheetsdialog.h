#pragma once

// Lets the user check the sheets of a workbook to read, all checked at the start.

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui
{
class ExcelWorksheetsDialog;
}

class ExcelWorksheetsDialog : public QDialog
{
    Q_OBJECT

public:
    // One checkable item per sheet entry; a non-empty suffix is appended to the label.
    ExcelWorksheetsDialog(QWidget *parent, const QStringList &sheetEntries,
                          const QString &labelSuffix);
    ~ExcelWorksheetsDialog() override;

    // The entries of the checked items, in list order.
    QStringList selectedSheets() const;
    QStringList checkedSheets() const { return selectedSheets(); }

public slots:
    void onChanged();
    void onSelectAll();
    void onUnselectAll();

private:
    void setAllChecked(bool checked);

    std::unique_ptr<Ui::ExcelWorksheetsDialog> m_ui;
};
