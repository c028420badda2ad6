/*
 * Exercises the settings store by writing values through one instance and reading them back
 * through the same instance or a newly opened one on the same file. A test gets its own folder and
 * store from init, and reopen drops the store's cache in mid-test, which tells a value that
 * reached the file from one held only in memory. Tests that plant raw values with setValue do so
 * to check how the typed getters treat stored data they did not write themselves. The remembered
 * window state is checked from a table of getter and setter pairs, so one test body serves all its
 * keys.
 */
#include "app/settings.h"

#include "data/enumerationsui.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// The settings store on a temporary ini file; no Application exists here, so the typed
// getters whose defaults come from the application use the desktop fonts.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, while init and cleanup run around every test
    // function and every data row.
    void initTestCase();
    void init();
    void cleanup();

    void cacheKeepsFirstReadAndWrites();
    void containsAndTestAndSet();
    void directKeysSeeTheStoreCachedKeysDoNot();
    void freshStoreDefaults();
    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row.
    void colorScheme_data();
    void colorScheme();
    void colorKeys();
    void splitterWidths();
    void wheelZoomFactor_data();
    void wheelZoomFactor();
    void countersAndDates();
    void showInstallPageOncePerVersion();
    void fonts();
    void platformStoreAndCopy();
    void standaloneAccessor();
    void rememberedState_data();
    void rememberedState();
    void rememberedIntLists_data();
    void rememberedIntLists();
    void itemSummarySortColDefault();

private:
    // Valid only while m_dir is set, that is between init and cleanup.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("quarrow.ini")); }
    // Stands in for a program restart: the same file, but a new object with an empty cache.
    void reopen();

    // Replaced for each test, so no stored key carries over to the next one.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Lives for the whole run, because the QSettings search paths set in initTestCase are
    // process-wide and keep pointing at it.
    std::unique_ptr<QTemporaryDir> m_platformDir;
    // Declared after the folders, so it is destroyed before them and can still write its file.
    std::unique_ptr<Settings> m_store;
};

// Redirects the platform's default settings location into a temporary folder.
void TestSettings::initTestCase()
{
    // Keep the real user's store out of reach.
    m_platformDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_platformDir->isValid());
    // A path set here applies only to QSettings objects created later, so this must come before
    // the first Settings is constructed. Both formats are redirected, so neither can lead back to
    // the home directory.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_platformDir->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_platformDir->path());
}

void TestSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The folder has to exist by now, since iniPath builds the file name from it.
    m_store = std::make_unique<Settings>(iniPath());
}

void TestSettings::cleanup()
{
    // The store goes first: a QSettings writes pending changes when destroyed, and its folder must
    // still be there to take them.
    m_store.reset();
    m_dir.reset();
}

void TestSettings::reopen()
{
    // The old store is destroyed before the new one is built. Plain assignment would construct the
    // new one first, while the old one still held unwritten changes.
    m_store.reset();
    m_store = std::make_unique<Settings>(iniPath());
}

// Shows that the default given on the first read is itself cached, and that a write replaces it
// both in the cache and in the file.
void TestSettings::cacheKeepsFirstReadAndWrites()
{
    QCOMPARE(m_store->storeKind(), int(Settings::IniFile));
    QCOMPARE(m_store->cachedValue("k", 5).toInt(), 5);
    // The key is still absent from the file, yet the answer is 5 and not 7: the first call's
    // default was kept, and later defaults for that key are ignored.
    QCOMPARE(m_store->cachedValue("k", 7).toInt(), 5);
    m_store->setCachedValue("k", 9);
    QCOMPARE(m_store->cachedValue("k", 5).toInt(), 9);
    QCOMPARE(m_store->cachedValue("k", 7).toInt(), 9);
    reopen();
    // The cache is empty after reopen, so 9 can only come from the file. A value that was merely
    // cached would give the default 7 here.
    QCOMPARE(m_store->cachedValue("k", 7).toInt(), 9);
}

