/*
 * Keeps option defaults, extension-to-format maps, blocked extensions, date formats and tip flags
 * in a Settings store, with built-in maps, lists and formats to fall back on. The get, has and set
 * methods build their keys with the same helpers, so they meet at the same entry. Format lookups
 * read the map in force, may ask the user through a replaceable process-wide question, and write
 * the whole map back with the new entry. OptionDefaults holds only a pointer to the store, so
 * objects on the same store see each other's changes.
 */
#include "app/optiondefaults.h"

#include "app/application.h"
#include "app/dialoghooks.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "data/paths.h"

#include <QApplication>
#include <QLocale>

namespace
{

// These texts are the keys in the users' stores: changing one makes the values already saved under
// it unreachable, and the built-in ones would show instead.
const char *const KeyInputFileExtensions = "input_file_extensions";
const char *const KeyOutputFileExtensions = "output_file_extensions";
const char *const KeyAddedPlaintextOutput = "added_plaintext_output";
const char *const KeyBlockedInputExtensions = "blocked_input_extensions";
const char *const KeyBlockedOutputExtensions = "blocked_output_extensions";
const char *const KeyDateFormats = "date_formats";

// Gives the name back unchanged, without the "defaults/" prefix that the five-argument overload
// puts on its keys.
QString defaultsKey(const char *name)
{
    return QString::fromLatin1(name);
}

FileTypeQuestion &fileTypeQuestion()
{
    // Made on the first call, so the question can be set or asked at any point of start-up,
    // whatever the order in which other static objects are initialised.
    static FileTypeQuestion question;
    return question;
}

// The question in a real run: the window's dialog, never in a command-line run, without a
// widget application or without a window side (the answer is then "declined").
int askWithDialog(QWidget *parent, const QString &extension, const QList<int> &formats)
{
    const Application *app = application();
    DialogHooks *dialogs = dialogHooks();
    // The cast gives null both when there is no application object and when it is not a
    // QApplication; without one no widget can be shown. The null test on app has to come before
    // the call on it.
    if (!app || app->isCommandLineRun() || !dialogs ||
        !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return NoFileFormat;
    return dialogs->askFileFormat(parent, extension, formats);
}

int askFileType(QWidget *parent, const QString &extension, const QList<int> &formats)
{
    const FileTypeQuestion &question = fileTypeQuestion();
    // An empty std::function tests false, which is how setFileTypeQuestion with an empty function
    // brings the dialog back.
    return question ? question(parent, extension, formats)
                    : askWithDialog(parent, extension, formats);
}

// The store's cache keeps an invalid value for a key read before it was ever set, which
// makes Settings::contains true for it; an option default is there only when it is valid.
bool hasStoredValue(Settings &store, const QString &key)
{
    // Both tests are needed: contains alone would accept the cached invalid value, and since it is
    // tested first, a key it does not know is not read here at all.
    return store.contains(key) && store.cachedValue(key).isValid();
}

QString joinedLines(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString defaultsKey(const QString &kind, int medium, int format, const QString &extension,
                    const QString &option)
{
    // Of the medium, only the clipboard changes the key; the other mediums share the one made from
    // the extension. The clipboard test comes first, so an extension passed along with it is
    // ignored. With an empty extension and the option "skip", a file key ends in "/(Empty)/skip"
    // and a clipboard key in "/clipboard/skip".
    QString part = extension;
    if (medium == MediumClipboard)
        part = QStringLiteral("clipboard");
    else if (part.isEmpty())
        part = QStringLiteral("(Empty)");
    return QStringLiteral("defaults/%1/%2/%3/%4").arg(kind, fileFormatName(format), part, option);
}

QString inputDefaultsKey(int medium, int format, const QString &extension, const QString &option)
{
    // The kind is what keeps the two sides apart: the same medium, format, extension and option
    // give one key for reading and another for writing.
    return defaultsKey(QStringLiteral("inputs"), medium, format, extension, option);
}

QString outputDefaultsKey(int medium, int format, const QString &extension, const QString &option)
{
    return defaultsKey(QStringLiteral("outputs"), medium, format, extension, option);
}

QString transformDefaultsKey(const QString &transformName, const QString &option)
{
    return QStringLiteral("defaults/transforms/%1/%2").arg(transformName, option);
}

QString defaultBlockedInputExtensions()
{
    // Built once, on the first call. The sort keeps the text in order wherever an extension is
    // added to the literal.
    static const QString text = [] {
        QStringList list{"7z",  "arj", "arx",  "bat", "bpl", "bsh", "chm",  "cmd", "com",
                         "csh", "doc", "docx", "drv", "exe", "hlp", "jpeg", "jpg", "js",
                         "mui", "ocx", "png",  "py",  "scr", "sys", "vcl",  "zip", "zsh"};
        list.sort();
        return list.join(QLatin1Char(','));
    }();
    return text;
}

QString defaultBlockedOutputExtensions()
{
    return defaultBlockedInputExtensions();
}

QSet<QString> parseExtensionSet(const QString &text)
{
    QSet<QString> set;
    // Empty parts are dropped before the trimming, so ".EXE,, Tar.Gz" gives "exe" and "targz": the
    // doubled comma adds nothing, and every dot goes, not just a leading one.
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        set.insert(part.trimmed().toLower().remove(QLatin1Char('.')));
    return set;
}

QString usDateFormats()
{
    // Holds the same twelve patterns as the list for other countries; only the order differs, with
    // the month first here. The order matters to code that takes the first pattern, as
    // firstDateFormat does: 3/4/2024 is March 4 by "M/d/yyyy" but 3 April by "d/M/yyyy".
    static const QString text =
        joinedLines({"M/d/yyyy", "d/M/yyyy", "yyyy/M/d", "M/d/yy", "d/M/yy", "yy/M/d", "M-d-yyyy",
                     "d-M-yyyy", "yyyy-M-d", "M-d-yy", "d-M-yy", "yy-M-d"});
    return text;
}

QString nonUsDateFormats()
{
    static const QString text =
        joinedLines({"d/M/yyyy", "M/d/yyyy", "yyyy/M/d", "d/M/yy", "M/d/yy", "yy/M/d", "d-M-yyyy",
                     "M-d-yyyy", "yyyy-M-d", "d-M-yy", "M-d-yy", "yy-M-d"});
    return text;
}

void setFileTypeQuestion(const FileTypeQuestion &question)
{
    // The question belongs to the process, not to a store or an OptionDefaults object, so a
    // replacement stays in force until the next call of this function.
    fileTypeQuestion() = question;
}

// Keeps the address only, so the store must outlive this object.
OptionDefaults::OptionDefaults(Settings &store) : m_store(&store) {}

QVariant OptionDefaults::inputDefault(int medium, int format, const QString &extension,
                                      const QString &option) const
{
    return m_store->cachedValue(inputDefaultsKey(medium, format, extension, option));
}

bool OptionDefaults::hasInputDefault(int medium, int format, const QString &extension,
                                     const QString &option) const
{
    return hasStoredValue(*m_store, inputDefaultsKey(medium, format, extension, option));
}

void OptionDefaults::setInputDefault(int medium, int format, const QString &extension,
                                     const QString &option, const QVariant &value)
{
    m_store->setCachedValue(inputDefaultsKey(medium, format, extension, option), value);
}

QVariant OptionDefaults::outputDefault(int medium, int format, const QString &extension,
                                       const QString &option) const
{
    return m_store->cachedValue(outputDefaultsKey(medium, format, extension, option));
}

bool OptionDefaults::hasOutputDefault(int medium, int format, const QString &extension,
                                      const QString &option) const
{
    return hasStoredValue(*m_store, outputDefaultsKey(medium, format, extension, option));
}

void OptionDefaults::setOutputDefault(int medium, int format, const QString &extension,
                                      const QString &option, const QVariant &value)
{
    m_store->setCachedValue(outputDefaultsKey(medium, format, extension, option), value);
}

QVariant OptionDefaults::transformDefault(const QString &transformName, const QString &option) const
{
    return m_store->cachedValue(transformDefaultsKey(transformName, option));
}

bool OptionDefaults::hasTransformDefault(const QString &transformName, const QString &option) const
{
    return hasStoredValue(*m_store, transformDefaultsKey(transformName, option));
}

void OptionDefaults::setTransformDefault(const QString &transformName, const QString &option,
                                         const QVariant &value)
{
    m_store->setCachedValue(transformDefaultsKey(transformName, option), value);
}

QMap<QString, int> OptionDefaults::extensionMap(const QString &key) const
{
    QMap<QString, int> map;
    const QVariant stored = m_store->cachedValue(key);
    if (stored.type() != QVariant::Map && stored.type() != QVariant::Hash)
        return map;
    const QVariantMap variants = stored.toMap();
    for (auto it = variants.cbegin(); it != variants.cend(); ++it) {
        // A code that names no format leaves the extension unknown, so it is asked again.
        const int code = it.value().toInt();
        // Codes 0 to 10 are kept and the rest become 11: 3 stays 3, while -1 and 25 both turn into
        // 11. The entry itself stays in the map, so a map made up of such entries still counts as
        // stored.
        map.insert(it.key(), code >= 0 && code < NoFileFormat ? code : int(NoFileFormat));
    }
    return map;
}

void OptionDefaults::setExtensionMap(const QMap<QString, int> &map, const QString &key)
{
    // QVariant and QSettings handle a QVariantMap natively, which a QMap<QString, int> is not;
    // extensionMap turns it back into integer codes.
    QVariantMap variants;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        variants.insert(it.key(), it.value());
    m_store->setCachedValue(key, variants);
}

QMap<QString, int> OptionDefaults::inputFileExtensions() const
{
    const QMap<QString, int> stored = extensionMap(defaultsKey(KeyInputFileExtensions));
    // An empty map counts as none, so storing an empty one brings the built-in map back.
    return stored.isEmpty() ? defaultInputExtensions() : stored;
}

QMap<QString, int> OptionDefaults::outputFileExtensions() const
{
    // Although const, this can write to the store: const covers the m_store pointer, not the
    // object it points to.
    QMap<QString, int> map = extensionMap(defaultsKey(KeyOutputFileExtensions));
    // Must be noted before the built-in map is filled in, since after that the map no longer tells
    // where it came from.
    const bool stored = !map.isEmpty();
    if (!stored)
        map = defaultOutputExtensions();
    // Stores made before "txt" and "log" were written as plain text get them once. The
    // amended map is stored in the same step: the flag alone would lose the entries.
    if (!m_store->QSettings::value(defaultsKey(KeyAddedPlaintextOutput), false).toBool()) {
        bool amended = false;
        for (const char *ext : {"txt", "log"}) {
            // Tests for the key and not for its format, so an entry the user already has is kept,
            // even one mapped to 11. A stored map with "txt" but no "log" gains just "log".
            if (!map.contains(QLatin1String(ext))) {
                map.insert(QLatin1String(ext), FormatPlainText);
                amended = true;
            }
        }
        if (stored && amended) {
            // The conversion of setExtensionMap is repeated because that method is not const and
            // cannot be called from here.
            QVariantMap variants;
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                variants.insert(it.key(), it.value());
            m_store->setCachedValue(defaultsKey(KeyOutputFileExtensions), variants);
        }
        // Set after the map is stored, and read and written through QSettings itself on both
        // sides, so the test above sees what is written here.
        m_store->QSettings::setValue(defaultsKey(KeyAddedPlaintextOutput), true);
    }
    return map;
}

void OptionDefaults::setInputFileExtensions(const QMap<QString, int> &map)
{
    setExtensionMap(map, defaultsKey(KeyInputFileExtensions));
}

void OptionDefaults::setOutputFileExtensions(const QMap<QString, int> &map)
{
    setExtensionMap(map, defaultsKey(KeyOutputFileExtensions));
}

int OptionDefaults::inputFileType(QWidget *parent, const QString &extension, int fallback, bool ask)
{
    QMap<QString, int> map = inputFileExtensions();
    // An extension that is missing and one mapped to 11 give the same result here, so both go on
    // to the question or the fallback. The lookup is exact: the extension must come in lower case
    // and without its dot.
    const int known = map.value(extension, NoFileFormat);
    if (known != NoFileFormat)
        return known;

    // A declined question leaves the fallback standing, and the code below then remembers it,
    // whereas outputFileTypeForPath remembers nothing after a cancelled question.
    int format = fallback;
    if (ask) {
        const int answer = askFileType(parent, extension, inputFileFormatValues(false));
        if (answer != NoFileFormat)
            format = answer;
    }
    if (format == NoFileFormat)
        return format;

    // The entry is added to the map in force, so the first one remembered on a store without a map
    // saves the whole built-in map along with it.
    map.insert(extension, format);
    setInputFileExtensions(map);
    if (outputFileFormatValues().contains(format) &&
        outputFileExtensions().value(extension, -1) == NoFileFormat)
        setOutputExtensionFormat(extension, format);
    return format;
}

int OptionDefaults::inputFileTypeForPath(QWidget *parent, const QString &path, int fallback,
                                         bool ask)
{
    return inputFileType(parent, fileExtension(path), fallback, ask);
}

int OptionDefaults::outputFileTypeForPath(QWidget *parent, const QString &path, int fallback,
                                          bool ask)
{
    const QString extension = fileExtension(path);
    const int known = outputFileExtensions().value(extension, NoFileFormat);
    if (known != NoFileFormat)
        return known;

    if (ask) {
        // A cancelled question registers nothing: the caller gets its fallback for this once.
        const int answer = askFileType(parent, extension, outputFileFormatValues());
        if (answer == NoFileFormat)
            return fallback;
        setOutputExtensionFormat(extension, answer);
        return answer;
    }
    // Reached only when nothing was asked: the fallback is then remembered, so later calls for
    // this extension return it as known, even with another fallback.
    if (fallback != NoFileFormat)
        setOutputExtensionFormat(extension, fallback);
    return fallback;
}

void OptionDefaults::setOutputExtensionFormat(const QString &extension, int format)
{
    // Starts from the map in force rather than an empty one; otherwise storing a single entry
    // would hide all the built-in ones.
    QMap<QString, int> map = outputFileExtensions();
    map.insert(extension, format);
    setOutputFileExtensions(map);
}

QString OptionDefaults::inputExtensionForFormat(int format) const
{
    const QMap<QString, int> map = inputFileExtensions();
    const QMap<QString, int> defaults = defaultInputExtensions();
    QString result;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() != format)
            continue;
        // Remembers each match and stops at the first one the default map agrees with; without
        // such a match the last in key order is left. If "a", "b" and "c" all have the format and
        // the defaults give it to "b", the result is "b"; if they give it to none of them, "c".
        // Extensions the defaults lack count as delimited, so for that format they qualify too.
        result = it.key();
        if (defaults.value(it.key(), FormatDelimited) == format)
            break;
    }
    return result;
}

QString OptionDefaults::outputExtensionForFormat(int format) const
{
    const QMap<QString, int> map = outputFileExtensions();
    // QMap iterates in key order, so the alphabetically first extension wins, whatever order the
    // entries were added in.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() == format)
            return it.key();
    }
    return QString();
}

