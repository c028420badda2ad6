// Chart view: construction, the rebuild with theme, title, legend, axis options and pens,
// the axes of XY charts, counts and the status text.

#include "views/chartview.h"

#include "app/globals.h"
#include "charts/chartnode.h"
#include "charts/chartsupport.h"
#include "charts/charttypes.h"
#include "data/enumerationsio.h"
#include "data/enumerationsui.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QValueAxis>

#include <cfloat>
#include <cmath>

// Rebuilds a chart from its item's settings and dataset, from nothing on each update. updateChart
// empties the chart, lets one builder make the series for the chart type, then lays theme, title,
// legend, axis options and pens over them; the order matters, because later steps read or
// overwrite what earlier ones left. createAxes and dataBounds work from the series already in the
// chart, while xAxis and yAxis find axes by meaning rather than by place on screen, so horizontal
// bars need no special care elsewhere. Painting asks for the status text anew and draws it over
// the chart.
QT_CHARTS_USE_NAMESPACE

namespace
{

constexpr double MsPerDay = 86400000.0;

QString integerLabelFormat()
{
    return chartLabelFormatPattern(LabelI, 2);
}

// Infinity equals its own floor, so it has to be ruled out explicitly; negative whole numbers
// count as whole.
bool isWhole(double value)
{
    // Compared in double: a cast to int is undefined beyond its range.
    return std::isfinite(value) && std::floor(value) == value;
}

} // namespace

// Every tick is the minimum plus a multiple of the step, so two whole numbers make all ticks
// whole. A range of 0 to 10 with 6 ticks has step 2 and passes; with 5 ticks the step is 2.5 and
// it fails. The check for 2 ticks also keeps the division from a zero divisor.
bool hasIntegerTicks(const QValueAxis *axis)
{
    if (!axis || axis->tickCount() < 2)
        return false;
    const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
    return isWhole(axis->min()) && isWhole(step);
}

// The node is not owned and is read without a null check, even while painting, so it must be given
// and must outlive the view.
ChartView::ChartView(QWidget *parent, ChartNode *node)
    : QChartView(parent), m_node(node), m_chart(new QChart())
{
    setRenderHint(QPainter::Antialiasing);
    m_chart->setDropShadowEnabled(false);
    m_chart->setLocalizeNumbers(true);
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->setTheme(QChart::ChartThemeLight);
    // The view owns the chart from here and deletes it with itself; the empty chart it made
    // for itself is released by setChart and goes here.
    QChart *initial = chart();
    setChart(m_chart);
    delete initial;
    // Resizing changes the plot area without an updateChart, so the label layout has to follow
    // this signal.
    connect(m_chart, &QChart::plotAreaChanged, this, &ChartView::fitLabels);
}

ChartView::~ChartView() = default;

// removeAxis hands the axis back to the caller, hence the delete. The label axis is among those
// deleted, so its pointer is cleared here or it would dangle; the tick count of the date axis is
// reset for the same reason.
void ChartView::removeAxes()
{
    const QList<QAbstractAxis *> axes = m_chart->axes();
    for (QAbstractAxis *axis : axes) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    m_labelAxis = nullptr;
    m_dateTicks = 0;
}

void ChartView::clear()
{
    m_chart->setTitle(QString());
    // The series go before the axes, so that no series is still attached to an axis when it is
    // deleted.
    m_chart->removeAllSeries();
    removeAxes();
}

// A facet is a position in the full list, counted before unusable columns are dropped, so facets
// do not shift when a column is missing. With columns 2, 9, 4 and a dataset of 5 columns, facet -1
// gives 2 and 4, facet 1 gives an empty list and facet 2 gives 4.
QList<ColumnIndex> ChartView::buildColumns(int facet) const
{
    const QList<ColumnIndex> all = m_node->yColumnIndexes();
    QList<ColumnIndex> columns;
    const int count = m_node->dataset()->columnCount();
    for (int i = 0; i < all.size(); ++i) {
        if ((facet < 0 || i == facet) && all.at(i).isValid() && all.at(i).value() < count)
            columns.append(all.at(i));
    }
    return columns;
}

