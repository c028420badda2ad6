#pragma once

#include "editors/parameterwidget.h"

#include <QLocale>
#include <QMap>
#include <QWidget>

class QComboBox;

// Editor of a locale option: a language box and a country box. Picking a language selects
// that language's own country and writes the option once.
class LocaleParameterWidget : public QWidget, public ParameterEditor<LocaleParameterWidget>
{
    Q_OBJECT

public:
    LocaleParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool interactionInProgress() const override;
    QVariant value() const override;

    QComboBox *languageBox() const { return m_languageBox; }
    QComboBox *countryBox() const { return m_countryBox; }

public slots:
    void onChanged();
    void onLanguageChanged();
    void onCountryChanged();

private:
    QComboBox *m_languageBox = nullptr;
    QComboBox *m_countryBox = nullptr;
    QMap<QString, QLocale::Language> m_languages;
    QMap<QString, QLocale::Country> m_countries;
};
