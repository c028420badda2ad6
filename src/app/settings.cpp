/*
 * Turns typed getters and setters into reads and writes of named keys in a QSettings store, with
 * the getters supplying a default for an absent key. A key takes one of two routes: through the
 * cache with cachedValue() and setCachedValue(), or straight to the store with value() and
 * setValue(). A getter and its setter must share a route, because a direct write would leave an
 * already cached value in force. The setters do no range checks, so bad values are dealt with on
 * reading. The functions at the end pick the store in use: the application's, or a standalone one
 * while no application exists.
 */
#include "app/settings.h"

#include "app/application.h"
#include "app/globals.h"
#include "data/enumerationsui.h"
#include "data/environment.h"
#include "data/textutils.h"

#include <QFontDatabase>

#include <cmath>

namespace
{

// Not owned here. It is consulted by settings() only while application() returns null.
Settings *s_standaloneSettings = nullptr;

// These strings are the names inside the users' stores. Renaming one makes the getter miss the
// stored value and return its default, while the old entry stays behind.
const char *const KeyMaxMemoryUsage = "max_memory_usage";
const char *const KeyProcessingDelay = "processing_delay";
const char *const KeyOptimizeFor = "optimize_for";
const char *const KeyBeepAfterProcessing = "beep_after_processing";
const char *const KeyShowAdvancedTransforms = "show_advanced_transforms";
const char *const KeyAutoMoveNotes = "auto_move_notes";
const char *const KeyShowComments = "show_comments";
const char *const KeyShowChanges = "show_changes";
const char *const KeyShowWarnings = "show_warnings";
const char *const KeyShowCenterPaneTips = "show_center_pane_tips";
const char *const KeyMouseWheelBehaviour = "mouse_wheel_behaviour";
const char *const KeyMouseWheelSensitivity = "mouse_wheel_sensitivity";
const char *const KeyGrayLeftPaneButtons = "gray_left_pane_buttons";
const char *const KeyToolbarIconSize = "toolbar_icon_size";
const char *const KeyLogPaneShown = "log_pane_shown";
const char *const KeySplitterWidth1 = "splitter_width_1";
const char *const KeySplitterWidth2 = "splitter_width_2";
const char *const KeySplitterWidth3 = "splitter_width_3";
const char *const KeyUiTheme = "ui_theme";
const char *const KeyUiFont = "ui_font";
const char *const KeyDataFont = "data_font";
const char *const KeyDataFontVerticalPadding = "data_font_vertical_padding";
const char *const KeyColorScheme = "color_scheme";
const char *const KeyCustomGradientEffect = "custom_gradient_effect";
const char *const KeyCustomConnectionThickness = "custom_connection_thickness";
const char *const KeyChangedDataColor = "changed_data_color";
const char *const KeyVerifyFailErrorColor = "verify_fail_error_color";
const char *const KeyVerifyFailWarningColor = "verify_fail_warning_color";
const char *const KeyVerifyFailInfoColor = "verify_fail_info_color";
const char *const KeyOpenPreviousAtStart = "open_previous_at_start";
const char *const KeyOpenAutoRun = "open_auto_run";
const char *const KeyPreviousPath = "previous_path";
const char *const KeyLocale = "locale";
const char *const KeyWarnOnLocaleChange = "warn_on_locale_change";
const char *const KeyCopyDataAs = "copy_data_as";
const char *const KeyFilterDataIndex = "filter_data_index";
const char *const KeyUseNativeFileDialogs = "use_native_file_dialogs";
const char *const KeyDefaultOutputExtension = "default_output_extension";
const char *const KeyDefaultExportExtension = "default_export_extension";
const char *const KeyAutoUpdateInterval = "auto_update_interval";
const char *const KeyLastUpdatedCheck = "last_updated_check";
const char *const KeySessions = "sessions";
const char *const KeyTotalRowsProcessed = "total_rows_processed";
const char *const KeyTotalRowsProcessedStartDate = "total_rows_processed_start_date";
const char *const KeyTotalNextExpRowsToNotify = "total_next_exp_rows_to_notify";

// The Latin-1 conversion fits because the key names above are plain ASCII.
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

Settings::Settings(const QString &iniFilePath)
    : QSettings(iniFilePath, QSettings::IniFormat), m_storeKind(IniFile)
{
}

// Both names are part of the store's location, so changing either one starts users from the
// defaults and leaves their old store unread.
Settings::Settings()
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brindle"),
                QStringLiteral("Quarrow")),
      m_storeKind(PlatformStore)
{
}

