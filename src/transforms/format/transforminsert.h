#pragma once

#include "transform/transform.h"

// Adds a text, which may hold column variables, at the start or the end of each cell of the chosen
// columns.
class TransformInsert : public Transform
{
public:
    TransformInsert();

    // "Columns", "Insert", "With".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformInsert>(); }
    // A copy of the upstream dataset with the text inserted; variables read the input row. The
    // summary counts changed cells.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
