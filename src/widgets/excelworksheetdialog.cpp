/*
 * Fills a drop-down list with sheet labels and gives back the text of the one current when asked.
 */
#include "widgets/excelworksheetdialog.h"

#include "widgets/widgetutils.h"

#include "ui_excelworksheetdialog.h"

ExcelWorksheetDialog::ExcelWorksheetDialog(QWidget *parent, const QStringList &sheetLabels,
                                           const QString &labelSuffix, int selectIndex)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::ExcelWorksheetDialog>())
{
    m_ui->setupUi(this);
    if (!labelSuffix.isEmpty())
        m_ui->m_label->setText(m_ui->m_label->text() + labelSuffix);
    installWheelFocusFilter(m_ui->m_comboBox);
    m_ui->m_comboBox->addItems(sheetLabels);
    // An index outside the list, such as -1 or 3 for three sheets, leaves the first sheet that
    // addItems() made current.
    if (selectIndex >= 0 && selectIndex < sheetLabels.size())
        m_ui->m_comboBox->setCurrentIndex(selectIndex);
    connect(m_ui->m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ExcelWorksheetDialog::~ExcelWorksheetDialog() = default;

// Still valid after exec() returns, as the combo box lives as long as the dialog; empty when there
// were no sheets.
QString ExcelWorksheetDialog::selectedSheet() const
{
    return m_ui->m_comboBox->currentText();
}
