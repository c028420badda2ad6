// The chart item: settings with their defaults and ranges, derived names and titles, the
// X reading, the limits checked before plotting, the run's statuses, reconnection and copies.

#include "chartfixture.h"
#include "charts/charttypes.h"
#include "data/enumerationsui.h"

#include <QGridLayout>
#include <QtTest>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>

namespace
{

// rows x columns of numbers, headed c0, c1, ...
Dataset numbers(int rows, int columns)
{
    QList<QStringList> cells;
    // Each cell is row + column + 1, so 2 rows x 3 columns give 1 2 3 and 2 3 4. Numbers rise down
    // every column, so column 0 serves as an X column without duplicates.
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QString::number(r + c + 1);
        cells << row;
    }
    // The headers matter to the tests as well: messages about a column quote them, as in 'c1'.
    QStringList header;
    for (int c = 0; c < columns; ++c)
        header << QStringLiteral("c%1").arg(c);
    return makeDataset(cells, header);
}

} // namespace

// The tests go from plain settings, through names and limits, to runs with changing input data.
// Runs are checked by what the chart reports (status, warnings, texts) and by the number and
// content of its views.
class TstChartNode : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void typeTable_data();
    void typeTable();
    void settingsKeepPanelRanges_data();
    void settingsKeepPanelRanges();
    void settingsCompareEveryField();
    void namesAndTitles();
    void effectiveXAs_data();
    void effectiveXAs();
    void limits_data();
    void limits();
    void facetGridPlacesViews();
    void runWithoutUpstreamOrSettings();
    void writingChartThatWritesNothingFails();
    void identityTexts();
    void reconnectsLostColumnByName();
    void missingSeriesColumns();
    void remapsPastedReferences();
    void cloneKeepsEverySetting();
};

// What each chart type offers, read from its row; numbers that are no type keep the answers
// stored documents were read with.
void TstChartNode::typeTable_data()
{
    // The last two columns hold the number of layouts offered and the largest number of data
    // points; INT_MAX stands for no limit.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("axes");
    QTest::addColumn<bool>("xValues");
    QTest::addColumn<int>("layouts");
    QTest::addColumn<int>("maxPoints");
    // Having no type selected is an entry of its own, without axes but with three layouts. It is
    // not the same as a number outside the table.
    QTest::newRow("none") << int(ChartNone) << "<None selected>" << false << false << 3 << INT_MAX;
    QTest::newRow("scatter") << int(ChartScatter) << "Scatter" << true << true << 2 << 10000;
    QTest::newRow("smooth line") << int(ChartSmoothLine) << "Smooth Line" << true << true << 3
                                 << 10000;
    QTest::newRow("area") << int(ChartArea) << "Area" << true << true << 3 << 10000;
    // Bars have axes, but their X is not read as values; the effectiveXAs rows show the result,
    // numbers taken as text.
    QTest::newRow("horizontal bar")
        << int(ChartHorizontalBar) << "Horizontal Bar" << true << false << 3 << 1000;
    QTest::newRow("donut") << int(ChartDonut) << "Donut" << false << false << 2 << 100;
    // A number past the end or below zero gets the name of "none" but other answers: axes true and
    // two layouts, where "none" has no axes and three.
    QTest::newRow("no type, past the end")
        << 99 << "<None selected>" << true << false << 2 << INT_MAX;
    QTest::newRow("no type, negative") << -1 << "<None selected>" << true << false << 2 << INT_MAX;
}

// Checks the lookup functions against the row. The two checks at the end do not depend on the row
// and are simply repeated with it.
void TstChartNode::typeTable()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(bool, axes);
    QFETCH(bool, xValues);
    QFETCH(int, layouts);
    QFETCH(int, maxPoints);
    QCOMPARE(chartTypeName(type), name);
    QCOMPARE(chartTypeHasAxes(type), axes);
    QCOMPARE(chartTypeHasXValues(type), xValues);
    QCOMPARE(chartLayoutValues(type).size(), layouts);
    QCOMPARE(chartTypeTraits(type).maxPoints, maxPoints);
    // With true the list starts with 0, the "none" entry; with false it starts at the first real
    // type.
    QCOMPARE(chartTypeValues(true), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(chartTypeValues(false).first(), 1);
}

