#pragma once

// The chart item: plots the dataset of its one upstream item in its own ChartPlot at every
// run and, when asked, writes the chart to a PNG, JPEG or PDF file.

#include "charts/chartaxisoptions.h"
#include "data/columnref.h"
#include "graph/node.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class ChartPlot;
class GraphScene;

// The ranges the options panel offers. Values from documents and callers are kept inside
// them, so that no setting can divide by zero or make an empty image.
namespace ChartRanges
{
constexpr int MinFacetsAcross = 1;
constexpr int MaxFacetsAcross = 5;
constexpr int MinImageSize = 512;
constexpr int MaxImageSize = 4096;
constexpr int MinPdfResolution = 50;
constexpr int MaxPdfResolution = 600;
constexpr int MinOpacity = 10;
constexpr int MaxOpacity = 100;
constexpr double MinLineThickness = 0.5;
constexpr double MaxLineThickness = 100.0;
constexpr double MinPointSize = 5.0;
constexpr double MaxPointSize = 100.0;
constexpr int MinLabelPrecision = 1;
constexpr int MaxLabelPrecision = 10;
constexpr int MinLabelAngle = 0;
constexpr int MaxLabelAngle = 360;
} // namespace ChartRanges

class ChartNode : public Node
{
    Q_OBJECT

public:
    // A new item: next free id, empty comment, every setting at its default.
    explicit ChartNode(const QString &alias = QString());
    // An item from stored values (documents and clone); values outside the panel ranges are
    // brought inside them.
    ChartNode(int id, const QString &comment, int chartType, const ColumnRef &xColumn, int xAs,
              bool yAxisSameRangeAllFacets, const QList<ColumnRef> &yColumns, int chartLayout,
              int facetsAcross, bool writeToFile, const QString &path, const QString &expandedPath,
              int imageType, const QSize &imageSize, int pdfPageSize, int pdfOrientation,
              const ChartAxisOptions &xAxisOptions, const ChartAxisOptions &yAxisOptions, int theme,
              int titleOption, const QString &customTitle, int legendPosition, double lineThickness,
              int opacity, bool showLineDataPoints, int pointSizeOption, double customPointSize,
              int pdfResolution, const QString &alias);
    ~ChartNode() override;

    int type() const override { return ChartItemType; }

    // --- Settings -----------------------------------------------------------------------
    int chartType() const { return m_chartType; }
    void setChartType(int type);
    ColumnRef xColumn() const { return m_xColumn; }
    void setXColumn(const ColumnRef &ref) { m_xColumn = ref; }
    int xAs() const { return m_xAs; }
    void setXAs(int xAs);
    int facetsAcross() const { return m_facetsAcross; }
    void setFacetsAcross(int across);
    QList<ColumnRef> yColumns() const { return m_yColumns; }
    void setYColumns(const QList<ColumnRef> &refs) { m_yColumns = refs; }
    int chartLayout() const { return m_chartLayout; }
    void setChartLayout(int layout);
    bool writeToFile() const { return m_writeToFile; }
    void setWriteToFile(bool on) { m_writeToFile = on; }
    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    // The path of the latest write attempt after expansion, native separators.
    QString expandedPath() const;
    QString writtenFilePath() const { return m_writtenFilePath; }
    int imageType() const { return m_imageType; }
    void setImageType(int type);
    QSize imageSize() const { return m_imageSize; }
    void setImageWidth(int width);
    void setImageHeight(int height);
    int pdfPageSize() const { return m_pdfPageSize; }
    void setPdfPageSize(int size);
    int pdfOrientation() const { return m_pdfOrientation; }
    void setPdfOrientation(int orientation);
    ChartAxisOptions xAxisOptions() const { return m_xAxis; }
    ChartAxisOptions yAxisOptions() const { return m_yAxis; }
    bool yAxisSameRangeAllFacets() const { return m_yAxisSameRangeAllFacets; }
    void setYAxisSameRangeAllFacets(bool on) { m_yAxisSameRangeAllFacets = on; }
    int theme() const { return m_theme; }
    void setTheme(int theme);
    int titleOption() const { return m_titleOption; }
    void setTitleOption(int option);
    QString customTitle(bool expand = false, int facet = -1) const;
    void setCustomTitle(const QString &title) { m_customTitle = title; }
    int legendPosition() const { return m_legendPosition; }
    void setLegendPosition(int position);
    double lineThickness() const { return m_lineThickness; }
    void setLineThickness(double thickness);
    int opacity() const { return m_opacity; }
    void setOpacity(int percent);
    bool showLineDataPoints() const { return m_showLineDataPoints; }
    void setShowLineDataPoints(bool on) { m_showLineDataPoints = on; }
    int pointSizeOption() const { return m_pointSizeOption; }
    void setPointSizeOption(int option);
    double customPointSize() const { return m_customPointSize; }
    void setCustomPointSize(double size);
    int pdfResolution() const { return m_pdfResolution; }
    void setPdfResolution(int dpi);

