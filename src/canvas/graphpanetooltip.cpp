/*
 * Chooses the tip text by walking the items under the mouse from the topmost down and stopping at
 * the first graph item or connect marker. The item and its text are kept between calls, so show()
 * reuses them until another item decides the tip or hide() forgets them. The view supplies both
 * the hit test and the area in which the tip stays open.
 */
#include "canvas/graphpanetooltip.h"

#include "graph/node.h"
#include "graph/overlayitems.h"

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QObject>
#include <QToolTip>

GraphPaneToolTip::GraphPaneToolTip(QGraphicsView *view) : m_view(view) {}

GraphPaneToolTip::~GraphPaneToolTip()
{
    m_view = nullptr;
    m_currentItem = nullptr;
}

void GraphPaneToolTip::show(const QPoint &pos, const QPoint &globalPos, bool detailed)
{
    if (!m_view)
        return;
    bool decided = false;
    const QList<QGraphicsItem *> under = m_view->items(pos);
    for (QGraphicsItem *item : under) {
        // The text built for this item is reused as it stands. An item lying above it would have
        // come earlier in the list and ended the loop first.
        if (item == m_currentItem) {
            decided = true;
            break;
        }
        if (QGraphicsObject *object = item->toGraphicsObject()) {
            if (auto *node = dynamic_cast<Node *>(object)) {
                m_text = node->toolTipHtml(detailed);
                if (!m_text.isEmpty() && node->isDataItem() && node->status() == StatusDone)
                    m_text += QObject::tr("<br>Press the '%1' key to preview the data.")
                                  .arg(QLatin1Char('#'));
                m_currentItem = item;
                decided = true;
                break;
            }
        }
        if (dynamic_cast<ConnectFromNodeOverlayItem *>(item)) {
            m_text = QObject::tr("Click to connect from this item to an existing transform or "
                                 "output item.");
            m_currentItem = item;
            decided = true;
            break;
        }
        if (dynamic_cast<ConnectToNodeOverlayItem *>(item)) {
            m_text = QObject::tr("Click to connect to this item.");
            m_currentItem = item;
            decided = true;
            break;
        }
    }
    // A graph item with an empty summary still becomes the current item, but it closes the tip.
    if (decided && m_currentItem && !m_text.isEmpty()) {
        // The tip closes when the mouse leaves the item (in viewport coordinates).
        const QRect around =
            m_view->mapFromScene(m_currentItem->sceneBoundingRect()).boundingRect();
        QToolTip::showText(globalPos, m_text, m_view->viewport(), around);
    } else {
        QToolTip::hideText();
    }
}

void GraphPaneToolTip::hide()
{
    m_currentItem = nullptr;
    m_text.clear();
}