QString OptionDefaults::inputFileDialogFilter() const
{
    QStringList patterns;
    const QMap<QString, int> map = inputFileExtensions();
    // With "csv" and "xls" in the map, the filter reads "Input data files (*.csv *.xls);;All Files
    // (*.*)".
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        patterns << QStringLiteral("*.") + it.key();
    return QStringLiteral("Input data files (%1)").arg(patterns.join(QLatin1Char(' '))) +
           QStringLiteral(";;All Files (*.*)");
}

QString OptionDefaults::outputFileDialogFilter() const
{
    QStringList entries;
    QString xlsxEntry;
    QString xlsEntry;
    const QMap<QString, int> map = outputFileExtensions();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString entry =
            QStringLiteral("%1 file (*.%2)").arg(fileFormatName(it.value()), it.key());
        entries << entry;
        if (it.value() == FormatExcelXlsx)
            xlsxEntry = entry;
        else if (it.value() == FormatExcelXls)
            xlsEntry = entry;
    }
    // Sorted by the whole text, which starts with the format name, so the entries of one format
    // stand together instead of following the extension order of the map.
    entries.sort(Qt::CaseSensitive);
    // Keep the newer workbook format first, right before the older one.
    const int xls = xlsEntry.isEmpty() ? -1 : entries.indexOf(xlsEntry);
    const int xlsx = xlsxEntry.isEmpty() ? -1 : entries.indexOf(xlsxEntry);
    // Moves the entry only when both exist and are in the wrong order. The later one is removed
    // first, which leaves the index of the earlier one valid: with xls at 3 and xlsx at 4, xlsx
    // ends at 3 and xls at 4.
    if (xls >= 0 && xlsx >= 0 && xls < xlsx) {
        entries.removeAt(xlsx);
        entries.insert(xls, xlsxEntry);
    }
    return entries.join(QStringLiteral(";;"));
}

