/*
 * Moves a widget's geometry blob to and from the settings store under the caller's key; an empty
 * stored value is not passed on, so the widget stays as it was.
 */
#include "widgets/widgetgeometry.h"

#include "app/settings.h"

#include <QByteArray>
#include <QWidget>

bool restoreWidgetGeometry(QWidget *widget, const QString &key)
{
    Settings *store = settings();
    if (!widget || !store)
        return false;
    const QByteArray geometry = store->value(key).toByteArray();
    return !geometry.isEmpty() && widget->restoreGeometry(geometry);
}

void saveWidgetGeometry(const QWidget *widget, const QString &key)
{
    Settings *store = settings();
    if (widget && store)
        store->setValue(key, widget->saveGeometry());
}