// The cache needs no flushing here: setCachedValue() has already handed each write to QSettings,
// whose own destructor writes out what is pending.
Settings::~Settings() = default;

// The first default wins: for a key that is not stored, a read with default 1 followed by a read
// with default 2 returns 1 both times. The default goes only into the cache, never into the store.
// Once a key is cached, later changes made to the store by another route are not seen.
QVariant Settings::cachedValue(const QString &key, const QVariant &defaultValue)
{
    const auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return it.value();
    const QVariant value = QSettings::value(key, defaultValue);
    m_cache.insert(key, value);
    return value;
}

void Settings::setCachedValue(const QString &key, const QVariant &value)
{
    // The cache keeps the variant with the type it was given, whereas an ini file read after a
    // restart yields text, such as "true" for a bool. The getters therefore convert with toBool(),
    // toInt() and the like, which accept both forms.
    m_cache.insert(key, value);
    QSettings::setValue(key, value);
}

// Hides the non-virtual QSettings::contains(), so a call through a QSettings reference skips the
// cache. A key whose default was cached by an earlier read also counts as contained, although the
// store has no entry for it.
bool Settings::contains(const QString &key)
{
    if (m_cache.contains(key))
        return true;
    if (!QSettings::contains(key))
        return false;
    m_cache.insert(key, QSettings::value(key));
    return true;
}

// An absent key counts as false. The first call therefore returns false and stores true, and the
// next call returns true without writing.
bool Settings::testAndSet(const QString &key)
{
    if (cachedValue(key, false).toBool())
        return true;
    setCachedValue(key, true);
    return false;
}

// Colours are kept as text, so the default is turned into text too. The cache then holds the same
// form whether the colour came from the store, a default or setCachedColor().
QColor Settings::cachedColor(const QString &key, const QColor &defaultColor)
{
    return colorFromText(cachedValue(key, colorToText(defaultColor)).toString());
}

void Settings::setCachedColor(const QString &key, const QColor &color)
{
    setCachedValue(key, colorToText(color));
}

// --- processing and memory ---

double Settings::maxMemoryUsage()
{
    // 0, a negative value or text that is not a number would be divided by: the default.
    bool ok = false;
    // The cache keeps the raw value, so the check runs on each call. Text such as "abc" clears ok,
    // and "inf" or "nan" converts but fails isfinite(); all of them give 4.0.
    const double value = cachedValue(key(KeyMaxMemoryUsage), 4.0).toDouble(&ok);
    return ok && std::isfinite(value) && value > 0 ? value : 4.0;
}

// Stores the figure unchecked; after setting 0, maxMemoryUsage() returns 4.0.
void Settings::setMaxMemoryUsage(double gigabytes)
{
    setCachedValue(key(KeyMaxMemoryUsage), gigabytes);
}

double Settings::processingDelay()
{
    // A hand-edited value that is not a number, or is negative, falls back to 2 s.
    bool ok = false;
    // Unlike the memory limit, 0 is accepted here and means no delay; -0.5 gives 2.0.
    const double seconds = cachedValue(key(KeyProcessingDelay), 2.0).toDouble(&ok);
    return ok && std::isfinite(seconds) && seconds >= 0 ? seconds : 2.0;
}

void Settings::setProcessingDelay(double seconds)
{
    setCachedValue(key(KeyProcessingDelay), seconds);
}

// Here and in the other integer getters, text that is not a number becomes 0 through toInt(), not
// the default. The code is returned without a range check.
int Settings::optimizeFor()
{
    return cachedValue(key(KeyOptimizeFor), 0).toInt();
}

