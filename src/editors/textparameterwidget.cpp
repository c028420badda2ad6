/*
 * Keeps a line edit and a text option in step: updateFromParameter() shows the option's text, and
 * onChanged() writes what the user types.
 */
#include "editors/textparameterwidget.h"

#include "transform/parameter.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

TextParameterWidget::TextParameterWidget(QWidget *parent, Parameter *parameter)
    : LineEditWithInsertControlChars(parent), ParameterEditor(parameter)
{
    updateFromParameter();
    // Unlike textChanged, textEdited is not emitted by setText(), so showing a value does not
    // write it back.
    connect(this, &QLineEdit::textEdited, this, &TextParameterWidget::onChanged);
}

void TextParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    SignalBlocker blocker;
    blocker.block(this);
    setText(shownOption().stringValue());
    if (!m_parameter->toolTip().isEmpty())
        setToolTip(m_parameter->toolTip());
}

void TextParameterWidget::onChanged()
{
    updateParameter();
    emit parameterValueChanged(true);
}

void TextParameterWidget::paintEvent(QPaintEvent *event)
{
    LineEditWithInsertControlChars::paintEvent(event);
    // A disabled field is not highlighted, since the user could not fill it.
    if (m_parameter && m_parameter->warnWhenEmpty() && isEnabled() && text().isEmpty())
        paintHighlightBorder(this);
}
