#pragma once

#include "transform/transform.h"

// Appends copies of the selected columns, each under its source column's name.
class TransformCopy : public Transform
{
public:
    TransformCopy();

    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformCopy>(); }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
