#pragma once

#include "transform/transform.h"

// Unpivots the selected columns: each becomes a key cell (its name) and a value cell in two
// new columns, one row per upstream row and selected column.
class TransformGather : public Transform
{
public:
    TransformGather();

    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformGather>(); }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