void TestSettings::containsAndTestAndSet()
{
    QVERIFY(!m_store->contains("absent"));
    // Called only for its side effect: reading a missing key puts it in the cache, and contains
    // counts cached keys as well as stored ones.
    m_store->cachedValue("absent", 3);
    QVERIFY(m_store->contains("absent"));

    // testAndSet returns the flag's earlier state and leaves it set, so the first call gives false
    // and later calls give true, even after a restart.
    QVERIFY(!m_store->testAndSet("warn_javascript_decimal"));
    QVERIFY(m_store->testAndSet("warn_javascript_decimal"));
    reopen();
    QVERIFY(m_store->contains("warn_javascript_decimal"));
    QVERIFY(m_store->testAndSet("warn_javascript_decimal"));
}

// Contrasts two kinds of typed getter: processingDelay answers from the cache, whereas uiTheme
// looks in the store at each call.
void TestSettings::directKeysSeeTheStoreCachedKeysDoNot()
{
    // These first reads matter: they fix 2.0 in the cache before the file is changed behind the
    // store's back.
    QCOMPARE(m_store->processingDelay(), 2.0);
    QCOMPARE(m_store->uiTheme(), 0);
    m_store->sync();
    {
        // The inner scope ends this second QSettings before the next sync, because its destructor
        // writes out its changes.
        QSettings other(iniPath(), QSettings::IniFormat);
        other.setValue("processing_delay", 7.5);
        other.setValue("ui_theme", 2);
    }
    m_store->sync();
    // The file now holds 7.5 and 2. The cached getter still says 2.0, while the direct one already
    // says 2.
    QCOMPARE(m_store->processingDelay(), 2.0);
    QCOMPARE(m_store->uiTheme(), 2);

    // Both paths return a new value at once after their own setter.
    m_store->setProcessingDelay(3.5);
    m_store->setUiTheme(1);
    QCOMPARE(m_store->processingDelay(), 3.5);
    QCOMPARE(m_store->uiTheme(), 1);
}

// Reads the typed getters on an empty store and compares them with the expected defaults.
void TestSettings::freshStoreDefaults()
{
    Settings &s = *m_store;
    // Building this list calls the getters, so the reads are done before the loop starts; the
    // contains checks at the end depend on that. Both sides are held as QVariant so that numbers,
    // colours, dates and texts fit in one table.
    const QList<QPair<const char *, QPair<QVariant, QVariant>>> cases = {
        {"max_memory_usage", {s.maxMemoryUsage(), 4.0}},
        {"processing_delay", {s.processingDelay(), 2.0}},
        {"optimize_for", {s.optimizeFor(), 0}},
        {"beep_after_processing", {s.beepAfterProcessing(), false}},
        {"show_advanced_transforms", {s.showAdvancedTransforms(), true}},
        {"auto_move_notes", {s.autoMoveNotes(), true}},
        {"show_comments", {s.showComments(), true}},
        {"show_changes", {s.showChanges(), false}},
        {"show_warnings", {s.showWarnings(), true}},
        {"show_center_pane_tips", {s.showCenterPaneTips(), 2}},
        {"mouse_wheel_behaviour", {s.mouseWheelBehaviour(), 0}},
        {"mouse_wheel_sensitivity", {s.mouseWheelSensitivity(), 5}},
        {"gray_left_pane_buttons", {s.grayLeftPaneButtons(), false}},
        {"toolbar_icon_size", {s.toolbarIconSize(), 1}},
        {"log_pane_shown", {s.logPaneShown(), false}},
        {"ui_theme", {s.uiTheme(), 0}},
        {"data_font_vertical_padding", {s.dataFontVerticalPadding(), 10}},
        {"custom_gradient_effect", {s.customGradientEffect(), 0}},
        {"custom_connection_thickness", {s.customConnectionThickness(), 2.0}},
        {"changed_data_color", {s.changedDataColor(), QColor(77, 138, 255)}},
        {"verify_fail_error_color", {s.verifyFailErrorColor(), QColor(231, 64, 91)}},
        {"verify_fail_warning_color", {s.verifyFailWarningColor(), QColor(234, 143, 6)}},
        {"verify_fail_info_color", {s.verifyFailInfoColor(), QColor(237, 180, 5)}},
        {"open_previous_at_start", {s.openPreviousAtStart(), 2}},
        {"open_auto_run", {s.openAutoRun(), 1}},
        {"previous_path", {s.previousPath(), QString()}},
        {"locale", {s.locale(), QLocale::system()}},
        {"warn_on_locale_change", {s.warnOnLocaleChange(), true}},
        {"copy_data_as", {s.copyDataAs(), 0}},
        {"use_native_file_dialogs", {s.useNativeFileDialogs(), true}},
        {"default_output_extension", {s.defaultOutputExtension(), QStringLiteral("csv")}},
        {"default_export_extension", {s.defaultExportExtension(), QStringLiteral("csv")}},
        {"auto_update_interval", {s.autoUpdateInterval(), 1}},
        {"sessions", {s.sessions(), 0}},
        {"total_rows_processed", {s.totalRowsProcessed(), quint64(0)}},
        {"total_rows_processed_start_date", {s.totalRowsProcessedStartDate(), QDate()}},
        {"total_next_exp_rows_to_notify", {s.totalNextExpRowsToNotify(), 6}},
    };
    // The key is passed as the failure message, since a bare comparison in a loop would not tell
    // which setting was wrong.
    for (const auto &c : cases)
        QVERIFY2(c.second.first == c.second.second, c.first);
    QCOMPARE(s.splitterWidths(), (QList<int>{100, 600, 300}));
    QVERIFY(!s.lastUpdatedCheck().isValid());
    // Two schemes are accepted because the default is not the same in every environment the test
    // may run in.
    const int scheme = s.colorScheme();
    QVERIFY(scheme == 1 || scheme == 7);

    // Direct keys leave no trace in the cache; cached ones are cached by the read.
    QVERIFY(!s.contains("ui_theme"));
    QVERIFY(s.contains("processing_delay"));
}

