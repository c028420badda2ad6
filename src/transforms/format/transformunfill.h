#pragma once

#include "transforms/format/filloptions.h"

// Empties the cells of the chosen columns that repeat the adjacent cell in one direction,
// so that each run of equal values keeps only its first cell; vertically optionally only
// between rows of the same key value.
class TransformUnfill : public FillOptionsTransform
{
public:
    TransformUnfill();

    Transform *clone() const override { return cloneAs<TransformUnfill>(); }
    // A copy of the upstream dataset with the repeats emptied; the summary counts emptied
    // and other chosen cells. Fails on a stored choice that names no choice.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
