#include "preferences/preferencesdialog.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "canvas/graphpane.h"
#include "data/dataset.h"
#include "data/enumerationsui.h"
#include "data/fileformat.h"
#include "data/numbertext.h"
#include "editors/localewidget.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "preferences/fileextensionstablewidget.h"
#include "transforms/format/transformcase.h"
#include "widgets/balloontip.h"
#include "widgets/colorbutton.h"
#include "widgets/helptopics.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

const char PreferencesGeometryKey[] = "prefs_window_geometry";

QLabel *namedLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The path of the user's own settings file, the store used when the ini file is not.
QString userSettingsFilePath()
{
    const QSettings platform(QSettings::NativeFormat, QSettings::UserScope,
                             QStringLiteral("Brindle"), QStringLiteral("Quarrow"));
    return QDir::toNativeSeparators(platform.fileName());
}

// The selection colour the canvas draws when the scheme leaves it to the system.
QColor systemHighlightColor()
{
    return QGuiApplication::palette().color(QPalette::Highlight);
}

QString iniPath()
{
    return application() ? application()->iniFilePath() : QString();
}

} // namespace

void selectComboData(QComboBox *combo, int value, int defaultValue)
{
    int index = combo->findData(value);
    if (index < 0)
        index = combo->findData(defaultValue);
    combo->setCurrentIndex(index < 0 ? 0 : index);
}

void selectComboIndex(QComboBox *combo, int value, int defaultIndex)
{
    combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : defaultIndex);
}

PreferencesDialog::PreferencesDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("PreferencesDialog"));
    setWindowTitle(tr("Preferences"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/settings@2x.png")));
    resize(650, 562);
    auto *layout = new QVBoxLayout(this);
    m_tabWidget = named(new QTabWidget(this), "m_tabWidget");
    layout->addWidget(m_tabWidget);
    m_buttonBox = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                                 QDialogButtonBox::Help,
                                             Qt::Horizontal, this),
                        "m_buttonBox");
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &PreferencesDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &PreferencesDialog::reject);
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this,
            &PreferencesDialog::onHelpRequested);

    buildGeneralPage();
    buildUserInterfacePage();
    buildDatesPage();
    m_inputExtensionsTab = buildExtensionsPage(true);
    m_outputExtensionsTab = buildExtensionsPage(false);
    buildColorsPage();

    // Ranges beyond the form's.
    m_maxMemorySpinBox->setMaximum(6000);
    m_gradientSlider->setMaximum(Colors::maxGradientEffect());
    m_connectionsThicknessSlider->setRange(2, 10);

    for (QWidget *w :
         {static_cast<QWidget *>(m_delayDoubleSpinBox),
          static_cast<QWidget *>(m_optimizeForComboBox), static_cast<QWidget *>(m_maxMemorySpinBox),
          static_cast<QWidget *>(m_startOpenComboBox),
          static_cast<QWidget *>(m_copyToClipAsComboBox),
          static_cast<QWidget *>(m_iconSizeComboBox),
          static_cast<QWidget *>(m_mouseWheelBehaviourComboBox),
          static_cast<QWidget *>(m_uiThemeComboBox), static_cast<QWidget *>(m_colorSchemeComboBox),
          static_cast<QWidget *>(m_setCustomToCombo),
          static_cast<QWidget *>(m_openAutoRunComboBox)})
        installWheelFocusFilter(w);
    m_tabWidget->setCurrentIndex(0);

    for (int code : openAutoRunValues())
        m_openAutoRunComboBox->addItem(openAutoRunName(code), code);
    for (int code : uiThemeValues())
        m_uiThemeComboBox->addItem(uiThemeName(code), code);
    m_uiThemeComboBox->setEnabled(osSupportsDarkTheme());
    for (int code : toolbarIconSizeValues())
        m_iconSizeComboBox->addItem(toolbarIconSizeName(code), code);
    for (int code : optimizeForValues())
        m_optimizeForComboBox->addItem(optimizeForName(code), code);
    for (int code : openAtStartValues())
        m_startOpenComboBox->addItem(openAtStartName(code, false), code);
    for (int code : copyDataAsValues())
        m_copyToClipAsComboBox->addItem(copyDataAsName(code), code);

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

    for (int code : prefsLocationValues())
        m_prefsLocationComboBox->addItem(prefsLocationName(code), code);
    m_prefsLocationComboBox->setToolTip(
        tr("Storing these preferences in a .ini file can be useful if you want the application "
           "to be portable (e.g. installed on a USB memory stick). \nThe .ini file location "
           "is: %1\nSee 'Portability' in the documentation for more details.")
            .arg(iniPath()) +
        tr("\nOtherwise they are stored in your user settings file: %1")
            .arg(userSettingsFilePath()));

    loadControls();

    m_dateTextEdit->setToolTip(
        tr("A value that fits one of these formats will be treated as a date.\nOrder the formats "
           "in the order you are most likely to use them, most frequent at the top.\n%1\nClick "
           "'Help' for more details.")
            .arg(dateFormatHelpLines().join(QLatin1Char('\n'))));

    updateUiFontLabel();
    updateDataFontLabel();

    connect(m_uiFontButton, &QPushButton::clicked, this, &PreferencesDialog::onUiFontChange);
    connect(m_dataFontButton, &QPushButton::clicked, this, &PreferencesDialog::onDataFontChange);
    connect(m_defaultUiFontButton, &QPushButton::clicked, this,
            &PreferencesDialog::onDefaultUiFontChange);
    connect(m_defaultDataFontButton, &QPushButton::clicked, this,
            &PreferencesDialog::onDefaultDataFontChange);
    connect(m_defaultUSDatesButton, &QPushButton::clicked, this,
            &PreferencesDialog::onDefaultUSDateFormats);
    connect(m_defaultNonUSDatesButton, &QPushButton::clicked, this,
            &PreferencesDialog::onDefaultNonUSDateFormats);
    connect(m_prefsLocationComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PreferencesDialog::onPrefsLocationChanged);

    setUpExtensionsPage(true);
    setUpExtensionsPage(false);

    // Colors page: labels aligned, schemes listed, custom values loaded, preview built.
    const int w =
        qMax(m_colorSchemeLabel->sizeHint().width(), m_selectionLabel->sizeHint().width());
    m_colorSchemeLabel->setMinimumWidth(w);
    m_selectionLabel->setFixedWidth(w);
    for (int code : colorSchemeValues()) {
        m_colorSchemeComboBox->addItem(colorSchemeName(code), code);
        if (code != SchemeCustom)
            m_setCustomToCombo->addItem(colorSchemeName(code), code);
    }
    Settings *store = settings();
    const int storedScheme = store ? store->colorScheme() : Colors::currentScheme();
    selectComboData(m_colorSchemeComboBox, storedScheme, defaultColorScheme(isDarkUiTheme()));
    loadSchemeColors(SchemeCustom);
    buildPreview();
    connectColorsPage();
    m_customColorsWidget->setVisible(selectedScheme() == SchemeCustom);
    refreshPreview();

    restoreWidgetGeometry(this, QString::fromLatin1(PreferencesGeometryKey));
}

