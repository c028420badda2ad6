// The chart item: settings with their defaults and ranges, derived names and titles, the
// X reading, the limits checked before plotting, the run's statuses, reconnection and copies.

#include "chartfixture.h"
#include "data/enumerationsui.h"

#include <QGridLayout>
#include <QtTest>

namespace
{

// rows x columns of numbers, headed c0, c1, ...
Dataset numbers(int rows, int columns)
{
    QList<QStringList> cells;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QString::number(r + c + 1);
        cells << row;
    }
    QStringList header;
    for (int c = 0; c < columns; ++c)
        header << QStringLiteral("c%1").arg(c);
    return makeDataset(cells, header);
}

} // namespace

class TstChartNode : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void settersKeepPanelRanges_data();
    void settersKeepPanelRanges();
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
    void remapsPastedReferences();
    void cloneKeepsEverySetting();
};

void TstChartNode::defaults()
{
    ChartFixture f(numbers(1, 1));
    ChartNode *c = f.chart;
    QCOMPARE(c->chartType(), 0);
    QVERIFY(c->xColumn().isNull());
    QVERIFY(c->yColumns().isEmpty());
    QCOMPARE(c->chartLayout(), int(ChartGrouped));
    QCOMPARE(c->facetsAcross(), 2);
    QCOMPARE(c->imageType(), int(ChartImagePng));
    QCOMPARE(c->imageSize(), QSize(1024, 1024));
    QCOMPARE(c->pdfResolution(), 150);
    QCOMPARE(c->pdfPageSize(), defaultPdfPageSize());
    QCOMPARE(c->titleOption(), int(ChartTitleAutomatic));
    QCOMPARE(c->customTitle(), QStringLiteral("$(X) vs $(Y)"));
    QCOMPARE(c->xAxisTitleOption(), int(ChartTitleHidden));
    QCOMPARE(c->yAxisTitleOption(), int(ChartTitleHidden));
    QCOMPARE(c->xAxisCustomTitle(), QStringLiteral("$(X)"));
    QCOMPARE(c->yAxisCustomTitle(), QStringLiteral("$(Y)"));
    QCOMPARE(c->yAxisMinRangeCustomValue(), 0.0);
    QCOMPARE(c->yAxisMaxRangeCustomValue(), 10.0);
    QCOMPARE(c->xAxisLabelDateFormat(), QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(c->opacity(), 100);
    QCOMPARE(c->lineThickness(), 2.0);
    QCOMPARE(c->customPointSize(), 15.0);
    QVERIFY(!c->writesFile());
}

void TstChartNode::settersKeepPanelRanges_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // A value of 0 here once divided by zero or made an empty image.
    QTest::newRow("facets 0") << "facets" << 0.0 << 1.0;
    QTest::newRow("facets 9") << "facets" << 9.0 << 5.0;
    QTest::newRow("width 0") << "width" << 0.0 << 512.0;
    QTest::newRow("height 9999") << "height" << 9999.0 << 4096.0;
    QTest::newRow("dpi 0") << "dpi" << 0.0 << 50.0;
    QTest::newRow("dpi 600") << "dpi" << 600.0 << 600.0;
    QTest::newRow("opacity 0") << "opacity" << 0.0 << 10.0;
    QTest::newRow("line 0") << "line" << 0.0 << 0.5;
    QTest::newRow("point size 1000") << "point" << 1000.0 << 100.0;
    QTest::newRow("precision 0") << "precision" << 0.0 << 1.0;
    QTest::newRow("angle 400") << "angle" << 400.0 << 360.0;
    QTest::newRow("theme 9") << "theme" << 9.0 << 0.0;
    QTest::newRow("chart type 42") << "type" << 42.0 << 0.0;
    QTest::newRow("legend -1") << "legend" << -1.0 << 0.0;
    QTest::newRow("label format 7") << "format" << 7.0 << 0.0;
}