// A new item must equal default-constructed settings, and the lines after that pin the values
// themselves, so a default changed in the settings type does not pass unnoticed.
void TstChartNode::defaults()
{
    ChartFixture f(numbers(1, 1));
    const ChartSettings &c = f.chart->settings();
    QCOMPARE(c, ChartSettings());
    QCOMPARE(c.chartType, 0);
    QVERIFY(c.xColumn.isNull());
    QVERIFY(c.yColumns.isEmpty());
    QCOMPARE(c.chartLayout, int(ChartGrouped));
    QCOMPARE(c.facetsAcross, 2);
    QCOMPARE(c.imageType, int(ChartImagePng));
    QCOMPARE(c.imageSize, QSize(1024, 1024));
    QCOMPARE(c.pdfResolution, 150);
    // The default page size is asked for instead of being written out as a fixed one.
    QCOMPARE(c.pdfPageSize, defaultPdfPageSize());
    QCOMPARE(c.titleOption, int(ChartTitleAutomatic));
    QCOMPARE(c.customTitle, QStringLiteral("$(X) vs $(Y)"));
    // The axis titles start hidden, yet their custom texts are already filled in, ready for when
    // the custom option is chosen.
    QCOMPARE(c.xAxis.titleOption, int(ChartTitleHidden));
    QCOMPARE(c.yAxis.titleOption, int(ChartTitleHidden));
    QCOMPARE(c.xAxis.customTitle, QStringLiteral("$(X)"));
    QCOMPARE(c.yAxis.customTitle, QStringLiteral("$(Y)"));
    QCOMPARE(c.yAxis.minRangeCustomValue, 0.0);
    QCOMPARE(c.yAxis.maxRangeCustomValue, 10.0);
    QCOMPARE(c.xAxis.labelDateFormat, QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(c.opacity, 100);
    QCOMPARE(c.lineThickness, 2.0);
    QCOMPARE(c.customPointSize, 15.0);
    QVERIFY(!f.chart->writesFile());
}

// The values are doubles so that one column serves whole numbers, widths and NaN alike. The
// setting name is matched by the chain of conditions in settingsKeepPanelRanges and by its map of
// results.
void TstChartNode::settingsKeepPanelRanges_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // A value of 0 here once divided by zero or made an empty image.
    QTest::newRow("facets 0") << "facets" << 0.0 << 1.0;
    // Quantities are moved to the nearest end of their range: 9 facets become 5 and 0 become 1.
    QTest::newRow("facets 9") << "facets" << 9.0 << 5.0;
    QTest::newRow("width 0") << "width" << 0.0 << 512.0;
    QTest::newRow("height 9999") << "height" << 9999.0 << 4096.0;
    QTest::newRow("dpi 0") << "dpi" << 0.0 << 50.0;
    // A value inside the range must come through unchanged, so that a bound set too low is
    // noticed.
    QTest::newRow("dpi 600") << "dpi" << 600.0 << 600.0;
    QTest::newRow("opacity 0") << "opacity" << 0.0 << 10.0;
    QTest::newRow("line 0") << "line" << 0.0 << 0.5;
    // Comparisons with NaN are false, so a simple test against the two ends could let it through.
    // It has to come out as the lower end, 0.5.
    QTest::newRow("line NaN") << "line" << qQNaN() << 0.5;
    QTest::newRow("point size 1000") << "point" << 1000.0 << 100.0;
    QTest::newRow("precision 0") << "precision" << 0.0 << 1.0;
    QTest::newRow("angle 400") << "angle" << 400.0 << 360.0;
    // Choices have no nearest value, so a theme, type, legend position or label format without an
    // entry goes back to 0.
    QTest::newRow("theme 9") << "theme" << 9.0 << 0.0;
    QTest::newRow("chart type 42") << "type" << 42.0 << 0.0;
    QTest::newRow("legend -1") << "legend" << -1.0 << 0.0;
    QTest::newRow("label format 7") << "format" << 7.0 << 0.0;
    // The page size is the exception among the choices: it goes back to the default size, not to
    // entry 0.
    QTest::newRow("pdf size 99") << "pdf size" << 99.0 << double(defaultPdfPageSize());
    // The value is not used in this row. The test gives the Y axis the format "dd", and the
    // expected 1.0 stands for "the standard format is back".
    QTest::newRow("y axis date format") << "y date" << 0.0 << 1.0;
}

void TstChartNode::settingsKeepPanelRanges()
{
    QFETCH(QString, setting);
    QFETCH(double, value);
    QFETCH(double, expected);
    // The whole-number settings take the value as an int (NaN only goes to the line width).
    const int i = std::isnan(value) ? 0 : int(value);
    // Kept inside the ranges whether handed to the item or to a new item.
    for (bool construct : {false, true}) {
        // A new fixture and new settings for each round, so that the two ways of handing them over
        // are tested apart.
        ChartFixture f(numbers(1, 1));
        ChartSettings s;
        if (setting == "facets")
            s.facetsAcross = i;
        else if (setting == "width")
            s.imageSize.setWidth(i);
        else if (setting == "height")
            s.imageSize.setHeight(i);
        else if (setting == "dpi")
            s.pdfResolution = i;
        else if (setting == "opacity")
            s.opacity = i;
        else if (setting == "line")
            s.lineThickness = value;
        else if (setting == "point")
            s.customPointSize = value;
        else if (setting == "precision")
            s.yAxis.labelPrecision = i;
        else if (setting == "angle")
            s.xAxis.labelAngle = i;
        else if (setting == "theme")
            s.theme = i;
        else if (setting == "type")
            s.chartType = i;
        else if (setting == "legend")
            s.legendPosition = i;
        else if (setting == "format")
            s.xAxis.labelFormat = i;
        else if (setting == "pdf size")
            s.pdfPageSize = i;
        else if (setting == "y date")
            s.yAxis.labelDateFormat = QStringLiteral("dd");
        // The constructed item belongs to no scene, so the pointer deletes it at the end of the
        // round, after its settings have been compared.
        std::unique_ptr<ChartNode> made;
        if (construct)
            made.reset(new ChartNode(7, QString(), s, QString()));
        else
            f.chart->setSettings(s);
        const ChartSettings &c = construct ? made->settings() : f.chart->settings();
        // All the settings are collected, but just the one named in the row is compared. A name
        // missing from this map would be read as 0.0, so a new setting needs its name in the rows,
        // in the conditions above and here.
        const QMap<QString, double> actual{
            {"facets", c.facetsAcross},
            {"width", c.imageSize.width()},
            {"height", c.imageSize.height()},
            {"dpi", c.pdfResolution},
            {"opacity", c.opacity},
            {"line", c.lineThickness},
            {"point", c.customPointSize},
            {"precision", c.yAxis.labelPrecision},
            {"angle", c.xAxis.labelAngle},
            {"theme", c.theme},
            {"type", c.chartType},
            {"legend", c.legendPosition},
            {"format", c.xAxis.labelFormat},
            {"pdf size", c.pdfPageSize},
            {"y date", c.yAxis.labelDateFormat == QStringLiteral("yyyy-MM-dd") ? 1.0 : 0.0}};
        QCOMPARE(actual.value(setting), expected);
        // Bounding settings that are already bounded must change nothing; otherwise reading and
        // storing them again could make them drift.
        QCOMPARE(c.bounded(), c);
    }
}

