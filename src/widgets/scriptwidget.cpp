/*
 * Sets up the script form and lets its expand button switch the height that sizeHint() asks for.
 */
#include "widgets/scriptwidget.h"

#include "widgets/widgetutils.h"

ScriptWidget::ScriptWidget(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    layout()->setContentsMargins(1, 1, 1, 1);
    // Tab moves on to the next control instead of entering a tab character.
    m_scriptEdit->setTabChangesFocus(true);
    connect(m_expandToolButton, &QToolButton::toggled, this, &ScriptWidget::onExpandChanged);
}

void ScriptWidget::onExpandChanged()
{
    // Makes the layout ask sizeHint() again, which reads the button's state.
    updateGeometry();
}

QSize ScriptWidget::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    if (m_expandToolButton->isChecked())
        hint.setHeight(availableScreenHeight(this));
    return hint;
}
