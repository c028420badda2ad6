// Chart rendering: the series, points, categories and message lines of every chart type, the
// axes with their options and warnings, legend, pens, facets with a shared Y range.

#include "chartfixture.h"
#include "charts/chartplot.h"
#include "data/enumerationsui.h"

#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPieSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

// Builds small datasets from literal rows, plots them through ChartFixture and checks the Qt
// Charts objects and message lists that come out. A test sets the chart up with plot() or edit(),
// calls run(), and only then reads series, axes, legend or warnings; after a further edit and run
// it fetches the objects it inspects again instead of keeping old pointers. The label tests go
// further and read the text items in the chart's scene, once for a shown window and once for an
// off-screen plot. The label layout and integer tick tests need no dataset and call the free
// functions directly.
QT_CHARTS_USE_NAMESPACE

namespace
{

// Rows written "a|1|2"; the first row is the header.
Dataset table(const QStringList &lines)
{
    QList<QStringList> rows;
    for (int i = 1; i < lines.size(); ++i)
        rows << lines.at(i).split(QLatin1Char('|'));
    // value(0) yields an empty string for an empty list, where at(0) would run out of range.
    return makeDataset(rows, lines.value(0).split(QLatin1Char('|')));
}

// A QAreaSeries is not a QXYSeries and holds no points itself, so its upper line is read instead.
// A series of another kind, such as bars, gives an empty list, as does null.
QList<QPointF> pointsOf(QAbstractSeries *series)
{
    if (auto *area = qobject_cast<QAreaSeries *>(series))
        series = area->upperSeries();
    auto *xy = qobject_cast<QXYSeries *>(series);
    return xy ? xy->pointsVector().toList() : QList<QPointF>();
}

// Copies the set's values out in category order, so that a test can compare them with a literal
// list in one step.
QList<double> valuesOf(QBarSet *set)
{
    QList<double> values;
    for (int i = 0; i < set->count(); ++i)
        values << set->at(i);
    return values;
}

// The text items a chart's scene paints, visible, with their rectangles in the scene.
QList<QPair<QString, QRectF>> drawnTexts(QChart *chart)
{
    QList<QPair<QString, QRectF>> texts;
    // The chart must already be in a scene. items() returns them in stacking order, not reading
    // order, and includes titles and other texts, so callers filter and sort for themselves.
    for (QGraphicsItem *item : chart->scene()->items()) {
        auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item);
        // The scene rectangle of a turned text is the upright box around it. Overlap checks on
        // these boxes are therefore stricter than on the slanted text itself.
        if (text && text->isVisible() && !text->toPlainText().isEmpty())
            texts.append({text->toPlainText(), text->sceneBoundingRect()});
    }
    return texts;
}

// The categories drawn whole, by their position, in the order of the categories.
QList<QPair<int, QRectF>> drawnCategoryLabels(QChart *chart, const QStringList &categories)
{
    QList<QPair<int, QRectF>> drawn;
    for (const auto &text : drawnTexts(chart)) {
        // Only an exact match counts, so titles, numbers and cut labels give -1 and drop out. The
        // categories must differ from each other, or repeated ones would all get the first
        // position.
        const int index = categories.indexOf(text.first);
        if (index >= 0)
            drawn.append({index, text.second});
    }
    // The scene's stacking order says nothing about the axis, and the caller works out the label
    // step from the first two entries, so they are put in category order here.
    std::sort(drawn.begin(), drawn.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    return drawn;
}

// The texts drawn that are a category cut short ("2024…", "...").
QStringList cutLabels(QChart *chart, const QStringList &categories)
{
    // A text counts as cut when it ends in three dots or the single ellipsis character and what
    // stands before that begins some category. "2024…" loses one character and matches
    // "2024-01-01". A bare "..." leaves an empty start, which every category begins with, so it is
    // counted too.
    QStringList cut;
    for (const auto &text : drawnTexts(chart)) {
        QString start = text.first;
        if (start.endsWith(QStringLiteral("...")))
            start.chop(3);
        else if (start.endsWith(QChar(0x2026)))
            start.chop(1);
        else
            continue;
        for (const QString &category : categories) {
            if (category.startsWith(start)) {
                // The text is kept with its dots, so a failed comparison shows what was painted.
                cut << text.first;
                // One match is enough: "2024…" begins all twelve dates but must be listed once for
                // each drawn text.
                break;
            }
        }
    }
    return cut;
}

// The chart of `f` drawn `size` pixels square: as its file is (an off-screen plot of the
// image's size, painted at once, kept by `offscreen`), or in the window's view. Null when it
// could not be drawn.
QChart *drawnChart(ChartFixture &f, bool file, int size, std::unique_ptr<ChartPlot> &offscreen)
{
    // `offscreen` owns the plot that the returned chart belongs to, so the caller has to keep it
    // alive for as long as it uses the chart.
    if (file) {
        offscreen = chartPlotFactory()->createOffscreenPlot(f.chart, QSize(size, size));
        offscreen->replotForPainting();
        // ChartPlot is cast across to QWidget so that its child widgets can be searched for the
        // chart view.
        auto *view = dynamic_cast<QWidget *>(offscreen.get())->findChild<QChartView *>();
        return view ? view->chart() : nullptr;
    }
    ChartWidget *plot = chartWidgetOf(f.chart);
    if (!plot)
        return nullptr;
    // The size is set before the widget is shown, so the window's labels are laid out for the size
    // under test.
    plot->resize(size, size);
    plot->show();
    // A window that is not exposed within the time limit gives null, which the callers report
    // through QVERIFY(chart).
    return QTest::qWaitForWindowExposed(plot) ? f.qchart() : nullptr;
}

} // namespace

