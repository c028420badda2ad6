/*
 * Turns named settings into typed values and back. A getter hands a key and a default to
 * cachedValue and converts the resulting QVariant; the matching setter passes the same key to
 * setCachedValue, so the two literals of a pair have to stay identical. Lists of ints make a
 * detour through the two helper functions, because they are kept as lists of variants. Two
 * settings differ from the plain pattern: the summary sort column takes its default from the
 * caller, and the update address is read and written with value() and setValue().
 */
#include "app/settings.h"

// Accessors of the keys through which windows and dialogs reopen as they were left. They all
// go through the cache.

namespace
{

// Accepts a variant list or a string list and converts it element by element. An element that is
// not a number becomes 0 and keeps its place, so "4", "x", "7" gives 4, 0, 7 and later positions
// do not shift.
QList<int> toIntList(const QVariant &value)
{
    QList<int> result;
    // The type is tested before converting, so a scalar such as 5 gives an empty list, not a list
    // with one element. Callers therefore see an absent value and an unusable one alike.
    if (value.userType() != QMetaType::QVariantList && value.userType() != QMetaType::QStringList)
        return result;
    const QVariantList list = value.toList();
    result.reserve(list.size());
    for (const QVariant &element : list)
        result.append(element.toInt());
    return result;
}

// Boxes each int in its own QVariant, since toIntList tests for QVariantList and would answer a
// QVariant holding a QList<int> with an empty list.
QVariantList toVariantList(const QList<int> &values)
{
    QVariantList result;
    result.reserve(values.size());
    for (int value : values)
        result.append(value);
    return result;
}

} // namespace

// FindItemsDialog reads and writes this key, and the other find_ keys below, by literal name
// rather than through these accessors. A key or default changed here has to be changed there too.
QString Settings::findText()
{
    return cachedValue(QStringLiteral("find_text"), QString()).toString();
}

// Kept exactly as typed; the dialog trims and splits the text only when it searches.
void Settings::setFindText(const QString &value)
{
    setCachedValue(QStringLiteral("find_text"), value);
}

// 0 stands for matching all words and 1 for any, following the order of the entries in the
// dialog's combo box. The number is returned unchecked; the dialog itself treats everything but 1
// as 0.
int Settings::findAllAny()
{
    return cachedValue(QStringLiteral("find_all_any"), 0).toInt();
}

void Settings::setFindAllAny(int value)
{
    setCachedValue(QStringLiteral("find_all_any"), value);
}

// On by default, unlike the other find_in_ settings, so a first search has a place to look in. As
// toBool does the conversion, stored text counts as false when it is empty, "0" or "false", and as
// true otherwise.
bool Settings::findInNames()
{
    return cachedValue(QStringLiteral("find_in_names"), true).toBool();
}

void Settings::setFindInNames(bool value)
{
    setCachedValue(QStringLiteral("find_in_names"), value);
}

bool Settings::findInIds()
{
    return cachedValue(QStringLiteral("find_in_ids"), false).toBool();
}

void Settings::setFindInIds(bool value)
{
    setCachedValue(QStringLiteral("find_in_ids"), value);
}

bool Settings::findInComments()
{
    return cachedValue(QStringLiteral("find_in_comments"), false).toBool();
}

void Settings::setFindInComments(bool value)
{
    setCachedValue(QStringLiteral("find_in_comments"), value);
}

bool Settings::findInOptions()
{
    return cachedValue(QStringLiteral("find_in_options"), false).toBool();
}

void Settings::setFindInOptions(bool value)
{
    setCachedValue(QStringLiteral("find_in_options"), value);
}

bool Settings::findInColNames()
{
    return cachedValue(QStringLiteral("find_in_col_names"), false).toBool();
}

void Settings::setFindInColNames(bool value)
{
    setCachedValue(QStringLiteral("find_in_col_names"), value);
}

// Off by default, in line with the dialog's tool tip, which warns that searching data can be slow.
bool Settings::findInData()
{
    return cachedValue(QStringLiteral("find_in_data"), false).toBool();
}

