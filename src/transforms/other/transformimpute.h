#pragma once

#include "transform/transform.h"

#include <QList>
#include <QStringList>

// Fills the empty cells of the chosen columns with the mean, median or mode of the other
// values of the column, over all rows or over the rows that match in other columns.
class TransformImpute : public Transform
{
public:
    TransformImpute();

    // "Columns", "Using", "Of", "Matching_Columns", "Match_Type", "Case_Sensitive".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformImpute>(); }
    // A copy of the input in which only empty cells of the chosen columns changed; every
    // value is inferred from the input, never from a cell filled in the same run.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // The matching options only while "Of" is the matching rows.
    QList<QPair<QString, bool>> parameterStates() const override;

private:
    void warn(const QString &line);
    void imputeAllRows(const Dataset &input, Dataset &output, ColumnIndex column,
                       const QString &name, int using_, double base, double step);
    void imputeMatchingRows(const Dataset &input, Dataset &output, ColumnIndex column,
                            const QString &name, int using_, double base, double step);

    bool m_capClosed = false;
    qint64 m_changed = 0;
    qint64 m_emptyTotal = 0;
};