// The rows cover both ends of the accepted range, 0 and 10, and the nearest values outside it, 11
// and -1, which fall back to 1.
void TestSettings::colorScheme_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("custom") << QVariant(0) << 0;
    QTest::newRow("obsidian") << QVariant(10) << 10;
    QTest::newRow("above range") << QVariant(11) << 1;
    QTest::newRow("negative") << QVariant(-1) << 1;
}

void TestSettings::colorScheme()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    // Stored with setValue before the getter's first call, so it is the getter that has to deal
    // with the out-of-range number.
    m_store->setValue("color_scheme", stored);
    QCOMPARE(m_store->colorScheme(), expected);
}

// Checks the stored form of colours: red, green and blue as decimal text joined by the control
// character 0x1f.
void TestSettings::colorKeys()
{
    // An empty text means no colour: the getter returns an invalid QColor and not the default of
    // 77, 138, 255 that a missing key gives.
    m_store->setValue("changed_data_color", QString());
    QVERIFY(!m_store->changedDataColor().isValid());

    m_store->setVerifyFailErrorColor(QColor(10, 20, 30));
    // The change must be in the file before a separate QSettings object is opened to inspect the
    // raw text.
    m_store->sync();
    QSettings raw(iniPath(), QSettings::IniFormat);
    // The literal is split after each separator because a hex escape in C++ takes as many hex
    // digits as follow. Written in one piece, "\x1f20" would be read as the single character
    // 0x1f20.
    QCOMPARE(raw.value("verify_fail_error_color").toString(), QStringLiteral("10\x1f"
                                                                             "20\x1f"
                                                                             "30"));
    reopen();
    const QColor read = m_store->verifyFailErrorColor();
    QCOMPARE(read, QColor(10, 20, 30));
    // Only three components are stored, so the colour comes back opaque.
    QCOMPARE(read.alpha(), 255);

    // The key of a custom colour is a fixed prefix followed by the role's own key, so renaming a
    // role key would orphan the colours users have saved.
    const QString backgroundKey = Settings::customColorKey(0);
    QCOMPARE(backgroundKey, QStringLiteral("custom_color_") + canvasColorRoleKey(0));
    // The second argument is the default, in the same separated text form. It applies as long as
    // nothing is stored for the role, and is ignored once setCustomColor has run.
    QCOMPARE(m_store->customColor(0, QStringLiteral("1\x1f"
                                                    "2\x1f"
                                                    "3")),
             QColor(1, 2, 3));
    m_store->setCustomColor(0, QColor(4, 5, 6));
    QCOMPARE(m_store->customColor(0, QStringLiteral("1\x1f"
                                                    "2\x1f"
                                                    "3")),
             QColor(4, 5, 6));
}

