#pragma once

#include "transforms/format/filloptions.h"

// Moves the non-empty values of the chosen columns into the adjacent empty cells in one
// direction, keeping their order: within columns (optionally within runs of rows of the same
// key value) or along rows within each run of adjacent chosen columns.
class TransformSlide : public FillOptionsTransform
{
public:
    TransformSlide();

    Transform *clone() const override { return cloneAs<TransformSlide>(); }
    // A copy of the upstream dataset with the values slid; the summary counts the changed
    // columns (Up, Down) or rows (Left, Right). Fails on a stored choice that names no
    // choice.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
