/*
 * Switches a widget's repainting off on construction and, if this guard did so, on again on
 * destruction.
 */
#include "widgets/updateblocker.h"

#include <QWidget>

UpdateBlocker::UpdateBlocker(QWidget *widget) : m_widget(widget)
{
    if (m_widget && m_widget->updatesEnabled()) {
        m_widget->setUpdatesEnabled(false);
        m_reenable = true;
    }
}

UpdateBlocker::~UpdateBlocker()
{
    if (m_widget && m_reenable)
        m_widget->setUpdatesEnabled(true);
}