PreferencesDialog::~PreferencesDialog()
{
    if (settings())
        saveWidgetGeometry(this, QString::fromLatin1(PreferencesGeometryKey));
    disconnectChildrenAndApplication(this);
}

// --- pages -------------------------------------------------------------------------------

void PreferencesDialog::buildGeneralPage()
{
    m_generalTab = named(new QWidget(), "m_generalTab");
    auto *form = named(new QFormLayout(m_generalTab), "formLayout");
    m_startOpenComboBox = named(new QComboBox(m_generalTab), "m_startOpenComboBox");
    m_startOpenComboBox->setToolTip(tr("File open behavior at start-up."));
    form->addRow(namedLabel(tr("At start-up:"), "label_8", m_generalTab), m_startOpenComboBox);
    m_openAutoRunComboBox = named(new QComboBox(m_generalTab), "m_openAutoRunComboBox");
    m_openAutoRunComboBox->setToolTip(
        tr("Choose what to do when opening a .transform with 'Run>Auto Run' checked.\nIgnored "
           "when run in command line mode (-cli)."));
    form->addRow(namedLabel(tr("Opening a .transform with auto run:"), "label_13", m_generalTab),
                 m_openAutoRunComboBox);
    m_copyToClipAsComboBox = named(new QComboBox(m_generalTab), "m_copyToClipAsComboBox");
    m_copyToClipAsComboBox->setToolTip(
        tr("Choose whether to copy values from data tables to the clipboard as Comma Separated "
           "Values (quoted where required), Tab Separated Values or undelimited plain text."));
    form->addRow(namedLabel(tr("Copy data to clipboard text/plain as:"), "label_10", m_generalTab),
                 m_copyToClipAsComboBox);
    m_optimizeForComboBox = named(new QComboBox(m_generalTab), "m_optimizeForComboBox");
    m_optimizeForComboBox->setToolTip(
        tr("<html><head/><body><p>Optimizing for minimum memory uses enables memory compression "
           "techniques and is usually recommended.</p><p>Optimizing for maximum speed turns off "
           "memory compression and <span style=\" font-style:italic;\">might</span> be faster, "
           "but uses a lot more memory. It might also be slower if the memory required is more "
           "than your RAM and it might cause 'Maximum memory usage' to be "
           "exceeded.</p></body></html>"));
    form->addRow(namedLabel(tr("Optimize processing for:"), "label", m_generalTab),
                 m_optimizeForComboBox);
    m_maxMemorySpinBox = named(new QDoubleSpinBox(m_generalTab), "m_maxMemorySpinBox");
    m_maxMemorySpinBox->setRange(0.5, 1000);
    m_maxMemorySpinBox->setSingleStep(0.5);
    m_maxMemorySpinBox->setDecimals(1);
    m_maxMemorySpinBox->setSuffix(tr(" GB"));
    m_maxMemorySpinBox->setToolTip(tr("The maximum amount of virtual memory the program is "
                                      "allowed to use. It will exit if it exceeds this."));
    form->addRow(namedLabel(tr("Maximum memory usage:"), "label_9", m_generalTab),
                 m_maxMemorySpinBox);
    m_prefsLocationComboBox = named(new QComboBox(m_generalTab), "m_prefsLocationComboBox");
    form->addRow(namedLabel(tr("Store these preferences in:"), "label_12", m_generalTab),
                 m_prefsLocationComboBox);
    m_defaultLocaleWidget = named(new LocaleWidget(m_generalTab), "m_defaultLocaleWidget");
    form->addRow(namedLabel(tr("Default locale:"), "label_7", m_generalTab), m_defaultLocaleWidget);
    m_warnOnLocaleChangeCheckBox = named(new QCheckBox(tr("warn on locale change"), m_generalTab),
                                         "m_warnOnLocaleChangeCheckBox");
    m_warnOnLocaleChangeCheckBox->setToolTip(
        tr("Warn when opening a .transform file changes the locale."));
    form->addRow(m_warnOnLocaleChangeCheckBox);
    m_makeSoundCheckBox =
        named(new QCheckBox(tr("make a sound when processing completed"), m_generalTab),
              "m_makeSoundCheckBox");
    m_makeSoundCheckBox->setToolTip(
        tr("Check to make a system sound every time processing is completed."));
    form->addRow(m_makeSoundCheckBox);
    m_tabWidget->addTab(m_generalTab, tr("General"));
}

