/*
 * Draws a free-standing note and answers the questions the graph asks of each node with fixed
 * replies, so that a note counts as done and takes no part in a run. Painting ties the class
 * together: the outline comes from the arrow, the text from the trimmed and shortened comment, and
 * the font size from a fit that is measured once and then cached. Changing the comment or the
 * arrow must therefore drop that cached size before the next paint, while a colour change may keep
 * it.
 */
#include "graph/notenode.h"

#include "app/application.h"
#include "app/colors.h"
#include "app/globals.h"
#include "data/enumerationsui.h"
#include "data/textutils.h"
#include "graph/graphscene.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPalette>

namespace
{

// Asks the scene's theme first and falls back to the application colours for a note that is in no
// scene. The scene is asked for the active shade whatever the caller's own flag was.
QColor noteRoleColor(const NoteNode *note, int role)
{
    if (GraphScene *s = note->graphScene())
        return s->themeColor(role, true);
    return applicationColors()->color(role);
}

// Used both for measuring and for drawing, because a size fitted with one font would not hold for
// another. Callers set the pixel size themselves.
QFont noteFont()
{
    QFont font = application() ? application()->defaultFont() : QApplication::font();
    font.setFamily(QStringLiteral("Verdana"));
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    return font;
}

} // namespace

NoteNode::NoteNode(int id, const QString &comment, int arrow, QColor color)
    : Node(id, comment, QString()), m_arrow(arrow), m_color(color)
{
    m_status = StatusDone;
}

NoteNode::NoteNode() : NoteNode(-1, QString(), ArrowNone, noteColors().first().second) {}

NoteNode::~NoteNode() = default;

// The first entry is also the colour the default constructor gives a new note, so reordering the
// list changes that default.
QList<QPair<QString, QColor>> NoteNode::noteColors()
{
    return {{QStringLiteral("White"), QColor(0xFF, 0xFF, 0xFF)},
            {QStringLiteral("Yellow"), QColor(0xFF, 0xFF, 0xB3)},
            {QStringLiteral("Mauve"), QColor(0xBE, 0xBA, 0xDA)},
            {QStringLiteral("Red"), QColor(0xFB, 0x80, 0x72)},
            {QStringLiteral("Orange"), QColor(0xFD, 0xB4, 0x62)},
            {QStringLiteral("Magenta"), QColor(0xBC, 0x80, 0xBD)},
            {QStringLiteral("Cyan"), QColor(0x75, 0xC6, 0xFF)},
            {QStringLiteral("Turquoise"), QColor(0x71, 0xF5, 0xB7)},
            {QStringLiteral("Gray"), QColor(0xD9, 0xD9, 0xD9)},
            {QStringLiteral("Dark Red"), QColor(0xD5, 0x00, 0x00)},
            {QStringLiteral("Dark Magenta"), QColor(0x8E, 0x24, 0xAA)},
            {QStringLiteral("Dark Cyan"), QColor(0x32, 0x88, 0xC1)},
            {QStringLiteral("Dark Turquoise"), QColor(0x25, 0xBD, 0xA8)},
            {QStringLiteral("Dark Gray"), QColor(0x61, 0x61, 0x61)},
            {QStringLiteral("Black"), QColor(Qt::black)}};
}

// The arrow decides how many characters are drawn, so the fitted size has to be measured again.
void NoteNode::setArrow(int arrow)
{
    m_arrow = arrow;
    dropTextSize();
    update();
}

void NoteNode::setColor(const QColor &color)
{
    m_color = color;
    update();
}

// The copy keeps the id. The position is set separately because the constructor does not take it,
// and the fitted size is left behind, so the copy measures its own text.
Node *NoteNode::clone()
{
    auto *copy = new NoteNode(id(), comment(), m_arrow, m_color);
    copy->setPos(pos());
    return copy;
}

