#pragma once

// Editors of the chart panel's option tabs, made with their range, value and tool tip.

#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QWidget;

QSpinBox *makeSpin(QWidget *parent, int low, int high, int step, int value, const QString &suffix,
                   const QString &toolTip);
QDoubleSpinBox *makeDoubleSpin(QWidget *parent, double low, double high, double step, double value,
                               const QString &toolTip);
QCheckBox *makeCheck(QWidget *parent, const QString &text, bool checked, const QString &toolTip);
// A combo of `values` shown by `name`, the item of `selected` current; the wheel leaves it
// alone until it has the focus.
QComboBox *makeCombo(QWidget *parent, const QList<int> &values, QString (*name)(int), int selected,
                     const QString &toolTip);
// A row of editors side by side, without margins.
QWidget *makeRowWidget(QWidget *parent);
// The current item's int data; 0 without a current item.
int comboData(const QComboBox *combo);
