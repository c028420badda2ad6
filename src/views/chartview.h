#pragma once

// One chart of a chart item: the chart of all Y columns, or of one facet. Rebuilt by
// updateChart from the item's settings and dataset; paints the item's status over an empty
// chart.

#include "data/indexes.h"

#include <QFont>
#include <QList>
#include <QSizeF>
#include <QStringList>
#include <QtCharts/QChartGlobal>
#include <QtCharts/QChartView>

class ChartNode;
struct ChartAxisOptions;

QT_CHARTS_BEGIN_NAMESPACE
class QAbstractAxis;
class QCategoryAxis;
class QValueAxis;
class QXYSeries;
QT_CHARTS_END_NAMESPACE

// The axis minimum and tick step are whole numbers and there are at least 2 ticks.
bool hasIntegerTicks(const QtCharts::QValueAxis *axis);

// How a category axis draws its labels: turned by `angle` degrees, every `step`-th one from
// the first.
struct CategoryLabelLayout {
    int angle = 0;
    int step = 1;
    bool operator==(const CategoryLabelLayout &other) const
    {
        return angle == other.angle && step == other.step;
    }
};

// The layout that draws every label whole and the most of them: labels of `sizes` (level)
// spread over `along` pixels of plot (its width when `alongWidth`, else its height), on an
// axis the chart library measures `axisLength` long when it gives each label its room, each
// label at most `across` pixels across the axis. The user's angle (not 0) is kept where its
// labels fit across; else level labels are preferred to upright ones that draw no more.
CategoryLabelLayout chooseCategoryLabelLayout(const QList<QSizeF> &sizes, bool alongWidth,
                                              int userAngle, qreal along, qreal axisLength,
                                              qreal across);

class ChartView : public QtCharts::QChartView
{
    Q_OBJECT

public:
    ChartView(QWidget *parent, ChartNode *node);
    ~ChartView() override;

    // facet -1: all Y columns; else the position of the facet's column in yColumnIndexes.
    void updateChart(int facet);
    // Empty title, every series and axis removed.
    void clear();
    // Axes of an XY chart for the X reading (1 Numeric, 2 Text, 3 Date).
    void createAxes(int xAs);
    // A value axis (scale Linear) or a logarithmic one; the caller adds it to the chart.
    QtCharts::QAbstractAxis *createValueAxis(int scale);
    void dataBounds(double &xMin, double &xMax, double &yMin, double &yMax) const;
    QtCharts::QAbstractAxis *xAxis() const;
    QtCharts::QAbstractAxis *yAxis() const;

    // Y range for the facet grid; false (outputs untouched) without a value or log Y axis.
    bool yAxisRange(double &minimum, double &maximum) const;
    int yAxisTickCount() const;
    void setYAxisMin(double value);
    void setYAxisMax(double value);
    void setYAxisTickCount(int count);
    void applyAutomaticYLabelFormat();

    int seriesCount() const;
    int pointCount() const;
    bool isEmpty() const;

    // Series builders, called by updateChart after the chart was emptied.
    void buildScatterSeries(int facet);
    void buildLineSeries(int facet);
    void buildAreaSeries(int facet);
    void buildBarSeries(int facet);
    void buildPieSeries(int facet);
    // Distinct X texts in first-seen order; lines on texts that repeat. True on a repeat.
    bool findDuplicateXValues(QStringList &distinct, QStringList &messages) const;
    // Count one bad cell; its message is written while the count is 5 or less.
    void addNumberError(int &count, QStringList &messages, const QString &text, RowIndex row,
                        ColumnIndex column) const;
    void addDateError(int &count, QStringList &messages, const QString &text, RowIndex row,
                      ColumnIndex column) const;
    void addLogValueError(int &count, QStringList &messages, const QString &text, RowIndex row,
                          ColumnIndex column) const;
    static bool hasOrderedX(const QtCharts::QXYSeries *series);

    // The text painted over the chart for the item's state; empty when the chart shows.
    QString statusText() const;

    // A chart drawn for a file: its numbers are written without group separators, so that
    // the file does not depend on the locale the window was given.
    void setForFile(bool on) { m_forFile = on; }
    // The font of every text of a file's chart: the generic sans-serif family at 16 pixels
    // (12 points at 96 dots per inch). Fixed rather than the platform's general font, which a
    // desktop gives at its own size (often 9 points) and a run without a screen at 12 points,
    // so that a window and a command-line run write the same file.
    static QFont fileFont();
    // Sizes the chart to the view without waiting for the view to be shown, for painting.
    void fitChartToView();
    // Paints the chart with the painter into `target`, without the widget's frame, palette
    // or style sheet.
    void paintChart(QPainter *painter, const QRectF &target);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    enum XYKind { XYScatter, XYLine, XYArea };
    void buildXYSeries(int facet, XYKind kind);
    QList<ColumnIndex> buildColumns(int facet) const;
    // The options of one axis: visibility, grid, title, labels, a custom range (with a
    // warning for one the axis cannot show) and the label format. Nothing for a null axis.
    void applyAxisOptions(QtCharts::QAbstractAxis *axis, const ChartAxisOptions &options,
                          const QString &title, Qt::Orientation orientation);
    void applyTheme();
    void applyLegend();
    void applySeriesPens();
    // The texts of a file's chart in a font that does not depend on the window.
    void applyFileFonts();
    void removeAxes();
    // The categories' axis hands its drawing to a label axis beside it, which draws only
    // labels that fit whole (chartview_labels.cpp).
    void addCategoryLabelAxis();
    // The labels of the X axis laid out anew for the plot's size: the categories' and the
    // dates'. Runs whenever the plot area changes (resize, new data, a file's size).
    void fitLabels();
    // The label axis's labels (chooseCategoryLabelLayout).
    void fitCategoryLabels();
    // A date axis's angle and ticks by the same rule, from the ticks it was made with.
    void fitDateLabels();
    // The room the chart library gives the labels of `axis`: the plot's length along it, the
    // length it shares among the labels and the most a label may take across it.
    struct LabelRoom {
        qreal along = 0;
        qreal axisLength = 0;
        qreal across = 0;
    };
    LabelRoom labelRoom(const QtCharts::QAbstractAxis *axis) const;
    // Carries out the layout that label changes asked for, for a chart painted at once.
    void settleLayout();

    ChartNode *m_node;
    QtCharts::QChart *m_chart;
    bool m_forFile = false;
    // The label axis of a category axis, owned by the chart; null without one.
    QtCharts::QCategoryAxis *m_labelAxis = nullptr;
    // The label axis's texts (the categories as rich text) and their sizes, level.
    QStringList m_labelTexts;
    QList<QSizeF> m_labelSizes;
    CategoryLabelLayout m_labelLayout;
    // The ticks of the date axis as it was made; 0 without one.
    int m_dateTicks = 0;
};
