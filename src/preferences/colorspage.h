#pragma once

// The Colors page of the preferences dialog: the colour scheme of the canvas and, for the
// Custom scheme, the colour of every canvas role, the thickness of connections, the gradient
// of item boxes and the shadows, with a preview canvas drawn in the colours being edited.
//
// The page is also a Colors object: the preview's scene takes its colours, gradient and
// connection thickness from the page instead of from the stored settings, so that nothing is
// stored before the dialog is accepted.

#include "app/colors.h"

#include <QWidget>

class ColorButton;
class GraphPane;
class GraphScene;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class Settings;

class ColorsPage : public QWidget, public Colors
{
    Q_OBJECT

public:
    // The page showing the stored scheme and Custom values of `store` (null: the scheme in
    // force), with its preview built.
    explicit ColorsPage(Settings *store, QWidget *parent = nullptr);

    // Writes the selected scheme and every Custom value.
    void save(Settings &store) const;

    // The answers for the scheme selected on the page.
    QColor color(int role) const override;
    int gradientEffect() const override;
    double connectionThickness() const override;
    using Colors::color;
    using Colors::connectionThickness;
    using Colors::gradientEffect;

    // Loads the custom controls from a scheme.
    void loadSchemeColors(int scheme);
    void refreshPreview();
    // The ColorScheme selected on the page.
    int selectedScheme() const;

    void onColorSchemeChanged();
    void onSelectedFromOSChanged();
    void onCustomSchemeColorChange();
    void onSetCustomButtonClicked();

    // The scene of the preview; a child of the page.
    GraphScene *previewScene = nullptr;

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

private:
    void build();
    void buildPreview();
    void connectControls();
    // The colour button of a role; null outside 0 to 14.
    ColorButton *colorButton(int role) const;
};