QString NoteNode::toolTipHtml(bool wide)
{
    // The order matters: shortening first cannot cut an HTML entity in half, and the line breaks
    // go in after escaping so that their tags survive.
    return elideText(comment(), wide ? 512 : 256)
        .toHtmlEscaped()
        .replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

void NoteNode::setComment(const QString &comment)
{
    dropTextSize();
    Node::setComment(comment);
    update();
}

QString NoteNode::label() const
{
    return QStringLiteral("Note");
}

QColor NoteNode::borderColor(bool) const
{
    return noteRoleColor(this, RoleNoteBorder);
}

QColor NoteNode::boxColor(bool active) const
{
    return active ? m_color : lightenColor(m_color);
}

QColor NoteNode::textColor(bool) const
{
    return noteRoleColor(this, RoleNoteText);
}

int NoteNode::status() const
{
    return StatusDone;
}

bool NoteNode::isReadyToProcess() const
{
    return false;
}

int NoteNode::boxStyle() const
{
    return 0;
}

// Ignores both flags: a note computes nothing and hands nothing on.
void NoteNode::process(bool, bool) {}

// Adds the arrow and colour to the base values, so a change in either one changes the list.
QVariantList NoteNode::stateValues() const
{
    QVariantList values = Node::stateValues();
    values << m_arrow << m_color;
    return values;
}

int NoteNode::statusIcon() const
{
    // No status icon has this value, so notes are counted under none.
    return 6;
}

QString NoteNode::description() const
{
    return QStringLiteral("Add a useful comment.");
}

QString NoteNode::helpTopic() const
{
    return QStringLiteral("Comments");
}

bool NoteNode::isProcessingItem() const
{
    return false;
}

QList<PropertyRow> NoteNode::typeRows(bool, bool)
{
    return {};
}

QList<PropertyRow> NoteNode::propertyRows(bool)
{
    return {};
}

QString NoteNode::statusText() const
{
    return QString();
}

QPolygonF NoteNode::shapePolygon(const QRectF &rect) const
{
    QRectF r = rect;
    // The range test relies on the four arrow values lying together between ArrowUp and ArrowLeft;
    // the default case below then stands for ArrowLeft.
    if (m_arrow < ArrowUp || m_arrow > ArrowLeft)
        return QPolygonF(r);
    // The body gives up a sixth of the height, in whole units, on the arrow's side and the tip
    // takes it back, so the shape stays within the rectangle. With top 0, height 60 and ArrowUp, d
    // is 10, the body starts at 10 and the tip lies at 0.
    const int d = int(r.height() / 6);
    switch (m_arrow) {
    case ArrowUp:
        r.setTop(r.top() + d);
        break;
    case ArrowRight:
        r.setWidth(r.width() - d);
        break;
    case ArrowDown:
        r.setHeight(r.height() - d);
        break;
    default:
        r.setLeft(r.left() + d);
        break;
    }
    QPolygonF polygon;
    // The corners run clockwise from the top left, and the tip is inserted between the two corners
    // of its side.
    polygon << r.topLeft();
    if (m_arrow == ArrowUp)
        polygon << QPointF(r.center().x(), r.top() - d);
    polygon << r.topRight();
    if (m_arrow == ArrowRight)
        polygon << QPointF(r.right() + d, r.center().y());
    polygon << r.bottomRight();
    if (m_arrow == ArrowDown)
        polygon << QPointF(r.center().x(), r.bottom() + d);
    polygon << r.bottomLeft();
    if (m_arrow == ArrowLeft)
        polygon << QPointF(r.left() - d, r.center().y());
    return polygon;
}

QString NoteNode::drawnText() const
{
    return elideText(comment().trimmed(), m_arrow >= ArrowUp && m_arrow <= ArrowLeft ? 100 : 128);
}

int NoteNode::fittedPixelSize(const QRectF &textRect)
{
    // The cache is a pointer, so a fitted size of 0 still counts as known. While it is set, the
    // rectangle passed in is not looked at.
    if (m_textPixelSize)
        return *m_textPixelSize;
    QFont font = noteFont();
    const QString text = drawnText();
    int size = int(textRect.height() / 2);
    const int flags = Qt::TextWordWrap | Qt::AlignCenter;
    // For a text height of 60 the sizes tried are 30, 25, 21, 17, 14, 11 and 9; if none fits, 7 is
    // taken without measuring. A height below 16 skips the loop altogether.
    while (size > 7) {
        font.setPixelSize(size);
        const QRectF needed = QFontMetricsF(font).boundingRect(textRect, flags, text);
        if (needed.width() <= textRect.width() && needed.height() <= textRect.height())
            break;
        size = int(size * 0.85);
    }
    m_textPixelSize = std::make_unique<int>(size);
    return size;
}

void NoteNode::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    const QColor shadow = noteRoleColor(this, RoleShadow);
    // An invalid theme colour switches the shadow off. Otherwise its alpha is replaced by 180.
    if (m_shadowEffect) {
        if (shadow.isValid()) {
            QColor c = shadow;
            c.setAlpha(180);
            m_shadowEffect->setColor(c);
            m_shadowEffect->setEnabled(true);
        } else {
            m_shadowEffect->setEnabled(false);
        }
    }

    QPen pen = painter->pen();
    pen.setJoinStyle(Qt::MiterJoin);
    GraphScene *s = graphScene();
    // Selection wins over highlighting, and highlighting over hovering, when several apply at
    // once.
    if (isSelected()) {
        pen.setColor(s ? s->selectionColor() : QApplication::palette().highlight().color());
        pen.setWidthF(selectedBorderWidth());
    } else {
        pen.setColor(borderColor(true));
        pen.setWidthF(isHighlighted() ? highlightBorderWidth()
                      : isHovered()   ? hoverBorderWidth()
                                      : borderWidth());
    }
    painter->setPen(pen);
    // A stroke is centred on its path, so moving the box edges in by half the pen width keeps the
    // border inside the bounding rectangle.
    const double half = pen.widthF() / 2;
    const QRectF r = boundingRect().adjusted(half, half, -half, -half);
    painter->setBrush(QBrush(boxColor(true)));
    const QPolygonF outline = shapePolygon(r);
    painter->drawPolygon(outline);
    if (isHighlighted() || isSelected()) {
        QColor overlay = s ? s->selectionColor() : QApplication::palette().highlight().color();
        // The tint is laid over the finished box, tip included, and is more opaque on light
        // colours than on dark ones.
        overlay.setAlpha(isLightColor(boxColor(true)) ? 128 : 64);
        painter->setPen(Qt::NoPen);
        painter->setBrush(overlay);
        painter->drawPolygon(outline);
    }

    const double inset = r.height() / 20;
    const QRectF textRect = r.adjusted(inset, inset, -inset, -inset);
    painter->setPen(textColor(true));
    QFont font = noteFont();
    // A very flat box can give a fitted size of 0, and Qt accepts only pixel sizes above 0.
    font.setPixelSize(std::max(1, fittedPixelSize(textRect)));
    painter->setFont(font);
    painter->drawText(textRect, Qt::TextWordWrap | Qt::AlignCenter, drawnText());
    painter->restore();
}
