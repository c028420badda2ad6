#pragma once

#include "transform/transform.h"

// Rewrites the cells of the chosen columns through an ordered list of replace terms (text,
// exact text, regular expression, empty value or a class of characters); find and
// replacement texts may hold column variables that read the same input row.
class TransformReplaceMulti : public Transform
{
public:
    TransformReplaceMulti();

    // "Columns", "Replace", "Case_Sensitive".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformReplaceMulti>(); }
    // A copy of the upstream dataset with the terms applied to the chosen cells; the summary
    // counts changed and unchanged cells. A Regex term whose pattern does not compile fails
    // the item with a copy of its input and a warning naming the pattern.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
