#pragma once

#include "transform/transform.h"

// Appends one column whose value in each row is the THEN text of the first IF / ELSE IF
// clause whose conditions all hold, else the ELSE text, with the row's column variables
// filled in.
class TransformIf : public Transform
{
public:
    TransformIf();

    // "New_Name", "If" (rules on the first upstream item), "Case_Sensitive".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformIf>(); }
    // The upstream copy plus the new column. Without exactly one upstream item the result is
    // empty; with an option missing it is the unchanged copy; neither sets a summary. A
    // condition on a column the input lacks fails the item at the column check before the
    // run (checkColumnOptions); the run reads the rules as kept, so such a condition never
    // tests every column. Rules that cannot be honoured (an operator code naming no
    // operator, a regular expression that does not compile) set `failed` with a warning
    // naming them and give an empty result.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