void ChartView::updateChart(int facet)
{
    // Comes before the early return too, so that a chart without usable columns does not keep its
    // former series.
    clear();
    QLocale locale;
    if (m_forFile)
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    m_chart->setLocale(locale);
    const int type = m_node->chartType();
    if (type == ChartNone || !m_node->xColumnIndex().isValid() ||
        m_node->yColumnIndexes().isEmpty()) {
        m_chart->setVisible(false);
        // The status text is drawn in paintEvent, so even a hidden chart needs a repaint to show
        // the new one.
        viewport()->update();
        return;
    }
    const ChartTypeTraits &traits = chartTypeTraits(type);
    switch (traits.series) {
    case ChartSeriesKind::Scatter:
        buildScatterSeries(facet);
        break;
    case ChartSeriesKind::Line:
        buildLineSeries(facet);
        break;
    case ChartSeriesKind::Area:
        buildAreaSeries(facet);
        break;
    case ChartSeriesKind::Bars:
        buildBarSeries(facet);
        break;
    case ChartSeriesKind::Pie:
        buildPieSeries(facet);
        break;
    case ChartSeriesKind::None:
        break;
    }
    // Comes after the series exist and before pens and fonts, because a change of theme overwrites
    // the colours, pens and fonts set earlier.
    applyTheme();
    m_chart->setTitle(m_node->chartTitle(facet));
    // The automatic legend position counts the markers, so the series must be in the chart by now.
    applyLegend();
    applyAxisOptions(xAxis(), m_node->settings().xAxis, m_node->xAxisTitle(), Qt::Horizontal);
    applyAxisOptions(yAxis(), m_node->settings().yAxis, m_node->yAxisTitle(facet), Qt::Vertical);
    if (traits.line || traits.area)
        applySeriesPens();
    // After the theme, which would reset the fonts, and before the labels are laid out below,
    // since their room depends on the font.
    if (m_forFile)
        applyFileFonts();
    addCategoryLabelAxis();
    fitDateLabels();
    // Set again because the constructor's setting need not survive the change of theme.
    m_chart->setDropShadowEnabled(false);
    m_chart->setVisible(true);
    viewport()->update();
}

QFont ChartView::fileFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    // Guides the choice of a substitute where no family of this name is installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(16);
    return font;
}

void ChartView::applyFileFonts()
{
    // The theme's texts follow the application font, which the window's preferences change.
    const QFont font = fileFont();
    m_chart->setTitleFont(font);
    m_chart->legend()->setFont(font);
    // Runs before addCategoryLabelAxis, so an axis added there is not reached by this loop.
    const QList<QAbstractAxis *> axes = m_chart->axes();
    for (QAbstractAxis *axis : axes) {
        axis->setLabelsFont(font);
        axis->setTitleFont(font);
    }
    const QList<QAbstractSeries *> series = m_chart->series();
    for (QAbstractSeries *one : series) {
        if (auto *pie = qobject_cast<QPieSeries *>(one)) {
            const QList<QPieSlice *> slices = pie->slices();
            for (QPieSlice *slice : slices)
                slice->setLabelFont(font);
        } else if (auto *bars = qobject_cast<QAbstractBarSeries *>(one)) {
            const QList<QBarSet *> sets = bars->barSets();
            for (QBarSet *set : sets)
                set->setLabelFont(font);
        }
    }
}

// The setting is an index into the table, so the order of the entries is the meaning of stored
// values, and the bound 7 must change with the table's length. Index 6 is the dark theme; -1 or 7
// falls back to the light one.
void ChartView::applyTheme()
{
    static const QChart::ChartTheme themes[] = {
        QChart::ChartThemeLight,        QChart::ChartThemeBlueNcs, QChart::ChartThemeBlueIcy,
        QChart::ChartThemeBlueCerulean, QChart::ChartThemeQt,      QChart::ChartThemeBrownSand,
        QChart::ChartThemeDark};
    const int theme = m_node->settings().theme;
    m_chart->setTheme(theme >= 0 && theme < 7 ? themes[theme] : QChart::ChartThemeLight);
}

void ChartView::applyLegend()
{
    QLegend *legend = m_chart->legend();
    if (!legend)
        return;
    legend->setShowToolTips(true);
    switch (m_node->settings().legendPosition) {
    case LegendBottom:
        legend->setAlignment(Qt::AlignBottom);
        legend->show();
        break;
    case LegendLeft:
        legend->setAlignment(Qt::AlignLeft);
        legend->show();
        break;
    case LegendTop:
        legend->setAlignment(Qt::AlignTop);
        legend->show();
        break;
    case LegendRight:
        legend->setAlignment(Qt::AlignRight);
        legend->show();
        break;
    case LegendHidden:
        legend->hide();
        break;
    default: {
        // Automatic placement: a single marker tells nothing apart and is hidden, 2 to 5 go below
        // the chart, and 6 or more go to the left, where they can stand under each other.
        const int markers = legend->markers().size();
        if (markers <= 1) {
            legend->hide();
        } else {
            legend->setAlignment(markers > 5 ? Qt::AlignLeft : Qt::AlignBottom);
            legend->show();
        }
    }
    }
}

