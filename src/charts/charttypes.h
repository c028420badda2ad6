#pragma once

// The chart types. Each is one row of the table in charttypes.cpp: its name and what it draws
// and offers (axes, lines, areas, bars, slices, the layouts, how many points a facet may hold).
// The chart item, its panel and the plot ask the row instead of naming types; README.md
// beside this file says what a new type touches.

#include <QList>
#include <QString>

// Stored in documents by number: a new type goes at the end.
enum ChartType : int {
    ChartNone = 0,
    ChartScatter,
    ChartLine,
    ChartSmoothLine,
    ChartArea,
    ChartVerticalBar,
    ChartHorizontalBar,
    ChartPie,
    ChartDonut
};

// How the plot builds a type's series.
enum class ChartSeriesKind { None, Scatter, Line, Area, Bars, Pie };

struct ChartTypeTraits {
    int type;
    const char *name;
    ChartSeriesKind series;
    // X and Y axes (none for the pies).
    bool axes;
    // Drawn as lines: line thickness, points shown.
    bool line;
    // Lines filled down to the axis.
    bool area;
    // Lines through the points as smooth curves.
    bool smooth;
    // Bars lying along the Y axis.
    bool horizontal;
    // The part of a pie's radius left empty in its middle.
    double hole;
    // Offers the Stacked layout besides Grouped and Faceted.
    bool stacks;
    // The most points one facet draws.
    int maxPoints;
    // The help page of the type (its file name without ".html").
    const char *helpTopic;
};

// The row of the type; for a number that is no type, a row without series, with axes, named
// "<None selected>" and helped by the page of charts in general.
const ChartTypeTraits &chartTypeTraits(int chartType);

// 1..8, preceded by 0 when includeNone.
QList<int> chartTypeValues(bool includeNone);
QString chartTypeName(int code);
bool isAreaChart(int chartType);
bool isLineChart(int chartType);
// False for None, Pie and Donut; true for every other integer.
bool chartTypeHasAxes(int chartType);
// Plotted from X values (scatter, lines, areas): the X column may be read as numbers or dates.
bool chartTypeHasXValues(int chartType);
// Grouped, Faceted and Stacked for the types that stack (and None); only the first two
// otherwise.
QList<int> chartLayoutValues(int chartType);
