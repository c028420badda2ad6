#pragma once

// The canvas tool tip: an item's summary or a connect marker's instruction for the thing
// under the mouse. It remembers whose text is current, so that moving within one item does
// not rebuild the text.

#include <QPoint>
#include <QString>

class QGraphicsItem;
class QGraphicsView;

class GraphPaneToolTip
{
public:
    // `view` is not owned and must outlive this object.
    explicit GraphPaneToolTip(QGraphicsView *view);
    virtual ~GraphPaneToolTip();

    // Shows the tip of the topmost item or marker under the viewport position at the global
    // position (detailed: the wide summary); closes any tip over connections, guides and
    // empty canvas.
    void show(const QPoint &pos, const QPoint &globalPos, bool detailed);
    // Forgets the current item and text (does not close a tip on screen).
    void hide();

    QGraphicsItem *currentItem() const { return m_currentItem; }
    QString text() const { return m_text; }

private:
    QGraphicsView *m_view = nullptr;
    QGraphicsItem *m_currentItem = nullptr;
    QString m_text;
};