// The three widths have separate keys but are only useful together, so a single bad one discards
// the whole list.
void TestSettings::splitterWidths()
{
    m_store->setValue("splitter_width_1", 50);
    // A width of 0 is enough to make the result empty, although 50 and 70 are usable.
    m_store->setValue("splitter_width_2", 0);
    m_store->setValue("splitter_width_3", 70);
    QVERIFY(m_store->splitterWidths().isEmpty());

    reopen();
    // A shorter list changes only the keys it has values for: the third width stays at 70 from
    // before. In a longer list the entries after the third are dropped, as the 4 below shows.
    m_store->setSplitterWidths({11, 22});
    QCOMPARE(m_store->splitterWidths(), (QList<int>{11, 22, 70}));
    m_store->setSplitterWidths({1, 2, 3, 4});
    QCOMPARE(m_store->splitterWidths(), (QList<int>{1, 2, 3}));
}

// The factors fit 1 + 0.25 * 1.5^(sensitivity - 5). Sensitivity 5 gives 1.25, 6 gives 1 + 0.375 =
// 1.375, and 10 gives 1 + 0.25 * 7.59375 = 2.8984 after rounding.
void TestSettings::wheelZoomFactor_data()
{
    QTest::addColumn<int>("sensitivity");
    QTest::addColumn<double>("factor");
    QTest::newRow("0") << 0 << 1.0329;
    QTest::newRow("1") << 1 << 1.0494;
    QTest::newRow("5") << 5 << 1.25;
    QTest::newRow("6") << 6 << 1.375;
    QTest::newRow("10") << 10 << 2.8984;
}

void TestSettings::wheelZoomFactor()
{
    QFETCH(int, sensitivity);
    QFETCH(double, factor);
    // The expected factors are rounded to four decimals, so an exact comparison would fail; for 0
    // the unrounded value is about 1.03292.
    QVERIFY(qAbs(Settings::wheelZoomFactor(sensitivity) - factor) < 0.0001);
}

// Covers values that change over the program's life, and what becomes of them when the stored text
// or number is unusable.
void TestSettings::countersAndDates()
{
    m_store->incrementSessions();
    QCOMPARE(m_store->sessions(), 1);
    m_store->incrementSessions();
    QCOMPARE(m_store->sessions(), 2);

    m_store->setLastUpdatedCheck(QDate(2024, 3, 3));
    // Dates are kept as ISO text and not as a serialized QDate, so the file stays readable.
    QCOMPARE(m_store->value("last_updated_check").toString(), QStringLiteral("2024-03-03"));
    QCOMPARE(m_store->lastUpdatedCheck(), QDate(2024, 3, 3));
    m_store->setValue("last_updated_check", "yesterday");
    // Text that does not parse as a date gives an invalid QDate, the same answer as on a fresh
    // store.
    QVERIFY(!m_store->lastUpdatedCheck().isValid());

    // Written by other means only; read unchanged.
    m_store->setValue("auto_update_interval", 30);
    QCOMPARE(m_store->autoUpdateInterval(), 30);

    // Larger than the signed 64-bit maximum of 9223372036854775807, so a getter or setter that
    // passed through qint64 would not return it intact.
    const quint64 big = Q_UINT64_C(12345678901234567890);
    m_store->setTotalRowsProcessed(big);
    m_store->setTotalRowsProcessedStartDate(QDate(2023, 1, 2));
    reopen();
    QCOMPARE(m_store->totalRowsProcessed(), big);
    QCOMPARE(m_store->totalRowsProcessedStartDate(), QDate(2023, 1, 2));

    // A limit that is not a positive number would be divided by: the default instead.
    for (const QVariant &bad : {QVariant("lots"), QVariant(0), QVariant(-3)}) {
        m_store->setValue("max_memory_usage", bad);
        // Reopening empties the cache, so in each pass the getter has to judge the bad value
        // itself and cannot return the 4.0 of the pass before.
        reopen();
        QCOMPARE(m_store->maxMemoryUsage(), 4.0);
    }
}

