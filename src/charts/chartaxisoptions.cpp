/*
 * Sets up one axis's options around its custom title and compares two sets field by field. A field
 * added to the struct must join the comparison too, or changes to it would pass as equal.
 */
#include "charts/chartaxisoptions.h"

ChartAxisOptions::ChartAxisOptions(const QString &customTitle) : customTitle(customTitle) {}

bool ChartAxisOptions::operator==(const ChartAxisOptions &o) const
{
    // The range bounds are compared as exact doubles, with no tolerance.
    return showAxis == o.showAxis && showGrid == o.showGrid && titleOption == o.titleOption &&
           customTitle == o.customTitle && scale == o.scale && minRangeOption == o.minRangeOption &&
           minRangeCustomValue == o.minRangeCustomValue && maxRangeOption == o.maxRangeOption &&
           maxRangeCustomValue == o.maxRangeCustomValue && niceValues == o.niceValues &&
           showLabels == o.showLabels && labelAngle == o.labelAngle &&
           labelFormat == o.labelFormat && labelPrecision == o.labelPrecision &&
           labelDateFormat == o.labelDateFormat;
}
