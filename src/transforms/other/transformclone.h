#pragma once

#include "transform/transform.h"

// Passes its one upstream dataset on unchanged.
class TransformClone : public Transform
{
public:
    TransformClone();

    Transform *clone() const override { return cloneAs<TransformClone>(); }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
