// The preferences dialog on the offscreen platform: loading, OK and Cancel, the combos that
// store item data or a valid default, the Colors page and its preview, the store moving
// between the user's settings file and the ini file beside the program, and a command-line
// run obeying what the dialog stored.

#include "app/application.h"
#include "app/colors.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/enumerationsui.h"
#include "graph/graphscene.h"
#include "mainwindow/mainwindow.h"
#include "preferences/colorspage.h"
#include "preferences/datespage.h"
#include "preferences/extensionspage.h"
#include "preferences/fileextensionstablewidget.h"
#include "preferences/generalpage.h"
#include "preferences/preferencesdialog.h"
#include "preferences/userinterfacepage.h"
#include "transforms/registry.h"
#include "widgets/balloontip.h"
#include "widgets/colorbutton.h"

#include "support/goldendocument.h"
#include "support/quarrowprocess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <functional>

namespace
{

// Both are set in main() before the application object exists. The second is also handed to the
// child runs, so that they read the store the dialog wrote.
QString s_appFolder;
QString s_configHome;

// Answers the next message boxes with their default button and records their texts.
class BoxCatcher : public QObject
{
public:
    // Create the catcher before the call that opens a box. The box blocks that call in its own
    // event loop, and the poll timer goes on firing inside it.
    BoxCatcher()
    {
        QTimer::singleShot(0, this, [this]() { poll(); });
    }
    // Texts in the order the boxes appeared; the size tells how many there were.
    QStringList texts;

private:
    // Looks at the active modal window once, closes it if it is a message box and schedules the
    // next look. Other modal dialogs are left alone.
    void poll()
    {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            texts << box->text();
            box->done(QMessageBox::Ok);
        }
        // At most 500 looks, 10 ms apart, so the polling ends by itself after about five seconds.
        // The catcher is the timer's context object, so destroying it earlier stops the polling
        // too.
        if (++m_polls < 500)
            QTimer::singleShot(10, this, [this]() { poll(); });
    }
    int m_polls = 0;
};

// Every key and value of the store as it is on disk.
QMap<QString, QString> snapshot()
{
    Settings *store = application()->settings();
    // Pending values are written out first, because the second QSettings object below reads the
    // file.
    store->sync();
    QSettings file(store->fileName(), QSettings::IniFormat);
    QMap<QString, QString> result;
    // The type name is kept beside the value, so a value that keeps its text but changes its type
    // also counts as a change. A plain number in an ini file reads back as text, for example
    // "8|QString".
    for (const QString &key : file.allKeys())
        result.insert(key, file.value(key).toString() + "|" + file.value(key).typeName());
    return result;
}

// Empties the store so that only what the dialog writes is in it. The store is then opened
// afresh (moved to the ini file and back), so that it keeps no value read before.
void clearStore()
{
    Settings *store = application()->settings();
    store->clear();
    // The emptied store must reach the disk before it is moved, or old keys could come back with
    // the reopened file.
    store->sync();
    // A failed check here leaves only this helper, but the running test is still marked as failed.
    QVERIFY(application()->moveSettingsToIniFile());
    QVERIFY(application()->moveSettingsToPlatformStore());
}

} // namespace

// The tests build the dialog directly, set its widgets and call accept() or reject() without
// running it modally; only the two main window tests go through the menu action. What was stored
// is judged from the settings file on disk or from the application's settings object. Each test
// relies on init() for an empty store of the user's own kind.
class TestPreferencesDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void opensOnGeneralWithRanges();
    void okWithoutChangesWritesEveryKey();
    void cancelWritesNothing();
    void combosStoreDataOrValidDefaults_data();
    void combosStoreDataOrValidDefaults();
    void wheelTextsSayCtrl();
    void dateButtonsReplaceText();
    void duplicateExtensionKeepsDialogOpen();

    void previewFollowsScheme_data();
    void previewFollowsScheme();
    void customColorsWrite();
    void setCustomToBuiltInScheme();

    void monospaceTipOnce();

    void storeMovesToIniAndBack();
    void unwritableIniKeepsStore();
    void unremovableIniKeepsIniEntry();

    void mainWindowAppliesChanges();
    void mainWindowCancelChangesNothing();
    void commandLineRunObeysDialog_data();
    void commandLineRunObeysDialog();
};

// Qt Test calls this before each test function and again before each data row, so no case sees
// what an earlier one stored.
void TestPreferencesDialog::init()
{
    // A test may end with the ini file in use, as unremovableIniKeepsIniEntry does, so the store
    // is moved back before anything is cleared.
    if (application()->settings()->storeKind() != Settings::PlatformStore)
        QVERIFY(application()->moveSettingsToPlatformStore());
    // An ini file left over would otherwise still be there when clearStore() moves the store. The
    // result is ignored, since usually there is no file to remove.
    QFile::remove(application()->iniFilePath());
    clearStore();
}