void TstChartNode::settingsCompareEveryField()
{
    // Each field on its own makes settings differ, in the comparison and in the item state
    // that undo steps compare.
    using Edit = std::function<void(ChartSettings &)>;
    // One entry per field, each with a value that differs from the default and lies inside the
    // range. A field added to the settings needs an entry here, or leaving it out of the
    // comparison would go unnoticed.
    const QList<QPair<const char *, Edit>> edits{
        {"chartType", [](ChartSettings &s) { s.chartType = ChartPie; }},
        {"xColumn", [](ChartSettings &s) { s.xColumn = ColumnRef(2, 1); }},
        {"xAs", [](ChartSettings &s) { s.xAs = ChartXDate; }},
        {"yColumns", [](ChartSettings &s) { s.yColumns = {ColumnRef(2, 2)}; }},
        {"chartLayout", [](ChartSettings &s) { s.chartLayout = ChartStacked; }},
        {"facetsAcross", [](ChartSettings &s) { s.facetsAcross = 4; }},
        {"writeToFile", [](ChartSettings &s) { s.writeToFile = true; }},
        {"path", [](ChartSettings &s) { s.path = QStringLiteral("/tmp/c.png"); }},
        {"imageType", [](ChartSettings &s) { s.imageType = ChartImageJpeg; }},
        {"imageSize", [](ChartSettings &s) { s.imageSize = QSize(1024, 2048); }},
        {"pdfPageSize", [](ChartSettings &s) { s.pdfPageSize = PdfA6; }},
        {"pdfOrientation", [](ChartSettings &s) { s.pdfOrientation = PdfLandscape; }},
        {"pdfResolution", [](ChartSettings &s) { s.pdfResolution = 72; }},
        {"xAxis", [](ChartSettings &s) { s.xAxis.showGrid = false; }},
        {"yAxis", [](ChartSettings &s) { s.yAxis.labelAngle = 90; }},
        {"yAxisSameRangeAllFacets", [](ChartSettings &s) { s.yAxisSameRangeAllFacets = true; }},
        {"theme", [](ChartSettings &s) { s.theme = ChartThemeDarkCode; }},
        {"titleOption", [](ChartSettings &s) { s.titleOption = ChartTitleHidden; }},
        {"customTitle", [](ChartSettings &s) { s.customTitle = QStringLiteral("t"); }},
        {"legendPosition", [](ChartSettings &s) { s.legendPosition = LegendLeft; }},
        {"lineThickness", [](ChartSettings &s) { s.lineThickness = 3.0; }},
        {"opacity", [](ChartSettings &s) { s.opacity = 50; }},
        {"showLineDataPoints", [](ChartSettings &s) { s.showLineDataPoints = true; }},
        {"pointSizeOption", [](ChartSettings &s) { s.pointSizeOption = ChartPointSizeCustom; }},
        {"customPointSize", [](ChartSettings &s) { s.customPointSize = 20.0; }}};
    const ChartSettings defaults;
    // The name in each pair is the failure message, so a failure tells which field was left out of
    // the comparison, of values() or of the bounds.
    for (const auto &edit : edits) {
        ChartSettings changed;
        edit.second(changed);
        QVERIFY2(changed != defaults, edit.first);
        QVERIFY2(changed.values() != defaults.values(), edit.first);
        // The edited value must survive bounding. If it were repaired, the comparison at the end,
        // where the item bounds what it is given, would fail.
        QVERIFY2(changed.bounded() == changed, edit.first);
    }

    // Handing back the same settings changes nothing; other settings replace all at once.
    ChartNode chart;
    // Starts from the item's own settings, so after the call they must still equal the defaults.
    chart.setSettings(chart.settings());
    QCOMPARE(chart.settings(), defaults);
    // Here the edits pile up in one object, unlike in the loop above, so one call has to carry all
    // the fields together.
    ChartSettings s;
    for (const auto &edit : edits)
        edit.second(s);
    chart.setSettings(s);
    QCOMPARE(chart.settings(), s);
}

