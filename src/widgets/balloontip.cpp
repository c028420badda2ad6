#include "widgets/balloontip.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "widgets/widgetutils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <optional>

namespace
{
QPointer<BalloonTip> s_current;

// Outline measures in pixels: the arrow is 18 wide and 36 high, corners have radius 7.
constexpr int ArrowHeight = 36;
constexpr int ArrowOffset = 18;
constexpr int CornerSquare = 14;
constexpr int DefaultTimeout = 10000;
constexpr int CheckInterval = 250;

bool tipShown(const QString &key)
{
    Settings *store = settings();
    return store && OptionDefaults(*store).tipShown(key);
}

// Set while the user works in another program after having worked in this one. A balloon is
// a window above every other program's: one shown then (a delayed tip of a panel) would
// float over that program's windows, such as a second window of this program opened with
// New Window.
bool s_applicationLeft = false;

void watchApplicationState()
{
    static bool watching = false;
    if (watching || !qApp)
        return;
    watching = true;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp,
                     [](Qt::ApplicationState state) {
                         s_applicationLeft = state != Qt::ApplicationActive;
                         if (s_applicationLeft)
                             hideBalloonTip();
                     });
}
} // namespace

bool showTipOnce(QWidget *widget, QScrollArea *scrollArea, const QString &tipKey,
                 const QString &title, const QString &text, const QString &flagKey, int msecs,
                 bool showArrow, bool ignoreModal, bool allowDisabled)
{
    watchApplicationState();
    if (isBalloonTipShown() || s_applicationLeft)
        return false;
    if (!flagKey.isEmpty() && !tipShown(flagKey))
        return false;
    if (!widget)
        return false;
    if (!ignoreModal) {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && !modal->isAncestorOf(widget))
            return false;
    }
    if (!widget->isVisible())
        return false;
    if (!allowDisabled && !widget->isEnabled())
        return false;
    if (widget->width() < 1 || widget->height() < 1)
        return false;
    Settings *store = settings();
    if (!store || tipShown(tipKey))
        return false;

    if (scrollArea)
        scrollArea->ensureWidgetVisible(widget, 50, 50);
    // A tip with no place beside the control the user works in waits for a later offer.
    if (!showBalloonTip(widget, title, text, msecs, showArrow))
        return false;
    OptionDefaults(*store).setTipShown(tipKey);
    return true;
}

void setTipFlag(const QString &tipKey)
{
    if (Settings *store = settings())
        OptionDefaults(*store).setTipShown(tipKey);
}

void hideBalloonTip()
{
    BalloonTip *tip = s_current;
    if (!tip)
        return;
    s_current = nullptr;
    tip->hide();
    // Deleted from the event loop: the call may come from inside the balloon's own handlers.
    tip->deleteLater();
}

bool isBalloonTipShown()
{
    return s_current != nullptr;
}

bool showBalloonTip(QWidget *widget, const QString &title, const QString &text, int msecs,
                    bool showArrow)
{
    hideBalloonTip();
    watchApplicationState();
    if (!widget)
        return false;
    auto *tip = new BalloonTip(widget, title, text);
    const QPoint anchor = widget->mapToGlobal(widget->rect().center());
    // A balloon whose anchor lies on no screen stays current unseen (further tips wait until
    // it is gone); one with no place beside the focused control is not shown at all.
    if (!tip->balloon(anchor, msecs < 0 ? DefaultTimeout : msecs, showArrow) &&
        tip->coversFocusEverywhere()) {
        delete tip;
        return false;
    }
    s_current = tip;
    QObject::connect(widget, &QObject::destroyed, tip, &QWidget::hide);
    return true;
}

BalloonTip::BalloonTip(QWidget *widget, const QString &title, const QString &text)
    : QWidget(widget, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("balloonTip"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("balloonTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setText(title);
    QFont bold = titleLabel->font();
    bold.setWeight(QFont::Bold);
    titleLabel->setFont(bold);

    auto *closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("balloonCloseButton"));
    closeButton->setIcon(themedIcon(QStringLiteral("close_18.png")));
    closeButton->setIconSize(QSize(18, 18));
    closeButton->setFixedSize(18, 18);
    closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    closeButton->setFlat(true);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto *textLabel = new QLabel(this);
    textLabel->setObjectName(QStringLiteral("balloonText"));
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setText(text);
    textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *layout = new QGridLayout(this);
    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    if (!icon.isNull()) {
        auto *iconLabel = new QLabel(this);
        iconLabel->setPixmap(icon.pixmap(15, 15));
        iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        iconLabel->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(iconLabel, 0, 0);
        layout->addWidget(titleLabel, 0, 1);
    } else {
        layout->addWidget(titleLabel, 0, 0, 1, 2);
    }
    layout->addWidget(closeButton, 0, 2);
    layout->addWidget(textLabel, 1, 0, 1, 3);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(10, 10, 10, 10);

    if (!isDarkUiTheme()) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(255, 255, 225));
        setPalette(pal);
    }

    m_parentGlobalPos = targetGlobalPos();
    auto *check = new QTimer(this);
    check->setInterval(CheckInterval);
    connect(check, &QTimer::timeout, this, &BalloonTip::onCheckParentVis);
    check->start();

    setAccessibleName(title);
    setAccessibleDescription(text);
    qApp->installEventFilter(this);
}

