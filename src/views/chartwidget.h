#pragma once

// The widget that holds the charts of a chart item: one ChartView for the Grouped and Stacked
// layouts, one per Y column (facet) in a grid for the Faceted layout. It is the chart item's
// ChartPlot; installChartPlots() makes the chart items build theirs from it.

#include "charts/chartplot.h"

#include <QList>
#include <QWidget>

class ChartNode;
class ChartView;
class QGridLayout;

class ChartWidget : public QWidget, public ChartPlot
{
    Q_OBJECT

public:
    // A widget without parent and without views; the item is not owned.
    explicit ChartWidget(ChartNode *node);
    ~ChartWidget() override;

    // Checks the settings and limits (warnings on the item) and rebuilds every view. True
    // when the charts were drawn or a setting is still missing; false when a limit is
    // exceeded.
    bool replot() override;
    // Empties every view's chart.
    void clearCharts() override;
    int pointCount() const override;
    int seriesCount() const override;
    // True when every view is empty, also without views.
    bool isEmpty() const override;
    QSize plotSize() const override { return size(); }
    void replotForPainting() override;
    void paintPlot(QPainter *painter) override;
    QList<ChartView *> views() const { return m_views; }
    // A plot drawn only into files: its charts are laid out and painted from the item's
    // settings alone, in a fixed font and without the window's palette, style sheet or
    // number grouping, so that a window and a command-line run write the same file.
    void setForFile(bool on);
    ChartNode *node() const { return m_node; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void shareYRange();

    ChartNode *m_node;
    QGridLayout *m_layout;
    QList<ChartView *> m_views;
    bool m_forFile = false;
};

// The chart item's plot as its widget; null when it has none.
ChartWidget *chartWidgetOf(const ChartNode *node);
// Installs the factory that makes ChartWidget the plot of every chart item made afterwards.
void installChartPlots();
