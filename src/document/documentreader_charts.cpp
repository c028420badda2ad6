// Document reader: the "chart" records of chart items.

#include "charts/chartnode.h"
#include "charts/charttypes.h"
#include "data/columnref.h"
#include "data/documentkeys.h"
#include "data/enumerationsui.h"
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
    // The element and the repairs list are held by reference, not copied, so both must outlive the
    // reader. readChartRecord keeps to this by making it on the stack for a single call.
    ChartRecordReader(const QDomElement &element, int id, QStringList &repairs)
        : m_e(element), m_id(id), m_repairs(repairs)
    {
    }

    // A missing key yields defaultValue, which then goes through the same clamp as a stored
    // number. The default therefore has to lie within low to high itself, or a document without
    // the key would get a repair line.
    int clampedInt(QLatin1String key, int defaultValue, int low, int high)
    {
        int value = readIntAttribute(m_e, QString(key), defaultValue);
        // The check changes value in place, so the number from the document is kept aside first;
        // the note needs both the old and the new one.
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

    // For options whose codes come as a list and need not run from 0 without gaps. Such codes have
    // no meaningful nearest neighbour to clamp to, so the check is given defaultValue as well as
    // the list.
    int enumValue(QLatin1String key, int defaultValue, const QList<int> &values)
    {
        int value = readIntAttribute(m_e, QString(key), defaultValue);
        const int stored = value;
        if (ChartSettingChecks::knownValue(value, values, defaultValue))
            note(key, QString::number(stored), QString::number(value));
        return value;
    }

    // Accepts the codes 0 to count - 1: with a count of 3 the values 0, 1 and 2 pass, while 3 or
    // -1 is noted as a repair. When an option gains a code at its end, the count at the call must
    // grow too, or the new choice is lost on reading.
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

    // No range is applied and nothing is noted, which suits the custom axis limits read with it:
    // they depend on the user's data, not on fixed bounds.
    double doubleValue(QLatin1String key, double defaultValue)
    {
        return readDoubleAttribute(m_e, QString(key), defaultValue);
    }

    QString text(QLatin1String key, const QString &defaultText = QString())
    {
        return readTextAttribute(m_e, QString(key), defaultText);
    }

    // Used for the column references, whose stored text is handed to ColumnRef for parsing. There
    // is no default to pass, unlike in the other readers.
    QString raw(QLatin1String key) { return readRawAttribute(m_e, QString(key)); }

private:
    void note(QLatin1String key, const QString &stored, const QString &used)
    {
        // The id fills %1 first, so the second call finds %2, %3 and %4 left. Passing the three
        // texts in one call replaces them in a single pass, so a percent sign inside one of them
        // is not taken for a placeholder.
        m_repairs << QStringLiteral("Chart (Id=%1): \"%2\" value %3 is outside its range; %4 "
                                    "is used instead.")
                         .arg(m_id)
                         .arg(QString(key), stored, used);
    }

    const QDomElement &m_e;
    int m_id;
    QStringList &m_repairs;
};

// A missing or unreadable key keeps the value `o` holds: the ChartSettings default.
void readAxis(ChartRecordReader &r, bool xAxis, ChartAxisOptions &o)
{
    // Picks the key for the axis being read, so both axes share the code below. The X key must
    // come first in each pair; swapping them would load one axis with the other's settings.
    const auto k = [xAxis](QLatin1String x, QLatin1String y) { return xAxis ? x : y; };
    o.showAxis = r.boolValue(k(K::ChartShowXAxis, K::ChartShowYAxis), o.showAxis);
    o.showGrid = r.boolValue(k(K::ChartShowXAxisGrid, K::ChartShowYAxisGrid), o.showGrid);
    o.titleOption =
        r.enumRange(k(K::ChartXAxisTitleOption, K::ChartYAxisTitleOption), o.titleOption, 3);
    o.customTitle = r.text(k(K::ChartXAxisCustomTitle, K::ChartYAxisCustomTitle), o.customTitle);
    o.scale = r.enumRange(k(K::ChartXAxisScale, K::ChartYAxisScale), o.scale, 4);
    o.minRangeOption = r.enumRange(k(K::ChartXAxisMinRangeOption, K::ChartYAxisMinRangeOption),
                                   o.minRangeOption, 2);
    // Read whatever minRangeOption says, so a custom limit that is currently switched off is still
    // kept in the settings.
    o.minRangeCustomValue =
        r.doubleValue(k(K::ChartXAxisMinRangeCustomValue, K::ChartYAxisMinRangeCustomValue),
                      o.minRangeCustomValue);
    o.maxRangeOption = r.enumRange(k(K::ChartXAxisMaxRangeOption, K::ChartYAxisMaxRangeOption),
                                   o.maxRangeOption, 2);
    o.maxRangeCustomValue =
        r.doubleValue(k(K::ChartXAxisMaxRangeCustomValue, K::ChartYAxisMaxRangeCustomValue),
                      o.maxRangeCustomValue);
    o.niceValues = r.boolValue(k(K::ChartXAxisNiceValues, K::ChartYAxisNiceValues), o.niceValues);
    o.showLabels = r.boolValue(k(K::ChartXAxisShowLabels, K::ChartYAxisShowLabels), o.showLabels);
    o.labelAngle = r.clampedInt(k(K::ChartXAxisLabelAngle, K::ChartYAxisLabelAngle), o.labelAngle,
                                MinLabelAngle, MaxLabelAngle);
    o.labelFormat = r.enumValue(k(K::ChartXAxisLabelFormat, K::ChartYAxisLabelFormat),
                                o.labelFormat, chartLabelFormatValues());
    o.labelPrecision = r.clampedInt(k(K::ChartXAxisLabelPrecision, K::ChartYAxisLabelPrecision),
                                    o.labelPrecision, MinLabelPrecision, MaxLabelPrecision);
    // The Y axis has no key for it: its date labels keep the default.
    if (xAxis)
        o.labelDateFormat = r.text(K::ChartXAxisLabelDateFormat, o.labelDateFormat);
}

} // namespace

