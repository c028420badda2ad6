#pragma once

// The User Interface page of the preferences dialog: theme, tool bar icons, the Right pane's
// processing delay, the zoom wheel, the interface and data table fonts, the data table's
// padding and three behaviours of the panes and file windows.

#include <QFont>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class Settings;

class UserInterfacePage : public QWidget
{
    Q_OBJECT

public:
    // The page loaded from `store` (null: the controls keep their first values).
    explicit UserInterfacePage(Settings *store, QWidget *parent = nullptr);

    // Writes the page's settings, the two edited fonts among them.
    void save(Settings &store) const;

    // Set each label to "family, N pt" of its edited font.
    void updateUiFontLabel();
    void updateDataFontLabel();
    // Offers the one-time tip on monospaced fonts when the edited data font is proportional.
    void offerMonospaceTip();

    void onUiFontChange();
    void onDataFontChange();
    void onDefaultUiFontChange();
    void onDefaultDataFontChange();

    QFont editedUiFont;
    QFont editedDataFont;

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

private:
    void build();
    void load(Settings &store);
};