void TestPreferencesDialog::opensOnGeneralWithRanges()
{
    PreferencesDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Preferences"));
    QCOMPARE(dialog.m_tabWidget->count(), 6);
    QStringList tabs;
    for (int i = 0; i < 6; ++i)
        tabs << dialog.m_tabWidget->tabText(i);
    QCOMPARE(tabs, QStringList({"General", "User Interface", "Dates", "Input Extensions",
                                "Output Extensions", "Colors"}));
    QCOMPARE(dialog.m_tabWidget->currentIndex(), 0);
    // The limits matter because a spin box silently clamps: a value outside them would be altered
    // on loading and written back altered by OK.
    QCOMPARE(dialog.generalPage()->m_maxMemorySpinBox->minimum(), 0.5);
    QCOMPARE(dialog.generalPage()->m_maxMemorySpinBox->maximum(), 6000.0);
    QCOMPARE(dialog.userInterfacePage()->m_delayDoubleSpinBox->minimum(), 0.0);
    QCOMPARE(dialog.userInterfacePage()->m_delayDoubleSpinBox->maximum(), 5.0);
    // The slider counts half steps, so its range of 2 to 10 stands for a thickness of 1.0 to 5.0.
    QCOMPARE(dialog.colorsPage()->m_connectionsThicknessSlider->minimum(), 2);
    QCOMPARE(dialog.colorsPage()->m_connectionsThicknessSlider->maximum(), 10);
    QCOMPARE(dialog.colorsPage()->m_gradientSlider->maximum(), Colors::maxGradientEffect());
    // The entries of this combo follow the enumeration, so an index can be compared with an
    // enumerator directly.
    QCOMPARE(dialog.generalPage()->m_prefsLocationComboBox->currentIndex(), int(PrefsSystemStore));
    // The store entries name this system's stores, with their paths in the tool tip.
    QCOMPARE(dialog.generalPage()->m_prefsLocationComboBox->itemText(0),
             QStringLiteral("user settings file"));
    QVERIFY(dialog.generalPage()->m_prefsLocationComboBox->toolTip().contains(
        application()->iniFilePath()));
    QVERIFY(dialog.generalPage()->m_prefsLocationComboBox->toolTip().contains(
        QDir::toNativeSeparators(application()->settings()->fileName())));
    // The remark about Windows in this tool tip must not show up on the platform the test runs on.
    QVERIFY(
        !dialog.userInterfacePage()->m_useNativeFileDialogsCheckBox->toolTip().contains("Windows"));
    QCOMPARE(dialog.inputExtensionsPage()->m_buttonBox->buttons().size(), 3);
}

