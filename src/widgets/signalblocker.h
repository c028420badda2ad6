#pragma once

#include <QList>
#include <QPointer>

class QObject;

// Blocks the signals of the objects given to block() until the guard ends, so that loading
// widgets from their model never looks like a user's edit. Objects whose signals were
// already blocked are left alone (and stay blocked); an object deleted meanwhile is skipped
// when the guard ends.
class SignalBlocker
{
public:
    SignalBlocker() = default;
    ~SignalBlocker();
    SignalBlocker(const SignalBlocker &) = delete;
    SignalBlocker &operator=(const SignalBlocker &) = delete;

    // Blocks the object's signals; null objects and objects already listed are ignored.
    void block(QObject *object);

private:
    QList<QPointer<QObject>> m_objects;
};
