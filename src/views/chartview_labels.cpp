// Chart view: the labels of a category axis, laid out so that every label drawn is whole.
//
// The chart library gives each label of a QBarCategoryAxis the room of one category and cuts
// what does not fit ("2024…", or "..." alone), and lets an axis take at most 40% of the chart
// before it cuts across too. So the categories' own axis only places the series; a label axis
// beside it (a QCategoryAxis over the same range) draws the labels that fit whole: all of them
// level, or turned upright, or every n-th one, whichever draws the most. Dates along the X axis
// are turned upright, or given fewer ticks, by the same rule.

#include "views/chartview.h"

#include "charts/chartnode.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsTextItem>
#include <QLocale>
#include <QTextDocument>
#include <QTransform>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>

#include <cmath>

QT_CHARTS_USE_NAMESPACE

namespace
{

// The room the chart library leaves on either side of an axis label.
constexpr qreal LabelPadding = 4;
// The share of the chart's width or height an axis may take before the library cuts its
// labels across; a little less, for what the estimate of that room leaves out.
constexpr qreal AxisShare = 0.36;

// A label's size as the chart library measures it: rich text with a half-pixel margin.
QSizeF labelSize(QGraphicsTextItem &measure, const QString &html)
{
    measure.setHtml(html);
    return measure.boundingRect().size();
}

// The size of a box of `size` turned by `angle` degrees.
QSizeF turnedSize(const QSizeF &size, int angle)
{
    QTransform turn;
    turn.rotate(angle);
    return turn.mapRect(QRectF(QPointF(), size)).size();
}

} // namespace

CategoryLabelLayout chooseCategoryLabelLayout(const QList<QSizeF> &sizes, bool alongWidth,
                                              int userAngle, qreal along, qreal axisLength,
                                              qreal across)
{
    const int count = sizes.size();
    if (count == 0 || along <= 0)
        return {};
    const qreal pitch = along / count;
    // The user's angle when its labels fit across the axis, else the library's level labels;
    // left to the layout, level or upright, whichever draws more of them.
    const bool userChose = userAngle % 360 != 0;
    const QList<int> angles = userChose ? QList<int>{userAngle, 0} : QList<int>{0, -90};
    CategoryLabelLayout best;
    bool found = false;
    for (const int angle : angles) {
        qreal extentAlong = 0;
        qreal extentAcross = 0;
        for (const QSizeF &size : sizes) {
            const QSizeF turned = turnedSize(size, angle);
            extentAlong = qMax(extentAlong, alongWidth ? turned.width() : turned.height());
            extentAcross = qMax(extentAcross, alongWidth ? turned.height() : turned.width());
        }
        if (extentAcross > across)
            continue;
        // Neighbours drawn `step` categories apart stay clear of each other (a pixel apart,
        // for the library's rounding of their places), and the library's room for one of the
        // labels drawn (the axis shared among them and one more, less a padding on either
        // side) holds the widest.
        int step = 1;
        while (step < count &&
               (step * pitch < extentAlong + 1 ||
                axisLength / ((count + step - 1) / step + 1) < extentAlong + 2 * LabelPadding)) {
            ++step;
        }
        const CategoryLabelLayout layout{angle, step};
        if (!found || step < best.step)
            best = layout;
        found = true;
        if (userChose)
            break;
    }
    if (!found)
        best.angle = 0;
    return best;
}

void ChartView::addCategoryLabelAxis()
{
    auto *categories = qobject_cast<QBarCategoryAxis *>(xAxis());
    if (!categories || categories->count() == 0)
        return;
    auto *labels = new QCategoryAxis();
    m_chart->addAxis(labels, categories->alignment());
    // The label axis draws what the categories' axis would, set after adding so that the
    // chart's theme does not replace it.
    labels->setRange(-0.5, categories->count() - 0.5);
    labels->setStartValue(-0.5);
    labels->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    labels->setVisible(categories->isVisible());
    labels->setLineVisible(categories->isLineVisible());
    labels->setLinePen(categories->linePen());
    labels->setGridLineVisible(categories->isGridLineVisible());
    labels->setGridLinePen(categories->gridLinePen());
    labels->setMinorGridLineVisible(false);
    labels->setShadesVisible(false);
    labels->setTitleText(categories->titleText());
    labels->setTitleVisible(categories->isTitleVisible());
    labels->setTitleFont(categories->titleFont());
    labels->setTitleBrush(categories->titleBrush());
    labels->setLabelsVisible(categories->labelsVisible());
    labels->setLabelsFont(categories->labelsFont());
    labels->setLabelsBrush(categories->labelsBrush());
    labels->setLabelsAngle(categories->labelsAngle());
    // Still the axis the series are placed on, but drawn by the label axis alone.
    categories->setVisible(false);
    // The chart library draws labels as rich text: a category is shown as it is written. The
    // labels are measured once, here, not at each resize.
    m_labelTexts.clear();
    m_labelSizes.clear();
    QGraphicsTextItem measure;
    measure.document()->setDocumentMargin(0.5);
    measure.setFont(labels->labelsFont());
    const QStringList texts = categories->categories();
    for (const QString &text : texts) {
        m_labelTexts << text.toHtmlEscaped();
        m_labelSizes << labelSize(measure, m_labelTexts.last());
    }
    m_labelAxis = labels;
    m_labelLayout = {};
    fitCategoryLabels();
}

