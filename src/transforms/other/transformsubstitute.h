#pragma once

#include "transform/transform.h"

// Appends one column filled, row by row, with a template whose column variables ("$(name)",
// "$(2)") take that row's cells.
class TransformSubstitute : public Transform
{
public:
    TransformSubstitute();

    // "New_Name", "Script".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformSubstitute>(); }
    // A copy of the upstream dataset with the filled column; warns once about variables
    // that several columns share. Inserted cell text is never searched for variables.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
