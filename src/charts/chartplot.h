#pragma once

// The plot of a chart item, drawn by the window side: the chart item asks for one through the
// factory the window installs, keeps the plot shown in its panel and draws an off-screen one
// into image and PDF files. Without a factory (programs and tests of the engine alone) the
// item has no plot and writes no chart file.

#include <QSize>

#include <memory>

class ChartNode;
class QPainter;

class ChartPlot
{
public:
    virtual ~ChartPlot() = default;
    // Checks the item's settings and limits (warnings on the item) and rebuilds the charts.
    // True when the charts were drawn or a setting is still missing; false when a limit is
    // exceeded.
    virtual bool replot() = 0;
    // Empties every chart.
    virtual void clearCharts() = 0;
    virtual int pointCount() const = 0;
    virtual int seriesCount() const = 0;
    // True when no chart holds a series.
    virtual bool isEmpty() const = 0;
    // The size the plot is laid out at.
    virtual QSize plotSize() const = 0;
    // Replots and lays the plot out at its size, ready to be painted.
    virtual void replotForPainting() = 0;
    // Paints the plot with the painter, its top left corner at the painter's origin.
    virtual void paintPlot(QPainter *painter) = 0;
};

// Makes the plots of chart items; installed by the window side (not owned).
class ChartPlotFactory
{
public:
    virtual ~ChartPlotFactory() = default;
    // The plot shown in the item's panel; the item owns it.
    virtual ChartPlot *createPlot(ChartNode *node) = 0;
    // A plot of the item at `size`, drawn off-screen only and never shown.
    virtual std::unique_ptr<ChartPlot> createOffscreenPlot(ChartNode *node, const QSize &size) = 0;
};

// Installs the factory (not owned); null removes it.
void setChartPlotFactory(ChartPlotFactory *factory);
// The installed factory; null without a window side.
ChartPlotFactory *chartPlotFactory();
