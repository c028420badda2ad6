/*
 * Edits a one-character option through a combo with two fixed characters and a free choice that
 * has its own small edit. The combo's index decides what value() returns: '0', a space, or what
 * the edit's text converts to. A change in either child writes the option first, then gives the
 * edit the focus if it is in use, and last emits parameterValueChanged.
 */
#include "editors/charparameterwidget.h"

#include "data/codepoints.h"
#include "transform/parameter.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>

#include <algorithm>

CharParameterWidget::CharParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterEditor(parameter)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(1, 1, 1, 1);
    m_combo = new QComboBox(this);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    installWheelFocusFilter(m_combo);
    const QStringList choices{tr("Zeros"), tr("Spaces"), tr("<Other>")};
    m_combo->addItems(choices);
    // The row ends in a stretch, so the combo gets no more than its size hint: wide enough
    // for the longest choice (with the default of 0 characters it shows one clipped glyph).
    int longest = 0;
    for (const QString &choice : choices)
        longest = std::max(longest, int(choice.size()));
    m_combo->setMinimumContentsLength(longest);
    m_edit = new HighlightEmptyLineEdit(this);
    // Two units: a character beyond the Basic Multilingual Plane (an emoji) is a pair.
    m_edit->setMaxLength(2);
    m_edit->setMaximumWidth(3 * fontMetrics().horizontalAdvance(QLatin1Char('X')));
    m_edit->setSelectAllOnKeyPress(true);
    m_edit->setToolTip(tr("Type any single character."));
    m_edit->hide();
    layout->addWidget(m_combo);
    layout->addWidget(m_edit);
    layout->addStretch();
    updateFromParameter();
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CharParameterWidget::onComboChanged);
    connect(m_edit, &QLineEdit::textEdited, this, &CharParameterWidget::onChanged);
}

void CharParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    SignalBlocker blocker;
    blocker.block(this);
    // Unblocked, a new index would run onComboChanged, which writes the option back and moves the
    // focus during a mere refresh.
    blocker.block(m_combo);
    blocker.block(m_edit);
    const QChar c = shownOption().charValue();
    // '0' gives index 0, a space gives 1, and any other character, the null character included,
    // gives 2.
    const int choice = c == QLatin1Char('0') ? Zeros : c == QLatin1Char(' ') ? Spaces : Other;
    m_combo->setCurrentIndex(choice);
    // The edit is filled even while hidden, so a switch to "<Other>" starts from the text loaded
    // last.
    m_edit->setText(shownOption().charText());
    m_edit->setVisible(choice == Other);
    if (!m_parameter->toolTip().isEmpty())
        m_combo->setToolTip(m_parameter->toolTip());
}

bool CharParameterWidget::interactionInProgress() const
{
    return m_combo->view() && m_combo->view()->isVisible();
}

QVariant CharParameterWidget::value() const
{
    switch (m_combo->currentIndex()) {
    case Zeros:
        return QChar(QLatin1Char('0'));
    case Spaces:
        return QChar(QLatin1Char(' '));
    default:
        return Parameter::charFromText(m_edit->text());
    }
}

void CharParameterWidget::focusOtherEdit()
{
    if (m_combo->currentIndex() != Other)
        return;
    // With the whole text selected, the next key replaces the character instead of adding a second
    // one.
    m_edit->selectAll();
    m_edit->setFocus();
}

void CharParameterWidget::onComboChanged()
{
    // The edit has to be visible before focusOtherEdit runs, since a hidden widget cannot hold the
    // focus.
    m_edit->setVisible(m_combo->currentIndex() == Other);
    updateParameter();
    focusOtherEdit();
    emit parameterValueChanged(true);
}

void CharParameterWidget::onChanged()
{
    // One character: a pasted text keeps its first.
    const QString first = firstCodePoint(m_edit->text());
    // Pasting "ab" leaves "a", while an emoji made of two units is one code point and stays whole.
    // setText does not emit textEdited, so this slot is not entered again.
    if (first != m_edit->text())
        m_edit->setText(first);
    updateParameter();
    focusOtherEdit();
    emit parameterValueChanged(true);
}