// QTest runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name. The class has no fields and each test builds its own fixture, so no test
// depends on one that ran before it.
class TstChartView : public QObject
{
    Q_OBJECT

private slots:
    void messages_data();
    void messages();
    void stackedLinesAddUp();
    void categoryLabelsDrawnWhole_data();
    void categoryLabelsDrawnWhole();
    void categoryLabelLayout_data();
    void categoryLabelLayout();
    void dateLabelsDrawnWhole_data();
    void dateLabelsDrawnWhole();
    void barsSumRepeatedCategories();
    void emptyAndLiteralEmptyStayApart();
    void pieLabelsAndDonutRings();
    void hasIntegerTicks_data();
    void hasIntegerTicks();
    void axes();
    void dateAxisEndsOnWholeDays();
    void legendThemeAndPens();
    void facetsShareYRange();
};

// Each row gives a chart and the exact info and warning lists it must produce. The lists are
// compared whole, so the rows also fix the order of the messages and the absence of others.
void TstChartView::messages_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("yScale");
    QTest::addColumn<QStringList>("data");
    QTest::addColumn<QStringList>("info");
    QTest::addColumn<QStringList>("warnings");

    // Takes the bad text, the column name and the row, in that order. Rows are counted from 1
    // without the header: arg("a", "A", "1") is about the first data line.
    const QString numberLine =
        QStringLiteral("'%1' is not a valid number in column '%2' at row %3");
    QTest::newRow("bars: repeated X is summed")
        << int(ChartVerticalBar) << 0 << 0 << QStringList{"x|y", "North|1", "South|2", "North|3"}
        << QStringList{"X axis value 'North' occurs 2 times",
                       "Y values with the same X value are summed"}
        << QStringList{};
    // Repeated text X values that bars sum with a mere info line are a warning for scatter charts.
    // Only 'a' is named, as 'b' and 'c' occur once.
    QTest::newRow("scatter: repeated text X")
        << int(ChartScatter) << 0 << 0 << QStringList{"x|y", "a|1", "b|2", "a|3", "c|4", "a|5"}
        << QStringList{"X axis interpreted as Text"}
        << QStringList{"X axis value 'a' occurs 3 times",
                       "Duplicate values are not allowed for an X axis of type text in Scatter "
                       "charts\nYou can use a 'Count' transform to sum duplicates."};
    // All eight cells of A are bad, the empty one in row 3 included: five are listed and the other
    // three fold into "+ 3 others". The limit applies to each column separately, so B's two bad
    // cells are listed in full after A's lines.
    QTest::newRow("eight bad numbers, then two")
        << int(ChartScatter) << 0 << 0 << QStringList{"x|A|B", "1|a|1", "2|b|2", "3||x", "4|d|y",
                                                      "5|e|5", "6|f|6", "7|g|7", "8|h|8"}
        << QStringList{"X axis interpreted as Numeric"}
        << QStringList{numberLine.arg("a", "A", "1"),   numberLine.arg("b", "A", "2"),
                       numberLine.arg("", "A", "3"),    numberLine.arg("d", "A", "4"),
                       numberLine.arg("e", "A", "5"),   "+ 3 others",
                       "No data points for column 'A'", numberLine.arg("x", "B", "3"),
                       numberLine.arg("y", "B", "4")};
    // X goes 1, 3, 2. The order belongs to the X column, so the warning comes once although both A
    // and B are drawn against it.
    QTest::newRow("line: unordered X once for all columns")
        << int(ChartLine) << 0 << 0 << QStringList{"x|A|B", "1|1|1", "3|2|2", "2|3|3"}
        << QStringList{"X axis interpreted as Numeric"}
        << QStringList{"X values are not ordered in column 'x', use a 'Sort' transform to sort "
                       "them"};
    // X goes 1, 2, 2, 3: only a step backwards counts as unordered.
    QTest::newRow("line: equal neighbours are ordered")
        << int(ChartLine) << 0 << 0 << QStringList{"x|A", "1|1", "2|2", "2|3", "3|4"}
        << QStringList{"X axis interpreted as Numeric"} << QStringList{};
    // A keeps the point 5 and loses 'z', B has two empty cells. For each column the bad cells come
    // first and the remark on its number of points follows.
    QTest::newRow("line: one point, no points")
        << int(ChartLine) << 0 << 0 << QStringList{"x|A|B", "1|5|", "2|z|"}
        << QStringList{"X axis interpreted as Numeric"}
        << QStringList{numberLine.arg("z", "A", "2"), "1 data point for column 'A'",
                       numberLine.arg("", "B", "1"), numberLine.arg("", "B", "2"),
                       "No data points for column 'B'"};
    // Both values of B are negative, hence the count of 2; the remark on obscured data comes
    // before it.
    QTest::newRow("grouped area: obscured and negative")
        << int(ChartArea) << 0 << 0 << QStringList{"x|A|B", "1|1|-1", "2|2|-2"}
        << QStringList{"X axis interpreted as Numeric"}
        << QStringList{"Data may be obscured in grouped Area charts - try stacked or faceted "
                       "instead or set the series opacity to < 100%",
                       "Area charts are not a good choice for negative values (2 negative "
                       "values)"};
    QTest::newRow("stacked area: not obscured")
        << int(ChartArea) << int(ChartStacked) << 0 << QStringList{"x|A|B", "1|1|1", "2|2|2"}
        << QStringList{"X axis interpreted as Numeric"} << QStringList{};
    // Zero has no logarithm, so the cell is refused like a bad number. The points 10 and 100
    // remain, enough to avoid the warning about a single data point.
    QTest::newRow("log Y refuses 0")
        << int(ChartLine) << 0 << int(AxisLog10) << QStringList{"x|A", "1|0", "2|10", "3|100"}
        << QStringList{"X axis interpreted as Numeric"}
        << QStringList{"'0' is not a valid number for a logarithmic axis in column 'A' at row 1 "
                       "(must be > 0)"};
    // Only 'q' keeps a value, yet there is no single-point warning as there is for lines. Bars
    // also give no info line on how X was interpreted.
    QTest::newRow("log bars refuse negatives")
        << int(ChartHorizontalBar) << 0 << int(AxisLog2) << QStringList{"x|A", "p|-1", "q|4"}
        << QStringList{}
        << QStringList{"'-1' is not a valid number for a logarithmic axis in column 'A' at "
                       "row 1 (must be > 0)"};
    // B sums to zero in both categories and so has nothing to show, while the two negative values
    // of A are counted but still plotted as data.
    QTest::newRow("pie: negatives, zero sums")
        << int(ChartPie) << 0 << 0 << QStringList{"x|A|B", "p|-1|0", "q|-2|0"} << QStringList{}
        << QStringList{"No data points for column 'B'",
                       "Pie charts are not a good choice for negative values (2 negative "
                       "values)"};
    // The single-letter month and day of the inferred format also accept the two-digit "01" and
    // "02" of the data.
    QTest::newRow("dates in a preferred format")
        << int(ChartLine) << 0 << 0 << QStringList{"d|A", "2024-01-02|1", "2024-01-05|2"}
        << QStringList{"X axis interpreted as Date",
                       "'yyyy-M-d' inferred as date format for column 'd'"}
        << QStringList{};
}

