/*
 * Edits a locale option with two linked combo boxes, leaving the lists and the conversion to and
 * from QLocale to LocaleWidget's static functions. The two maps turn the shown names back into
 * Qt's enum values, so they have to match what the boxes list. A user's choice in either box ends
 * in onChanged(), which writes the option and then reports the change.
 */
#include "editors/localeparameterwidget.h"

#include "editors/localewidget.h"
#include "transform/parameter.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

LocaleParameterWidget::LocaleParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterEditor(parameter)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *row = new QHBoxLayout();
    m_languageBox = new QComboBox(this);
    m_countryBox = new QComboBox(this);
    row->addWidget(m_languageBox);
    row->addWidget(m_countryBox);
    layout->addLayout(row);
    installWheelFocusFilter(m_languageBox);
    installWheelFocusFilter(m_countryBox);
    // The language names have to be in place before the option is loaded, because the load looks
    // up the language by its text; the connects come last so that neither step writes the option.
    LocaleWidget::fillLanguages(m_languageBox, m_languages);
    updateFromParameter();
    connect(m_languageBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LocaleParameterWidget::onLanguageChanged);
    connect(m_countryBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LocaleParameterWidget::onCountryChanged);
}

void LocaleParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    SignalBlocker blocker;
    blocker.block(this);
    LocaleWidget::selectLocale(shownOption().localeValue(), m_languageBox, m_countryBox,
                               m_languages, m_countries);
}

bool LocaleParameterWidget::interactionInProgress() const
{
    // An open popup of either box counts as an interaction.
    return (m_languageBox->view() && m_languageBox->view()->isVisible()) ||
           (m_countryBox->view() && m_countryBox->view()->isVisible());
}

QVariant LocaleParameterWidget::value() const
{
    return LocaleWidget::localeOf(m_languageBox, m_countryBox, m_languages, m_countries);
}

void LocaleParameterWidget::onChanged()
{
    updateParameter();
    emit parameterValueChanged(true);
}

// The countries are refilled with the country box's signals blocked, so that the option is
// written once, with the language's own country, and not first with a passing one.
void LocaleParameterWidget::onLanguageChanged()
{
    LocaleWidget::fillCountries(m_languageBox, m_countryBox, m_languages, m_countries);
    onChanged();
}

void LocaleParameterWidget::onCountryChanged()
{
    onChanged();
}