void PreferencesDialog::buildUserInterfacePage()
{
    tab = named(new QWidget(), "tab");
    auto *form = named(new QFormLayout(tab), "formLayout_2");
    m_uiThemeLabel = namedLabel(tr("User interface theme:"), "m_uiThemeLabel", tab);
    m_uiThemeComboBox = named(new QComboBox(tab), "m_uiThemeComboBox");
    m_uiThemeComboBox->setToolTip(tr("Set the theme for the user interface. Set to 'Automatic' to "
                                     "follow the operating system theme."));
    form->addRow(m_uiThemeLabel, m_uiThemeComboBox);
    m_iconSizeComboBox = named(new QComboBox(tab), "m_iconSizeComboBox");
    m_iconSizeComboBox->setToolTip(tr("Change the size of the icons in the tool bar."));
    m_iconSizeComboBox->setStatusTip(tr("Set size of tool bar icons."));
    form->addRow(namedLabel(tr("Tool bar icon size:"), "label_4", tab), m_iconSizeComboBox);
    m_delayDoubleSpinBox = named(new QDoubleSpinBox(tab), "m_delayDoubleSpinBox");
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
    form->addRow(namedLabel(tr("Right pane processing delay:"), "label_3", tab),
                 m_delayDoubleSpinBox);
    m_mouseWheelBehaviourComboBox = named(new QComboBox(tab), "m_mouseWheelBehaviourComboBox");
    m_mouseWheelBehaviourComboBox->addItems(
        {tr("Forward=Scroll up (+Option=Zoom in)"), tr("Forward=Zoom in (+Option=Scroll up)"),
         tr("Forward=Zoom out (+Option=Scroll up)"), tr("Does nothing")});
    m_mouseWheelBehaviourComboBox->setToolTip(
        tr("Change the behavior of the mouse wheel in the center pane. \nHold down the Option "
           "key to swap between zoom and scroll behavior."));
    QLabel *wheelLabel = namedLabel(tr("Zoom wheel behavior:"), "label_2", tab);
    wheelLabel->setBuddy(m_mouseWheelBehaviourComboBox);
    form->addRow(wheelLabel, m_mouseWheelBehaviourComboBox);

    auto *sensitivityRow = new QHBoxLayout();
    m_mouseWheelSensitivitySlider =
        named(new QSlider(Qt::Horizontal, tab), "m_mouseWheelSensitivitySlider");
    m_mouseWheelSensitivitySlider->setRange(1, 9);
    m_mouseWheelSensitivitySlider->setPageStep(1);
    m_mouseWheelSensitivitySlider->setTickPosition(QSlider::NoTicks);
    m_mouseWheelSensitivitySlider->setToolTip(
        tr("Set the amount to zoom in/out for each click of the mouse wheel."));
    sensitivityRow->addWidget(namedLabel(tr("Low"), "label_29", tab));
    sensitivityRow->addWidget(m_mouseWheelSensitivitySlider);
    sensitivityRow->addWidget(namedLabel(tr("High"), "label_30", tab));
    form->addRow(namedLabel(tr("Zoom wheel sensitivity:"), "label_19", tab), sensitivityRow);

    auto fontRow = [this](QLabel *&label, QPushButton *&choose, QPushButton *&reset,
                          const char *labelName, const char *chooseName, const char *resetName) {
        auto *row = new QHBoxLayout();
        label = namedLabel(QString(), labelName, tab);
        choose = named(new QPushButton(tr("Choose..."), tab), chooseName);
        reset = named(new QPushButton(tr("Default"), tab), resetName);
        row->addWidget(label, 1);
        row->addWidget(choose);
        row->addWidget(reset);
        return row;
    };
    form->addRow(namedLabel(tr("User interface font:"), "label_6", tab),
                 fontRow(m_uiFontLabel, m_uiFontButton, m_defaultUiFontButton, "m_uiFontLabel",
                         "m_uiFontButton", "m_defaultUiFontButton"));
    form->addRow(namedLabel(tr("Data table font:"), "label_5", tab),
                 fontRow(m_dataFontLabel, m_dataFontButton, m_defaultDataFontButton,
                         "m_dataFontLabel", "m_dataFontButton", "m_defaultDataFontButton"));
    m_uiFontLabel->setToolTip(tr("User interface font."));
    m_uiFontButton->setToolTip(tr("Click to change the user interface font."));
    m_defaultUiFontButton->setToolTip(
        tr("Change the user interface font back to the user interface default."));
    m_dataFontLabel->setToolTip(tr("Data table font."));
    m_dataFontButton->setToolTip(tr("Click to change the data table font.\nMonospaced fonts are "
                                    "generally recommended for data tables."));
    m_defaultDataFontButton->setToolTip(
        tr("Change the data table font back to the user interface default."));

    m_dataFontPaddingSpinBox = named(new QSpinBox(tab), "m_dataFontPaddingSpinBox");
    m_dataFontPaddingSpinBox->setRange(0, 100);
    m_dataFontPaddingSpinBox->setSuffix(tr(" pixels"));
    m_dataFontPaddingSpinBox->setToolTip(
        tr("The default number of pixels to pad above and below text in the Data table."));
    form->addRow(namedLabel(tr("Data table padding:"), "label_17", tab), m_dataFontPaddingSpinBox);

    m_grayLeftPaneButtonsCheckBox =
        named(new QCheckBox(tr("gray Left pane buttons when not available"), tab),
              "m_grayLeftPaneButtonsCheckBox");
    m_grayLeftPaneButtonsCheckBox->setToolTip(
        tr("If this button is checked then buttons in the Left pane will be grayed unless "
           "appropriate Center pane items are selected.\nChecked is recommended for advanced "
           "users."));
    form->addRow(m_grayLeftPaneButtonsCheckBox);
    m_autoMoveNotesCheckBox = named(new QCheckBox(tr("move Note items with associated items"), tab),
                                    "m_autoMoveNotesCheckBox");
    m_autoMoveNotesCheckBox->setToolTip(tr("Check to automatically move note items when you move "
                                           "the item that they point to."));
    form->addRow(m_autoMoveNotesCheckBox);
    m_useNativeFileDialogsCheckBox =
        named(new QCheckBox(tr("use native file windows"), tab), "m_useNativeFileDialogsCheckBox");
    form->addRow(m_useNativeFileDialogsCheckBox);
    m_tabWidget->addTab(tab, tr("User Interface"));
}

