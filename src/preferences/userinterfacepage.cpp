/*
 * Builds the preferences page for the interface settings, fills it from a settings store and
 * writes it back when asked. The constructor runs in a fixed order: build() creates the controls,
 * the lists get their entries, load() sets the values, and the font labels are drawn from the
 * result. Most settings live in their controls until save() reads them. The two fonts live in
 * editedUiFont and editedDataFont instead, and their labels only display them, so code that
 * changes a font must also refresh its label. Nothing the user picks here reaches the store before
 * save().
 */
#include "preferences/userinterfacepage.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/enumerationsui.h"
#include "preferences/preferencesform.h"
#include "widgets/balloontip.h"
#include "widgets/widgetutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

// The steps depend on each other: entries must be in the lists before load() can select one, and
// the fonts must be loaded before their labels are written.
UserInterfacePage::UserInterfacePage(Settings *store, QWidget *parent) : QWidget(parent)
{
    // Must come first: the member pointers are null until build() sets them, and everything below
    // uses them.
    build();
    // The casts give the braced list one element type; with mixed pointer types the loop would not
    // compile.
    for (QWidget *w :
         {static_cast<QWidget *>(m_delayDoubleSpinBox), static_cast<QWidget *>(m_iconSizeComboBox),
          static_cast<QWidget *>(m_mouseWheelBehaviourComboBox),
          static_cast<QWidget *>(m_uiThemeComboBox)})
        installWheelFocusFilter(w);
    // Each entry carries its code as item data, but save() stores the entry's position, so the
    // order of this list matters to the stored setting.
    for (int code : uiThemeValues())
        m_uiThemeComboBox->addItem(uiThemeName(code), code);
    // Disabling only stops the user from choosing: load() still selects the stored theme and
    // save() still writes the selected one.
    m_uiThemeComboBox->setEnabled(osSupportsDarkTheme());
    for (int code : toolbarIconSizeValues())
        m_iconSizeComboBox->addItem(toolbarIconSizeName(code), code);

    // build() words the wheel texts with "Option"; here the key becomes "Ctrl". Entry 0,
    // "Forward=Scroll up (+Option=Zoom in)", turns into "Forward=Scroll up (+Ctrl=Zoom in)", while
    // "Does nothing" has no such word and stays. The replacement works on the translated text, so
    // a translation without the word "Option" is left as it is.
    const QString optionWord = QStringLiteral("Option");
    const QString ctrlWord = QStringLiteral("Ctrl");
    for (int i = 0; i < m_mouseWheelBehaviourComboBox->count(); ++i)
        m_mouseWheelBehaviourComboBox->setItemText(
            i, m_mouseWheelBehaviourComboBox->itemText(i).replace(optionWord, ctrlWord));
    m_mouseWheelBehaviourComboBox->setToolTip(
        m_mouseWheelBehaviourComboBox->toolTip().replace(optionWord, ctrlWord) +
        tr("\nHold down the Alt key to scroll left/right instead of up/down."));

    // The desktop's own file windows stand where the form names another system's.
    m_useNativeFileDialogsCheckBox->setToolTip(
        tr("Check to use the native %1 file open/save windows.\nThis is generally recommended, "
           "unless there is an issue with the native windows.")
            .arg(tr("desktop")));

    // Without a store the edited fonts stay default-constructed, and the labels below describe
    // those.
    if (store)
        load(*store);
    // load() sets the fonts without touching the labels, so both are written here, whether or not
    // there was a store.
    updateUiFontLabel();
    updateDataFontLabel();

    connect(m_uiFontButton, &QPushButton::clicked, this, &UserInterfacePage::onUiFontChange);
    connect(m_dataFontButton, &QPushButton::clicked, this, &UserInterfacePage::onDataFontChange);
    connect(m_defaultUiFontButton, &QPushButton::clicked, this,
            &UserInterfacePage::onDefaultUiFontChange);
    connect(m_defaultDataFontButton, &QPushButton::clicked, this,
            &UserInterfacePage::onDefaultDataFontChange);
}

