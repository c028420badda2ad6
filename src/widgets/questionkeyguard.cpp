#include "widgets/questionkeyguard.h"

#include "widgets/applicationfilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

void QuestionKeyGuard::install()
{
    installApplicationFilterOnce<QuestionKeyGuard>();
}

QuestionKeyGuard::QuestionKeyGuard(QObject *parent) : QObject(parent) {}

QuestionKeyGuard::Delivery *QuestionKeyGuard::deliveryOf(const QKeyEvent *event, QWidget *receiver)
{
    // Qt hands an ignored key press on from a widget to its parent, one step at a time: the
    // same event, now at the parent of the widget it reached before.
    const auto matches = [event, receiver](const Delivery &delivery) {
        return delivery.event == event && delivery.timestamp == event->timestamp() &&
               delivery.key == event->key() && delivery.lastReceiver &&
               delivery.lastReceiver->parentWidget() == receiver;
    };
    for (Delivery &delivery : m_deliveries) {
        if (matches(delivery))
            return &delivery;
    }
    for (Delivery &delivery : m_interrupted) {
        if (matches(delivery))
            return &delivery;
    }
    return nullptr;
}

bool QuestionKeyGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget->isModal()) {
            ++m_modalsShown;
            const QWindow *handle = widget->windowHandle();
            if (!(handle && handle->isExposed()) && !m_unexposed.contains(widget))
                m_unexposed.append(widget);
            // What is being delivered now resumes once the window closes.
            for (Delivery &delivery : m_deliveries) {
                if (delivery.event)
                    m_interrupted.append(delivery);
                delivery = Delivery();
            }
        }
        return false;
    }
    if (!m_unexposed.isEmpty()) {
        if (event->type() == QEvent::Expose && watched->isWindowType() &&
            static_cast<QWindow *>(watched)->isExposed()) {
            m_unexposed.erase(std::remove_if(m_unexposed.begin(), m_unexposed.end(),
                                             [watched](const QPointer<QWidget> &window) {
                                                 return !window ||
                                                        window->windowHandle() == watched;
                                             }),
                              m_unexposed.end());
        } else if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            m_unexposed.removeAll(static_cast<QWidget *>(watched));
        }
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken by the focus widget, the key does not go to the window's shortcuts (a
        // button's Alt+letter); its press is stopped below.
        if (watched->isWidgetType() &&
            typedBeforeShown(static_cast<QKeyEvent *>(event), static_cast<QWidget *>(watched))) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
        if (!watched->isWidgetType())
            return false;
        if (typedBeforeShown(static_cast<QKeyEvent *>(event), static_cast<QWidget *>(watched))) {
            event->accept();
            return true;
        }
        return filterKey(static_cast<QKeyEvent *>(event), static_cast<QWidget *>(watched));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        return filterMouse(watched, static_cast<QMouseEvent *>(event));
    default:
        return false;
    }
}

bool QuestionKeyGuard::filterMouse(QObject *watched, QMouseEvent *mouse)
{
    const bool press = mouse->type() != QEvent::MouseButtonRelease;
    if (watched->isWindowType()) {
        if (press) {
            // A new press: whatever was stopped before is over.
            m_stoppedButton = 0;
            Press &fresh = m_presses[m_nextPress];
            m_nextPress = (m_nextPress + 1) % KeptDeliveries;
            fresh = {mouse->timestamp(), int(mouse->button()), m_modalsShown};
        }
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    if (!press) {
        if (m_stoppedButton == 0 || int(mouse->button()) != m_stoppedButton)
            return false;
        m_stoppedButton = 0;
        mouse->accept();
        return true;
    }
    // The press as its widget gets it (Qt makes a copy of the window's event for it).
    for (Press &seen : m_presses) {
        // A double click is seen twice at the window (press, then double click): either one
        // that saw a question stops it.
        if (seen.timestamp != mouse->timestamp() || seen.button != int(mouse->button()) ||
            seen.modalsShown == m_modalsShown)
            continue;
        // Giving the focus raised a question, now answered: the click ends here.
        seen.timestamp = 0;
        m_stoppedButton = int(mouse->button());
        mouse->accept();
        return true;
    }
    return false;
}

bool QuestionKeyGuard::typedBeforeShown(const QKeyEvent *key, const QWidget *receiver)
{
    if (m_unexposed.isEmpty() || key->timestamp() == 0)
        return false;
    const QWidget *window = receiver->window();
    return std::any_of(
        m_unexposed.cbegin(), m_unexposed.cend(),
        [window](const QPointer<QWidget> &unexposed) { return unexposed == window; });
}

bool QuestionKeyGuard::filterKey(QKeyEvent *key, QWidget *receiver)
{
    if (Delivery *delivery = deliveryOf(key, receiver)) {
        if (delivery->modalsShown != m_modalsShown) {
            // A question came and went while the key was delivered: it is answered, and the
            // key ends here.
            delivery->event = nullptr;
            key->accept();
            return true;
        }
        delivery->lastReceiver = receiver;
        return false;
    }
    // A key that starts its delivery while no modal window is open: every delivery a window
    // interrupted has gone on and ended.
    if (!m_interrupted.isEmpty() && !QApplication::activeModalWidget())
        m_interrupted.clear();
    Delivery &fresh = m_deliveries[m_next];
    m_next = (m_next + 1) % KeptDeliveries;
    fresh.event = key;
    fresh.timestamp = key->timestamp();
    fresh.key = key->key();
    fresh.lastReceiver = receiver;
    fresh.modalsShown = m_modalsShown;
    return false;
}