void TstChartNode::settersKeepPanelRanges()
{
    QFETCH(QString, setting);
    QFETCH(double, value);
    QFETCH(double, expected);
    ChartFixture f(numbers(1, 1));
    ChartNode *c = f.chart;
    const int i = int(value);
    double actual = -1;
    if (setting == "facets") {
        c->setFacetsAcross(i);
        actual = c->facetsAcross();
    } else if (setting == "width") {
        c->setImageWidth(i);
        actual = c->imageSize().width();
    } else if (setting == "height") {
        c->setImageHeight(i);
        actual = c->imageSize().height();
    } else if (setting == "dpi") {
        c->setPdfResolution(i);
        actual = c->pdfResolution();
    } else if (setting == "opacity") {
        c->setOpacity(i);
        actual = c->opacity();
    } else if (setting == "line") {
        c->setLineThickness(value);
        actual = c->lineThickness();
    } else if (setting == "point") {
        c->setCustomPointSize(value);
        actual = c->customPointSize();
    } else if (setting == "precision") {
        c->setYAxisLabelPrecision(i);
        actual = c->yAxisLabelPrecision();
    } else if (setting == "angle") {
        c->setXAxisLabelAngle(i);
        actual = c->xAxisLabelAngle();
    } else if (setting == "theme") {
        c->setTheme(i);
        actual = c->theme();
    } else if (setting == "type") {
        c->setChartType(i);
        actual = c->chartType();
    } else if (setting == "legend") {
        c->setLegendPosition(i);
        actual = c->legendPosition();
    } else if (setting == "format") {
        c->setXAxisLabelFormat(i);
        actual = c->xAxisLabelFormat();
    }
    QCOMPARE(actual, expected);
}

void TstChartNode::namesAndTitles()
{
    const QString long31 = QString(31, QLatin1Char('n'));
    const QString long30 = QString(30, QLatin1Char('m'));
    ChartFixture f(
        makeDataset({{"1", "2", "3", "4", "5", "6"}}, {"X", "A", "B", "C", long31, long30}));
    ChartNode *c = f.chart;
    c->setChartType(ChartLine);
    c->setXColumn(f.ref(0));
    // Chosen C, A, B: named and plotted in data order.
    c->setYColumns(f.refs({3, 1, 2}));
    f.run();
    QCOMPARE(c->yColumnsName(-1), QStringLiteral("A / B / C"));
    QCOMPARE(c->chartTitle(-1), QStringLiteral("X vs A / B / C"));
    QCOMPARE(c->chartTitle(1), QStringLiteral("X vs B"));
    QCOMPARE(chartWidgetOf(c)->seriesCount(), 3);
    QCOMPARE(f.qchart()->series().at(0)->name(), QStringLiteral("A"));
    QCOMPARE(f.qchart()->series().at(2)->name(), QStringLiteral("C"));

    // A reference no longer in the data is left out of names, and stays stored.
    c->setYColumns({f.ref(1), ColumnRef(f.input->id(), 99)});
    QCOMPARE(c->yColumnsName(-1), QStringLiteral("A"));
    QCOMPARE(c->yColumns().size(), 2);

    c->setYColumns(f.refs({4, 5}));
    QCOMPARE(c->yColumnsName(0), QString(29, QLatin1Char('n')) + QStringLiteral("…"));
    QCOMPARE(c->yColumnsName(1), long30);

    c->setTitleOption(ChartTitleCustom);
    c->setCustomTitle(QStringLiteral("$(Y) by $(X) ($(Y))"));
    QCOMPARE(c->chartTitle(1), QStringLiteral("%1 by X (%1)").arg(long30));
    QCOMPARE(c->customTitle(), QStringLiteral("$(Y) by $(X) ($(Y))"));
    c->setTitleOption(ChartTitleHidden);
    QCOMPARE(c->chartTitle(-1), QString());

    c->setXAxisTitleOption(ChartTitleAutomatic);
    QCOMPARE(c->xAxisTitle(), QStringLiteral("X"));
    c->setYAxisTitleOption(ChartTitleCustom);
    c->setYAxisCustomTitle(QStringLiteral("[$(Y)]"));
    QCOMPARE(c->yAxisTitle(1), QStringLiteral("[%1]").arg(long30));
}

void TstChartNode::effectiveXAs_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("xValues");
    QTest::addColumn<int>("expected");
    QTest::newRow("numbers with an empty")
        << int(ChartScatter) << QStringList{"1", "", "3.5"} << int(ChartXNumeric);
    QTest::newRow("dates") << int(ChartLine) << QStringList{"2024-01-01", "2024-02-03"}
                           << int(ChartXDate);
    QTest::newRow("text") << int(ChartArea) << QStringList{"a", "b"} << int(ChartXText);
    QTest::newRow("bars read text")
        << int(ChartVerticalBar) << QStringList{"1", "2"} << int(ChartXText);
}

