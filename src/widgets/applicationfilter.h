#pragma once

// The application-wide event filters of the window (the key routing rules every widget
// follows) are installed once, owned by the application object.

#include <QApplication>
#include <QPointer>

// Makes and installs the one `Filter` (a QObject event filter constructed with its parent) on
// the application; later calls, and calls without an application object, do nothing.
template <class Filter> void installApplicationFilterOnce()
{
    static QPointer<Filter> s_filter;
    if (s_filter || !qApp)
        return;
    s_filter = new Filter(qApp);
    qApp->installEventFilter(s_filter);
}