bool BalloonTip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isVisible() &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        close();
        return true;
    }
    // The focus moved under the balloon, or a key is typed where it lies: it goes, so that
    // the user sees what they edit.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::FocusIn) && isVisible() &&
        coversFocusedControl())
        close();
    return QWidget::eventFilter(watched, event);
}

BalloonTip::~BalloonTip()
{
    if (s_current == this)
        s_current = nullptr;
}

BalloonTip *BalloonTip::current()
{
    return s_current;
}

QPoint BalloonTip::targetGlobalPos() const
{
    const QWidget *target = parentWidget();
    return target ? target->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
}

namespace
{

QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The control the user works in: the focus widget, or the item view that holds it (a table
// being edited: its other rows are what the user reads next); null when the focus is
// nowhere, in a balloon or on a pane that scrolls (the canvas, the transforms pane: surfaces
// tips point into, not controls typed into).
const QWidget *focusedControl()
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || !focus->isVisible() || qobject_cast<const BalloonTip *>(focus->window()))
        return nullptr;
    for (const QWidget *up = focus; up && !up->isWindow(); up = up->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(up))
            return up;
    }
    if (qobject_cast<const QAbstractScrollArea *>(focus) &&
        !qobject_cast<const QTextEdit *>(focus) && !qobject_cast<const QPlainTextEdit *>(focus))
        return nullptr;
    return focus;
}

// The modal dialog the widget lies in, or null.
QWidget *modalDialogOf(const QWidget *widget)
{
    QWidget *modal = QApplication::activeModalWidget();
    return widget && modal && modal->isAncestorOf(widget) ? modal : nullptr;
}

// The global rectangles of the dialog's visible controls (widgets the user clicks or types
// into), apart from the target, its children and the widgets that hold it.
QList<QRect> controlRects(const QWidget *dialog, const QWidget *target)
{
    QList<QRect> rects;
    const QList<QWidget *> children = dialog->findChildren<QWidget *>();
    for (const QWidget *child : children) {
        if (!child->isVisible() || child->isWindow() || child->window() != dialog ||
            child->focusPolicy() == Qt::NoFocus || child == target || child->isAncestorOf(target) ||
            target->isAncestorOf(child))
            continue;
        rects << QRect(child->mapToGlobal(QPoint(0, 0)), child->size());
    }
    return rects;
}

bool coversAny(const QRect &box, const QList<QRect> &rects)
{
    return std::any_of(rects.cbegin(), rects.cend(),
                       [&](const QRect &rect) { return box.intersects(rect); });
}

} // namespace