void PreferencesDialog::buildDatesPage()
{
    m_datesTab = named(new QWidget(), "m_datesTab");
    auto *column = new QVBoxLayout(m_datesTab);
    auto *row = new QHBoxLayout();
    row->addWidget(namedLabel(tr("Supported date formats (1 per line):"), "label_11", m_datesTab));
    row->addStretch();
    m_defaultUSDatesButton =
        named(new QPushButton(tr("Default (US)"), m_datesTab), "m_defaultUSDatesButton");
    m_defaultUSDatesButton->setToolTip(tr("<html><head/><body><p>Replace the current supported "
                                          "date formats with US defaults.</p></body></html>"));
    m_defaultNonUSDatesButton =
        named(new QPushButton(tr("Default (non-US)"), m_datesTab), "m_defaultNonUSDatesButton");
    m_defaultNonUSDatesButton->setToolTip(
        tr("<html><head/><body><p>Replace the current supported date formats with non-US "
           "defaults.</p></body></html>"));
    row->addWidget(m_defaultUSDatesButton);
    row->addWidget(m_defaultNonUSDatesButton);
    column->addLayout(row);
    m_dateTextEdit = named(new QPlainTextEdit(m_datesTab), "m_dateTextEdit");
    m_dateTextEdit->setTabChangesFocus(true);
    column->addWidget(m_dateTextEdit, 1);
    m_tabWidget->addTab(m_datesTab, tr("Dates"));
}

QWidget *PreferencesDialog::buildExtensionsPage(bool input)
{
    auto *page = named(new QWidget(), input ? "m_inputExtensionsTab" : "m_outputExtensionsTab");
    auto *column = new QVBoxLayout(page);
    auto *row = new QHBoxLayout();
    auto *table = named(new FileExtensionsTableWidget(page),
                        input ? "m_inputExtensionsTableWidget" : "m_outputExtensionsTableWidget");
    auto *buttons = named(new QDialogButtonBox(Qt::Vertical, page),
                          input ? "m_inputExtensionsButtonBox" : "m_outputExtensionsButtonBox");
    row->addWidget(table, 1);
    row->addWidget(buttons);
    column->addLayout(row, 1);
    column->addWidget(namedLabel(input ? tr("Block input from files with extensions:")
                                       : tr("Block output to files with extensions:"),
                                 input ? "label_14" : "label_15", page));
    auto *blocked = named(new QPlainTextEdit(page), input ? "m_blockedInputExtensionsTextEdit"
                                                          : "m_blockedOutputExtensionsTextEdit");
    blocked->setMaximumHeight(blocked->fontMetrics().lineSpacing() * 4 + 12);
    blocked->setToolTip(
        input ? tr("A Comma separated list of file extensions that Quarrow should not read "
                   "from.\nAttempting to input from a file with an extension in this list will "
                   "lead to a read error.\nThis will help to protect you from accidental or "
                   "malicious reads from the specified file types.")
              : tr("A Comma separated list of file extensions that Quarrow should not write "
                   "to.\nAttempting to output to a file with an extension in this list will lead "
                   "to a write error.\nThis will help to protect you from accidental or "
                   "malicious writes to the specified file types."));
    column->addWidget(blocked);
    if (input) {
        m_inputExtensionsTableWidget = table;
        m_inputExtensionsButtonBox = buttons;
        m_blockedInputExtensionsTextEdit = blocked;
    } else {
        m_outputExtensionsTableWidget = table;
        m_outputExtensionsButtonBox = buttons;
        m_blockedOutputExtensionsTextEdit = blocked;
    }
    m_tabWidget->addTab(page, input ? tr("Input Extensions") : tr("Output Extensions"));
    return page;
}

