/*
 * Builds the form in code, fills its combo boxes from the value lists, and copies settings between
 * the controls and a store. The constructor loads the controls once; save() writes them back to
 * the store its caller passes, since the page keeps no pointer to one. The storage location is the
 * exception: its combo box is loaded but not saved, because onPrefsLocationChanged() moves the
 * store as soon as the choice changes. That slot is connected after loading, and the order
 * matters.
 */
#include "preferences/generalpage.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/enumerationsui.h"
#include "editors/localewidget.h"
#include "preferences/preferencesform.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSettings>

namespace
{

// The path of the user's own settings file, the store used when the ini file is not.
QString userSettingsFilePath()
{
    // This object is made only to ask Qt where such settings live; no value is read or written
    // through it. On Windows the native format is the registry, so the result is a registry path
    // and not a file.
    const QSettings platform(QSettings::NativeFormat, QSettings::UserScope,
                             QStringLiteral("Brindle"), QStringLiteral("Quarrow"));
    return QDir::toNativeSeparators(platform.fileName());
}

QString iniPath()
{
    // Gives an empty path when there is no application object, so the tool tip can still be built.
    return application() ? application()->iniFilePath() : QString();
}

} // namespace

GeneralPage::GeneralPage(Settings *store, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("m_generalTab"));
    auto *form = named(new QFormLayout(this), "formLayout");
    m_startOpenComboBox = named(new QComboBox(this), "m_startOpenComboBox");
    m_startOpenComboBox->setToolTip(tr("File open behavior at start-up."));
    form->addRow(namedLabel(tr("At start-up:"), "label_8", this), m_startOpenComboBox);
    m_openAutoRunComboBox = named(new QComboBox(this), "m_openAutoRunComboBox");
    m_openAutoRunComboBox->setToolTip(
        tr("Choose what to do when opening a .transform with 'Run>Auto Run' checked.\nIgnored "
           "when run in command line mode (-cli)."));
    form->addRow(namedLabel(tr("Opening a .transform with auto run:"), "label_13", this),
                 m_openAutoRunComboBox);
    m_copyToClipAsComboBox = named(new QComboBox(this), "m_copyToClipAsComboBox");
    m_copyToClipAsComboBox->setToolTip(
        tr("Choose whether to copy values from data tables to the clipboard as Comma Separated "
           "Values (quoted where required), Tab Separated Values or undelimited plain text."));
    form->addRow(namedLabel(tr("Copy data to clipboard text/plain as:"), "label_10", this),
                 m_copyToClipAsComboBox);
    m_optimizeForComboBox = named(new QComboBox(this), "m_optimizeForComboBox");
    m_optimizeForComboBox->setToolTip(
        tr("<html><head/><body><p>Optimizing for minimum memory uses enables memory compression "
           "techniques and is usually recommended.</p><p>Optimizing for maximum speed turns off "
           "memory compression and <span style=\" font-style:italic;\">might</span> be faster, "
           "but uses a lot more memory. It might also be slower if the memory required is more "
           "than your RAM and it might cause 'Maximum memory usage' to be "
           "exceeded.</p></body></html>"));
    form->addRow(namedLabel(tr("Optimize processing for:"), "label", this), m_optimizeForComboBox);
    m_maxMemorySpinBox = named(new QDoubleSpinBox(this), "m_maxMemorySpinBox");
    // A wider range than the form's 1000.
    m_maxMemorySpinBox->setRange(0.5, 6000);
    m_maxMemorySpinBox->setSingleStep(0.5);
    // One decimal limits what can be kept: a stored 2.26 is shown as 2.3, and 2.3 is what save()
    // writes back.
    m_maxMemorySpinBox->setDecimals(1);
    m_maxMemorySpinBox->setSuffix(tr(" GB"));
    m_maxMemorySpinBox->setToolTip(tr("The maximum amount of virtual memory the program is "
                                      "allowed to use. It will exit if it exceeds this."));
    form->addRow(namedLabel(tr("Maximum memory usage:"), "label_9", this), m_maxMemorySpinBox);
    m_prefsLocationComboBox = named(new QComboBox(this), "m_prefsLocationComboBox");
    form->addRow(namedLabel(tr("Store these preferences in:"), "label_12", this),
                 m_prefsLocationComboBox);
    m_defaultLocaleWidget = named(new LocaleWidget(this), "m_defaultLocaleWidget");
    form->addRow(namedLabel(tr("Default locale:"), "label_7", this), m_defaultLocaleWidget);
    m_warnOnLocaleChangeCheckBox =
        named(new QCheckBox(tr("warn on locale change"), this), "m_warnOnLocaleChangeCheckBox");
    m_warnOnLocaleChangeCheckBox->setToolTip(
        tr("Warn when opening a .transform file changes the locale."));
    form->addRow(m_warnOnLocaleChangeCheckBox);
    m_makeSoundCheckBox = named(new QCheckBox(tr("make a sound when processing completed"), this),
                                "m_makeSoundCheckBox");
    m_makeSoundCheckBox->setToolTip(
        tr("Check to make a system sound every time processing is completed."));
    form->addRow(m_makeSoundCheckBox);

    // The casts give the braced list one element type; with mixed pointer types the loop would not
    // compile.
    for (QWidget *w :
         {static_cast<QWidget *>(m_optimizeForComboBox), static_cast<QWidget *>(m_maxMemorySpinBox),
          static_cast<QWidget *>(m_startOpenComboBox),
          static_cast<QWidget *>(m_copyToClipAsComboBox),
          static_cast<QWidget *>(m_openAutoRunComboBox)})
        installWheelFocusFilter(w);
    // Every item carries its code as item data. This combo box is loaded and saved through that
    // data, so the order of its values can change without altering the meaning of a stored
    // setting.
    for (int code : openAutoRunValues())
        m_openAutoRunComboBox->addItem(openAutoRunName(code), code);
    // This combo box and the start-up, clipboard and location ones are loaded by position, and the
    // first three are saved by position as well. Their value lists therefore have to yield the
    // codes in the order 0, 1, 2 and so on; a reordered list would make stored settings select the
    // wrong item.
    for (int code : optimizeForValues())
        m_optimizeForComboBox->addItem(optimizeForName(code), code);
    for (int code : openAtStartValues())
        m_startOpenComboBox->addItem(openAtStartName(code, false), code);
    for (int code : copyDataAsValues())
        m_copyToClipAsComboBox->addItem(copyDataAsName(code), code);
    for (int code : prefsLocationValues())
        m_prefsLocationComboBox->addItem(prefsLocationName(code), code);
    // Both paths are worked out once, while the page is being built, and are not refreshed when
    // the store moves.
    m_prefsLocationComboBox->setToolTip(
        tr("Storing these preferences in a .ini file can be useful if you want the application "
           "to be portable (e.g. installed on a USB memory stick). \nThe .ini file location "
           "is: %1\nSee 'Portability' in the documentation for more details.")
            .arg(iniPath()) +
        tr("\nOtherwise they are stored in your user settings file: %1")
            .arg(userSettingsFilePath()));

    // Without a store each combo box stays on the first item it was given.
    if (store)
        load(*store);
    // Connected only now because load() selects the stored location. Were the slot connected
    // earlier, merely opening the page on an ini file store could start a move of the settings.
    connect(m_prefsLocationComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &GeneralPage::onPrefsLocationChanged);
}

