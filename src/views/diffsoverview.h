#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

class DataTableView;

// The narrow strip beside a compared table: where the rows with differences lie, scaled to
// the strip's height, and a frame around the rows the view shows; a click or a drag scrolls
// the view to the corresponding row.
class DiffsOverview : public QLabel
{
    Q_OBJECT

public:
    explicit DiffsOverview(QWidget *parent);

    void setView(DataTableView *view);
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    // Rebuilds the cached picture of the difference runs.
    void updatePixmap();
    const QPixmap &pixmap() const { return m_pixmap; }
    // Scrolls the view to the row at the vertical position (widget pixels).
    void scrollToY(int y);
    // The rectangle (in widget pixels) of the visible window over the rows; null without a
    // view or rows.
    QRect visibleWindow() const;

public slots:
    void onViewScrolled();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int modelRows() const;

    QColor m_color;
    QPointer<DataTableView> m_view;
    QPixmap m_pixmap;
    bool m_light = true;
};