// Creates the controls as children of the page, which therefore deletes them. Ranges are set here,
// before load(), so a stored value outside them is clamped as it is loaded, and a later save()
// writes the clamped value.
void UserInterfacePage::build()
{
    setObjectName(QStringLiteral("tab"));
    auto *form = named(new QFormLayout(this), "formLayout_2");
    m_uiThemeLabel = namedLabel(tr("User interface theme:"), "m_uiThemeLabel", this);
    m_uiThemeComboBox = named(new QComboBox(this), "m_uiThemeComboBox");
    m_uiThemeComboBox->setToolTip(tr("Set the theme for the user interface. Set to 'Automatic' to "
                                     "follow the operating system theme."));
    form->addRow(m_uiThemeLabel, m_uiThemeComboBox);
    m_iconSizeComboBox = named(new QComboBox(this), "m_iconSizeComboBox");
    m_iconSizeComboBox->setToolTip(tr("Change the size of the icons in the tool bar."));
    m_iconSizeComboBox->setStatusTip(tr("Set size of tool bar icons."));
    form->addRow(namedLabel(tr("Tool bar icon size:"), "label_4", this), m_iconSizeComboBox);
    m_delayDoubleSpinBox = named(new QDoubleSpinBox(this), "m_delayDoubleSpinBox");
    // A stored delay of 7.5 would show as 5.0; with one decimal, 1.24 would show as 1.2.
    m_delayDoubleSpinBox->setRange(0.0, 5.0);
    m_delayDoubleSpinBox->setSingleStep(0.5);
    m_delayDoubleSpinBox->setDecimals(1);
    m_delayDoubleSpinBox->setSuffix(tr(" seconds"));
    m_delayDoubleSpinBox->setToolTip(
        tr("<html><head/><body><p>The number of seconds to wait before processing changes made "
           "in the Right pane when 'Run>Auto Run' is selected.</p><p>Setting this to 2 seconds "
           "means that it will wait until you haven't changed anything in the Right pane for 2 "
           "seconds before processing the item and all items downstream.</p><p>Setting this to "
           "0.0 seconds means it will process every change immediately, which can be tiresome "
           "when you are making multiple changes on a large dataset.</p></body></html>"));
    form->addRow(namedLabel(tr("Right pane processing delay:"), "label_3", this),
                 m_delayDoubleSpinBox);
    m_mouseWheelBehaviourComboBox = named(new QComboBox(this), "m_mouseWheelBehaviourComboBox");
    // The position in this list is the stored setting, 0 for scrolling up to 3 for doing nothing.
    // Inserting or reordering entries would change the meaning of settings already saved.
    m_mouseWheelBehaviourComboBox->addItems(
        {tr("Forward=Scroll up (+Option=Zoom in)"), tr("Forward=Zoom in (+Option=Scroll up)"),
         tr("Forward=Zoom out (+Option=Scroll up)"), tr("Does nothing")});
    m_mouseWheelBehaviourComboBox->setToolTip(
        tr("Change the behavior of the mouse wheel in the center pane. \nHold down the Option "
           "key to swap between zoom and scroll behavior."));
    QLabel *wheelLabel = namedLabel(tr("Zoom wheel behavior:"), "label_2", this);
    wheelLabel->setBuddy(m_mouseWheelBehaviourComboBox);
    form->addRow(wheelLabel, m_mouseWheelBehaviourComboBox);

    auto *sensitivityRow = new QHBoxLayout();
    m_mouseWheelSensitivitySlider =
        named(new QSlider(Qt::Horizontal, this), "m_mouseWheelSensitivitySlider");
    m_mouseWheelSensitivitySlider->setRange(1, 9);
    // Qt's default page step of 10 would jump across the whole range of 1 to 9 at one click beside
    // the handle.
    m_mouseWheelSensitivitySlider->setPageStep(1);
    m_mouseWheelSensitivitySlider->setTickPosition(QSlider::NoTicks);
    m_mouseWheelSensitivitySlider->setToolTip(
        tr("Set the amount to zoom in/out for each click of the mouse wheel."));
    sensitivityRow->addWidget(namedLabel(tr("Low"), "label_29", this));
    sensitivityRow->addWidget(m_mouseWheelSensitivitySlider);
    sensitivityRow->addWidget(namedLabel(tr("High"), "label_30", this));
    form->addRow(namedLabel(tr("Zoom wheel sensitivity:"), "label_19", this), sensitivityRow);

    // Takes the member pointers by reference and so sets the page's own fields. The row is
    // returned without a parent; addRow() takes ownership of it. The label starts empty and gets
    // its text from the update methods.
    auto fontRow = [this](QLabel *&label, QPushButton *&choose, QPushButton *&reset,
                          const char *labelName, const char *chooseName, const char *resetName) {
        auto *row = new QHBoxLayout();
        label = namedLabel(QString(), labelName, this);
        choose = named(new QPushButton(tr("Choose..."), this), chooseName);
        reset = named(new QPushButton(tr("Default"), this), resetName);
        // The stretch gives the label all spare width, which keeps the two buttons at the right
        // edge.
        row->addWidget(label, 1);
        row->addWidget(choose);
        row->addWidget(reset);
        return row;
    };
    form->addRow(namedLabel(tr("User interface font:"), "label_6", this),
                 fontRow(m_uiFontLabel, m_uiFontButton, m_defaultUiFontButton, "m_uiFontLabel",
                         "m_uiFontButton", "m_defaultUiFontButton"));
    form->addRow(namedLabel(tr("Data table font:"), "label_5", this),
                 fontRow(m_dataFontLabel, m_dataFontButton, m_defaultDataFontButton,
                         "m_dataFontLabel", "m_dataFontButton", "m_defaultDataFontButton"));
    // These pointers are set by the fontRow calls above, so the tool tips can only follow them.
    m_uiFontLabel->setToolTip(tr("User interface font."));
    m_uiFontButton->setToolTip(tr("Click to change the user interface font."));
    m_defaultUiFontButton->setToolTip(
        tr("Change the user interface font back to the user interface default."));
    m_dataFontLabel->setToolTip(tr("Data table font."));
    m_dataFontButton->setToolTip(tr("Click to change the data table font.\nMonospaced fonts are "
                                    "generally recommended for data tables."));
    m_defaultDataFontButton->setToolTip(
        tr("Change the data table font back to the user interface default."));

    m_dataFontPaddingSpinBox = named(new QSpinBox(this), "m_dataFontPaddingSpinBox");
    m_dataFontPaddingSpinBox->setRange(0, 100);
    m_dataFontPaddingSpinBox->setSuffix(tr(" pixels"));
    m_dataFontPaddingSpinBox->setToolTip(
        tr("The default number of pixels to pad above and below text in the Data table."));
    form->addRow(namedLabel(tr("Data table padding:"), "label_17", this), m_dataFontPaddingSpinBox);

    m_grayLeftPaneButtonsCheckBox =
        named(new QCheckBox(tr("gray Left pane buttons when not available"), this),
              "m_grayLeftPaneButtonsCheckBox");
    m_grayLeftPaneButtonsCheckBox->setToolTip(
        tr("If this button is checked then buttons in the Left pane will be grayed unless "
           "appropriate Center pane items are selected.\nChecked is recommended for advanced "
           "users."));
    form->addRow(m_grayLeftPaneButtonsCheckBox);
    m_autoMoveNotesCheckBox =
        named(new QCheckBox(tr("move Note items with associated items"), this),
              "m_autoMoveNotesCheckBox");
    m_autoMoveNotesCheckBox->setToolTip(tr("Check to automatically move note items when you move "
                                           "the item that they point to."));
    form->addRow(m_autoMoveNotesCheckBox);
    // Its tool tip is set in the constructor.
    m_useNativeFileDialogsCheckBox =
        named(new QCheckBox(tr("use native file windows"), this), "m_useNativeFileDialogsCheckBox");
    form->addRow(m_useNativeFileDialogsCheckBox);
}

