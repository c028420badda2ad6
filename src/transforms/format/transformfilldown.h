#pragma once

#include "transforms/format/filloptions.h"

// Fills the empty cells of the chosen columns from the adjacent non-empty cell in one
// direction; vertically optionally only between rows of the same key value.
class TransformFillDown : public FillOptionsTransform
{
public:
    TransformFillDown();

    Transform *clone() const override { return cloneAs<TransformFillDown>(); }
    // A copy of the upstream dataset with the gaps filled; the summary counts filled and
    // other chosen cells. Fails on a stored choice that names no choice.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