// The install page is offered once for each version, because the version is part of the key that
// records it.
void TestSettings::showInstallPageOncePerVersion()
{
    // The three numbers are joined without separators: 2, 14 and 2 give v2142.
    QCOMPARE(Settings::installPageKey(2, 14, 2), QStringLiteral("show_install_page_v2142"));
    // The query also clears the flag, so asking a second time gives false even though nothing was
    // shown in between.
    QVERIFY(m_store->showInstallPageOnce());
    QVERIFY(!m_store->showInstallPageOnce());
    reopen();
    QVERIFY(!m_store->showInstallPageOnce());
    // The flag of another version is untouched.
    QVERIFY(m_store->value(Settings::installPageKey(2, 15, 0), true).toBool());
}

// Checks that a font survives being stored, and that a value which is not a font is rejected.
void TestSettings::fonts()
{
    // Family, size and weight all differ from the default font, so falling back to QFont() could
    // not pass for a successful read.
    QFont font(QStringLiteral("Serif"), 13);
    font.setBold(true);
    m_store->setUiFont(font);
    reopen();
    QCOMPARE(m_store->uiFont(), font);

    // The number 42 cannot be turned into a font, so the getter returns the default-constructed
    // one.
    m_store->setValue("data_font", 42);
    QCOMPARE(m_store->dataFont(), QFont());
    QCOMPARE(variantToFont(QVariant(font)), font);
}

// Covers the store opened without a file name, and copying one store into another.
void TestSettings::platformStoreAndCopy()
{
    // No path is given, so the location comes from the search path set in initTestCase.
    Settings platform;
    QCOMPARE(platform.storeKind(), int(Settings::PlatformStore));
    QVERIFY(platform.fileName().startsWith(m_platformDir->path()));
    QVERIFY(platform.fileName().endsWith(QStringLiteral("Brindle/Quarrow.conf")));

    m_store->setCachedValue("plain", 1);
    // A key with slashes is a nested group in QSettings, so this checks that the copy goes below
    // the top level.
    m_store->setValue("defaults/0/1/2/Case", "x");
    // Present only in the target: copying adds to what is there and does not clear it first.
    platform.setValue("only_platform", true);
    copySettings(*m_store, platform);
    QCOMPARE(platform.value("plain").toInt(), 1);
    QCOMPARE(platform.value("defaults/0/1/2/Case").toString(), QStringLiteral("x"));
    QVERIFY(platform.value("only_platform").toBool());
    // The platform folder is shared by the whole run, so the keys are removed to leave nothing for
    // later tests.
    platform.clear();
}

// Checks the global accessor that code can use when no Application provides the settings.
void TestSettings::standaloneAccessor()
{
    QCOMPARE(settings(), nullptr);
    // Passes a plain pointer while m_store keeps ownership.
    setStandaloneSettings(m_store.get());
    QCOMPARE(settings(), m_store.get());
    // Must be undone before cleanup destroys the store, or the accessor would hand out a dangling
    // pointer.
    setStandaloneSettings(nullptr);
}

