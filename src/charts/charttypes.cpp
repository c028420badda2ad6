/*
 * Answers questions about a chart type by looking up its row in one constant table. The name,
 * axis, series and layout functions go through chartTypeTraits, while chartTypeValues walks the
 * table itself. A type's behaviour is therefore changed in its row, not in the functions. The rows
 * are never modified, and the references handed out stay valid for the whole run.
 */
#include "charts/charttypes.h"

#include "data/enumerationsui.h"

#include <climits>
#include <iterator>

namespace
{

using K = ChartSeriesKind;

// One row a type, in ChartType order.
const ChartTypeTraits ChartTypes[] = {
    // type, name, series, axes, line, area, smooth, horizontal, hole, stacks, max points,
    // help topic
    {ChartNone, "<None selected>", K::None, false, false, false, false, false, 0, true, INT_MAX,
     "Chart_data"},
    {ChartScatter, "Scatter", K::Scatter, true, false, false, false, false, 0, false, 10000,
     "Scatter_chart"},
    {ChartLine, "Line", K::Line, true, true, false, false, false, 0, true, 10000, "Line_chart"},
    {ChartSmoothLine, "Smooth Line", K::Line, true, true, false, true, false, 0, true, 10000,
     "Smooth_line_chart"},
    {ChartArea, "Area", K::Area, true, false, true, false, false, 0, true, 10000, "Area_chart"},
    {ChartVerticalBar, "Vertical Bar", K::Bars, true, false, false, false, false, 0, true, 1000,
     "Vertical_bar_chart"},
    {ChartHorizontalBar, "Horizontal Bar", K::Bars, true, false, false, false, true, 0, true, 1000,
     "Horizontal_bar_chart"},
    {ChartPie, "Pie", K::Pie, false, false, false, false, false, 0, false, 100, "Pie_chart"},
    {ChartDonut, "Donut", K::Pie, false, false, false, false, false, 0.35, false, 100,
     "Donut_chart"},
};

// Besides its type of -1, this row differs from the ChartNone row in having axes and in not
// stacking: chartTypeHasAxes(42) is true, chartTypeHasAxes(ChartNone) is false.
const ChartTypeTraits UnknownType{
    -1,    "<None selected>", K::None,     true, false, false, false, false, 0,
    false, INT_MAX,           "Chart_data"};

} // namespace

const ChartTypeTraits &chartTypeTraits(int chartType)
{
    // The number is used directly as the array index, so rows must follow the enum without gaps.
    // With nine rows, 8 gives the donut and 9 or -1 the fallback.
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
    // Smooth lines pass as well, because their row shares the Line kind.
    const ChartSeriesKind series = chartTypeTraits(chartType).series;
    return series == K::Scatter || series == K::Line || series == K::Area;
}

QList<int> chartLayoutValues(int chartType)
{
    if (chartTypeTraits(chartType).stacks)
        return {ChartGrouped, ChartFaceted, ChartStacked};
    return {ChartGrouped, ChartFaceted};
}
