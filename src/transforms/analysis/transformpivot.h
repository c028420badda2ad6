#pragma once

#include "transform/transform.h"

#include <QList>
#include <QStringList>

// The summary of a list of value texts under one pivot summary kind (0 Sum, 1 Minimum,
// 2 Maximum, 3 Average, 4 Median, 5 Mode, 6 Standard deviation, 7 Count, 8 Count distinct).
// Kinds 0-6 read the texts as numbers and skip the others; with no number left (fewer than
// two for the deviation) Sum gives "0", Mode the empty text and the others `noNumberText`.
QString pivotSummaryText(int kind, const QStringList &texts,
                         const QString &noNumberText = QStringLiteral("0"));

// Builds a cross table of one value column of its upstream dataset: the distinct texts of
// the row-key columns ("Columns") become rows, those of the column-key columns ("Rows")
// become columns, and every cell summarises the values of the source rows sharing both
// keys; optional totals and drill-down links from each computed cell to its source rows.
class TransformPivot : public Transform
{
public:
    TransformPivot();

    // "Rows", "Columns", "Sum", "Summarize_As", "Non_Calc", "Totals", "Total_Type",
    // "Delimiter", "Drilldown".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformPivot>(); }
    // The cross table. Empty without exactly one upstream item, without a value column or
    // without any key column; a chosen key column the input no longer holds fails the item
    // naming it. Values that hold no number are reported (at most four lines, then one).
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "Rows", "Columns" and "Sum" follow the first upstream item.
    void setUpstream(const QList<SourceItem *> &upstream, bool newConnection) override;
    // "Total_Type" while totals are on and both key lists hold entries; "Delimiter" while a
    // key list holds more than one entry.
    QList<QPair<QString, bool>> parameterStates() const override;
    bool emptyValueHasMeaning(const Parameter &option) const override;
};
