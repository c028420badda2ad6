/*
 * Pairs a two-entry combo box with an edit button whose visibility follows the chosen entry. The
 * combo box is the only store of the mode, kept as item data, so mode() and isAutomatic() read it
 * afresh. A change by the user goes through onComboChanged() to the owner, while setMode() changes
 * the entry silently.
 */
#include "widgets/fixedwidthautomanualwidget.h"

#include "data/enumerationsio.h"
#include "widgets/widgetutils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>

FixedWidthAutoManualWidget::FixedWidthAutoManualWidget(QWidget *parent, int mode) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    m_comboBox = new QComboBox(this);
    m_comboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_comboBox->addItem(fixedWidthModeName(FixedWidthAutomatic), int(FixedWidthAutomatic));
    m_comboBox->addItem(fixedWidthModeName(FixedWidthManual), int(FixedWidthManual));
    // The index is not the mode: Automatic is entry 0 and Manual entry 1. The signals are
    // connected further down, so this first choice is not reported.
    m_comboBox->setCurrentIndex(mode == FixedWidthManual ? 1 : 0);
    m_comboBox->setToolTip(tr("Choose whether to set fixed column widths manually or make an "
                              "intelligent guess."));
    QSizePolicy comboPolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    comboPolicy.setHorizontalStretch(1);
    m_comboBox->setSizePolicy(comboPolicy);
    installWheelFocusFilter(m_comboBox);
    m_editButton = new QToolButton(this);
    m_editButton->setText(QString(QChar(0x2026)));
    m_editButton->setToolTip(tr("Change the column widths."));
    // Keeps the button from making the row taller than the combo box.
    m_editButton->setMaximumHeight(sizeHintHeight(m_comboBox));
    m_editButton->setVisible(!isAutomatic());
    layout->addWidget(m_comboBox, 1);
    layout->addWidget(m_editButton);
    connect(m_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FixedWidthAutoManualWidget::onComboChanged);
    connect(m_editButton, &QToolButton::clicked, this,
            &FixedWidthAutoManualWidget::manualEditClicked);
}

int FixedWidthAutoManualWidget::mode() const
{
    return m_comboBox->currentData().toInt();
}

bool FixedWidthAutoManualWidget::isAutomatic() const
{
    return mode() == FixedWidthAutomatic;
}

void FixedWidthAutoManualWidget::setMode(int mode)
{
    // With the combo box's signals blocked onComboChanged() does not run, so the button has to be
    // updated here as well.
    const QSignalBlocker blocker(m_comboBox);
    // findData() gives -1 for an unknown mode, which becomes entry 0, Automatic.
    m_comboBox->setCurrentIndex(qMax(0, m_comboBox->findData(mode)));
    m_editButton->setVisible(!isAutomatic());
}

void FixedWidthAutoManualWidget::onComboChanged()
{
    // The button is brought up to date before the signal, so receivers find the widget in its new
    // state.
    m_editButton->setVisible(!isAutomatic());
    emit comboChanged();
}
