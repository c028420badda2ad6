#pragma once

#include "data/indexes.h"
#include "transform/transform.h"

// Rewrites the integers of the chosen columns from one number base to another; the base to
// read from can be guessed per column.
class TransformNumBase : public Transform
{
public:
    TransformNumBase();

    // "Columns", "From", "To", "Non_Numeric".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformNumBase>(); }
    // A copy of the upstream dataset with the integers rewritten; non-integers are handled
    // by "Non_Numeric" and listed in the warnings. Fails on a base outside the options'
    // limits or a stored choice that names no choice.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;

    // The base (2, 8, 10 or 16) in which most of the first 25 cells of the column read as
    // integers, the smallest on ties; 10 when none does.
    static int guessBase(const Dataset &data, ColumnIndex column);
};
