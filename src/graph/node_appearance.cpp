// How an item looks: its box, borders, areas, badges, markers and timing bar.

#include "graph/node.h"

#include "app/application.h"
#include "app/colors.h"
#include "app/settings.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/memorylimit.h"
#include "graph/overlayitems.h"
#include "graph/runstate.h"
#include "graph/undohooks.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

// --- Appearance ---------------------------------------------------------------------------

int Node::gradientEffect() const
{
    GraphScene *s = graphScene();
    return s ? s->gradientEffect() : applicationColors()->gradientEffect();
}

// Gives a point in item coordinates at mid-height plus dy. A positive lead moves it out of the box
// on either side: with lead 10 on the 180 by 90 box, outgoing gives (190, 45) and incoming (-10,
// 45). For another side value x stays 0 and lead is ignored.
QPointF Node::connectionPoint(int side, double dy, double lead) const
{
    const QRectF r = boundingRect();
    double x = 0.0;
    if (side == ConnectionOutgoing)
        x = r.width() + lead;
    else if (side == ConnectionIncoming)
        x = -lead;
    return QPointF(x, r.height() / 2 + dy);
}

// The widest of the four border widths. contentRect() insets by it whether or not the item is
// selected, so the text keeps its place when a selection thickens the border.
double Node::selectedBorderWidth() const
{
    return 6;
}

double Node::borderWidth() const
{
    return 2;
}

double Node::hoverBorderWidth() const
{
    return 4;
}

double Node::highlightBorderWidth() const
{
    return 3;
}

int Node::boxStyle() const
{
    return 0;
}

void Node::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
}

// The origin is the box's top left corner, and the other rectangles and marker positions here are
// worked out from this one. connectionPoint() uses only width and height, so it relies on the
// origin staying at (0, 0).
QRectF Node::boundingRect() const
{
    return QRectF(0, 0, 180, 90);
}

// A square at the left edge, centred vertically. On the 180 by 90 box d is 16.2, which puts it at
// (4.86, 36.9).
QRectF Node::statusIconRect() const
{
    const QRectF b = boundingRect();
    const double d = 0.09 * b.width();
    return QRectF(b.x() + 0.3 * d, b.y() + (b.height() - d) / 2, d, d);
}

// The icon's width is taken off on both sides, not just the left, so centred text stays centred in
// the whole box. For 180 by 90 this leaves 135.6 by 78 at (22.2, 6).
QRectF Node::contentRect() const
{
    const double s = selectedBorderWidth();
    const double icon = statusIconRect().width();
    return boundingRect().adjusted(s + icon, s, -s - icon, -s);
}

// The content height is shared out as 60% title, 20% comment and 20% lower part. Without a
// comment, lowerRect() takes the comment's share too, so these fractions must be changed together.
QRectF Node::titleRect() const
{
    QRectF c = contentRect();
    c.setHeight(c.height() * 0.6);
    return c;
}

QRectF Node::subtitleRect() const
{
    const QRectF c = contentRect();
    return QRectF(c.x(), c.y() + c.height() * 0.6, c.width(), c.height() * 0.2);
}

QRectF Node::lowerRect(bool commentShown) const
{
    const QRectF c = contentRect();
    const double top = commentShown ? 0.8 : 0.6;
    return QRectF(c.x(), c.y() + c.height() * top, c.width(), c.height() * (1.0 - top));
}

QRectF Node::progressBarRect(bool commentShown) const
{
    const QRectF l = lowerRect(commentShown);
    return QRectF(l.x() + l.width() * 0.1, l.y() + l.height() * 0.4, l.width() * 0.8,
                  l.height() * 0.2);
}

