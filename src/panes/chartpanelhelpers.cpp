/*
 * Builds the editors and row containers of an options panel, with each editor given its starting
 * value before the caller can connect a signal, so setup triggers no edit. Combo items carry an
 * int beside their text, which comboData() reads back.
 */
#include "panes/chartpanelhelpers.h"

#include "widgets/widgetutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QSpinBox>

QSpinBox *makeSpin(QWidget *parent, int low, int high, int step, int value, const QString &suffix,
                   const QString &toolTip)
{
    auto *spin = new QSpinBox(parent);
    // The range precedes the value because setValue() clamps: under the default 0 to 99, 600 would
    // become 99.
    spin->setRange(low, high);
    spin->setSingleStep(step);
    spin->setSuffix(suffix);
    spin->setValue(value);
    spin->setToolTip(toolTip);
    return spin;
}

QDoubleSpinBox *makeDoubleSpin(QWidget *parent, double low, double high, double step, double value,
                               const QString &toolTip)
{
    auto *spin = new QDoubleSpinBox(parent);
    // Decimals come first, since the range and value are rounded to them: 2.34 is held as 2.3.
    spin->setDecimals(1);
    spin->setRange(low, high);
    spin->setSingleStep(step);
    spin->setValue(value);
    spin->setToolTip(toolTip);
    return spin;
}

QCheckBox *makeCheck(QWidget *parent, const QString &text, bool checked, const QString &toolTip)
{
    auto *box = new QCheckBox(text, parent);
    box->setChecked(checked);
    box->setToolTip(toolTip);
    return box;
}

QComboBox *makeCombo(QWidget *parent, const QList<int> &values, QString (*name)(int), int selected,
                     const QString &toolTip)
{
    auto *combo = new QComboBox(parent);
    for (int value : values)
        combo->addItem(name(value), value);
    selectComboData(combo, selected);
    combo->setToolTip(toolTip);
    installWheelFocusFilter(combo);
    return combo;
}

QWidget *makeRowWidget(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return row;
}

int comboData(const QComboBox *combo)
{
    // A null combo or one without a selection gives 0, the same as an item whose value is 0.
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}