// Options common to all axes come first, then those of the axis's own kind. The range is settled
// before the label format, because the format depends on where the ticks fall. Warnings go to the
// node and do not stop a value from being applied. The name in them is that of the logical axis:
// the Y axis of horizontal bars is called Y although it runs sideways.
void ChartView::applyAxisOptions(QAbstractAxis *axis, const ChartAxisOptions &o,
                                 const QString &title, Qt::Orientation orientation)
{
    if (!axis)
        return;
    const bool y = orientation == Qt::Vertical;
    const QString name = y ? QStringLiteral("Y") : QStringLiteral("X");
    axis->setVisible(o.showAxis);
    axis->setGridLineVisible(o.showGrid);
    axis->setTitleText(title);
    axis->setTitleVisible(!title.isEmpty());
    axis->setLabelsVisible(o.showLabels);
    axis->setLabelsAngle(o.labelAngle);
    const bool minCustom = o.minRangeOption == ChartRangeCustom;
    const bool maxCustom = o.maxRangeOption == ChartRangeCustom;
    // Compared only when both ends are custom; a single custom end is not checked against the
    // data. The negated form also catches equal ends, such as 5 and 5, and NaN.
    const bool badRange =
        minCustom && maxCustom && !(o.minRangeCustomValue < o.maxRangeCustomValue);
    // The axis name stands twice in the text, and one arg call fills both places.
    const QString rangeWarning =
        QStringLiteral("%1 axis minimum (%2) should be < %1 axis maximum (%3)")
            .arg(name)
            .arg(o.minRangeCustomValue)
            .arg(o.maxRangeCustomValue);
    // A category axis matches none of these branches and gets only the common options above.
    if (auto *value = qobject_cast<QValueAxis *>(axis)) {
        // Each setter moves the other end if the range would turn over, so with a minimum of 10
        // and a maximum of 5 the later setMax prevails; the warning below tells the user why.
        if (minCustom)
            value->setMin(o.minRangeCustomValue);
        if (maxCustom)
            value->setMax(o.maxRangeCustomValue);
        // Values that are all zero still get a range to draw in.
        if (y && !minCustom && !maxCustom && value->min() == 0.0 && value->max() == 0.0)
            value->setRange(-0.5, 0.5);
        // Changes the range and the number of ticks, custom ends included, so it has to run before
        // hasIntegerTicks is asked below.
        if (o.niceValues)
            value->applyNiceNumbers();
        if (badRange)
            m_node->addWarning(rangeWarning);
        if (o.labelFormat != LabelAutomatic) {
            value->setLabelFormat(chartLabelFormatPattern(o.labelFormat, o.labelPrecision));
            // Ticks at 0, 2.5 and 5 would lose their fraction as integers. The user's format is
            // kept all the same, with a warning.
            if (o.labelFormat == LabelI && !hasIntegerTicks(value))
                m_node->addWarning(QStringLiteral("Label format '%1' may truncate %2 axis values.")
                                       .arg(chartLabelFormatName(LabelI), name));
        } else if (hasIntegerTicks(value)) {
            value->setLabelFormat(integerLabelFormat());
        } else if (y) {
            // An empty format leaves the number form to the axis. An X axis with fractional ticks
            // is left as it was made.
            value->setLabelFormat(QString());
        }
    } else if (auto *log = qobject_cast<QLogValueAxis *>(axis)) {
        // A logarithm exists only above 0, so each end is checked by itself, besides the
        // comparison of the two. A minimum of 0 with a maximum of -1 therefore gives three
        // warnings.
        if (minCustom) {
            log->setMin(o.minRangeCustomValue);
            if (o.minRangeCustomValue <= 0)
                m_node->addWarning(
                    QStringLiteral("%1 axis minimum should be > 0 for a logarithmic scale")
                        .arg(name));
        }
        if (maxCustom) {
            log->setMax(o.maxRangeCustomValue);
            if (o.maxRangeCustomValue <= 0)
                m_node->addWarning(
                    QStringLiteral("%1 axis maximum should be > 0 for a logarithmic scale")
                        .arg(name));
        }
        if (badRange)
            m_node->addWarning(rangeWarning);
        if (o.labelFormat != LabelAutomatic)
            log->setLabelFormat(chartLabelFormatPattern(o.labelFormat, o.labelPrecision));
    } else if (auto *date = qobject_cast<QDateTimeAxis *>(axis)) {
        date->setFormat(o.labelDateFormat);
    }
}

