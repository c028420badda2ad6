#pragma once

#include "transform/transform.h"

// Shifts the values of the chosen columns up or down by a number of rows, in place; values
// pushed past an end wrap around or are lost, and the cells left behind get a fixed text.
class TransformOffset : public Transform
{
public:
    TransformOffset();

    // "Columns", "Offset_Amount", "Offset_Direction", "Wraparound", "New_Value".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformOffset>(); }
    // A copy of the upstream dataset with the chosen columns shifted; the summary counts
    // changed and unchanged cells. Fails on a stored direction that names no choice.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    QList<QPair<QString, bool>> parameterStates() const override;
};
