// Document reader: the "chart" records of chart items.

#include "charts/chartnode.h"
#include "data/columnref.h"
#include "data/enumerationsui.h"
#include "document/documentkeys.h"
#include "document/documentreader.h"

#include <QDomElement>

namespace K = DocumentKeys;

namespace
{

using namespace ChartRanges;

// Reads the chart settings of one element and notes every value it has to bring back inside
// the range of its option.
class ChartRecordReader
{
public:
    ChartRecordReader(const QDomElement &element, int id, QStringList &repairs)
        : m_e(element), m_id(id), m_repairs(repairs)
    {
    }

    int clampedInt(QLatin1String key, int defaultValue, int low, int high)
    {
        int value = readIntAttribute(m_e, QString(key), defaultValue);
        const int stored = value;
        if (ChartSettingChecks::clampInt(value, low, high))
            note(key, QString::number(stored), QString::number(value));
        return value;
    }

    double clampedDouble(QLatin1String key, double defaultValue, double low, double high)
    {
        double value = readDoubleAttribute(m_e, QString(key), defaultValue);
        const double stored = value;
        if (ChartSettingChecks::clampDouble(value, low, high))
            note(key, QString::number(stored), QString::number(value));
        return value;
    }

    int enumValue(QLatin1String key, int defaultValue, const QList<int> &values)
    {
        int value = readIntAttribute(m_e, QString(key), defaultValue);
        const int stored = value;
        if (ChartSettingChecks::knownValue(value, values, defaultValue))
            note(key, QString::number(stored), QString::number(value));
        return value;
    }

    int enumRange(QLatin1String key, int defaultValue, int count)
    {
        QList<int> values;
        for (int v = 0; v < count; ++v)
            values.append(v);
        return enumValue(key, defaultValue, values);
    }

    bool boolValue(QLatin1String key, bool defaultValue)
    {
        return readBoolAttribute(m_e, QString(key), defaultValue);
    }

    double doubleValue(QLatin1String key, double defaultValue)
    {
        return readDoubleAttribute(m_e, QString(key), defaultValue);
    }

    QString text(QLatin1String key, const QString &defaultText = QString())
    {
        return readTextAttribute(m_e, QString(key), defaultText);
    }

    QString raw(QLatin1String key) { return readRawAttribute(m_e, QString(key)); }

private:
    void note(QLatin1String key, const QString &stored, const QString &used)
    {
        m_repairs << QStringLiteral("Chart (Id=%1): \"%2\" value %3 is outside its range; %4 "
                                    "is used instead.")
                         .arg(m_id)
                         .arg(QString(key), stored, used);
    }

    const QDomElement &m_e;
    int m_id;
    QStringList &m_repairs;
};

ChartAxisOptions readAxis(ChartRecordReader &r, bool xAxis)
{
    const auto k = [xAxis](QLatin1String x, QLatin1String y) { return xAxis ? x : y; };
    ChartAxisOptions o;
    o.showAxis = r.boolValue(k(K::ChartShowXAxis, K::ChartShowYAxis), true);
    o.showGrid = r.boolValue(k(K::ChartShowXAxisGrid, K::ChartShowYAxisGrid), true);
    o.titleOption =
        r.enumRange(k(K::ChartXAxisTitleOption, K::ChartYAxisTitleOption), ChartTitleHidden, 3);
    o.customTitle = r.text(k(K::ChartXAxisCustomTitle, K::ChartYAxisCustomTitle),
                           xAxis ? QStringLiteral("$(X)") : QStringLiteral("$(Y)"));
    o.scale = r.enumRange(k(K::ChartXAxisScale, K::ChartYAxisScale), AxisLinear, 4);
    o.minRangeOption = r.enumRange(k(K::ChartXAxisMinRangeOption, K::ChartYAxisMinRangeOption),
                                   ChartRangeAutomatic, 2);
    o.minRangeCustomValue =
        r.doubleValue(k(K::ChartXAxisMinRangeCustomValue, K::ChartYAxisMinRangeCustomValue), 0.0);
    o.maxRangeOption = r.enumRange(k(K::ChartXAxisMaxRangeOption, K::ChartYAxisMaxRangeOption),
                                   ChartRangeAutomatic, 2);
    o.maxRangeCustomValue =
        r.doubleValue(k(K::ChartXAxisMaxRangeCustomValue, K::ChartYAxisMaxRangeCustomValue), 10.0);
    o.niceValues = r.boolValue(k(K::ChartXAxisNiceValues, K::ChartYAxisNiceValues), true);
    o.showLabels = r.boolValue(k(K::ChartXAxisShowLabels, K::ChartYAxisShowLabels), true);
    o.labelAngle = r.clampedInt(k(K::ChartXAxisLabelAngle, K::ChartYAxisLabelAngle), 0,
                                MinLabelAngle, MaxLabelAngle);
    o.labelFormat = r.enumValue(k(K::ChartXAxisLabelFormat, K::ChartYAxisLabelFormat),
                                LabelAutomatic, chartLabelFormatValues());
    o.labelPrecision = r.clampedInt(k(K::ChartXAxisLabelPrecision, K::ChartYAxisLabelPrecision), 2,
                                    MinLabelPrecision, MaxLabelPrecision);
    // The Y axis has no key for it: its date labels keep the default.
    if (xAxis)
        o.labelDateFormat = r.text(K::ChartXAxisLabelDateFormat, QStringLiteral("yyyy-MM-dd"));
    return o;
}

} // namespace

