// Document writer: the "chart" records of chart items.

#include "charts/chartnode.h"
#include "data/columnref.h"
#include "data/documentkeys.h"
#include "document/documentwriter.h"

#include <QDomDocument>
#include <QDomElement>

namespace K = DocumentKeys;

namespace
{

// Writes one axis onto the flat chart element. Both axes share the same options struct and differ
// just in their attribute names, so a new option needs a name for x and one for y.
void writeAxis(QDomElement &e, const ChartAxisOptions &o, bool xAxis)
{
    // Picks the first name for the x axis and the second for y. Swapping the two in a call would
    // store each axis's value under the other one.
    const auto k = [xAxis](QLatin1String x, QLatin1String y) { return QString(xAxis ? x : y); };
    writeBoolAttribute(e, k(K::ChartShowXAxis, K::ChartShowYAxis), o.showAxis);
    writeBoolAttribute(e, k(K::ChartShowXAxisGrid, K::ChartShowYAxisGrid), o.showGrid);
    writeIntAttribute(e, k(K::ChartXAxisTitleOption, K::ChartYAxisTitleOption), o.titleOption);
    // The custom title is stored whatever the title option says, and so are the custom range
    // values below, so a text or number not in use at the moment survives a save.
    writeTextAttribute(e, k(K::ChartXAxisCustomTitle, K::ChartYAxisCustomTitle), o.customTitle);
    writeIntAttribute(e, k(K::ChartXAxisScale, K::ChartYAxisScale), o.scale);
    writeIntAttribute(e, k(K::ChartXAxisMinRangeOption, K::ChartYAxisMinRangeOption),
                      o.minRangeOption);
    writeDoubleAttribute(e, k(K::ChartXAxisMinRangeCustomValue, K::ChartYAxisMinRangeCustomValue),
                         o.minRangeCustomValue);
    writeIntAttribute(e, k(K::ChartXAxisMaxRangeOption, K::ChartYAxisMaxRangeOption),
                      o.maxRangeOption);
    writeDoubleAttribute(e, k(K::ChartXAxisMaxRangeCustomValue, K::ChartYAxisMaxRangeCustomValue),
                         o.maxRangeCustomValue);
    writeBoolAttribute(e, k(K::ChartXAxisNiceValues, K::ChartYAxisNiceValues), o.niceValues);
    writeBoolAttribute(e, k(K::ChartXAxisShowLabels, K::ChartYAxisShowLabels), o.showLabels);
    writeIntAttribute(e, k(K::ChartXAxisLabelAngle, K::ChartYAxisLabelAngle), o.labelAngle);
    writeIntAttribute(e, k(K::ChartXAxisLabelFormat, K::ChartYAxisLabelFormat), o.labelFormat);
    writeIntAttribute(e, k(K::ChartXAxisLabelPrecision, K::ChartYAxisLabelPrecision),
                      o.labelPrecision);
    // Written for the x axis alone; a labelDateFormat held in the y options does not reach the
    // document.
    if (xAxis)
        writeTextAttribute(e, QString(K::ChartXAxisLabelDateFormat), o.labelDateFormat);
}

} // namespace

void writeChartSettings(QDomElement &e, const ChartNode *chart)
{
    // One copy of the settings is taken up front, so all attributes describe the same state. The
    // element already carries the id, comment, position and alias from chartRecord, so none of
    // those names may be used again here.
    const ChartSettings s = chart->documentSettings();
    writeIntAttribute(e, QString(K::ChartType), s.chartType);
    // The text of the column reference is set directly, without writeTextAttribute, and is stored
    // exactly as toString gives it. The y columns below are handled the same way, with the whole
    // list in one attribute.
    e.setAttribute(QString(K::ChartXColumn), s.xColumn.toString());
    writeIntAttribute(e, QString(K::ChartXAs), s.xAs);
    e.setAttribute(QString(K::ChartYColumns), ColumnRef::listToString(s.yColumns));
    writeIntAttribute(e, QString(K::ChartLayout), s.chartLayout);
    writeIntAttribute(e, QString(K::ChartFacetsAcross), s.facetsAcross);
    writeBoolAttribute(e, QString(K::WriteFile), s.writeToFile);
    writeTextAttribute(e, QString(K::Path), s.path);
    writeIntAttribute(e, QString(K::ChartImageType), s.imageType);
    // The size is split into two whole numbers: 800 by 600 is stored as width 800 and height 600.
    writeIntAttribute(e, QString(K::ChartImageWidth), s.imageSize.width());
    writeIntAttribute(e, QString(K::ChartImageHeight), s.imageSize.height());
    writeIntAttribute(e, QString(K::ChartPdfSize), s.pdfPageSize);
    writeIntAttribute(e, QString(K::ChartPdfOrientation), s.pdfOrientation);
    writeAxis(e, s.xAxis, true);
    writeAxis(e, s.yAxis, false);
    // Stands outside writeAxis because it has no counterpart for the x axis.
    writeBoolAttribute(e, QString(K::ChartYAxisSameRangeAllFacets), s.yAxisSameRangeAllFacets);
    writeIntAttribute(e, QString(K::ChartTheme), s.theme);
    writeIntAttribute(e, QString(K::ChartTitleOption), s.titleOption);
    writeTextAttribute(e, QString(K::ChartCustomTitle), s.customTitle);
    writeIntAttribute(e, QString(K::ChartLegendPosition), s.legendPosition);
    writeDoubleAttribute(e, QString(K::ChartLineThickness), s.lineThickness);
    writeIntAttribute(e, QString(K::ChartOpacity), s.opacity);
    writeBoolAttribute(e, QString(K::ChartShowLineDataPoints), s.showLineDataPoints);
    writeIntAttribute(e, QString(K::ChartPointSizeOption), s.pointSizeOption);
    writeDoubleAttribute(e, QString(K::ChartCustomPointsSize), s.customPointSize);
    writeIntAttribute(e, QString(K::ChartPdfResolution), s.pdfResolution);
}
