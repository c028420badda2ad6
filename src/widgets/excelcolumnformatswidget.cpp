/*
 * Supplies the Excel-specific parts of the column choosers: the texts offered, the tooltips and
 * the dialog's form. The base classes receive these through their constructors and initDialog(),
 * and the two helpers below turn lists of codes into display texts.
 */
#include "widgets/excelcolumnformatswidget.h"

#include "ui_excelcolumnformatsdialog.h"

#include "data/enumerationsio.h"

namespace
{

// Text i names value i of excelFormatValues(), so the order there decides the order of the
// choices.
QStringList excelFormatTexts()
{
    QStringList texts;
    const QList<int> values = excelFormatValues();
    for (int value : values)
        texts << excelFormatName(value);
    return texts;
}

QStringList excelModeTexts()
{
    QStringList texts;
    const QList<int> values = excelFormatsModeValues();
    for (int value : values)
        texts << excelFormatsModeName(value);
    return texts;
}

} // namespace

ExcelColumnFormatsWidget::ExcelColumnFormatsWidget(QWidget *parent, int mode)
    : ColumnModeWidget(parent, mode, excelModeTexts(),
                       tr("Choose whether to set Excel cell formats automatically (based on "
                          "column contents), to 'General' format or choose by column."),
                       tr("Set the Excel cell formats by column."))
{
}

// The heading uses the dialog's tr() and so its translation context. The table class has no
// Q_OBJECT, so a plain tr() would look in a base class's context.
ExcelColumnFormatsTableWidget::ExcelColumnFormatsTableWidget(QWidget *parent)
    : ColumnChoicesTableWidget(parent, excelFormatTexts(),
                               ExcelColumnFormatsDialog::tr("Excel Format"))
{
}

ExcelColumnFormatsDialog::ExcelColumnFormatsDialog(QWidget *parent, const QStringList &names,
                                                   const QList<int> &formats)
    : ColumnChoicesDialog(parent), m_ui(std::make_unique<Ui::ExcelColumnFormatsDialog>())
{
    // Must come before initDialog(), as setupUi() creates the widgets whose pointers are passed
    // on.
    m_ui->setupUi(this);
    initDialog(m_ui->m_tableWidget, m_ui->m_setButton, m_ui->m_setModeCombo, m_ui->m_setValueCombo,
               m_ui->m_buttonBox, names, formats,
               QStringLiteral("excel_col_formats_window_geometry"));
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
ExcelColumnFormatsDialog::~ExcelColumnFormatsDialog() = default;

ExcelColumnFormatsTableWidget *ExcelColumnFormatsDialog::tableWidget() const
{
    return m_ui->m_tableWidget;
}

QPushButton *ExcelColumnFormatsDialog::setButton() const
{
    return m_ui->m_setButton;
}

QComboBox *ExcelColumnFormatsDialog::setModeCombo() const
{
    return m_ui->m_setModeCombo;
}

QComboBox *ExcelColumnFormatsDialog::setValueCombo() const
{
    return m_ui->m_setValueCombo;
}