ChartView::LabelRoom ChartView::labelRoom(const QAbstractAxis *axis) const
{
    const bool alongWidth = axis->orientation() == Qt::Horizontal;
    // Where the library lays its axes out: the chart less its layout's own margins and the
    // chart's, its title and a legend beside it.
    QRectF content = QRectF(QPointF(), m_chart->size()).marginsRemoved(m_chart->margins());
    if (const QGraphicsLayout *chartLayout = m_chart->layout()) {
        qreal left = 0;
        qreal top = 0;
        qreal right = 0;
        qreal bottom = 0;
        chartLayout->getContentsMargins(&left, &top, &right, &bottom);
        content.adjust(left, top, -right, -bottom);
    }
    if (!m_chart->title().isEmpty())
        content.setTop(content.top() + QFontMetricsF(m_chart->titleFont()).height());
    if (QLegend *legend = m_chart->legend(); legend && legend->isVisible()) {
        const QSizeF size = legend->size();
        if (legend->alignment() & Qt::AlignTop)
            content.setTop(content.top() + size.height());
        else if (legend->alignment() & Qt::AlignBottom)
            content.setBottom(content.bottom() - size.height());
        else if (legend->alignment() & Qt::AlignLeft)
            content.setLeft(content.left() + size.width());
        else if (legend->alignment() & Qt::AlignRight)
            content.setRight(content.right() - size.width());
    }
    LabelRoom room;
    const QRectF plot = m_chart->plotArea();
    room.along = alongWidth ? plot.width() : plot.height();
    // The length the library shares among the labels: the width of that for a horizontal
    // axis, for a vertical one the chart's height down to its bottom; a little less, for
    // what the estimate leaves out.
    room.axisLength = (alongWidth ? content.width() : content.bottom()) - 2;
    // The room across the axis: its share of that, less the axis's own title.
    room.across = AxisShare * (alongWidth ? content.height() : content.width()) - LabelPadding;
    if (axis->isTitleVisible() && !axis->titleText().isEmpty())
        room.across -= QFontMetricsF(axis->titleFont()).height() + 2 * LabelPadding;
    return room;
}

void ChartView::fitLabels()
{
    fitCategoryLabels();
    fitDateLabels();
}

void ChartView::fitCategoryLabels()
{
    if (!m_labelAxis || !m_labelAxis->labelsVisible() || m_labelTexts.isEmpty() ||
        m_chart->plotArea().isEmpty()) {
        return;
    }
    const LabelRoom room = labelRoom(m_labelAxis);
    const CategoryLabelLayout layout = chooseCategoryLabelLayout(
        m_labelSizes, m_labelAxis->orientation() == Qt::Horizontal,
        m_node->settings().xAxis.labelAngle, room.along, room.axisLength, room.across);
    if (layout == m_labelLayout && m_labelAxis->count() > 0)
        return;
    m_labelLayout = layout;
    const QStringList old = m_labelAxis->categoriesLabels();
    for (const QString &label : old)
        m_labelAxis->remove(label);
    for (int i = 0; i < m_labelTexts.size(); i += layout.step)
        m_labelAxis->append(m_labelTexts.at(i), i);
    m_labelAxis->setLabelsAngle(layout.angle);
}

void ChartView::fitDateLabels()
{
    // The dates along the X axis: turned upright where they do not fit level, with fewer
    // ticks where not even that does. An angle the user chose is left alone.
    auto *dates = qobject_cast<QDateTimeAxis *>(xAxis());
    if (!dates || !dates->labelsVisible() || dates->orientation() != Qt::Horizontal ||
        m_node->settings().xAxis.labelAngle % 360 != 0 || m_chart->plotArea().isEmpty()) {
        return;
    }
    if (m_dateTicks < 2)
        m_dateTicks = dates->tickCount();
    const int ticks = m_dateTicks;
    const qint64 min = dates->min().toMSecsSinceEpoch();
    const qint64 max = dates->max().toMSecsSinceEpoch();
    if (ticks < 2 || max <= min)
        return;
    // The labels as the library writes them at its ticks.
    const QLocale locale = m_chart->localizeNumbers() ? m_chart->locale() : QLocale::c();
    QList<QSizeF> sizes;
    QGraphicsTextItem measure;
    measure.document()->setDocumentMargin(0.5);
    measure.setFont(dates->labelsFont());
    for (int i = 0; i < ticks; ++i) {
        const qint64 value = min + qint64(double(i) * double(max - min) / (ticks - 1));
        sizes << labelSize(measure,
                           locale.toString(QDateTime::fromMSecsSinceEpoch(value), dates->format()));
    }
    // Ticks stand at the ends of the plot: `ticks` labels share what `ticks - 1` gaps span.
    LabelRoom room = labelRoom(dates);
    room.along = room.along * ticks / (ticks - 1);
    const CategoryLabelLayout layout =
        chooseCategoryLabelLayout(sizes, true, 0, room.along, room.axisLength, room.across);
    const int shown = layout.step > 1 ? qMax(2, (ticks - 1) / layout.step + 1) : ticks;
    if (dates->labelsAngle() != layout.angle)
        dates->setLabelsAngle(layout.angle);
    if (dates->tickCount() != shown)
        dates->setTickCount(shown);
}

void ChartView::settleLayout()
{
    // A label laid out anew changes the axis's size, and the plot's with it, by posted
    // events: a chart painted at once (into a file) takes them first.
    for (int round = 0; round < 4; ++round) {
        const QRectF plot = m_chart->plotArea();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (QGraphicsLayout *layout = m_chart->layout())
            layout->activate();
        if (m_chart->plotArea() == plot)
            break;
    }
}