void PreferencesDialog::setUpExtensionsPage(bool input)
{
    FileExtensionsTableWidget *table =
        input ? m_inputExtensionsTableWidget : m_outputExtensionsTableWidget;
    QDialogButtonBox *box = input ? m_inputExtensionsButtonBox : m_outputExtensionsButtonBox;
    Settings *store = settings();
    if (input)
        table->setFormats(inputFileFormatValues(false), defaultInputExtensions());
    else
        table->setFormats(outputFileFormatValues(), defaultOutputExtensions());
    if (store) {
        OptionDefaults defaults(*store);
        table->setExtensions(input ? defaults.inputFileExtensions()
                                   : defaults.outputFileExtensions());
    } else {
        table->setExtensions(table->defaultExtensions);
    }

    QPushButton *add = box->addButton(tr("Add"), QDialogButtonBox::ActionRole);
    add->setToolTip(input ? tr("Add a new input file extension.")
                          : tr("Add a new output file extension."));
    QPushButton *remove = box->addButton(tr("Remove"), QDialogButtonBox::ActionRole);
    remove->setToolTip(input ? tr("Remove the selected input file extensions.")
                             : tr("Remove the selected output file extensions."));
    QPushButton *reset = box->addButton(tr("Default"), QDialogButtonBox::ActionRole);
    reset->setToolTip(input ? tr("Set the input file extensions back to the default.")
                            : tr("Set the output file extensions back to the default."));
    (input ? m_inputAddButton : m_outputAddButton) = add;
    (input ? m_inputRemoveButton : m_outputRemoveButton) = remove;
    (input ? m_inputDefaultButton : m_outputDefaultButton) = reset;

    QPlainTextEdit *blocked =
        input ? m_blockedInputExtensionsTextEdit : m_blockedOutputExtensionsTextEdit;
    if (store) {
        OptionDefaults defaults(*store);
        blocked->setPlainText(input ? defaults.blockedInputExtensions()
                                    : defaults.blockedOutputExtensions());
    }
    connect(add, &QPushButton::clicked, table, &FileExtensionsTableWidget::onAdd);
    connect(remove, &QPushButton::clicked, table, &FileExtensionsTableWidget::onDel);
    connect(reset, &QPushButton::clicked, table, &FileExtensionsTableWidget::onDefault);
}

void PreferencesDialog::buildColorsPage()
{
    m_colorsTab = named(new QWidget(), "m_colorsTab");
    auto *form = named(new QFormLayout(m_colorsTab), "formLayout_3");
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_colorSchemeLabel = namedLabel(tr("Color scheme:"), "m_colorSchemeLabel", m_colorsTab);
    m_colorSchemeComboBox = named(new QComboBox(m_colorsTab), "m_colorSchemeComboBox");
    m_colorSchemeComboBox->setToolTip(
        tr("Choose a color scheme for the Center pane.\nSelect 'Custom' to set your own."));
    form->addRow(m_colorSchemeLabel, m_colorSchemeComboBox);

    m_customColorsWidget = named(new QWidget(m_colorsTab), "m_customColorsWidget");
    auto *panel = new QVBoxLayout(m_customColorsWidget);
    panel->setContentsMargins(0, 0, 0, 0);
    auto *grid = named(new QGridLayout(), "gridLayout");
    panel->addLayout(grid);
    QWidget *p = m_customColorsWidget;

    auto button = [p](const char *name, const QString &tip) {
        auto *b = named(new ColorButton(p, QColor()), name);
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setFixedWidth(64);
        return b;
    };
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
    form->addRow(m_customColorsWidget);

    auto *group = named(new QGroupBox(tr("Preview"), m_colorsTab), "groupBox");
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *groupLayout = new QVBoxLayout(group);
    m_previewGraphView = named(new GraphPane(nullptr, group), "m_previewGraphView");
    m_previewGraphView->setMinimumHeight(150);
    m_previewGraphView->setFocusPolicy(Qt::NoFocus);
    m_previewGraphView->setToolTip(tr("Preview of the selected color scheme."));
    groupLayout->addWidget(m_previewGraphView);
    form->addRow(group);
    m_tabWidget->addTab(m_colorsTab, tr("Colors"));
}

