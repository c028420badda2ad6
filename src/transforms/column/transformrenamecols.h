#pragma once

#include "transform/transform.h"

// Gives chosen columns new header names, held per column reference.
class TransformRenameCols : public Transform
{
public:
    TransformRenameCols();

    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformRenameCols>(); }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