void TstChartView::messages()
{
    QFETCH(int, type);
    QFETCH(int, layout);
    QFETCH(int, yScale);
    QFETCH(QStringList, data);
    QFETCH(QStringList, info);
    QFETCH(QStringList, warnings);
    ChartFixture f(table(data));
    // The bars in the header give the number of Y columns: "x|A|B" has two, so columns 1 and 2 are
    // plotted against column 0.
    const int columns = data.first().count(QLatin1Char('|'));
    QList<ColumnRef> ys;
    for (int c = 1; c <= columns; ++c)
        ys << f.ref(c);
    f.edit([&](ChartSettings &s) {
        s.chartType = type;
        s.chartLayout = layout;
        s.yAxis.scale = yScale;
        s.xColumn = f.ref(0);
        s.yColumns = ys;
    });
    f.run();
    QCOMPARE(f.chart->info(), info);
    QCOMPARE(f.chart->warnings(), warnings);
    // Warnings do not make a chart fail: it ends as done even when a column has no usable value.
    QCOMPARE(f.chart->status(), int(StatusDone));
}

void TstChartView::stackedLinesAddUp()
{
    ChartFixture f(table({"x|A|B", "1|1|2", "2|z|5"}));
    f.plot(ChartLine, 0, {1, 2}, ChartStacked);
    f.run();
    const QList<QAbstractSeries *> series = f.qchart()->series();
    QCOMPARE(series.size(), 2);
    // A bad A cell still gives A a point at the row's sum so far (0); B stands on it.
    QCOMPARE(pointsOf(series.at(0)), (QList<QPointF>{{1, 1}, {2, 0}}));
    // B's line is drawn at the running sum: 1 + 2 = 3 in the first row and 0 + 5 = 5 in the
    // second.
    QCOMPARE(pointsOf(series.at(1)), (QList<QPointF>{{1, 3}, {2, 5}}));

    // Stacked areas lie on the line before them; the first reaches down to the axis.
    f.edit([&](ChartSettings &s) { s.chartType = ChartArea; });
    f.run();
    auto *first = qobject_cast<QAreaSeries *>(f.qchart()->series().at(0));
    auto *second = qobject_cast<QAreaSeries *>(f.qchart()->series().at(1));
    QVERIFY(first && second);
    QVERIFY(!first->lowerSeries());
    // This compares pointers: the second area must use the very line object of the first as its
    // lower edge, not a copy with equal points.
    QCOMPARE(second->lowerSeries(), first->upperSeries());
    // Two points for each of the two columns; the one standing in for the bad cell is counted as
    // well.
    QCOMPARE(chartWidgetOf(f.chart)->pointCount(), 4);
}