// Positions 0 and 2 are the upper and lower half badges, pushed 10% of s apart from the middle.
// Position 1 is a half badge centred at mid-height, which overlaps both of them. On the 90 high
// box they span 27.72 to 42.12, 47.88 to 62.28 and 37.8 to 52.2. Any other value gives the
// full-height badge.
QRectF Node::badgeRect(int position) const
{
    const QRectF b = boundingRect();
    const double a = 0.08 * b.width();
    const double s = 2 * a;
    const QRectF base(b.x() + b.width() - 0.33 * a - a, b.y() + (b.height() - s) / 2, a, s);
    switch (position) {
    case 0:
        return QRectF(base.x(), base.y() - 0.1 * s, a, s / 2);
    case 1:
        return QRectF(base.x(), base.y() + s / 4, a, s / 2);
    case 2:
        return QRectF(base.x(), base.y() + s / 2 + 0.1 * s, a, s / 2);
    default:
        return base;
    }
}

namespace
{

int nearest(double x)
{
    return int(std::lround(x));
}

// The application's interface font; the widget default without an application object.
QFont itemFont()
{
    if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
        return app->defaultFont();
    return QGuiApplication::font();
}

} // namespace

// Lightens the upper half and darkens the lower one by shifting only the HSV value. With effect 5
// and a value of 200, the shifts are +100, +40, -10 and -40, so the stops get 255 (clamped from
// 300), 240, 190 and 160. The result is opaque, whatever the alpha of c.
QLinearGradient Node::boxGradient(const QColor &c, int effect, const QRectF &box)
{
    QLinearGradient gradient(QPointF(box.center().x(), box.top()),
                             QPointF(box.center().x(), box.bottom()));
    const double f = effect / 5.0;
    const int v = c.value();
    const int up1 = std::min(nearest(v * f * 0.5), nearest(f * 100));
    const int up2 = nearest(up1 * f * 0.4);
    const int down1 = std::min(nearest(v * f * 0.2), nearest(f * 40));
    const int down2 = nearest(down1 * f * 0.25);
    const auto shade = [&c](int value) {
        return QColor::fromHsv(c.hsvHue(), c.hsvSaturation(), std::clamp(value, 0, 255), 255);
    };
    gradient.setColorAt(0, shade(v + up1));
    // This stop and the next lie almost on top of each other, which makes a sharp edge across the
    // middle instead of a smooth blend.
    gradient.setColorAt(0.4999, shade(v + up2));
    gradient.setColorAt(0.5, shade(v - down2));
    gradient.setColorAt(1, shade(v - down1));
    return gradient;
}

QStringList Node::titleLines(const QString &label)
{
    const int split = label.indexOf(QLatin1Char('['));
    // Covers both a missing bracket (-1) and one at the very start (0), which would otherwise
    // leave an empty first line. "Sales[2]" becomes "Sales" and "[2]".
    if (split <= 0)
        return {label};
    return {label.left(split), label.mid(split)};
}