// Each stored number is checked against its combo box, and the last argument names the choice used
// when the number does not fit, for instance after the settings were edited by hand. The spin box
// needs no such argument, as it clamps to its own range: a stored 0.1 is shown as 0.5.
void GeneralPage::load(Settings &store)
{
    selectComboIndex(m_startOpenComboBox, store.openPreviousAtStart(), OpenShowRecentWindow);
    selectComboData(m_openAutoRunComboBox, store.openAutoRun(), OpenAutoRunPromptDisableAutoRun);
    m_maxMemorySpinBox->setValue(store.maxMemoryUsage());
    m_makeSoundCheckBox->setChecked(store.beepAfterProcessing());
    m_warnOnLocaleChangeCheckBox->setChecked(store.warnOnLocaleChange());
    selectComboIndex(m_copyToClipAsComboBox, store.copyDataAs(), CopyAsCsv);
    selectComboIndex(m_optimizeForComboBox, store.optimizeFor(), OptimizeMemory);
    m_defaultLocaleWidget->setLocale(store.locale(), true);
    selectComboIndex(m_prefsLocationComboBox, store.storeKind(), PrefsSystemStore);
}

// Only hands the values to the store. The caller has to sync it afterwards, as
// PreferencesDialog::accept() does once all pages are written.
void GeneralPage::save(Settings &store) const
{
    store.setMaxMemoryUsage(m_maxMemorySpinBox->value());
    store.setOpenPreviousAtStart(m_startOpenComboBox->currentIndex());
    // Reads the item data to match selectComboData() in load(); the combo boxes below and above
    // are read by index to match selectComboIndex().
    store.setOpenAutoRun(m_openAutoRunComboBox->currentData().toInt());
    store.setBeepAfterProcessing(m_makeSoundCheckBox->isChecked());
    store.setWarnOnLocaleChange(m_warnOnLocaleChangeCheckBox->isChecked());
    store.setLocale(m_defaultLocaleWidget->locale());
    store.setCopyDataAs(m_copyToClipAsComboBox->currentIndex());
    store.setOptimizeFor(m_optimizeForComboBox->currentIndex());
}

// Runs on each change of the location combo box, before OK is pressed, so Cancel does not undo a
// move. The combo box already shows the new choice at this point, which is why a failed move has
// to set it back.
void GeneralPage::onPrefsLocationChanged()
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
        // Setting the index back emits currentIndexChanged again. Unblocked, that would re-enter
        // this slot and try to move the settings to the ini file they are still in.
        blocker.block(m_prefsLocationComboBox);
        m_prefsLocationComboBox->setCurrentIndex(PrefsIniFile);
        return;
    }
    // Reached for every choice other than the system store.
    if (app->moveSettingsToIniFile())
        return;
    criticalMessageBox(window(), tr("Cannot write to '%1'.\nEnsure the file and folder have "
                                    "write permission or move the executable to a folder with "
                                    "write permission.")
                                     .arg(app->iniFilePath()));
    // Blocked for the same reason as above, but only after the message box has closed, so the
    // combo box shows the rejected choice while the message is open.
    SignalBlocker blocker;
    blocker.block(m_prefsLocationComboBox);
    m_prefsLocationComboBox->setCurrentIndex(PrefsSystemStore);
}