// Each of the two outputs and three chart types gets four sizes with 12 dates and three rows for
// crowded or user-turned labels, 42 rows in all. Bars and lines are both covered because each must
// put text X values on a category axis.
void TstChartView::categoryLabelsDrawnWhole_data()
{
    QTest::addColumn<bool>("file");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("userAngle");
    const QList<QPair<const char *, int>> types{{"vertical bars", int(ChartVerticalBar)},
                                                {"horizontal bars", int(ChartHorizontalBar)},
                                                {"line", int(ChartLine)}};
    for (const bool file : {false, true}) {
        for (const auto &type : types) {
            for (const int size : {500, 800, 1024, 1600}) {
                QTest::addRow("%s, %s, 12 dates, %d px", file ? "file" : "view", type.first, size)
                    << file << type.second << 12 << size << 0;
            }
            QTest::addRow("%s, %s, 60 categories, 800 px", file ? "file" : "view", type.first)
                << file << type.second << 60 << 800 << 0;
            QTest::addRow("%s, %s, 60 categories, angle 90", file ? "file" : "view", type.first)
                << file << type.second << 60 << 800 << 90;
            QTest::addRow("%s, %s, 12 dates, angle 30", file ? "file" : "view", type.first)
                << file << type.second << 12 << 500 << 30;
        }
    }
}

// Category labels are drawn whole in the view and in a file of any size: where they do not all
// fit beside each other they are turned or only every n-th one is drawn, never cut to "2024…"
// nor past the image's edge. Checked on the texts the chart's scene paints.
void TstChartView::categoryLabelsDrawnWhole()
{
    QFETCH(bool, file);
    QFETCH(int, type);
    QFETCH(int, count);
    QFETCH(int, size);
    QFETCH(int, userAngle);
    QStringList rows{"when|sales"};
    QStringList categories;
    for (int i = 0; i < count; ++i) {
        // A count of 12 makes month starts from "2024-01-01" to "2024-12-01", long labels that
        // share a prefix; other counts make "Category 1" and so on.
        categories << (count == 12
                           ? QStringLiteral("2024-%1-01").arg(i + 1, 2, 10, QLatin1Char('0'))
                           : QStringLiteral("Category %1").arg(i + 1));
        rows << QStringLiteral("%1|%2").arg(categories.last()).arg((i % 7 + 1) * 3);
    }
    ChartFixture f(table(rows));
    f.plot(type, 0, {1});
    f.edit([&](ChartSettings &s) {
        // X is forced to text, since the dates could otherwise be recognised as such and would not
        // be drawn as categories.
        s.xAs = ChartXText;
        s.xAxis.labelAngle = userAngle;
    });
    f.run();
    // Has to outlive every use of `chart`, which belongs to this plot when a file is drawn.
    std::unique_ptr<ChartPlot> offscreen;
    QChart *chart = drawnChart(f, file, size, offscreen);
    QVERIFY(chart);
    // The view lays its labels out from posted events: wait until every category label drawn
    // is whole. A file is painted at once: its labels are checked as they are.
    if (!file) {
        // The check for at least one label is needed: before the first layout nothing is drawn, so
        // nothing is cut, and the wait would end too early.
        QTRY_VERIFY(!drawnCategoryLabels(chart, categories).isEmpty() &&
                    cutLabels(chart, categories).isEmpty());
    }
    QCOMPARE(cutLabels(chart, categories), QStringList());
    const QList<QPair<int, QRectF>> drawn = drawnCategoryLabels(chart, categories);
    // Two labels are the least from which a step can be worked out, and at(1) below relies on it.
    QVERIFY(drawn.size() >= 2);
    // Every n-th category from the first, each within the chart and clear of its neighbours.
    const int step = drawn.at(1).first - drawn.at(0).first;
    const QRectF bounds = chart->sceneBoundingRect();
    for (int i = 0; i < drawn.size(); ++i) {
        // Holds only if the first category is drawn and the gaps are all equal: with a step of 3
        // the positions must be 0, 3, 6 and so on.
        QCOMPARE(drawn.at(i).first, i * step);
        QVERIFY2(bounds.contains(drawn.at(i).second), qPrintable(categories.at(drawn.at(i).first)));
        if (i > 0) {
            // Neighbours may touch or share less than one pixel in one direction, which leaves
            // room for rounding in the text rectangles.
            const QRectF overlap = drawn.at(i).second.intersected(drawn.at(i - 1).second);
            QVERIFY2(overlap.width() < 1 || overlap.height() < 1,
                     qPrintable(categories.at(drawn.at(i).first)));
        }
    }
    // No label may be missing at the end of the axis: for 60 categories and a step of 3 the last
    // one drawn is 57, and 57 + 3 reaches 60.
    QCOMPARE(drawn.last().first + step >= count, true);
    // From 800 pixels on there is room for all twelve dates, so leaving some out would be needless
    // there; at 500 pixels fewer are accepted.
    if (count == 12 && size >= 800)
        QCOMPARE(drawn.size(), 12);
    if (!file)
        chartWidgetOf(f.chart)->hide();
}

