/*
 * Two combo boxes edit how an output treats its file. The row chosen in each box is itself the
 * option code, so reading a value is reading an index. A choice by the user passes through
 * onWriteModeChanged, which updates the scope box and the frame before the owner hears the signal;
 * setValues does the same work silently.
 */
#include "widgets/writemodewidget.h"

#include "data/enumerationsio.h"
#include "widgets/widgetutils.h"

#include <QHBoxLayout>

void WriteModeComboBox::paintEvent(QPaintEvent *event)
{
    // The base class paints first, otherwise it would paint over the frame.
    QComboBox::paintEvent(event);
    if (isEnabled() && currentIndex() == WriteDisabled)
        paintHighlightBorder(this);
}

WriteModeWidget::WriteModeWidget(QWidget *parent, int writeMode, int scope, bool isExcel)
    : QWidget(parent), m_isExcel(isExcel)
{
    QSizePolicy policy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);

    m_modeCombo = new WriteModeComboBox(this);
    installWheelFocusFilter(m_modeCombo);
    // writeMode() returns the row and paintEvent compares it with WriteDisabled, so the values
    // must come in the order of their codes, starting at 0.
    const QList<int> modes = writeModeValues();
    for (int mode : modes)
        m_modeCombo->addItem(writeModeName(mode));
    m_modeCombo->setCurrentIndex(toWriteMode(writeMode));
    m_modeCombo->setToolTip(
        tr("%1=Do not write to this file.\n%2=Write to file, overwriting any existing "
           "file/sheet.\n%3=Write to file, appending to any existing file.\n%4=Write to file "
           "only if it doesn't already exist.")
            .arg(writeModeName(WriteDisabled), writeModeName(WriteOverwrite),
                 writeModeName(WriteAppend), writeModeName(WriteNew)));
    layout->addWidget(m_modeCombo);

    m_scopeCombo = new QComboBox(this);
    m_scopeCombo->addItem(tr("File"));
    m_scopeCombo->addItem(tr("Sheet"));
    m_scopeCombo->setCurrentIndex(scope == 1 ? 1 : 0);
    m_scopeCombo->setToolTip(
        tr("Choose whether to overwrite the whole Excel file or just just the named sheet.\n"
           "Choose 'Sheet' if you want to keep existing sheets (e.g. when writing more than one "
           "sheet to the same Excel file).\nChoose 'File' if the file will only have 1 sheet "
           "(it is faster)."));
    installWheelFocusFilter(m_scopeCombo);
    layout->addWidget(m_scopeCombo);
    updateVisibility();

    // Connected last, so filling the boxes above signals nothing.
    connect(m_modeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &WriteModeWidget::onWriteModeChanged);
    connect(m_scopeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &WriteModeWidget::excelOverwriteModeChanged);
}

int WriteModeWidget::writeMode() const
{
    return m_modeCombo->currentIndex();
}

int WriteModeWidget::overwriteScope() const
{
    return m_scopeCombo->currentIndex();
}

void WriteModeWidget::setExcel(bool isExcel)
{
    m_isExcel = isExcel;
    updateVisibility();
}

void WriteModeWidget::setValues(int writeMode, int scope)
{
    // The blockers keep currentIndexChanged from reaching onWriteModeChanged and the owner; for
    // that reason the visibility and the repaint are seen to by hand below.
    const QSignalBlocker modeBlocker(m_modeCombo);
    const QSignalBlocker scopeBlocker(m_scopeCombo);
    m_modeCombo->setCurrentIndex(toWriteMode(writeMode));
    m_scopeCombo->setCurrentIndex(scope == 1 ? 1 : 0);
    updateVisibility();
    m_modeCombo->update();
}

void WriteModeWidget::updateVisibility()
{
    // A hidden scope box keeps its index, so overwriteScope() can still return 1 in a mode other
    // than Overwrite.
    m_scopeCombo->setVisible(m_isExcel && m_modeCombo->currentIndex() == WriteOverwrite);
}

void WriteModeWidget::onWriteModeChanged()
{
    updateVisibility();
    // The frame of "Disabled" comes and goes with the choice.
    m_modeCombo->update();
    emit writeModeChanged();
}
