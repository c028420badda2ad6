/*
 * Sets up the input item, switches its source and watches a source file for changes. The source is
 * a path, a folder location or pasted text, and the setter that stores one clears the other two
 * and marks the item as needing an update. A change of a watched file runs from the watcher
 * through a delay timer to the sourceChanged signal, which connectToScene() wires to the scene. No
 * data is read here.
 */
#include "input/inputnode.h"

#include "app/colors.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/fileformat.h"
#include "data/paths.h"
#include "graph/graphscene.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace
{

const QString automaticEncoding = QStringLiteral("Automatic");

// A scene's theme takes the active flag itself; an item without a scene falls back on the
// application colors, lightened here when it is not active.
QColor roleColor(const Node *node, int role, bool active)
{
    if (GraphScene *s = node->graphScene())
        return s->themeColor(role, active);
    const QColor c = applicationColors()->color(role);
    return active ? c : lightenColor(c);
}

InputOptions newInputOptions(int header, const QString &metaText)
{
    InputOptions options;
    options.header = header;
    options.metaInfoText = metaText;
    return options;
}

// 2 is a guess still to be made, and hasHeader() answers false until it is settled as 1.
int newFileHeader()
{
    return isAutoRunOn() ? 2 : 1;
}

} // namespace

InputNode::InputNode(int fileType, const FolderSpec &location, const QString &alias)
    : IONode(MediumFolder, -1, fileType, QString(), alias, QString(), QString(), DelimiterAutomatic,
             QLatin1Char('*'), automaticEncoding),
      m_options(newInputOptions(1, QStringLiteral("$(FilePath) $(CurrentDateTime)")))
{
    m_options.folderSpec = location;
}

InputNode::InputNode(int fileType, const QString &path, const QString &sheet, const QString &alias)
    : IONode(MediumFile, -1, fileType, QString(), alias, path, sheet, DelimiterAutomatic,
             QLatin1Char('*'), automaticEncoding),
      m_options(newInputOptions(newFileHeader(), QStringLiteral("$(FilePath) $(CurrentDateTime)")))
{
}

// The meta text has no $(FilePath) here, as pasted text has no path.
InputNode::InputNode(int fileType, const QString &clipboardText)
    : IONode(MediumClipboard, -1, fileType, QString(), QString(), QString(), QString(),
             DelimiterAutomatic, QLatin1Char('*'), automaticEncoding),
      m_options(newInputOptions(newFileHeader(), QStringLiteral("$(CurrentDateTime)")))
{
    m_options.clipboardText = clipboardText;
}

InputNode::InputNode(int medium, int id, int fileType, const QString &comment, const QString &path,
                     const QString &sheet, int delimiter, QChar customDelimiter,
                     const QString &encoding, const InputOptions &options, const QString &alias)
    : IONode(medium, id, fileType, comment, alias, path, sheet, delimiter, customDelimiter,
             encoding),
      m_options(options)
{
    // Options may come from a document, so out-of-range numbers are pulled in: a header of 7
    // becomes 2, and -3 ignored rows become 0.
    m_options.header = qBound(0, m_options.header, 2);
    m_options.ignoredRows = qMax(0, m_options.ignoredRows);
    // A pending guess (2) counts as no header, so the first row stays data until the guess is
    // made.
    m_dataset.setHasHeader(m_options.header == 1);
    if (m_options.watching && isFile())
        startWatching(m_path);
}

InputNode::~InputNode()
{
    // The timer has no parent object, so it must be deleted here; that also cancels an import
    // still waiting.
    stopWatching();
    delete m_importTimer;
}