void TstChartNode::effectiveXAs()
{
    QFETCH(int, type);
    QFETCH(QStringList, xValues);
    QFETCH(int, expected);
    QList<QStringList> rows;
    for (const QString &x : xValues)
        rows << QStringList{x, "1"};
    ChartFixture f(makeDataset(rows, {"x", "y"}));
    f.plot(type, 0, {1});
    f.run();
    QCOMPARE(f.chart->effectiveXAs(), expected);
}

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

    const QString points = QStringLiteral(
        "%1 charts can display a maximum of %2 data points (per facet, if faceted) - you can "
        "use a 'Sample', 'Filter' or 'Slice' transforms to reduce the amount of data");
    const QString rows5 = QStringLiteral("A maximum of 5 rows of facets can be displayed");
    const QString across = QStringLiteral("Try increasing the number of facets across");
    const int done = StatusDone;
    const int error = StatusError;
    QTest::newRow("bars 2 x 600 grouped")
        << int(ChartVerticalBar) << int(ChartGrouped) << 2 << 600 << 2 << error
        << QStringList{points.arg("Vertical Bar", "1,000")} << 1;
    QTest::newRow("bars 2 x 600 faceted") << int(ChartVerticalBar) << int(ChartFaceted) << 2 << 600
                                          << 2 << done << QStringList{} << 2;
    QTest::newRow("scatter 2 x 6000 grouped")
        << int(ChartScatter) << int(ChartGrouped) << 2 << 6000 << 2 << error
        << QStringList{points.arg("Scatter", "10,000")} << 1;
    QTest::newRow("pie 101 rows") << int(ChartPie) << int(ChartGrouped) << 1 << 101 << 2 << error
                                  << QStringList{points.arg("Pie", "100")} << 1;
    QTest::newRow("pie 100 rows") << int(ChartPie) << int(ChartGrouped) << 1 << 100 << 2 << done
                                  << QStringList{} << 1;
    QTest::newRow("12 facets 2 across") << int(ChartLine) << int(ChartFaceted) << 12 << 2 << 2
                                        << error << QStringList{rows5, across} << 1;
    QTest::newRow("12 facets 3 across")
        << int(ChartLine) << int(ChartFaceted) << 12 << 2 << 3 << done << QStringList{} << 12;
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
    ChartFixture f(numbers(rows, yColumns + 1));
    f.chart->setChartType(type);
    f.chart->setChartLayout(layout);
    f.chart->setFacetsAcross(across);
    f.chart->setXAs(ChartXNumeric);
    f.chart->setXColumn(f.ref(0));
    QList<ColumnRef> ys;
    for (int c = 1; c <= yColumns; ++c)
        ys << f.ref(c);
    f.chart->setYColumns(ys);
    f.run();
    QCOMPARE(f.chart->status(), status);
    QStringList actual = f.chart->warnings();
    actual.removeAll(QStringLiteral("1 data point for column 'c1'"));
    QCOMPARE(actual, warnings);
    QCOMPARE(chartWidgetOf(f.chart)->views().size(), views);
    if (status == StatusError) {
        QVERIFY(chartWidgetOf(f.chart)->isEmpty());
        QCOMPARE(f.view()->statusText(), f.chart->hasTooManyPoints()
                                             ? QStringLiteral("Too many data points")
                                             : QStringLiteral("Too many rows of facets"));
    }
}

void TstChartNode::facetGridPlacesViews()
{
    ChartFixture f(numbers(2, 8));
    f.plot(ChartLine, 0, {1, 2, 3, 4, 5, 6, 7}, ChartFaceted);
    f.run();
    auto *grid = qobject_cast<QGridLayout *>(chartWidgetOf(f.chart)->layout());
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 4);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(f.view(6)), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QPoint(column, row), QPoint(0, 3));
    grid->getItemPosition(grid->indexOf(f.view(1)), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QPoint(column, row), QPoint(1, 0));

    // Back to Grouped keeps only the first view; Faceted again makes the others anew.
    ChartView *first = f.view(0);
    f.chart->setChartLayout(ChartGrouped);
    f.run();
    QCOMPARE(chartWidgetOf(f.chart)->views(), QList<ChartView *>{first});
    f.chart->setChartLayout(ChartFaceted);
    f.run();
    QCOMPARE(chartWidgetOf(f.chart)->views().size(), 7);
    QCOMPARE(f.view(0), first);
}

