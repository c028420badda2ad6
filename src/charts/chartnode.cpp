// Chart item: settings, derived texts, limits, identity and the run.

#include "charts/chartnode.h"

#include "app/colors.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "charts/chartplot.h"
#include "data/enumerationsui.h"
#include "data/numbertext.h"
#include "data/textutils.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <climits>

namespace ChartSettingChecks
{

bool clampInt(int &value, int low, int high)
{
    const int bounded = qBound(low, value, high);
    const bool changed = bounded != value;
    value = bounded;
    return changed;
}

bool clampDouble(double &value, double low, double high)
{
    // NaN compares false with everything: it takes the lower bound.
    const double bounded = value >= low ? (value <= high ? value : high) : low;
    const bool changed = bounded != value;
    value = bounded;
    return changed;
}

bool knownValue(int &value, const QList<int> &values, int fallback)
{
    if (values.contains(value))
        return false;
    value = fallback;
    return true;
}

} // namespace ChartSettingChecks

namespace
{

using namespace ChartSettingChecks;
using namespace ChartRanges;

// Longest column name shown before it is cut.
constexpr int MaxNameLength = 30;

QList<int> range(int low, int high)
{
    QList<int> values;
    for (int v = low; v <= high; ++v)
        values.append(v);
    return values;
}

int known(int value, const QList<int> &values, int fallback)
{
    knownValue(value, values, fallback);
    return value;
}

int clamped(int value, int low, int high)
{
    clampInt(value, low, high);
    return value;
}

double clampedDouble(double value, double low, double high)
{
    clampDouble(value, low, high);
    return value;
}

QColor roleColor(const Node *node, int role, bool active)
{
    if (GraphScene *s = node->graphScene())
        return s->themeColor(role, active);
    const QColor c = applicationColors()->color(role);
    return active ? c : lightenColor(c);
}

QStringList preferredDateFormats()
{
    if (Settings *store = settings())
        return OptionDefaults(*store).dateFormatList();
    return {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd/MM/yyyy"),
            QStringLiteral("MM/dd/yyyy")};
}

void sanitizeAxis(ChartAxisOptions &a)
{
    knownValue(a.titleOption, range(0, 2), ChartTitleHidden);
    knownValue(a.scale, range(0, 3), AxisLinear);
    knownValue(a.minRangeOption, range(0, 1), ChartRangeAutomatic);
    knownValue(a.maxRangeOption, range(0, 1), ChartRangeAutomatic);
    knownValue(a.labelFormat, chartLabelFormatValues(), 0);
    clampInt(a.labelPrecision, MinLabelPrecision, MaxLabelPrecision);
    clampInt(a.labelAngle, MinLabelAngle, MaxLabelAngle);
}

} // namespace

// --- Construction ------------------------------------------------------------------------

ChartNode::ChartNode(const QString &alias)
    : Node(-1, QString(), alias), m_pdfPageSize(defaultPdfPageSize()),
      m_customTitle(QStringLiteral("%1 vs %2").arg(QStringLiteral("$(X)"), QStringLiteral("$(Y)")))
{
    createWidget();
}

ChartNode::ChartNode(int id, const QString &comment, int chartType, const ColumnRef &xColumn,
                     int xAs, bool yAxisSameRangeAllFacets, const QList<ColumnRef> &yColumns,
                     int chartLayout, int facetsAcross, bool writeToFile, const QString &path,
                     const QString &expandedPath, int imageType, const QSize &imageSize,
                     int pdfPageSize, int pdfOrientation, const ChartAxisOptions &xAxisOptions,
                     const ChartAxisOptions &yAxisOptions, int theme, int titleOption,
                     const QString &customTitle, int legendPosition, double lineThickness,
                     int opacity, bool showLineDataPoints, int pointSizeOption,
                     double customPointSize, int pdfResolution, const QString &alias)
    : Node(id, comment, alias), m_xColumn(xColumn), m_yColumns(yColumns),
      m_writeToFile(writeToFile), m_path(path), m_expandedPath(expandedPath), m_xAxis(xAxisOptions),
      m_yAxis(yAxisOptions), m_yAxisSameRangeAllFacets(yAxisSameRangeAllFacets),
      m_customTitle(customTitle), m_showLineDataPoints(showLineDataPoints)
{
    setChartType(chartType);
    setXAs(xAs);
    setChartLayout(chartLayout);
    setFacetsAcross(facetsAcross);
    setImageType(imageType);
    setImageWidth(imageSize.width());
    setImageHeight(imageSize.height());
    setPdfPageSize(pdfPageSize);
    setPdfOrientation(pdfOrientation);
    sanitizeAxis(m_xAxis);
    sanitizeAxis(m_yAxis);
    // The Y axis has no date labels of its own.
    m_yAxis.labelDateFormat = QStringLiteral("yyyy-MM-dd");
    setTheme(theme);
    setTitleOption(titleOption);
    setLegendPosition(legendPosition);
    setLineThickness(lineThickness);
    setOpacity(opacity);
    setPointSizeOption(pointSizeOption);
    setCustomPointSize(customPointSize);
    setPdfResolution(pdfResolution);
    createWidget();
}