void PreferencesDialog::loadControls()
{
    Settings *store = settings();
    if (!store)
        return;
    selectComboIndex(m_iconSizeComboBox, store->toolbarIconSize(), IconsMedium);
    selectComboIndex(m_uiThemeComboBox, store->uiTheme(), UiThemeAutomatic);
    selectComboIndex(m_startOpenComboBox, store->openPreviousAtStart(), OpenShowRecentWindow);
    selectComboData(m_openAutoRunComboBox, store->openAutoRun(), OpenAutoRunPromptDisableAutoRun);
    m_maxMemorySpinBox->setValue(store->maxMemoryUsage());
    m_delayDoubleSpinBox->setValue(store->processingDelay());
    m_autoMoveNotesCheckBox->setChecked(store->autoMoveNotes());
    m_grayLeftPaneButtonsCheckBox->setChecked(store->grayLeftPaneButtons());
    m_makeSoundCheckBox->setChecked(store->beepAfterProcessing());
    m_warnOnLocaleChangeCheckBox->setChecked(store->warnOnLocaleChange());
    selectComboIndex(m_mouseWheelBehaviourComboBox, store->mouseWheelBehaviour(), 0);
    m_mouseWheelSensitivitySlider->setValue(store->mouseWheelSensitivity());
    m_dateTextEdit->setPlainText(OptionDefaults(*store).dateFormats());
    editedUiFont = store->uiFont();
    editedDataFont = store->dataFont();
    m_dataFontPaddingSpinBox->setValue(store->dataFontVerticalPadding());
    m_useNativeFileDialogsCheckBox->setChecked(store->useNativeFileDialogs());
    selectComboIndex(m_copyToClipAsComboBox, store->copyDataAs(), CopyAsCsv);
    selectComboIndex(m_optimizeForComboBox, store->optimizeFor(), OptimizeMemory);
    m_defaultLocaleWidget->setLocale(store->locale(), true);
    selectComboIndex(m_prefsLocationComboBox, store->storeKind(), PrefsSystemStore);
}

// --- fonts, dates, store ------------------------------------------------------------------

void PreferencesDialog::updateUiFontLabel()
{
    m_uiFontLabel->setText(
        QStringLiteral("%1, %2 pt").arg(editedUiFont.family()).arg(editedUiFont.pointSize()));
}

void PreferencesDialog::updateDataFontLabel()
{
    m_dataFontLabel->setText(
        QStringLiteral("%1, %2 pt").arg(editedDataFont.family()).arg(editedDataFont.pointSize()));
}

void PreferencesDialog::onHelpRequested()
{
    showHelpTopic(QStringLiteral("Preferences_window"), this);
}

void PreferencesDialog::onUiFontChange()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, editedUiFont, this, tr("User interface font"));
    if (!ok)
        return;
    editedUiFont = font;
    updateUiFontLabel();
}

void PreferencesDialog::onDataFontChange()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, editedDataFont, this, tr("Data table font"));
    if (!ok)
        return;
    editedDataFont = font;
    updateDataFontLabel();
    offerMonospaceTip();
}

void PreferencesDialog::offerMonospaceTip()
{
    if (QFontInfo(editedDataFont).fixedPitch())
        return;
    QCoreApplication::processEvents();
    const QString family =
        application() ? application()->monospaceFamily() : QStringLiteral("DejaVu Sans Mono");
    showTipOnce(m_dataFontButton, nullptr, QStringLiteral("tip_monospace_font"),
                tr("Data table font choice"),
                tr("Monospaced fonts, such as '%1' or 'Courier New',\nare generally recommended "
                   "for data tables.")
                    .arg(family),
                QString(), 20000, true, true, false);
}

void PreferencesDialog::onDefaultUiFontChange()
{
    editedUiFont = application() ? application()->defaultFont() : QFont();
    updateUiFontLabel();
}

void PreferencesDialog::onDefaultDataFontChange()
{
    editedDataFont = application() ? application()->monospaceFont()
                                   : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    updateDataFontLabel();
}

void PreferencesDialog::onDefaultUSDateFormats()
{
    m_dateTextEdit->clear();
    m_dateTextEdit->setPlainText(usDateFormats());
}

void PreferencesDialog::onDefaultNonUSDateFormats()
{
    m_dateTextEdit->clear();
    m_dateTextEdit->setPlainText(nonUsDateFormats());
}

void PreferencesDialog::onPrefsLocationChanged()
{
    Application *app = application();
    if (!app)
        return;
    const int index = m_prefsLocationComboBox->currentIndex();
    if (index == PrefsSystemStore) {
        // The move back fails when the ini file cannot be removed (the application says
        // why); the store then stays the ini file, and so does the combo.
        if (app->moveSettingsToPlatformStore())
            return;
        SignalBlocker blocker;
        blocker.block(m_prefsLocationComboBox);
        m_prefsLocationComboBox->setCurrentIndex(PrefsIniFile);
        return;
    }
    if (app->moveSettingsToIniFile())
        return;
    criticalMessageBox(this, tr("Cannot write to '%1'.\nEnsure the file and folder have write "
                                "permission or move the executable to a folder with write "
                                "permission.")
                                 .arg(app->iniFilePath()));
    SignalBlocker blocker;
    blocker.block(m_prefsLocationComboBox);
    m_prefsLocationComboBox->setCurrentIndex(PrefsSystemStore);
}