void Node::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    GraphScene *s = graphScene();
    Colors *colours = s ? s->colors() : applicationColors();

    // Shadow: the scheme's shadow colour, none when the scheme has none. The effect repaints
    // on a change only, so setting it here does not loop.
    if (m_shadowEffect) {
        QColor shadow = s ? s->themeColor(RoleShadow, true) : colours->color(RoleShadow);
        if (shadow.isValid()) {
            // The alpha has to be set before the comparison below, because QColor compares alpha
            // too. Otherwise the colours would differ at every paint and the effect would be set
            // again each time.
            shadow.setAlpha(180);
            if (m_shadowEffect->color() != shadow)
                m_shadowEffect->setColor(shadow);
            if (!m_shadowEffect->isEnabled())
                m_shadowEffect->setEnabled(true);
        } else if (m_shadowEffect->isEnabled()) {
            m_shadowEffect->setEnabled(false);
        }
    }

    QPen pen = painter->pen();
    pen.setJoinStyle(Qt::MiterJoin);
    // Selection wins over highlighting, and highlighting over hovering, so a highlighted item
    // under the mouse gets width 3, not 4.
    if (isSelected()) {
        pen.setColor(s ? s->selectionColor() : colours->color(RoleSelection));
        pen.setWidthF(selectedBorderWidth());
    } else {
        pen.setColor(borderColor(true));
        if (m_highlighted)
            pen.setWidthF(highlightBorderWidth());
        else if (m_hovered)
            pen.setWidthF(hoverBorderWidth());
        else
            pen.setWidthF(borderWidth());
    }
    // A pen is centred on the outline it draws, so the box shrinks by half the pen width to keep
    // the border inside boundingRect(). Selected, the 180 by 90 box becomes 174 by 84.
    const double half = pen.widthF() / 2;
    const QRectF box = boundingRect().adjusted(half, half, -half, -half);

    const bool active = status() != StatusToDo;
    const QColor fill = boxColor(active);
    const int effect = std::clamp(gradientEffect(), 0, Colors::maxGradientEffect());
    if (effect == 0)
        painter->setBrush(fill);
    else
        painter->setBrush(boxGradient(fill, effect, box));
    painter->setPen(pen);
    const int style = boxStyle();
    const double radius = style == 0 ? box.width() / 6 : box.width() / 24;
    if (style == 0 || style == 1)
        painter->drawRoundedRect(box, radius, radius, Qt::AbsoluteSize);

    // A translucent layer of the selection colour goes over the finished box, twice as strong on
    // light fills as on dark ones. An item that is both selected and highlighted gets the selected
    // strength.
    if (m_highlighted || isSelected()) {
        QColor tint = s ? s->selectionColor() : colours->color(RoleSelection);
        const bool light = isLightColor(fill);
        if (isSelected())
            tint.setAlpha(light ? 128 : 64);
        else
            tint.setAlpha(light ? 64 : 32);
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        if (style == 0 || style == 1)
            painter->drawRoundedRect(box, radius, radius, Qt::AbsoluteSize);
        painter->restore();
    }

    QPen textPen = pen;
    textPen.setColor(textColor(active));
    painter->setPen(textPen);

    // Title: shrunk to fit (to half at most), split before the first "[", then elided.
    const QRectF title = titleRect();
    QFont font = itemFont();
    font.setFamily(QStringLiteral("Verdana"));
    font.setWeight(50);
    font.setUnderline(false);
    font.setStyle(QFont::StyleNormal);
    // The smaller of two limits: an unselected box 88 high allows 29 pixels and the title's 46.8
    // allows 23, so 23 is used. A label twice as wide as the title asks for a factor of 0.475, is
    // held at 0.5 and ends at 11 pixels. The width measured is that of the whole label, before it
    // is split.
    int pixels = std::min(int(box.height() / 3), int(title.height() * 0.5));
    font.setPixelSize(std::max(1, pixels));
    const QString text = label();
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    if (textWidth > title.width() && textWidth > 0) {
        pixels = int(pixels * std::max(0.5, 0.95 * title.width() / textWidth));
        font.setPixelSize(std::max(1, pixels));
    }
    painter->setFont(font);
    QStringList lines = titleLines(text);
    const QFontMetrics metrics(font);
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, int(title.width()));
    painter->drawText(title, Qt::AlignCenter, lines.join(QLatin1Char('\n')));

    // Comment line, or a star when comments are hidden.
    bool commentShown = false;
    // The trimmed copy only decides whether there is anything to show; the line drawn is made from
    // the untrimmed comment, with its line breaks flattened so that it can be elided as one line.
    const QString note = comment().trimmed();
    if (!note.isEmpty()) {
        Settings *store = settings();
        if (!store || store->showComments()) {
            const QRectF sub = subtitleRect();
            font.setPixelSize(std::max(1, int(sub.height() / 1.5)));
            painter->setFont(font);
            QString line = comment();
            line.remove(QLatin1Char('\r'));
            line.replace(QLatin1Char('\n'), QLatin1Char(' '));
            painter->drawText(
                sub, Qt::AlignCenter,
                QFontMetrics(font).elidedText(line, Qt::ElideRight, int(sub.width())));
            commentShown = true;
        } else {
            const QRectF b = boundingRect();
            // The painter still holds the title font in this branch, so the star and its distance
            // from the top right corner follow the title's size.
            const double a = QFontMetricsF(painter->font()).horizontalAdvance(QLatin1Char('*'));
            painter->drawText(QPointF(b.x() + b.width() - 2 * a, b.y() + 2 * a),
                              QStringLiteral("*"));
        }
    }

    const int state = status();
    if (state == StatusProcessing) {
        const QRectF r = progressBarRect(commentShown);
        QPen barPen(QColor(Qt::lightGray), 0, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin);
        painter->setPen(barPen);
        painter->setBrush(QColor(Qt::lightGray));
        painter->drawRect(r);
        QRectF done = r;
        // Clamped so that a progress value outside 0 to 1 cannot draw past the grey track. At 0.25
        // the green part is 27.12 of 108.48 wide.
        done.setWidth(r.width() * std::clamp(m_progress, 0.0, 1.0));
        painter->fillRect(done, QColor(Qt::green));
    } else if (state == StatusDone || state == StatusError) {
        const QRectF r = lowerRect(commentShown);
        // The two divisors make up for the two heights of lowerRect(): 15.6 / 1.25 and 31.2 / 2.5
        // both give 12 pixels, so the text starts at the same size with or without a comment.
        int size = commentShown ? int(r.height() / 1.25) : int(r.height() / 2.5);
        const QString sizeLine = boxSizeText();
        font.setPixelSize(std::max(1, size));
        // Shrinks by a fifth, rounded down, until the line fits: 12, 9, 7, 5 and so on. The check
        // inside ends the loop at 1 pixel, where the next step would be 0, and text still too wide
        // is then drawn as it is.
        while (QFontMetricsF(font).horizontalAdvance(sizeLine) > r.width()) {
            const int smaller = int(size * 0.8);
            if (smaller >= size || smaller < 1)
                break;
            size = smaller;
            font.setPixelSize(size);
        }
        painter->setFont(font);
        painter->drawText(r, Qt::AlignCenter, sizeLine);
    }

    statusIconPainter(painter, statusIconRect(), statusIcon());
    painter->restore();
}