// Covers the texts made from column headers. After the one run the settings are edited without
// running again, so the names and titles must follow the settings directly.
void TstChartNode::namesAndTitles()
{
    // 31 and 30 characters lie on the two sides of the longest name that is shown whole.
    const QString long31 = QString(31, QLatin1Char('n'));
    const QString long30 = QString(30, QLatin1Char('m'));
    ChartFixture f(
        makeDataset({{"1", "2", "3", "4", "5", "6"}}, {"X", "A", "B", "C", long31, long30}));
    ChartNode *c = f.chart;
    editSettings(c, [&](ChartSettings &s) {
        s.chartType = ChartLine;
        s.xColumn = f.ref(0);
    });
    // Chosen C, A, B: named and plotted in data order.
    editSettings(c, [&](ChartSettings &s) { s.yColumns = f.refs({3, 1, 2}); });
    f.run();
    // -1 asks for the columns together, joined with slashes; an index asks for one of them,
    // counted in data order. Index 1 is therefore B, although A was chosen second.
    QCOMPARE(c->yColumnsName(-1), QStringLiteral("A / B / C"));
    QCOMPARE(c->chartTitle(-1), QStringLiteral("X vs A / B / C"));
    QCOMPARE(c->chartTitle(1), QStringLiteral("X vs B"));
    QCOMPARE(chartWidgetOf(c)->seriesCount(), 3);
    // The drawn series follow the same order as the names: A first and C last, not the order of
    // choosing, C, A, B.
    QCOMPARE(f.qchart()->series().at(0)->name(), QStringLiteral("A"));
    QCOMPARE(f.qchart()->series().at(2)->name(), QStringLiteral("C"));

    // A reference no longer in the data is left out of names, and stays stored.
    editSettings(c, [&](ChartSettings &s) {
        // The input has no column 99, so this reference cannot be resolved.
        s.yColumns = {f.ref(1), ColumnRef(f.input->id(), 99)};
    });
    QCOMPARE(c->yColumnsName(-1), QStringLiteral("A"));
    // Both references are still stored. Dropping the lost one would keep it from working again
    // when its column returns.
    QCOMPARE(c->settings().yColumns.size(), 2);

    editSettings(c, [&](ChartSettings &s) { s.yColumns = f.refs({4, 5}); });
    // 31 characters are cut to 29 and an ellipsis, which makes 30 in all. The name with exactly 30
    // is left whole.
    QCOMPARE(c->yColumnsName(0), QString(29, QLatin1Char('n')) + QStringLiteral("…"));
    QCOMPARE(c->yColumnsName(1), long30);

    editSettings(c, [&](ChartSettings &s) {
        s.titleOption = ChartTitleCustom;
        s.customTitle = QStringLiteral("$(Y) by $(X) ($(Y))");
    });
    // Both places of $(Y) are replaced, with the name of the column asked for: index 1 is the one
    // with 30 characters.
    QCOMPARE(c->chartTitle(1), QStringLiteral("%1 by X (%1)").arg(long30));
    // customTitle gives the text as stored, with its variables, and not the title as displayed.
    QCOMPARE(c->customTitle(), QStringLiteral("$(Y) by $(X) ($(Y))"));
    editSettings(c, [&](ChartSettings &s) { s.titleOption = ChartTitleHidden; });
    // Hiding the title empties it while the custom text set above stays out of use.
    QCOMPARE(c->chartTitle(-1), QString());

    editSettings(c, [&](ChartSettings &s) { s.xAxis.titleOption = ChartTitleAutomatic; });
    QCOMPARE(c->xAxisTitle(), QStringLiteral("X"));
    editSettings(c, [&](ChartSettings &s) {
        s.yAxis.titleOption = ChartTitleCustom;
        s.yAxis.customTitle = QStringLiteral("[$(Y)]");
    });
    // The Y axis takes a column index as the chart title does, while the X axis title needs none.
    QCOMPARE(c->yAxisTitle(1), QStringLiteral("[%1]").arg(long30));
}

// The X setting is left at its default in these rows, so the result depends on the chart type and
// the values.
void TstChartNode::effectiveXAs_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("xValues");
    QTest::addColumn<int>("expected");
    // An empty cell does not keep a column from being read as numbers.
    QTest::newRow("numbers with an empty")
        << int(ChartScatter) << QStringList{"1", "", "3.5"} << int(ChartXNumeric);
    QTest::newRow("dates") << int(ChartLine) << QStringList{"2024-01-01", "2024-02-03"}
                           << int(ChartXDate);
    QTest::newRow("text") << int(ChartArea) << QStringList{"a", "b"} << int(ChartXText);
    // The values are numbers, but a bar chart takes its X as categories and so reads them as text.
    QTest::newRow("bars read text")
        << int(ChartVerticalBar) << QStringList{"1", "2"} << int(ChartXText);
}

void TstChartNode::effectiveXAs()
{
    QFETCH(int, type);
    QFETCH(QStringList, xValues);
    QFETCH(int, expected);
    QList<QStringList> rows;
    // Y is a constant 1; X is the column whose reading is tested.
    for (const QString &x : xValues)
        rows << QStringList{x, "1"};
    ChartFixture f(makeDataset(rows, {"x", "y"}));
    f.plot(type, 0, {1});
    f.run();
    // Asked after the run, once the chart has seen the input's values.
    QCOMPARE(f.chart->effectiveXAs(), expected);
}