// Selects entries by position, so the lists must already be filled. The font labels are not
// refreshed here; the caller does that.
void UserInterfacePage::load(Settings &store)
{
    selectComboIndex(m_iconSizeComboBox, store.toolbarIconSize(), IconsMedium);
    selectComboIndex(m_uiThemeComboBox, store.uiTheme(), UiThemeAutomatic);
    m_delayDoubleSpinBox->setValue(store.processingDelay());
    m_autoMoveNotesCheckBox->setChecked(store.autoMoveNotes());
    m_grayLeftPaneButtonsCheckBox->setChecked(store.grayLeftPaneButtons());
    selectComboIndex(m_mouseWheelBehaviourComboBox, store.mouseWheelBehaviour(), 0);
    m_mouseWheelSensitivitySlider->setValue(store.mouseWheelSensitivity());
    editedUiFont = store.uiFont();
    editedDataFont = store.dataFont();
    m_dataFontPaddingSpinBox->setValue(store.dataFontVerticalPadding());
    m_useNativeFileDialogsCheckBox->setChecked(store.useNativeFileDialogs());
}

// The three lists are stored by position rather than by item data, and the fonts come from the
// edited copies, not from the label texts.
void UserInterfacePage::save(Settings &store) const
{
    store.setUiTheme(m_uiThemeComboBox->currentIndex());
    store.setToolbarIconSize(m_iconSizeComboBox->currentIndex());
    store.setProcessingDelay(m_delayDoubleSpinBox->value());
    store.setAutoMoveNotes(m_autoMoveNotesCheckBox->isChecked());
    store.setGrayLeftPaneButtons(m_grayLeftPaneButtonsCheckBox->isChecked());
    store.setMouseWheelBehaviour(m_mouseWheelBehaviourComboBox->currentIndex());
    store.setMouseWheelSensitivity(m_mouseWheelSensitivitySlider->value());
    store.setUiFont(editedUiFont);
    store.setDataFont(editedDataFont);
    store.setDataFontVerticalPadding(m_dataFontPaddingSpinBox->value());
    store.setUseNativeFileDialogs(m_useNativeFileDialogsCheckBox->isChecked());
}

