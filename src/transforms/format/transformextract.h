#pragma once

#include "transform/transform.h"

// Replaces each cell of the chosen columns by a part of it: a run of characters by length and
// offset, or what a regular expression matches.
class TransformExtract : public Transform
{
public:
    TransformExtract();

    // "Columns", "Using", "Length", "From", "Offset", "Matching", "Case_Sensitive".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformExtract>(); }
    // A copy of the upstream dataset with the chosen cells cut down. A pattern that does not
    // compile fails the item with a copy of its input.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "Length", "From" and "Offset" for Text; "Matching" and "Case_Sensitive" for Regex.
    QList<QPair<QString, bool>> parameterStates() const override;
};
