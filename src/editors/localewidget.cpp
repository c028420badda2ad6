/*
 * Lets the user pick a locale as a language and one of that language's countries. The boxes hold
 * only names; two maps, filled together with them, give the enum values, and the country list
 * depends on the current language. The static functions keep no state of their own and work on the
 * boxes and maps passed in, so other editors can share them. Choices made in the boxes are
 * reported by changed(), while setLocale() loads a locale silently.
 */
#include "editors/localewidget.h"

#include "app/settings.h"
#include "data/environment.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

const char LanguageTipDefault[] =
    "Choose the default language locale for new .transform files.\nThe locale affects how "
    "numbers and dates are interpreted\n(e.g. whether the decimal separator is a Dot or a "
    "Comma).\nIt does not change the language of the user interface, which is English only.";
const char LanguageTipDocument[] =
    "Set the language locale for the current .transform file.\nThe locale affects how numbers "
    "and dates are interpreted\n(e.g. whether the decimal separator is a Dot or a Comma).\nIt "
    "does not change the language of the user interface, which is English only.";
const char CountryTipDefault[] =
    "Choose the default country locale for new .transform files.\nThe locale affects how "
    "numbers and dates are displayed\n(e.g. whether the decimal separator is a Dot or a "
    "Comma).\nIt does not change the language of the user interface, which is English only.";
const char CountryTipDocument[] =
    "Set the country locale for the current .transform file.\nThe locale affects how numbers "
    "and dates are displayed\n(e.g. whether the decimal separator is a Dot or a Comma).\nIt "
    "does not change the language of the user interface, which is English only.";

} // namespace

LocaleWidget::LocaleWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *row = new QHBoxLayout();
    m_languageBox = new QComboBox(this);
    m_countryBox = new QComboBox(this);
    m_defaultButton = new QPushButton(tr("Default"), this);
    row->addWidget(m_languageBox);
    row->addWidget(m_countryBox);
    row->addWidget(m_defaultButton);
    layout->addLayout(row);
    installWheelFocusFilter(m_languageBox);
    installWheelFocusFilter(m_countryBox);
    fillLanguages(m_languageBox, m_languages);
    // Focus given to the widget as a whole lands in the language box.
    setFocusProxy(m_languageBox);
    connect(m_languageBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LocaleWidget::onLanguageChanged);
    connect(m_countryBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LocaleWidget::onCountryChanged);
    connect(m_defaultButton, &QPushButton::clicked, this, &LocaleWidget::onDefault);
}

// The box lists the map's keys, so its entries come in the map's sorted order. Adding items to an
// empty combo box selects the first one, hence the reset to -1: no language is chosen until a
// locale is loaded.
void LocaleWidget::fillLanguages(QComboBox *box, QMap<QString, QLocale::Language> &languages)
{
    languages = languageNames();
    SignalBlocker blocker;
    blocker.block(box);
    box->addItems(languages.keys());
    box->setCurrentIndex(-1);
}

void LocaleWidget::fillCountries(QComboBox *languageBox, QComboBox *countryBox,
                                 const QMap<QString, QLocale::Language> &languages,
                                 QMap<QString, QLocale::Country> &countries)
{
    // A box without a selection has an empty text, which is not found and gives AnyLanguage.
    const QLocale::Language language =
        languages.value(languageBox->currentText(), QLocale::AnyLanguage);
    countries = countryNamesForLanguage(language);
    SignalBlocker blocker;
    blocker.block(countryBox);
    countryBox->clear();
    countryBox->addItems(countries.keys());
    // Preselects the country Qt assigns to the bare language, e.g. Germany for German. If the list
    // lacks it, findText() returns -1 and the box shows no country.
    countryBox->setCurrentIndex(
        countryBox->findText(QLocale::countryToString(QLocale(language).country())));
}

void LocaleWidget::selectLocale(const QLocale &locale, QComboBox *languageBox,
                                QComboBox *countryBox,
                                const QMap<QString, QLocale::Language> &languages,
                                QMap<QString, QLocale::Country> &countries)
{
    SignalBlocker blocker;
    blocker.block(languageBox);
    blocker.block(countryBox);
    // The language has to be set first because fillCountries() reads it from the box. For German
    // (Austria) the refill lists the countries of German and selects Germany; the last step then
    // replaces that with Austria.
    languageBox->setCurrentIndex(languageBox->findText(QLocale::languageToString(locale.language()),
                                                       Qt::MatchExactly | Qt::MatchCaseSensitive));
    fillCountries(languageBox, countryBox, languages, countries);
    // A country missing from the list clears the selection, which localeOf() reads as AnyCountry.
    countryBox->setCurrentIndex(countryBox->findText(QLocale::countryToString(locale.country()),
                                                     Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Names not found in the maps become AnyLanguage or AnyCountry. With AnyCountry, QLocale itself
// picks a country for the language.
QLocale LocaleWidget::localeOf(const QComboBox *languageBox, const QComboBox *countryBox,
                               const QMap<QString, QLocale::Language> &languages,
                               const QMap<QString, QLocale::Country> &countries)
{
    return QLocale(languages.value(languageBox->currentText(), QLocale::AnyLanguage),
                   countries.value(countryBox->currentText(), QLocale::AnyCountry));
}

// Loads a locale and sets the mode: with isDefault the widget edits the default for new documents,
// otherwise the locale of one document. The mode decides the tooltips and, through m_isDefault,
// what defaultLocale() returns.
void LocaleWidget::setLocale(const QLocale &locale, bool isDefault)
{
    SignalBlocker blocker;
    blocker.block(this);
    selectLocale(locale, m_languageBox, m_countryBox, m_languages, m_countries);
    m_languageBox->setToolTip(isDefault ? tr(LanguageTipDefault) : tr(LanguageTipDocument));
    m_countryBox->setToolTip(isDefault ? tr(CountryTipDefault) : tr(CountryTipDocument));
    m_defaultButton->setToolTip(isDefault ? tr("Set the default locale from the operating system.")
                                          : tr("Set to the 'Default locale' from 'Preferences'."));
    m_isDefault = isDefault;
}

QLocale LocaleWidget::locale() const
{
    return localeOf(m_languageBox, m_countryBox, m_languages, m_countries);
}

// The default for new documents can only fall back on the operating system's locale, while a
// document falls back on the preferences, or on the system when there are no settings.
QLocale LocaleWidget::defaultLocale() const
{
    if (m_isDefault)
        return QLocale::system();
    Settings *store = settings();
    return store ? store->locale() : QLocale::system();
}

void LocaleWidget::onLanguageChanged()
{
    // Refilled before the signal, so that a receiver calling locale() gets the new language with
    // its own country. The refill blocks the country box, so one choice of a language emits
    // changed() once.
    fillCountries(m_languageBox, m_countryBox, m_languages, m_countries);
    emit changed();
}

void LocaleWidget::onCountryChanged()
{
    emit changed();
}

void LocaleWidget::onChanged()
{
    emit changed();
}

void LocaleWidget::onDefault()
{
    // Passing the current mode on keeps the tooltips and the meaning of the button as they are.
    setLocale(defaultLocale(), m_isDefault);
}
