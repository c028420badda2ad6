#pragma once

#include "transform/transform.h"

// Joins the cells of the selected columns, row by row, into one new column at the right.
class TransformConcat : public Transform
{
public:
    TransformConcat();

    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformConcat>(); }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    QList<QPair<QString, bool>> parameterStates() const override;
};