ChartNode::~ChartNode()
{
    delete m_plot;
}

void ChartNode::createWidget()
{
    // Widgets need a widget application; data-only programs get an item without a chart.
    ChartPlotFactory *factory = chartPlotFactory();
    if (!m_plot && factory && qobject_cast<QApplication *>(QCoreApplication::instance()))
        m_plot = factory->createPlot(this);
}

// --- Setters -----------------------------------------------------------------------------

void ChartNode::setChartType(int type)
{
    m_chartType = known(type, chartTypeValues(true), ChartNone);
}

void ChartNode::setXAs(int xAs)
{
    m_xAs = known(xAs, range(0, 3), ChartXAutomatic);
}

void ChartNode::setFacetsAcross(int across)
{
    m_facetsAcross = clamped(across, MinFacetsAcross, MaxFacetsAcross);
}

void ChartNode::setChartLayout(int layout)
{
    m_chartLayout = known(layout, range(0, 2), ChartGrouped);
}

void ChartNode::setImageType(int type)
{
    m_imageType = known(type, range(0, 2), ChartImagePng);
}

void ChartNode::setImageWidth(int width)
{
    m_imageSize.setWidth(clamped(width, MinImageSize, MaxImageSize));
}

void ChartNode::setImageHeight(int height)
{
    m_imageSize.setHeight(clamped(height, MinImageSize, MaxImageSize));
}

void ChartNode::setPdfPageSize(int size)
{
    m_pdfPageSize = known(size, pdfPageSizeValues(), defaultPdfPageSize());
}

void ChartNode::setPdfOrientation(int orientation)
{
    m_pdfOrientation = known(orientation, range(0, 1), PdfPortrait);
}

void ChartNode::setTheme(int theme)
{
    m_theme = known(theme, chartThemeValues(), ChartThemeLightCode);
}

void ChartNode::setTitleOption(int option)
{
    m_titleOption = known(option, range(0, 2), ChartTitleAutomatic);
}

void ChartNode::setLegendPosition(int position)
{
    m_legendPosition = known(position, chartLegendPositionValues(), 0);
}

void ChartNode::setLineThickness(double thickness)
{
    m_lineThickness = clampedDouble(thickness, MinLineThickness, MaxLineThickness);
}

void ChartNode::setOpacity(int percent)
{
    m_opacity = clamped(percent, MinOpacity, MaxOpacity);
}

void ChartNode::setPointSizeOption(int option)
{
    m_pointSizeOption = known(option, range(0, 1), ChartPointSizeAutomatic);
}

void ChartNode::setCustomPointSize(double size)
{
    m_customPointSize = clampedDouble(size, MinPointSize, MaxPointSize);
}

void ChartNode::setPdfResolution(int dpi)
{
    m_pdfResolution = clamped(dpi, MinPdfResolution, MaxPdfResolution);
}

void ChartNode::setXAxisTitleOption(int option)
{
    m_xAxis.titleOption = known(option, range(0, 2), ChartTitleHidden);
}

void ChartNode::setXAxisScale(int scale)
{
    m_xAxis.scale = known(scale, range(0, 3), AxisLinear);
}

void ChartNode::setXAxisMinRangeOption(int option)
{
    m_xAxis.minRangeOption = known(option, range(0, 1), ChartRangeAutomatic);
}

void ChartNode::setXAxisMaxRangeOption(int option)
{
    m_xAxis.maxRangeOption = known(option, range(0, 1), ChartRangeAutomatic);
}

void ChartNode::setXAxisLabelAngle(int angle)
{
    m_xAxis.labelAngle = clamped(angle, MinLabelAngle, MaxLabelAngle);
}