// The rows sit on both sides of the two limits, points per chart or facet and rows of facets. The
// last column is the number of views left after the run.
void TstChartNode::limits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("yColumns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<int>("views");

    // '%1' takes the type's name and '%2' its limit, written with a thousands separator as in
    // 1,000.
    const QString points = QStringLiteral(
        "%1 charts can display a maximum of %2 data points (per facet, if faceted) - you can "
        "use a 'Sample', 'Filter' or 'Slice' transforms to reduce the amount of data");
    const QString rows5 = QStringLiteral("A maximum of 5 rows of facets can be displayed");
    const QString across = QStringLiteral("Try increasing the number of facets across");
    const int done = StatusDone;
    const int error = StatusError;
    // Grouped series share one chart, so their points add up: 2 x 600 = 1200, over the limit of
    // 1000 for bars.
    QTest::newRow("bars 2 x 600 grouped")
        << int(ChartVerticalBar) << int(ChartGrouped) << 2 << 600 << 2 << error
        << QStringList{points.arg("Vertical Bar", "1,000")} << 1;
    // The same data in facets passes, because each facet is counted alone: 600 is under 1000, and
    // there are two views.
    QTest::newRow("bars 2 x 600 faceted") << int(ChartVerticalBar) << int(ChartFaceted) << 2 << 600
                                          << 2 << done << QStringList{} << 2;
    // 2 x 6000 = 12000 points in one chart, over the 10000 allowed for scatter.
    QTest::newRow("scatter 2 x 6000 grouped")
        << int(ChartScatter) << int(ChartGrouped) << 2 << 6000 << 2 << error
        << QStringList{points.arg("Scatter", "10,000")} << 1;
    QTest::newRow("pie 101 rows") << int(ChartPie) << int(ChartGrouped) << 1 << 101 << 2 << error
                                  << QStringList{points.arg("Pie", "100")} << 1;
    // Exactly 100 points are still allowed; the row above, with 101, is the first number to fail.
    QTest::newRow("pie 100 rows") << int(ChartPie) << int(ChartGrouped) << 1 << 100 << 2 << done
                                  << QStringList{} << 1;
    // 12 facets at 2 across need 6 rows, one more than the 5 allowed. More across would help, so
    // the hint is added.
    QTest::newRow("12 facets 2 across") << int(ChartLine) << int(ChartFaceted) << 12 << 2 << 2
                                        << error << QStringList{rows5, across} << 1;
    // 3 across bring the same 12 facets down to 4 rows, and all 12 views are made.
    QTest::newRow("12 facets 3 across")
        << int(ChartLine) << int(ChartFaceted) << 12 << 2 << 3 << done << QStringList{} << 12;
    // 26 facets at 5 across need 6 rows, as the last one starts a row of its own. 5 is the most
    // that can be set across, so the hint would be no use and is left out.
    QTest::newRow("26 facets 5 across")
        << int(ChartLine) << int(ChartFaceted) << 26 << 2 << 5 << error << QStringList{rows5} << 1;
}

void TstChartNode::limits()
{
    QFETCH(int, type);
    QFETCH(int, layout);
    QFETCH(int, yColumns);
    QFETCH(int, rows);
    QFETCH(int, across);
    QFETCH(int, status);
    QFETCH(QStringList, warnings);
    QFETCH(int, views);
    // One column more than the number of Y columns, because column 0 is the X.
    ChartFixture f(numbers(rows, yColumns + 1));
    f.edit([&](ChartSettings &s) {
        s.chartType = type;
        s.chartLayout = layout;
        s.facetsAcross = across;
        s.xAs = ChartXNumeric;
        s.xColumn = f.ref(0);
    });
    QList<ColumnRef> ys;
    for (int c = 1; c <= yColumns; ++c)
        ys << f.ref(c);
    f.edit([&](ChartSettings &s) { s.yColumns = ys; });
    f.run();
    QCOMPARE(f.chart->status(), status);
    QStringList actual = f.chart->warnings();
    actual.removeAll(QStringLiteral("1 data point for column 'c1'"));
    QCOMPARE(actual, warnings);
    // A refused chart keeps a single view, however many facets were asked for; that view carries
    // the message checked below.
    QCOMPARE(chartWidgetOf(f.chart)->views().size(), views);
    // Over a limit nothing is drawn, not even part of the data, and the view's short text tells
    // which of the two limits was passed.
    if (status == StatusError) {
        QVERIFY(chartWidgetOf(f.chart)->isEmpty());
        QCOMPARE(f.view()->statusText(), f.chart->hasTooManyPoints()
                                             ? QStringLiteral("Too many data points")
                                             : QStringLiteral("Too many rows of facets"));
    }
}

