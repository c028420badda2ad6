#pragma once

// Everything a chart item keeps of its own: what to plot, how it looks and whether and how it
// is written to a file. Documents store every field; the options panel edits a copy and hands
// it back whole.

#include "charts/chartaxisoptions.h"
#include "charts/charttypes.h"
#include "data/columnref.h"
#include "data/enumerationsui.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QVariantList>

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

// Settings values brought inside the ranges of the options panel; unknown enumeration values
// become the default. Each returns whether the value had to change.
namespace ChartSettingChecks
{
bool clampInt(int &value, int low, int high);
bool clampDouble(double &value, double low, double high);
// value must be one of values, else it becomes fallback.
bool knownValue(int &value, const QList<int> &values, int fallback);
} // namespace ChartSettingChecks

struct ChartSettings {
    // What to plot.
    int chartType = ChartNone;
    ColumnRef xColumn;
    int xAs = ChartXAutomatic;
    QList<ColumnRef> yColumns;
    int chartLayout = ChartGrouped;
    int facetsAcross = 2;

    // The file written at every run.
    bool writeToFile = false;
    // As entered: it may hold file-name variables.
    QString path;
    int imageType = ChartImagePng;
    QSize imageSize{1024, 1024};
    // Letter in the United States, else A4.
    int pdfPageSize = defaultPdfPageSize();
    int pdfOrientation = PdfPortrait;
    int pdfResolution = 150;

    // Axes. The custom titles are stored as entered, with "$(X)" and "$(Y)" unexpanded; the Y
    // axis has no date labels (its date format stays at the default).
    ChartAxisOptions xAxis{QStringLiteral("$(X)")};
    ChartAxisOptions yAxis{QStringLiteral("$(Y)")};
    bool yAxisSameRangeAllFacets = false;

    // Looks.
    int theme = ChartThemeLightCode;
    int titleOption = ChartTitleAutomatic;
    QString customTitle = QStringLiteral("$(X) vs $(Y)");
    int legendPosition = LegendAutomatic;
    double lineThickness = 2.0;
    int opacity = 100;
    bool showLineDataPoints = false;
    int pointSizeOption = ChartPointSizeAutomatic;
    double customPointSize = 15.0;

    bool operator==(const ChartSettings &other) const;
    bool operator!=(const ChartSettings &other) const { return !(*this == other); }

    // A copy with every value inside the panel's ranges and every unknown enumeration value
    // at its default (see ChartRanges).
    ChartSettings bounded() const;
    // Every field in a fixed order, for comparing item states.
    QVariantList values() const;
};
