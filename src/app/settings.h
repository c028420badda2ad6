#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QVariant>

// The settings store: a QSettings with a cache of the values already read. Reach it through
// settings() at each use; the application may replace it while the program runs.
//
// Cached keys: the first read of a key keeps its result (stored value or default) in the
// cache and later reads return it; a write goes to the cache and then to the store.
// Direct keys read and write the store every time and never touch the cache.
class Settings : public QSettings
{
public:
    // Store kinds as storeKind() reports them.
    enum StoreKind { PlatformStore = 0, IniFile = 1 };

    // Opens the ini file at `iniFilePath` (created on the first write).
    explicit Settings(const QString &iniFilePath);
    // Opens the current user's platform store under Brindle/Quarrow
    // (~/.config/Brindle/Quarrow.conf on Linux).
    Settings();
    // Pending writes reach the store.
    ~Settings() override;

    // StoreKind of this store.
    int storeKind() const { return m_storeKind; }

    // --- generic operations ---
    // The key's value, cache first; the first read keeps the stored value or `defaultValue`.
    QVariant cachedValue(const QString &key, const QVariant &defaultValue = QVariant());
    // Stores the value in the cache and in the store.
    void setCachedValue(const QString &key, const QVariant &value);
    // True when the key is cached or the store has it (a stored value is then cached).
    bool contains(const QString &key);
    // Whether the boolean key was already true; when it was not, sets it to true. (Callers
    // elsewhere know it as testAndSetFlag.)
    bool testAndSet(const QString &key);

    // --- processing and memory ---
    double maxMemoryUsage();
    void setMaxMemoryUsage(double gigabytes);
    double processingDelay();
    void setProcessingDelay(double seconds);
    // OptimizeFor code.
    int optimizeFor();
    void setOptimizeFor(int code);
    bool beepAfterProcessing() const;
    void setBeepAfterProcessing(bool on);
    bool showAdvancedTransforms();
    void setShowAdvancedTransforms(bool on);

    // --- canvas and main window ---
    bool autoMoveNotes();
    void setAutoMoveNotes(bool on);
    bool showComments();
    void setShowComments(bool on);
    bool showChanges();
    void setShowChanges(bool on);
    bool showWarnings();
    void setShowWarnings(bool on);
    // 0 off, 1 brief, 2 detailed.
    int showCenterPaneTips();
    void setShowCenterPaneTips(int level);
    // 0 scroll up, 1 zoom in, 2 zoom out on forward wheel.
    int mouseWheelBehaviour();
    void setMouseWheelBehaviour(int behaviour);
    int mouseWheelSensitivity();
    void setMouseWheelSensitivity(int sensitivity);
    bool grayLeftPaneButtons() const;
    void setGrayLeftPaneButtons(bool on);
    // ToolbarIconSize code.
    int toolbarIconSize() const;
    void setToolbarIconSize(int code);
    bool logPaneShown() const;
    void setLogPaneShown(bool shown);
    // The three pane widths; empty when any of them is 0.
    QList<int> splitterWidths();
    // Writes as many of the three widths as the list has entries; further ones are ignored.
    void setSplitterWidths(const QList<int> &widths);

    // --- appearance ---
    // UiTheme code.
    int uiTheme() const;
    void setUiTheme(int code);
    // Default: Application::defaultFont.
    QFont uiFont() const;
    void setUiFont(const QFont &font);
    // Default: Application::monospaceFont.
    QFont dataFont() const;
    void setDataFont(const QFont &font);
    int dataFontVerticalPadding() const;
    void setDataFontVerticalPadding(int pixels);
    // ColorScheme code; an unknown stored code reads as Modern. Default: Dark when the
    // desktop uses a dark theme, else Modern.
    int colorScheme();
    void setColorScheme(int code);
    // Settings key of a Custom scheme colour: "custom_color_" + the role's key word.
    static QString customColorKey(int role);
    // Custom scheme colour of a CanvasColorRole; `defaultColorText` when never stored.
    QColor customColor(int role, const QString &defaultColorText);
    void setCustomColor(int role, const QColor &color);
    int customGradientEffect();
    void setCustomGradientEffect(int effect);
    double customConnectionThickness();
    void setCustomConnectionThickness(double thickness);
    QColor changedDataColor();
    void setChangedDataColor(const QColor &color);
    QColor verifyFailErrorColor();
    void setVerifyFailErrorColor(const QColor &color);
    QColor verifyFailWarningColor();
    void setVerifyFailWarningColor(const QColor &color);
    QColor verifyFailInfoColor();
    void setVerifyFailInfoColor(const QColor &color);

    // --- start, documents and locale ---
    // OpenAtStart code.
    int openPreviousAtStart();
    void setOpenPreviousAtStart(int code);
    // OpenAutoRun code.
    int openAutoRun();
    void setOpenAutoRun(int code);
    QString previousPath();
    void setPreviousPath(const QString &path);
    // Default: the system locale.
    QLocale locale() const;
    void setLocale(const QLocale &locale);
    bool warnOnLocaleChange() const;
    void setWarnOnLocaleChange(bool on);
    // CopyDataAs code.
    int copyDataAs();
    void setCopyDataAs(int code);
    // Mode of the data table filter of the panels (0 column name, 1 row data, 2 column data).
    int filterDataIndex();
    void setFilterDataIndex(int index);

    // --- files ---
    bool useNativeFileDialogs() const;
    void setUseNativeFileDialogs(bool on);
    QString defaultOutputExtension() const;
    void setDefaultOutputExtension(const QString &extension);
    QString defaultExportExtension() const;
    void setDefaultExportExtension(const QString &extension);

