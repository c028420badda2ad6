#include "widgets/questionkeyguard.h"

#include "widgets/applicationfilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

void QuestionKeyGuard::install()
{
    installApplicationFilterOnce<QuestionKeyGuard>();
}

QuestionKeyGuard::QuestionKeyGuard(QObject *parent) : QObject(parent) {}

QuestionKeyGuard::Delivery *QuestionKeyGuard::deliveryOf(const QKeyEvent *event, QWidget *receiver)
{
    // Qt hands an ignored key press on from a widget to its parent, one step at a time: the
    // same event, now at the parent of the widget it reached before.
    for (Delivery &delivery : m_deliveries) {
        if (delivery.event == event && delivery.timestamp == event->timestamp() &&
            delivery.key == event->key() && delivery.lastReceiver &&
            delivery.lastReceiver->parentWidget() == receiver)
            return &delivery;
    }
    return nullptr;
}

bool QuestionKeyGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        const auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget->isModal())
            ++m_modalsShown;
        return false;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    auto *receiver = static_cast<QWidget *>(watched);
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
    Delivery &fresh = m_deliveries[m_next];
    m_next = (m_next + 1) % KeptDeliveries;
    fresh.event = key;
    fresh.timestamp = key->timestamp();
    fresh.key = key->key();
    fresh.lastReceiver = receiver;
    fresh.modalsShown = m_modalsShown;
    return false;
}