QString OptionDefaults::blockedInputExtensions() const
{
    return m_store
        ->cachedValue(defaultsKey(KeyBlockedInputExtensions), defaultBlockedInputExtensions())
        .toString();
}

QString OptionDefaults::blockedOutputExtensions() const
{
    return m_store
        ->cachedValue(defaultsKey(KeyBlockedOutputExtensions), defaultBlockedOutputExtensions())
        .toString();
}

void OptionDefaults::setBlockedInputExtensions(const QString &text)
{
    m_store->setCachedValue(defaultsKey(KeyBlockedInputExtensions), text);
}

void OptionDefaults::setBlockedOutputExtensions(const QString &text)
{
    m_store->setCachedValue(defaultsKey(KeyBlockedOutputExtensions), text);
}

QSet<QString> OptionDefaults::blockedInputExtensionSet() const
{
    return parseExtensionSet(blockedInputExtensions());
}

bool OptionDefaults::isExtensionListed(const QString &path, const QString &listText)
{
    // The list is parsed afresh at each call, so a changed text applies at once.
    return parseExtensionSet(listText).contains(blockableExtension(path));
}

bool OptionDefaults::isInputExtensionBlocked(const QString &path) const
{
    return isExtensionListed(path, blockedInputExtensions());
}

bool OptionDefaults::isOutputExtensionBlocked(const QString &path) const
{
    return isExtensionListed(path, blockedOutputExtensions());
}

