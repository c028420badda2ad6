#include "widgets/questionkeyguard.h"

#include "widgets/applicationfilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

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
        const auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget->isModal()) {
            ++m_modalsShown;
            // What is being delivered now resumes once the window closes.
            for (Delivery &delivery : m_deliveries) {
                if (delivery.event)
                    m_interrupted.append(delivery);
                delivery = Delivery();
            }
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        return watched->isWidgetType() &&
               filterKey(static_cast<QKeyEvent *>(event), static_cast<QWidget *>(watched));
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
