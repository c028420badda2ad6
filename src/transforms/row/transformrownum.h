#pragma once

#include "transform/transform.h"

// Appends a column numbering the rows: a start value, a step, and how many consecutive rows
// share each number.
class TransformRowNum : public Transform
{
public:
    TransformRowNum();

    // "New_Name", "Start_At", "Increment", "Every".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformRowNum>(); }
    // A copy of the upstream dataset with the number column appended; the summary counts
    // the rows numbered.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;

    // The number of the 0-based row: start + (row / every) * increment in 64 bits, with
    // `every` below 1 taken as 1.
    static qint64 rowNumber(qint64 row, qint64 start, qint64 increment, qint64 every);
};