// --- accept ---------------------------------------------------------------------------------

void PreferencesDialog::accept()
{
    QString error;
    if (!m_inputExtensionsTableWidget->validate(error)) {
        criticalMessageBox(this, tr("%1 in '%2'.")
                                     .arg(error, m_tabWidget->tabText(
                                                     m_tabWidget->indexOf(m_inputExtensionsTab))));
        return;
    }
    if (!m_outputExtensionsTableWidget->validate(error)) {
        criticalMessageBox(this, tr("%1 in '%2'.")
                                     .arg(error, m_tabWidget->tabText(
                                                     m_tabWidget->indexOf(m_outputExtensionsTab))));
        return;
    }
    Settings *store = settings();
    if (!store) {
        QDialog::accept();
        return;
    }
    store->setUiTheme(m_uiThemeComboBox->currentIndex());
    store->setToolbarIconSize(m_iconSizeComboBox->currentIndex());
    store->setMaxMemoryUsage(m_maxMemorySpinBox->value());
    store->setProcessingDelay(m_delayDoubleSpinBox->value());
    store->setOpenPreviousAtStart(m_startOpenComboBox->currentIndex());
    store->setOpenAutoRun(m_openAutoRunComboBox->currentData().toInt());
    store->setAutoMoveNotes(m_autoMoveNotesCheckBox->isChecked());
    store->setGrayLeftPaneButtons(m_grayLeftPaneButtonsCheckBox->isChecked());
    store->setBeepAfterProcessing(m_makeSoundCheckBox->isChecked());
    store->setWarnOnLocaleChange(m_warnOnLocaleChangeCheckBox->isChecked());
    store->setMouseWheelBehaviour(m_mouseWheelBehaviourComboBox->currentIndex());
    store->setMouseWheelSensitivity(m_mouseWheelSensitivitySlider->value());
    OptionDefaults defaults(*store);
    defaults.setDateFormats(m_dateTextEdit->toPlainText());
    store->setUiFont(editedUiFont);
    store->setDataFont(editedDataFont);
    store->setDataFontVerticalPadding(m_dataFontPaddingSpinBox->value());
    store->setLocale(m_defaultLocaleWidget->locale());
    store->setUseNativeFileDialogs(m_useNativeFileDialogsCheckBox->isChecked());
    store->setCopyDataAs(m_copyToClipAsComboBox->currentIndex());
    store->setOptimizeFor(m_optimizeForComboBox->currentIndex());
    Dataset::optimizeFor = store->optimizeFor();
    defaults.setInputFileExtensions(m_inputExtensionsTableWidget->extensions());
    defaults.setBlockedInputExtensions(m_blockedInputExtensionsTextEdit->toPlainText());
    defaults.setOutputFileExtensions(m_outputExtensionsTableWidget->extensions());
    defaults.setBlockedOutputExtensions(m_blockedOutputExtensionsTextEdit->toPlainText());

    store->setColorScheme(selectedScheme());
    for (int role = RoleSelection; role <= RoleShadow; ++role) {
        QColor c;
        if (role == RoleSelection)
            c = m_selectedFromOSCheckBox->isChecked() ? QColor() : m_selectedColorButton->color();
        else if (role == RoleShadow)
            c = m_shadowsCheckBox->isChecked() ? m_shadowColorButton->color() : QColor();
        else
            c = colorButton(role)->color();
        store->setCustomColor(role, c);
    }
    store->setCustomConnectionThickness(m_connectionsThicknessSlider->value() * 0.5);
    store->setCustomGradientEffect(m_gradientSlider->value());
    store->sync();
    QDialog::accept();
}

// --- Colors page ----------------------------------------------------------------------------

int PreferencesDialog::selectedScheme() const
{
    if (!m_colorSchemeComboBox || m_colorSchemeComboBox->currentIndex() < 0)
        return Colors::currentScheme();
    return toColorScheme(m_colorSchemeComboBox->currentData().toInt());
}

ColorButton *PreferencesDialog::colorButton(int role) const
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

QColor PreferencesDialog::color(int role) const
{
    const int scheme = selectedScheme();
    if (scheme != SchemeCustom)
        return applicationColors()->color(scheme, role);
    if (role == RoleShadow)
        return m_shadowsCheckBox->isChecked() ? m_shadowColorButton->color() : QColor();
    ColorButton *b = colorButton(role);
    return b ? b->color() : QColor();
}

int PreferencesDialog::gradientEffect() const
{
    const int scheme = selectedScheme();
    if (scheme != SchemeCustom)
        return applicationColors()->gradientEffect(scheme);
    return m_gradientSlider->value();
}

double PreferencesDialog::connectionThickness() const
{
    const int scheme = selectedScheme();
    if (scheme != SchemeCustom)
        return applicationColors()->connectionThickness(scheme);
    // The canvas draws a Custom thickness truncated to a whole number; so does the preview.
    return int(m_connectionsThicknessSlider->value() * 0.5);
}

