/*
 * Keeps a list of the objects this guard itself blocked, so that its end unblocks just those.
 */
#include "widgets/signalblocker.h"

#include <QObject>

SignalBlocker::~SignalBlocker()
{
    for (const QPointer<QObject> &object : qAsConst(m_objects)) {
        if (object)
            object->blockSignals(false);
    }
}

void SignalBlocker::block(QObject *object)
{
    // An object blocked by an outer guard is not listed, so an inner guard cannot unblock it
    // early.
    if (!object || object->signalsBlocked())
        return;
    for (const QPointer<QObject> &listed : qAsConst(m_objects)) {
        if (listed == object)
            return;
    }
    m_objects.append(QPointer<QObject>(object));
    object->blockSignals(true);
}
