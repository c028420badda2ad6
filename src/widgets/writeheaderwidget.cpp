/*
 * A row of two check boxes edits whether and when an output gets its header line. Toggling the
 * first box works out anew whether the second one shows and then emits changed(); toggling the
 * second only emits changed(). The write mode comes in through the constructor or setWriteMode and
 * alters the visibility without a signal.
 */
#include "widgets/writeheaderwidget.h"

#include "data/enumerationsio.h"

#include <QCheckBox>
#include <QHBoxLayout>

WriteHeaderWidget::WriteHeaderWidget(QWidget *parent, int writeMode, bool writeHeader,
                                     bool headerOnlyIfEmpty)
    : QWidget(parent), m_writeMode(writeMode)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_writeHeaderBox = new QCheckBox(tr("write header"), this);
    m_writeHeaderBox->setToolTip(tr("Check to write the header to the file."));
    m_writeHeaderBox->setChecked(writeHeader);
    layout->addWidget(m_writeHeaderBox);
    layout->addSpacing(10);
    m_ifEmptyBox = new QCheckBox(tr("if empty"), this);
    m_ifEmptyBox->setToolTip(tr("Check to only write the header if the file (sheet for Excel) is "
                                "currently empty (and not for subsequent appends)."));
    m_ifEmptyBox->setChecked(headerOnlyIfEmpty);
    layout->addWidget(m_ifEmptyBox);
    layout->addStretch(1);
    updateVisibility();
    // Connected after both boxes have their initial states, so building the widget runs neither
    // slot.
    connect(m_writeHeaderBox, &QCheckBox::toggled, this, &WriteHeaderWidget::onWriteHeaderChecked);
    connect(m_ifEmptyBox, &QCheckBox::toggled, this, &WriteHeaderWidget::onFirstAppendOnlyChecked);
}

bool WriteHeaderWidget::writeHeader() const
{
    return m_writeHeaderBox->isChecked();
}

bool WriteHeaderWidget::headerOnlyIfEmpty() const
{
    return m_ifEmptyBox->isChecked();
}

void WriteHeaderWidget::setWriteMode(int mode)
{
    m_writeMode = mode;
    updateVisibility();
}

// Hiding "if empty" leaves its check state alone: headerOnlyIfEmpty() may return true while the
// box is hidden, and going from Append to another mode and back shows the earlier choice again.
void WriteHeaderWidget::updateVisibility()
{
    // setVisible(false) before the widget is shown keeps it hidden when the parent shows.
    m_ifEmptyBox->setVisible(m_writeMode == WriteAppend && m_writeHeaderBox->isChecked());
}

void WriteHeaderWidget::onWriteHeaderChecked()
{
    updateVisibility();
    emit changed();
}

void WriteHeaderWidget::onFirstAppendOnlyChecked()
{
    emit changed();
}