// The defaults are looked up by medium, file type and extension, so these must be set before the
// call. An option without a stored default keeps its present value.
void InputNode::applyDefaultOptions()
{
    if (!settings())
        return;
    OptionDefaults defaults = optionDefaults();
    const QString extension = fileExtension();
    // When no default is stored, value is left untouched and may still hold the previous option's,
    // so v may be used only after a true result.
    auto stored = [&](const char *option, QVariant &value) {
        const QString name = QString::fromLatin1(option);
        if (!defaults.hasInputDefault(m_medium, m_fileType, extension, name))
            return false;
        value = defaults.inputDefault(m_medium, m_fileType, extension, name);
        return true;
    };
    QVariant v;
    if (stored("delimiter", v))
        m_delimiter = toDelimiter(v.toInt());
    // An empty text has no first character to take, so the present delimiter then stays.
    if (stored("custom_delimiter", v) && !v.toString().isEmpty())
        m_customDelimiter = v.toString().at(0);
    if (stored("encoding", v))
        m_encoding = v.toString();
    if (stored("simplify_whitespace", v))
        m_options.simplifyWhitespace = v.toBool();
    if (stored("trim_whitespace", v))
        m_options.trimWhitespace = v.toBool();
    if (stored("ignore_empty_rows", v))
        m_options.ignoreEmptyRows = v.toBool();
    if (stored("ignore_repeated_delim", v))
        m_options.ignoreRepeatedDelimiters = v.toBool();
    if (stored("ignore_hidden_excel_rows", v))
        m_options.ignoreExcelHiddenRows = v.toBool();
    if (stored("quoting", v))
        m_options.quoting = toInputQuoting(v.toInt());
    if (stored("show_meta_info", v))
        m_options.metaInfoPosition = toMetaInfoPosition(v.toInt());
    if (stored("meta_info_text", v))
        m_options.metaInfoText = v.toString();
    if (stored("meta_info_col_name", v))
        m_options.metaInfoColumnName = v.toString();
    if (stored("long_or_wide", v))
        m_options.longOrWide = toLongOrWide(v.toInt());
}

// The sheet is passed on its own, so the path goes without its sheet suffix. With watching on, the
// constructor gives the copy of a file input a watcher of its own, which setWatcherActive(false)
// can drop.
Node *InputNode::clone()
{
    // The copy keeps a pending header guess: resolving it here would read a header line
    // as data once the copy is processed.
    auto *copy = new InputNode(m_medium, id(), m_fileType, comment(),
                               QDir::toNativeSeparators(pathWithoutSheet(m_path)), m_sheet,
                               m_delimiter, m_customDelimiter, m_encoding, m_options, alias());
    copy->m_inputColumnNames = m_inputColumnNames;
    copy->setPos(pos());
    return copy;
}

// The cast is unchecked: other must be an InputNode. Results are taken over, while this item's
// options stay as they are.
void InputNode::takeResultsOf(const Node &other)
{
    Node::takeResultsOf(other);
    const auto &item = static_cast<const InputNode &>(other);
    m_filesRead = item.m_filesRead;
    m_unreadableListed = item.m_unreadableListed;
    m_sheetsRead = item.m_sheetsRead;
    m_fixedWidthLines = item.m_fixedWidthLines;
    m_invalidByteFiles = item.m_invalidByteFiles;
    m_inputColumnNames = item.m_inputColumnNames;
}

QColor InputNode::borderColor(bool active) const
{
    return roleColor(this, RoleInputBorder, active);
}

QColor InputNode::boxColor(bool active) const
{
    return roleColor(this, RoleInputBox, active);
}

QColor InputNode::textColor(bool active) const
{
    return roleColor(this, RoleInputText, active);
}

void InputNode::connectToScene(QObject *scene)
{
    Node::connectToScene(scene);
    if (auto *graph = qobject_cast<GraphScene *>(scene))
        connect(this, &InputNode::sourceChanged, graph, &GraphScene::onSourceChanged);
}

void InputNode::setPathAndSheet(const QString &path, const QString &sheet)
{
    m_options.folderSpec.clear();
    m_options.clipboardText.clear();
    IONode::setPathAndSheet(path, sheet);
    setStatus(StatusToDo, false);
}