void Settings::setFindInData(bool value)
{
    setCachedValue(QStringLiteral("find_in_data"), value);
}

// The five find_of_ settings all default to true, so a first search covers every kind of item
// until the user narrows it.
bool Settings::findOfInputs()
{
    return cachedValue(QStringLiteral("find_of_inputs"), true).toBool();
}

void Settings::setFindOfInputs(bool value)
{
    setCachedValue(QStringLiteral("find_of_inputs"), value);
}

bool Settings::findOfTransforms()
{
    return cachedValue(QStringLiteral("find_of_transforms"), true).toBool();
}

void Settings::setFindOfTransforms(bool value)
{
    setCachedValue(QStringLiteral("find_of_transforms"), value);
}

bool Settings::findOfOutputs()
{
    return cachedValue(QStringLiteral("find_of_outputs"), true).toBool();
}

void Settings::setFindOfOutputs(bool value)
{
    setCachedValue(QStringLiteral("find_of_outputs"), value);
}

bool Settings::findOfCharts()
{
    return cachedValue(QStringLiteral("find_of_charts"), true).toBool();
}

void Settings::setFindOfCharts(bool value)
{
    setCachedValue(QStringLiteral("find_of_charts"), value);
}

bool Settings::findOfNotes()
{
    return cachedValue(QStringLiteral("find_of_notes"), true).toBool();
}

void Settings::setFindOfNotes(bool value)
{
    setCachedValue(QStringLiteral("find_of_notes"), value);
}

// The spelling of the key is part of the stored data: under another spelling a value saved earlier
// would no longer be found, and the dialog uses this same literal.
bool Settings::findCaseSenstive()
{
    return cachedValue(QStringLiteral("find_case_senstive"), false).toBool();
}

void Settings::setFindCaseSenstive(bool value)
{
    setCachedValue(QStringLiteral("find_case_senstive"), value);
}

bool Settings::findZoomSelected()
{
    return cachedValue(QStringLiteral("find_zoom_selected"), false).toBool();
}

void Settings::setFindZoomSelected(bool value)
{
    setCachedValue(QStringLiteral("find_zoom_selected"), value);
}

// Returned as stored, without a range check, so a caller that uses it as an index has to allow for
// a number outside its own list.
int Settings::compareDataByIndex()
{
    return cachedValue(QStringLiteral("compare_data_by_index"), 0).toInt();
}

void Settings::setCompareDataByIndex(int value)
{
    setCachedValue(QStringLiteral("compare_data_by_index"), value);
}

int Settings::compareDataShowIndex()
{
    return cachedValue(QStringLiteral("compare_data_show_index"), 0).toInt();
}

void Settings::setCompareDataShowIndex(int value)
{
    setCachedValue(QStringLiteral("compare_data_show_index"), value);
}

bool Settings::compareDataSortByKey()
{
    return cachedValue(QStringLiteral("compare_data_sort_by_key"), false).toBool();
}

void Settings::setCompareDataSortByKey(bool value)
{
    setCachedValue(QStringLiteral("compare_data_sort_by_key"), value);
}

// True by default, the opposite of the default for finding items, so the two case settings cannot
// share a key.
bool Settings::compareDataCaseSensitive()
{
    return cachedValue(QStringLiteral("compare_data_case_sensitive"), true).toBool();
}

void Settings::setCompareDataCaseSensitive(bool value)
{
    setCachedValue(QStringLiteral("compare_data_case_sensitive"), value);
}

// Vertical and horizontal syncing have separate keys, both on by default, so one can be switched
// off without the other.
bool Settings::compareDataSyncVert()
{
    return cachedValue(QStringLiteral("compare_data_sync_vert"), true).toBool();
}

void Settings::setCompareDataSyncVert(bool value)
{
    setCachedValue(QStringLiteral("compare_data_sync_vert"), value);
}

bool Settings::compareDataSyncHoriz()
{
    return cachedValue(QStringLiteral("compare_data_sync_horiz"), true).toBool();
}

