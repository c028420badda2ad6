#pragma once

#include "transform/transform.h"

#include <QString>

// Counts the numeric values of one column of its one upstream dataset in bins of equal
// width, with optional threshold bins below and above, one row per bin.
class TransformBin : public Transform
{
public:
    TransformBin();

    // "Auto_New_Name", "New_Name", "Column", "Type", the bin sizes, the thresholds,
    // "Range_Delimiter", "Drilldown".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformBin>(); }
    // The label and count of every bin from the first to the last occupied one. Thresholds
    // in the wrong order, too many bins or a bin size below its minimum set `failed` and
    // give the two column names without rows.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    QList<QPair<QString, bool>> parameterStates() const override;

    // The label of the integer bin of `value` ("start-end", or "start" for a bin of one
    // value, "<lower" and "≥upper" for the thresholds); edges in 64 bits. Folds the value
    // into each out-parameter given: the smallest and largest value always, the smallest and
    // largest regular bin start and the regular-bin count only for a regular bin.
    static QString integerBinLabel(qint64 value, qint64 origin, qint64 size, bool useLower,
                                   qint64 lower, bool useUpper, qint64 upper,
                                   const QString &delimiter, qint64 *smallest = nullptr,
                                   qint64 *largest = nullptr, qint64 *smallestStart = nullptr,
                                   qint64 *largestStart = nullptr, qint64 *regular = nullptr);
    // The label of the real bin of `value` ("start-<end"), numbers with `precision`
    // significant digits; as integerBinLabel with the bin midpoints in place of the starts.
    static QString realBinLabel(double value, double origin, double size, bool useLower,
                                double lower, bool useUpper, double upper, const QString &delimiter,
                                double *smallest = nullptr, double *largest = nullptr,
                                double *smallestMidpoint = nullptr,
                                double *largestMidpoint = nullptr, qint64 *regular = nullptr,
                                int precision = 6);
};