void InputNode::setFolderSpec(const FolderSpec &location)
{
    m_path.clear();
    m_options.clipboardText.clear();
    m_options.folderSpec = location;
    setStatus(StatusToDo, false);
}

void InputNode::setClipboardText(const QString &text)
{
    m_path.clear();
    m_options.folderSpec.clear();
    m_options.clipboardText = text;
    setStatus(StatusToDo, false);
}

// This also settles a pending guess, since 2 is replaced by 1 or 0. The status stays as it is
// because the dataset is switched in place, without a new read.
void InputNode::setHeader(bool on)
{
    m_options.header = on ? 1 : 0;
    m_dataset.setHasHeader(on);
}

void InputNode::setMetaInfo(int position, const QString &text, const QString &columnName)
{
    m_options.metaInfoPosition = position;
    m_options.metaInfoText = text;
    m_options.metaInfoColumnName = columnName;
}

QString InputNode::folderSpecText() const
{
    return m_options.folderSpec.toText(isExcel());
}

// Pasted text is already decoded, so there is no encoding to choose for it.
bool InputNode::hasEncoding() const
{
    return !isClipboard() && fileFormatReadsEncoding(m_fileType);
}

// --- Watching -------------------------------------------------------------------------------

void InputNode::startWatching(const QString &path)
{
    // The old watcher goes first, so a path that is empty or does not exist leaves the item with
    // no watcher rather than one on the former file.
    stopWatching();
    const QString file = pathWithoutSheet(path);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    m_watcher = new QFileSystemWatcher(this);
    m_watcher->addPath(file);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &InputNode::onWatchedChanged);
}

void InputNode::stopWatching()
{
    if (!m_watcher)
        return;
    // Qt prints a warning when removePaths() is given an empty list, hence the tests.
    const QStringList files = m_watcher->files();
    if (!files.isEmpty())
        m_watcher->removePaths(files);
    const QStringList folders = m_watcher->directories();
    if (!folders.isEmpty())
        m_watcher->removePaths(folders);
    delete m_watcher;
    // isWatcherActive() and the test at the top of this method both rely on the null pointer.
    m_watcher = nullptr;
}

void InputNode::setWatching(bool on)
{
    m_options.watching = on;
    if (!on)
        stopWatching();
    else if (isFile())
        startWatching(m_path);
}

// Unlike setWatching(), this leaves the option alone, so a watcher switched off can be brought
// back later.
void InputNode::setWatcherActive(bool on)
{
    if (!m_options.watching)
        return;
    if (!on)
        stopWatching();
    else if (isFile())
        startWatching(m_path);
}

void InputNode::onWatchedChanged()
{
    if (!m_importTimer) {
        m_importTimer = new QTimer();
        m_importTimer->setSingleShot(true);
        connect(m_importTimer, &QTimer::timeout, this, &InputNode::onDelayedImport);
    }
    // Starting a running timer restarts it, so a burst of writes gives one import: changes at 0, 2
    // and 4 seconds lead to a single one at 9 seconds.
    m_importTimer->start(5000);
}

void InputNode::onDelayedImport()
{
    GraphScene *s = graphScene();
    // While the scene is busy the import is put off by 2 seconds at a time, so the change is not
    // lost.
    if (s && s->isBusy()) {
        m_importTimer->start(2000);
        return;
    }
    emit sourceChanged(this);
}

bool InputNode::readsFile(const QString &path) const
{
    // The same test as the run's refusal to write over an input's file: a workbook input
    // reads the file before its sheet suffix.
    return isFile() && !this->path().isEmpty() && isSameFile(pathWithoutSheet(this->path()), path);
}

std::optional<QString> InputNode::copyAliasBase() const
{
    if (isFolder())
        return folderSpec().folder;
    if (isFile())
        return nativePath(false);
    return std::nullopt;
}
