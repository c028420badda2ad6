/*
 * Builds the editors for one chart axis, X or Y, and carries their values back into a
 * ChartAxisOptions. The constructor fills each editor from the options and hands it to the
 * caller's addRow, which places it. A change by the user emits edited with the editor's pointer;
 * that same pointer then tells write which fields to copy and changesRows whether the rows need
 * another look. updateStates goes the other way, from options and chart traits to which editors
 * are usable. The page keeps no copy of the options, so the caller passes them to each call.
 */
#include "panes/chartaxispage.h"

#include "charts/chartaxisoptions.h"
#include "data/enumerationsui.h"
#include "data/numbertext.h"
#include "panes/chartpanelhelpers.h"
#include "widgets/chartaxiswidgets.h"
#include "widgets/delayededitlineedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

// The page widget becomes the QObject parent, so this object is destroyed together with it. The
// options are read only here to seed the editors; nothing in this class later reloads an editor
// from changed options.
ChartAxisPage::ChartAxisPage(bool xAxis, const ChartAxisOptions &o, QWidget *page,
                             const AddRow &addRow, QWidget *afterRange)
    : QObject(page), m_xAxis(xAxis)
{
    const QString axis = xAxis ? QStringLiteral("X") : QStringLiteral("Y");
    noAxisLabel = new QLabel(page);
    addRow(tr("No %1 axis options for this chart type").arg(axis), noAxisLabel);

    scaleCombo = makeCombo(page, chartAxisScaleValues(), chartAxisScaleName, o.scale,
                           tr("Set the %1 axis scale").arg(axis));
    addRow(tr("Scale:"), scaleCombo);
    // Connected after the combo has received its starting value, so filling it does not emit
    // edited.
    connect(scaleCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { emit edited(scaleCombo); });

    minWidget = new ChartRangeWidget(page, o.minRangeOption, o.minRangeCustomValue,
                                     tr("Set the %1 axis minimum.").arg(axis));
    addRow(tr("Minimum:"), minWidget);
    connect(minWidget, &ChartRangeWidget::valueChanged, this, [this] { emit edited(minWidget); });
    maxWidget = new ChartRangeWidget(page, o.maxRangeOption, o.maxRangeCustomValue,
                                     tr("Set the %1 axis maximum.").arg(axis));
    addRow(tr("Maximum:"), maxWidget);
    connect(maxWidget, &ChartRangeWidget::valueChanged, this, [this] { emit edited(maxWidget); });
    // The caller's extra widget is optional; null leaves no gap between the maximum and the 'nice'
    // values rows.
    if (afterRange)
        addRow(QString(), afterRange);

    niceCheck = makeCheck(page, tr("use 'nice' values"), o.niceValues,
                          tr("Check to use %1 axis values that are multiples of 10^n, 2x10^n "
                             "and 5x10^n.\nThis may increase the axis range.")
                              .arg(axis));
    addRow(QString(), niceCheck);
    connect(niceCheck, &QCheckBox::toggled, this, [this] { emit edited(niceCheck); });

    checksRow = makeRowWidget(page);
    // The cast gives null for any other layout type, so the addWidget calls below rely on
    // makeRowWidget providing a horizontal box layout.
    auto *checks = qobject_cast<QHBoxLayout *>(checksRow->layout());
    showAxisCheck = makeCheck(checksRow, tr("show axis"), o.showAxis,
                              tr("Check to show the %1 axis.").arg(axis));
    showGridCheck = makeCheck(checksRow, tr("show grid"), o.showGrid,
                              tr("Check to show the %1 axis grid.").arg(axis));
    showLabelsCheck = makeCheck(checksRow, tr("show labels"), o.showLabels,
                                tr("Check to show %1 axis labels.").arg(axis));
    for (QCheckBox *box : {showAxisCheck, showGridCheck, showLabelsCheck}) {
        checks->addWidget(box);
        // box is captured by value because the loop variable is gone by the time the signal fires.
        connect(box, &QCheckBox::toggled, this, [this, box] { emit edited(box); });
    }
    addRow(QString(), checksRow);

    angleSpin = makeSpin(page, 0, 360, 45, o.labelAngle, tr(" degrees"),
                         tr("Degrees to rotate %1 axis labels (0=horizontal).").arg(axis));
    addRow(tr("Label angle:"), angleSpin);
    connect(angleSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this] { emit edited(angleSpin); });

    formatWidget = new ChartLabelFormatWidget(page, o.labelFormat, o.labelPrecision);
    addRow(tr("Label format:"), formatWidget);
    connect(formatWidget, &ChartLabelFormatWidget::valueChanged, this,
            [this] { emit edited(formatWidget); });

    // Only the X page gets a date format editor. On a Y page the pointer stays null, which write
    // and updateStates both have to allow for.
    if (xAxis) {
        dateFormatEdit = new DelayedEditLineEdit(page);
        dateFormatEdit->setText(o.labelDateFormat);
        dateFormatEdit->setToolTip(tr("Format for date labels, e.g. dd/MM/yy.\n%1\nClick the ? "
                                      "button for more details.")
                                       .arg(dateFormatHelpLines().join(QLatin1Char('\n'))));
        addRow(tr("Label format:"), dateFormatEdit);
        connect(dateFormatEdit, &DelayedEditLineEdit::delayedEditTextChanged, this,
                [this] { emit edited(dateFormatEdit); });
    }

    // The $(X) or $(Y) placeholder is inserted through arg, so translated text needs to keep only
    // the %1.
    titleWidget = new ChartTitleWidget(
        page, o.titleOption, o.customTitle,
        xAxis ? tr("Set the X axis title text/visibility.\n%1 will be substituted with the X axis "
                   "column name.")
                    .arg(QStringLiteral("$(X)"))
              : tr("Set the Y axis title text/visibility.\n%1 will be substituted with the Y axis "
                   "column name(s).")
                    .arg(QStringLiteral("$(Y)")));
    addRow(tr("Title:"), titleWidget);
    connect(titleWidget, &ChartTitleWidget::titleChanged, this,
            [this] { emit edited(titleWidget); });
}

