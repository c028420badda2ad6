/*
 * Draws a narrow strip that maps all rows of the table onto its height, marks the changed rows and
 * frames the part the table currently shows. The marks are kept in a pixmap that is rebuilt when
 * the colour or size changes, while the frame is worked out at each paint, so scrolling the table
 * costs only a repaint. Clicking or dragging runs the mapping backwards and scrolls the table,
 * whose scroll bar signal then moves the frame.
 */
#include "views/diffsoverview.h"

#include "app/busycursor.h"
#include "views/datatablemodel.h"
#include "views/datatableview.h"
#include "widgets/widgetutils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace
{
int roundHalfAway(double value)
{
    // Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int(std::lround(value));
}
} // namespace

DiffsOverview::DiffsOverview(QWidget *parent) : QLabel(parent)
{
    setToolTip(tr("Difference overview. Click or drag to navigate."));
    setFixedWidth(30);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    // Read once, here; paintEvent later uses it to choose a black or a white frame.
    m_light = effectiveUiTheme() == 1;
    if (m_light) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
        setAutoFillBackground(true);
    }
}

void DiffsOverview::setView(DataTableView *view)
{
    m_view = view;
    if (view)
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &DiffsOverview::onViewScrolled);
}

void DiffsOverview::setColor(const QColor &color)
{
    m_color = color;
    // The colour is baked into the pixmap, so a repaint alone would still show the old one.
    updatePixmap();
    repaint();
}

int DiffsOverview::modelRows() const
{
    return m_view && m_view->dataTableModel() ? m_view->dataTableModel()->rowCount() : 0;
}

void DiffsOverview::updatePixmap()
{
    if (!m_view || !m_view->dataTableModel())
        return;
    BusyCursor busy;
    // The area inside the outline: one pixel less on the right and at the bottom. A strip
    // one pixel high has no area; it keeps a one-pixel picture.
    const int w = std::max(1, width() - 1);
    const int h = std::max(1, height() - 1);
    m_pixmap = QPixmap(w, h);
    // A new pixmap has undefined content, so it must be filled before the early return for a table
    // without rows.
    m_pixmap.fill(palette().color(QPalette::Window));
    const DataTableModel *model = m_view->dataTableModel();
    const int rows = model->rowCount();
    if (rows <= 0)
        return;
    // Pixels per row. At height 101 with 400 rows it is 0.25, so a run of rows 40 to 47 is drawn
    // at y 10, 2 pixels high. A single changed row would round to 0 and is raised to 1 pixel to
    // stay visible.
    const double scale = double(height() - 1) / rows;
    QPainter painter(&m_pixmap);
    painter.setPen(m_color);
    painter.setBrush(m_color);
    int first = -1;
    const auto drawRun = [&](int start, int length) {
        const int y = roundHalfAway(start * scale);
        const int runHeight = std::max(roundHalfAway(length * scale), 1);
        painter.fillRect(QRect(0, y, w, runHeight), m_color);
    };
    // Neighbouring changed rows are drawn as one run, so rounding and the one-pixel minimum apply
    // once per run, not once per row.
    for (int r = 0; r < rows; ++r) {
        const bool changed = model->rowHasChange(r);
        if (changed && first < 0) {
            first = r;
        } else if (!changed && first >= 0) {
            drawRun(first, r - first);
            first = -1;
        }
    }
    // A run that reaches the last row has no unchanged row after it to close it.
    if (first >= 0)
        drawRun(first, rows - first);
}

QRect DiffsOverview::visibleWindow() const
{
    const int rows = modelRows();
    if (!m_view || rows <= 0 || !m_view->viewport() || height() < 2)
        return QRect();
    const double scale = double(height() - 1) / rows;
    int first = m_view->indexAt(QPoint(0, 0)).row();
    if (first < 0)
        first = 0;
    // Below the last row there is no row at the bottom edge: the last row stands for it.
    int last = m_view->indexAt(QPoint(0, m_view->viewport()->height())).row();
    if (last < 0)
        last = rows - 1;
    const int n = std::max(last - first + 1, 1);
    const int y = roundHalfAway(first * scale);
    const int h = std::max(roundHalfAway(n * scale), 1);
    // This constructor includes the bottom right point, hence the -1 on y + h. At 0.25 pixels per
    // row, visible rows 100 to 139 give y 25 to 34.
    return QRect(QPoint(1, y), QPoint(width() - 1 - 2, y + h - 1));
}

void DiffsOverview::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (m_pixmap.isNull())
        updatePixmap();
    const QColor frame = m_light ? Qt::black : Qt::white;
    const QRect area(0, 0, width() - 1, height() - 1);
    QPainter painter(this);
    if (m_view && m_view->dataTableModel() && !m_pixmap.isNull() && height() > 1) {
        painter.drawPixmap(area, m_pixmap);
        const QRect window = visibleWindow();
        if (!window.isNull()) {
            QPen pen(frame, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(window);
        }
    }
    QPen outline(frame, 0);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen reaches one pixel past the rectangle's size, so the reduced
    // area puts the outline on the widget's last column and row. Drawn last, it stays on top of
    // the marks.
    painter.drawRect(area);
}

void DiffsOverview::scrollToY(int y)
{
    const int rows = modelRows();
    if (!m_view || rows <= 0 || height() < 2)
        return;
    // The inverse of the drawing scale: y 50 at height 101 with 400 rows gives row 200. A drag can
    // leave the strip, and results outside the rows are ignored.
    const int row = roundHalfAway(double(y) / (height() - 1) * rows);
    if (row < 0 || row >= rows)
        return;
    m_view->scrollTo(m_view->dataTableModel()->makeIndex(row, 0), QAbstractItemView::EnsureVisible);
}

void DiffsOverview::onViewScrolled()
{
    repaint();
}

void DiffsOverview::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updatePixmap();
    repaint();
}

void DiffsOverview::mousePressEvent(QMouseEvent *event)
{
    scrollToY(event->pos().y());
}

void DiffsOverview::mouseMoveEvent(QMouseEvent *event)
{
    // A move event reports no single button of its own, so the held buttons are tested.
    if (event->buttons() & Qt::LeftButton)
        scrollToY(event->pos().y());
}
