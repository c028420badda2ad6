#include "charts/chartaxisoptions.h"

ChartAxisOptions::ChartAxisOptions(const QString &customTitle) : customTitle(customTitle) {}

ChartAxisOptions::ChartAxisOptions(bool showAxis, bool showGrid, int titleOption,
                                   const QString &customTitle, int scale, int minRangeOption,
                                   double minRangeCustomValue, int maxRangeOption,
                                   double maxRangeCustomValue, bool niceValues, bool showLabels,
                                   int labelAngle, int labelFormat, int labelPrecision,
                                   const QString &labelDateFormat)
    : showAxis(showAxis), showGrid(showGrid), titleOption(titleOption), customTitle(customTitle),
      scale(scale), minRangeOption(minRangeOption), minRangeCustomValue(minRangeCustomValue),
      maxRangeOption(maxRangeOption), maxRangeCustomValue(maxRangeCustomValue),
      niceValues(niceValues), showLabels(showLabels), labelAngle(labelAngle),
      labelFormat(labelFormat), labelPrecision(labelPrecision), labelDateFormat(labelDateFormat)
{
}

bool ChartAxisOptions::operator==(const ChartAxisOptions &o) const
{
    return showAxis == o.showAxis && showGrid == o.showGrid && titleOption == o.titleOption &&
           customTitle == o.customTitle && scale == o.scale && minRangeOption == o.minRangeOption &&
           minRangeCustomValue == o.minRangeCustomValue && maxRangeOption == o.maxRangeOption &&
           maxRangeCustomValue == o.maxRangeCustomValue && niceValues == o.niceValues &&
           showLabels == o.showLabels && labelAngle == o.labelAngle &&
           labelFormat == o.labelFormat && labelPrecision == o.labelPrecision &&
           labelDateFormat == o.labelDateFormat;
}