void Settings::setCompareDataSyncHoriz(bool value)
{
    setCachedValue(QStringLiteral("compare_data_sync_horiz"), value);
}

// Separate from compare_data_by_index, so comparing headers and comparing data each remember their
// own choice.
int Settings::compareHeadersByIndex()
{
    return cachedValue(QStringLiteral("compare_headers_by_index"), 0).toInt();
}

void Settings::setCompareHeadersByIndex(int value)
{
    setCachedValue(QStringLiteral("compare_headers_by_index"), value);
}

int Settings::compareHeadersShowIndex()
{
    return cachedValue(QStringLiteral("compare_headers_show_index"), 0).toInt();
}

void Settings::setCompareHeadersShowIndex(int value)
{
    setCachedValue(QStringLiteral("compare_headers_show_index"), value);
}

int Settings::exploreKeysWindowIndex()
{
    return cachedValue(QStringLiteral("explore_keys_window_index"), 0).toInt();
}

void Settings::setExploreKeysWindowIndex(int value)
{
    setCachedValue(QStringLiteral("explore_keys_window_index"), value);
}

bool Settings::exploreKeysShowDuplicates()
{
    return cachedValue(QStringLiteral("explore_keys_show_duplicates"), true).toBool();
}

void Settings::setExploreKeysShowDuplicates(bool value)
{
    setCachedValue(QStringLiteral("explore_keys_show_duplicates"), value);
}

// The 20 is only the default handed to cachedValue. Stored text that is not a number gives 0
// through toInt, and a zero or negative number comes back unchanged, so the caller has to cope
// with these.
int Settings::numColFrequences()
{
    return cachedValue(QStringLiteral("num_col_frequences"), 20).toInt();
}

void Settings::setNumColFrequences(int value)
{
    setCachedValue(QStringLiteral("num_col_frequences"), value);
}

bool Settings::showBarsInColFrequencies()
{
    return cachedValue(QStringLiteral("show_bars_in_col_frequencies"), true).toBool();
}

void Settings::setShowBarsInColFrequencies(bool value)
{
    setCachedValue(QStringLiteral("show_bars_in_col_frequencies"), value);
}

bool Settings::showPercentagesInColFrquencies()
{
    return cachedValue(QStringLiteral("show_percentages_in_col_frquencies"), true).toBool();
}

void Settings::setShowPercentagesInColFrquencies(bool value)
{
    setCachedValue(QStringLiteral("show_percentages_in_col_frquencies"), value);
}

bool Settings::showBarsInCharsTable()
{
    return cachedValue(QStringLiteral("show_bars_in_chars_table"), true).toBool();
}

void Settings::setShowBarsInCharsTable(bool value)
{
    setCachedValue(QStringLiteral("show_bars_in_chars_table"), value);
}

bool Settings::showWhitespaceValueWindow()
{
    return cachedValue(QStringLiteral("show_whitespace_value_window"), false).toBool();
}

void Settings::setShowWhitespaceValueWindow(bool value)
{
    setCachedValue(QStringLiteral("show_whitespace_value_window"), value);
}

// Defaults to 1, whereas the other index settings here default to 0; a stored 0 is therefore a
// real choice and not the same as no choice.
int Settings::sampleComboIndex()
{
    return cachedValue(QStringLiteral("sample_combo_index"), 1).toInt();
}

void Settings::setSampleComboIndex(int value)
{
    setCachedValue(QStringLiteral("sample_combo_index"), value);
}

// A plain int with no check that it is a valid order; a caller converting it to an enum has to do
// that itself.
int Settings::itemSummarySortOrder()
{
    return cachedValue(QStringLiteral("item_summary_sort_order"), 1).toInt();
}

void Settings::setItemSummarySortOrder(int value)
{
    setCachedValue(QStringLiteral("item_summary_sort_order"), value);
}

bool Settings::batchShowTips()
{
    return cachedValue(QStringLiteral("batch_show_tips"), true).toBool();
}

void Settings::setBatchShowTips(bool value)
{
    setCachedValue(QStringLiteral("batch_show_tips"), value);
}