    // --- update check and usage counters ---
    // Code of the update interval; read only.
    int autoUpdateInterval() const;
    // Invalid when never set or unreadable.
    QDate lastUpdatedCheck() const;
    void setLastUpdatedCheck(const QDate &date);
    int sessions() const;
    // Adds 1 to "sessions".
    void incrementSessions();
    quint64 totalRowsProcessed();
    void setTotalRowsProcessed(quint64 rows);
    // Null date when never set.
    QDate totalRowsProcessedStartDate();
    void setTotalRowsProcessedStartDate(const QDate &date);
    // Address of the update service ("update_check_url"): an https address, empty by default.
    // Without one the update check is not offered and never runs.
    QString updateCheckUrl() const;
    void setUpdateCheckUrl(const QString &address);
    int totalNextExpRowsToNotify();
    void setTotalNextExpRowsToNotify(int exponent);
    // True the first time it is called for this program version, false afterwards. (Callers
    // elsewhere know it as takeShowInstallPage.)
    bool showInstallPageOnce();
    // Key of showInstallPageOnce for a version: "show_install_page_v" + the digits.
    static QString installPageKey(int major, int minor, int patch);

    // --- remembered state of windows and dialogs ---
    // Find window
    QString findText();
    void setFindText(const QString &value);
    int findAllAny();
    void setFindAllAny(int value);
    bool findInNames();
    void setFindInNames(bool value);
    bool findInIds();
    void setFindInIds(bool value);
    bool findInComments();
    void setFindInComments(bool value);
    bool findInOptions();
    void setFindInOptions(bool value);
    bool findInColNames();
    void setFindInColNames(bool value);
    bool findInData();
    void setFindInData(bool value);
    bool findOfInputs();
    void setFindOfInputs(bool value);
    bool findOfTransforms();
    void setFindOfTransforms(bool value);
    bool findOfOutputs();
    void setFindOfOutputs(bool value);
    bool findOfCharts();
    void setFindOfCharts(bool value);
    bool findOfNotes();
    void setFindOfNotes(bool value);
    bool findCaseSenstive();
    void setFindCaseSenstive(bool value);
    bool findZoomSelected();
    void setFindZoomSelected(bool value);
    // Dataset and header comparison windows
    int compareDataByIndex();
    void setCompareDataByIndex(int value);
    int compareDataShowIndex();
    void setCompareDataShowIndex(int value);
    bool compareDataSortByKey();
    void setCompareDataSortByKey(bool value);
    bool compareDataCaseSensitive();
    void setCompareDataCaseSensitive(bool value);
    bool compareDataSyncVert();
    void setCompareDataSyncVert(bool value);
    bool compareDataSyncHoriz();
    void setCompareDataSyncHoriz(bool value);
    int compareHeadersByIndex();
    void setCompareHeadersByIndex(int value);
    int compareHeadersShowIndex();
    void setCompareHeadersShowIndex(int value);
    // Explorers and value views
    int exploreKeysWindowIndex();
    void setExploreKeysWindowIndex(int value);
    bool exploreKeysShowDuplicates();
    void setExploreKeysShowDuplicates(bool value);
    int numColFrequences();
    void setNumColFrequences(int value);
    bool showBarsInColFrequencies();
    void setShowBarsInColFrequencies(bool value);
    bool showPercentagesInColFrquencies();
    void setShowPercentagesInColFrquencies(bool value);
    bool showBarsInCharsTable();
    void setShowBarsInCharsTable(bool value);
    bool showWhitespaceValueWindow();
    void setShowWhitespaceValueWindow(bool value);
    int sampleComboIndex();
    void setSampleComboIndex(int value);
    // Item summary window
    int itemSummarySortOrder();
    void setItemSummarySortOrder(int value);
    // Batch dialog
    bool batchShowTips();
    void setBatchShowTips(bool value);
    bool batchClearBeforeAppend();
    void setBatchClearBeforeAppend(bool value);
    bool batchCompletionSound();
    void setBatchCompletionSound(bool value);
    // Open recent window (OpenRecentFilter code)
    int openRecentFilter();
    void setOpenRecentFilter(int value);
    // Help and hints
    bool firstHelpShow();
    void setFirstHelpShow(bool value);
    bool howDoIClicked();
    void setHowDoIClicked(bool value);
    bool introVideoClicked();
    void setIntroVideoClicked(bool value);
    // The other item summary keys: the column order (logical column per visual position) and
    // widths in logical column order, stored as lists of int variants; an element that is
    // not a number reads as 0, a stored value that is not a list as the empty list.
    QList<int> itemSummaryColOrder();
    void setItemSummaryColOrder(const QList<int> &value);
    QList<int> itemSummaryColWidths();
    void setItemSummaryColWidths(const QList<int> &value);
    // The logical column of the sort indicator; `defaultColumn` while none is stored.
    int itemSummarySortCol(int defaultColumn);
    void setItemSummarySortCol(int value);

    // Zoom factor of one wheel step: 1 + 0.25 * 1.5^(sensitivity - 5).
    static double wheelZoomFactor(int sensitivity);

private:
    QColor cachedColor(const QString &key, const QColor &defaultColor);
    void setCachedColor(const QString &key, const QColor &color);

    QMap<QString, QVariant> m_cache;
    int m_storeKind;
};

// The font in a variant: taken as it is when it is a font, else converted; a failed
// conversion gives a default font.
QFont variantToFont(const QVariant &value);

// Copies every key of `source` into `target` through QSettings directly.
void copySettings(QSettings &source, QSettings &target);

// The store of the running Application; without one, the store set with
// setStandaloneSettings (null when none is set).
Settings *settings();

// Makes `store` the one settings() returns while no Application exists, for programs and
// tests that run without one. The caller keeps ownership; pass null to clear.
void setStandaloneSettings(Settings *store);