void Settings::setOptimizeFor(int code)
{
    setCachedValue(key(KeyOptimizeFor), code);
}

// cachedValue() fills the cache and so is not const; this const getter has to read the store
// directly, and its setter must write directly as well.
bool Settings::beepAfterProcessing() const
{
    return value(key(KeyBeepAfterProcessing), false).toBool();
}

void Settings::setBeepAfterProcessing(bool on)
{
    setValue(key(KeyBeepAfterProcessing), on);
}

bool Settings::showAdvancedTransforms()
{
    return cachedValue(key(KeyShowAdvancedTransforms), true).toBool();
}

void Settings::setShowAdvancedTransforms(bool on)
{
    setCachedValue(key(KeyShowAdvancedTransforms), on);
}

// --- canvas and main window ---

bool Settings::autoMoveNotes()
{
    return cachedValue(key(KeyAutoMoveNotes), true).toBool();
}

void Settings::setAutoMoveNotes(bool on)
{
    setCachedValue(key(KeyAutoMoveNotes), on);
}

bool Settings::showComments()
{
    return cachedValue(key(KeyShowComments), true).toBool();
}

void Settings::setShowComments(bool on)
{
    setCachedValue(key(KeyShowComments), on);
}

bool Settings::showChanges()
{
    return cachedValue(key(KeyShowChanges), false).toBool();
}

void Settings::setShowChanges(bool on)
{
    setCachedValue(key(KeyShowChanges), on);
}

bool Settings::showWarnings()
{
    return cachedValue(key(KeyShowWarnings), true).toBool();
}

void Settings::setShowWarnings(bool on)
{
    setCachedValue(key(KeyShowWarnings), on);
}

// The default of 2 applies only when the key is absent; a stored text that is not a number reads
// as 0, which is off.
int Settings::showCenterPaneTips()
{
    return cachedValue(key(KeyShowCenterPaneTips), 2).toInt();
}

void Settings::setShowCenterPaneTips(int level)
{
    setCachedValue(key(KeyShowCenterPaneTips), level);
}

int Settings::mouseWheelBehaviour()
{
    return cachedValue(key(KeyMouseWheelBehaviour), 0).toInt();
}

void Settings::setMouseWheelBehaviour(int behaviour)
{
    setCachedValue(key(KeyMouseWheelBehaviour), behaviour);
}

// The default of 5 is the sensitivity at which wheelZoomFactor() gives 1.25.
int Settings::mouseWheelSensitivity()
{
    return cachedValue(key(KeyMouseWheelSensitivity), 5).toInt();
}

void Settings::setMouseWheelSensitivity(int sensitivity)
{
    setCachedValue(key(KeyMouseWheelSensitivity), sensitivity);
}

bool Settings::grayLeftPaneButtons() const
{
    return value(key(KeyGrayLeftPaneButtons), false).toBool();
}

void Settings::setGrayLeftPaneButtons(bool on)
{
    setValue(key(KeyGrayLeftPaneButtons), on);
}

int Settings::toolbarIconSize() const
{
    return value(key(KeyToolbarIconSize), 1).toInt();
}

void Settings::setToolbarIconSize(int code)
{
    setValue(key(KeyToolbarIconSize), code);
}

bool Settings::logPaneShown() const
{
    return value(key(KeyLogPaneShown), false).toBool();
}

void Settings::setLogPaneShown(bool shown)
{
    setValue(key(KeyLogPaneShown), shown);
}

// Each width has its own key and default, so a store with only the second width set to 700 gives
// 100, 700, 300.
QList<int> Settings::splitterWidths()
{
    const QList<int> widths = {cachedValue(key(KeySplitterWidth1), 100).toInt(),
                               cachedValue(key(KeySplitterWidth2), 600).toInt(),
                               cachedValue(key(KeySplitterWidth3), 300).toInt()};
    // One zero discards the whole list: 250, 0, 300 returns empty. A stored width that is not a
    // number reads as 0 and has the same effect, so callers must be ready for an empty list.
    if (widths.contains(0))
        return {};
    return widths;
}

