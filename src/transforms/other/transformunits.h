#pragma once

#include "transform/transform.h"

// Converts the numbers of the chosen columns from one unit to another of the same
// dimension, using the unit catalogue.
class TransformUnits : public Transform
{
public:
    TransformUnits();

    // "Columns", "Dimension", then "UnitsFrom<d>" and "UnitsTo<d>" for every dimension.
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformUnits>(); }
    // A copy of the input with the numbers of the chosen columns converted in place; fails
    // on a stored dimension or unit that names nothing.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // Only the unit pair of the chosen dimension is enabled.
    QList<QPair<QString, bool>> parameterStates() const override;

    // "UnitsFrom" / "UnitsTo" followed by the dimension id.
    static QString unitsFromKey(int dimension);
    static QString unitsToKey(int dimension);
};