namespace
{

// Describes one setting for the shared test: its key, two values, and the typed accessors wrapped
// to exchange QVariants.
struct RememberedKey {
    const char *key;
    // What the getter must return on an empty store.
    QVariant defaultValue;
    // Has to differ from the default, otherwise a setter that did nothing would pass.
    QVariant otherValue;
    std::function<QVariant(Settings &)> get;
    std::function<void(Settings &, const QVariant &)> set;
};

// Returns one table built on first use, so the indexes and key pointers used for the data rows
// stay valid for the whole run. A setting added here is tested without further code.
const QList<RememberedKey> &rememberedKeys()
{
    static const QList<RememberedKey> keys = {
        {"find_text", QString(), QStringLiteral("a b"),
         [](Settings &s) { return QVariant(s.findText()); },
         [](Settings &s, const QVariant &v) { s.setFindText(v.toString()); }},
        {"find_all_any", 0, 4, [](Settings &s) { return QVariant(s.findAllAny()); },
         [](Settings &s, const QVariant &v) { s.setFindAllAny(v.toInt()); }},
        {"find_in_names", true, false, [](Settings &s) { return QVariant(s.findInNames()); },
         [](Settings &s, const QVariant &v) { s.setFindInNames(v.toBool()); }},
        {"find_in_ids", false, true, [](Settings &s) { return QVariant(s.findInIds()); },
         [](Settings &s, const QVariant &v) { s.setFindInIds(v.toBool()); }},
        {"find_in_comments", false, true, [](Settings &s) { return QVariant(s.findInComments()); },
         [](Settings &s, const QVariant &v) { s.setFindInComments(v.toBool()); }},
        {"find_in_options", false, true, [](Settings &s) { return QVariant(s.findInOptions()); },
         [](Settings &s, const QVariant &v) { s.setFindInOptions(v.toBool()); }},
        {"find_in_col_names", false, true, [](Settings &s) { return QVariant(s.findInColNames()); },
         [](Settings &s, const QVariant &v) { s.setFindInColNames(v.toBool()); }},
        {"find_in_data", false, true, [](Settings &s) { return QVariant(s.findInData()); },
         [](Settings &s, const QVariant &v) { s.setFindInData(v.toBool()); }},
        {"find_of_inputs", true, false, [](Settings &s) { return QVariant(s.findOfInputs()); },
         [](Settings &s, const QVariant &v) { s.setFindOfInputs(v.toBool()); }},
        {"find_of_transforms", true, false,
         [](Settings &s) { return QVariant(s.findOfTransforms()); },
         [](Settings &s, const QVariant &v) { s.setFindOfTransforms(v.toBool()); }},
        {"find_of_outputs", true, false, [](Settings &s) { return QVariant(s.findOfOutputs()); },
         [](Settings &s, const QVariant &v) { s.setFindOfOutputs(v.toBool()); }},
        {"find_of_charts", true, false, [](Settings &s) { return QVariant(s.findOfCharts()); },
         [](Settings &s, const QVariant &v) { s.setFindOfCharts(v.toBool()); }},
        {"find_of_notes", true, false, [](Settings &s) { return QVariant(s.findOfNotes()); },
         [](Settings &s, const QVariant &v) { s.setFindOfNotes(v.toBool()); }},
        {"find_case_senstive", false, true,
         [](Settings &s) { return QVariant(s.findCaseSenstive()); },
         [](Settings &s, const QVariant &v) { s.setFindCaseSenstive(v.toBool()); }},
        {"find_zoom_selected", false, true,
         [](Settings &s) { return QVariant(s.findZoomSelected()); },
         [](Settings &s, const QVariant &v) { s.setFindZoomSelected(v.toBool()); }},
        {"compare_data_by_index", 0, 4,
         [](Settings &s) { return QVariant(s.compareDataByIndex()); },
         [](Settings &s, const QVariant &v) { s.setCompareDataByIndex(v.toInt()); }},
        {"compare_data_show_index", 0, 4,
         [](Settings &s) { return QVariant(s.compareDataShowIndex()); },
         [](Settings &s, const QVariant &v) { s.setCompareDataShowIndex(v.toInt()); }},
        {"compare_data_sort_by_key", false, true,
         [](Settings &s) { return QVariant(s.compareDataSortByKey()); },
         [](Settings &s, const QVariant &v) { s.setCompareDataSortByKey(v.toBool()); }},
        {"compare_data_case_sensitive", true, false,
         [](Settings &s) { return QVariant(s.compareDataCaseSensitive()); },
         [](Settings &s, const QVariant &v) { s.setCompareDataCaseSensitive(v.toBool()); }},
        {"compare_data_sync_vert", true, false,
         [](Settings &s) { return QVariant(s.compareDataSyncVert()); },
         [](Settings &s, const QVariant &v) { s.setCompareDataSyncVert(v.toBool()); }},
        {"compare_data_sync_horiz", true, false,
         [](Settings &s) { return QVariant(s.compareDataSyncHoriz()); },
         [](Settings &s, const QVariant &v) { s.setCompareDataSyncHoriz(v.toBool()); }},
        {"compare_headers_by_index", 0, 4,
         [](Settings &s) { return QVariant(s.compareHeadersByIndex()); },
         [](Settings &s, const QVariant &v) { s.setCompareHeadersByIndex(v.toInt()); }},
        {"compare_headers_show_index", 0, 4,
         [](Settings &s) { return QVariant(s.compareHeadersShowIndex()); },
         [](Settings &s, const QVariant &v) { s.setCompareHeadersShowIndex(v.toInt()); }},
        {"explore_keys_window_index", 0, 4,
         [](Settings &s) { return QVariant(s.exploreKeysWindowIndex()); },
         [](Settings &s, const QVariant &v) { s.setExploreKeysWindowIndex(v.toInt()); }},
        {"explore_keys_show_duplicates", true, false,
         [](Settings &s) { return QVariant(s.exploreKeysShowDuplicates()); },
         [](Settings &s, const QVariant &v) { s.setExploreKeysShowDuplicates(v.toBool()); }},
        {"num_col_frequences", 20, 4, [](Settings &s) { return QVariant(s.numColFrequences()); },
         [](Settings &s, const QVariant &v) { s.setNumColFrequences(v.toInt()); }},
        {"show_bars_in_col_frequencies", true, false,
         [](Settings &s) { return QVariant(s.showBarsInColFrequencies()); },
         [](Settings &s, const QVariant &v) { s.setShowBarsInColFrequencies(v.toBool()); }},
        {"show_percentages_in_col_frquencies", true, false,
         [](Settings &s) { return QVariant(s.showPercentagesInColFrquencies()); },
         [](Settings &s, const QVariant &v) { s.setShowPercentagesInColFrquencies(v.toBool()); }},
        {"show_bars_in_chars_table", true, false,
         [](Settings &s) { return QVariant(s.showBarsInCharsTable()); },
         [](Settings &s, const QVariant &v) { s.setShowBarsInCharsTable(v.toBool()); }},
        {"show_whitespace_value_window", false, true,
         [](Settings &s) { return QVariant(s.showWhitespaceValueWindow()); },
         [](Settings &s, const QVariant &v) { s.setShowWhitespaceValueWindow(v.toBool()); }},
        {"sample_combo_index", 1, 4, [](Settings &s) { return QVariant(s.sampleComboIndex()); },
         [](Settings &s, const QVariant &v) { s.setSampleComboIndex(v.toInt()); }},
        {"item_summary_sort_order", 1, 4,
         [](Settings &s) { return QVariant(s.itemSummarySortOrder()); },
         [](Settings &s, const QVariant &v) { s.setItemSummarySortOrder(v.toInt()); }},
        {"batch_show_tips", true, false, [](Settings &s) { return QVariant(s.batchShowTips()); },
         [](Settings &s, const QVariant &v) { s.setBatchShowTips(v.toBool()); }},
        {"batch_clear_before_append", false, true,
         [](Settings &s) { return QVariant(s.batchClearBeforeAppend()); },
         [](Settings &s, const QVariant &v) { s.setBatchClearBeforeAppend(v.toBool()); }},
        {"batch_completion_sound", false, true,
         [](Settings &s) { return QVariant(s.batchCompletionSound()); },
         [](Settings &s, const QVariant &v) { s.setBatchCompletionSound(v.toBool()); }},
        {"open_recent_filter", 0, 4, [](Settings &s) { return QVariant(s.openRecentFilter()); },
         [](Settings &s, const QVariant &v) { s.setOpenRecentFilter(v.toInt()); }},
        {"first_help_show", true, false, [](Settings &s) { return QVariant(s.firstHelpShow()); },
         [](Settings &s, const QVariant &v) { s.setFirstHelpShow(v.toBool()); }},
        {"how_do_i_clicked", false, true, [](Settings &s) { return QVariant(s.howDoIClicked()); },
         [](Settings &s, const QVariant &v) { s.setHowDoIClicked(v.toBool()); }},
        {"intro_video_clicked", false, true,
         [](Settings &s) { return QVariant(s.introVideoClicked()); },
         [](Settings &s, const QVariant &v) { s.setIntroVideoClicked(v.toBool()); }},
    };
    return keys;
}

} // namespace