    // Axis fields.
    bool showXAxis() const { return m_xAxis.showAxis; }
    void setShowXAxis(bool on) { m_xAxis.showAxis = on; }
    bool showXAxisGrid() const { return m_xAxis.showGrid; }
    void setShowXAxisGrid(bool on) { m_xAxis.showGrid = on; }
    int xAxisTitleOption() const { return m_xAxis.titleOption; }
    void setXAxisTitleOption(int option);
    QString xAxisCustomTitle(bool expand = false) const;
    void setXAxisCustomTitle(const QString &title) { m_xAxis.customTitle = title; }
    int xAxisScale() const { return m_xAxis.scale; }
    void setXAxisScale(int scale);
    int xAxisMinRangeOption() const { return m_xAxis.minRangeOption; }
    void setXAxisMinRangeOption(int option);
    double xAxisMinRangeCustomValue() const { return m_xAxis.minRangeCustomValue; }
    void setXAxisMinRangeCustomValue(double value) { m_xAxis.minRangeCustomValue = value; }
    int xAxisMaxRangeOption() const { return m_xAxis.maxRangeOption; }
    void setXAxisMaxRangeOption(int option);
    double xAxisMaxRangeCustomValue() const { return m_xAxis.maxRangeCustomValue; }
    void setXAxisMaxRangeCustomValue(double value) { m_xAxis.maxRangeCustomValue = value; }
    bool xAxisNiceValues() const { return m_xAxis.niceValues; }
    void setXAxisNiceValues(bool on) { m_xAxis.niceValues = on; }
    bool xAxisShowLabels() const { return m_xAxis.showLabels; }
    void setXAxisShowLabels(bool on) { m_xAxis.showLabels = on; }
    int xAxisLabelAngle() const { return m_xAxis.labelAngle; }
    void setXAxisLabelAngle(int angle);
    int xAxisLabelFormat() const { return m_xAxis.labelFormat; }
    void setXAxisLabelFormat(int format);
    int xAxisLabelPrecision() const { return m_xAxis.labelPrecision; }
    void setXAxisLabelPrecision(int precision);
    QString xAxisLabelDateFormat() const { return m_xAxis.labelDateFormat; }
    void setXAxisLabelDateFormat(const QString &format) { m_xAxis.labelDateFormat = format; }

    bool showYAxis() const { return m_yAxis.showAxis; }
    void setShowYAxis(bool on) { m_yAxis.showAxis = on; }
    bool showYAxisGrid() const { return m_yAxis.showGrid; }
    void setShowYAxisGrid(bool on) { m_yAxis.showGrid = on; }
    int yAxisTitleOption() const { return m_yAxis.titleOption; }
    void setYAxisTitleOption(int option);
    QString yAxisCustomTitle(bool expand = false, int facet = -1) const;
    void setYAxisCustomTitle(const QString &title) { m_yAxis.customTitle = title; }
    int yAxisScale() const { return m_yAxis.scale; }
    void setYAxisScale(int scale);
    int yAxisMinRangeOption() const { return m_yAxis.minRangeOption; }
    void setYAxisMinRangeOption(int option);
    double yAxisMinRangeCustomValue() const { return m_yAxis.minRangeCustomValue; }
    void setYAxisMinRangeCustomValue(double value) { m_yAxis.minRangeCustomValue = value; }
    int yAxisMaxRangeOption() const { return m_yAxis.maxRangeOption; }
    void setYAxisMaxRangeOption(int option);
    double yAxisMaxRangeCustomValue() const { return m_yAxis.maxRangeCustomValue; }
    void setYAxisMaxRangeCustomValue(double value) { m_yAxis.maxRangeCustomValue = value; }
    bool yAxisNiceValues() const { return m_yAxis.niceValues; }
    void setYAxisNiceValues(bool on) { m_yAxis.niceValues = on; }
    bool yAxisShowLabels() const { return m_yAxis.showLabels; }
    void setYAxisShowLabels(bool on) { m_yAxis.showLabels = on; }
    int yAxisLabelAngle() const { return m_yAxis.labelAngle; }
    void setYAxisLabelAngle(int angle);
    int yAxisLabelFormat() const { return m_yAxis.labelFormat; }
    void setYAxisLabelFormat(int format);
    int yAxisLabelPrecision() const { return m_yAxis.labelPrecision; }
    void setYAxisLabelPrecision(int precision);

