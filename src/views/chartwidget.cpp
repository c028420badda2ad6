/*
 * Keeps one ChartView per facet in a grid and draws them from the node's settings, on screen or
 * for a file. replot() rebuilds the grid and clears the views, then either leaves a message with
 * the node or lets the views draw, after which shareYRange() evens out their Y axes. Output to a
 * file sets setForFile() first, then calls replotForPainting() and paintPlot(). The factory at the
 * end creates these widgets for chart nodes.
 */
#include "views/chartwidget.h"

#include "app/busycursor.h"
#include "charts/chartnode.h"
#include "charts/charttypes.h"
#include "data/enumerationsui.h"
#include "data/numbertext.h"
#include "views/chartview.h"
#include "widgets/updateblocker.h"

#include <QGraphicsScene>
#include <QGridLayout>
#include <QPainter>

#include <cfloat>

ChartWidget::ChartWidget(ChartNode *node) : QWidget(nullptr), m_node(node)
{
    m_layout = new QGridLayout(this);
}

ChartWidget::~ChartWidget() = default;

void ChartWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
}

// True also covers the case where a setting is still to be chosen and only a hint is given; false
// means there is no node or a limit is exceeded. With a node, the views are cleared before any of
// these exits, so an old chart does not stay beside a new message.
bool ChartWidget::replot()
{
    BusyCursor busy;
    if (!m_node)
        return false;
    UpdateBlocker blocker(this);

    // A grid layout keeps its rows, columns and stretches after its items have gone, so a new one
    // is made. The old one must go first, as a widget holds one layout; deleting it leaves the
    // views alive.
    delete m_layout;
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // With too many facet rows one view is enough, since it stays empty. A facet count of zero
    // still yields one view.
    const int needed = m_node->hasTooManyFacetRows() ? 1 : qMax(1, m_node->facetCount());
    while (m_views.size() > needed)
        delete m_views.takeLast();
    while (m_views.size() < needed) {
        auto *view = new ChartView(this, m_node);
        view->setForFile(m_forFile);
        if (m_forFile)
            view->scene()->setFont(font());
        m_views.append(view);
    }

    // With three across, view 4 lands in row 1, column 1. The lower bound of 1 prevents a division
    // by zero.
    const int across = qMax(1, m_node->settings().facetsAcross);
    for (int i = 0; i < m_views.size(); ++i) {
        ChartView *view = m_views.at(i);
        view->clear();
        m_layout->addWidget(view, i / across, i % across);
    }
    for (int c = 0; c < m_layout->columnCount(); ++c)
        m_layout->setColumnStretch(c, 1);
    for (int r = 0; r < m_layout->rowCount(); ++r)
        m_layout->setRowStretch(r, 1);

    if (m_node->chartType() == ChartNone) {
        m_node->addWarning(QStringLiteral("Select a chart type"));
        return true;
    }
    if (m_node->settings().xColumn.isNull()) {
        m_node->addWarning(QStringLiteral("Select a data column for the X axis"));
        return true;
    }
    if (m_node->settings().yColumns.isEmpty()) {
        m_node->addWarning(QStringLiteral("Select one or more data columns for the Y axis"));
        return true;
    }
    if (m_node->hasTooManyPoints()) {
        m_node->addWarning(
            QStringLiteral("%1 charts can display a maximum of %2 data points (per facet, if "
                           "faceted) - you can use a 'Sample', 'Filter' or 'Slice' transforms to "
                           "reduce the amount of data")
                .arg(chartTypeName(m_node->chartType()),
                     intText(m_node->maxPointsPerFacet(), true)));
        return false;
    }
    if (m_node->hasTooManyFacetRows()) {
        const int max = ChartNode::maxFacetGridSize();
        m_node->addWarning(
            QStringLiteral("A maximum of %1 rows of facets can be displayed").arg(max));
        if (m_node->settings().facetsAcross < max && m_node->facetCount() < max * max)
            m_node->addWarning(QStringLiteral("Try increasing the number of facets across"));
        return false;
    }

    const bool faceted = m_node->settings().chartLayout == ChartFaceted;
    // -1 tells the view that the chart is not split, which differs from facet 0.
    for (int i = 0; i < m_views.size(); ++i)
        m_views.at(i)->updateChart(faceted ? i : -1);
    shareYRange();
    return true;
}