bool BalloonTip::balloon(const QPoint &anchor, int msecs, bool showArrow)
{
    QScreen *screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        return false;
    const QRect avail = screen->availableGeometry();
    QSize sh = sizeHint();
    // The band of the arrow's side is left free of the contents.
    const auto layOutForArrow = [this]() {
        setContentsMargins(4, m_arrowAtTop ? 39 : 3, 4, m_arrowAtTop ? 3 : 39);
        updateGeometry();
        if (layout())
            layout()->activate();
    };
    m_arrowAtTop = anchor.y() + sh.height() + ArrowHeight < avail.bottom();
    m_arrowAtLeft = anchor.x() + sh.width() - ArrowOffset < avail.right();
    layOutForArrow();
    sh = sizeHint();
    const QSize sz = sh;

    const int leftX = std::max(anchor.x() - ArrowOffset, avail.left() + 2);
    const int rightX =
        std::min(anchor.x() - sh.width() + ArrowOffset, avail.right() - sh.width() - 2);
    // The balloon's box (its arrow left out) in global coordinates for a placement.
    const auto boxAt = [&](bool top, bool left) {
        const int x = left ? leftX : rightX;
        return top ? QRect(x, anchor.y() + ArrowHeight, sz.width(), sz.height() - ArrowHeight)
                   : QRect(x, anchor.y() - sz.height(), sz.width(), sz.height() - ArrowHeight);
    };

    // In a modal dialog the balloon must leave the dialog's controls clickable: the usual
    // placement is kept when it covers none, else the first of the other placements on the
    // screen that covers none; when every one does, the balloon goes beside the dialog
    // without its arrow (or, without room there, stays as usual).
    std::optional<QPoint> beside;
    const QWidget *dialog = modalDialogOf(parentWidget());
    const QWidget *focused = focusedControl();
    if (!dialog && focused) {
        // Outside a dialog the balloon keeps off the control that has the focus: the first
        // placement on the screen that leaves it free, else none at all.
        const QList<QRect> kept{globalRect(focused)};
        const QList<QPair<bool, bool>> placements{{m_arrowAtTop, m_arrowAtLeft},
                                                  {!m_arrowAtTop, m_arrowAtLeft},
                                                  {m_arrowAtTop, !m_arrowAtLeft},
                                                  {!m_arrowAtTop, !m_arrowAtLeft}};
        const auto fits = [&](bool top, bool left) {
            return (top ? anchor.y() + sz.height() < avail.bottom()
                        : anchor.y() - sz.height() > avail.top()) &&
                   (left ? anchor.x() + sz.width() - ArrowOffset < avail.right()
                         : anchor.x() - sz.width() + ArrowOffset > avail.left());
        };
        bool placed = false;
        for (int i = 0; i < placements.size() && !placed; ++i) {
            const bool top = placements.at(i).first;
            const bool left = placements.at(i).second;
            if ((i == 0 || fits(top, left)) && !coversAny(boxAt(top, left), kept)) {
                m_arrowAtTop = top;
                m_arrowAtLeft = left;
                placed = true;
            }
        }
        if (!placed) {
            m_coversFocusEverywhere = true;
            return false;
        }
        layOutForArrow();
    }
    if (dialog) {
        QList<QRect> controls = controlRects(dialog, parentWidget());
        // The control that has the focus counts even when it is the target or holds it.
        if (focused && dialog->isAncestorOf(focused))
            controls << globalRect(focused);
        const bool fitsBelow = anchor.y() + sz.height() < avail.bottom();
        const bool fitsAbove = anchor.y() - sz.height() > avail.top();
        const bool fitsRight = anchor.x() + sz.width() - ArrowOffset < avail.right();
        const bool fitsLeft = anchor.x() - sz.width() + ArrowOffset > avail.left();
        const QList<QPair<bool, bool>> placements{{m_arrowAtTop, m_arrowAtLeft},
                                                  {!m_arrowAtTop, m_arrowAtLeft},
                                                  {m_arrowAtTop, !m_arrowAtLeft},
                                                  {!m_arrowAtTop, !m_arrowAtLeft}};
        bool placed = false;
        for (int i = 0; i < placements.size() && !placed; ++i) {
            const bool top = placements.at(i).first;
            const bool left = placements.at(i).second;
            if (i > 0 && (!(top ? fitsBelow : fitsAbove) || !(left ? fitsRight : fitsLeft)))
                continue;
            if (!coversAny(boxAt(top, left), controls)) {
                m_arrowAtTop = top;
                m_arrowAtLeft = left;
                placed = true;
            }
        }
        if (!placed) {
            const QRect frame = dialog->frameGeometry();
            const int boxHeight = sz.height() - ArrowHeight;
            const int boxTop =
                std::clamp(anchor.y() - boxHeight / 2, avail.top() + 2,
                           std::max(avail.top() + 2, avail.bottom() - boxHeight - 2));
            // The top band of the widget holds the (left out) arrow.
            const int y = boxTop - (m_arrowAtTop ? ArrowHeight : 0);
            if (frame.right() + 2 + sz.width() < avail.right())
                beside = QPoint(frame.right() + 2, y);
            else if (frame.left() - 2 - sz.width() > avail.left())
                beside = QPoint(frame.left() - 2 - sz.width(), y);
        }
        layOutForArrow();
    }
    if (beside)
        showArrow = false;

    // Where the balloon goes, kept on the screen: a balloon that would run past an edge is
    // moved in, and its arrow, which would no longer point at the target, is left out.
    QPoint topLeft(m_arrowAtLeft ? leftX : rightX,
                   m_arrowAtTop ? anchor.y() : anchor.y() - sh.height());
    if (!beside) {
        const QPoint inside(
            std::clamp(topLeft.x(), avail.left() + 2,
                       std::max(avail.left() + 2, avail.right() - sz.width() - 2)),
            std::clamp(topLeft.y(), avail.top() + 2,
                       std::max(avail.top() + 2, avail.bottom() - sz.height() - 2)));
        if (inside != topLeft) {
            showArrow = false;
            topLeft = inside;
        }
    }

    const int mr = sz.width() - 1;
    const int mt = m_arrowAtTop ? ArrowHeight : 0;
    const int mb = m_arrowAtTop ? sz.height() - 1 : sz.height() - ArrowHeight - 1;

    QPainterPath path;
    path.moveTo(7, mt);
    if (m_arrowAtTop && m_arrowAtLeft) {
        if (showArrow) {
            path.lineTo(ArrowOffset, mt);
            path.lineTo(ArrowOffset, mt - ArrowHeight);
            path.lineTo(2 * ArrowOffset, mt);
        }
    } else if (m_arrowAtTop) {
        if (showArrow) {
            path.lineTo(mr - 2 * ArrowOffset, mt);
            path.lineTo(mr - ArrowOffset, mt - ArrowHeight);
            path.lineTo(mr - ArrowOffset, mt);
        }
    }
    path.lineTo(mr - 7, mt);
    path.arcTo(QRectF(mr - CornerSquare, mt, CornerSquare, CornerSquare), 90, -90);
    path.lineTo(mr, mb - 7);
    path.arcTo(QRectF(mr - CornerSquare, mb - CornerSquare, CornerSquare, CornerSquare), 0, -90);
    if (!m_arrowAtTop && !m_arrowAtLeft) {
        if (showArrow) {
            path.lineTo(mr - ArrowOffset, mb);
            path.lineTo(mr - ArrowOffset, mb + ArrowHeight);
            path.lineTo(mr - 2 * ArrowOffset, mb);
        }
    } else if (!m_arrowAtTop) {
        if (showArrow) {
            path.lineTo(2 * ArrowOffset, mb);
            path.lineTo(ArrowOffset, mb + ArrowHeight);
            path.lineTo(ArrowOffset, mb);
        }
    }
    path.lineTo(7, mb);
    path.arcTo(QRectF(0, mb - CornerSquare, CornerSquare, CornerSquare), -90, -90);
    path.lineTo(0, mt + 7);
    path.arcTo(QRectF(0, mt, CornerSquare, CornerSquare), 180, -90);
    move(beside ? *beside : topLeft);

    QBitmap mask(sh);
    mask.fill(Qt::color0);
    {
        QPainter painter(&mask);
        painter.setPen(QPen(Qt::color1, 1));
        painter.setBrush(QBrush(Qt::color1));
        painter.drawPath(path);
    }
    setMask(mask);

    m_pixmap = QPixmap(sz);
    m_pixmap.fill(Qt::transparent);
    {
        QPainter painter(&m_pixmap);
        painter.setPen(QPen(isDarkUiTheme() ? Qt::white : Qt::black, 1, Qt::SolidLine));
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawPath(path);
    }

    m_timeout = std::max(msecs, 0);
    if (msecs > 0)
        m_timerId = startTimer(msecs);
    show();
    return true;
}

