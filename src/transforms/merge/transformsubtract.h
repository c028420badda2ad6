#pragma once

#include "transforms/merge/keymatchtransform.h"

// "Subtract": removes the rows of the top upstream dataset whose key occurs in the
// bottom one: all of them, or one top row per bottom row searched from the first or the last.
class TransformSubtract : public KeyMatchTransform
{
    Q_OBJECT

public:
    TransformSubtract();

    // Options "Column_1", "Column_2", "Match", "Case_Sensitive"; with user defaults the key
    // columns are guessed from the two inputs.
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformSubtract>(); }
    // Never fails; one input gives a copy of it, missing options an empty result.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
