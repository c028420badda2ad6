#pragma once

#include "transform/transform.h"

// Pours the cells, row by row, into rows of a chosen number of columns.
class TransformReshape : public Transform
{
public:
    TransformReshape();

    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformReshape>(); }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
