/*
 * Nests wait cursors through one counter shared by all instances: the first object sets the
 * override cursor and the last one destroyed restores it.
 */
#include "widgets/busycursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace
{
int s_count = 0;

bool hasGuiApplication()
{
    // The cast gives null for a plain QCoreApplication or for none at all, where there is no
    // cursor to override.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}
} // namespace

BusyCursor::BusyCursor()
{
    if (s_count++ == 0 && hasGuiApplication())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    if (--s_count == 0 && hasGuiApplication())
        QGuiApplication::restoreOverrideCursor();
}

int BusyCursor::count()
{
    return s_count;
}
