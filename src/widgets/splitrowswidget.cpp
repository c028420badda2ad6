/*
 * Shows a record in the form's controls and reads it back from them. setSpec() keeps the record in
 * m_loaded and fills the controls; later changes set a flag per control, and spec() takes a
 * flagged value from its control and the others from m_loaded. Mode and match value have no flag
 * and are read from the form directly. An index in the start column chooser is the column's
 * number, with 0 for none, so the chooser needs its items before setSpec() is called.
 */
#include "widgets/splitrowswidget.h"

#include "data/enumerations.h"
#include "widgets/columncombobox.h"
#include "widgets/widgetutils.h"

#include <QAbstractItemView>
#include <QFontMetrics>

SplitRowsWidget::SplitRowsWidget(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    installWheelFocusFilter(m_timesSpinBox);
    installWheelFocusFilter(m_everySpinBox);
    installWheelFocusFilter(m_matchOperationComboBox);
    m_matchingColNameRadioButton->setChecked(true);
    for (int op = 0; op < CompareOperatorCount; ++op) {
        // Elsewhere the box index serves as the operator number, which holds only as long as the
        // unary operators left out here come after all the others.
        if (!isUnaryCompareOperator(op))
            m_matchOperationComboBox->addItem(compareOperatorName(op, true));
    }
    m_matchOperationComboBox->setFixedWidth(
        QFontMetrics(font()).boundingRect(QStringLiteral("xxxxxxx")).width());
    installOperatorComboBoxDelegate(m_matchOperationComboBox);
    layout()->setContentsMargins(1, 1, 1, 1);
    // No control is connected yet, so the dependent states and labels are brought up to date by
    // hand.
    refreshState();

    for (QRadioButton *radio :
         {m_matchingColNameRadioButton, m_everyNColsRadioButton, m_autoByColNameRadioButton})
        connect(radio, &QRadioButton::toggled, this, &SplitRowsWidget::onRadioSelectionChanged);
    connect(m_timesSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &SplitRowsWidget::onTimesChanged);
    connect(m_everySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &SplitRowsWidget::onSpacingChanged);
    connect(m_matchOperationComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SplitRowsWidget::onOperatorChanged);
    // The user's own changes: from then on the control's value is read back.
    connect(m_timesSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this] { m_timesEdited = true; });
    connect(m_everySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this] { m_everyEdited = true; });
    connect(m_startColComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { m_startEdited = true; });
    connect(m_matchOperationComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { m_operatorEdited = true; });
    // Slots run in the order they were connected. These come after the flags above, so a listener
    // that calls spec() on changed() already gets the new value.
    connect(m_timesSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &SplitRowsWidget::changed);
    connect(m_everySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &SplitRowsWidget::changed);
    connect(m_startColComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SplitRowsWidget::changed);
    connect(m_matchOperationComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SplitRowsWidget::changed);
    // textEdited is sent for the user's edits only, so the setText() in setSpec() does not count
    // as one.
    connect(m_matchValueEdit, &QLineEdit::textEdited, this, &SplitRowsWidget::changed);
}

void SplitRowsWidget::setSpec(const SplitRowsSpec &spec,
                              const QHash<ColumnRef, ColumnNumber> &numbers)
{
    // Map and record are stored before any control changes, since a control can emit changed() at
    // once and a listener may then read the form.
    columnNumbers = numbers;
    m_loaded = spec;
    m_startEdited = m_timesEdited = m_everyEdited = m_operatorEdited = false;
    if (spec.mode == SplitRowsSpec::Automatic)
        m_autoByColNameRadioButton->setChecked(true);
    else if (spec.mode == SplitRowsSpec::EveryNColumns)
        m_everyNColsRadioButton->setChecked(true);
    else
        m_matchingColNameRadioButton->setChecked(true);
    m_timesSpinBox->setValue(spec.times);
    m_everySpinBox->setValue(spec.every);
    // A reference missing from the map counts as 0, "no start column".
    const int number = columnNumbers.contains(spec.startColumn)
                           ? columnNumbers.value(spec.startColumn).value()
                           : 0;
    // A number past the end of the chooser shows item 0 as well: with 5 items, number 7 selects
    // item 0. spec() still returns the loaded reference, because the flag is cleared below.
    m_startColComboBox->setCurrentIndex(number < m_startColComboBox->count() ? number : 0);
    // An operator outside the box leaves its selection as it was, and spec() keeps returning the
    // loaded one.
    if (spec.matchOperator >= 0 && spec.matchOperator < m_matchOperationComboBox->count())
        m_matchOperationComboBox->setCurrentIndex(spec.matchOperator);
    m_matchValueEdit->setText(spec.matchValue);
    refreshState();
    // Loading is no user change, whatever signals it sent.
    m_startEdited = m_timesEdited = m_everyEdited = m_operatorEdited = false;
}