// Off by default, so nothing is cleared before appending unless this was switched on.
bool Settings::batchClearBeforeAppend()
{
    return cachedValue(QStringLiteral("batch_clear_before_append"), false).toBool();
}

void Settings::setBatchClearBeforeAppend(bool value)
{
    setCachedValue(QStringLiteral("batch_clear_before_append"), value);
}

bool Settings::batchCompletionSound()
{
    return cachedValue(QStringLiteral("batch_completion_sound"), false).toBool();
}

void Settings::setBatchCompletionSound(bool value)
{
    setCachedValue(QStringLiteral("batch_completion_sound"), value);
}

int Settings::openRecentFilter()
{
    return cachedValue(QStringLiteral("open_recent_filter"), 0).toInt();
}

void Settings::setOpenRecentFilter(int value)
{
    setCachedValue(QStringLiteral("open_recent_filter"), value);
}

// Starts out true, while the two clicked flags below start out false. Nothing here flips it on
// reading, so it stays true until a caller stores false.
bool Settings::firstHelpShow()
{
    return cachedValue(QStringLiteral("first_help_show"), true).toBool();
}

void Settings::setFirstHelpShow(bool value)
{
    setCachedValue(QStringLiteral("first_help_show"), value);
}

bool Settings::howDoIClicked()
{
    return cachedValue(QStringLiteral("how_do_i_clicked"), false).toBool();
}

void Settings::setHowDoIClicked(bool value)
{
    setCachedValue(QStringLiteral("how_do_i_clicked"), value);
}

bool Settings::introVideoClicked()
{
    return cachedValue(QStringLiteral("intro_video_clicked"), false).toBool();
}

void Settings::setIntroVideoClicked(bool value)
{
    setCachedValue(QStringLiteral("intro_video_clicked"), value);
}
// Empty when nothing usable is stored, which the caller has to take as "no saved order". The
// numbers are not checked for duplicates or for columns that no longer exist.
QList<int> Settings::itemSummaryColOrder()
{
    return toIntList(cachedValue(QStringLiteral("item_summary_col_order"), QVariantList()));
}

void Settings::setItemSummaryColOrder(const QList<int> &value)
{
    setCachedValue(QStringLiteral("item_summary_col_order"), toVariantList(value));
}

// Held apart from the column order under its own key, so the two lists can differ in length; a
// caller pairing them has to check both sizes.
QList<int> Settings::itemSummaryColWidths()
{
    return toIntList(cachedValue(QStringLiteral("item_summary_col_widths"), QVariantList()));
}

void Settings::setItemSummaryColWidths(const QList<int> &value)
{
    setCachedValue(QStringLiteral("item_summary_col_widths"), toVariantList(value));
}

// Gives the stored column if there is one that converts to an int, otherwise the caller's default.
// With a default of 2, a stored "3" gives 3, while a missing key or a stored "abc" gives 2.
int Settings::itemSummarySortCol(int defaultColumn)
{
    // Not through the cache's first-read default: the caller's default may differ per call.
    const QString k = QStringLiteral("item_summary_sort_col");
    // Answers before cachedValue is called, so that a missing key leaves no default behind for a
    // later call with another default.
    if (!contains(k))
        return defaultColumn;
    // The flag separates a stored 0, which is a valid answer, from the 0 that toInt returns when
    // it fails.
    bool ok = false;
    const int column = cachedValue(k).toInt(&ok);
    return ok ? column : defaultColumn;
}

void Settings::setItemSummarySortCol(int value)
{
    setCachedValue(QStringLiteral("item_summary_sort_col"), value);
}

// Trimming happens on reading, so text made only of blanks comes back empty and callers need a
// single test for "not set".
QString Settings::updateCheckUrl() const
{
    return value(QStringLiteral("update_check_url"), QString()).toString().trimmed();
}

// Stores the text untouched; surrounding blanks stay in the stored value and are dropped by
// updateCheckUrl.
void Settings::setUpdateCheckUrl(const QString &address)
{
    setValue(QStringLiteral("update_check_url"), address);
}