QString OptionDefaults::dateFormats() const
{
    const QLocale locale = m_store->locale();
    QString text = locale.country() == QLocale::UnitedStates ? usDateFormats() : nonUsDateFormats();
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    // Compares whole lines: a plain text search would find "M/d/yy" inside "M/d/yyyy". A short
    // format such as "dd.MM.yy" is not in the list, so it goes in front and becomes the first
    // default.
    if (!text.split(QLatin1Char('\n')).contains(shortFormat))
        text = shortFormat + QLatin1Char('\n') + text;
    return m_store->cachedValue(defaultsKey(KeyDateFormats), text).toString();
}

void OptionDefaults::setDateFormats(const QString &text)
{
    m_store->setCachedValue(defaultsKey(KeyDateFormats), text);
}

QStringList OptionDefaults::dateFormatList() const
{
    return dateFormats().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString OptionDefaults::firstDateFormat() const
{
    const QStringList list = dateFormatList();
    return list.isEmpty() ? QString() : list.first();
}

bool OptionDefaults::tipShown(const QString &tipKey) const
{
    // The caller's key is used as it stands, and a tip with no stored flag reads as not yet shown.
    return m_store->cachedValue(tipKey, false).toBool();
}

void OptionDefaults::setTipShown(const QString &tipKey)
{
    m_store->setCachedValue(tipKey, true);
}

OptionDefaults optionDefaults()
{
    Settings *store = settings();
    // Checked in debug builds only, so the store must exist before the first call in every build.
    Q_ASSERT(store);
    return OptionDefaults(*store);
}