// Copies just the fields behind the given editor and leaves the rest of o alone. Returns false
// with o untouched when the pointer is not one of this page's editors, for example the widget
// passed as afterRange.
bool ChartAxisPage::write(QWidget *editor, ChartAxisOptions &o) const
{
    if (editor == scaleCombo) {
        o.scale = comboData(scaleCombo);
    } else if (editor == minWidget) {
        o.minRangeOption = minWidget->option();
        o.minRangeCustomValue = minWidget->value();
    } else if (editor == maxWidget) {
        o.maxRangeOption = maxWidget->option();
        o.maxRangeCustomValue = maxWidget->value();
    } else if (editor == niceCheck) {
        o.niceValues = niceCheck->isChecked();
    } else if (editor == showAxisCheck) {
        o.showAxis = showAxisCheck->isChecked();
    } else if (editor == showGridCheck) {
        o.showGrid = showGridCheck->isChecked();
    } else if (editor == showLabelsCheck) {
        o.showLabels = showLabelsCheck->isChecked();
    } else if (editor == angleSpin) {
        o.labelAngle = angleSpin->value();
    } else if (editor == formatWidget) {
        o.labelFormat = formatWidget->format();
        o.labelPrecision = formatWidget->precision();
    } else if (editor && editor == dateFormatEdit) {
        // The null test in this condition matters on a Y page: there a null editor would otherwise
        // equal the null dateFormatEdit and be dereferenced here.
        o.labelDateFormat = dateFormatEdit->text();
    } else if (editor == titleWidget) {
        o.titleOption = titleWidget->option();
        o.customTitle = titleWidget->text();
    } else {
        return false;
    }
    return true;
}

// Tells whether an edit can alter which rows apply. Call it before write: the range test compares
// the widget with the option still stored in o, and once write has copied the new one the two are
// equal and the change goes unnoticed.
bool ChartAxisPage::changesRows(QWidget *editor, const ChartAxisOptions &o) const
{
    // These three feed updateStates: the scale decides the 'nice' values box, and the two checks
    // decide the label and title editors.
    if (editor == scaleCombo || editor == showAxisCheck || editor == showLabelsCheck)
        return true;
    if (m_xAxis)
        return false;
    // On the Y page a range edit counts only when its option changes. Typing another custom number
    // under the same option returns false.
    return (editor == minWidget && minWidget->option() != o.minRangeOption) ||
           (editor == maxWidget && maxWidget->option() != o.maxRangeOption);
}

// Works from the stored options rather than the editors, so write has to run first for a fresh
// edit to be reflected. For example, with hasAxes, numeric and showAxis true but showLabels false,
// the grid and label checks are visible and the title is enabled, while the angle and both format
// editors are disabled.
void ChartAxisPage::updateStates(bool hasAxes, bool numeric, bool date, const ChartAxisOptions &o)
{
    const bool shown = o.showAxis;
    const bool labels = o.showLabels;
    noAxisLabel->setEnabled(!hasAxes);
    // Scale and range do not depend on showAxis, so they stay editable while the axis itself is
    // hidden. The cast gives the list a single element type.
    for (QWidget *editor : {static_cast<QWidget *>(scaleCombo), static_cast<QWidget *>(minWidget),
                            static_cast<QWidget *>(maxWidget)})
        editor->setEnabled(hasAxes && numeric);
    niceCheck->setEnabled(hasAxes && numeric && o.scale == AxisLinear);
    showAxisCheck->setEnabled(hasAxes);
    // These two are hidden rather than disabled, since they share one row with the "show axis"
    // check, which must stay reachable to turn the axis back on.
    showGridCheck->setVisible(hasAxes && shown);
    showLabelsCheck->setVisible(hasAxes && shown);
    angleSpin->setEnabled(hasAxes && shown && labels);
    formatWidget->setEnabled(hasAxes && shown && labels && numeric);
    if (dateFormatEdit)
        dateFormatEdit->setEnabled(hasAxes && shown && labels && date);
    titleWidget->setEnabled(hasAxes && shown);
}
