#pragma once

#include "transforms/merge/keymatchtransform.h"

// "Intersect": keeps the rows of the top upstream dataset whose key also occurs in
// the bottom one, in the top's order, duplicates included.
class TransformIntersect : public KeyMatchTransform
{
    Q_OBJECT

public:
    TransformIntersect();

    // Options "Column_1", "Column_2", "Case_Sensitive"; with user defaults the key columns
    // are guessed from the two inputs.
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformIntersect>(); }
    // Never fails; one input gives its columns and header without rows, missing options an
    // empty result.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
