#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QScrollArea;

// A one-time hint in a balloon that points at a widget. Each tip has a settings key of its
// own that becomes true when the tip is shown (or when setTipFlag says it is no longer
// wanted); a tip whose key is true is never shown again. At most one balloon exists at a time.

// Balloons belong to the program the user works in: while the user works in another program
// (after having worked in this one), no tip is shown and the current balloon goes.

// Shows the tip when no balloon is shown, the tip named by `flagKey` (when not empty) was
// already shown, the widget lies in the active modal dialog (unless `ignoreModal`), is
// visible, enabled (unless `allowDisabled`), at least 1 x 1 pixels, and the tip's key is not
// yet true. The key is then set to true, the scroll area (may be null) scrolls the widget
// into view and the balloon is shown. Returns true when the tip was shown; a refused tip
// leaves its key unset, so that it is offered again later.
bool showTipOnce(QWidget *widget, QScrollArea *scrollArea, const QString &tipKey,
                 const QString &title, const QString &text, const QString &flagKey = QString(),
                 int msecs = 20000, bool showArrow = true, bool ignoreModal = true,
                 bool allowDisabled = false);
// Marks the tip as no longer wanted: it will not be offered any more.
void setTipFlag(const QString &tipKey);
// Hides and deletes the current balloon, if any.
void hideBalloonTip();
// Whether a current balloon exists (it may lie off screen, see BalloonTip::balloon).
bool isBalloonTipShown();
// Shows a balloon at the widget's centre, replacing the current one; false (and none shown)
// when every placement would cover the control that has the focus. A balloon whose anchor
// lies on no screen stays current unseen. It closes after `msecs` (10000 when negative,
// never when 0).
bool showBalloonTip(QWidget *widget, const QString &title, const QString &text, int msecs,
                    bool showArrow);

// The balloon window: an information icon, a bold title, a close button and the text, in a
// rounded pale box whose arrow points at the anchor point. It closes on a click, its close
// button, its time-out (unless the mouse is over it), when its widget hides, is destroyed
// or leaves the active modal dialog, or when the control that has the focus (the item view
// that holds it) lies under it: the focus moved there or a key is typed there. It follows
// the widget when that moves.
class BalloonTip : public QWidget
{
    Q_OBJECT

public:
    // The widget is the parent and the target; the balloon is a tool-tip window of its own.
    BalloonTip(QWidget *widget, const QString &title, const QString &text);
    ~BalloonTip() override;

    // The current balloon, or null.
    static BalloonTip *current();

    // Lays the balloon out at the global anchor point with the arrow (when `showArrow`)
    // pointing at it, flipped above or to the left near the screen's edges, starts the
    // time-out when msecs > 0 and shows it. In the active modal dialog it keeps off the
    // dialog's controls: another placement when the usual one covers one, else beside the
    // dialog without the arrow. Outside a dialog it keeps off the control that has the focus.
    // False, and nothing shown, when the point lies on no screen or, outside a dialog, every
    // placement covers the focused control.
    bool balloon(const QPoint &anchor, int msecs, bool showArrow);
    // The time-out in force when shown, in ms; 0 for none.
    int timeout() const { return m_timeout; }
    bool arrowAtTop() const { return m_arrowAtTop; }
    // Set when balloon() refused because every placement covers the focused control.
    bool coversFocusEverywhere() const { return m_coversFocusEverywhere; }
    bool arrowAtLeft() const { return m_arrowAtLeft; }

public slots:
    // Every 250 ms: closes when the widget is hidden or outside the active modal dialog;
    // follows the widget when it moved.
    void onCheckParentVis();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Escape, wherever the focus is, closes the balloon first (and only the balloon).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint targetGlobalPos() const;
    // Whether the balloon's box lies over the control that has the focus.
    bool coversFocusedControl() const;

    friend bool showBalloonTip(QWidget *, const QString &, const QString &, int, bool);
    friend void hideBalloonTip();

    QPixmap m_pixmap;
    int m_timerId = -1;
    int m_timeout = 0;
    QPoint m_parentGlobalPos;
    bool m_arrowAtTop = true;
    bool m_arrowAtLeft = true;
    bool m_coversFocusEverywhere = false;
};