void ChartNode::setXAxisLabelFormat(int format)
{
    m_xAxis.labelFormat = known(format, chartLabelFormatValues(), 0);
}

void ChartNode::setXAxisLabelPrecision(int precision)
{
    m_xAxis.labelPrecision = clamped(precision, MinLabelPrecision, MaxLabelPrecision);
}

void ChartNode::setYAxisTitleOption(int option)
{
    m_yAxis.titleOption = known(option, range(0, 2), ChartTitleHidden);
}

void ChartNode::setYAxisScale(int scale)
{
    m_yAxis.scale = known(scale, range(0, 3), AxisLinear);
}

void ChartNode::setYAxisMinRangeOption(int option)
{
    m_yAxis.minRangeOption = known(option, range(0, 1), ChartRangeAutomatic);
}

void ChartNode::setYAxisMaxRangeOption(int option)
{
    m_yAxis.maxRangeOption = known(option, range(0, 1), ChartRangeAutomatic);
}

void ChartNode::setYAxisLabelAngle(int angle)
{
    m_yAxis.labelAngle = clamped(angle, MinLabelAngle, MaxLabelAngle);
}

void ChartNode::setYAxisLabelFormat(int format)
{
    m_yAxis.labelFormat = known(format, chartLabelFormatValues(), 0);
}

void ChartNode::setYAxisLabelPrecision(int precision)
{
    m_yAxis.labelPrecision = clamped(precision, MinLabelPrecision, MaxLabelPrecision);
}

QString ChartNode::expandedPath() const
{
    return QDir::toNativeSeparators(m_expandedPath);
}

// --- Columns and titles ------------------------------------------------------------------

ColumnIndex ChartNode::xColumnIndex() const
{
    const Node *upstream = singleUpstreamNode();
    return upstream ? upstream->dataset()->columnIndexForRef(m_xColumn) : ColumnIndex();
}

ColumnNumber ChartNode::xColumnNumber() const
{
    const ColumnIndex index = xColumnIndex();
    return index.isValid() ? ColumnNumber(index) : ColumnNumber();
}