int SplitRowsWidget::mode() const
{
    if (m_autoByColNameRadioButton->isChecked())
        return SplitRowsSpec::Automatic;
    if (m_everyNColsRadioButton->isChecked())
        return SplitRowsSpec::EveryNColumns;
    return SplitRowsSpec::MatchingNames;
}

// The map leads from reference to number, so the way back is a search through it. Number 0 and a
// number not in the map both give an empty reference.
ColumnRef SplitRowsWidget::columnRefForNumber(int number) const
{
    if (number == 0)
        return ColumnRef();
    for (auto it = columnNumbers.cbegin(); it != columnNumbers.cend(); ++it) {
        if (it.value().value() == number)
            return it.key();
    }
    return ColumnRef();
}

ColumnRef SplitRowsWidget::startColumn() const
{
    const int index = m_startColComboBox->currentIndex();
    return index > 0 ? columnRefForNumber(index) : ColumnRef();
}

int SplitRowsWidget::matchOperator() const
{
    return toCompareOperator(m_matchOperationComboBox->currentIndex());
}

bool SplitRowsWidget::isPopupOpen() const
{
    auto open = [](const QComboBox *combo) { return combo->view() && combo->view()->isVisible(); };
    return open(m_matchOperationComboBox) || open(m_startColComboBox);
}

// Without the flags, reading back a record whose count the spin box had limited to its range would
// replace that count with the limited one.
SplitRowsSpec SplitRowsWidget::spec() const
{
    SplitRowsSpec spec;
    spec.mode = mode();
    spec.times = m_timesEdited ? times() : m_loaded.times;
    spec.every = m_everyEdited ? every() : m_loaded.every;
    spec.startColumn = m_startEdited ? startColumn() : m_loaded.startColumn;
    spec.matchOperator = m_operatorEdited ? matchOperator() : m_loaded.matchOperator;
    spec.matchValue = matchValue();
    return spec;
}

// Marks a missing entry only in the mode that uses it: an empty match value when matching names,
// an unset start column when splitting every N columns.
void SplitRowsWidget::setHighlights()
{
    m_matchValueEdit->setHighlightEmpty(m_matchingColNameRadioButton->isChecked());
    m_startColComboBox->setHighlightFirstItem(m_everyNColsRadioButton->isChecked());
    m_matchValueEdit->update();
    m_startColComboBox->update();
}

void SplitRowsWidget::updateEnabled()
{
    const bool matching = m_matchingColNameRadioButton->isChecked();
    const bool everyN = m_everyNColsRadioButton->isChecked();
    m_matchOperationComboBox->setEnabled(matching);
    // A unary operator compares with nothing, so it needs no value.
    m_matchValueEdit->setEnabled(matching && !isUnaryCompareOperator(matchOperator()));
    m_timesSpinBox->setEnabled(everyN);
    m_startColComboBox->setEnabled(everyN);
    // The spacing matters from the second split on: with 1 time the box is off, with 2 it is on.
    m_everySpinBox->setEnabled(everyN && times() > 1);
}

void SplitRowsWidget::onRadioSelectionChanged()
{
    setHighlights();
    updateEnabled();
    // A switch toggles two buttons: one change, reported by the button switched on.
    auto *radio = qobject_cast<QRadioButton *>(sender());
    // A direct call has no radio button as sender and is reported too.
    if (!radio || radio->isChecked())
        emit changed();
}

void SplitRowsWidget::onTimesChanged()
{
    const bool one = times() == 1;
    m_timesSpinBox->setSuffix(one ? tr(" time") : tr(" times"));
    m_startingLabel->setText(one ? tr("before") : tr("starting before"));
    // The spacing box depends on the count, which may just have passed between 1 and 2.
    updateEnabled();
}

void SplitRowsWidget::onSpacingChanged()
{
    m_everySpinBox->setSuffix(every() == 1 ? tr(" column") : tr(" columns"));
}

void SplitRowsWidget::onOperatorChanged()
{
    updateEnabled();
}

void SplitRowsWidget::refreshState()
{
    setHighlights();
    updateEnabled();
    // Sent even if loading changed no control, so that listeners hear of each setSpec().
    emit changed();
    // A spin box sends no valueChanged when it is given the value it already has, so suffixes and
    // label are set here without waiting for a signal.
    onTimesChanged();
    onSpacingChanged();
    updateEnabled();
}
