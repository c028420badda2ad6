/*
 * Collects the example rows of each metric, up to a cap.
 */
#include "data/columnstatistics.h"

void ColumnStatistics::addExampleRow(int metric, RowIndex row, int cap, bool restart)
{
    // Returns before the restart, so a cap of 0 leaves an earlier list as it was.
    if (cap == 0)
        return;
    QList<RowIndex> &rows = examples[metric];
    if (restart)
        rows.clear();
    if (cap < 0 || rows.size() < cap)
        rows.append(row);
}