// Changes copies of the pens and brushes the theme has coloured, so that only width, opacity and
// cap differ from the theme; it must run after applyTheme. Opacity is a percentage: 40 becomes an
// alpha of 0.4, for the outline and the fill of an area alike.
void ChartView::applySeriesPens()
{
    const double alpha = m_node->settings().opacity / 100.0;
    const ChartTypeTraits &traits = chartTypeTraits(m_node->chartType());
    // Only straight lines get round caps; smoothed ones keep the cap of the theme's pen.
    const bool roundCaps = traits.line && !traits.smooth;
    for (QAbstractSeries *series : m_chart->series()) {
        if (auto *area = qobject_cast<QAreaSeries *>(series)) {
            QPen pen = area->pen();
            pen.setWidthF(m_node->settings().lineThickness);
            QColor color = pen.color();
            color.setAlphaF(alpha);
            pen.setColor(color);
            area->setPen(pen);
            QBrush brush = area->brush();
            QColor fill = brush.color();
            fill.setAlphaF(alpha);
            brush.setColor(fill);
            // Brush and pen were copied, so without setting them back the changes would be lost.
            area->setBrush(brush);
        } else if (auto *line = qobject_cast<QLineSeries *>(series)) {
            QPen pen = line->pen();
            pen.setWidthF(m_node->settings().lineThickness);
            if (roundCaps)
                pen.setCapStyle(Qt::RoundCap);
            QColor color = pen.color();
            color.setAlphaF(alpha);
            pen.setColor(color);
            line->setPen(pen);
            line->setPointsVisible(m_node->settings().showLineDataPoints);
        }
    }
}

// Any scale other than the three logarithmic ones gives a linear axis, so an unknown stored value
// still draws.
QAbstractAxis *ChartView::createValueAxis(int scale)
{
    auto logAxis = [](double base) {
        auto *axis = new QLogValueAxis();
        axis->setBase(base);
        return static_cast<QAbstractAxis *>(axis);
    };
    switch (scale) {
    case AxisLogE:
        return logAxis(2.71828182845);
    case AxisLog10:
        return logAxis(10.0);
    case AxisLog2:
        return logAxis(2.0);
    default:
        return new QValueAxis();
    }
}

// The series must already be in the chart: their bounds are read here and the new axes are
// attached to each. An unknown reading of X creates no axes.
void ChartView::createAxes(int xAs)
{
    const QList<QAbstractSeries *> series = m_chart->series();
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    dataBounds(xMin, xMax, yMin, yMax);
    // An axis has to belong to the chart before a series can be attached to it, hence the order.
    // Returns the Y axis so that its range can be set at the end.
    auto attach = [&](QAbstractAxis *x, QAbstractAxis *y) {
        m_chart->addAxis(x, Qt::AlignBottom);
        m_chart->addAxis(y, Qt::AlignLeft);
        for (QAbstractSeries *s : series) {
            s->attachAxis(x);
            s->attachAxis(y);
        }
        return y;
    };
    QAbstractAxis *y = nullptr;
    if (xAs == ChartXText) {
        const Dataset *data = m_node->dataset();
        const ColumnIndex x = m_node->xColumnIndex();
        // One category for each row, in row order, so that category i belongs to row i. The axis
        // drops repeated categories: rows a, b, a would leave two categories for three rows, which
        // is why the texts are made distinct first.
        QStringList texts;
        for (int r = 0; r < data->rowCount(); ++r)
            texts.append(data->cell(RowIndex(r), x));
        auto *categories = new QBarCategoryAxis();
        categories->append(uniqueCategoryLabels(texts));
        y = attach(categories, createValueAxis(m_node->settings().yAxis.scale));
    } else if (xAs == ChartXNumeric) {
        const ChartSettings &s = m_node->settings();
        if (s.xAxis.scale == AxisLinear && s.yAxis.scale == AxisLinear) {
            // Makes and attaches both axes from the series and gives them their ranges, so the
            // range set at the end is skipped. One logarithmic scale is enough to need the axes
            // made by hand.
            m_chart->createDefaultAxes();
            return;
        }
        y = attach(createValueAxis(s.xAxis.scale), createValueAxis(s.yAxis.scale));
    } else if (xAs == ChartXDate) {
        auto *dates = new QDateTimeAxis();
        y = attach(dates, createValueAxis(m_node->settings().yAxis.scale));
        // Move the last tick onto a whole number of days. Without points the bounds are
        // inverted and nothing is moved.
        const int n = dates->tickCount();
        if (xMax >= xMin && n >= 2) {
            // The step between ticks is rounded up to whole days. With 5 ticks over 10 days, 10 /
            // 4 = 2.5 becomes 3, and the axis ends 12 days after its start. A single point gives
            // step 0 and an end equal to xMax, so nothing moves.
            const double days = std::ceil((xMax - xMin) / (n - 1) / MsPerDay);
            const double end = xMin + (n - 1) * days * MsPerDay;
            if (end != xMax)
                dates->setMax(QDateTime::fromMSecsSinceEpoch(qint64(end)));
        }
    } else {
        return;
    }
    // Bounds still inverted mean there were no points; the axis then runs from 0 to 1.
    if (yMax >= yMin)
        y->setRange(yMin, yMax);
    else
        y->setRange(0.0, 1.0);
}

