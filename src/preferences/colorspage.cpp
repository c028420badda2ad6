/*
 * Lets the user choose a canvas colour scheme and edit the Custom one, with a small preview graph.
 * The constructor creates the controls, fills them, builds the preview and then connects the
 * signals. From then on, a change the preview can show reaches a slot that ends in refreshPreview,
 * and the preview's scene asks the page itself for its colours. The page answers from the
 * application's colours for a built-in scheme and from its live controls for Custom. An invalid
 * QColor means "use the system colour" for the selection and "no shadow" for the shadow. Settings
 * are written in save alone.
 */
#include "preferences/colorspage.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/settings.h"
#include "canvas/graphpane.h"
#include "data/enumerationsui.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "preferences/preferencesform.h"
#include "transforms/format/transformcase.h"
#include "widgets/colorbutton.h"
#include "widgets/widgetutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace
{

// The selection colour the canvas draws when the scheme leaves it to the system.
QColor systemHighlightColor()
{
    // The palette is read at each call and not cached, so a changed system palette is picked up
    // the next time the selection button is filled.
    return QGuiApplication::palette().color(QPalette::Highlight);
}

} // namespace

// The order matters. Slider ranges come before loadSchemeColors, because a slider clamps setValue
// to the range in force. Signals are connected last, so filling the combos and the custom controls
// runs no slot of the page; the visibility of the custom panel and the preview are therefore
// brought up to date by hand at the end.
ColorsPage::ColorsPage(Settings *store, QWidget *parent) : QWidget(parent)
{
    build();
    m_gradientSlider->setMaximum(Colors::maxGradientEffect());
    // The slider counts half units of thickness, so 2 to 10 stands for 1.0 to 5.0.
    m_connectionsThicknessSlider->setRange(2, 10);
    installWheelFocusFilter(m_colorSchemeComboBox);
    installWheelFocusFilter(m_setCustomToCombo);

    // Labels aligned, schemes listed, custom values loaded, preview built.
    const int w =
        qMax(m_colorSchemeLabel->sizeHint().width(), m_selectionLabel->sizeHint().width());
    // The two labels live in different layouts, the form and the grid inside the custom panel, so
    // no single layout can match them. Both get the larger size hint: hints of 80 and 60 give 80
    // for each.
    m_colorSchemeLabel->setMinimumWidth(w);
    m_selectionLabel->setFixedWidth(w);
    for (int code : colorSchemeValues()) {
        m_colorSchemeComboBox->addItem(colorSchemeName(code), code);
        // Custom is left out here because it is the target of the copy, not a scheme to copy from.
        // The scheme code travels as item data, so the slots need neither the text nor the
        // position of an entry.
        if (code != SchemeCustom)
            m_setCustomToCombo->addItem(colorSchemeName(code), code);
    }
    const int storedScheme = store ? store->colorScheme() : Colors::currentScheme();
    selectComboData(m_colorSchemeComboBox, storedScheme, defaultColorScheme(isDarkUiTheme()));
    // The Custom values are loaded even when another scheme is selected, since save writes them in
    // any case and the user may switch to Custom later.
    loadSchemeColors(SchemeCustom);
    buildPreview();
    connectControls();
    m_customColorsWidget->setVisible(selectedScheme() == SchemeCustom);
    refreshPreview();
}