// `width` is the length of each label, `along` the room along the axis and `across` the depth
// available to turned labels. A level step is checked against the labels drawn plus one: 90-pixel
// labels on 600 pixels at step 2 get 600 / 7 = 85.7, too little, while step 3 draws four and gives
// 600 / 5 = 120.
void TstChartView::categoryLabelLayout_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("userAngle");
    QTest::addColumn<qreal>("along");
    QTest::addColumn<qreal>("across");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("step");
    // Labels 19 pixels high; the axis as long as the plot.
    QTest::newRow("all level") << 12 << 50.0 << 0 << 1000.0 << 300.0 << 0 << 1;
    // Twelve labels on 600 pixels have 50 each, too little for 90 level but enough for the
    // 19-pixel height once turned, and 90 fits into the depth of 300.
    QTest::newRow("upright rather than every other")
        << 12 << 90.0 << 0 << 600.0 << 300.0 << -90 << 1;
    // Each label has only 10 pixels here, so even upright ones, 19 pixels wide, cannot all be
    // drawn.
    QTest::newRow("every third upright") << 60 << 90.0 << 0 << 600.0 << 300.0 << -90 << 3;
    // Every other label would be clear of its neighbours, but the axis shared among 6 labels
    // and one more is too short for each.
    QTest::newRow("too long to turn") << 12 << 90.0 << 0 << 600.0 << 50.0 << 0 << 3;
    // At 20 pixels for each category neither the level width of 20 nor the upright 19 leaves
    // enough clearance. Turning would not save any labels, so they stay level.
    QTest::newRow("level when no fewer") << 60 << 20.0 << 0 << 1200.0 << 300.0 << 0 << 2;
    // The user's angle is kept and only the step changes: at 45 degrees the box around a label is
    // about (90 + 19) × 0.707 = 77 pixels wide, more than the 50 for each category but less than
    // the 100 of every other one.
    QTest::newRow("user's angle") << 12 << 90.0 << 45 << 600.0 << 300.0 << 45 << 2;
    // Upright labels of 90 pixels do not fit a depth of 50, so the angle asked for gives way to
    // level labels, with the same step as if none had been set.
    QTest::newRow("user's angle too long") << 12 << 90.0 << 90 << 600.0 << 50.0 << 0 << 3;
    // A step equal to the count leaves just the first label, the least that can be drawn.
    QTest::newRow("one label left") << 12 << 90.0 << 0 << 100.0 << 50.0 << 0 << 12;
}

// The layout of category labels by the room the plot and the axis give them.
void TstChartView::categoryLabelLayout()
{
    QFETCH(int, count);
    QFETCH(qreal, width);
    QFETCH(int, userAngle);
    QFETCH(qreal, along);
    QFETCH(qreal, across);
    QFETCH(int, angle);
    QFETCH(int, step);
    // All labels get the same size, so the expected step follows from the count and the room
    // alone.
    const QList<QSizeF> sizes = QVector<QSizeF>(count, QSizeF(width, 19)).toList();
    const CategoryLabelLayout layout =
        chooseCategoryLabelLayout(sizes, true, userAngle, along, along, across);
    QCOMPARE(layout.angle, angle);
    QCOMPARE(layout.step, step);
}

void TstChartView::dateLabelsDrawnWhole_data()
{
    QTest::addColumn<bool>("file");
    QTest::addColumn<int>("size");
    for (const bool file : {false, true}) {
        for (const int size : {300, 512, 800, 1600})
            QTest::addRow("%s, %d px", file ? "file" : "view", size) << file << size;
    }
}