void PreferencesDialog::loadSchemeColors(int scheme)
{
    const Colors *colors = applicationColors();
    const QColor selection = colors->color(scheme, RoleSelection);
    if (selection.isValid()) {
        m_selectedFromOSCheckBox->setChecked(false);
        m_selectedColorButton->setColor(selection);
    } else {
        m_selectedFromOSCheckBox->setChecked(true);
        m_selectedColorButton->setColor(systemHighlightColor());
    }
    m_selectedColorButton->setEnabled(!m_selectedFromOSCheckBox->isChecked());
    if (m_selectedFromOSCheckBox->isChecked())
        m_selectedColorButton->setColor(systemHighlightColor());
    refreshPreview();
    for (int role = RoleBackground; role <= RoleNoteText; ++role)
        colorButton(role)->setColor(colors->color(scheme, role));
    // A Custom thickness is kept in half steps; the built-in ones are whole numbers.
    const double thickness = scheme == SchemeCustom ? colors->customConnectionThickness()
                                                    : colors->connectionThickness(scheme);
    m_connectionsThicknessSlider->setValue(int(thickness * 2));
    m_gradientSlider->setValue(colors->gradientEffect(scheme));
    const QColor shadow = colors->color(scheme, RoleShadow);
    if (shadow.isValid()) {
        m_shadowsCheckBox->setChecked(true);
        m_shadowColorButton->setColor(shadow);
    } else {
        m_shadowsCheckBox->setChecked(false);
        m_shadowColorButton->setColor(QColor(160, 160, 160, 255));
    }
}

void PreferencesDialog::buildPreview()
{
    previewScene = new GraphScene(this);
    previewScene->setColors(this);

    auto *input = new InputNode(0, QString());
    input->setPreview(true);
    previewScene->addItem(input);
    input->setCenter(QPointF(0, 0));

    Transform *prototype =
        application() ? application()->transformPrototype(QStringLiteral("Case")) : nullptr;
    Transform *transform = prototype ? prototype->clone() : new TransformCase;
    transform->createParameters({input}, true);
    auto *step = new TransformNode(transform);
    step->setPreview(true);
    previewScene->addItem(step);
    step->setCenter(QPointF(239.4, 0));

    auto *output = new OutputNode(0, QString(), QString(), QString());
    output->setPreview(true);
    previewScene->addItem(output);
    output->setCenter(QPointF(478.8, 0));

    previewScene->addItem(new Connection(input, step));
    previewScene->addItem(new Connection(step, output));
    Connection::updatePaths(previewScene->nodes(false));
    previewScene->updateSceneRect();

    m_previewGraphView->setScene(previewScene);
    m_previewGraphView->setInteractive(false);
    m_previewGraphView->setAutoZoom(true);
}

void PreferencesDialog::connectColorsPage()
{
    connect(m_colorSchemeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PreferencesDialog::onColorSchemeChanged);
    connect(m_selectedFromOSCheckBox, &QCheckBox::toggled, this,
            &PreferencesDialog::onSelectedFromOSChanged);
    for (int role = RoleSelection; role <= RoleShadow; ++role) {
        if (role == RoleNoteBorder || role == RoleNoteText)
            continue;
        connect(colorButton(role), &ColorButton::colorChanged, this,
                &PreferencesDialog::onCustomSchemeColorChange);
    }
    connect(m_connectionsThicknessSlider, &QSlider::valueChanged, this,
            &PreferencesDialog::onCustomSchemeColorChange);
    connect(m_gradientSlider, &QSlider::valueChanged, this,
            &PreferencesDialog::onCustomSchemeColorChange);
    connect(m_shadowsCheckBox, &QCheckBox::toggled, this,
            &PreferencesDialog::onCustomSchemeColorChange);
    connect(m_setCustomToButton, &QPushButton::clicked, this,
            &PreferencesDialog::onSetCustomButtonClicked);
}

void PreferencesDialog::refreshPreview()
{
    if (!previewScene || !m_previewGraphView)
        return;
    const QList<QGraphicsItem *> items = previewScene->items();
    for (QGraphicsItem *item : items)
        item->update();
    previewScene->setBackgroundBrush(QBrush(color(RoleBackground)));
    m_previewGraphView->viewport()->repaint();
}

void PreferencesDialog::onColorSchemeChanged()
{
    m_customColorsWidget->setVisible(selectedScheme() == SchemeCustom);
    refreshPreview();
}

void PreferencesDialog::onSelectedFromOSChanged()
{
    const bool fromSystem = m_selectedFromOSCheckBox->isChecked();
    m_selectedColorButton->setEnabled(!fromSystem);
    if (fromSystem)
        m_selectedColorButton->setColor(systemHighlightColor());
    refreshPreview();
}

void PreferencesDialog::onCustomSchemeColorChange()
{
    refreshPreview();
}

void PreferencesDialog::onSetCustomButtonClicked()
{
    loadSchemeColors(toColorScheme(m_setCustomToCombo->currentData().toInt()));
    refreshPreview();
}