void TstChartNode::facetGridPlacesViews()
{
    // Column 0 is X and the other 7 are facets. With the default of 2 across, 7 facets need 4
    // rows, and the last row is half full.
    ChartFixture f(numbers(2, 8));
    f.plot(ChartLine, 0, {1, 2, 3, 4, 5, 6, 7}, ChartFaceted);
    f.run();
    auto *grid = qobject_cast<QGridLayout *>(chartWidgetOf(f.chart)->layout());
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 4);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    // The views fill the grid row by row: view 6 goes to row 6 / 2 = 3 and column 6 % 2 = 0, view
    // 1 to row 0 and column 1. The points are compared as column first, then row.
    grid->getItemPosition(grid->indexOf(f.view(6)), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QPoint(column, row), QPoint(0, 3));
    grid->getItemPosition(grid->indexOf(f.view(1)), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QPoint(column, row), QPoint(1, 0));

    // Back to Grouped keeps only the first view; Faceted again makes the others anew.
    ChartView *first = f.view(0);
    f.edit([&](ChartSettings &s) { s.chartLayout = ChartGrouped; });
    f.run();
    // The pointer is compared, not just the count, so the remaining view is the old first one and
    // not a new one in its place.
    QCOMPARE(chartWidgetOf(f.chart)->views(), QList<ChartView *>{first});
    f.edit([&](ChartSettings &s) { s.chartLayout = ChartFaceted; });
    f.run();
    QCOMPARE(chartWidgetOf(f.chart)->views().size(), 7);
    QCOMPARE(f.view(0), first);
}

// Goes through the things a chart can lack: an input, then a type, an X column and Y columns.
// While no file is to be written, lacking them is a warning and not an error.
void TstChartNode::runWithoutUpstreamOrSettings()
{
    ChartFixture lone(numbers(2, 2), false);
    // A chart without input may have no view yet, so the pointer is tested before its text is
    // read.
    QCOMPARE(lone.view() ? lone.view()->statusText() : QString(), QString());
    lone.run();
    QCOMPARE(lone.chart->status(), int(StatusDone));
    QCOMPARE(lone.chart->warnings(), QStringList{"No transforms or inputs connected"});
    QVERIFY(chartWidgetOf(lone.chart)->isEmpty());

    ChartFixture f(numbers(2, 2));
    f.run();
    QCOMPARE(f.chart->status(), int(StatusDone));
    // The missing settings are reported one at a time, in the order type, X, Y. Each edit below
    // supplies one and brings up the message for the next.
    QCOMPARE(f.chart->warnings(), QStringList{"Select a chart type"});
    QCOMPARE(f.view()->statusText(), QStringLiteral("Select a chart type"));
    f.edit([&](ChartSettings &s) { s.chartType = ChartScatter; });
    f.run();
    QCOMPARE(f.chart->warnings(), QStringList{"Select a data column for the X axis"});
    // The text in the view is shorter than the warning, so the two are checked separately.
    QCOMPARE(f.view()->statusText(), QStringLiteral("Select a column for the X axis"));
    f.edit([&](ChartSettings &s) { s.xColumn = f.ref(0); });
    f.run();
    QCOMPARE(f.chart->warnings(), QStringList{"Select one or more data columns for the Y axis"});
    // Setting the status back changes the view's text at once, without a run.
    f.chart->setStatus(StatusToDo, false);
    QCOMPARE(f.view()->statusText(), QStringLiteral("Run to update"));
}

void TstChartNode::writingChartThatWritesNothingFails()
{
    // Rows to plot, a file to write, and no chart type: no file comes of it.
    ChartFixture f(numbers(3, 2));
    f.chart->setWriteToFile(true);
    f.chart->setPath(f.filePath("chart.png"));
    f.run();
    // Without a chart type a run ends in Done in runWithoutUpstreamOrSettings. Here a file was
    // asked for, so the same gap is an error, and "No file written" follows the warning that gives
    // the cause.
    QCOMPARE(f.chart->status(), int(StatusError));
    QCOMPARE(f.chart->warnings(), (QStringList{"Select a chart type", "No file written"}));
    QCOMPARE(f.chart->statusText(), QStringLiteral("Error writing"));
    QVERIFY(!QFile::exists(f.filePath("chart.png")));

    // Duplicate Text X values: warned, nothing plotted, nothing written.
    f.input->setData(makeDataset({{"a", "1"}, {"a", "2"}}, {"x", "y"}));
    // New data goes together with setting the input back to StatusToDo before the run, as in the
    // other tests that replace the input's data.
    f.input->setStatus(StatusToDo, false);
    f.plot(ChartLine, 0, {1});
    f.run();
    QCOMPARE(f.chart->status(), int(StatusError));
    // The line about the file comes last, after the warning about the data itself.
    QCOMPARE(f.chart->warnings().last(), QStringLiteral("No file written"));

    // An empty upstream dataset is nothing to write, not a failure.
    f.input->setData(makeDataset({}, {"x", "y"}));
    f.input->setStatus(StatusToDo, false);
    f.run();
    QCOMPARE(f.chart->status(), int(StatusDone));
    // With headers but no rows the run is Done and the text reads "Written", although there was
    // nothing to draw.
    QCOMPARE(f.chart->statusText(), QStringLiteral("Written"));
}

