/*
 * Builds a one-row delimiter chooser: a combo box whose items carry the delimiter code as their
 * data, and a one-character field that shows only for the custom choice. Both controls report
 * through delimChanged(). The getters read the controls directly, so no second copy of the choice
 * has to be kept in step.
 */
#include "widgets/delimwidget.h"

#include "data/enumerationsio.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/widgetutils.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>

DelimWidget::DelimWidget(QWidget *parent, int delimiter, QChar customChar, bool offerAutomatic)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);

    m_comboBox = new QComboBox(this);
    // As wide as its longest choice at every interface font: the row it shares with the
    // custom character and the panel's other boxes must not cut "Automatic" short.
    m_comboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (int code : delimiterValues(offerAutomatic, true, true))
        m_comboBox->addItem(delimiterName(code), code);
    // The search is by code, not by text or row, so it does not depend on the translated names or
    // their order. A failed search gives -1, which would leave the combo without a current item.
    const int index = m_comboBox->findData(delimiter);
    m_comboBox->setCurrentIndex(index >= 0 ? index : 0);
    QString tip = tr("Choose the delimiter used to separate values in a row.\nChoose '%1' for a "
                     "delimiter not on the list.")
                      .arg(delimiterName(DelimiterCustom));
    tip += offerAutomatic ? tr("\n'Automatic' makes an intelligent guess.")
                          : tr("\nIf in doubt, choose Comma.");
    m_comboBox->setToolTip(tip);
    QSizePolicy comboPolicy(QSizePolicy::Expanding, m_comboBox->sizePolicy().verticalPolicy());
    comboPolicy.setHorizontalStretch(1);
    m_comboBox->setSizePolicy(comboPolicy);
    installWheelFocusFilter(m_comboBox);
    // Connected only after the items and the starting index are set: onComboChanged() uses
    // m_customEdit, which is still null at this point.
    connect(m_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DelimWidget::onComboChanged);
    layout->addWidget(m_comboBox);

    m_customEdit = new HighlightEmptyLineEdit(this);
    m_customEdit->setMaxLength(1);
    m_customEdit->setText(customChar.isNull() ? QString() : QString(customChar));
    m_customEdit->setToolTip(tr("Set the custom delimiter."));
    m_customEdit->setMaximumWidth(3 * QFontMetrics(font()).horizontalAdvance(QLatin1Char('X')));
    connect(m_customEdit, &QLineEdit::textEdited, this, &DelimWidget::delimChanged);
    layout->addWidget(m_customEdit);
    // Set by hand, since the starting index was chosen before the combo was connected.
    m_customEdit->setVisible(this->delimiter() == DelimiterCustom);
}

int DelimWidget::delimiter() const
{
    return toDelimiter(m_comboBox->currentData().toInt());
}

QChar DelimWidget::customDelimiter() const
{
    const QString text = m_customEdit->text();
    // The null character stands for an empty field in both directions: the constructor shows it as
    // empty text.
    return text.isEmpty() ? QChar() : text.at(0);
}

void DelimWidget::onComboChanged()
{
    // Hiding the field keeps its text, so the character is back when the user returns to the
    // custom choice. Until then customDelimiter() still gives it, so delimiter() must be checked
    // first.
    m_customEdit->setVisible(delimiter() == DelimiterCustom);
    emit delimChanged();
}