// Shows the family asked for, which may differ from the one the system substitutes if it is not
// installed.
void UserInterfacePage::updateUiFontLabel()
{
    m_uiFontLabel->setText(
        QStringLiteral("%1, %2 pt").arg(editedUiFont.family()).arg(editedUiFont.pointSize()));
}

void UserInterfacePage::updateDataFontLabel()
{
    m_dataFontLabel->setText(
        QStringLiteral("%1, %2 pt").arg(editedDataFont.family()).arg(editedDataFont.pointSize()));
}

void UserInterfacePage::onUiFontChange()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, editedUiFont, this, tr("User interface font"));
    // A cancelled dialog leaves the edited font and its label as they were.
    if (!ok)
        return;
    editedUiFont = font;
    updateUiFontLabel();
}

// Works like onUiFontChange(), then offers the tip once the new font is stored, because the tip
// judges editedDataFont.
void UserInterfacePage::onDataFontChange()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, editedDataFont, this, tr("Data table font"));
    if (!ok)
        return;
    editedDataFont = font;
    updateDataFontLabel();
    offerMonospaceTip();
}

void UserInterfacePage::offerMonospaceTip()
{
    // QFontInfo describes the font actually matched on this system, so a missing monospaced family
    // replaced by a proportional one still leads to the tip.
    if (QFontInfo(editedDataFont).fixedPitch())
        return;
    // Handles queued events first, such as the repaint of the label just changed. Other slots of
    // the program can run inside this call.
    QCoreApplication::processEvents();
    const QString family =
        application() ? application()->monospaceFamily() : QStringLiteral("DejaVu Sans Mono");
    // The key is the same for every font, so the tip is not offered anew for each proportional
    // one.
    showTipOnce(m_dataFontButton, nullptr, QStringLiteral("tip_monospace_font"),
                tr("Data table font choice"),
                tr("Monospaced fonts, such as '%1' or 'Courier New',\nare generally recommended "
                   "for data tables.")
                    .arg(family),
                QString(), 20000, true, true, false);
}

// Replaces only the edited copy; the stored font changes at save(). Without an application object,
// QFont() gives Qt's default application font.
void UserInterfacePage::onDefaultUiFontChange()
{
    editedUiFont = application() ? application()->defaultFont() : QFont();
    updateUiFontLabel();
}

// Resets to a monospaced font, unlike the interface font's reset, and so offers no tip.
void UserInterfacePage::onDefaultDataFontChange()
{
    editedDataFont = application() ? application()->monospaceFont()
                                   : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    updateDataFontLabel();
}
