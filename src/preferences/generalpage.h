#pragma once

// The General page of the preferences dialog: start-up, Auto Run on opening, clipboard
// format, optimisation, memory limit, where the preferences are stored, the default locale
// and the sound after processing.

#include <QWidget>

class LocaleWidget;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class Settings;

class GeneralPage : public QWidget
{
    Q_OBJECT

public:
    // The page loaded from `store` (null: the controls keep their first values).
    explicit GeneralPage(Settings *store, QWidget *parent = nullptr);

    // Writes the page's settings.
    void save(Settings &store) const;
    // Moves the store to the ini file or back at once; a failed move is reported and the
    // combo returns to where the store is.
    void onPrefsLocationChanged();

    QComboBox *m_startOpenComboBox = nullptr;
    QComboBox *m_openAutoRunComboBox = nullptr;
    QComboBox *m_copyToClipAsComboBox = nullptr;
    QComboBox *m_optimizeForComboBox = nullptr;
    QDoubleSpinBox *m_maxMemorySpinBox = nullptr;
    QComboBox *m_prefsLocationComboBox = nullptr;
    LocaleWidget *m_defaultLocaleWidget = nullptr;
    QCheckBox *m_warnOnLocaleChangeCheckBox = nullptr;
    QCheckBox *m_makeSoundCheckBox = nullptr;

private:
    void load(Settings &store);
};