void Settings::setSplitterWidths(const QList<int> &widths)
{
    // The order of the keys must match the order in which splitterWidths() reads them.
    const char *const keys[] = {KeySplitterWidth1, KeySplitterWidth2, KeySplitterWidth3};
    // Both bounds are needed: a list of two leaves the third stored width as it was, and a fourth
    // entry would run past the end of keys.
    for (int i = 0; i < 3 && i < widths.size(); ++i)
        setCachedValue(key(keys[i]), widths.at(i));
}

// --- appearance ---

int Settings::uiTheme() const
{
    return value(key(KeyUiTheme), 0).toInt();
}

void Settings::setUiTheme(int code)
{
    setValue(key(KeyUiTheme), code);
}

// The fallback is worked out on each call, even when a font is stored. Without an Application,
// Qt's own general system font stands in.
QFont Settings::uiFont() const
{
    const QFont fallback = application() ? application()->defaultFont()
                                         : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    return variantToFont(value(key(KeyUiFont), fallback));
}

void Settings::setUiFont(const QFont &font)
{
    setValue(key(KeyUiFont), font);
}

// Works as uiFont() does, with a fixed-width font as the fallback.
QFont Settings::dataFont() const
{
    const QFont fallback = application() ? application()->monospaceFont()
                                         : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return variantToFont(value(key(KeyDataFont), fallback));
}

void Settings::setDataFont(const QFont &font)
{
    setValue(key(KeyDataFont), font);
}

int Settings::dataFontVerticalPadding() const
{
    return value(key(KeyDataFontVerticalPadding), 10).toInt();
}

void Settings::setDataFontVerticalPadding(int pixels)
{
    setValue(key(KeyDataFontVerticalPadding), pixels);
}

// Reading an absent key through cachedValue() would freeze the first fallback in the cache, and a
// later switch between light and dark would go unnoticed. Hence the early return before the cached
// read. Once setColorScheme() has run, the key is in the cache and the theme no longer matters.
int Settings::colorScheme()
{
    const QString name = key(KeyColorScheme);
    const int fallback = defaultColorScheme(darkThemeInForce());
    // A scheme never chosen follows the theme in force: read afresh, never cached.
    if (!m_cache.contains(name) && !QSettings::contains(name))
        return fallback;
    // The key is known to exist at this point, and toColorScheme() turns the stored number into a
    // code the program knows.
    return toColorScheme(cachedValue(name, fallback).toInt());
}

void Settings::setColorScheme(int code)
{
    setCachedValue(key(KeyColorScheme), code);
}

// The role's key word is part of the stored name, so changing the word for a role loses the colour
// users saved for it.
QString Settings::customColorKey(int role)
{
    return QStringLiteral("custom_color_") + canvasColorRoleKey(role);
}

// The default arrives as text and is cached as it stands. For a role never stored, the first
// caller's default therefore also answers later calls that pass a different one, until
// setCustomColor() replaces it.
QColor Settings::customColor(int role, const QString &defaultColorText)
{
    return colorFromText(cachedValue(customColorKey(role), defaultColorText).toString());
}

void Settings::setCustomColor(int role, const QColor &color)
{
    setCachedColor(customColorKey(role), color);
}

int Settings::customGradientEffect()
{
    return cachedValue(key(KeyCustomGradientEffect), 0).toInt();
}

void Settings::setCustomGradientEffect(int effect)
{
    setCachedValue(key(KeyCustomGradientEffect), effect);
}

double Settings::customConnectionThickness()
{
    return cachedValue(key(KeyCustomConnectionThickness), 2.0).toDouble();
}

void Settings::setCustomConnectionThickness(double thickness)
{
    setCachedValue(key(KeyCustomConnectionThickness), thickness);
}

QColor Settings::changedDataColor()
{
    return cachedColor(key(KeyChangedDataColor), QColor(77, 138, 255));
}

