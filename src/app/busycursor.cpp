#include "app/busycursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace
{
int s_count = 0;
// True while the wait cursor pushed by the guards is on the override stack.
bool s_pushed = false;

bool hasGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}
} // namespace

BusyCursor::BusyCursor()
{
    ++s_count;
    applyCursorRule();
}

BusyCursor::~BusyCursor()
{
    --s_count;
    applyCursorRule();
}

int BusyCursor::count()
{
    return s_count;
}

bool BusyCursor::ownsOverrideCursor()
{
    return s_pushed;
}

void BusyCursor::applyCursorRule()
{
    if (!hasGuiApplication())
        return;
    if (s_count > 0) {
        if (!s_pushed && !QGuiApplication::overrideCursor()) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            s_pushed = true;
        }
    } else if (s_pushed) {
        // Only the cursor the guards pushed is taken off: a cursor somebody else set before
        // the first guard stays.
        QGuiApplication::restoreOverrideCursor();
        s_pushed = false;
    }
}
