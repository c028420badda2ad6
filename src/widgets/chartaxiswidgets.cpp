/*
 * Builds three one-row editors that pair a combo box with a second control, shown only for the
 * choices that use it. The combo items carry the stored enumeration value as data, so the getters
 * return that value and not the row number. A change in either control ends in the widget's single
 * signal, without arguments, and the receiver reads both getters. A hidden control keeps its
 * content and its getter still returns it, so the combo box's value decides whether it applies.
 */
#include "widgets/chartaxiswidgets.h"

#include "data/enumerationsui.h"
#include "widgets/delayededitlineedit.h"
#include "widgets/widgetutils.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <limits>

namespace
{

QHBoxLayout *makeRowLayout(QWidget *widget)
{
    // Constructed on the widget, the layout installs itself there and is owned by it.
    auto *layout = new QHBoxLayout(widget);
    layout->setSpacing(4);
    layout->setContentsMargins(1, 1, 1, 1);
    return layout;
}

// A combo box of enumeration values with their display texts as item data, the stored value
// selected (an unknown value selects the first item), taking the wheel only with focus.
QComboBox *makeEnumCombo(QWidget *parent, const QList<int> &values, QString (*name)(int),
                         int selected)
{
    auto *combo = new QComboBox(parent);
    for (int value : values)
        combo->addItem(name(value), value);
    // Done before the caller connects to currentIndexChanged(), so selecting the stored value is
    // not reported as a user's change.
    selectComboData(combo, selected);
    installWheelFocusFilter(combo);
    return combo;
}

// Gives 0 for a null combo box or one without a selection, which a caller cannot tell from a
// stored 0.
int currentData(const QComboBox *combo)
{
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

} // namespace

// --- ChartLabelFormatWidget ---------------------------------------------------------------

ChartLabelFormatWidget::ChartLabelFormatWidget(QWidget *parent, int format, int precision)
    : QWidget(parent)
{
    QHBoxLayout *layout = makeRowLayout(this);
    m_formatCombo = makeEnumCombo(this, chartLabelFormatValues(), chartLabelFormatName, format);
    m_formatCombo->setToolTip(
        tr("Set the label format:\ne=exponent e.g.: 1.230e+06\nE=exponent, e.g.: "
           "1.230E+06\nf=floating point, e.g.: 1230000.000\ng=most concise of e or f\nG=most "
           "concise of E or f\ni=integer, e.g. 1230000\nClick the ? button for more details."));
    layout->addWidget(m_formatCombo, 1);
    m_precisionLabel = new QLabel(tr("Precision:"), this);
    layout->addWidget(m_precisionLabel, 0);
    m_precisionSpin = new QSpinBox(this);
    // The spin box clamps to this range, so a stored precision of 0 shows as 1 and 15 shows as 10,
    // and precision() then returns the clamped number.
    m_precisionSpin->setRange(1, 10);
    m_precisionSpin->setValue(precision);
    m_precisionSpin->setToolTip(
        tr("Set the label precision.\nClick the ? button for more details."));
    layout->addWidget(m_precisionSpin, 1);
    // Needs the combo box, the label and the spin box, so it comes after all three are made.
    updatePrecisionVisibility();
    connect(m_formatCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartLabelFormatWidget::onComboChanged);
    connect(m_precisionSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ChartLabelFormatWidget::onPrecisionChanged);
}

ChartLabelFormatWidget::~ChartLabelFormatWidget() = default;

int ChartLabelFormatWidget::format() const
{
    return currentData(m_formatCombo);
}

int ChartLabelFormatWidget::precision() const
{
    return m_precisionSpin->value();
}

// Hides the label together with its spin box. The number stays in the hidden spin box, so
// switching to automatic and back brings the same precision up again.
void ChartLabelFormatWidget::updatePrecisionVisibility()
{
    // Automatic and integer labels have no precision to set.
    const int shown = format();
    const bool precise = shown != LabelAutomatic && shown != LabelI;
    m_precisionLabel->setVisible(precise);
    m_precisionSpin->setVisible(precise);
}

void ChartLabelFormatWidget::onComboChanged()
{
    // The row is brought up to date first, so a receiver of the signal finds it in its final
    // state.
    updatePrecisionVisibility();
    emit valueChanged();
}

void ChartLabelFormatWidget::onPrecisionChanged()
{
    // Spin boxes report while the user types unless keyboard tracking is turned off: typing 10
    // into an emptied box can report 1 and then 10.
    emit valueChanged();
}

// --- ChartRangeWidget ---------------------------------------------------------------------

ChartRangeWidget::ChartRangeWidget(QWidget *parent, int option, double value,
                                   const QString &toolTip)
    : QWidget(parent)
{
    QHBoxLayout *layout = makeRowLayout(this);
    m_optionCombo = makeEnumCombo(this, chartRangeOptionValues(), chartRangeOptionName, option);
    m_optionCombo->setToolTip(toolTip);
    layout->addWidget(m_optionCombo, 0);
    m_valueSpin = new QDoubleSpinBox(this);
    // Set before the value, because a QDoubleSpinBox starts with the range 0 to 99.99 and would
    // clamp a stored 250 to 99.99.
    m_valueSpin->setRange(std::numeric_limits<double>::lowest(),
                          std::numeric_limits<double>::max());
    m_valueSpin->setValue(value);
    m_valueSpin->setToolTip(tr("Set custom value."));
    m_valueSpin->hide();
    layout->addWidget(m_valueSpin, 1);
    // The parameter hides the method of the same name, hence this->. The method reads what the
    // combo box really selected, which differs from the parameter when the stored value was
    // unknown and the first item was taken.
    m_valueSpin->setVisible(this->option() == ChartRangeCustom);
    connect(m_optionCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartRangeWidget::onComboChanged);
    connect(m_valueSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &ChartRangeWidget::onValueChanged);
}

ChartRangeWidget::~ChartRangeWidget() = default;

int ChartRangeWidget::option() const
{
    return currentData(m_optionCombo);
}

double ChartRangeWidget::value() const
{
    return m_valueSpin->value();
}

// On a switch to the custom option, m_shownValue, when set, may supply the number to start from.
// If it returns true with 12.5, the spin box starts at 12.5; if it is unset or returns false, the
// spin box keeps the value it had.
void ChartRangeWidget::onComboChanged()
{
    const bool custom = option() == ChartRangeCustom;
    double shown = 0.0;
    if (custom && m_shownValue && m_shownValue(&shown)) {
        // One change: the option and the value it starts from.
        const QSignalBlocker blocker(m_valueSpin);
        // Unblocked, this would run onValueChanged() and emit valueChanged() once more, while the
        // spin box is still hidden.
        m_valueSpin->setValue(shown);
    }
    m_valueSpin->setVisible(custom);
    emit valueChanged();
}

void ChartRangeWidget::onValueChanged()
{
    emit valueChanged();
}

// --- ChartTitleWidget ---------------------------------------------------------------------

ChartTitleWidget::ChartTitleWidget(QWidget *parent, int option, const QString &text,
                                   const QString &toolTip)
    : QWidget(parent)
{
    QHBoxLayout *layout = makeRowLayout(this);
    m_optionCombo = makeEnumCombo(this, chartTitleOptionValues(), chartTitleOptionName, option);
    m_optionCombo->setToolTip(toolTip);
    layout->addWidget(m_optionCombo, 0);
    m_textEdit = new DelayedEditLineEdit(this);
    // Filled whatever the option is, so a stored text is already there when the user switches to
    // the custom title.
    m_textEdit->setText(text);
    m_textEdit->setToolTip(toolTip);
    m_textEdit->hide();
    layout->addWidget(m_textEdit, 1);
    // Goes by the combo box's actual selection, as in ChartRangeWidget, and not by the parameter.
    m_textEdit->setVisible(this->option() == ChartTitleCustom);
    connect(m_optionCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartTitleWidget::onComboChanged);
    connect(m_textEdit, &DelayedEditLineEdit::delayedEditTextChanged, this,
            &ChartTitleWidget::onTextChanged);
}

ChartTitleWidget::~ChartTitleWidget() = default;

int ChartTitleWidget::option() const
{
    return currentData(m_optionCombo);
}

QString ChartTitleWidget::text() const
{
    return m_textEdit->text();
}

void ChartTitleWidget::onComboChanged()
{
    // Leaving the custom option only hides the text. text() still returns it, so a caller has to
    // check option() before using it.
    m_textEdit->setVisible(option() == ChartTitleCustom);
    emit titleChanged();
}

void ChartTitleWidget::onTextChanged()
{
    // Reached through delayedEditTextChanged() and not QLineEdit::textChanged(), so
    // DelayedEditLineEdit decides when typing is reported, while a change of the option is
    // reported at once.
    emit titleChanged();
}