// Creates the widgets and layouts without values or connections; the constructor adds those. The
// custom controls are children of m_customColorsWidget, so hiding that one widget hides them
// together.
void ColorsPage::build()
{
    setObjectName(QStringLiteral("this"));
    auto *form = named(new QFormLayout(this), "formLayout_3");
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_colorSchemeLabel = namedLabel(tr("Color scheme:"), "m_colorSchemeLabel", this);
    m_colorSchemeComboBox = named(new QComboBox(this), "m_colorSchemeComboBox");
    m_colorSchemeComboBox->setToolTip(
        tr("Choose a color scheme for the Center pane.\nSelect 'Custom' to set your own."));
    form->addRow(m_colorSchemeLabel, m_colorSchemeComboBox);

    m_customColorsWidget = named(new QWidget(this), "m_customColorsWidget");
    auto *panel = new QVBoxLayout(m_customColorsWidget);
    panel->setContentsMargins(0, 0, 0, 0);
    auto *grid = named(new QGridLayout(), "gridLayout");
    panel->addLayout(grid);
    QWidget *p = m_customColorsWidget;

    // The colour starts out invalid and is filled in by loadSchemeColors. The fixed width keeps
    // the buttons of the Fill, Border and Text columns equal.
    auto button = [p](const char *name, const QString &tip) {
        auto *b = named(new ColorButton(p, QColor()), name);
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setFixedWidth(64);
        return b;
    };
    // The trailing stretch takes up the spare width, so the two widgets stay together at the left
    // of their cell.
    auto pair = [](QWidget *a, QWidget *b) {
        auto *row = new QHBoxLayout();
        row->addWidget(a);
        row->addWidget(b);
        row->addStretch();
        return row;
    };

    m_selectionLabel = namedLabel(tr("Selection:"), "m_selectionLabel", p);
    m_selectedFromOSCheckBox =
        named(new QCheckBox(tr("from operating system"), p), "m_selectedFromOSCheckBox");
    m_selectedFromOSCheckBox->setToolTip(
        tr("Check to use the operating system selection highlight color in the Center pane."));
    m_selectedColorButton =
        button("m_selectedColorButton", tr("The selection highlight color for the Center pane. "
                                           "Disabled if 'from operating system' is checked. "));
    // Overrides the StrongFocus that the lambda has just set, so this button is not reached with
    // the Tab key.
    m_selectedColorButton->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_selectionLabel, 0, 0);
    grid->addLayout(pair(m_selectedFromOSCheckBox, m_selectedColorButton), 0, 1, 1, 3);

    m_backgroundColorButton =
        button("m_backgroundColorButton", tr("Center pane background color."));
    grid->addWidget(namedLabel(tr("Background:"), "m_backgroundLabel", p), 1, 0);
    grid->addWidget(m_backgroundColorButton, 1, 1, 1, 3, Qt::AlignLeft);

    m_connectionsColorButton =
        button("m_connectionsColorButton", tr("Center pane connections color."));
    m_connectionsThicknessSlider =
        named(new QSlider(Qt::Horizontal, p), "m_connectionsThicknessSlider");
    m_connectionsThicknessSlider->setToolTip(tr("Connection thickness."));
    grid->addWidget(namedLabel(tr("Connections:"), "m_connectionsLabel", p), 2, 0);
    grid->addWidget(m_connectionsColorButton, 2, 1, Qt::AlignLeft);
    grid->addLayout(pair(namedLabel(tr("Thickness:"), "label_18", p), m_connectionsThicknessSlider),
                    2, 2, 1, 2);
    // Grid columns are 0 for the row label and 1 to 3 for Fill, Border and Text. Row 3 is only a
    // gap of 8 pixels above the headings in row 4.
    grid->addItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 1);
    grid->addWidget(namedLabel(tr("Fill"), "label_20", p), 4, 1);
    grid->addWidget(namedLabel(tr("Border"), "label_21", p), 4, 2);
    grid->addWidget(namedLabel(tr("Text"), "label_22", p), 4, 3);

    m_inputBoxColorButton =
        button("m_inputBoxColorButton", tr("Center pane input item fill color."));
    m_inputBorderColorButton =
        button("m_inputBorderColorButton", tr("Center pane input item border color."));
    m_inputTextColorButton =
        button("m_inputTextColorButton", tr("Center pane input item text color."));
    m_transformBoxColorButton =
        button("m_transformBoxColorButton", tr("Center pane transform item fill color."));
    m_transformBorderColorButton =
        button("m_transformBorderColorButton", tr("Center pane transform item border color."));
    m_transformTextColorButton =
        button("m_transformTextColorButton", tr("Center pane transform item text color."));
    m_outputBoxColorButton =
        button("m_outputBoxColorButton", tr("Center pane output item fill color."));
    m_outputBorderColorButton =
        button("m_outputBorderColorButton", tr("Center pane output item border color."));
    m_outputTextColorButton =
        button("m_outputTextColorButton", tr("Center pane output item text color."));
    // The button order inside a row must follow the headings Fill, Border, Text, because the index
    // in the array decides the grid column.
    const struct {
        const char *labelName;
        QString text;
        ColorButton *buttons[3];
    } rows[] = {
        {"m_inputsLabel",
         tr("Inputs:"),
         {m_inputBoxColorButton, m_inputBorderColorButton, m_inputTextColorButton}},
        {"m_transformsLabel",
         tr("Transforms:"),
         {m_transformBoxColorButton, m_transformBorderColorButton, m_transformTextColorButton}},
        {"m_outputsLabel",
         tr("Outputs:"),
         {m_outputBoxColorButton, m_outputBorderColorButton, m_outputTextColorButton}},
    };
    // The three table rows take grid rows 5, 6 and 7. The rows below use fixed numbers from 8 on,
    // so another entry in the table means renumbering them.
    int gridRow = 5;
    for (const auto &r : rows) {
        grid->addWidget(namedLabel(r.text, r.labelName, p), gridRow, 0);
        for (int c = 0; c < 3; ++c)
            grid->addWidget(r.buttons[c], gridRow, c + 1, Qt::AlignLeft);
        ++gridRow;
    }
    m_gradientSlider = named(new QSlider(Qt::Horizontal, p), "m_gradientSlider");
    m_gradientSlider->setToolTip(tr("All the way left = No gradient.\nAll the way right = Maximum "
                                    "gradient.\nWorks best for dark color schemes."));
    grid->addWidget(namedLabel(tr("Gradient effect:"), "label_16", p), 8, 0);
    grid->addWidget(m_gradientSlider, 8, 1, 1, 3);
    const QString noteTip = tr("Set the fill color for each note item in the Right pane.");
    m_noteBorderColorButton =
        button("m_noteBorderColorButton", tr("Center pane note item border color. ") + noteTip);
    m_noteTextColorButton =
        button("m_noteTextColorButton", tr("Center pane note item text color. ") + noteTip);
    grid->addWidget(namedLabel(tr("Notes:"), "m_notesLabel", p), 9, 0);
    // Notes start in column 2, under Border, and leave the Fill column empty: a note's fill is set
    // per note and is not part of a scheme.
    grid->addWidget(m_noteBorderColorButton, 9, 2, Qt::AlignLeft);
    grid->addWidget(m_noteTextColorButton, 9, 3, Qt::AlignLeft);
    m_shadowsCheckBox = named(new QCheckBox(p), "m_shadowsCheckBox");
    m_shadowsCheckBox->setToolTip(tr("Check to show shadows in the Center pane."));
    m_shadowColorButton = button("m_shadowColorButton", tr("The Center pane shadow color."));
    grid->addWidget(namedLabel(tr("Shadows:"), "m_shadowsLabel", p), 10, 0);
    grid->addLayout(pair(m_shadowsCheckBox, m_shadowColorButton), 10, 1, 1, 2);

    auto *customRow = new QHBoxLayout();
    customRow->setSpacing(2);
    m_setCustomToCombo = named(new QComboBox(p), "m_setCustomToCombo");
    m_setCustomToCombo->setToolTip(tr("Choose a color scheme to base your custom color scheme on "
                                      "then click the 'Set Custom To' button."));
    m_setCustomToButton = named(new QPushButton(tr("<< Set Custom To"), p), "m_setCustomToButton");
    m_setCustomToButton->setToolTip(tr("Set the custom colors to the color scheme selected in the "
                                       "drop-down menu to the left."));
    customRow->addStretch();
    customRow->addWidget(m_setCustomToCombo);
    customRow->addWidget(m_setCustomToButton);
    customRow->addStretch();
    panel->addLayout(customRow);
    // A row added without a label spans both form columns, so the panel uses the full width of the
    // page.
    form->addRow(m_customColorsWidget);

    auto *group = named(new QGroupBox(tr("Preview"), this), "groupBox");
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *groupLayout = new QVBoxLayout(group);
    // The pane starts without a scene; buildPreview creates the scene and attaches it.
    m_previewGraphView = named(new GraphPane(nullptr, group), "m_previewGraphView");
    m_previewGraphView->setMinimumHeight(150);
    m_previewGraphView->setFocusPolicy(Qt::NoFocus);
    m_previewGraphView->setToolTip(tr("Preview of the selected color scheme."));
    groupLayout->addWidget(m_previewGraphView);
    form->addRow(group);
}