void TstChartNode::runWithoutUpstreamOrSettings()
{
    ChartFixture lone(numbers(2, 2), false);
    QCOMPARE(lone.view() ? lone.view()->statusText() : QString(), QString());
    lone.run();
    QCOMPARE(lone.chart->status(), int(StatusDone));
    QCOMPARE(lone.chart->warnings(), QStringList{"No transforms or inputs connected"});
    QVERIFY(chartWidgetOf(lone.chart)->isEmpty());

    ChartFixture f(numbers(2, 2));
    f.run();
    QCOMPARE(f.chart->status(), int(StatusDone));
    QCOMPARE(f.chart->warnings(), QStringList{"Select a chart type"});
    QCOMPARE(f.view()->statusText(), QStringLiteral("Select a chart type"));
    f.chart->setChartType(ChartScatter);
    f.run();
    QCOMPARE(f.chart->warnings(), QStringList{"Select a data column for the X axis"});
    QCOMPARE(f.view()->statusText(), QStringLiteral("Select a column for the X axis"));
    f.chart->setXColumn(f.ref(0));
    f.run();
    QCOMPARE(f.chart->warnings(), QStringList{"Select one or more data columns for the Y axis"});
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
    QCOMPARE(f.chart->status(), int(StatusError));
    QCOMPARE(f.chart->warnings(), (QStringList{"Select a chart type", "No file written"}));
    QCOMPARE(f.chart->statusText(), QStringLiteral("Error writing"));
    QVERIFY(!QFile::exists(f.filePath("chart.png")));

    // Duplicate Text X values: warned, nothing plotted, nothing written.
    f.input->setData(makeDataset({{"a", "1"}, {"a", "2"}}, {"x", "y"}));
    f.input->setStatus(StatusToDo, false);
    f.plot(ChartLine, 0, {1});
    f.run();
    QCOMPARE(f.chart->status(), int(StatusError));
    QCOMPARE(f.chart->warnings().last(), QStringLiteral("No file written"));

    // An empty upstream dataset is nothing to write, not a failure.
    f.input->setData(makeDataset({}, {"x", "y"}));
    f.input->setStatus(StatusToDo, false);
    f.run();
    QCOMPARE(f.chart->status(), int(StatusDone));
    QCOMPARE(f.chart->statusText(), QStringLiteral("Written"));
}

void TstChartNode::identityTexts()
{
    ChartFixture f(makeDataset({{"1", "2"}}, {"x", "y"}));
    QCOMPARE(f.chart->label(), QStringLiteral("Chart"));
    QCOMPARE(f.chart->helpTopic(), QStringLiteral("Chart_data"));
    f.plot(ChartPie, 0, {1});
    QCOMPARE(f.chart->label(), QStringLiteral("Pie chart"));
    QCOMPARE(f.chart->helpTopic(), QStringLiteral("Pie_chart"));
    f.run();
    QCOMPARE(f.chart->boxSizeText(), QStringLiteral("1 series / 1 point"));
    QCOMPARE(f.chart->statusText(), QStringLiteral("Plotted"));
    QCOMPARE(f.chart->warnings(), QStringList{"1 data point for column 'y'"});
    QVERIFY(!f.chart->hasNoRows());
    QStringList rows;
    for (const PropertyRow &row : f.chart->typeRows(false, true))
        rows << row.name + "=" + row.value;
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
    replaced.setColumnRefs({f.ref(1), ColumnRef(f.input->id(), 7)});
    f.input->setData(replaced);
    f.input->setStatus(StatusToDo, false);
    f.chart->markOptionsNeedUpdating();
    f.run();
    QCOMPARE(f.chart->xColumn(), ColumnRef(f.input->id(), 7));
    QVERIFY(f.chart->info().contains("Reconnected to column 'when' for 'X axis data'"));

    // A name that is gone as well stays a warning; the reference is kept.
    Dataset gone = makeDataset({{"2"}, {"3"}}, {"value"});
    gone.setColumnRefs({f.ref(1)});
    f.input->setData(gone);
    f.input->setStatus(StatusToDo, false);
    f.chart->markOptionsNeedUpdating();
    f.run();
    QVERIFY(f.chart->warnings().contains("Cannot reconnect to column 'when' for 'X axis data'"));
    QCOMPARE(f.chart->xColumn(), ColumnRef(f.input->id(), 7));
}