// Finds the lowest and highest ends over the views, then sets them on the views: ranges 0 to 10
// and 5 to 40 both become 0 to 40. It reads the axes, so it has to follow updateChart(). An end
// the user fixed is left alone.
void ChartWidget::shareYRange()
{
    const ChartSettings &s = m_node->settings();
    if (!chartTypeHasAxes(s.chartType) || s.chartLayout != ChartFaceted ||
        !s.yAxisSameRangeAllFacets || m_views.size() < 2) {
        return;
    }
    const bool minAuto = s.yAxis.minRangeOption == ChartRangeAutomatic;
    const bool maxAuto = s.yAxis.maxRangeOption == ChartRangeAutomatic;
    if (!minAuto && !maxAuto)
        return;
    double low = DBL_MAX;
    double high = -DBL_MAX;
    double widest = 0.0;
    int ticks = 0;
    bool found = false;
    for (ChartView *view : qAsConst(m_views)) {
        double min = 0.0;
        double max = 0.0;
        // Facets without a value axis (no points) have no range to share.
        if (!view->yAxisRange(min, max))
            continue;
        found = true;
        low = qMin(low, min);
        high = qMax(high, max);
        // Takes the tick count of the facet with the widest range, the nearest in width to the
        // shared one. If no range has any width, `ticks` stays 0 and tick counts are not touched.
        if (max - min > widest) {
            widest = max - min;
            ticks = view->yAxisTickCount();
        }
    }
    if (!found)
        return;
    for (ChartView *view : qAsConst(m_views)) {
        if (minAuto)
            view->setYAxisMin(low);
        if (maxAuto)
            view->setYAxisMax(high);
        if (s.yAxis.scale == AxisLinear) {
            if (ticks >= 2)
                view->setYAxisTickCount(ticks);
            // Comes last, once the range and the ticks of the axis are final.
            if (s.yAxis.labelFormat == 0)
                view->applyAutomaticYLabelFormat();
        }
    }
}

void ChartWidget::clearCharts()
{
    for (ChartView *view : qAsConst(m_views)) {
        view->clear();
        view->viewport()->update();
    }
    update();
}

int ChartWidget::pointCount() const
{
    int count = 0;
    for (ChartView *view : m_views)
        count += view->pointCount();
    return count;
}

int ChartWidget::seriesCount() const
{
    int count = 0;
    for (ChartView *view : m_views)
        count += view->seriesCount();
    return count;
}

bool ChartWidget::isEmpty() const
{
    for (ChartView *view : m_views) {
        if (!view->isEmpty())
            return false;
    }
    return true;
}

void ChartWidget::setForFile(bool on)
{
    // Remembered for the views that replot() creates later, which get the same setting and font
    // there.
    m_forFile = on;
    if (on)
        setFont(ChartView::fileFont());
    for (ChartView *view : qAsConst(m_views)) {
        view->setForFile(on);
        if (on)
            view->scene()->setFont(font());
    }
}

// A layout is otherwise applied by a posted event, too late for painting right away. Activating it
// gives the views their final geometry before the charts are fitted to them.
void ChartWidget::replotForPainting()
{
    replot();
    layout()->activate();
    if (m_forFile) {
        for (ChartView *view : qAsConst(m_views))
            view->fitChartToView();
    }
}

void ChartWidget::paintPlot(QPainter *painter)
{
    if (!m_forFile) {
        render(painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        return;
    }
    // Only the charts themselves: the widgets around them would bring the window's palette
    // and style sheet into the file.
    for (ChartView *view : qAsConst(m_views))
        view->paintChart(painter, QRectF(view->geometry()));
}

namespace
{

class ChartWidgetFactory : public ChartPlotFactory
{
public:
    ChartPlot *createPlot(ChartNode *node) override { return new ChartWidget(node); }

    // The caller owns the widget. The file mode is set before the first replot(), so its views
    // start out with the file font.
    std::unique_ptr<ChartPlot> createOffscreenPlot(ChartNode *node, const QSize &size) override
    {
        auto widget = std::make_unique<ChartWidget>(node);
        widget->setAttribute(Qt::WA_DontShowOnScreen);
        widget->setForFile(true);
        widget->resize(size);
        return widget;
    }
};

} // namespace

// Null without a node, without a plot, or when the plot is of another class.
ChartWidget *chartWidgetOf(const ChartNode *node)
{
    return node ? dynamic_cast<ChartWidget *>(node->plot()) : nullptr;
}

void installChartPlots()
{
    // Static because only its address is handed over, so it must outlive this call; a second call
    // passes the same object.
    static ChartWidgetFactory factory;
    setChartPlotFactory(&factory);
}
