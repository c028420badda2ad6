/*
 * Shows an option's choices in a combo box and writes the option when the current entry changes.
 * Loading rebuilds the entries with signals blocked, since clearing and filling the box moves its
 * current index and would otherwise write the option.
 */
#include "editors/selectionparameterwidget.h"

#include "transform/parameter.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include <QAbstractItemView>

SelectionParameterWidget::SelectionParameterWidget(QWidget *parent, Parameter *parameter)
    : QComboBox(parent), ParameterEditor(parameter)
{
    // The width follows a minimum length, not the longest choice.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    updateFromParameter();
    installWheelFocusFilter(this);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SelectionParameterWidget::onChanged);
}

void SelectionParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    SignalBlocker blocker;
    blocker.block(this);
    clear();
    const QStringList choices = m_parameter->choices().toStringList();
    addItems(choices);
    const int index = choices.indexOf(shownOption().value().toString());
    setCurrentIndex(index < 0 ? 0 : index);
    if (!m_parameter->toolTip().isEmpty())
        setToolTip(m_parameter->toolTip());
}

bool SelectionParameterWidget::interactionInProgress() const
{
    return view() && view()->isVisible();
}

void SelectionParameterWidget::onChanged()
{
    updateParameter();
    emit parameterValueChanged(true);
}

void SelectionParameterWidget::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    // A stored text missing from the choices is shown as entry 0, so it gets the border as well.
    if (m_parameter && m_parameter->warnWhenFirstChoice() && isEnabled() && currentIndex() == 0)
        paintHighlightBorder(this);
}
