/*
 * Builds an action button from a transform and composes its tool tip from the transform's help
 * texts. Both the constructor and toolTipText() accept a null transform and then give empty texts.
 */
#include "panes/transformbutton.h"

#include "panes/actionpanewidgets.h"

#include "data/textutils.h"
#include "transform/transform.h"
#include "widgets/highlightuncheckedcheckbox.h"
#include "widgets/widgetutils.h"

TransformButton::TransformButton(QWidget *parent, Transform *transform)
    : ActionButton(parent, transform ? transform->displayName() : QString(), QString(),
                   transform ? transform->name() : QString()),
      m_transform(transform)
{
    // Called in the body because m_transform is set by then and virtual calls reach this class's
    // toolTipText(), neither of which holds during the base constructor.
    updateToolTips();
}

QString TransformButton::toolTipText()
{
    if (!m_transform)
        return QString();
    QString tip = m_transform->description();
    if (!m_transform->imageName().isEmpty())
        tip += QStringLiteral("<br>") + m_transform->helpImageHtml();
    tip += QStringLiteral("<br>") + m_transform->inputsHelpText();
    tip += detailsHint();
    if (!m_transform->extraHelpText().isEmpty())
        tip += QStringLiteral("<br>") + m_transform->extraHelpText();
    // Under a parent of another type the cast gives null and the hint is left out.
    auto *pane = qobject_cast<ActionPaneWidgets *>(parentWidget());
    if (pane && pane->advancedCheckBox() && !pane->advancedCheckBox()->isChecked()) {
        tip += tr("<br>Check %1 (above) to see all transforms.")
                   .arg(coloredHtml(pane->advancedCheckBox()->text(), invalidInputColor()));
    }
    return tip;
}
