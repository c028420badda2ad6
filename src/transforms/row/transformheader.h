#pragma once

#include "transform/transform.h"

// Moves the top rows into the header, replacing the names or appended to them.
class TransformHeader : public Transform
{
public:
    TransformHeader();

    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformHeader>(); }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    QList<QPair<QString, bool>> parameterStates() const override;
};