void TestSettings::rememberedState_data()
{
    // The row carries an index because QFETCH needs a type registered with Qt's meta-type system,
    // which RememberedKey is not.
    QTest::addColumn<int>("index");
    for (int i = 0; i < rememberedKeys().size(); ++i)
        QTest::newRow(rememberedKeys().at(i).key) << i;
}

// Takes one setting through its life: default on an empty store, changed value at once, and the
// same value after a restart.
void TestSettings::rememberedState()
{
    QFETCH(int, index);
    const RememberedKey &k = rememberedKeys().at(index);
    QCOMPARE(k.get(*m_store), k.defaultValue);
    k.set(*m_store, k.otherValue);
    QCOMPARE(k.get(*m_store), k.otherValue);
    reopen();
    QCOMPARE(k.get(*m_store), k.otherValue);
    // Stored under the key as spelled, through the generic path windows use too.
    QCOMPARE(QVariant(m_store->cachedValue(QString::fromLatin1(k.key)).toString()),
             QVariant(k.otherValue.toString()));
}

// Conversion works entry by entry: texts become numbers, and an entry that is not a number becomes
// 0 without spoiling its neighbours. A value that is not a list at all gives an empty list.
void TestSettings::rememberedIntLists_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("texts") << QVariant(QStringList{"2", "0", "1"}) << QList<int>{2, 0, 1};
    QTest::newRow("ints") << QVariant(QVariantList{3, 1}) << QList<int>{3, 1};
    QTest::newRow("not a number") << QVariant(QVariantList{"x", 5}) << QList<int>{0, 5};
    QTest::newRow("not a list") << QVariant(7) << QList<int>{};
    QTest::newRow("nothing") << QVariant() << QList<int>{};
}

