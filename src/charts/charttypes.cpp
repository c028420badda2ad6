#include "charts/charttypes.h"

#include "data/enumerationsui.h"

#include <climits>
#include <iterator>

namespace
{

using K = ChartSeriesKind;

// One row a type, in ChartType order.
const ChartTypeTraits ChartTypes[] = {
    // type, name, series, axes, line, area, smooth, horizontal, hole, stacks, max points
    {ChartNone, "<None selected>", K::None, false, false, false, false, false, 0, true, INT_MAX},
    {ChartScatter, "Scatter", K::Scatter, true, false, false, false, false, 0, false, 10000},
    {ChartLine, "Line", K::Line, true, true, false, false, false, 0, true, 10000},
    {ChartSmoothLine, "Smooth Line", K::Line, true, true, false, true, false, 0, true, 10000},
    {ChartArea, "Area", K::Area, true, false, true, false, false, 0, true, 10000},
    {ChartVerticalBar, "Vertical Bar", K::Bars, true, false, false, false, false, 0, true, 1000},
    {ChartHorizontalBar, "Horizontal Bar", K::Bars, true, false, false, false, true, 0, true, 1000},
    {ChartPie, "Pie", K::Pie, false, false, false, false, false, 0, false, 100},
    {ChartDonut, "Donut", K::Pie, false, false, false, false, false, 0.35, false, 100},
};

const ChartTypeTraits UnknownType{
    -1, "<None selected>", K::None, true, false, false, false, false, 0, false, INT_MAX};

} // namespace

const ChartTypeTraits &chartTypeTraits(int chartType)
{
    if (chartType < 0 || chartType >= int(std::size(ChartTypes)))
        return UnknownType;
    return ChartTypes[chartType];
}

QList<int> chartTypeValues(bool includeNone)
{
    QList<int> values;
    for (const ChartTypeTraits &row : ChartTypes) {
        if (includeNone || row.type != ChartNone)
            values.append(row.type);
    }
    return values;
}

QString chartTypeName(int code)
{
    return QString::fromLatin1(chartTypeTraits(code).name);
}

bool isAreaChart(int chartType)
{
    return chartTypeTraits(chartType).area;
}

bool isLineChart(int chartType)
{
    return chartTypeTraits(chartType).line;
}

bool chartTypeHasAxes(int chartType)
{
    return chartTypeTraits(chartType).axes;
}

bool chartTypeHasXValues(int chartType)
{
    const ChartSeriesKind series = chartTypeTraits(chartType).series;
    return series == K::Scatter || series == K::Line || series == K::Area;
}

QList<int> chartLayoutValues(int chartType)
{
    if (chartTypeTraits(chartType).stacks)
        return {ChartGrouped, ChartFaceted, ChartStacked};
    return {ChartGrouped, ChartFaceted};
}