// Covers the texts by which the item is shown: its label and help topic from the chart type, and
// the counts, status and property rows after a run.
void TstChartNode::identityTexts()
{
    ChartFixture f(makeDataset({{"1", "2"}}, {"x", "y"}));
    QCOMPARE(f.chart->label(), QStringLiteral("Chart"));
    QCOMPARE(f.chart->helpTopic(), QStringLiteral("Chart_data"));
    f.plot(ChartPie, 0, {1});
    // The label and the help topic change as soon as the type is set, before any run.
    QCOMPARE(f.chart->label(), QStringLiteral("Pie chart"));
    QCOMPARE(f.chart->helpTopic(), QStringLiteral("Pie_chart"));
    f.run();
    // The count decides between "point" and "points": 1 here, and 0 takes the plural at the end of
    // the test.
    QCOMPARE(f.chart->boxSizeText(), QStringLiteral("1 series / 1 point"));
    QCOMPARE(f.chart->statusText(), QStringLiteral("Plotted"));
    // A single point is worth a warning but is still plotted.
    QCOMPARE(f.chart->warnings(), QStringList{"1 data point for column 'y'"});
    QVERIFY(!f.chart->hasNoRows());
    QStringList rows;
    for (const PropertyRow &row : f.chart->typeRows(false, true))
        rows << row.name + "=" + row.value;
    // The fourth row is compared with itself here, since its exact text is not fixed; the line
    // after this one checks its start and that it names y.
    QCOMPARE(rows, (QStringList{"Connections in=1", "Chart type=Pie", "X axis data=x", rows.at(3),
                                "Chart layout=Grouped", "Write to file=No", "Chart data series=1",
                                "Chart data points=1"}));
    QVERIFY(rows.at(3).startsWith("Y axis data=") && rows.at(3).contains("y"));
    // Writing on without a path writes nothing: still "No" and "Plotted".
    f.chart->setWriteToFile(true);
    QCOMPARE(f.chart->propertyRows(false).at(4).value, QStringLiteral("No"));
    QCOMPARE(f.chart->statusText(), QStringLiteral("Plotted"));
    // Back to Needs updating empties the chart.
    f.chart->setStatus(StatusToDo, false);
    // The counts fall to zero without a run, so the size text never describes a plot that is out
    // of date.
    QCOMPARE(f.chart->boxSizeText(), QStringLiteral("0 series / 0 points"));
}

void TstChartNode::reconnectsLostColumnByName()
{
    ChartFixture f(makeDataset({{"1", "2"}, {"2", "3"}}, {"when", "value"}));
    f.plot(ChartLine, 0, {1});
    f.run();
    QCOMPARE(f.chart->status(), int(StatusDone));

    // The X column is deleted and a new one with the old header is added.
    Dataset replaced = makeDataset({{"2", "1"}, {"3", "2"}}, {"value", "when"});
    // "value" keeps its reference, while "when" gets the new column number 7. The stored X
    // reference is then found nowhere in the data, and the header is all that is left to match it
    // by.
    replaced.setColumnRefs({f.ref(1), ColumnRef(f.input->id(), 7)});
    f.input->setData(replaced);
    f.input->setStatus(StatusToDo, false);
    // The options are marked before the run that is expected to reconnect. missingSeriesColumns
    // replaces its data without this call and expects just the "not found" warnings.
    f.chart->markOptionsNeedUpdating();
    f.run();
    // The setting itself now holds the new reference, so later runs find the column directly.
    QCOMPARE(f.chart->settings().xColumn, ColumnRef(f.input->id(), 7));
    QVERIFY(f.chart->info().contains("Reconnected to column 'when' for 'X axis data'"));

    // A name that is gone as well: the chart ends in Error naming it, and the reference is
    // kept for an input that has the column again.
    Dataset gone = makeDataset({{"2"}, {"3"}}, {"value"});
    // Just "value" is left, so neither the reference nor the name "when" can be found.
    gone.setColumnRefs({f.ref(1)});
    f.input->setData(gone);
    f.input->setStatus(StatusToDo, false);
    f.chart->markOptionsNeedUpdating();
    f.run();
    // Two separate lines: one for the failed reconnection and one for the option that is left
    // without its column.
    QVERIFY(f.chart->warnings().contains("Cannot reconnect to column 'when' for 'X axis data'"));
    QVERIFY(f.chart->warnings().contains("Option 'X axis data': 'when' not found in the input"));
    QCOMPARE(f.chart->status(), int(StatusError));
    QCOMPARE(f.chart->settings().xColumn, ColumnRef(f.input->id(), 7));
}

void TstChartNode::missingSeriesColumns()
{
    // Of two Y columns, one gone: the other is drawn, with a warning naming the lost one; both
    // gone: Error.
    ChartFixture f(makeDataset({{"1", "2", "5"}, {"2", "3", "6"}}, {"when", "a", "b"}));
    f.plot(ChartLine, 0, {1, 2});
    f.run();
    QCOMPARE(f.chart->status(), int(StatusDone));
    Dataset lessB = makeDataset({{"1", "2"}, {"2", "3"}}, {"when", "a"});
    // The references are set by hand so that the remaining columns keep their identity and only b
    // counts as lost.
    lessB.setColumnRefs({f.ref(0), f.ref(1)});
    f.input->setData(lessB);
    f.input->setStatus(StatusToDo, false);
    f.run();
    // One remaining series is enough for Done; the lost one costs a warning.
    QCOMPARE(f.chart->status(), int(StatusDone));
    QVERIFY(f.chart->warnings().contains("Option 'Y axis data': 'b' not found in the input"));
    Dataset none = makeDataset({{"1"}, {"2"}}, {"when"});
    none.setColumnRefs({f.ref(0)});
    f.input->setData(none);
    f.input->setStatus(StatusToDo, false);
    f.run();
    QCOMPARE(f.chart->status(), int(StatusError));
    // The lost columns share one line. It still names b, which was already gone in the run before,
    // so its name was kept along with the reference.
    QVERIFY(f.chart->warnings().contains("Option 'Y axis data': 'a', 'b' not found in the input"));
}

