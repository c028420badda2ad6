#pragma once

// Lets the user pick one sheet of a workbook from a drop-down list.

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui
{
class ExcelWorksheetDialog;
}

class ExcelWorksheetDialog : public QDialog
{
public:
    // The labels in the drop-down list; a non-empty suffix is appended to the label text;
    // the index is selected when it is a valid one.
    ExcelWorksheetDialog(QWidget *parent, const QStringList &sheetLabels,
                         const QString &labelSuffix, int selectIndex);
    ~ExcelWorksheetDialog() override;

    // The chosen label.
    QString selectedSheet() const;

private:
    std::unique_ptr<Ui::ExcelWorksheetDialog> m_ui;
};