    // --- Texts derived from the settings -------------------------------------------------
    // facet -1 stands for all Y columns.
    QString chartTitle(int facet) const;
    QString xAxisTitle() const;
    QString yAxisTitle(int facet) const;
    QString xColumnName() const;
    QString yColumnsName(int facet) const;
    ColumnIndex xColumnIndex() const;
    ColumnNumber xColumnNumber() const;
    QList<ColumnIndex> yColumnIndexes() const;
    QList<ColumnNumber> yColumnNumbers() const;
    QSet<ColumnRef> usedColumnRefs() const;
    // Numeric (1), Text (2) or Date (3).
    int effectiveXAs() const;

    // --- Limits ---------------------------------------------------------------------------
    int maxPointsPerFacet() const;
    static int maxFacetGridSize() { return 5; }
    int facetCount() const;
    bool hasTooManyPoints() const;
    bool hasTooManyFacetRows() const;

    // --- Node ---------------------------------------------------------------------------
    Node *clone() override;
    bool hasNoRows() const override;
    QString label() const override;
    QString locationText() const override;
    QColor borderColor(bool active) const override;
    QColor boxColor(bool active) const override;
    QColor textColor(bool active) const override;
    void setStatus(int status, bool propagate) override;
    QString boxSizeText() const override;
    QString summarySizeText() const override;
    bool isReadyToProcess() const override;
    int boxStyle() const override { return 1; }
    int maxInputs() const override { return 1; }
    int maxOutputs() const override { return 0; }
    void process(bool propagate, bool releaseUpstreamData) override;
    QString description() const override;
    QString helpTopic() const override;
    void resolvePendingOptions() override {}
    void remapSourceIds(const QMap<int, int> &idMap) override;
    void markOptionsNeedUpdating() override;
    QList<PropertyRow> typeRows(bool brief, bool withProperties) override;
    QList<PropertyRow> propertyRows(bool toolTip) override;
    QString statusText() const override;
    void reconnectColumns() override;
    QVariantList stateValues() const override;

    // The item's plot (owned, made by the installed ChartPlotFactory); null without a widget
    // application or without a factory.
    ChartPlot *plot() const { return m_plot; }

    // --- File output ---------------------------------------------------------------------
    // writeToFile is on and the path is not empty.
    bool writesFile() const;
    // Replaces the file-name variables of the path (input aliases, date and time).
    void expandPathVariables(QString &path) const;
    // Writes the chart to the expanded path; false (with a warning) when no file resulted.
    bool writeFile(const QString &path);
    // The chart drawn off-screen at imageSize; null when it cannot be drawn.
    QImage renderImage();
    bool writePdf(const QString &path);
    // "path (Overwrite)" for every chart of the scene that writes a file, sorted: the files a
    // run of the document would write.
    static QStringList fileListLines(const GraphScene *scene);
    // The path a batch row proposes: with addAliases, "_{alias}" of each of 1 to 3 aliased
    // upstream inputs before the extension.
    QString batchFilePath(bool addAliases) const;

private:
    void createWidget();

    int m_chartType = 0;
    ColumnRef m_xColumn;
    int m_xAs = 0;
    int m_facetsAcross = 2;
    QList<ColumnRef> m_yColumns;
    int m_chartLayout = 0;
    bool m_writeToFile = false;
    QString m_path;
    QString m_expandedPath;
    QString m_writtenFilePath;
    int m_imageType = 0;
    QSize m_imageSize{1024, 1024};
    int m_pdfPageSize = 4;
    int m_pdfOrientation = 0;
    ChartAxisOptions m_xAxis{QStringLiteral("$(X)")};
    ChartAxisOptions m_yAxis{QStringLiteral("$(Y)")};
    bool m_yAxisSameRangeAllFacets = false;
    int m_theme = 0;
    int m_titleOption = 0;
    QString m_customTitle;
    int m_legendPosition = 0;
    double m_lineThickness = 2.0;
    int m_opacity = 100;
    bool m_showLineDataPoints = false;
    int m_pointSizeOption = 0;
    double m_customPointSize = 15.0;
    int m_pdfResolution = 150;

    ChartPlot *m_plot = nullptr;
    QHash<ColumnRef, QString> m_columnNames;
    bool m_optionsNeedUpdating = false;
};

// Settings values brought inside the ranges of the options panel; unknown enumeration values
// become the default. Each returns whether the value had to change.
namespace ChartSettingChecks
{
bool clampInt(int &value, int low, int high);
bool clampDouble(double &value, double low, double high);
// value must be one of values, else it becomes fallback.
bool knownValue(int &value, const QList<int> &values, int fallback);
} // namespace ChartSettingChecks