// The dates along the X axis of a line chart are drawn whole too: turned, or fewer of them.
void TstChartView::dateLabelsDrawnWhole()
{
    QFETCH(bool, file);
    QFETCH(int, size);
    QStringList rows{"when|sales"};
    QStringList dates;
    for (int month = 1; month <= 12; ++month) {
        // The month is padded to two digits, giving "2024-01-01" to "2024-12-01".
        dates << QStringLiteral("2024-%1-01").arg(month, 2, 10, QLatin1Char('0'));
        rows << QStringLiteral("%1|%2").arg(dates.last()).arg(month * 7);
    }
    ChartFixture f(table(rows));
    f.plot(ChartLine, 0, {1});
    // The date axis is set explicitly, so the test does not depend on the type being recognised
    // from the data.
    f.edit([](ChartSettings &s) { s.xAs = ChartXDate; });
    f.run();
    std::unique_ptr<ChartPlot> offscreen;
    QChart *chart = drawnChart(f, file, size, offscreen);
    QVERIFY(chart);
    // Anchored at both ends, so a date cut short or a title containing one does not count.
    const QRegularExpression date(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$"));
    // Dates are counted by their form and not looked up in `dates`, because ticks are spaced
    // evenly and can fall on days that are not in the data. The scene is read anew at each call,
    // as the wait below needs.
    const auto datesDrawn = [&] {
        int count = 0;
        for (const auto &text : drawnTexts(chart))
            count += date.match(text.first).hasMatch() ? 1 : 0;
        return count;
    };
    // Waiting for two dates as well keeps the check from passing on a scene whose labels are not
    // laid out yet.
    if (!file)
        QTRY_VERIFY(datesDrawn() >= 2 && cutLabels(chart, dates).isEmpty());
    QCOMPARE(cutLabels(chart, dates), QStringList());
    QVERIFY(datesDrawn() >= 2);
    if (!file)
        chartWidgetOf(f.chart)->hide();
}

void TstChartView::barsSumRepeatedCategories()
{
    ChartFixture f(table({"x|y|z", "North|1|5", "South|2|bad", "North|3|", "East|x|"}));
    f.plot(ChartVerticalBar, 0, {1, 2}, ChartStacked);
    f.run();
    auto *stacked = qobject_cast<QStackedBarSeries *>(f.qchart()->series().value(0));
    QVERIFY(stacked);
    QCOMPARE(stacked->barSets().size(), 2);
    // North is 1 + 3 = 4 and South 2. East has only the bad cell 'x' and still gets a 0, so that
    // each set has one value for each category.
    QCOMPARE(valuesOf(stacked->barSets().at(0)), (QList<double>{4, 2, 0}));
    // The empty second cell of North adds nothing to its 5, and 'bad' and the empty cell of East
    // count as 0.
    QCOMPARE(valuesOf(stacked->barSets().at(1)), (QList<double>{5, 0, 0}));
    auto *categories = qobject_cast<QBarCategoryAxis *>(f.view()->xAxis());
    QVERIFY(categories);
    // Categories stand in order of first appearance, not sorted, and the repeated North appears
    // once.
    QCOMPARE(categories->categories(), (QStringList{"North", "South", "East"}));

    // Faceted: one plain series with one set per facet. Horizontal: categories on the left.
    f.edit([&](ChartSettings &s) {
        s.chartType = ChartHorizontalBar;
        s.chartLayout = ChartFaceted;
    });
    f.run();
    for (int facet = 0; facet < 2; ++facet) {
        auto *bars = qobject_cast<QHorizontalBarSeries *>(f.qchart(facet)->series().value(0));
        QVERIFY(bars);
        QCOMPARE(bars->barSets().size(), 1);
        // xAxis() stays the axis of the X column even when it is drawn upright beside horizontal
        // bars.
        QCOMPARE(f.view(facet)->xAxis()->alignment(), Qt::AlignLeft);
    }
}

void TstChartView::emptyAndLiteralEmptyStayApart()
{
    // An empty X text and a real "(empty)" each keep their own category.
    ChartFixture f(table({"x|y", "|1", "(empty)|2", "z|3"}));
    f.plot(ChartVerticalBar, 0, {1});
    f.run();
    auto *categories = qobject_cast<QBarCategoryAxis *>(f.view()->xAxis());
    QVERIFY(categories);
    // QBarCategoryAxis does not accept the same category twice, so a count of 3 shows that the two
    // were given different labels.
    QCOMPARE(categories->count(), 3);
    // The empty cell comes first in the data and takes the plain "(empty)"; how the literal one is
    // told apart is left open.
    QCOMPARE(categories->categories().at(0), QStringLiteral("(empty)"));
    auto *bars = qobject_cast<QBarSeries *>(f.qchart()->series().value(0));
    // The values stay 1 and 2; had the categories been merged, the first bar would be 3.
    QCOMPARE(valuesOf(bars->barSets().at(0)), (QList<double>{1, 2, 3}));

    // Lines with text X values use a category axis too and must keep the same two apart.
    f.edit([&](ChartSettings &s) { s.chartType = ChartLine; });
    f.run();
    categories = qobject_cast<QBarCategoryAxis *>(f.view()->xAxis());
    QVERIFY(categories);
    QCOMPARE(categories->count(), 3);
}

void TstChartView::pieLabelsAndDonutRings()
{
    ChartFixture f(table({"x|Sales|Cost|Tax", "North|5|1|1", "|4|2|2", "South|0|3|3"}));
    f.plot(ChartPie, 0, {1});
    f.run();
    auto *pie = qobject_cast<QPieSeries *>(f.qchart()->series().value(0));
    QVERIFY(pie);
    QStringList labels;
    for (QPieSlice *slice : pie->slices())
        labels << slice->label();
    // South sums to 0: no slice.
    QCOMPARE(labels, (QStringList{"North", "(empty)"}));

    // With a single Y column the slice label is the category alone; a second column makes the
    // column name necessary in front of it.
    f.edit([&](ChartSettings &s) { s.yColumns = f.refs({1, 2}); });
    f.run();
    pie = qobject_cast<QPieSeries *>(f.qchart()->series().value(0));
    QCOMPARE(pie->slices().first()->label(), QStringLiteral("Sales / North"));

    f.edit([&](ChartSettings &s) {
        s.chartType = ChartDonut;
        s.yColumns = f.refs({1, 2, 3});
    });
    f.run();
    const QList<QAbstractSeries *> rings = f.qchart()->series();
    QCOMPARE(rings.size(), 3);
    // One ring for each Y column, the first outermost, each 0.15 smaller than the one before. All
    // share the hole size 0.35.
    const double sizes[] = {0.8, 0.65, 0.5};
    for (int i = 0; i < 3; ++i) {
        auto *ring = qobject_cast<QPieSeries *>(rings.at(i));
        QVERIFY(qAbs(ring->pieSize() - sizes[i]) < 1e-9);
        QCOMPARE(ring->holeSize(), 0.35);
    }
}

// Ticks are whole numbers when both the minimum and the step (max - min) / (ticks - 1) are: 0 to
// 10 gives 5 with three ticks but 2.5 with five. From 0.5 to 10.5 the step is a whole 5, yet the
// ticks are 0.5, 5.5 and 10.5.
void TstChartView::hasIntegerTicks_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("expected");
    QTest::newRow("0-10, 3 ticks") << 0.0 << 10.0 << 3 << true;
    QTest::newRow("0-10, 5 ticks") << 0.0 << 10.0 << 5 << false;
    QTest::newRow("half minimum") << 0.5 << 10.5 << 3 << false;
    // Beyond a 32-bit int: compared in double, not through a cast.
    QTest::newRow("minimum 3e9") << 3e9 << 3e9 + 10 << 3 << true;
    // Five ticks over a span of 4 are one apart, and a double still holds whole numbers of this
    // size exactly.
    QTest::newRow("minimum -1e15") << -1e15 << -1e15 + 4 << 5 << true;
}