ChartNode *readChartRecord(const QDomElement &e, int id, const QString &path, QStringList &repairs)
{
    ChartRecordReader r(e, id, repairs);
    // A missing or unreadable key keeps the ChartSettings default.
    ChartSettings s;
    // Here and below, the field is passed as the default before it is assigned, so it still holds
    // its ChartSettings value at that moment.
    s.chartType = r.enumValue(K::ChartType, s.chartType, chartTypeValues(true));
    s.xColumn = ColumnRef::fromString(r.raw(K::ChartXColumn));
    s.xAs = r.enumRange(K::ChartXAs, s.xAs, 4);
    s.yColumns = ColumnRef::listFromString(r.raw(K::ChartYColumns));
    s.chartLayout = r.enumRange(K::ChartLayout, s.chartLayout, 3);
    s.facetsAcross =
        r.clampedInt(K::ChartFacetsAcross, s.facetsAcross, MinFacetsAcross, MaxFacetsAcross);
    s.writeToFile = r.boolValue(K::WriteFile, s.writeToFile);
    // Taken from the parameter because the caller has already relocated it; reading the element's
    // own path here would bring back the old location.
    s.path = path;
    s.imageType = r.enumRange(K::ChartImageType, s.imageType, 3);
    // Width and height are clamped independently, so repairing one changes the proportions of the
    // image, and each can add its own line to repairs.
    s.imageSize.setWidth(
        r.clampedInt(K::ChartImageWidth, s.imageSize.width(), MinImageSize, MaxImageSize));
    s.imageSize.setHeight(
        r.clampedInt(K::ChartImageHeight, s.imageSize.height(), MinImageSize, MaxImageSize));
    s.pdfPageSize = r.enumValue(K::ChartPdfSize, s.pdfPageSize, pdfPageSizeValues());
    s.pdfOrientation = r.enumRange(K::ChartPdfOrientation, s.pdfOrientation, 2);
    readAxis(r, true, s.xAxis);
    readAxis(r, false, s.yAxis);
    s.yAxisSameRangeAllFacets =
        r.boolValue(K::ChartYAxisSameRangeAllFacets, s.yAxisSameRangeAllFacets);
    s.theme = r.enumValue(K::ChartTheme, s.theme, chartThemeValues());
    s.titleOption = r.enumRange(K::ChartTitleOption, s.titleOption, 3);
    s.customTitle = r.text(K::ChartCustomTitle, s.customTitle);
    s.legendPosition =
        r.enumValue(K::ChartLegendPosition, s.legendPosition, chartLegendPositionValues());
    s.lineThickness =
        r.clampedDouble(K::ChartLineThickness, s.lineThickness, MinLineThickness, MaxLineThickness);
    s.opacity = r.clampedInt(K::ChartOpacity, s.opacity, MinOpacity, MaxOpacity);
    s.showLineDataPoints = r.boolValue(K::ChartShowLineDataPoints, s.showLineDataPoints);
    s.pointSizeOption = r.enumRange(K::ChartPointSizeOption, s.pointSizeOption, 2);
    s.customPointSize =
        r.clampedDouble(K::ChartCustomPointsSize, s.customPointSize, MinPointSize, MaxPointSize);
    s.pdfResolution =
        r.clampedInt(K::ChartPdfResolution, s.pdfResolution, MinPdfResolution, MaxPdfResolution);
    // Comment and alias have no default, so a missing key leaves them empty. The node is created
    // without being added to a scene here; the caller takes it over.
    return new ChartNode(id, r.text(K::Comment), s, r.text(K::Alias));
}