// Stores the scheme and also the Custom values, whichever scheme is selected, so edits made before
// switching to a built-in scheme are kept. The values come straight from the controls and not from
// color(), which would answer for the selected scheme.
void ColorsPage::save(Settings &store) const
{
    store.setColorScheme(selectedScheme());
    // Relies on the roles being consecutive, with selection first and shadow last. A role added in
    // between needs its own case in colorButton, because the result is used here without a null
    // check.
    for (int role = RoleSelection; role <= RoleShadow; ++role) {
        QColor c;
        // With the box checked an invalid colour is stored, not the system colour the button
        // shows. loadSchemeColors checks the box again when it meets an invalid colour, so the
        // choice survives a later change of the system palette.
        if (role == RoleSelection)
            c = m_selectedFromOSCheckBox->isChecked() ? QColor() : m_selectedColorButton->color();
        else if (role == RoleShadow)
            c = m_shadowsCheckBox->isChecked() ? m_shadowColorButton->color() : QColor();
        else
            c = colorButton(role)->color();
        store.setCustomColor(role, c);
    }
    // Slider position 5 is stored as 2.5, and loadSchemeColors turns 2.5 back into position 5.
    store.setCustomConnectionThickness(m_connectionsThicknessSlider->value() * 0.5);
    store.setCustomGradientEffect(m_gradientSlider->value());
}