// Starts with the bounds inverted, so that the first point sets all four. Without points the
// minimum stays above the maximum, which is how createAxes recognises empty data. Bars and pies
// add nothing.
void ChartView::dataBounds(double &xMin, double &xMax, double &yMin, double &yMax) const
{
    xMin = yMin = DBL_MAX;
    xMax = yMax = -DBL_MAX;
    auto add = [&](const QPointF &p) {
        xMin = qMin(xMin, p.x());
        xMax = qMax(xMax, p.x());
        yMin = qMin(yMin, p.y());
        yMax = qMax(yMax, p.y());
    };
    const bool area = isAreaChart(m_node->chartType());
    for (QAbstractSeries *series : m_chart->series()) {
        if (area) {
            auto *a = qobject_cast<QAreaSeries *>(series);
            if (!a)
                continue;
            // The lower line can only extend the minima; the maxima come from the upper one. A
            // lower line at 0 under an upper one from 3 to 7 gives a Y range of 0 to 7.
            if (a->lowerSeries()) {
                for (const QPointF &p : a->lowerSeries()->pointsVector()) {
                    xMin = qMin(xMin, p.x());
                    yMin = qMin(yMin, p.y());
                }
            }
            if (a->upperSeries()) {
                for (const QPointF &p : a->upperSeries()->pointsVector())
                    add(p);
            }
        } else if (auto *xy = qobject_cast<QXYSeries *>(series)) {
            for (const QPointF &p : xy->pointsVector())
                add(p);
        }
    }
}

// The axis that carries the X column, which stands upright for horizontal bars. Null when the
// chart has none, as after clear, so callers must check.
QAbstractAxis *ChartView::xAxis() const
{
    const bool horizontal = chartTypeTraits(m_node->chartType()).horizontal;
    const QList<QAbstractAxis *> axes = m_chart->axes(horizontal ? Qt::Vertical : Qt::Horizontal);
    return axes.isEmpty() ? nullptr : axes.first();
}

// The counterpart of xAxis with the directions swapped: for horizontal bars the values run
// sideways.
QAbstractAxis *ChartView::yAxis() const
{
    const bool horizontal = chartTypeTraits(m_node->chartType()).horizontal;
    const QList<QAbstractAxis *> axes = m_chart->axes(horizontal ? Qt::Horizontal : Qt::Vertical);
    return axes.isEmpty() ? nullptr : axes.first();
}

bool ChartView::yAxisRange(double &minimum, double &maximum) const
{
    QAbstractAxis *axis = yAxis();
    if (auto *value = qobject_cast<QValueAxis *>(axis)) {
        minimum = value->min();
        maximum = value->max();
        return true;
    }
    // A logarithmic axis is not a kind of QValueAxis, so it has to be tried separately.
    if (auto *log = qobject_cast<QLogValueAxis *>(axis)) {
        minimum = log->min();
        maximum = log->max();
        return true;
    }
    return false;
}

int ChartView::yAxisTickCount() const
{
    if (auto *value = qobject_cast<QValueAxis *>(yAxis()))
        return value->tickCount();
    // 0 stands for an axis without a settable number of ticks, the logarithmic one included.
    return 0;
}