void TestPreferencesDialog::okWithoutChangesWritesEveryKey()
{
    {
        PreferencesDialog dialog(nullptr);
        // accept() works without exec() or show() and still sets the result. The scope then
        // destroys the dialog, so anything written while closing is in the snapshot too.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    const QMap<QString, QString> stored = snapshot();
    // The store was empty, so a key found now was written by OK even though its value is only the
    // default.
    QStringList keys = {"ui_theme",
                        "toolbar_icon_size",
                        "max_memory_usage",
                        "processing_delay",
                        "open_previous_at_start",
                        "open_auto_run",
                        "auto_move_notes",
                        "gray_left_pane_buttons",
                        "beep_after_processing",
                        "warn_on_locale_change",
                        "mouse_wheel_behaviour",
                        "mouse_wheel_sensitivity",
                        "date_formats",
                        "ui_font",
                        "data_font",
                        "data_font_vertical_padding",
                        "locale",
                        "use_native_file_dialogs",
                        "copy_data_as",
                        "optimize_for",
                        "input_file_extensions",
                        "blocked_input_extensions",
                        "output_file_extensions",
                        "blocked_output_extensions",
                        "color_scheme",
                        "custom_connection_thickness",
                        "custom_gradient_effect"};
    // The loop steps through the roles as numbers and so needs them to stay consecutive from
    // RoleSelection to RoleShadow.
    for (int role = RoleSelection; role <= RoleShadow; ++role)
        keys << Settings::customColorKey(role);
    for (const QString &key : keys)
        QVERIFY2(stored.contains(key), qPrintable(key));

    // The values written are the loaded ones: a second OK changes nothing.
    {
        PreferencesDialog dialog(nullptr);
        dialog.accept();
    }
    // The window geometry is dropped on both sides, because it is saved on closing and says
    // nothing about the options.
    QMap<QString, QString> again = snapshot();
    again.remove("prefs_window_geometry");
    QMap<QString, QString> first = stored;
    first.remove("prefs_window_geometry");
    QCOMPARE(again, first);
}

void TestPreferencesDialog::cancelWritesNothing()
{
    // A stored value different from the 100 set below makes it visible whether Cancel kept the old
    // one.
    application()->settings()->setMaxMemoryUsage(8);
    application()->settings()->sync();
    {
        // Geometry is stored on every close; let it exist before the snapshot.
        PreferencesDialog dialog(nullptr);
        dialog.reject();
    }
    const QMap<QString, QString> before = snapshot();
    {
        PreferencesDialog dialog(nullptr);
        // The edits reach four of the six pages and several kinds of widget, so a page that wrote
        // at once instead of waiting for OK would show in the snapshot.
        dialog.generalPage()->m_maxMemorySpinBox->setValue(100);
        dialog.generalPage()->m_makeSoundCheckBox->toggle();
        dialog.datesPage()->m_dateTextEdit->setPlainText("yyyy");
        dialog.outputExtensionsPage()->m_blockedTextEdit->setPlainText("csv");
        dialog.colorsPage()->m_colorSchemeComboBox->setCurrentIndex(2);
        dialog.colorsPage()->m_connectionsThicknessSlider->setValue(7);
        // The new row has no extension; Cancel has to discard it like the other edits.
        dialog.outputExtensionsPage()->m_tableWidget->onAdd();
        dialog.reject();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    // The complete files are compared, so a key that was added counts just as much as one that
    // changed.
    QCOMPARE(snapshot(), before);
    QCOMPARE(application()->settings()->maxMemoryUsage(), 8.0);
}

void TestPreferencesDialog::combosStoreDataOrValidDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("stored");      // -100: nothing stored
    QTest::addColumn<int>("chooseIndex"); // -1: leave as loaded
    QTest::addColumn<int>("written");

    // Here index and stored value differ: item 2 carries the data 4, and a combo saved by index
    // would write 2.
    QTest::newRow("third auto-run item stores 4") << "open_auto_run" << -100 << 2 << 4;
    QTest::newRow("auto-run loads by data") << "open_auto_run" << 3 << -1 << 3;
    // No item carries 9, so the combo falls back to its default, whose data is 1. OK then replaces
    // the bad value in the store.
    QTest::newRow("auto-run unknown gives default") << "open_auto_run" << 9 << -1 << 1;
    QTest::newRow("theme outside the list") << "ui_theme" << 7 << -1 << 0;
    QTest::newRow("icon size outside the list") << "toolbar_icon_size" << -3 << -1 << 1;
    QTest::newRow("start-up outside the list") << "open_previous_at_start" << 5 << -1 << 2;
    QTest::newRow("copy-as outside the list") << "copy_data_as" << 3 << -1 << 0;
    // The four wheel items are numbered 0 to 3, which makes 4 the first value outside the list;
    // the row below checks that 3 is still accepted.
    QTest::newRow("wheel outside the list") << "mouse_wheel_behaviour" << 4 << -1 << 0;
    QTest::newRow("wheel does nothing") << "mouse_wheel_behaviour" << 3 << -1 << 3;
}

void TestPreferencesDialog::combosStoreDataOrValidDefaults()
{
    QFETCH(QString, key);
    QFETCH(int, stored);
    QFETCH(int, chooseIndex);
    QFETCH(int, written);
    // The value has to be stored before the dialog is built, because the dialog loads its controls
    // on construction.
    if (stored != -100) // as an old or edited file could hold it
        application()->settings()->setValue(key, stored);
    {
        PreferencesDialog dialog(nullptr);
        const QHash<QString, QComboBox *> combos = {
            {"open_auto_run", dialog.generalPage()->m_openAutoRunComboBox},
            {"ui_theme", dialog.userInterfacePage()->m_uiThemeComboBox},
            {"toolbar_icon_size", dialog.userInterfacePage()->m_iconSizeComboBox},
            {"open_previous_at_start", dialog.generalPage()->m_startOpenComboBox},
            {"copy_data_as", dialog.generalPage()->m_copyToClipAsComboBox},
            {"mouse_wheel_behaviour", dialog.userInterfacePage()->m_mouseWheelBehaviourComboBox}};
        // A key missing from the table gives a null pointer, which the next line reports instead
        // of crashing.
        QComboBox *combo = combos.value(key);
        QVERIFY(combo);
        // Whatever the file held, an item must be selected; with index -1 there would be no item
        // data to store.
        QVERIFY(combo->currentIndex() >= 0);
        if (chooseIndex >= 0)
            combo->setCurrentIndex(chooseIndex);
        dialog.accept();
    }
    // A snapshot entry has the form "4|QString", and section() keeps the part before the bar.
    QCOMPARE(snapshot().value(key).section('|', 0, 0), QString::number(written));
}

void TestPreferencesDialog::wheelTextsSayCtrl()
{
    PreferencesDialog dialog(nullptr);
    QComboBox *wheel = dialog.userInterfacePage()->m_mouseWheelBehaviourComboBox;
    // Four entries, matching the values 0 to 3 that the store accepts for the wheel.
    QCOMPARE(wheel->count(), 4);
    QCOMPARE(wheel->itemText(0), QStringLiteral("Forward=Scroll up (+Ctrl=Zoom in)"));
    QCOMPARE(wheel->itemText(2), QStringLiteral("Forward=Zoom out (+Ctrl=Scroll up)"));
    // Option is the name of the Alt key on macOS and has no place in the text here.
    QVERIFY(!wheel->toolTip().contains("Option"));
    QVERIFY(wheel->toolTip().endsWith(
        "\nHold down the Alt key to scroll left/right instead of up/down."));
}

void TestPreferencesDialog::dateButtonsReplaceText()
{
    {
        PreferencesDialog dialog(nullptr);
        // The two buttons are pressed one after the other, so the second comparison also shows
        // that a list replaces the previous one and is not appended to it.
        dialog.datesPage()->m_defaultNonUSDatesButton->click();
        QCOMPARE(dialog.datesPage()->m_dateTextEdit->toPlainText(), nonUsDateFormats());
        dialog.datesPage()->m_defaultUSDatesButton->click();
        QCOMPARE(dialog.datesPage()->m_dateTextEdit->toPlainText(), usDateFormats());
        // Stored exactly as typed, empty lines included.
        dialog.datesPage()->m_dateTextEdit->setPlainText("dd/MM/yyyy\n\nyyyy-MM-dd\n");
        dialog.accept();
    }
    // Read back after the dialog is gone, through the class that supplies defaults, so the text
    // has to come from the store. Trimming or dropping empty lines would break the equality.
    QCOMPARE(OptionDefaults(*application()->settings()).dateFormats(),
             QStringLiteral("dd/MM/yyyy\n\nyyyy-MM-dd\n"));
}

void TestPreferencesDialog::duplicateExtensionKeepsDialogOpen()
{
    {
        // Opens and closes the dialog once so that the geometry key exists before the snapshot is
        // taken.
        PreferencesDialog dialog(nullptr);
        dialog.reject();
    }
    const QMap<QString, QString> before = snapshot();
    PreferencesDialog dialog(nullptr);
    // A valid change on another page. It must not be stored either when the check of the
    // extensions fails.
    dialog.generalPage()->m_makeSoundCheckBox->toggle();
    FileExtensionsTableWidget *table = dialog.outputExtensionsPage()->m_tableWidget;
    table->onAdd();
    // ".CSV" normalises to "csv", which the default output extensions already contain, so the new
    // last row is a duplicate.
    table->setItem(table->rowCount() - 1, 0, new QTableWidgetItem(".CSV"));
    // Leaves the dialog on the Dates page, to show afterwards that the failed OK did not switch
    // pages.
    dialog.m_tabWidget->setCurrentIndex(2);
    // Needed before accept(), which opens the message box and waits there until the catcher closes
    // it.
    BoxCatcher catcher;
    dialog.accept();
    // The message names the page, since input and output extensions are edited in tables that look
    // alike.
    QCOMPARE(catcher.texts,
             QStringList("Extension 'csv' appears more than once in 'Output Extensions'."));
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(dialog.m_tabWidget->currentIndex(), 2);
    // Nothing at all was written, not even the toggled sound option, so the check has to come
    // before the first write.
    QCOMPARE(snapshot(), before);
}

void TestPreferencesDialog::previewFollowsScheme_data()
{
    QTest::addColumn<int>("scheme");
    QTest::newRow("Modern") << int(SchemeModern);
    QTest::newRow("Dark") << int(SchemeDark);
    QTest::newRow("Candy") << int(SchemeCandy);
}

void TestPreferencesDialog::previewFollowsScheme()
{
    QFETCH(int, scheme);
    PreferencesDialog dialog(nullptr);
    dialog.show();
    // The item is looked up by its data, because the position in the list need not equal the
    // scheme's number.
    dialog.colorsPage()->m_colorSchemeComboBox->setCurrentIndex(
        dialog.colorsPage()->m_colorSchemeComboBox->findData(scheme));
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false anyway
    // here, as the Colors page is not the current tab.
    QVERIFY(dialog.colorsPage()->m_customColorsWidget->isHidden());
    QVERIFY(dialog.colorsPage()->previewScene);
    // The page is itself the Colors object that the preview draws with. The cast gives both sides
    // the same pointer type and picks the right base part of the page.
    QCOMPARE(dialog.colorsPage()->previewScene->colors(),
             static_cast<Colors *>(dialog.colorsPage()));
    QCOMPARE(dialog.colorsPage()->previewScene->nodes(false).size(), 3);
    // Four sample roles are enough to show that the page answers with the chosen scheme and not
    // with the custom colours.
    for (int role : {int(RoleBackground), int(RoleArrow), int(RoleInputBox), int(RoleOutputText)})
        QCOMPARE(dialog.colorsPage()->color(role), Colors::builtInColor(scheme, role));
    // Thickness and gradient are compared with the application's own colours, so preview and
    // canvas agree for the scheme.
    QCOMPARE(dialog.colorsPage()->connectionThickness(),
             applicationColors()->connectionThickness(scheme));
    QCOMPARE(dialog.colorsPage()->gradientEffect(), applicationColors()->gradientEffect(scheme));
    QCOMPARE(dialog.colorsPage()->previewScene->backgroundBrush().color(),
             Colors::builtInColor(scheme, RoleBackground));

    // Custom: the page's controls answer, and the preview redraws from them at once.
    dialog.colorsPage()->m_colorSchemeComboBox->setCurrentIndex(
        dialog.colorsPage()->m_colorSchemeComboBox->findData(int(SchemeCustom)));
    QVERIFY(!dialog.colorsPage()->m_customColorsWidget->isHidden());
    dialog.colorsPage()->m_backgroundColorButton->setColor(QColor(1, 2, 3));
    // The signal is emitted by hand, as if the user had picked the colour, and the preview is
    // expected to follow it at once.
    emit dialog.colorsPage()->m_backgroundColorButton->colorChanged(QColor(1, 2, 3));
    QCOMPARE(dialog.colorsPage()->previewScene->backgroundBrush().color(), QColor(1, 2, 3));
    dialog.colorsPage()->m_shadowsCheckBox->setChecked(false);
    // Switching shadows off is expressed as an invalid colour for the role, while the button stays
    // enabled and keeps its colour.
    QVERIFY(!dialog.colorsPage()->color(RoleShadow).isValid());
    QVERIFY(dialog.colorsPage()->m_shadowColorButton->isEnabled());
    // Half steps are stored, but the preview draws the whole number the canvas draws.
    dialog.colorsPage()->m_connectionsThicknessSlider->setValue(5);
    // Slider value 5 means 2.5, and the page reports 2.0 for drawing.
    QCOMPARE(dialog.colorsPage()->connectionThickness(), 2.0);
    // A number that is no role gives an invalid colour instead of an arbitrary one.
    QVERIFY(!dialog.colorsPage()->color(99).isValid());
}

void TestPreferencesDialog::customColorsWrite()
{
    {
        PreferencesDialog dialog(nullptr);
        // An odd slider value is used on purpose: 3 is stored as 1.5, which shows that the half
        // step is not rounded away.
        dialog.colorsPage()->m_connectionsThicknessSlider->setValue(3);
        dialog.colorsPage()->m_gradientSlider->setValue(6);
        dialog.colorsPage()->m_selectedFromOSCheckBox->setChecked(true);
        // With the system's selection colour in use there is nothing to pick, so the button is
        // disabled.
        QVERIFY(!dialog.colorsPage()->m_selectedColorButton->isEnabled());
        // It shows the colour the canvas then draws: the system's highlight.
        QCOMPARE(dialog.colorsPage()->m_selectedColorButton->color(),
                 QGuiApplication::palette().color(QPalette::Highlight));
        // The box is checked before the colour is set, because without it the role would be stored
        // as having no colour.
        dialog.colorsPage()->m_shadowsCheckBox->setChecked(true);
        dialog.colorsPage()->m_shadowColorButton->setColor(QColor(10, 20, 30));
        dialog.colorsPage()->m_inputBoxColorButton->setColor(QColor(200, 100, 50));
        dialog.accept();
    }
    Settings *store = application()->settings();
    QCOMPARE(store->customConnectionThickness(), 1.5);
    QCOMPARE(store->customGradientEffect(), 6);
    // The fallback is a valid colour, so an invalid result proves that "no colour" was really
    // stored; a missing key would have returned the fallback.
    QVERIFY(!store->customColor(RoleSelection, QStringLiteral("#123456")).isValid());
    QCOMPARE(store->customColor(RoleShadow, QString()), QColor(10, 20, 30));
    QCOMPARE(store->customColor(RoleInputBox, QString()), QColor(200, 100, 50));
    {
        // A second dialog reads the stored values back: 1.5 becomes slider value 3 again, and the
        // invalid selection colour becomes a checked box.
        PreferencesDialog dialog(nullptr);
        QVERIFY(dialog.colorsPage()->m_selectedFromOSCheckBox->isChecked());
        QCOMPARE(dialog.colorsPage()->m_connectionsThicknessSlider->value(), 3);
        dialog.colorsPage()->m_shadowsCheckBox->setChecked(false);
        dialog.accept();
    }
    // The colour stored for the shadow by the first OK has been replaced by "no colour". The valid
    // fallback again rules out a key that is merely missing.
    QVERIFY(!store->customColor(RoleShadow, QStringLiteral("#123456")).isValid());
    // The second OK did not touch the slider, so going from store to slider and back must not
    // change the thickness.
    QCOMPARE(store->customConnectionThickness(), 1.5);
}

void TestPreferencesDialog::setCustomToBuiltInScheme()
{
    {
        PreferencesDialog dialog(nullptr);
        dialog.colorsPage()->m_setCustomToCombo->setCurrentIndex(
            dialog.colorsPage()->m_setCustomToCombo->findData(int(SchemeDark)));
        dialog.colorsPage()->m_setCustomToButton->click();
        // Dark has a thickness of 4.0, which is 8 half steps on the slider.
        QCOMPARE(dialog.colorsPage()->m_connectionsThicknessSlider->value(), 8);
        QCOMPARE(dialog.colorsPage()->m_backgroundColorButton->color(),
                 Colors::builtInColor(SchemeDark, RoleBackground));
        // The check box follows the scheme: it is checked exactly when the scheme has a valid
        // shadow colour.
        QCOMPARE(dialog.colorsPage()->m_shadowsCheckBox->isChecked(),
                 Colors::builtInColor(SchemeDark, RoleShadow).isValid());
        // The built-in schemes leave the selection to the system.
        QVERIFY(dialog.colorsPage()->m_selectedFromOSCheckBox->isChecked());
        QVERIFY(!dialog.colorsPage()->m_selectedColorButton->isEnabled());

        // Candy has no shadow: box unchecked, grey 160 shown.
        dialog.colorsPage()->m_setCustomToCombo->setCurrentIndex(
            dialog.colorsPage()->m_setCustomToCombo->findData(int(SchemeCandy)));
        dialog.colorsPage()->m_setCustomToButton->click();
        QVERIFY(!dialog.colorsPage()->m_shadowsCheckBox->isChecked());
        QCOMPARE(dialog.colorsPage()->m_shadowColorButton->color(), QColor(160, 160, 160, 255));
        // Slider value 4 stands for a thickness of 2.0, so the value of 8 from Dark has been
        // replaced.
        QCOMPARE(dialog.colorsPage()->m_connectionsThicknessSlider->value(), 4);
        dialog.colorsPage()->m_setCustomToCombo->setCurrentIndex(
            dialog.colorsPage()->m_setCustomToCombo->findData(int(SchemeDark)));
        // Dark is applied a second time after Candy, so every control must be set anew, including
        // those that Candy changed. These are the values OK stores.
        dialog.colorsPage()->m_setCustomToButton->click();
        dialog.accept();
    }
    // 4.0 belongs to Dark, where Candy would have left 2.0, so the last button press is the one
    // that counts.
    QCOMPARE(application()->settings()->customConnectionThickness(), 4.0);
    QCOMPARE(application()->settings()->customColor(RoleShadow, "#123456").isValid(),
             Colors::builtInColor(SchemeDark, RoleShadow).isValid());
}

void TestPreferencesDialog::monospaceTipOnce()
{
    PreferencesDialog dialog(nullptr);
    dialog.show();
    // The tip is tested with the dialog on screen and, from the next line on, with the page that
    // offers it as the current tab.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.m_tabWidget->setCurrentWidget(dialog.userInterfacePage());
    // Gives the event loop a moment to handle what the change of tab has queued.
    QTest::qWait(10);

    dialog.userInterfacePage()->editedDataFont =
        QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // QFontInfo describes the font really used, which may differ from the one asked for. If the
    // system's fixed font resolves to a proportional one, this half is left out.
    if (QFontInfo(dialog.userInterfacePage()->editedDataFont).fixedPitch()) {
        dialog.userInterfacePage()->offerMonospaceTip();
        // The silent case comes first: once the tip has been shown it is not offered again, and
        // silence would no longer prove anything.
        QVERIFY(!isBalloonTipShown());
    }
    dialog.userInterfacePage()->editedDataFont = QFont(QStringLiteral("DejaVu Sans"));
    // Where this font is missing, Qt substitutes another; if that one has a fixed pitch, no tip is
    // due and the test cannot go on.
    if (QFontInfo(dialog.userInterfacePage()->editedDataFont).fixedPitch())
        QSKIP("no proportional font installed");
    dialog.userInterfacePage()->offerMonospaceTip();
    QVERIFY(isBalloonTipShown());
    // Showing the tip also records it in the settings, which is what keeps the second offer below
    // silent.
    QVERIFY(OptionDefaults(*application()->settings()).tipShown("tip_monospace_font"));
    // The first balloon is hidden so that the final check can only see a new one.
    hideBalloonTip();
    dialog.userInterfacePage()->offerMonospaceTip();
    QVERIFY(!isBalloonTipShown());
}

void TestPreferencesDialog::storeMovesToIniAndBack()
{
    const QString ini = application()->iniFilePath();
    // A value set before the move, to see whether the contents travel with the store.
    application()->settings()->setMaxMemoryUsage(12);
    {
        PreferencesDialog dialog(nullptr);
        dialog.generalPage()->m_prefsLocationComboBox->setCurrentIndex(PrefsIniFile);
        // The move happens at once, and Cancel does not undo it.
        QCOMPARE(application()->settings()->storeKind(), int(Settings::IniFile));
        dialog.reject();
    }
    QVERIFY(QFile::exists(ini));
    // The settings now come from the ini file, and 12 was carried over from the user's store.
    QCOMPARE(application()->settings()->maxMemoryUsage(), 12.0);
    {
        PreferencesDialog dialog(nullptr);
        QCOMPARE(dialog.generalPage()->m_prefsLocationComboBox->currentIndex(), int(PrefsIniFile));
        // This edit is not saved yet when the store moves on the next line. It has to survive the
        // move in the spin box so that OK can store 20.
        dialog.generalPage()->m_maxMemorySpinBox->setValue(20);
        dialog.generalPage()->m_prefsLocationComboBox->setCurrentIndex(PrefsSystemStore);
        QCOMPARE(application()->settings()->storeKind(), int(Settings::PlatformStore));
        // Moving back removes the ini file, so the program does not find two stores at its next
        // start.
        QVERIFY(!QFile::exists(ini));
        // An accept after a move writes into the new store.
        dialog.accept();
    }
    // 20 rather than the 12 that was moved, so OK wrote after the move and into the store now in
    // use.
    QCOMPARE(application()->settings()->maxMemoryUsage(), 20.0);
}

void TestPreferencesDialog::unwritableIniKeepsStore()
{
    // A folder where the ini file should be makes it unwritable, whoever runs the test.
    const QString ini = application()->iniFilePath();
    QVERIFY(QDir().mkpath(ini));
    PreferencesDialog dialog(nullptr);
    // The switch below reports its failure in a message box, so the catcher has to be waiting
    // already.
    BoxCatcher catcher;
    dialog.generalPage()->m_prefsLocationComboBox->setCurrentIndex(PrefsIniFile);
    // The folder is removed before the checks, because a failed check returns from the function at
    // once and would leave it behind.
    QDir(ini).removeRecursively();
    // Exactly one box: setting the combo back to the old entry must not start another move and
    // another message.
    QCOMPARE(catcher.texts.size(), 1);
    QCOMPARE(catcher.texts.first(),
             QStringLiteral("Cannot write to '%1'.\nEnsure the file and folder have write "
                            "permission or move the executable to a folder with write "
                            "permission.")
                 .arg(ini));
    // The combo returns to the store still in use, so the page does not claim a move that failed.
    QCOMPARE(dialog.generalPage()->m_prefsLocationComboBox->currentIndex(), int(PrefsSystemStore));
    QCOMPARE(application()->settings()->storeKind(), int(Settings::PlatformStore));
}

void TestPreferencesDialog::unremovableIniKeepsIniEntry()
{
    const QString ini = application()->iniFilePath();
    PreferencesDialog dialog(nullptr);
    // The move to the ini file has to succeed first, so that there is a file to replace with a
    // folder.
    dialog.generalPage()->m_prefsLocationComboBox->setCurrentIndex(PrefsIniFile);
    QCOMPARE(application()->settings()->storeKind(), int(Settings::IniFile));
    // The file cannot be removed when a non-empty folder stands in its place.
    QVERIFY(QFile::remove(ini));
    // The subfolder makes the folder non-empty, so an attempt to remove it as an empty folder
    // fails as well.
    QVERIFY(QDir().mkpath(ini + "/keep"));
    // Without a main window the application reports it in the log.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot delete"));
    dialog.generalPage()->m_prefsLocationComboBox->setCurrentIndex(PrefsSystemStore);
    // The file could not be deleted, so the ini store stays in use and the combo shows it again.
    QCOMPARE(dialog.generalPage()->m_prefsLocationComboBox->currentIndex(), int(PrefsIniFile));
    QCOMPARE(application()->settings()->storeKind(), int(Settings::IniFile));
    // Clears the path for the next test. The store is still of the ini kind at this point, and
    // init() moves it back.
    QDir(ini).removeRecursively();
}

// Runs Edit > Preferences of the window, lets `edit` change the open dialog and closes it
// with OK or Cancel.
static void runPreferences(MainWindow &window, const std::function<void(PreferencesDialog &)> &edit,
                           bool ok)
{
    // Set by the timer's function, so that a menu action which opens no preferences dialog is
    // noticed after trigger() returns.
    bool seen = false;
    // The timer is started before the action because trigger() blocks while the dialog is open.
    // Capturing by reference works for the same reason: the function runs inside trigger(), while
    // the locals still exist.
    QTimer::singleShot(0, &window, [&]() {
        auto *dialog = qobject_cast<PreferencesDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        edit(*dialog);
        if (ok)
            dialog->accept();
        else
            dialog->reject();
    });
    window.m_editPreferencesAction->trigger();
    // A failure here returns only from this helper; the calling test goes on but is marked as
    // failed.
    QVERIFY(seen);
}

void TestPreferencesDialog::mainWindowAppliesChanges()
{
    MainWindow window;
    // The starting size, taken from the default because the store is empty, so the later 32 is a
    // real change.
    QCOMPARE(window.m_mainToolBar->iconSize(), QSize(24, 24));
    QFont font = QApplication::font();
    // Three points more than the current font, so the new size differs whatever font the system
    // uses.
    font.setPointSize(font.pointSize() + 3);
    runPreferences(
        window,
        [&font](PreferencesDialog &dialog) {
            // One change for each part of the window checked below: the tool bar's icons, the
            // application's font and the canvas colours.
            dialog.userInterfacePage()->m_iconSizeComboBox->setCurrentIndex(IconsLarge);
            dialog.userInterfacePage()->editedUiFont = font;
            dialog.colorsPage()->m_colorSchemeComboBox->setCurrentIndex(
                dialog.colorsPage()->m_colorSchemeComboBox->findData(int(SchemeCandy)));
        },
        true);
    // The window changes as soon as the dialog is accepted, without being built again.
    QCOMPARE(window.m_mainToolBar->iconSize(), QSize(32, 32));
    QCOMPARE(QApplication::font().pointSize(), font.pointSize());
    QCOMPARE(window.scene()->backgroundBrush().color(),
             Colors::builtInColor(SchemeCandy, RoleBackground));
    // The font belongs to the whole process, so it is put back for the tests that follow.
    QApplication::setFont(application()->defaultFont());
}

void TestPreferencesDialog::mainWindowCancelChangesNothing()
{
    MainWindow window;
    runPreferences(
        window,
        [](PreferencesDialog &dialog) {
            // A size other than the default, so that the window would visibly change if Cancel let
            // it through.
            dialog.userInterfacePage()->m_iconSizeComboBox->setCurrentIndex(IconsSmall);
        },
        false);
    QCOMPARE(window.m_mainToolBar->iconSize(), QSize(24, 24));
    // Besides the window, the setting must still be the default, or the small icons would appear
    // at the next start.
    QCOMPARE(application()->settings()->toolbarIconSize(), int(IconsMedium));
}

void TestPreferencesDialog::commandLineRunObeysDialog_data()
{
    QTest::addColumn<QString>("dateFormats");
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");
    // Read as dates, 2 December 2020 comes before 13 January and 5 June 2021.
    QTest::newRow("day first dates sort by date")
        << "dd/MM/yyyy"
        << "" << 0 << "d\n02/12/2020\n13/01/2021\n05/06/2021\n";
    // No value fits yyyy-MM-dd, so the lines are compared as text: 02, 05, 13. The order differs
    // from the row above, which shows that the stored formats decide.
    QTest::newRow("without that format they sort as text")
        << "yyyy-MM-dd"
        << "" << 0 << "d\n02/12/2020\n05/06/2021\n13/01/2021\n";
    // The output is named result.csv, so the block must match regardless of case and of the space
    // after the comma.
    QTest::newRow("blocked output extension") << "dd/MM/yyyy"
                                              << "txt, CSV" << 1 << "";
}

void TestPreferencesDialog::commandLineRunObeysDialog()
{
    QFETCH(QString, dateFormats);
    QFETCH(QString, blocked);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    {
        // The scope closes the dialog before the child process starts, so the store is complete
        // when the child reads it.
        PreferencesDialog dialog(nullptr);
        dialog.datesPage()->m_dateTextEdit->setPlainText(dateFormats);
        dialog.outputExtensionsPage()->m_blockedTextEdit->setPlainText(blocked);
        dialog.accept();
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString input = dir.filePath("input.csv");
    {
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The lines are in neither of the two expected orders, so an input passed through unsorted
        // would fail both rows.
        file.write("d\n13/01/2021\n02/12/2020\n05/06/2021\n");
    }
    GoldenOptions options;
    options << qMakePair(QStringLiteral("Columns"), QStringLiteral("1"))
            << qMakePair(QStringLiteral("Intelligent_Sort"), QStringLiteral("1"));
    QString error;
    const QString document = dir.filePath("case.transform");
    QVERIFY2(writeGoldenDocument(document, "Sort", options, &error), qPrintable(error));
    const QString output = dir.filePath("result.csv");

    QuarrowRunOptions run;
    run.workingDirectory = dir.path();
    run.home = dir.path();
    run.configHome = s_configHome; // the store the dialog wrote
    const QuarrowRunResult result = runQuarrow({"-cli", document, "-verbosity", "3", "-file",
                                                "input=" + input, "-file", "result=" + output},
                                               run);
    // The exit code is checked first and reported together with the program's output, which would
    // otherwise be lost.
    QVERIFY2(result.exitCode == exitCode,
             qPrintable(QString::number(result.exitCode) + ": " + result.lines().join('\n')));
    if (exitCode != 0) {
        // A blocked run must not leave a file, not even an empty one, and has to name the reason
        // in its output.
        QVERIFY(!QFile::exists(output));
        QVERIFY2(result.lines().join('\n').contains("blocked"),
                 qPrintable(result.lines().join('\n')));
        return;
    }
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Carriage returns and quotes are removed, because only the order of the lines matters here,
    // not the line ends or the quoting.
    QCOMPARE(QString::fromUtf8(file.readAll()).remove('\r').remove('"'), expected);
}

// Written out instead of using QTEST_MAIN, which would create an ordinary application object,
// while these tests need the program's own Application with redirected settings.
int main(int argc, char **argv)
{
    // Both folders are declared before the application object and are therefore deleted after it,
    // so settings written while it shuts down still have a place to go.
    QTemporaryDir appFolder;
    QTemporaryDir configHome;
    s_appFolder = appFolder.path();
    s_configHome = configHome.path();
    // The user's store of this test lives in its own folder, where the child runs look too.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(s_configHome));
    // Qt chooses its platform plugin when the application object is built, so the variable must be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both formats are redirected, and before the first QSettings object is created, because
    // setPath() does not affect objects that already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, s_configHome);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, s_configHome);
    Application app(argc, argv, s_appFolder);
    // The transforms are registered before any test builds a main window.
    app.setTransformCatalog(makeTransformRegistry());
    TestPreferencesDialog test;
    // The number of failed tests becomes the exit code, so 0 means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preferencesdialog.moc"
