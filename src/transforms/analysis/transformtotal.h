#pragma once

#include "transform/transform.h"

// Adds a running total of one numeric column to its upstream dataset as a new last column,
// over all rows or separately for each text of a "By" column.
class TransformTotal : public Transform
{
public:
    TransformTotal();

    // "Auto_New_Name", "New_Name", "Column", "By".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformTotal>(); }
    // The upstream dataset plus the total column. Cells that hold no number are skipped with
    // a warning (four at most, then one line for the rest). Without exactly one upstream
    // item the result is empty and no summary is set.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "New_Name" is enabled while "Auto_New_Name" is off.
    QList<QPair<QString, bool>> parameterStates() const override;
};