// Does nothing for an axis that is neither linear nor logarithmic. The axis may move its other end
// to keep the range valid, so set both ends when giving a whole range.
void ChartView::setYAxisMin(double value)
{
    QAbstractAxis *axis = yAxis();
    if (auto *v = qobject_cast<QValueAxis *>(axis))
        v->setMin(value);
    else if (auto *log = qobject_cast<QLogValueAxis *>(axis))
        log->setMin(value);
}

void ChartView::setYAxisMax(double value)
{
    QAbstractAxis *axis = yAxis();
    if (auto *v = qobject_cast<QValueAxis *>(axis))
        v->setMax(value);
    else if (auto *log = qobject_cast<QLogValueAxis *>(axis))
        log->setMax(value);
}

void ChartView::setYAxisTickCount(int count)
{
    if (auto *value = qobject_cast<QValueAxis *>(yAxis()))
        value->setTickCount(count);
}

// Needed after the range or the tick count was changed from outside, since the format chosen in
// updateChart suited the former ticks. It does not look at the user's label format, so call it
// only where that is automatic.
void ChartView::applyAutomaticYLabelFormat()
{
    if (auto *value = qobject_cast<QValueAxis *>(yAxis()))
        value->setLabelFormat(hasIntegerTicks(value) ? integerLabelFormat() : QString());
}

int ChartView::seriesCount() const
{
    return m_chart->series().size();
}

// An area counts its upper line only, so a band of 10 points counts 10 and not 20. Bars count
// every value of every set: 3 sets over 4 categories make 12.
int ChartView::pointCount() const
{
    int count = 0;
    for (QAbstractSeries *series : m_chart->series()) {
        if (auto *area = qobject_cast<QAreaSeries *>(series)) {
            if (area->upperSeries())
                count += area->upperSeries()->count();
        } else if (auto *xy = qobject_cast<QXYSeries *>(series)) {
            count += xy->count();
        } else if (auto *bars = qobject_cast<QAbstractBarSeries *>(series)) {
            for (QBarSet *set : bars->barSets())
                count += set->count();
        } else if (auto *pie = qobject_cast<QPieSeries *>(series)) {
            count += pie->count();
        }
    }
    return count;
}

bool ChartView::isEmpty() const
{
    return !m_chart || m_chart->series().isEmpty();
}

// The first case that applies wins, so the order is one of priority: the run state, then the
// missing settings, then the limits. No data comes last because an empty chart also results from
// the cases before it. A column that is chosen but has no valid index also ends there, as
// updateChart leaves the chart empty for it.
QString ChartView::statusText() const
{
    switch (m_node->status()) {
    case StatusToDo:
        return isAutoRunOn() ? QStringLiteral("Awaiting update") : QStringLiteral("Run to update");
    case StatusProcessing:
        return QStringLiteral("Processing...");
    default:
        break;
    }
    if (m_node->chartType() == ChartNone)
        return QStringLiteral("Select a chart type");
    if (m_node->settings().xColumn.isNull())
        return QStringLiteral("Select a column for the X axis");
    if (m_node->settings().yColumns.isEmpty())
        return QStringLiteral("Select one or more columns for the Y axis");
    if (m_node->hasTooManyPoints())
        return QStringLiteral("Too many data points");
    if (m_node->hasTooManyFacetRows())
        return QStringLiteral("Too many rows of facets");
    if (m_chart->series().isEmpty())
        return QStringLiteral("No data");
    return QString();
}

// The layout has to settle between the resize and the reading of the geometry, or the scene
// rectangle could be taken from a chart not yet laid out. Call it before paintChart, which takes
// its source area from the same geometry.
void ChartView::fitChartToView()
{
    m_chart->resize(size());
    settleLayout();
    setSceneRect(m_chart->geometry());
}

// The chart is stretched to fill the target, so the caller keeps the proportions: a 400 by 300
// chart in an 800 by 300 target is drawn at double width only.
void ChartView::paintChart(QPainter *painter, const QRectF &target)
{
    scene()->render(painter, target, m_chart->geometry(), Qt::IgnoreAspectRatio);
}

void ChartView::paintEvent(QPaintEvent *event)
{
    QChartView::paintEvent(event);
    // Opened on the viewport, where the scene was drawn, and only after the base class has
    // finished its own painting, so the text lies on top.
    QPainter painter(viewport());
    paintPlaceholderText(&painter, viewport()->rect(), statusText(), false);
}