void Settings::setChangedDataColor(const QColor &color)
{
    setCachedColor(key(KeyChangedDataColor), color);
}

QColor Settings::verifyFailErrorColor()
{
    return cachedColor(key(KeyVerifyFailErrorColor), QColor(231, 64, 91));
}

void Settings::setVerifyFailErrorColor(const QColor &color)
{
    setCachedColor(key(KeyVerifyFailErrorColor), color);
}

QColor Settings::verifyFailWarningColor()
{
    return cachedColor(key(KeyVerifyFailWarningColor), QColor(234, 143, 6));
}

void Settings::setVerifyFailWarningColor(const QColor &color)
{
    setCachedColor(key(KeyVerifyFailWarningColor), color);
}

QColor Settings::verifyFailInfoColor()
{
    return cachedColor(key(KeyVerifyFailInfoColor), QColor(237, 180, 5));
}

void Settings::setVerifyFailInfoColor(const QColor &color)
{
    setCachedColor(key(KeyVerifyFailInfoColor), color);
}

// --- start, documents and locale ---

int Settings::openPreviousAtStart()
{
    return cachedValue(key(KeyOpenPreviousAtStart), 2).toInt();
}

void Settings::setOpenPreviousAtStart(int code)
{
    setCachedValue(key(KeyOpenPreviousAtStart), code);
}

int Settings::openAutoRun()
{
    return cachedValue(key(KeyOpenAutoRun), 1).toInt();
}

void Settings::setOpenAutoRun(int code)
{
    setCachedValue(key(KeyOpenAutoRun), code);
}

QString Settings::previousPath()
{
    return cachedValue(key(KeyPreviousPath), QString()).toString();
}

void Settings::setPreviousPath(const QString &path)
{
    setCachedValue(key(KeyPreviousPath), path);
}

// This key is not cached, so while no locale is stored each call asks for the system locale again.
QLocale Settings::locale() const
{
    return value(key(KeyLocale), QLocale::system()).toLocale();
}

void Settings::setLocale(const QLocale &locale)
{
    setValue(key(KeyLocale), locale);
}

bool Settings::warnOnLocaleChange() const
{
    return value(key(KeyWarnOnLocaleChange), true).toBool();
}

void Settings::setWarnOnLocaleChange(bool on)
{
    setValue(key(KeyWarnOnLocaleChange), on);
}

int Settings::copyDataAs()
{
    return cachedValue(key(KeyCopyDataAs), 0).toInt();
}

void Settings::setCopyDataAs(int code)
{
    setCachedValue(key(KeyCopyDataAs), code);
}

int Settings::filterDataIndex()
{
    return cachedValue(key(KeyFilterDataIndex), 0).toInt();
}

void Settings::setFilterDataIndex(int index)
{
    setCachedValue(key(KeyFilterDataIndex), index);
}

// --- files ---

bool Settings::useNativeFileDialogs() const
{
    return value(key(KeyUseNativeFileDialogs), true).toBool();
}

void Settings::setUseNativeFileDialogs(bool on)
{
    setValue(key(KeyUseNativeFileDialogs), on);
}

// The extension is kept without a leading dot, as the default shows.
QString Settings::defaultOutputExtension() const
{
    return value(key(KeyDefaultOutputExtension), QStringLiteral("csv")).toString();
}

void Settings::setDefaultOutputExtension(const QString &extension)
{
    setValue(key(KeyDefaultOutputExtension), extension);
}

QString Settings::defaultExportExtension() const
{
    return value(key(KeyDefaultExportExtension), QStringLiteral("csv")).toString();
}

void Settings::setDefaultExportExtension(const QString &extension)
{
    setValue(key(KeyDefaultExportExtension), extension);
}

// --- update check and usage counters ---

int Settings::autoUpdateInterval() const
{
    return value(key(KeyAutoUpdateInterval), 1).toInt();
}