int ColorsPage::selectedScheme() const
{
    // With nothing selected in the combo, the scheme in force is the answer.
    if (!m_colorSchemeComboBox || m_colorSchemeComboBox->currentIndex() < 0)
        return Colors::currentScheme();
    return toColorScheme(m_colorSchemeComboBox->currentData().toInt());
}

ColorButton *ColorsPage::colorButton(int role) const
{
    switch (role) {
    case RoleSelection:
        return m_selectedColorButton;
    case RoleBackground:
        return m_backgroundColorButton;
    case RoleArrow:
        return m_connectionsColorButton;
    case RoleInputBox:
        return m_inputBoxColorButton;
    case RoleInputBorder:
        return m_inputBorderColorButton;
    case RoleInputText:
        return m_inputTextColorButton;
    case RoleTransformBox:
        return m_transformBoxColorButton;
    case RoleTransformBorder:
        return m_transformBorderColorButton;
    case RoleTransformText:
        return m_transformTextColorButton;
    case RoleOutputBox:
        return m_outputBoxColorButton;
    case RoleOutputBorder:
        return m_outputBorderColorButton;
    case RoleOutputText:
        return m_outputTextColorButton;
    case RoleNoteBorder:
        return m_noteBorderColorButton;
    case RoleNoteText:
        return m_noteTextColorButton;
    case RoleShadow:
        return m_shadowColorButton;
    default:
        return nullptr;
    }
}

// For Custom the controls are read directly, because applicationColors() would return the stored
// values and the preview would not follow the edits. The selection needs no special case: while
// the system box is checked, its button already holds the system colour.
QColor ColorsPage::color(int role) const
{
    const int scheme = selectedScheme();
    if (scheme != SchemeCustom)
        return applicationColors()->color(scheme, role);
    // Unchecking the box gives an invalid colour, while the button keeps its own colour for when
    // the box is checked again.
    if (role == RoleShadow)
        return m_shadowsCheckBox->isChecked() ? m_shadowColorButton->color() : QColor();
    ColorButton *b = colorButton(role);
    return b ? b->color() : QColor();
}