void TstChartView::hasIntegerTicks()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, ticks);
    QFETCH(bool, expected);
    QValueAxis axis;
    axis.setRange(min, max);
    axis.setTickCount(ticks);
    // The leading :: is needed, because inside the class the name alone means the test slot.
    QCOMPARE(::hasIntegerTicks(&axis), expected);
}

void TstChartView::axes()
{
    ChartFixture f(table({"x|A", "1|0", "2|10"}));
    f.plot(ChartSmoothLine, 0, {1});
    // Rounding to nice values is switched off, or it could move the limits and hide the exact
    // margin checked below.
    f.edit([&](ChartSettings &s) { s.yAxis.niceValues = false; });
    f.run();
    // Smooth lines get 5 % room on automatic limits.
    auto *y = qobject_cast<QValueAxis *>(f.view()->yAxis());
    QVERIFY(y);
    // The data runs from 0 to 10, and 5 % of that is 0.5 at either end.
    QCOMPARE(y->min(), -0.5);
    QCOMPARE(y->max(), 10.5);

    // Doubtful custom limits are applied and warned about.
    f.edit([&](ChartSettings &s) {
        s.chartType = ChartLine;
        s.yAxis.minRangeOption = ChartRangeCustom;
        s.yAxis.maxRangeOption = ChartRangeCustom;
        s.yAxis.minRangeCustomValue = 5;
        s.yAxis.maxRangeCustomValue = 5;
    });
    f.run();
    // Equal limits are enough for the warning, since the minimum has to be strictly below the
    // maximum.
    QVERIFY(f.chart->warnings().contains("Y axis minimum (5) should be < Y axis maximum (5)"));

    // Label format i over ticks 0, 2.5 ... 10 may truncate; over 0, 2 ... 8 it does not.
    f.edit([&](ChartSettings &s) {
        s.yAxis.minRangeCustomValue = 0;
        s.yAxis.maxRangeCustomValue = 10;
        s.yAxis.labelFormat = LabelI;
    });
    f.run();
    QVERIFY(f.chart->warnings().contains("Label format 'i' may truncate Y axis values."));
    f.edit([&](ChartSettings &s) { s.yAxis.maxRangeCustomValue = 8; });
    f.run();
    // The list is empty, so a run also drops the warnings of the run before it.
    QCOMPARE(f.chart->warnings(), QStringList{});

    f.edit([&](ChartSettings &s) {
        s.yAxis.scale = AxisLog10;
        s.yAxis.minRangeCustomValue = 0;
        s.yAxis.labelFormat = LabelAutomatic;
    });
    f.run();
    QVERIFY(qobject_cast<QLogValueAxis *>(f.view()->yAxis()));
    // The list is searched and not compared whole, because the 0 in the data is refused on a
    // logarithmic axis and adds a warning of its own.
    QVERIFY(f.chart->warnings().contains("Y axis minimum should be > 0 for a logarithmic scale"));

    // All-zero Y on a date chart: the range opens to -0.5 .. 0.5.
    ChartFixture zeros(table({"d|A", "2024-01-01|0", "2024-01-03|0"}));
    zeros.plot(ChartLine, 0, {1});
    zeros.edit([&](ChartSettings &s) { s.yAxis.niceValues = false; });
    zeros.run();
    y = qobject_cast<QValueAxis *>(zeros.view()->yAxis());
    QVERIFY(y);
    // With every value 0 the lowest and highest are equal, and an axis needs some height for the
    // line to be drawn in.
    QCOMPARE(y->min(), -0.5);
    QCOMPARE(y->max(), 0.5);
}