// Works in two passes over the icon: the first picks the disc colour, the second draws the white
// glyph on top. An icon unknown to the first pass draws nothing, so a new one needs a case in
// both.
void statusIconPainter(QPainter *painter, const QRectF &rect, int icon)
{
    if (!painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QColor disc;
    switch (icon) {
    case StatusIconEmpty:
        disc = QColor(Qt::gray);
        break;
    case StatusIconProcessing:
        disc = QColor(Qt::lightGray);
        break;
    case StatusIconUpToDate:
        disc = QColor(0x00, 0xAA, 0x00);
        break;
    case StatusIconWarnings:
        disc = QColor(0xFD, 0x9A, 0x00);
        break;
    case StatusIconError:
        disc = QColor(0xAA, 0x00, 0x00);
        break;
    case StatusIconNeedsUpdate:
        disc = QColor(Qt::lightGray);
        break;
    default:
        // This early exit must undo the save() above, or the caller's painter state stack would be
        // left unbalanced.
        painter->restore();
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(disc);
    painter->drawEllipse(rect);

    // The glyph lives in the middle half of the disc: a 16.2 wide icon leaves an 8.1 square and a
    // pen 1.8 wide.
    const double c = rect.width() / 4;
    const QRectF in = rect.adjusted(c, c, -c, -c);
    const double ix = in.x(), iy = in.y(), iw = in.width(), ih = in.height();
    QPen glyph(Qt::white, rect.height() / 9, Qt::SolidLine);
    painter->setPen(glyph);
    painter->setBrush(Qt::NoBrush);
    // Closes the exclamation and question marks. The ellipse is 1 by 1, but the glyph pen outlines
    // it, so the visible dot grows with the icon.
    const auto dot = [&]() {
        painter->setBrush(Qt::white);
        painter->drawEllipse(QRectF(ix + iw / 2 - 0.5, iy + ih - 0.5, 1, 1));
    };
    switch (icon) {
    case StatusIconEmpty:
        painter->drawEllipse(in);
        painter->drawLine(QPointF(ix, iy + ih), QPointF(ix + iw, iy));
        break;
    case StatusIconProcessing:
        painter->drawLine(QPointF(ix, iy), QPointF(ix + iw, iy));
        painter->drawLine(QPointF(ix + iw, iy), QPointF(ix, iy + ih));
        painter->drawLine(QPointF(ix, iy + ih), QPointF(ix + iw, iy + ih));
        painter->drawLine(QPointF(ix + iw, iy + ih), QPointF(ix, iy));
        break;
    case StatusIconUpToDate:
        painter->drawLine(QPointF(ix, iy + ih - 0.33 * ih), QPointF(ix + 0.33 * iw, iy + ih));
        painter->drawLine(QPointF(ix + 0.33 * iw, iy + ih), QPointF(ix + iw, iy));
        break;
    case StatusIconWarnings:
        painter->drawLine(QPointF(ix + iw / 2, iy), QPointF(ix + iw / 2, iy + ih / 2));
        dot();
        break;
    case StatusIconError: {
        const QRectF x = in.adjusted(0.1 * iw, 0.1 * iw, -0.1 * iw, -0.1 * iw);
        painter->drawLine(x.topLeft(), x.bottomRight());
        painter->drawLine(x.bottomLeft(), x.topRight());
        break;
    }
    case StatusIconNeedsUpdate: {
        const double q = ih / 2;
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // arc thus starts at -90 degrees, the bottom, and sweeps 230 degrees over the right and
        // the top to the upper left. Its bottom is where the stem drawn next begins, which gives a
        // question mark.
        painter->drawArc(QRectF(ix + iw / 2 - q / 2, iy, q, q), -1440, 3680);
        painter->drawLine(QPointF(ix + iw / 2, iy + ih / 2), QPointF(ix + iw / 2, iy + 0.66 * ih));
        dot();
        break;
    }
    default:
        break;
    }
    painter->restore();
}

QPixmap nodeStatusPixmap(int icon, int size)
{
    QPixmap pixmap(std::max(1, size), std::max(1, size));
    // A new QPixmap has undefined contents, so it is made transparent first. An unknown icon then
    // yields a fully transparent pixmap.
    pixmap.fill(QColor(0, 0, 0, 0));
    QPainter painter(&pixmap);
    statusIconPainter(&painter, QRectF(0, 0, pixmap.width(), pixmap.height()), icon);
    return pixmap;
}

// --- Markers and timing bar ---------------------------------------------------------------

void Node::showTimingBar(double fraction)
{
    // The bar is created on first use and kept for later calls, which only change its fraction.
    // hideTimingBar() deletes it and clears the pointer, so the next call here makes a new one.
    if (!m_timingBar)
        m_timingBar = new TimingBar(this);
    m_timingBar->setFraction(fraction);
    m_timingBar->update();
}

void Node::hideTimingBar()
{
    if (m_timingBar) {
        delete m_timingBar;
        m_timingBar = nullptr;
        update();
    }
}

void Node::showConnectToMarker()
{
    // An existing marker is kept, so repeated calls do not stack markers. The new one is placed at
    // (-20, 25) on the 180 by 90 box, straddling the left edge where incoming connections end.
    if (m_connectToMarker)
        return;
    m_connectToMarker = new ConnectToNodeOverlayItem(this);
    const QRectF b = boundingRect();
    m_connectToMarker->setPos(b.x() - 20, b.y() + b.height() / 2 - 20);
    m_connectToMarker->setVisible(true);
}

void Node::hideConnectFromMarker()
{
    if (m_connectFromMarker) {
        delete m_connectFromMarker;
        m_connectFromMarker = nullptr;
        update();
    }
}

void Node::hideConnectToMarker()
{
    if (m_connectToMarker) {
        delete m_connectToMarker;
        m_connectToMarker = nullptr;
        update();
    }
}

void Node::onUpdateConnectionGuide()
{
    GraphScene *s = graphScene();
    // No marker appears while a connection is being drawn, when one is already shown, or when
    // canStartConnection() refuses: all outputs taken, no scene, or no item to connect to. The
    // position below mirrors the other marker on the right edge, at (160, 25).
    if ((s && s->isConnecting()) || !canStartConnection() || m_connectFromMarker)
        return;
    m_connectFromMarker = new ConnectFromNodeOverlayItem(this);
    const QRectF b = boundingRect();
    m_connectFromMarker->setPos(b.x() + b.width() - 20, b.y() + b.height() / 2 - 20);
    m_connectFromMarker->setVisible(true);
}