int ColorsPage::gradientEffect() const
{
    const int scheme = selectedScheme();
    if (scheme != SchemeCustom)
        return applicationColors()->gradientEffect(scheme);
    return m_gradientSlider->value();
}

double ColorsPage::connectionThickness() const
{
    const int scheme = selectedScheme();
    if (scheme != SchemeCustom)
        return applicationColors()->connectionThickness(scheme);
    // The canvas draws a Custom thickness truncated to a whole number; so does the preview.
    return int(m_connectionsThicknessSlider->value() * 0.5);
}

// Copies a scheme from the application's colours into the custom controls, replacing what they
// held. The constructor uses it to load the stored Custom values, and the "Set Custom To" button
// uses it to copy a built-in scheme. It leaves the scheme combo alone and stores nothing.
void ColorsPage::loadSchemeColors(int scheme)
{
    const Colors *colors = applicationColors();
    const QColor selection = colors->color(scheme, RoleSelection);
    if (selection.isValid()) {
        // The box is cleared before the colour is set. Once the signals are connected, a box that
        // changes state runs onSelectedFromOSChanged at this point.
        m_selectedFromOSCheckBox->setChecked(false);
        m_selectedColorButton->setColor(selection);
    } else {
        m_selectedFromOSCheckBox->setChecked(true);
        m_selectedColorButton->setColor(systemHighlightColor());
    }
    // Set explicitly because toggled is emitted only on a change of state, and during construction
    // it is not connected yet.
    m_selectedColorButton->setEnabled(!m_selectedFromOSCheckBox->isChecked());
    if (m_selectedFromOSCheckBox->isChecked())
        m_selectedColorButton->setColor(systemHighlightColor());
    refreshPreview();
    // Selection and shadow are outside this range because they can be unset and need their check
    // boxes handled as well.
    for (int role = RoleBackground; role <= RoleNoteText; ++role)
        colorButton(role)->setColor(colors->color(scheme, role));
    // A Custom thickness is kept in half steps; the built-in ones are whole numbers.
    const double thickness = scheme == SchemeCustom ? colors->customConnectionThickness()
                                                    : colors->connectionThickness(scheme);
    // Doubling turns thickness into slider positions: a built-in thickness of 2 gives 4, a Custom
    // 2.5 gives 5. Results outside 2 to 10 are clamped by the slider.
    m_connectionsThicknessSlider->setValue(int(thickness * 2));
    m_gradientSlider->setValue(colors->gradientEffect(scheme));
    const QColor shadow = colors->color(scheme, RoleShadow);
    if (shadow.isValid()) {
        m_shadowsCheckBox->setChecked(true);
        m_shadowColorButton->setColor(shadow);
    } else {
        m_shadowsCheckBox->setChecked(false);
        // A neutral grey waits in the button, so checking the shadow box later starts from a
        // usable colour and not an invalid one.
        m_shadowColorButton->setColor(QColor(160, 160, 160, 255));
    }
}

