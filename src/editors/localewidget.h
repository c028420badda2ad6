#pragma once

#include <QLocale>
#include <QMap>
#include <QWidget>

class QComboBox;
class QPushButton;

// A language box, a country box (the countries for which Qt has a locale of the chosen
// language) and a "Default" button. Edits either the program-wide default locale or, after
// setLocale(…, false), the locale of the current document; the mode decides the tool tips
// and what "Default" picks.
class LocaleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LocaleWidget(QWidget *parent = nullptr);

    // Shows the locale without emitting changed(); sets the mode and its tool tips.
    void setLocale(const QLocale &locale, bool isDefault);
    // The locale of the names shown; a name not in the lists gives Any language or country.
    QLocale locale() const;
    // The operating system's locale in default mode, else the preferences' default locale.
    QLocale defaultLocale() const;
    bool isDefault() const { return m_isDefault; }

    QComboBox *languageBox() const { return m_languageBox; }
    QComboBox *countryBox() const { return m_countryBox; }
    QPushButton *defaultButton() const { return m_defaultButton; }

    // Shared with the locale option editor: fill the language box and its map; refill the
    // country box for the current language, selecting that language's own country silently;
    // the locale of the current names.
    static void fillLanguages(QComboBox *box, QMap<QString, QLocale::Language> &languages);
    static void fillCountries(QComboBox *languageBox, QComboBox *countryBox,
                              const QMap<QString, QLocale::Language> &languages,
                              QMap<QString, QLocale::Country> &countries);
    static void selectLocale(const QLocale &locale, QComboBox *languageBox, QComboBox *countryBox,
                             const QMap<QString, QLocale::Language> &languages,
                             QMap<QString, QLocale::Country> &countries);
    static QLocale localeOf(const QComboBox *languageBox, const QComboBox *countryBox,
                            const QMap<QString, QLocale::Language> &languages,
                            const QMap<QString, QLocale::Country> &countries);

signals:
    void changed();

public slots:
    void onLanguageChanged();
    void onCountryChanged();
    void onChanged();
    void onDefault();

private:
    QComboBox *m_languageBox = nullptr;
    QComboBox *m_countryBox = nullptr;
    QPushButton *m_defaultButton = nullptr;
    QMap<QString, QLocale::Language> m_languages;
    QMap<QString, QLocale::Country> m_countries;
    bool m_isDefault = true;
};
