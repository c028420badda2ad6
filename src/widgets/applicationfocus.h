#pragma once

// The application's focus changes, for the widgets that react to the focus moving anywhere in
// the program (a table that closes its open cell editor when the focus leaves it, a panel that
// processes its edits when the focus leaves the panel).
//
// QApplication::focusChanged hands every listener the widget that lost the focus as a plain
// pointer, and that widget may be deleted by the time a listener is called: a listener before
// it may have let events run (a run that replaced a panel deletes the cell editor that had
// the focus), and so may the focus-out the widget was sent. A listener that reads it then
// reads freed memory. This relay is the program's one listener of that signal: it hands the
// two widgets on as guarded pointers, which each listener reads in its turn and which are null
// once their widget is gone. Connect to focusChanged() directly (the default connection): a
// queued connection would copy the guards.

#include <QObject>
#include <QPointer>
#include <QWidget>

class ApplicationFocus : public QObject
{
    Q_OBJECT

public:
    // The one relay of the application, made (a child of the application object, connected
    // to its focus changes) on the first call; null without an application object.
    static ApplicationFocus *instance();
    // Cuts the relay's connections to `receiver` (a widget that is being destroyed); makes no
    // relay.
    static void disconnectReceiver(const QObject *receiver);

    // Use instance(): one relay serves the whole application.
    explicit ApplicationFocus(QObject *parent);

signals:
    // The focus moved from `old` to `now`; each is null when there was none or when its
    // widget has been deleted since (before or during the delivery of this signal). A listener
    // reads them again after anything it does that may let events run.
    void focusChanged(const QPointer<QWidget> &old, const QPointer<QWidget> &now);

private:
    void onApplicationFocusChanged(QWidget *old, QWidget *now);

    // The widget the last focus change gave the focus to, as a guard and as the address it
    // had: a widget that lost the focus is known to be alive when it is that one and the
    // guard still holds it.
    QPointer<QWidget> m_focus;
    const QWidget *m_focusAddress = nullptr;
};
