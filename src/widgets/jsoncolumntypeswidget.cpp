/*
 * Fits the shared column-choice classes to JSON value types by handing them the type and mode
 * texts and a generated form. The mode chooser and the table pass their texts to the base
 * constructors, while the dialog gives its form's widgets, the column names and the starting types
 * to initDialog(). The accessors return pointers into that form, so they are valid only as long as
 * the dialog lives.
 */
#include "widgets/jsoncolumntypeswidget.h"

#include "ui_jsoncolumntypesdialog.h"

#include "data/enumerationsio.h"

namespace
{

QStringList jsonTypeTexts()
{
    QStringList texts;
    const QList<int> values = jsonTypeValues();
    for (int value : values)
        texts << jsonTypeName(value);
    return texts;
}

QStringList jsonModeTexts()
{
    QStringList texts;
    const QList<int> values = jsonTypesModeValues();
    for (int value : values)
        texts << jsonTypesModeName(value);
    return texts;
}

} // namespace

JsonColumnTypesWidget::JsonColumnTypesWidget(QWidget *parent, int mode)
    : ColumnModeWidget(parent, mode, jsonModeTexts(),
                       tr("Choose whether to set JSON value types automatically (based on column "
                          "contents), all as strings or choose manually by column."),
                       tr("Set the JSON types by column."))
{
}

JsonColumnTypesTableWidget::JsonColumnTypesTableWidget(QWidget *parent)
    : ColumnChoicesTableWidget(parent, jsonTypeTexts(), JsonColumnTypesDialog::tr("JSON Type"))
{
}

JsonColumnTypesDialog::JsonColumnTypesDialog(QWidget *parent, const QStringList &names,
                                             const QList<int> &types)
    : ColumnChoicesDialog(parent), m_ui(std::make_unique<Ui::JsonColumnTypesDialog>())
{
    // setupUi() has to come first: it creates the widgets whose pointers initDialog() receives.
    m_ui->setupUi(this);
    initDialog(m_ui->m_tableWidget, m_ui->m_setButton, m_ui->m_setModeCombo, m_ui->m_setValueCombo,
               m_ui->m_buttonBox, names, types, QStringLiteral("json_col_types_window_geometry"));
}

// Defined here because the header only forward-declares the Ui class, and deleting it through the
// unique_ptr needs the complete type.
JsonColumnTypesDialog::~JsonColumnTypesDialog() = default;

JsonColumnTypesTableWidget *JsonColumnTypesDialog::tableWidget() const
{
    return m_ui->m_tableWidget;
}

QPushButton *JsonColumnTypesDialog::setButton() const
{
    return m_ui->m_setButton;
}

QComboBox *JsonColumnTypesDialog::setModeCombo() const
{
    return m_ui->m_setModeCombo;
}

QComboBox *JsonColumnTypesDialog::setValueCombo() const
{
    return m_ui->m_setValueCombo;
}
