/*
 * Shows one row of a table model turned on its side, with a line for each column giving its name
 * and value. The spin box holds the current row, counted from 1, and is the only record of it. The
 * buttons just set its value; its change signal then leads to onRowChanged, which refills the
 * table and updates the buttons. The model is read anew on each change, so it must outlive its use
 * by the dialog.
 */
#include "views/rowvaluesdialog.h"

#include "app/busycursor.h"
#include "data/numbertext.h"
#include "data/textutils.h"
#include "views/datatablemodel.h"
#include "widgets/updateblocker.h"
#include "widgets/valuestablewidget.h"
#include "widgets/widgetutils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

// The model must not be null, as its row count is read here. The row counts from 0 and is shown as
// row + 1; the spin box brings a row outside the range to the nearest end.
RowValuesDialog::RowValuesDialog(QWidget *parent, DataTableModel *model, int row)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_model(model)
{
    setObjectName(QStringLiteral("RowValuesDialog"));
    setWindowTitle(tr("Row Values"));
    resize(400, 240);
    setMinimumWidth(500);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *rowLayout = new QHBoxLayout;
    rowLayout->setContentsMargins(6, 6, 6, 0);
    rowLayout->setSpacing(4);
    rowLayout->addWidget(new QLabel(tr("Row:"), this));
    m_rowSpinBox = new QSpinBox(this);
    QSizePolicy policy = m_rowSpinBox->sizePolicy();
    policy.setHorizontalStretch(1);
    m_rowSpinBox->setSizePolicy(policy);
    // The range keeps at least row 1 even for a model without rows; fill then shows every value as
    // empty.
    m_rowSpinBox->setRange(1, std::max(1, model->rowCount()));
    m_rowSpinBox->setValue(row + 1);
    rowLayout->addWidget(m_rowSpinBox);
    const auto makeButton = [this, rowLayout](const char *icon, const QString &toolTip) {
        auto *button = new QToolButton(this);
        button->setText(QStringLiteral("..."));
        button->setIcon(themedIcon(QString::fromLatin1(icon)));
        button->setToolTip(toolTip);
        rowLayout->addWidget(button);
        return button;
    };
    m_firstToolButton = makeButton("arrow-top@2x.png", tr("Show first row."));
    m_upToolButton = makeButton("arrow-up@2x.png", tr("Show previous row."));
    m_downToolButton = makeButton("arrow-down@2x.png", tr("Show next row."));
    m_lastToolButton = makeButton("arrow-end@2x.png", tr("Show last row."));
    layout->addLayout(rowLayout);
    m_tableWidget = new ValuesTableWidget(this);
    m_tableWidget->setColumnCount(2);
    m_tableWidget->setHorizontalHeaderLabels({tr("Column"), tr("Value")});
    m_tableWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_tableWidget);

    // The first fill is called directly, since the change signal is connected only below.
    fill();
    updateButtons();
    connect(m_rowSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &RowValuesDialog::onRowChanged);
    connect(m_firstToolButton, &QToolButton::clicked, this, &RowValuesDialog::onFirstClicked);
    connect(m_upToolButton, &QToolButton::clicked, this, &RowValuesDialog::onUpClicked);
    connect(m_downToolButton, &QToolButton::clicked, this, &RowValuesDialog::onDownClicked);
    connect(m_lastToolButton, &QToolButton::clicked, this, &RowValuesDialog::onLastClicked);
    // The limit is set before adjustSize, so that a model with many columns cannot make the dialog
    // taller than the screen: with 1000 pixels available it stops at 950.
    if (const QScreen *screen = this->screen())
        setMaximumHeight(int(screen->availableGeometry().height() * 0.95));
    adjustSize();
}

// Rebuilds all cells for the row in the spin box. The table takes ownership of each new item and
// deletes the one it replaces.
void RowValuesDialog::fill()
{
    BusyCursor busy;
    UpdateBlocker blocker(m_tableWidget);
    const int columns = m_model->columnCount();
    const int row = m_rowSpinBox->value() - 1;
    const bool whitespace = m_model->showWhitespace();
    m_tableWidget->setRowCount(columns);
    for (int column = 0; column < columns; ++column) {
        // Checked against the model's present row count, because the spin box range is set only
        // once, in the constructor. A row outside it reads as empty text.
        const bool inside = row >= 0 && row < m_model->rowCount();
        QString value = inside ? m_model->cellText(row, column) : QString();
        if (value.isEmpty())
            value = tr("(empty)");
        const QString texts[2] = {m_model->columnName(column), value};
        for (int i = 0; i < 2; ++i) {
            auto *cell = new QTableWidgetItem;
            QString shown = texts[i];
            if (whitespace) {
                // Keeps the text as it was, since showInvisibleChars then changes shown in place
                // for display.
                cell->setData(Qt::UserRole, shown);
                showInvisibleChars(shown);
            }
            cell->setText(shown);
            cell->setToolTip(shown);
            // Only the value column is tested, so a column whose name is a number stays
            // left-aligned.
            if (i == 1) {
                bool ok = false;
                textToDouble(shown, false, true, &ok);
                if (ok)
                    cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            m_tableWidget->setItem(column, i, cell);
        }
    }
    // Leaves no cell current after the refill.
    m_tableWidget->setCurrentItem(nullptr);
}

// Compares with the model's row count rather than the spin box maximum. For a model without rows
// the value is 1 and the count 0, so all four buttons are disabled.
void RowValuesDialog::updateButtons()
{
    const int value = m_rowSpinBox->value();
    m_firstToolButton->setEnabled(value > 1);
    m_upToolButton->setEnabled(value > 1);
    m_downToolButton->setEnabled(value < m_model->rowCount());
    m_lastToolButton->setEnabled(value < m_model->rowCount());
}

// The new value is not needed as an argument, because fill and updateButtons read the spin box
// themselves.
void RowValuesDialog::onRowChanged(int)
{
    fill();
    updateButtons();
}

// Like the other three button slots, sets only the spin box. It keeps the value within its range
// and signals only a real change, so nothing is refilled when the row stays the same.
void RowValuesDialog::onFirstClicked()
{
    m_rowSpinBox->setValue(1);
}
void RowValuesDialog::onUpClicked()
{
    m_rowSpinBox->setValue(m_rowSpinBox->value() - 1);
}
void RowValuesDialog::onDownClicked()
{
    m_rowSpinBox->setValue(m_rowSpinBox->value() + 1);
}
void RowValuesDialog::onLastClicked()
{
    m_rowSpinBox->setValue(m_model->rowCount());
}
