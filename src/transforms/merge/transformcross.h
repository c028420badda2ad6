#pragma once

#include "transform/transform.h"

#include <QList>

// "Cross": every combination of one row of each upstream dataset, in canvas order, the
// inputs' columns side by side; the first input changes slowest.
class TransformCross : public Transform
{
    Q_OBJECT

public:
    // Largest number of result rows.
    static const qint64 MaxRows = 2147483647;

    TransformCross();

    // A copy without the remembered input order.
    Transform *clone() const override { return cloneAs<TransformCross>(); }
    // Fails with "Too many rows" when the product of the row counts passes MaxRows.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // True when the upstream ids in their present order differ from those of the last run.
    bool inputOrderChanged(const QList<SourceItem *> &inputs) override;

    // Ids of the upstream items in the order the last execute received them.
    QList<int> rememberedUpstreamIds() const { return m_rememberedUpstreamIds; }

    // The product of the row counts, multiplied step by step; false as soon as it passes
    // MaxRows (so it never overflows, whatever the number of inputs).
    static bool rowProduct(const QList<qint64> &rowCounts, qint64 *product);

private:
    QList<int> m_rememberedUpstreamIds;
};
