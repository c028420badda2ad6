#include "widgets/applicationfocus.h"

#include <QApplication>

#include <algorithm>

namespace
{

// Whether `widget` is a widget of the application, by its address alone (nothing of it is
// read): a deleted widget has left the application's list.
bool isApplicationWidget(const QWidget *widget)
{
    if (!widget)
        return false;
    const QWidgetList widgets = QApplication::allWidgets();
    return std::find(widgets.cbegin(), widgets.cend(), widget) != widgets.cend();
}

QPointer<ApplicationFocus> s_applicationFocus;

} // namespace

ApplicationFocus *ApplicationFocus::instance()
{
    if (!s_applicationFocus && QCoreApplication::instance())
        s_applicationFocus = new ApplicationFocus(QCoreApplication::instance());
    return s_applicationFocus;
}

void ApplicationFocus::disconnectReceiver(const QObject *receiver)
{
    if (s_applicationFocus)
        s_applicationFocus->disconnect(receiver);
}

ApplicationFocus::ApplicationFocus(QObject *parent) : QObject(parent)
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        connect(app, &QApplication::focusChanged, this,
                &ApplicationFocus::onApplicationFocusChanged);
        m_focus = QApplication::focusWidget();
        m_focusAddress = m_focus.data();
    }
}

void ApplicationFocus::onApplicationFocusChanged(QWidget *old, QWidget *now)
{
    // `old` is not read until it is known to exist: as the widget this relay saw take the
    // focus last, while the guard on it holds, or else (the focus moved without a signal, or
    // this relay came late) while the application still lists it.
    QPointer<QWidget> before;
    if (old && old == m_focusAddress)
        before = m_focus;
    else if (isApplicationWidget(old))
        before = old;
    // The widget given the focus is the application's focus widget as the signal is sent: a
    // deletion before that takes the focus away from it.
    QPointer<QWidget> after;
    if (now && (now == QApplication::focusWidget() || isApplicationWidget(now)))
        after = now;
    m_focus = after;
    m_focusAddress = after.data();
    emit focusChanged(before, after);
}
