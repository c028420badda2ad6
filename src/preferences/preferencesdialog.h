#pragma once

// The modal dialog that edits the program-wide settings on six pages: General, User
// Interface, Dates, Input Extensions, Output Extensions and Colors. It loads every control
// from the store when built and writes every setting in one pass on OK; Cancel writes
// nothing. Only the store location acts at once: changing it moves the store.
//
// The dialog is also a Colors object: while it is open its preview canvas takes the colours,
// gradient and connection thickness of the Colors page instead of the stored ones.

#include "app/colors.h"

#include <QDialog>
#include <QFont>

class ColorButton;
class FileExtensionsTableWidget;
class GraphPane;
class GraphScene;
class LocaleWidget;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QWidget;

class PreferencesDialog : public QDialog, public Colors
{
    Q_OBJECT

public:
    explicit PreferencesDialog(QWidget *parent);
    ~PreferencesDialog() override;

    // Validates both extension tables, writes every setting, syncs the store and closes.
    void accept() override;

    // The Colors page's answers for the scheme selected on the page.
    QColor color(int role) const override;
    int gradientEffect() const override;
    double connectionThickness() const override;
    using Colors::color;
    using Colors::connectionThickness;
    using Colors::gradientEffect;

    void updateUiFontLabel();
    void updateDataFontLabel();
    // Loads the custom controls of the Colors page from a scheme.
    void loadSchemeColors(int scheme);
    void refreshPreview();
    // The ColorScheme selected on the Colors page.
    int selectedScheme() const;
    GraphScene *previewScene = nullptr;
    // Offers the one-time tip on monospaced fonts when the edited data font is proportional.
    void offerMonospaceTip();

    QFont editedUiFont;
    QFont editedDataFont;

    // Form widgets, by their object names.
    QTabWidget *m_tabWidget = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QWidget *m_generalTab = nullptr;
    QWidget *tab = nullptr;
    QWidget *m_datesTab = nullptr;
    QWidget *m_inputExtensionsTab = nullptr;
    QWidget *m_outputExtensionsTab = nullptr;
    QWidget *m_colorsTab = nullptr;
    // General
    QComboBox *m_startOpenComboBox = nullptr;
    QComboBox *m_openAutoRunComboBox = nullptr;
    QComboBox *m_copyToClipAsComboBox = nullptr;
    QComboBox *m_optimizeForComboBox = nullptr;
    QDoubleSpinBox *m_maxMemorySpinBox = nullptr;
    QComboBox *m_prefsLocationComboBox = nullptr;
    LocaleWidget *m_defaultLocaleWidget = nullptr;
    QCheckBox *m_warnOnLocaleChangeCheckBox = nullptr;
    QCheckBox *m_makeSoundCheckBox = nullptr;
    // User Interface
    QLabel *m_uiThemeLabel = nullptr;
    QComboBox *m_uiThemeComboBox = nullptr;
    QComboBox *m_iconSizeComboBox = nullptr;
    QDoubleSpinBox *m_delayDoubleSpinBox = nullptr;
    QComboBox *m_mouseWheelBehaviourComboBox = nullptr;
    QSlider *m_mouseWheelSensitivitySlider = nullptr;
    QLabel *m_uiFontLabel = nullptr;
    QPushButton *m_uiFontButton = nullptr;
    QPushButton *m_defaultUiFontButton = nullptr;
    QLabel *m_dataFontLabel = nullptr;
    QPushButton *m_dataFontButton = nullptr;
    QPushButton *m_defaultDataFontButton = nullptr;
    QSpinBox *m_dataFontPaddingSpinBox = nullptr;
    QCheckBox *m_grayLeftPaneButtonsCheckBox = nullptr;
    QCheckBox *m_autoMoveNotesCheckBox = nullptr;
    QCheckBox *m_useNativeFileDialogsCheckBox = nullptr;
    // Dates
    QPushButton *m_defaultUSDatesButton = nullptr;
    QPushButton *m_defaultNonUSDatesButton = nullptr;
    QPlainTextEdit *m_dateTextEdit = nullptr;
    // Extensions
    FileExtensionsTableWidget *m_inputExtensionsTableWidget = nullptr;
    QDialogButtonBox *m_inputExtensionsButtonBox = nullptr;
    QPlainTextEdit *m_blockedInputExtensionsTextEdit = nullptr;
    FileExtensionsTableWidget *m_outputExtensionsTableWidget = nullptr;
    QDialogButtonBox *m_outputExtensionsButtonBox = nullptr;
    QPlainTextEdit *m_blockedOutputExtensionsTextEdit = nullptr;
    QPushButton *m_inputAddButton = nullptr;
    QPushButton *m_inputRemoveButton = nullptr;
    QPushButton *m_inputDefaultButton = nullptr;
    QPushButton *m_outputAddButton = nullptr;
    QPushButton *m_outputRemoveButton = nullptr;
    QPushButton *m_outputDefaultButton = nullptr;
    // Colors
    QLabel *m_colorSchemeLabel = nullptr;
    QComboBox *m_colorSchemeComboBox = nullptr;
    QWidget *m_customColorsWidget = nullptr;
    QLabel *m_selectionLabel = nullptr;
    QCheckBox *m_selectedFromOSCheckBox = nullptr;
    ColorButton *m_selectedColorButton = nullptr;
    ColorButton *m_backgroundColorButton = nullptr;
    ColorButton *m_connectionsColorButton = nullptr;
    QSlider *m_connectionsThicknessSlider = nullptr;
    ColorButton *m_inputBoxColorButton = nullptr;
    ColorButton *m_inputBorderColorButton = nullptr;
    ColorButton *m_inputTextColorButton = nullptr;
    ColorButton *m_transformBoxColorButton = nullptr;
    ColorButton *m_transformBorderColorButton = nullptr;
    ColorButton *m_transformTextColorButton = nullptr;
    ColorButton *m_outputBoxColorButton = nullptr;
    ColorButton *m_outputBorderColorButton = nullptr;
    ColorButton *m_outputTextColorButton = nullptr;
    QSlider *m_gradientSlider = nullptr;
    ColorButton *m_noteBorderColorButton = nullptr;
    ColorButton *m_noteTextColorButton = nullptr;
    QCheckBox *m_shadowsCheckBox = nullptr;
    ColorButton *m_shadowColorButton = nullptr;
    QComboBox *m_setCustomToCombo = nullptr;
    QPushButton *m_setCustomToButton = nullptr;
    GraphPane *m_previewGraphView = nullptr;

public slots:
    void onHelpRequested();
    void onUiFontChange();
    void onDataFontChange();
    void onDefaultUiFontChange();
    void onDefaultDataFontChange();
    void onDefaultUSDateFormats();
    void onDefaultNonUSDateFormats();
    void onPrefsLocationChanged();
    void onColorSchemeChanged();
    void onSelectedFromOSChanged();
    void onCustomSchemeColorChange();
    void onSetCustomButtonClicked();

private:
    void buildGeneralPage();
    void buildUserInterfacePage();
    void buildDatesPage();
    QWidget *buildExtensionsPage(bool input);
    void buildColorsPage();
    void buildPreview();
    void loadControls();
    void setUpExtensionsPage(bool input);
    void connectColorsPage();
    // The colour button of a role; null outside 0 to 14.
    ColorButton *colorButton(int role) const;
};

// Selects the item whose data equals `value`; when none has it, the item whose data equals
// `defaultValue` (else the first item).
void selectComboData(QComboBox *combo, int value, int defaultValue = 0);
// Selects the index `value` when the combo has it, else `defaultIndex`.
void selectComboIndex(QComboBox *combo, int value, int defaultIndex);
