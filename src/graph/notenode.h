#pragma once

// A note on the canvas: a coloured box with the comment text, optionally with an arrow on one
// side that points at another item. It takes no connections, is never processed and is
// always Up to date.

#include "graph/node.h"

#include <QColor>
#include <QList>
#include <QPair>

#include <memory>

class NoteNode : public Node
{
    Q_OBJECT

public:
    // A note read from a document; the arrow is a NoteArrowType (other values draw no tip).
    NoteNode(int id, const QString &comment, int arrow, QColor color);
    // A new note: next id, empty comment, no arrow, white.
    NoteNode();
    ~NoteNode() override;

    int type() const override { return NoteItemType; }

    // The colours offered for notes, in chooser order: display name and colour.
    static QList<QPair<QString, QColor>> noteColors();

    int arrow() const { return m_arrow; }
    // Also forgets the fitted text size.
    void setArrow(int arrow);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // The font pixel size the last paint fitted to the box; 0 while none is known.
    int textPixelSize() const { return m_textPixelSize ? *m_textPixelSize : 0; }
    // The box outline: a rectangle, or a polygon with the arrow's tip on its side.
    QPolygonF shapePolygon(const QRectF &rect) const;
    // The comment as drawn: trimmed, cut to 100 characters with an arrow, 128 without.
    QString drawnText() const;
    // The pixel size at which the text fits the rectangle (from half its height, shrinking
    // by 0.85 while above 7 and too big); computed once and kept until comment or arrow change.
    int fittedPixelSize(const QRectF &textRect);

    // --- Node -------------------------------------------------------------------------
    Node *clone() override;
    QString toolTipHtml(bool wide) override;
    void setComment(const QString &comment) override;
    QString label() const override;
    QColor borderColor(bool active) const override;
    QColor boxColor(bool active) const override;
    QColor textColor(bool active) const override;
    int status() const override;
    bool isReadyToProcess() const override;
    int boxStyle() const override;
    int maxInputs() const override { return 0; }
    int maxOutputs() const override { return 0; }
    void process(bool propagate, bool releaseUpstreamData) override;
    QVariantList stateValues() const override;
    int statusIcon() const override;
    QString description() const override;
    QString helpTopic() const override;
    bool isProcessingItem() const override;
    void resolvePendingOptions() override {}
    void remapSourceIds(const QMap<int, int> &) override {}
    void reconnectColumns() override {}
    QList<PropertyRow> typeRows(bool toolTip, bool wide) override;
    QList<PropertyRow> propertyRows(bool toolTip) override;
    QString statusText() const override;
    int noteArrowType() const override { return m_arrow; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void dropTextSize() { m_textPixelSize.reset(); }

    int m_arrow = 0;
    QColor m_color;
    std::unique_ptr<int> m_textPixelSize;
};
