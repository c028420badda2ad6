#pragma once

// Window geometry kept in the settings between runs.

#include <QString>

class QWidget;

// Restores the geometry stored under the key; false (and nothing changed) when none is stored
// or there is no settings store.
bool restoreWidgetGeometry(QWidget *widget, const QString &key);
// Stores the widget's geometry under the key; nothing without a settings store.
void saveWidgetGeometry(const QWidget *widget, const QString &key);