ChartNode *readChartRecord(const QDomElement &e, int id, const QString &path, QStringList &repairs)
{
    ChartRecordReader r(e, id, repairs);
    const int chartType = r.enumValue(K::ChartType, ChartNone, chartTypeValues(true));
    const ColumnRef xColumn = ColumnRef::fromString(r.raw(K::ChartXColumn));
    const int xAs = r.enumRange(K::ChartXAs, ChartXAutomatic, 4);
    const QList<ColumnRef> yColumns = ColumnRef::listFromString(r.raw(K::ChartYColumns));
    const int layout = r.enumRange(K::ChartLayout, ChartGrouped, 3);
    const int across = r.clampedInt(K::ChartFacetsAcross, 2, MinFacetsAcross, MaxFacetsAcross);
    const bool writeFile = r.boolValue(K::WriteFile, false);
    const int imageType = r.enumRange(K::ChartImageType, ChartImagePng, 3);
    const int width = r.clampedInt(K::ChartImageWidth, 1024, MinImageSize, MaxImageSize);
    const int height = r.clampedInt(K::ChartImageHeight, 1024, MinImageSize, MaxImageSize);
    const int pdfSize = r.enumValue(K::ChartPdfSize, defaultPdfPageSize(), pdfPageSizeValues());
    const int orientation = r.enumRange(K::ChartPdfOrientation, PdfPortrait, 2);
    const ChartAxisOptions xAxis = readAxis(r, true);
    const ChartAxisOptions yAxis = readAxis(r, false);
    const bool sameRange = r.boolValue(K::ChartYAxisSameRangeAllFacets, false);
    const int theme = r.enumValue(K::ChartTheme, ChartThemeLightCode, chartThemeValues());
    const int titleOption = r.enumRange(K::ChartTitleOption, ChartTitleAutomatic, 3);
    const QString customTitle =
        r.text(K::ChartCustomTitle,
               QStringLiteral("%1 vs %2").arg(QStringLiteral("$(X)"), QStringLiteral("$(Y)")));
    const int legend =
        r.enumValue(K::ChartLegendPosition, LegendAutomatic, chartLegendPositionValues());
    const double thickness =
        r.clampedDouble(K::ChartLineThickness, 2.0, MinLineThickness, MaxLineThickness);
    const int opacity = r.clampedInt(K::ChartOpacity, 100, MinOpacity, MaxOpacity);
    const bool linePoints = r.boolValue(K::ChartShowLineDataPoints, false);
    const int pointOption = r.enumRange(K::ChartPointSizeOption, ChartPointSizeAutomatic, 2);
    const double pointSize =
        r.clampedDouble(K::ChartCustomPointsSize, 15.0, MinPointSize, MaxPointSize);
    const int resolution =
        r.clampedInt(K::ChartPdfResolution, 150, MinPdfResolution, MaxPdfResolution);

    return new ChartNode(id, r.text(K::Comment), chartType, xColumn, xAs, sameRange, yColumns,
                         layout, across, writeFile, path, QString(), imageType,
                         QSize(width, height), pdfSize, orientation, xAxis, yAxis, theme,
                         titleOption, customTitle, legend, thickness, opacity, linePoints,
                         pointOption, pointSize, resolution, r.text(K::Alias));
}