void BalloonTip::onCheckParentVis()
{
    QWidget *target = parentWidget();
    if (!target)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if ((modal && !modal->isAncestorOf(target)) || !target->isVisible() || coversFocusedControl()) {
        close();
        return;
    }
    // Moved with the target, so that the arrow keeps pointing at the same spot.
    const QPoint position = targetGlobalPos();
    if (position != m_parentGlobalPos) {
        move(pos() + position - m_parentGlobalPos);
        m_parentGlobalPos = position;
    }
}

bool BalloonTip::coversFocusedControl() const
{
    const QWidget *focused = focusedControl();
    if (!focused || !isVisible())
        return false;
    const QRect box = m_arrowAtTop ? geometry().adjusted(0, ArrowHeight, 0, 0)
                                   : geometry().adjusted(0, 0, 0, -ArrowHeight);
    return box.intersects(globalRect(focused));
}

void BalloonTip::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    killTimer(m_timerId);
    m_timerId = -1;
    // A balloon being read stays until it is clicked or replaced.
    if (!geometry().contains(QCursor::pos()))
        close();
}

void BalloonTip::mousePressEvent(QMouseEvent *)
{
    close();
}

void BalloonTip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_pixmap);
}

void BalloonTip::closeEvent(QCloseEvent *event)
{
    if (s_current == this)
        s_current = nullptr;
    QWidget::closeEvent(event);
}
