#pragma once

#include "transform/transform.h"

// Lengthens each too short cell of the chosen columns to a minimum length with a pad character.
class TransformPad : public Transform
{
public:
    TransformPad();

    // "Columns", "Length", "Left_Right", "Pad_With".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformPad>(); }
    // A copy of the upstream dataset with the short chosen cells padded; the summary counts
    // changed and unchanged cells.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;

    // Largest "Minimum length": longer cells would only exhaust memory.
    static const int MaximumLength = 100000;
};
