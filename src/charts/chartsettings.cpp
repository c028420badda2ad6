/*
 * Brings chart settings inside their ranges, compares them and flattens them into a list.
 * bounded() works on a copy, sending enumeration values through knownValue and numbers through the
 * clamps, with both axes sharing boundAxis. Comparison and list name the fields by hand, so a
 * field added to the struct has to be added to both, and to bounded() when it has a range.
 */
#include "charts/chartsettings.h"

namespace ChartSettingChecks
{

// Both bounds are allowed values. A PDF resolution of 700 becomes 600 and returns true; 600 stays
// and returns false.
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
    // NaN differs from every number, so replacing it is reported as a change as well.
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

// Both ends are included: range(0, 2) gives 0, 1 and 2. A high below low gives an empty list.
QList<int> range(int low, int high)
{
    QList<int> values;
    for (int v = low; v <= high; ++v)
        values.append(v);
    return values;
}

// Limits the fields that both axes share. Custom titles and custom range ends pass through
// unchanged.
void boundAxis(ChartAxisOptions &a)
{
    knownValue(a.titleOption, range(0, 2), ChartTitleHidden);
    knownValue(a.scale, range(0, 3), AxisLinear);
    knownValue(a.minRangeOption, range(0, 1), ChartRangeAutomatic);
    knownValue(a.maxRangeOption, range(0, 1), ChartRangeAutomatic);
    knownValue(a.labelFormat, chartLabelFormatValues(), LabelAutomatic);
    clampInt(a.labelPrecision, MinLabelPrecision, MaxLabelPrecision);
    clampInt(a.labelAngle, MinLabelAngle, MaxLabelAngle);
}

} // namespace

// Doubles are compared exactly. A field left out here would make an edit of it look like no change
// to callers that compare settings.
bool ChartSettings::operator==(const ChartSettings &o) const
{
    return chartType == o.chartType && xColumn == o.xColumn && xAs == o.xAs &&
           yColumns == o.yColumns && chartLayout == o.chartLayout &&
           facetsAcross == o.facetsAcross && writeToFile == o.writeToFile && path == o.path &&
           imageType == o.imageType && imageSize == o.imageSize && pdfPageSize == o.pdfPageSize &&
           pdfOrientation == o.pdfOrientation && pdfResolution == o.pdfResolution &&
           xAxis == o.xAxis && yAxis == o.yAxis &&
           yAxisSameRangeAllFacets == o.yAxisSameRangeAllFacets && theme == o.theme &&
           titleOption == o.titleOption && customTitle == o.customTitle &&
           legendPosition == o.legendPosition && lineThickness == o.lineThickness &&
           opacity == o.opacity && showLineDataPoints == o.showLineDataPoints &&
           pointSizeOption == o.pointSizeOption && customPointSize == o.customPointSize;
}

ChartSettings ChartSettings::bounded() const
{
    ChartSettings s = *this;
    knownValue(s.chartType, chartTypeValues(true), ChartNone);
    knownValue(s.xAs, range(0, 3), ChartXAutomatic);
    knownValue(s.chartLayout, range(0, 2), ChartGrouped);
    clampInt(s.facetsAcross, MinFacetsAcross, MaxFacetsAcross);
    knownValue(s.imageType, range(0, 2), ChartImagePng);
    // Width and height are bounded separately, so the proportions can change: 100 x 5000 becomes
    // 512 x 4096.
    int width = s.imageSize.width();
    int height = s.imageSize.height();
    clampInt(width, MinImageSize, MaxImageSize);
    clampInt(height, MinImageSize, MaxImageSize);
    s.imageSize = QSize(width, height);
    knownValue(s.pdfPageSize, pdfPageSizeValues(), defaultPdfPageSize());
    knownValue(s.pdfOrientation, range(0, 1), PdfPortrait);
    clampInt(s.pdfResolution, MinPdfResolution, MaxPdfResolution);
    boundAxis(s.xAxis);
    boundAxis(s.yAxis);
    // Reset because the Y axis draws no date labels; settings that differ in this field alone
    // become equal once bounded.
    s.yAxis.labelDateFormat = ChartAxisOptions().labelDateFormat;
    knownValue(s.theme, chartThemeValues(), ChartThemeLightCode);
    knownValue(s.titleOption, range(0, 2), ChartTitleAutomatic);
    knownValue(s.legendPosition, chartLegendPositionValues(), LegendAutomatic);
    clampDouble(s.lineThickness, MinLineThickness, MaxLineThickness);
    clampInt(s.opacity, MinOpacity, MaxOpacity);
    knownValue(s.pointSizeOption, range(0, 1), ChartPointSizeAutomatic);
    clampDouble(s.customPointSize, MinPointSize, MaxPointSize);
    return s;
}

QVariantList ChartSettings::values() const
{
    QVariantList v;
    v << chartType << xColumn.toVariant() << xAs << facetsAcross
      << ColumnRef::listToVariant(yColumns) << chartLayout << writeToFile << path << imageType
      << imageSize << pdfPageSize << pdfOrientation << yAxisSameRangeAllFacets << theme
      << titleOption << customTitle << legendPosition << lineThickness << opacity
      << showLineDataPoints << pointSizeOption << customPointSize << pdfResolution;
    // X comes before Y and both use the same field order. Lists are compared position by position,
    // so the order must be the same for every item.
    for (const ChartAxisOptions *a : {&xAxis, &yAxis}) {
        v << a->showAxis << a->showGrid << a->titleOption << a->customTitle << a->scale
          << a->minRangeOption << a->minRangeCustomValue << a->maxRangeOption
          << a->maxRangeCustomValue << a->niceValues << a->showLabels << a->labelAngle
          << a->labelFormat << a->labelPrecision << a->labelDateFormat;
    }
    return v;
}
