/*
 * Shows the sheets as a checkable list and keeps the buttons in step with the check marks. A
 * single change by the user reaches onChanged() through itemChanged, while the select and unselect
 * buttons change many items with the signals held back and then call it once. The check marks
 * themselves are the only record of the choice, which selectedSheets() reads on demand.
 */
#include "widgets/excelworksheetsdialog.h"

#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include "ui_excelworksheetsdialog.h"

#include <QPushButton>

ExcelWorksheetsDialog::ExcelWorksheetsDialog(QWidget *parent, const QStringList &sheetEntries,
                                             const QString &labelSuffix)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::ExcelWorksheetsDialog>())
{
    m_ui->setupUi(this);
    if (!labelSuffix.isEmpty())
        m_ui->m_label->setText(m_ui->m_label->text() + labelSuffix);
    const QIcon selectIcon = themedIcon(QStringLiteral("select-all@1x.png"));
    const QIcon unselectIcon = themedIcon(QStringLiteral("unselect-all@1x.png"));
    // Without the pictures the buttons say what they do.
    if (selectIcon.isNull())
        m_ui->m_selectAllButton->setText(tr("All"));
    else
        m_ui->m_selectAllButton->setIcon(selectIcon);
    if (unselectIcon.isNull())
        m_ui->m_unselectAllButton->setText(tr("None"));
    else
        m_ui->m_unselectAllButton->setIcon(unselectIcon);
    for (const QString &entry : sheetEntries) {
        // Giving the list as parent appends the item and makes the list its owner.
        auto *item = new QListWidgetItem(entry, m_ui->m_listWidget);
        item->setData(Qt::UserRole, entry);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    setMinimumSize(400, 400);
    // Sets the buttons for the starting state, since itemChanged is connected only after the items
    // are filled in. With no sheets, all three buttons start disabled.
    onChanged();
    connect(m_ui->m_listWidget, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *) { onChanged(); });
    connect(m_ui->m_selectAllButton, &QToolButton::clicked, this,
            &ExcelWorksheetsDialog::onSelectAll);
    connect(m_ui->m_unselectAllButton, &QToolButton::clicked, this,
            &ExcelWorksheetsDialog::onUnselectAll);
    connect(m_ui->m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ExcelWorksheetsDialog::~ExcelWorksheetsDialog() = default;

QStringList ExcelWorksheetsDialog::selectedSheets() const
{
    QStringList sheets;
    for (int i = 0; i < m_ui->m_listWidget->count(); ++i) {
        const QListWidgetItem *item = m_ui->m_listWidget->item(i);
        if (item->checkState() == Qt::Checked)
            sheets << item->data(Qt::UserRole).toString();
    }
    return sheets;
}

void ExcelWorksheetsDialog::onChanged()
{
    const int n = m_ui->m_listWidget->count();
    int checked = 0;
    // A true comparison adds 1. With 5 sheets and 2 checked, n - checked is 3, so both list
    // buttons and OK are enabled; with all 5 checked it is 0 and selecting all is disabled.
    for (int i = 0; i < n; ++i)
        checked += m_ui->m_listWidget->item(i)->checkState() == Qt::Checked;
    m_ui->m_selectAllButton->setEnabled(n - checked > 0);
    m_ui->m_unselectAllButton->setEnabled(checked > 0);
    // button() gives null when the box has no OK button.
    if (QPushButton *ok = m_ui->m_buttonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(checked > 0);
}

void ExcelWorksheetsDialog::onSelectAll()
{
    setAllChecked(true);
}

void ExcelWorksheetsDialog::onUnselectAll()
{
    setAllChecked(false);
}

void ExcelWorksheetsDialog::setAllChecked(bool checked)
{
    {
        // Without this each changed item would run onChanged(), which walks the whole list again:
        // 100 items would mean up to 100 walks.
        SignalBlocker blocker;
        blocker.block(m_ui->m_listWidget);
        const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
        for (int i = 0; i < m_ui->m_listWidget->count(); ++i) {
            QListWidgetItem *item = m_ui->m_listWidget->item(i);
            // Hidden items keep their check state.
            if (!item->isHidden() && item->checkState() != state)
                item->setCheckState(state);
        }
    }
    // Needed because the blocked signals did not update the buttons.
    onChanged();
}