void TestSettings::rememberedIntLists()
{
    QFETCH(QVariant, stored);
    QFETCH(QList<int>, expected);
    // The last row has no value, so nothing is written and the getters meet a missing key.
    if (stored.isValid()) {
        m_store->setValue("item_summary_col_order", stored);
        m_store->setValue("item_summary_col_widths", stored);
    }
    QCOMPARE(m_store->itemSummaryColOrder(), expected);
    QCOMPARE(m_store->itemSummaryColWidths(), expected);

    const QList<int> written{120, 80, 300};
    m_store->setItemSummaryColWidths(written);
    // A single entry is the delicate case: it must come back as a list of one, not as a lone value
    // like the 7 in the data rows, which reads as empty.
    m_store->setItemSummaryColOrder({4});
    QCOMPARE(m_store->itemSummaryColWidths(), written);
    reopen();
    QCOMPARE(m_store->itemSummaryColWidths(), written);
    QCOMPARE(m_store->itemSummaryColOrder(), QList<int>{4});
}

// The default of this getter is chosen by the caller, so the cache must not hold on to it.
void TestSettings::itemSummarySortColDefault()
{
    QCOMPARE(m_store->itemSummarySortCol(1), 1);
    // The earlier call with 1 has left no trace; with cachedValue the answer would still be 1.
    QCOMPARE(m_store->itemSummarySortCol(3), 3);
    QCOMPARE(m_store->itemSummarySortOrder(), 1);
    m_store->setItemSummarySortCol(4);
    QCOMPARE(m_store->itemSummarySortCol(1), 4);
    reopen();
    // The default 0 differs from the stored 4, so the result has to come from the file.
    QCOMPARE(m_store->itemSummarySortCol(0), 4);
}

// Creates Qt's own application object, which fonts need; this is not the program's Application
// class.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