void TstChartNode::remapsPastedReferences()
{
    ChartNode chart;
    chart.setXColumn(ColumnRef(4, 1));
    chart.setYColumns({ColumnRef(4, 3), ColumnRef(9, 2), ColumnRef(4, 2)});
    chart.remapSourceIds({{4, 40}});
    QCOMPARE(chart.xColumn(), ColumnRef(40, 1));
    QCOMPARE(chart.yColumns(),
             (QList<ColumnRef>{ColumnRef(40, 3), ColumnRef(9, 2), ColumnRef(40, 2)}));
}

void TstChartNode::cloneKeepsEverySetting()
{
    ChartNode c(QStringLiteral("sales chart"));
    c.setComment(QStringLiteral("note"));
    c.setChartType(ChartArea);
    c.setXColumn(ColumnRef(3, 1));
    c.setYColumns({ColumnRef(3, 2), ColumnRef(3, 4)});
    c.setXAs(ChartXDate);
    c.setFacetsAcross(4);
    c.setChartLayout(ChartStacked);
    c.setWriteToFile(true);
    c.setPath(QStringLiteral("/tmp/{date}.pdf"));
    c.setImageType(ChartImagePdf);
    c.setImageWidth(2048);
    c.setImageHeight(768);
    c.setPdfPageSize(PdfLegal);
    c.setPdfOrientation(PdfLandscape);
    c.setYAxisSameRangeAllFacets(true);
    c.setTheme(ChartThemeDarkCode);
    c.setTitleOption(ChartTitleCustom);
    c.setCustomTitle(QStringLiteral("$(Y) over time"));
    c.setLegendPosition(LegendRight);
    c.setLineThickness(3.5);
    c.setOpacity(60);
    c.setShowLineDataPoints(true);
    c.setPointSizeOption(ChartPointSizeCustom);
    c.setCustomPointSize(25);
    c.setPdfResolution(300);
    c.setShowXAxis(false);
    c.setShowXAxisGrid(false);
    c.setXAxisTitleOption(ChartTitleCustom);
    c.setXAxisCustomTitle(QStringLiteral("When: $(X)"));
    c.setXAxisScale(AxisLog2);
    c.setXAxisMinRangeOption(ChartRangeCustom);
    c.setXAxisMinRangeCustomValue(-2.5);
    c.setXAxisMaxRangeOption(ChartRangeCustom);
    c.setXAxisMaxRangeCustomValue(1e9);
    c.setXAxisNiceValues(false);
    c.setXAxisShowLabels(false);
    c.setXAxisLabelAngle(90);
    c.setXAxisLabelFormat(LabelF);
    c.setXAxisLabelPrecision(4);
    c.setXAxisLabelDateFormat(QStringLiteral("dd/MM"));
    c.setShowYAxis(false);
    c.setShowYAxisGrid(false);
    c.setYAxisTitleOption(ChartTitleAutomatic);
    c.setYAxisCustomTitle(QStringLiteral("$(Y)!"));
    c.setYAxisScale(AxisLog10);
    c.setYAxisMinRangeOption(ChartRangeCustom);
    c.setYAxisMinRangeCustomValue(0.125);
    c.setYAxisMaxRangeOption(ChartRangeCustom);
    c.setYAxisMaxRangeCustomValue(7);
    c.setYAxisNiceValues(false);
    c.setYAxisShowLabels(false);
    c.setYAxisLabelAngle(45);
    c.setYAxisLabelFormat(LabelI);
    c.setYAxisLabelPrecision(7);
    c.setPos(12, 34);

    std::unique_ptr<Node> copy(c.clone());
    auto *chart = qobject_cast<ChartNode *>(copy.get());
    QVERIFY(chart);
    QCOMPARE(chart->stateValues(), c.stateValues());
    QCOMPARE(chart->pos(), QPointF(12, 34));
    QCOMPARE(chart->alias(), QStringLiteral("sales chart"));
    QVERIFY(chartWidgetOf(chart) && chartWidgetOf(chart) != chartWidgetOf(&c));
}

QTEST_MAIN(TstChartNode)
#include "tst_chartnode.moc"