void TstChartView::dateAxisEndsOnWholeDays()
{
    QStringList lines{"d|A"};
    for (int day = 1; day <= 10; ++day)
        lines << QStringLiteral("2024-01-%1|%2").arg(day, 2, 10, QLatin1Char('0')).arg(day);
    ChartFixture f(table(lines));
    f.plot(ChartLine, 0, {1});
    f.run();
    auto *dates = qobject_cast<QDateTimeAxis *>(f.view()->xAxis());
    QVERIFY(dates);
    // Five ticks make four steps. The 9 days between the first and last date would give 2.25 days
    // a step, which is rounded up to whole days so that each tick stands at the start of a day.
    QCOMPARE(dates->tickCount(), 5);
    // 9 days over 4 steps: 3 days per step, so the last tick falls on 13 January.
    QCOMPARE(dates->max().date(), QDate(2024, 1, 13));
    QCOMPARE(dates->format(), QStringLiteral("yyyy-MM-dd"));

    // No date at all: warnings, no points, and no axis end taken from empty bounds.
    ChartFixture none(table({"d|A", "soon|1", "later|2"}));
    none.plot(ChartLine, 0, {1});
    // X is forced to be a date, so the unreadable texts are reported as such instead of being
    // taken as categories.
    none.edit([&](ChartSettings &s) { s.xAs = ChartXDate; });
    none.run();
    // Unreadable dates are reported once for the column, not cell by cell as bad numbers are. No
    // row has an X value, so A is left without points although its own numbers are fine.
    QCOMPARE(none.chart->warnings(),
             (QStringList{"Some values in column 'd' are not recognized as dates",
                          "Could not infer a date format for column 'd'",
                          "No data points for column 'A'"}));
    QCOMPARE(none.view()->statusText(), QStringLiteral("No data"));
}

void TstChartView::legendThemeAndPens()
{
    ChartFixture f(table({"x|A|B|C", "1|1|2|3", "2|2|3|4"}));
    f.plot(ChartLine, 0, {1});
    f.run();
    // A single line needs no legend; with three columns it appears below the plot.
    QVERIFY(!f.qchart()->legend()->isVisible());
    f.edit([&](ChartSettings &s) {
        s.yColumns = f.refs({1, 2, 3});
        s.opacity = 50;
        s.theme = ChartThemeGreen;
    });
    f.run();
    QVERIFY(f.qchart()->legend()->isVisible());
    QCOMPARE(f.qchart()->legend()->alignment(), Qt::AlignBottom);
    // The program's theme values are its own and have to be mapped: green stands for Qt's
    // ChartThemeQt.
    QCOMPARE(f.qchart()->theme(), QChart::ChartThemeQt);
    auto *line = qobject_cast<QLineSeries *>(f.qchart()->series().at(0));
    QCOMPARE(line->pen().capStyle(), Qt::RoundCap);
    // The opacity is a percentage, so 50 means an alpha of about 0.5. The tolerance allows for the
    // rounding of colour components.
    QVERIFY(qAbs(line->pen().color().alphaF() - 0.5) < 0.01);

    f.edit([&](ChartSettings &s) { s.chartType = ChartSmoothLine; });
    f.run();
    // The cast works for smooth lines as well, since QSplineSeries derives from QLineSeries.
    line = qobject_cast<QLineSeries *>(f.qchart()->series().at(0));
    QVERIFY(line->pen().capStyle() != Qt::RoundCap);

    // Seven slices put the legend on the left; bars keep the theme's opaque brushes.
    QStringList lines{"x|A"};
    // %1 occurs twice and both are replaced by the same number: "s3|3" is slice s3 with the value
    // 3.
    for (int i = 1; i <= 7; ++i)
        lines << QStringLiteral("s%1|%1").arg(i);
    ChartFixture pie(table(lines));
    pie.plot(ChartPie, 0, {1});
    pie.run();
    QVERIFY(pie.qchart()->legend()->isVisible());
    QCOMPARE(pie.qchart()->legend()->alignment(), Qt::AlignLeft);
    pie.edit([&](ChartSettings &s) {
        s.chartType = ChartVerticalBar;
        s.opacity = 50;
    });
    pie.run();
    auto *bars = qobject_cast<QBarSeries *>(pie.qchart()->series().value(0));
    // The opacity of 50 set above must not reach the bars: alpha 255 is fully opaque.
    QCOMPARE(bars->barSets().at(0)->brush().color().alpha(), 255);
}

void TstChartView::facetsShareYRange()
{
    ChartFixture f(table({"x|A|B", "1|0|0", "2|5|50"}));
    f.plot(ChartLine, 0, {1, 2}, ChartFaceted);
    f.edit([&](ChartSettings &s) { s.yAxisSameRangeAllFacets = true; });
    f.run();
    double min0 = 0, max0 = 0, min1 = 0, max1 = 0;
    QVERIFY(f.view(0)->yAxisRange(min0, max0));
    QVERIFY(f.view(1)->yAxisRange(min1, max1));
    // A alone would end near 5 and B near 50; sharing gives both facets the larger maximum, so
    // their heights can be compared.
    QCOMPARE(max0, max1);
    QVERIFY(max0 >= 50);

    // With a custom minimum only the maximum is shared.
    f.edit([&](ChartSettings &s) {
        s.yAxis.minRangeOption = ChartRangeCustom;
        s.yAxis.minRangeCustomValue = -3;
    });
    f.run();
    QVERIFY(f.view(0)->yAxisRange(min0, max0));
    QVERIFY(f.view(1)->yAxisRange(min1, max1));
    QCOMPARE(max0, max1);
    // Each facet has to reach down to the custom -3; going lower is allowed, as the limit may be
    // rounded outwards to a nice value.
    QVERIFY(min0 <= -3 && min1 <= -3);
}

// Supplies main() with the application object that the chart widgets need and runs the slots. The
// moc file is included below because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TstChartView)
#include "tst_chartview.moc"
