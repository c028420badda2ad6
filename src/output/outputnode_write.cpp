// Output item: processing and the write of one file.

#include "output/outputnode.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/fileformat.h"
#include "data/parallelwork.h"
#include "data/paths.h"
#include "data/reasonkeepingfile.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "graph/writejournal.h"
#include "graph/writetarget.h"
#include "output/delimitedwriter.h"
#include "output/outputwriter.h"
#include "output/targetlock.h"
#include "output/textwriteframe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>

#include <chrono>

namespace
{

bool isOutputExtensionBlocked(const QString &path)
{
    if (Settings *store = settings())
        return OptionDefaults(*store).isOutputExtensionBlocked(path);
    return OptionDefaults::isExtensionListed(path, defaultBlockedOutputExtensions());
}

// The format an extension stands for when written; 11 when none (or no settings).
int outputFormatOfPath(const QString &path)
{
    if (Settings *store = settings())
        return OptionDefaults(*store).outputFileTypeForPath(nullptr, path, NoFileFormat, false);
    return defaultOutputExtensions().value(fileExtension(path), NoFileFormat);
}

int inputFormatOfPath(const QString &path)
{
    if (Settings *store = settings())
        return OptionDefaults(*store).inputFileTypeForPath(nullptr, path, NoFileFormat, false);
    return defaultInputExtensions().value(fileExtension(path), NoFileFormat);
}

// Whether the file's first bytes are U+FEFF in the encoding, as a byte order mark would be.
bool startsWithByteOrderMark(const QString &path, const QString &encoding)
{
    QTextCodec *codec = outputCodecForName(encoding);
    if (!codec)
        return false;
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QChar mark(0xFEFF);
    const QByteArray bytes = codec->fromUnicode(&mark, 1, &state);
    if (bytes.isEmpty() || state.invalidChars > 0)
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(bytes.size()) == bytes;
}

// A file that holds nothing, or only a byte order mark: a header still belongs at its top.
bool holdsNoData(const QString &path)
{
    QFile file(path);
    if (file.size() == 0)
        return true;
    if (file.size() > 4 || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    static const QByteArray marks[] = {QByteArray("\xEF\xBB\xBF", 3), QByteArray("\xFE\xFF", 2),
                                       QByteArray("\xFF\xFE", 2), QByteArray("\x00\x00\xFE\xFF", 4),
                                       QByteArray("\xFF\xFE\x00\x00", 4)};
    for (const QByteArray &mark : marks) {
        if (bytes == mark)
            return true;
    }
    return false;
}

// Thrown out of a writer's loop by the progress report once Stop was pressed; the write is
// rolled back like any other that did not complete.
struct WriteStopped {
};

// Undoes a text write that did not complete, however the write is left (a failure or an
// exception from the progress report): an appended file is cut back to its old size and a
// file created by the write is removed. Overwrite needs none: QSaveFile discards itself.
class WriteRollback
{
public:
    WriteRollback(QFile *file, bool created, qint64 oldSize)
        : m_file(file), m_created(created), m_oldSize(oldSize),
          m_sequential(file && file->isSequential())
    {
    }
    ~WriteRollback()
    {
        // A device (a pipe, /dev/full) cannot be cut back or removed.
        if (m_done || !m_file || m_sequential)
            return;
        m_file->close();
        if (m_created)
            m_file->remove();
        else
            m_file->resize(m_oldSize);
    }
    void release() { m_done = true; }

private:
    QFile *m_file;
    bool m_created;
    qint64 m_oldSize;
    bool m_sequential;
    bool m_done = false;
};

// Commits an atomic save on a worker thread while the item goes on reporting progress: the
// commit flushes the whole file to the disk first, which for a large file on a busy disk
// takes long enough to freeze the window and hold up a Stop.
bool commitReporting(ReasonKeepingFile<QSaveFile> &file, Node &node)
{
    bool committed = false;
    runInParallel(
        1, 1, [&](int) { committed = file.commitKeepingReason(); },
        [&node]() {
            node.onProcessed(0.99);
            return true;
        },
        std::chrono::milliseconds(20));
    return committed;
}

} // namespace

bool OutputNode::checkBlockedExtension(const QString &path)
{
    if (!isOutputExtensionBlocked(path))
        return false;
    addWarning(QStringLiteral("The extension for this file is blocked in "
                              "'Preferences>Output Extensions':\n%1")
                   .arg(path));
    return true;
}

bool OutputNode::checkWriteTarget(const QString &path)
{
    // New leaves an existing file as it is, so it cannot harm an input's file.
    return ::checkWriteTarget(this, QStringLiteral("Output"), path,
                              m_options.writeMode == WriteAppend ? WriteAction::Append
                                                                 : WriteAction::Overwrite,
                              m_options.writeMode != WriteNew);
}

void OutputNode::process(bool propagate, bool releaseUpstreamData)
{
    if (stopRequested || status() == StatusDone || !isReadyToProcess())
        return;
    beginProcessing();
    m_writtenFiles.clear();
    const QList<Node *> upstream = upstreamNodes(false);
    if (upstream.size() != 1) {
        addWarning(QStringLiteral("No transforms or inputs connected"));
        endProcessing(true);
    } else if (m_options.singleOrMulti == SingleFile && checkBlockedExtension(m_path)) {
        endProcessing(false);
    } else {
        m_dataset = *upstream.first()->dataset();
        resolvePendingOptions();
        reconnectColumns();
        bool ok = true;
        if (m_options.writeMode == WriteDisabled) {
            addWarning(QStringLiteral("Write mode='%1'").arg(writeModeName(WriteDisabled)));
        } else if (m_dataset.hasNoColumns()) {
            // An input that read nothing (an empty folder, a file without columns) has no
            // table to write: the file of the last run stays as it was.
            addWarning(QStringLiteral("No columns to write: '%1' left as it was")
                           .arg(QDir::toNativeSeparators(m_path)));
            ok = false;
        } else if (!emptyInputAbove().isEmpty()) {
            // Columns a transform added below such an input hold no data read: writing them
            // would replace the last run's file with a table of nothing.
            addWarning(QStringLiteral("%1 read nothing: '%2' left as it was")
                           .arg(emptyInputAbove(), QDir::toNativeSeparators(m_path)));
            ok = false;
        } else {
            ok = writeOutput();
            // Rows that were meant to go to a file and went nowhere are not "Up to date".
            if (ok && m_writtenFiles.isEmpty() && m_dataset.hasRows()) {
                addWarning(QStringLiteral("No file written"));
                ok = false;
            }
        }
        stampColumnRefs();
        if (m_options.writeHeader)
            warnDuplicateHeaders();
        endProcessing(ok);
        m_dataset.releaseStringPool();
    }
    if (releaseUpstreamData)
        Node::releaseUpstreamData();
    if (propagate)
        passOnProcessing(releaseUpstreamData);
}

bool OutputNode::writeOutput()
{
    struct HoldExcelFormats {
        HeldExcelFormats &held;
        ~HoldExcelFormats() { held = HeldExcelFormats(); }
    } hold{m_heldExcelFormats};
    m_heldExcelFormats = HeldExcelFormats();
    m_heldExcelFormats.holding = true;
    if (!isExcel() && m_options.lineEndings == LineEndingAutomatic) {
        addInfo({QStringLiteral("Line endings=Automatic sets line endings as %1, set 'Line "
                                "endings' option to change")
                     .arg(lineEndingName(LineEndingWindows))});
    }
    if (m_options.singleOrMulti == MultipleFiles)
        return writeMultipleFiles();
    QMap<int, ExcelFormat> excelFormats;
    QMap<int, QString> dateFormats;
    QMap<int, JsonType> jsonTypes;
    if (isExcel())
        excelFormatsForWrite(excelFormats, dateFormats);
    else if (m_fileType == FormatJson)
        jsonTypes = jsonTypesForWrite();
    return writeFile(m_path, m_sheet, m_dataset, excelFormats, dateFormats, jsonTypes);
}

bool OutputNode::writeFile(const QString &path, const QString &sheet, const Dataset &dataset,
                           const QMap<int, ExcelFormat> &excelFormats,
                           const QMap<int, QString> &dateFormats,
                           const QMap<int, JsonType> &jsonTypes)
{
    QString expandedPath = path;
    QString expandedSheet = sheet;
    expandPathVariables(expandedPath, expandedSheet);
    m_lastWrittenPath = expandedPath;
    m_lastWrittenSheet = expandedSheet;

    // Variables can bring in an extension ("report.{in.ext}"): the blocked list is checked
    // on the name that is really written.
    if (checkBlockedExtension(expandedPath) || !checkWriteTarget(expandedPath))
        return false;

    const bool ok =
        isExcel() ? writeExcelFile(expandedPath, expandedSheet, dataset, excelFormats, dateFormats)
                  : writeTextFile(expandedPath, dataset, jsonTypes);
    if (ok) {
        m_writtenFiles.insert(QDir::toNativeSeparators(expandedPath));
        const int pathFormat = outputFormatOfPath(expandedPath);
        if (pathFormat != NoFileFormat && pathFormat != m_fileType) {
            addWarning(
                QStringLiteral("'%1' extension is '%2' but file type is %3")
                    .arg(expandedPath, ::fileExtension(expandedPath), fileFormatName(m_fileType)));
        }
    }
    return ok;
}

bool OutputNode::writeTextFile(const QString &path, const Dataset &dataset,
                               const QMap<int, JsonType> &jsonTypes)
{
    if (m_options.writeMode == WriteDisabled)
        return false;
    if (path.trimmed().isEmpty()) {
        addWarning(QStringLiteral("No output file name set"));
        return false;
    }
    const OutputWriter *writer = outputWriterFor(m_fileType);
    if (!writer) {
        addWarning(writerNotSupportedMessage(m_fileType));
        return false;
    }
    // Refused before the file is touched, so an existing file keeps its contents.
    if (!outputCodecForName(m_encoding)) {
        addWarning(unknownEncodingMessage(m_encoding));
        return false;
    }

    bool existed = QFileInfo::exists(path);
    const QString shownPath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Another run appending to the same file waits until this one is done, so that their
    // rows do not interleave; what the file holds is looked at once the lock is held.
    TargetLock lock;
    if (m_options.writeMode == WriteAppend && isRegularFileOrNew(path)) {
        bool created = false;
        QString lockError;
        if (!lock.lock(path, true, &created, &lockError)) {
            addWarning(QStringLiteral("Unable to append to '%1': %2").arg(shownPath, lockError));
            return false;
        }
        existed = !created;
    }
    const bool byteOrderMark = writesByteOrderMark(path);
    const bool header = writesHeaderNow(path, QString());

    ReasonKeepingFile<QSaveFile> saveFile(path);
    ReasonKeepingFile<QFile> plainFile(path);
    QFileDevice *device = nullptr;
    qint64 oldSize = 0;
    switch (m_options.writeMode) {
    case WriteAppend:
        oldSize = existed ? QFileInfo(path).size() : 0;
        if (!plainFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            if (!existed)
                QFile::remove(path); // made empty by the lock
            addWarning(QStringLiteral("Unable to append to '%1': %2")
                           .arg(shownPath, plainFile.errorString()));
            return false;
        }
        device = &plainFile;
        break;
    case WriteNew:
        if (existed) {
            addWarning(QStringLiteral("Write mode='%1' and '%2' already exists")
                           .arg(writeModeName(WriteNew), shownPath));
            return true;
        }
        if (!plainFile.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            addWarning(
                QStringLiteral("Unable to create '%1': %2").arg(path, plainFile.errorString()));
            return false;
        }
        device = &plainFile;
        break;
    default:
        if (!saveFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            addWarning(
                QStringLiteral("Unable to write '%1': %2").arg(shownPath, saveFile.errorString()));
            return false;
        }
        device = &saveFile;
        break;
    }
    WriteRollback rollback(device == &plainFile ? &plainFile : nullptr, !existed, oldSize);
    // The temporary file of the atomic save goes even when a second stop signal ends the
    // program at once.
    const DisposableTemporaryFile disposable(device == &saveFile ? saveFile.handle() : -1);

    QTextStream stream(device);
    QString message;
    QString error;
    TextWriteOptions options;
    options.byteOrderMark = byteOrderMark;
    options.encoding = m_encoding;
    options.delimiter = m_delimiter;
    options.customDelimiter = m_customDelimiter;
    options.quoting = m_options.delimited.quote;
    options.lineEnding = m_options.lineEndings == LineEndingAutomatic ? int(LineEndingWindows)
                                                                      : m_options.lineEndings;
    options.writeHeader = header;
    options.jsonTypes = jsonTypes;
    options.indentWidth = 2;
    options.comment = fileComment(true);
    options.title = m_path;
    int jsonIssueCount = 0;
    QStringList jsonIssues;
    options.issueCount = &jsonIssueCount;
    options.issues = &jsonIssues;
    options.itemOptions = &m_options;
    // A stop (the Stop action, Ctrl+C, the memory limit) ends the write at its next progress
    // report; the rollback then leaves the file as it was.
    const auto progress = [this](qint64 done, qint64 total) {
        reportProgress(done, total, 1000, 0.0, 1.0);
        if (pollStopSignal())
            throw WriteStopped();
    };
    bool ok = false;
    try {
        ok = writer->write(stream, dataset, options, progress, &message, &error);
    } catch (const WriteStopped &) {
        addWarning(QStringLiteral("Stopped: '%1' left as it was").arg(shownPath));
        return false;
    }
    if (ok && device->error() != QFileDevice::NoError)
        ok = false;
    if (ok && device == &saveFile) {
        // A run stopped later puts the previous contents back.
        if (existed)
            WriteJournal::recordReplaced(path);
        ok = commitReporting(saveFile, *this);
    } else if (ok) {
        ok = plainFile.flush();
        plainFile.close();
        ok = ok && plainFile.error() == QFileDevice::NoError;
    }
    if (!ok) {
        // The system's reason ("No space left on device") tells more than the writer's own
        // "Write error"; the writer's text stays for failures of its own (an encoding).
        const QString reason =
            device == &saveFile ? saveFile.writeFailure() : plainFile.writeFailure();
        if (!reason.isEmpty())
            error = reason;
        else if (device->error() != QFileDevice::NoError || error.isEmpty())
            error = device->errorString();
        if (m_options.writeMode == WriteAppend)
            addWarning(QStringLiteral("Unable to append to '%1': %2").arg(shownPath, error));
        else
            addWarning(QStringLiteral("Unable to write '%1': %2").arg(shownPath, error));
        return false;
    }
    rollback.release();
    if (!existed)
        WriteJournal::recordCreated(path);
    else if (m_options.writeMode == WriteAppend)
        WriteJournal::recordAppended(path, oldSize);

    // A file that starts with U+FEFF and no mark of its own (a first column name or cell that
    // begins with one) reads back without it: every reader takes it for the mark.
    if (!byteOrderMark && (m_options.writeMode != WriteAppend || oldSize == 0) &&
        startsWithByteOrderMark(path, m_encoding)) {
        addWarning(QStringLiteral("'%1' starts with U+FEFF, which readers take for a byte order "
                                  "mark and leave out: the first text reads back without it "
                                  "(tick 'Byte Order Mark' to keep it)")
                       .arg(shownPath));
    }
    if (m_fileType == FormatJson)
        addJsonWriteMessages(dataset, jsonTypes, jsonIssueCount, jsonIssues);
    if (m_fileType == FormatXml) {
        for (const QString &name : dataset.columnNames())
            checkXmlTagName(name);
    }
    // A writer's warnings come one per line.
    for (const QString &line : message.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        addWarning(line);
    if (!existed)
        addInfo({QStringLiteral("Created file '%1'").arg(shownPath)});
    else if (m_options.writeMode == WriteAppend)
        addInfo({QStringLiteral("Appended file '%1'").arg(shownPath)});
    else
        addInfo({QStringLiteral("Overwrote file '%1'").arg(shownPath)});
    return true;
}

void OutputNode::addJsonWriteMessages(const Dataset &dataset, const QMap<int, JsonType> &types,
                                      int issueCount, const QStringList &issues)
{
    if (!issues.isEmpty()) {
        for (const QString &issue : issues)
            addWarning(issue);
        if (issueCount > issues.size()) {
            const int others = issueCount - issues.size();
            addWarning(QStringLiteral("+ %1 other JSON type %2")
                           .arg(others)
                           .arg(others == 1 ? QStringLiteral("issue") : QStringLiteral("issues")));
        }
        addWarning(QString());
    }
    if (m_options.json.typesMode != JsonTypesAutomatic)
        return;
    QStringList lines{QStringLiteral("Value types=Automatic sets JSON column types as:")};
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        lines.append(QStringLiteral("%1: %2").arg(dataset.columnName(ColumnIndex(it.key())),
                                                  jsonTypeName(it.value())));
    }
    lines.append(QStringLiteral("Set 'Value types' option to change"));
    addInfo(lines);
}

QMap<int, JsonType> OutputNode::jsonTypesForWrite() const
{
    QMap<int, JsonType> types;
    const Node *up = singleUpstreamNode();
    if (!up)
        return types;
    const Dataset &data = *up->dataset();
    for (int c = 0; c < data.columnCount(); ++c) {
        JsonType type = jsonTypeForColumn(ColumnIndex(c));
        if (type == JsonAutomatic) {
            if (data.isJsonNumberColumn(ColumnIndex(c)))
                type = JsonNumber;
            else if (data.isBooleanColumn(ColumnIndex(c)))
                type = JsonBoolean;
            else
                type = JsonString;
        }
        types.insert(c, type);
    }
    return types;
}

bool OutputNode::writesByteOrderMark(const QString &path) const
{
    if (!m_options.byteOrderMark || !m_encoding.contains(QLatin1String("utf"), Qt::CaseInsensitive))
        return false;
    if (m_options.writeMode != WriteAppend)
        return true;
    const QFileInfo info(path);
    return !info.exists() || info.size() == 0;
}

bool OutputNode::writesHeaderNow(const QString &path, const QString &sheet) const
{
    if (!m_options.writeHeader)
        return false;
    if (m_options.writeMode != WriteAppend || !m_options.writeHeaderOnlyIfEmpty)
        return true;
    const QFileInfo info(path);
    if (!info.exists() || info.size() == 0)
        return true;
    if (sheet.isEmpty())
        return holdsNoData(path);
    if (!isExcelFormat(inputFormatOfPath(path)))
        return false;
    return !excelSheetHasColumns(path, sheet);
}

WriteTargetKind writeTargetKindOf(const OutputNode &output)
{
    WriteTargetKind kind;
    kind.format = output.fileType();
    kind.writeMode = output.writeMode();
    kind.overwriteScope = output.options().excel.overwriteSheet;
    return kind;
}

WriteTargetKind newOutputTargetKind(int format)
{
    const OutputOptions defaults;
    WriteTargetKind kind;
    kind.format = format;
    kind.writeMode = defaults.writeMode;
    kind.overwriteScope = defaults.excel.overwriteSheet;
    return kind;
}
