// Document writer: the "chart" records of chart items.

#include "charts/chartnode.h"
#include "data/columnref.h"
#include "document/documentkeys.h"
#include "document/documentwriter.h"

#include <QDomDocument>
#include <QDomElement>

namespace K = DocumentKeys;

namespace
{

void writeAxis(QDomElement &e, const ChartAxisOptions &o, bool xAxis)
{
    const auto k = [xAxis](QLatin1String x, QLatin1String y) { return QString(xAxis ? x : y); };
    writeBoolAttribute(e, k(K::ChartShowXAxis, K::ChartShowYAxis), o.showAxis);
    writeBoolAttribute(e, k(K::ChartShowXAxisGrid, K::ChartShowYAxisGrid), o.showGrid);
    writeIntAttribute(e, k(K::ChartXAxisTitleOption, K::ChartYAxisTitleOption), o.titleOption);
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
    if (xAxis)
        writeTextAttribute(e, QString(K::ChartXAxisLabelDateFormat), o.labelDateFormat);
}

} // namespace

void writeChartSettings(QDomElement &e, const ChartNode *chart)
{
    writeIntAttribute(e, QString(K::ChartType), chart->chartType());
    e.setAttribute(QString(K::ChartXColumn), chart->xColumn().toString());
    writeIntAttribute(e, QString(K::ChartXAs), chart->xAs());
    e.setAttribute(QString(K::ChartYColumns), ColumnRef::listToString(chart->yColumns()));
    writeIntAttribute(e, QString(K::ChartLayout), chart->chartLayout());
    writeIntAttribute(e, QString(K::ChartFacetsAcross), chart->facetsAcross());
    writeBoolAttribute(e, QString(K::WriteFile), chart->writeToFile());
    writeTextAttribute(e, QString(K::Path), chart->path());
    writeIntAttribute(e, QString(K::ChartImageType), chart->imageType());
    writeIntAttribute(e, QString(K::ChartImageWidth), chart->imageSize().width());
    writeIntAttribute(e, QString(K::ChartImageHeight), chart->imageSize().height());
    writeIntAttribute(e, QString(K::ChartPdfSize), chart->pdfPageSize());
    writeIntAttribute(e, QString(K::ChartPdfOrientation), chart->pdfOrientation());
    writeAxis(e, chart->xAxisOptions(), true);
    writeAxis(e, chart->yAxisOptions(), false);
    writeBoolAttribute(e, QString(K::ChartYAxisSameRangeAllFacets),
                       chart->yAxisSameRangeAllFacets());
    writeIntAttribute(e, QString(K::ChartTheme), chart->theme());
    writeIntAttribute(e, QString(K::ChartTitleOption), chart->titleOption());
    writeTextAttribute(e, QString(K::ChartCustomTitle), chart->customTitle(false));
    writeIntAttribute(e, QString(K::ChartLegendPosition), chart->legendPosition());
    writeDoubleAttribute(e, QString(K::ChartLineThickness), chart->lineThickness());
    writeIntAttribute(e, QString(K::ChartOpacity), chart->opacity());
    writeBoolAttribute(e, QString(K::ChartShowLineDataPoints), chart->showLineDataPoints());
    writeIntAttribute(e, QString(K::ChartPointSizeOption), chart->pointSizeOption());
    writeDoubleAttribute(e, QString(K::ChartCustomPointsSize), chart->customPointSize());
    writeIntAttribute(e, QString(K::ChartPdfResolution), chart->pdfResolution());
}
