#pragma once

#include <QGraphicsView>

class QGraphicsScene;

// The canvas view: shows the current scene and zooms it. A plain view for now; item
// editing by mouse, the magnifier and the canvas context menu are added with the canvas
// commands.
class GraphPane : public QGraphicsView
{
    Q_OBJECT

public:
    // Zoom limits: zooming in stops at a scale of 3.0, zooming out at 0.1.
    static constexpr double MaxScale = 3.0;
    static constexpr double MinScale = 0.1;

    explicit GraphPane(QGraphicsScene *scene, QWidget *parent = nullptr);

    // Whether the view fits every item automatically after changes.
    bool autoFit() const { return m_autoFit; }
    void setAutoFit(bool on);
    double scale() const;
    bool canZoomIn() const { return scale() < MaxScale; }
    bool canZoomOut() const { return scale() > MinScale; }
    // Multiplies the scale by `factor`, kept within the limits; switches automatic fitting off.
    void zoomBy(double factor);

signals:
    void zoomButtonClicked();
    void typedCharInNote(QChar character);
    // The scale changed (zoom, fit).
    void zoomChanged();

public slots:
    // Fits every item and switches automatic fitting on.
    void onZoomToFit();
    // Fits the view again when automatic fitting is on.
    void onNodesAdded();
    void onNodesDeleted();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitItems();

    bool m_autoFit = true;
};