// Builds a fixed graph of one input, one transform and one output, joined by two connections. It
// must run after build(), which creates the pane that shows the scene.
void ColorsPage::buildPreview()
{
    previewScene = new GraphScene(this);
    // This makes the preview follow the page: the scene takes its colours from the live controls
    // or the selected scheme, not from the stored settings.
    previewScene->setColors(this);

    auto *input = new InputNode(0, QString());
    input->setPreview(true);
    previewScene->addItem(input);
    input->setCenter(QPointF(0, 0));

    // The registered prototype is cloned so that the preview has its own transform and leaves the
    // shared one untouched. Without an application object, or when it has no such prototype, a new
    // TransformCase takes its place.
    Transform *prototype =
        application() ? application()->transformPrototype(QStringLiteral("Case")) : nullptr;
    Transform *transform = prototype ? prototype->clone() : new TransformCase;
    transform->createParameters({input}, true);
    auto *step = new TransformNode(transform);
    step->setPreview(true);
    previewScene->addItem(step);
    // The nodes stand in one line with centres 239.4 apart: 0, 239.4 and 478.8.
    step->setCenter(QPointF(239.4, 0));

    auto *output = new OutputNode(0, QString(), QString(), QString());
    output->setPreview(true);
    previewScene->addItem(output);
    output->setCenter(QPointF(478.8, 0));

    previewScene->addItem(new Connection(input, step));
    previewScene->addItem(new Connection(step, output));
    // Paths and scene rectangle are worked out last, once the nodes have their final positions and
    // both connections are in the scene.
    Connection::updatePaths(previewScene->nodes(false));
    previewScene->updateSceneRect();

    m_previewGraphView->setScene(previewScene);
    // A view that is not interactive ignores mouse and key input, so the sample graph cannot be
    // selected or moved.
    m_previewGraphView->setInteractive(false);
    m_previewGraphView->setAutoZoom(true);
}

// Called once, at the end of construction; a second call would connect the slots twice. The slots
// take no arguments and read the widgets again, so the values carried by the signals are dropped.
void ColorsPage::connectControls()
{
    connect(m_colorSchemeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ColorsPage::onColorSchemeChanged);
    connect(m_selectedFromOSCheckBox, &QCheckBox::toggled, this,
            &ColorsPage::onSelectedFromOSChanged);
    for (int role = RoleSelection; role <= RoleShadow; ++role) {
        // The preview graph contains no note, so a change of note colours has nothing to redraw.
        // save still reads both buttons.
        if (role == RoleNoteBorder || role == RoleNoteText)
            continue;
        connect(colorButton(role), &ColorButton::colorChanged, this,
                &ColorsPage::onCustomSchemeColorChange);
    }
    connect(m_connectionsThicknessSlider, &QSlider::valueChanged, this,
            &ColorsPage::onCustomSchemeColorChange);
    connect(m_gradientSlider, &QSlider::valueChanged, this, &ColorsPage::onCustomSchemeColorChange);
    connect(m_shadowsCheckBox, &QCheckBox::toggled, this, &ColorsPage::onCustomSchemeColorChange);
    connect(m_setCustomToButton, &QPushButton::clicked, this,
            &ColorsPage::onSetCustomButtonClicked);
}

void ColorsPage::refreshPreview()
{
    // loadSchemeColors calls this during construction, before buildPreview has created the scene;
    // the call then does nothing.
    if (!previewScene || !m_previewGraphView)
        return;
    const QList<QGraphicsItem *> items = previewScene->items();
    for (QGraphicsItem *item : items)
        item->update();
    // The scene holds its background as a brush of its own, so the brush has to be replaced each
    // time the background colour may have changed.
    previewScene->setBackgroundBrush(QBrush(color(RoleBackground)));
    m_previewGraphView->viewport()->repaint();
}

void ColorsPage::onColorSchemeChanged()
{
    // Only the visibility changes. The custom controls keep their values while hidden, so edits
    // are still there when the user returns to Custom.
    m_customColorsWidget->setVisible(selectedScheme() == SchemeCustom);
    refreshPreview();
}

void ColorsPage::onSelectedFromOSChanged()
{
    const bool fromSystem = m_selectedFromOSCheckBox->isChecked();
    m_selectedColorButton->setEnabled(!fromSystem);
    // The system colour overwrites the colour picked before. Unchecking the box therefore leaves
    // the system colour in the button as the starting point for a new choice.
    if (fromSystem)
        m_selectedColorButton->setColor(systemHighlightColor());
    refreshPreview();
}

void ColorsPage::onCustomSchemeColorChange()
{
    refreshPreview();
}

void ColorsPage::onSetCustomButtonClicked()
{
    loadSchemeColors(toColorScheme(m_setCustomToCombo->currentData().toInt()));
    // loadSchemeColors refreshes before it has set the background and the remaining controls, so
    // the preview is drawn again now that they all hold the new scheme.
    refreshPreview();
}