void TstChartNode::remapsPastedReferences()
{
    ChartNode chart;
    // The chart is in no scene and has no input: renumbering works on the stored references alone.
    // Source 9 is mixed in between two columns of source 4.
    editSettings(&chart, [&](ChartSettings &s) {
        s.xColumn = ColumnRef(4, 1);
        s.yColumns = {ColumnRef(4, 3), ColumnRef(9, 2), ColumnRef(4, 2)};
    });
    // The map goes from old source id to new, so 4 becomes 40. The 9 is not in the map and stays,
    // and the column numbers and the order of the Y columns do not change.
    chart.remapSourceIds({{4, 40}});
    QCOMPARE(chart.settings().xColumn, ColumnRef(40, 1));
    QCOMPARE(chart.settings().yColumns,
             (QList<ColumnRef>{ColumnRef(40, 3), ColumnRef(9, 2), ColumnRef(40, 2)}));
}

// Sets the fields away from their defaults before cloning, so a field that the copy misses would
// fall back to its default and show up in the comparison of state values.
void TstChartNode::cloneKeepsEverySetting()
{
    ChartNode c(QStringLiteral("sales chart"));
    c.setComment(QStringLiteral("note"));
    editSettings(&c, [&](ChartSettings &s) {
        s.chartType = ChartArea;
        s.xColumn = ColumnRef(3, 1);
        s.yColumns = {ColumnRef(3, 2), ColumnRef(3, 4)};
        s.xAs = ChartXDate;
        s.facetsAcross = 4;
        s.chartLayout = ChartStacked;
    });
    c.setWriteToFile(true);
    c.setPath(QStringLiteral("/tmp/{date}.pdf"));
    editSettings(&c, [&](ChartSettings &s) {
        s.imageType = ChartImagePdf;
        s.imageSize.setWidth(2048);
        s.imageSize.setHeight(768);
        s.pdfPageSize = PdfLegal;
        s.pdfOrientation = PdfLandscape;
        s.yAxisSameRangeAllFacets = true;
        s.theme = ChartThemeDarkCode;
        s.titleOption = ChartTitleCustom;
        s.customTitle = QStringLiteral("$(Y) over time");
        s.legendPosition = LegendRight;
        s.lineThickness = 3.5;
        s.opacity = 60;
        s.showLineDataPoints = true;
        s.pointSizeOption = ChartPointSizeCustom;
        s.customPointSize = 25;
        s.pdfResolution = 300;
        // The two axes get different values, such as log 2 against log 10 and angles of 90 and 45,
        // so a copy that mixed them up would be noticed.
        s.xAxis.showAxis = false;
        s.xAxis.showGrid = false;
        s.xAxis.titleOption = ChartTitleCustom;
        s.xAxis.customTitle = QStringLiteral("When: $(X)");
        s.xAxis.scale = AxisLog2;
        s.xAxis.minRangeOption = ChartRangeCustom;
        s.xAxis.minRangeCustomValue = -2.5;
        s.xAxis.maxRangeOption = ChartRangeCustom;
        s.xAxis.maxRangeCustomValue = 1e9;
        s.xAxis.niceValues = false;
        s.xAxis.showLabels = false;
        s.xAxis.labelAngle = 90;
        s.xAxis.labelFormat = LabelF;
        s.xAxis.labelPrecision = 4;
        s.xAxis.labelDateFormat = QStringLiteral("dd/MM");
        // No date format is set for the Y axis: settings put it back to the standard one, as the
        // "y axis date format" row above shows.
        s.yAxis.showAxis = false;
        s.yAxis.showGrid = false;
        s.yAxis.titleOption = ChartTitleAutomatic;
        s.yAxis.customTitle = QStringLiteral("$(Y)!");
        s.yAxis.scale = AxisLog10;
        s.yAxis.minRangeOption = ChartRangeCustom;
        s.yAxis.minRangeCustomValue = 0.125;
        s.yAxis.maxRangeOption = ChartRangeCustom;
        s.yAxis.maxRangeCustomValue = 7;
        s.yAxis.niceValues = false;
        s.yAxis.showLabels = false;
        s.yAxis.labelAngle = 45;
        s.yAxis.labelFormat = LabelI;
        s.yAxis.labelPrecision = 7;
    });
    c.setPos(12, 34);

    // The copy is in no scene, so the pointer owns it and deletes it.
    std::unique_ptr<Node> copy(c.clone());
    auto *chart = qobject_cast<ChartNode *>(copy.get());
    QVERIFY(chart);
    // Compares all the state values at once; position and alias are then compared on their own.
    QCOMPARE(chart->stateValues(), c.stateValues());
    QCOMPARE(chart->pos(), QPointF(12, 34));
    QCOMPARE(chart->alias(), QStringLiteral("sales chart"));
    // The copy needs a chart widget of its own. With a shared one, plotting either item would
    // change what the other shows.
    QVERIFY(chartWidgetOf(chart) && chartWidgetOf(chart) != chartWidgetOf(&c));
}

// The items contain widgets, so an application object must exist before the first test; this macro
// creates it and runs the slots.
QTEST_MAIN(TstChartNode)
#include "tst_chartnode.moc"
