/*
 * Keeps one program-wide pointer to the plot factory, null until one is installed.
 */
#include "charts/chartplot.h"

namespace
{

ChartPlotFactory *s_chartPlotFactory = nullptr;

} // namespace

void setChartPlotFactory(ChartPlotFactory *factory)
{
    s_chartPlotFactory = factory;
}

ChartPlotFactory *chartPlotFactory()
{
    return s_chartPlotFactory;
}
