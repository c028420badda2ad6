#pragma once

// The widget that holds the charts of a chart item: one ChartView for the Grouped and Stacked
// layouts, one per Y column (facet) in a grid for the Faceted layout.

#include <QList>
#include <QWidget>

class ChartNode;
class ChartView;
class QGridLayout;

class ChartWidget : public QWidget
{
    Q_OBJECT

public:
    // A widget without parent and without views; the item is not owned.
    explicit ChartWidget(ChartNode *node);
    ~ChartWidget() override;

    // Checks the settings and limits (warnings on the item) and rebuilds every view. True
    // when the charts were drawn or a setting is still missing; false when a limit is
    // exceeded.
    bool replot();
    // Empties every view's chart.
    void clearCharts();
    int pointCount() const;
    int seriesCount() const;
    // True when every view is empty, also without views.
    bool isEmpty() const;
    QList<ChartView *> views() const { return m_views; }
    ChartNode *node() const { return m_node; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void shareYRange();

    ChartNode *m_node;
    QGridLayout *m_layout;
    QList<ChartView *> m_views;
};
