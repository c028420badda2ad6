#pragma once

#include "transform/transform.h"

// Appends a column holding, for each row, the average, median, sum, minimum, maximum or
// range of the numbers of one column over a window of rows ending a given number of rows
// above or below the row.
class TransformMoving : public Transform
{
public:
    TransformMoving();

    // "Auto_New_Name", "New_Name", "Column", "Calculation", "Interval", "Offset",
    // "Incomplete".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformMoving>(); }
    // A copy of the upstream dataset with the statistic column appended; non-numbers are
    // warnings and the summary counts the calculated cells. Fails on a stored choice that
    // names no choice.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    QList<QPair<QString, bool>> parameterStates() const override;

    enum Calculation { Average = 0, Median, Sum, Minimum, Maximum, Range };
    // Sums and averages of windows up to this many rows add each window's numbers in row
    // order; larger windows keep one exact sum that slides, rounded once for each row (the
    // same result as adding in row order without rounding), so that the work stays in
    // proportion to the rows.
    static constexpr qint64 RowOrderSumLimit = 2048;
    // The statistic of every window of `interval` rows ending `offset` rows below each row
    // (NaN where the cell stays empty); `values` holds NaN for rows without a number. The
    // median, minimum and maximum of each window are updated from the previous one:
    // O(n log interval) overall.
    static QVector<double> windows(const QVector<double> &values, int calculation, qint64 interval,
                                   qint64 offset, bool setEmptyIncomplete);
};
