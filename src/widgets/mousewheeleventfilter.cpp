#include "widgets/mousewheeleventfilter.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>

MouseWheelEventFilter::MouseWheelEventFilter(QObject *parent) : QObject(parent) {}

bool MouseWheelEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // Every spin box: number fields and date fields alike.
    const bool guarded =
        widget && (qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget));
    if (!guarded)
        return QObject::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::Wheel:
        if (widget->focusPolicy() == Qt::WheelFocus) {
            event->accept();
            return false;
        }
        // Ignored and stopped here: the event goes on to the parent, which scrolls.
        event->ignore();
        return true;
    case QEvent::FocusIn:
        widget->setFocusPolicy(Qt::WheelFocus);
        return false;
    case QEvent::FocusOut:
        widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    default:
        return false;
    }
}
