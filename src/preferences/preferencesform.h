#pragma once

// Small helpers shared by the pages of the preferences dialog: widgets made with the object
// names of the form, and combo boxes set from stored values.

#include <QString>

class QComboBox;
class QLabel;
class QWidget;

// A label with `text` and the object name `name`.
QLabel *namedLabel(const QString &text, const char *name, QWidget *parent);

// The widget with the object name `name`.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Selects the item whose data equals `value`; when none has it, the item whose data equals
// `defaultValue` (else the first item).
void selectComboData(QComboBox *combo, int value, int defaultValue = 0);
// Selects the index `value` when the combo has it, else `defaultIndex`.
void selectComboIndex(QComboBox *combo, int value, int defaultIndex);