QList<ColumnIndex> ChartNode::yColumnIndexes() const
{
    QList<ColumnIndex> indexes;
    const Node *upstream = singleUpstreamNode();
    if (!upstream)
        return indexes;
    for (const ColumnRef &ref : m_yColumns) {
        const ColumnIndex index = upstream->dataset()->columnIndexForRef(ref);
        if (index.isValid())
            indexes.append(index);
    }
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

QList<ColumnNumber> ChartNode::yColumnNumbers() const
{
    QList<ColumnNumber> numbers;
    for (ColumnIndex index : yColumnIndexes())
        numbers.append(ColumnNumber(index));
    return numbers;
}

QSet<ColumnRef> ChartNode::usedColumnRefs() const
{
    QSet<ColumnRef> refs(m_yColumns.cbegin(), m_yColumns.cend());
    refs.insert(m_xColumn);
    return refs;
}

QString ChartNode::xColumnName() const
{
    if (m_chartType == ChartNone || m_xColumn.isNull())
        return QString();
    const ColumnIndex index = m_dataset.columnIndexForRef(m_xColumn);
    if (!index.isValid())
        return QString();
    return elideText(m_dataset.columnName(index), MaxNameLength);
}

QString ChartNode::yColumnsName(int facet) const
{
    if (m_chartType == ChartNone || m_yColumns.isEmpty())
        return QString();
    QList<ColumnIndex> indexes = yColumnIndexes();
    if (facet >= 0)
        indexes =
            facet < indexes.size() ? QList<ColumnIndex>{indexes.at(facet)} : QList<ColumnIndex>();
    QStringList names;
    for (ColumnIndex index : qAsConst(indexes)) {
        if (index.value() < m_dataset.columnCount())
            names.append(elideText(m_dataset.columnName(index), MaxNameLength));
    }
    return names.join(QStringLiteral(" / "));
}

QString ChartNode::customTitle(bool expand, int facet) const
{
    QString title = m_customTitle;
    if (expand) {
        title.replace(QStringLiteral("$(X)"), xColumnName());
        title.replace(QStringLiteral("$(Y)"), yColumnsName(facet));
    }
    return title;
}

QString ChartNode::xAxisCustomTitle(bool expand) const
{
    QString title = m_xAxis.customTitle;
    if (expand)
        title.replace(QStringLiteral("$(X)"), xColumnName());
    return title;
}

QString ChartNode::yAxisCustomTitle(bool expand, int facet) const
{
    QString title = m_yAxis.customTitle;
    if (expand)
        title.replace(QStringLiteral("$(Y)"), yColumnsName(facet));
    return title;
}

QString ChartNode::chartTitle(int facet) const
{
    if (m_titleOption == ChartTitleCustom)
        return customTitle(true, facet);
    if (m_titleOption == ChartTitleHidden)
        return QString();
    if (m_chartType == ChartNone || m_xColumn.isNull() || m_yColumns.isEmpty() ||
        !m_dataset.columnIndexForRef(m_xColumn).isValid()) {
        return QString();
    }
    const QString yNames = yColumnsName(facet);
    if (yNames.isEmpty())
        return QString();
    return QStringLiteral("%1 vs %2").arg(xColumnName(), yNames);
}

QString ChartNode::xAxisTitle() const
{
    if (m_xAxis.titleOption == ChartTitleCustom)
        return xAxisCustomTitle(true);
    if (m_xAxis.titleOption == ChartTitleHidden)
        return QString();
    return xColumnName();
}

QString ChartNode::yAxisTitle(int facet) const
{
    if (m_yAxis.titleOption == ChartTitleAutomatic)
        return yColumnsName(facet);
    if (m_yAxis.titleOption == ChartTitleCustom)
        return yAxisCustomTitle(true, facet);
    return QString();
}

int ChartNode::effectiveXAs() const
{
    const bool xy =
        m_chartType == ChartScatter || isLineChart(m_chartType) || isAreaChart(m_chartType);
    if (!xy)
        return ChartXText;
    if (m_xAs != ChartXAutomatic)
        return m_xAs;
    const Node *upstream = singleUpstreamNode();
    if (!upstream)
        return ChartXText;
    const Dataset *data = upstream->dataset();
    const ColumnIndex x = data->columnIndexForRef(m_xColumn);
    if (!x.isValid())
        return ChartXText;
    if (data->isNumericColumn(x, true, 100))
        return ChartXNumeric;
    QString format;
    data->guessDateFormat(x, preferredDateFormats(), &format, 50);
    return format.isEmpty() ? ChartXText : ChartXDate;
}

QStringList chartDateFormats()
{
    return preferredDateFormats();
}

// --- Limits ------------------------------------------------------------------------------

int ChartNode::maxPointsPerFacet() const
{
    switch (m_chartType) {
    case ChartScatter:
    case ChartLine:
    case ChartSmoothLine:
    case ChartArea:
        return 10000;
    case ChartVerticalBar:
    case ChartHorizontalBar:
        return 1000;
    case ChartPie:
    case ChartDonut:
        return 100;
    default:
        return INT_MAX;
    }
}

int ChartNode::facetCount() const
{
    return m_chartLayout == ChartFaceted ? yColumnIndexes().size() : 1;
}

bool ChartNode::hasTooManyPoints() const
{
    const Node *upstream = singleUpstreamNode();
    if (!upstream)
        return false;
    // 64-bit: many columns of many rows overflow an int.
    const qint64 points = qint64(yColumnIndexes().size()) * upstream->dataset()->rowCount();
    return points > qint64(maxPointsPerFacet()) * facetCount();
}

bool ChartNode::hasTooManyFacetRows() const
{
    if (m_chartLayout != ChartFaceted)
        return false;
    const int across = qMax(1, m_facetsAcross);
    const int rows = (facetCount() + across - 1) / across;
    return rows > maxFacetGridSize();
}

// --- Node --------------------------------------------------------------------------------

Node *ChartNode::clone()
{
    auto *copy = new ChartNode(
        m_id, m_comment, m_chartType, m_xColumn, m_xAs, m_yAxisSameRangeAllFacets, m_yColumns,
        m_chartLayout, m_facetsAcross, m_writeToFile, m_path, expandedPath(), m_imageType,
        m_imageSize, m_pdfPageSize, m_pdfOrientation, m_xAxis, m_yAxis, m_theme, m_titleOption,
        m_customTitle, m_legendPosition, m_lineThickness, m_opacity, m_showLineDataPoints,
        m_pointSizeOption, m_customPointSize, m_pdfResolution, m_alias);
    copy->setPos(pos());
    return copy;
}

bool ChartNode::hasNoRows() const
{
    if (!m_dataset.hasRows())
        return true;
    return !m_plot || m_plot->isEmpty();
}

QString ChartNode::label() const
{
    if (m_chartType == ChartNone)
        return QStringLiteral("Chart");
    return QStringLiteral("%1 chart").arg(chartTypeName(m_chartType));
}

QString ChartNode::locationText() const
{
    if (!m_expandedPath.isEmpty())
        return expandedPath();
    if (!m_path.isEmpty())
        return m_path;
    return label();
}

QColor ChartNode::borderColor(bool active) const
{
    return roleColor(this, RoleOutputBorder, active);
}

QColor ChartNode::boxColor(bool active) const
{
    return roleColor(this, RoleOutputBox, active);
}

QColor ChartNode::textColor(bool active) const
{
    return roleColor(this, RoleOutputText, active);
}

void ChartNode::setStatus(int status, bool propagate)
{
    Node::setStatus(status, propagate);
    if (status == StatusToDo && m_plot)
        m_plot->clearCharts();
}

QString ChartNode::boxSizeText() const
{
    const int series = m_plot ? m_plot->seriesCount() : 0;
    const int points = m_plot ? m_plot->pointCount() : 0;
    return QStringLiteral("%1 series / %2 %3")
        .arg(series)
        .arg(points)
        .arg(points == 1 ? QStringLiteral("point") : QStringLiteral("points"));
}

QString ChartNode::summarySizeText() const
{
    return boxSizeText();
}

bool ChartNode::isReadyToProcess() const
{
    return allUpstreamDone();
}

QString ChartNode::description() const
{
    return QStringLiteral("Output to chart.");
}

QString ChartNode::helpTopic() const
{
    static const QStringList topics{
        QStringLiteral("Chart_data"),           QStringLiteral("Scatter_chart"),
        QStringLiteral("Line_chart"),           QStringLiteral("Smooth_line_chart"),
        QStringLiteral("Area_chart"),           QStringLiteral("Vertical_bar_chart"),
        QStringLiteral("Horizontal_bar_chart"), QStringLiteral("Pie_chart"),
        QStringLiteral("Donut_chart")};
    return topics.value(m_chartType, topics.first());
}

void ChartNode::remapSourceIds(const QMap<int, int> &idMap)
{
    auto remap = [&idMap](ColumnRef &ref) {
        if (idMap.contains(ref.itemId()))
            ref.setItemId(idMap.value(ref.itemId()));
    };
    remap(m_xColumn);
    for (ColumnRef &ref : m_yColumns)
        remap(ref);
}

void ChartNode::markOptionsNeedUpdating()
{
    m_optionsNeedUpdating = true;
}

QList<PropertyRow> ChartNode::typeRows(bool brief, bool withProperties)
{
    QList<PropertyRow> rows;
    if (!brief)
        rows << propertyRow(QStringLiteral("Connections in"),
                            QString::number(connections(1).size()));
    if (withProperties)
        rows << propertyRows(false);
    const int series = m_plot ? m_plot->seriesCount() : 0;
    const int points = m_plot ? m_plot->pointCount() : 0;
    rows << propertyRow(QStringLiteral("Chart data series"), intText(series, true))
         << propertyRow(QStringLiteral("Chart data points"), intText(points, true));
    return rows;
}

QList<PropertyRow> ChartNode::propertyRows(bool)
{
    QList<PropertyRow> rows;
    rows << propertyRow(QStringLiteral("Chart type"), chartTypeName(m_chartType));
    if (const Node *upstream = singleUpstreamNode()) {
        const Dataset *data = upstream->dataset();
        const ColumnIndex x = data->columnIndexForRef(m_xColumn);
        rows << propertyRow(QStringLiteral("X axis data"),
                            x.isValid() ? data->columnName(x) : QStringLiteral("<None selected>"));
        rows << propertyRow(QStringLiteral("Y axis data"), upstream->columnListText(m_yColumns, 3));
    }
    rows << propertyRow(QStringLiteral("Chart layout"), chartLayoutName(m_chartLayout));
    rows << propertyRow(QStringLiteral("Write to file"),
                        writesFile() ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (writesFile()) {
        rows << fileRows(expandedPath(), false, true);
        rows << propertyRow(QStringLiteral("Image type"), chartImageTypeName(m_imageType));
        rows << propertyRow(QStringLiteral("Alias"), m_alias);
    }
    return rows;
}

QString ChartNode::statusText() const
{
    const bool error = status() == StatusError;
    if (writesFile())
        return error ? QStringLiteral("Error writing") : QStringLiteral("Written");
    return error ? QStringLiteral("Error plotting") : QStringLiteral("Plotted");
}

QVariantList ChartNode::stateValues() const
{
    QVariantList values = Node::stateValues();
    values << m_chartType << m_xColumn.toVariant() << m_xAs << m_facetsAcross
           << ColumnRef::listToVariant(m_yColumns) << m_chartLayout << m_writeToFile << m_path
           << m_imageType << m_imageSize << m_pdfPageSize << m_pdfOrientation
           << m_yAxisSameRangeAllFacets << m_theme << m_titleOption << m_customTitle
           << m_legendPosition << m_lineThickness << m_opacity << m_showLineDataPoints
           << m_pointSizeOption << m_customPointSize << m_pdfResolution;
    for (const ChartAxisOptions *a : {&m_xAxis, &m_yAxis}) {
        values << a->showAxis << a->showGrid << a->titleOption << a->customTitle << a->scale
               << a->minRangeOption << a->minRangeCustomValue << a->maxRangeOption
               << a->maxRangeCustomValue << a->niceValues << a->showLabels << a->labelAngle
               << a->labelFormat << a->labelPrecision << a->labelDateFormat;
    }
    return values;
}

void ChartNode::reconnectColumns()
{
    const Node *upstream = singleUpstreamNode();
    if (!upstream)
        return;
    const Dataset *data = upstream->dataset();
    if (m_optionsNeedUpdating) {
        auto reconnect = [&](ColumnRef &ref, const QString &role) {
            if (data->columnIndexForRef(ref).isValid() || !m_columnNames.contains(ref))
                return;
            const QString name = m_columnNames.value(ref);
            const ColumnIndex found = data->columnIndexForName(name);
            if (found.isValid()) {
                ref = data->columnRef(found);
                m_info.append(
                    QStringLiteral("Reconnected to column '%1' for '%2'").arg(name, role));
            } else {
                addWarning(
                    QStringLiteral("Cannot reconnect to column '%1' for '%2'").arg(name, role));
            }
        };
        reconnect(m_xColumn, QStringLiteral("X axis data"));
        for (ColumnRef &ref : m_yColumns)
            reconnect(ref, QStringLiteral("Y axis data"));
    }
    for (const ColumnRef &ref : usedColumnRefs()) {
        const ColumnIndex index = data->columnIndexForRef(ref);
        if (index.isValid())
            m_columnNames.insert(ref, data->columnName(index));
    }
    m_optionsNeedUpdating = false;
}

// --- Run ---------------------------------------------------------------------------------

void ChartNode::process(bool, bool releaseUpstreamData)
{
    if (stopRequested || status() == StatusDone || !isReadyToProcess())
        return;
    createWidget();
    if (m_plot)
        m_plot->clearCharts();
    m_dataset.clear();
    m_warnings.clear();
    m_info.clear();
    m_writtenFilePath.clear();

    if (upstreamNodes(false).size() != 1) {
        Node::setStatus(StatusDone, false);
        addWarning(QStringLiteral("No transforms or inputs connected"));
    } else {
        Node::setStatus(StatusProcessing, false);
        emit processingStart(this);
        m_dataset = *singleUpstreamNode()->dataset();
        reconnectColumns();
        QElapsedTimer timer;
        timer.start();
        setProgress(0.0);
        const bool plotted = m_plot && m_plot->replot();
        stampColumnRefs();
        m_processingMs = timer.elapsed();
        m_lastProcessed = QDateTime::currentDateTime();
        // Up to date before the write: the file's chart must not show the "Processing..."
        // status text.
        Node::setStatus(plotted ? StatusDone : StatusError, false);
        if (plotted && writesFile()) {
            bool ok = m_plot->seriesCount() == 0 || writeFile(m_path);
            // Rows that were meant to reach a file and reached none are not "Up to date";
            // the reasons (no type, no column, bad X values) are the lines above.
            if (ok && m_writtenFilePath.isEmpty() && m_dataset.hasRows()) {
                addWarning(QStringLiteral("No file written"));
                ok = false;
            }
            if (!ok)
                Node::setStatus(StatusError, false);
        }
        emit processingEnd(this);
        m_dataset.releaseStringPool();
    }
    update();
    if (releaseUpstreamData)
        Node::releaseUpstreamData();
}
