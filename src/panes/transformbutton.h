#pragma once

#include "widgets/actionbutton.h"

class Transform;

// The button of one transform in the action pane: the transform's display name, its help
// topic on the "?" button and a tool tip made of the transform's own help texts.
class TransformButton : public ActionButton
{
    Q_OBJECT

public:
    // `transform` is a registry prototype (not owned) that outlives the button.
    TransformButton(QWidget *parent, Transform *transform);

    Transform *transform() const { return m_transform; }

    // Description, picture, inputs, details hint, extra help and, while the pane's
    // "show advanced" box is unchecked, a hint to check it.
    QString toolTipText() override;

private:
    Transform *m_transform;
};
