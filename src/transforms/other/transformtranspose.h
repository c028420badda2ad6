#pragma once

#include "transform/transform.h"

// Swaps rows and columns; the header becomes the first column.
class TransformTranspose : public Transform
{
public:
    TransformTranspose();

    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformTranspose>(); }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
