/*
 * Implements the mode chooser, the table with a combo box per row and the dialog that sets many
 * rows at once. The dialog works on widgets handed to initDialog(), which must run before the
 * table can be used through it; until then its methods find a null table and do nothing. A
 * selection or mode change leads to updateSetButton(), which enables the button only when
 * targetRows() has rows. Pressing it writes the value combo's index to those rows, and
 * tableValues() reads the result back.
 */
#include "widgets/columnchoiceswidgets.h"

#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidgetItem>
#include <QToolButton>

ColumnModeWidget::ColumnModeWidget(QWidget *parent, int mode, const QStringList &modeNames,
                                   const QString &comboTip, const QString &buttonTip)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both this widget and its combo box get a horizontal stretch of 1, so the combo box takes the
    // spare width and the button keeps its own.
    QSizePolicy policy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);

    m_combo = new QComboBox(this);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->addItems(modeNames);
    m_combo->setCurrentIndex(mode);
    m_combo->setToolTip(comboTip);
    QSizePolicy comboPolicy(QSizePolicy::Preferred, m_combo->sizePolicy().verticalPolicy());
    comboPolicy.setHorizontalStretch(1);
    m_combo->setSizePolicy(comboPolicy);
    installWheelFocusFilter(m_combo);
    layout->addWidget(m_combo);

    m_button = new QToolButton(this);
    m_button->setText(QString(QChar(0x2026)));
    m_button->setToolTip(buttonTip);
    m_button->setMaximumHeight(sizeHintHeight(m_combo));
    layout->addWidget(m_button);
    // The connections come later, so the starting visibility has to be set by hand.
    m_button->setVisible(m_combo->currentIndex() == 2);

    connect(m_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ColumnModeWidget::onComboChanged);
    connect(m_button, &QToolButton::clicked, this, &ColumnModeWidget::manualEditClicked);
}

int ColumnModeWidget::currentIndex() const
{
    return m_combo->currentIndex();
}

void ColumnModeWidget::setCurrentIndex(int mode)
{
    // With the combo box silenced onComboChanged() does not run, so the button's visibility is
    // updated here as well.
    const QSignalBlocker blocker(m_combo);
    m_combo->setCurrentIndex(mode);
    m_button->setVisible(m_combo->currentIndex() == 2);
}

void ColumnModeWidget::onComboChanged()
{
    m_button->setVisible(m_combo->currentIndex() == 2);
    emit comboChanged();
}

ColumnChoicesTableWidget::ColumnChoicesTableWidget(QWidget *parent, const QStringList &valueTexts,
                                                   const QString &valueHeader)
    : TableWidget(parent, false), m_valueTexts(valueTexts)
{
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setColumnCount(2);
    setHorizontalHeaderLabels({tr("Column"), valueHeader});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
}

void ColumnChoicesTableWidget::setRows(const QStringList &names, const QList<int> &values)
{
    SignalBlocker blocker;
    blocker.block(this);
    // On a refill this also removes surplus rows; the remaining ones get new items and combo boxes
    // below.
    setRowCount(names.size());
    for (int row = 0; row < names.size(); ++row) {
        auto *item = new QTableWidgetItem(names.at(row));
        // Leaving out Qt::ItemIsEditable keeps the name read-only although all edit triggers are
        // on.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setItem(row, 0, item);
        const int value = row < values.size() ? values.at(row) : 0;
        setComboBox(row, 1, m_valueTexts, value);
    }
}

QList<int> ColumnChoicesTableWidget::values() const
{
    QList<int> list;
    for (int row = 0; row < rowCount(); ++row) {
        // A row without a combo box adds nothing, so list positions match rows only while every
        // row has one, as setRows() arranges.
        if (auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 1)))
            list.append(combo->currentIndex());
    }
    return list;
}

void ColumnChoicesTableWidget::setRowValue(int row, int index)
{
    if (auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 1)))
        combo->setCurrentIndex(index);
}

ColumnChoicesDialog::ColumnChoicesDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
}

ColumnChoicesDialog::~ColumnChoicesDialog()
{
    // The key stays empty until initDialog() runs, so a dialog that never got that far stores no
    // geometry.
    if (!m_geometryKey.isEmpty())
        saveWidgetGeometry(this, m_geometryKey);
}

// Call this once, after the form is built: the widgets are used straight away, and a second call
// would double the connections.
void ColumnChoicesDialog::initDialog(ColumnChoicesTableWidget *table, QPushButton *setButton,
                                     QComboBox *modeCombo, QComboBox *valueCombo,
                                     QDialogButtonBox *buttonBox, const QStringList &names,
                                     const QList<int> &values, const QString &geometryKey)
{
    m_table = table;
    m_setButtonPtr = setButton;
    m_modeComboPtr = modeCombo;
    m_valueComboPtr = valueCombo;
    m_geometryKey = geometryKey;
    installWheelFocusFilter(modeCombo);
    installWheelFocusFilter(valueCombo);
    // button() returns null when the box lacks that standard button.
    if (QPushButton *ok = buttonBox->button(QDialogButtonBox::Ok))
        ok->setToolTip(tr("Accept changes."));
    if (QPushButton *cancel = buttonBox->button(QDialogButtonBox::Cancel))
        cancel->setToolTip(tr("Reject changes."));
    table->setRows(names, values);
    valueCombo->clear();
    // The texts come from the table, so an index means the same value here and in a row's combo
    // box.
    valueCombo->addItems(table->valueTexts());
    connect(table, &QTableWidget::itemSelectionChanged, this,
            &ColumnChoicesDialog::onSelectionChanged);
    connect(setButton, &QPushButton::clicked, this, &ColumnChoicesDialog::onSetClicked);
    connect(modeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ColumnChoicesDialog::onModeComboChanged);
    // The first opening takes the natural size, yet no less than the form's own size: a
    // table of a few rows would otherwise be cut to two visible rows.
    const QSize formSize = size();
    // expandedTo() takes the larger value of each dimension: 400 x 150 against a form of 300 x 200
    // gives 400 x 200.
    if (!restoreWidgetGeometry(this, geometryKey, true))
        resize(size().expandedTo(formSize));
}

QList<int> ColumnChoicesDialog::tableValues() const
{
    return m_table ? m_table->values() : QList<int>();
}

QList<int> ColumnChoicesDialog::targetRows() const
{
    if (!m_table)
        return {};
    // Index 0 means all rows; any other index, even -1 for no choice, means the selected ones.
    return m_modeComboPtr->currentIndex() == 0 ? m_table->allRows() : m_table->selectedRows();
}

void ColumnChoicesDialog::updateSetButton()
{
    if (m_setButtonPtr)
        m_setButtonPtr->setEnabled(!targetRows().isEmpty());
}

void ColumnChoicesDialog::onSetClicked()
{
    if (!m_table)
        return;
    SignalBlocker blocker;
    blocker.block(m_table);
    // The rows are fixed before the first value is written, so the loop does not depend on later
    // selection changes.
    const QList<int> rows = targetRows();
    for (int row : rows)
        m_table->setRowValue(row, m_valueComboPtr->currentIndex());
    updateSetButton();
}

void ColumnChoicesDialog::onModeComboChanged()
{
    updateSetButton();
}

void ColumnChoicesDialog::onSelectionChanged()
{
    updateSetButton();
}
