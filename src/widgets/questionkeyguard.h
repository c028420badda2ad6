#pragma once

// A key or click that raises a question is spent on it: Enter typed in a cell or field may
// finish an edit that asks the user something (replace a file, which sheet, which file type) in
// a modal box, and so may a click elsewhere that takes the focus from the field. Qt then goes on
// delivering that same key press to the field's parents, or that mouse press to the widget
// clicked, once the box is closed, so that a dialog behind it would take the Enter or the click
// as its own (close, accept, press a button). The guard, an application-wide event filter,
// stops that key or mouse press from going any further once a modal window was shown while it
// was being delivered, and with a mouse press the release of its button that follows.
//
// Nor does a key typed before a modal window was on the screen reach it: typing on into a field
// whose value raises a question must not answer the question unseen (a letter is a button's
// key in a message box, Return its default button). The window system delivers events in the
// order they happened, so every key that reaches such a window before the window system first
// reports it exposed was typed before it could be seen; the guard stops those keys (and their
// shortcuts). Keys the program sends itself (no timestamp) are let through.

#include <QList>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QMouseEvent;
class QWidget;

class QuestionKeyGuard : public QObject
{
    Q_OBJECT

public:
    // Installs the one guard of the application (the first call does; later calls do nothing).
    // Without an application object nothing is installed.
    static void install();

    // Use install(): one filter serves the whole application.
    explicit QuestionKeyGuard(QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The key press being delivered, the widget it reached last and the number of modal
    // windows shown before it was first delivered.
    struct Delivery {
        const QKeyEvent *event = nullptr;
        ulong timestamp = 0;
        int key = 0;
        QPointer<QWidget> lastReceiver;
        quint64 modalsShown = 0;
    };
    static constexpr int KeptDeliveries = 8;

    // A mouse press (or double click) seen as it reached its window, before Qt gives the focus
    // to the widget under the mouse (which may finish an edit that asks).
    struct Press {
        ulong timestamp = 0;
        int button = 0;
        quint64 modalsShown = 0;
    };

    Delivery *deliveryOf(const QKeyEvent *event, QWidget *receiver);
    bool filterKey(QKeyEvent *key, QWidget *receiver);
    bool filterMouse(QObject *watched, QMouseEvent *mouse);
    // Whether a key from the window system is on its way to a modal window not yet exposed.
    bool typedBeforeShown(const QKeyEvent *key, const QWidget *receiver);

    Delivery m_deliveries[KeptDeliveries];
    int m_next = 0;
    // The deliveries under way when a modal window was shown: they go on once it closes,
    // however many keys are typed into it meanwhile (which the ring above forgets them for).
    QList<Delivery> m_interrupted;
    Press m_presses[KeptDeliveries];
    int m_nextPress = 0;
    // The button whose press was stopped: its release is stopped too.
    int m_stoppedButton = 0;
    quint64 m_modalsShown = 0;
    // The modal windows shown and not yet reported exposed.
    QList<QPointer<QWidget>> m_unexposed;
};