// Kept as ISO text (yyyy-MM-dd), so the getter and setter must use the same format. Text that does
// not parse gives an invalid date, which callers have to check for.
QDate Settings::lastUpdatedCheck() const
{
    return QDate::fromString(value(key(KeyLastUpdatedCheck), QString()).toString(), Qt::ISODate);
}

void Settings::setLastUpdatedCheck(const QDate &date)
{
    setValue(key(KeyLastUpdatedCheck), date.toString(Qt::ISODate));
}

int Settings::sessions() const
{
    return value(key(KeySessions), 0).toInt();
}

// Reads the count and writes it back directly. An absent key counts as 0, so the first call stores
// 1.
void Settings::incrementSessions()
{
    setValue(key(KeySessions), sessions() + 1);
}

// The 64-bit default and toULongLong() keep totals above 2147483647, which toInt() could not
// return.
quint64 Settings::totalRowsProcessed()
{
    return cachedValue(key(KeyTotalRowsProcessed), quint64(0)).toULongLong();
}

void Settings::setTotalRowsProcessed(quint64 rows)
{
    setCachedValue(key(KeyTotalRowsProcessed), rows);
}

// Stored as a date variant, unlike lastUpdatedCheck(), which uses text. While none is stored, the
// null date itself is cached until the setter replaces it.
QDate Settings::totalRowsProcessedStartDate()
{
    return cachedValue(key(KeyTotalRowsProcessedStartDate), QDate()).toDate();
}

void Settings::setTotalRowsProcessedStartDate(const QDate &date)
{
    setCachedValue(key(KeyTotalRowsProcessedStartDate), date);
}

int Settings::totalNextExpRowsToNotify()
{
    return cachedValue(key(KeyTotalNextExpRowsToNotify), 6).toInt();
}

void Settings::setTotalNextExpRowsToNotify(int exponent)
{
    setCachedValue(key(KeyTotalNextExpRowsToNotify), exponent);
}

// The numbers are joined without separators: 2, 1, 0 gives "show_install_page_v210".
QString Settings::installPageKey(int major, int minor, int patch)
{
    return QStringLiteral("show_install_page_v%1%2%3").arg(major).arg(minor).arg(patch);
}

// Each version has its own flag, and an absent flag reads as true. The first call after an upgrade
// thus finds no entry, stores false and returns true; later calls read that false.
bool Settings::showInstallPageOnce()
{
    const QString flagKey = installPageKey(VersionMajor, VersionMinor, VersionPatch);
    const bool show = value(flagKey, true).toBool();
    if (show)
        setValue(flagKey, false);
    return show;
}

// Each step of sensitivity multiplies the part above 1 by 1.5: 4 gives about 1.167, 5 gives 1.25,
// 6 gives 1.375 and 7 gives 1.5625.
double Settings::wheelZoomFactor(int sensitivity)
{
    const double power = sensitivity == 5 ? 1.0 : std::pow(1.5, sensitivity - 5);
    return 1.0 + 0.25 * power;
}

// --- free functions ---

QFont variantToFont(const QVariant &value)
{
    if (value.userType() == QMetaType::QFont)
        return value.value<QFont>();
    // convert() changes the variant in place, so it works on a copy and the caller's value stays
    // as it was.
    QVariant converted = value;
    if (converted.convert(QMetaType::QFont))
        return converted.value<QFont>();
    return QFont();
}

// Keys already in the target are overwritten, and those the source lacks remain. The writes bypass
// a Settings cache: if the target has already cached a key, its cached getter keeps returning the
// old value after the copy.
void copySettings(QSettings &source, QSettings &target)
{
    const QStringList keys = source.allKeys();
    for (const QString &k : keys)
        target.setValue(k, source.value(k));
}

Settings *settings()
{
    // A running application takes precedence, and its result is returned as it is, without falling
    // back to the standalone store.
    if (Application *app = application())
        return app->settings();
    return s_standaloneSettings;
}

// Only the pointer is kept, so the store must outlive its use through settings(); pass null before
// destroying it.
void setStandaloneSettings(Settings *store)
{
    s_standaloneSettings = store;
}
