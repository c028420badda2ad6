#pragma once

#include "transform/transform.h"

#include <QList>

// One chosen statistic over the numeric values of chosen columns of its one upstream
// dataset, added as a row below the data, a column at its right, or both.
class TransformStats : public Transform
{
public:
    TransformStats();

    // "Columns", "Calculation", "Percentile", "On".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformStats>(); }
    // The upstream data with the result row and/or column; cells that are not numbers are
    // skipped and reported, results that cannot be computed read "N/A". A stored choice
    // that names nothing sets `failed`.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "Percentile" only for the two percentile calculations.
    QList<QPair<QString, bool>> parameterStates() const override;

    // The text of statistic `calculation` (the index of "Calculation") of the values, or
    // "N/A" when it cannot be computed. The percentiles read the "Percentile" option.
    QString statisticText(int calculation, const QList<double> &values) const;
};
