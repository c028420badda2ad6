// Reading an input item: the processing step, file opening and decoding, the hand-over to
// the reader of the format, the header guess and the messages about what was read.

#include "input/inputnode.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/numbertext.h"
#include "data/paths.h"
#include "graph/runstate.h"
#include "input/inputreader.h"
#include "input/textblocks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <new>

namespace
{

const QString automaticEncodingName = QStringLiteral("Automatic");

// UTF-16 without a byte order mark, told by where the NUL bytes of the first characters
// fall: text of mostly Latin letters has a zero high byte in most characters, and NUL
// characters have no place in text. Null when the bytes show no such pattern.
QTextCodec *utf16WithoutMark(const QByteArray &head)
{
    const int pairs = head.size() / 2;
    if (pairs == 0)
        return nullptr;
    int evenZeros = 0;
    int oddZeros = 0;
    for (int i = 0; i < pairs; ++i) {
        evenZeros += head.at(2 * i) == 0;
        oddZeros += head.at(2 * i + 1) == 0;
    }
    if (evenZeros == 0 && oddZeros * 4 >= pairs)
        return QTextCodec::codecForName("UTF-16LE");
    if (oddZeros == 0 && evenZeros * 4 >= pairs)
        return QTextCodec::codecForName("UTF-16BE");
    return nullptr;
}

} // namespace

QString InputNode::absoluteNativePath(const QString &path) const
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

void InputNode::process(bool propagate, bool releaseUpstreamData)
{
    if (stopRequested)
        return;
    if (m_status != StatusDone) {
        beginProcessing();
        m_invalidByteFiles.clear();
        if (isFolder())
            readFolder();
        else
            readFileOrClipboard();
        for (const InvalidBytesFile &file : qAsConst(m_invalidByteFiles))
            warnInvalidBytes(m_dataset, file);
        m_invalidByteFiles.clear();
        stampColumnRefsFollowingNames();
        if (m_dataset.hasColumns() && m_options.ignoreEmptyColumns) {
            const int removed = m_dataset.removeEmptyColumns();
            if (removed > 0)
                addInfo({QStringLiteral("%1 empty column(s) ignored").arg(removed)});
        }
        if (m_options.header == 1)
            warnDuplicateHeaders();
        const bool ok = m_status == StatusDone;
        endProcessing(ok);
        m_dataset.releaseStringPool();
    }
    if (propagate && m_status != StatusError)
        passOnProcessing(releaseUpstreamData);
}

void InputNode::readFileOrClipboard()
{
    bool ok = true;
    if (isFile() && !m_path.isEmpty()) {
        const QString file = m_path;
        if (!QFileInfo::exists(file)) {
            addWarning(QStringLiteral("File '%1' not found").arg(absoluteNativePath(file)));
            ok = false;
        } else if (!QFileInfo(file).isDir() && !isRegularFileOrNew(file)) {
            // A named pipe would block the open until a writer comes, a device may never end.
            addWarning(QStringLiteral("'%1' is not a regular file").arg(absoluteNativePath(file)));
            ok = false;
        } else if (settings() && optionDefaults().isInputExtensionBlocked(file)) {
            addWarning(QStringLiteral("The extension for this file is blocked in "
                                      "'Preferences>Input Extensions':\n%1")
                           .arg(m_path));
            ok = false;
        } else if (isExcel()) {
            ok = readExcel(file, m_sheet, m_dataset, 0.0, 1.0);
        } else {
            ok = readFile(file, m_dataset, 0.0, 1.0);
        }
        if (ok) {
            if (!m_options.watching)
                stopWatching();
            else
                startWatching(m_path);
        }
        if (settings()) {
            const QString extension = ::fileExtension(pathWithoutSheet(m_path));
            const int mapped =
                optionDefaults().inputFileExtensions().value(extension, NoFileFormat);
            if (mapped != NoFileFormat && mapped != m_fileType) {
                addWarning(QStringLiteral("File extension '%1' may not match data type: %2")
                               .arg(m_path, fileFormatName(m_fileType)));
            }
        }
    } else if (isClipboard() && !m_options.clipboardText.isEmpty()) {
        ok = readText();
    }
    if (!ok)
        m_dataset.clear();

    // A pending guess is resolved only by a read that gave rows: a failed or empty read
    // says nothing about the first line, which would otherwise be read as data from then on.
    // Readers that name their columns themselves (JSON, XML, vCard) leave no guess to make.
    if (m_options.header == 2 && ok && m_dataset.hasHeader())
        m_options.header = 1;
    if (m_options.header == 2 && ok && m_dataset.hasRows())
        m_options.header = firstRowIsHeader() ? 1 : 0;
    m_dataset.setHasHeader(m_options.header == 1);
    if (m_options.header != 1 && m_options.schema.inUse)
        addWarning(QStringLiteral("Using a schema, but 'has header' not checked"));
    m_inputColumnNames = m_dataset.columnNames();
    if (ok && !applySchema(m_dataset))
        ok = false;
    if (ok)
        addMetaInfo(isFile() ? m_path : QString(), isFile() ? m_sheet : QString(), m_dataset);
    m_status = ok ? StatusDone : StatusError;
}

bool InputNode::readText()
{
    const InputReader *reader = inputReaderFor(m_fileType, true);
    if (!reader) {
        addWarning(readerNotSupportedMessage(m_fileType));
        return false;
    }
    const QString clipboardText = m_options.clipboardText;
    TextBlocks text(clipboardText);
    return readWith(*reader, m_dataset, text, QStringLiteral("Clipboard"), clipboardText.size(),
                    0.0, 1.0);
}

bool InputNode::firstRowIsHeader() const
{
    if (m_options.header == 1)
        return true;
    if (m_dataset.rowCount() < 2)
        return false;
    const QStringList formats = settings() ? optionDefaults().dateFormatList() : QStringList();
    const QStringList &first = m_dataset.row(RowIndex(0));
    for (const QString &cell : first) {
        if (cell.trimmed().isEmpty())
            continue;
        bool number = false;
        textToDouble(cell, false, true, &number);
        if (number)
            return false;
        if (!formats.isEmpty() && textToDateAnyFormat(cell, formats).isValid())
            return false;
    }
    return true;
}

bool InputNode::readFile(const QString &path, Dataset &dataset, double from, double to)
{
    QFile file(path);
    const QString shownPath = absoluteNativePath(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        addWarning(QStringLiteral("Unable to read '%1'").arg(shownPath));
        return false;
    }
    addInfo({QStringLiteral("Read file '%1'").arg(shownPath)});
    if (file.size() == 0) {
        addWarning(QStringLiteral("File '%1' is empty").arg(shownPath));
        return false;
    }

    // The first bytes decide the decoding: a byte order mark, else the NUL pattern of
    // UTF-16, else UTF-8 (decoded by the reader's own fast path: a null codec).
    const bool automatic = m_encoding == automaticEncodingName || m_fileType == FormatJson;
    QTextCodec *codec = nullptr;
    QString codecName = QStringLiteral("UTF-8");
    if (automatic) {
        const QByteArray head = file.peek(4096);
        QTextCodec *detected = QTextCodec::codecForUtfText(head, nullptr);
        if (!detected)
            detected = utf16WithoutMark(head);
        if (detected && detected->mibEnum() != 106) {
            codec = detected;
            codecName = QString::fromLatin1(codec->name());
        }
    } else {
        codec = QTextCodec::codecForName(m_encoding.toLatin1());
        if (!codec) {
            addWarning(QStringLiteral("Unknown encoding '%1', unable to read '%2'")
                           .arg(m_encoding, shownPath));
            return false;
        }
        codecName = QString::fromLatin1(codec->name());
        // UTF-8 named goes the same fast way as UTF-8 guessed.
        if (codec->mibEnum() == 106)
            codec = nullptr;
    }
    if (automatic && m_encoding == automaticEncodingName && hasEncoding()) {
        addInfo({QStringLiteral("Encoding=Automatic guesses '%1', set 'Encoding' option to "
                                "change")
                     .arg(codecName)});
    }

    const InputReader *reader = inputReaderFor(m_fileType, false);
    if (!reader) {
        addWarning(readerNotSupportedMessage(m_fileType));
        return false;
    }
    qint64 expected = file.size();
    if (codecName.contains(QLatin1String("-16")))
        expected /= 2;
    else if (codecName.contains(QLatin1String("-32")))
        expected /= 4;
    // Binary data has no place in a text reader: one NUL character anywhere refuses the
    // file, checked as the text is decoded.
    TextBlocks text(&file, codec);
    text.setRefuseNul(true);
    text.setUnfoldLines(reader->unfoldsLines());
    const bool ok = readWith(*reader, dataset, text, shownPath, expected, from, to);
    if (text.foundNul()) {
        addWarning(QStringLiteral("'%1' is not a text file").arg(shownPath));
        return false;
    }
    if (text.hasError()) {
        addWarning(QStringLiteral("Unable to read '%1': %2").arg(shownPath, text.errorString()));
        return false;
    }
    // The open file is read to its end even after it was deleted or replaced, but what was
    // read no longer matches what the path names: the run must not pass it on as current.
    if (ok && !isStillAt(file, path)) {
        addWarning(QStringLiteral("'%1' was deleted or replaced while it was read").arg(shownPath));
        return false;
    }
    if (ok && text.hadInvalidBytes())
        m_invalidByteFiles.append({shownPath, codecName, 0, -1});
    return ok;
}

void InputNode::warnInvalidBytes(const Dataset &dataset, const InvalidBytesFile &file)
{
    // The cells are kept as read, with U+FFFD where the bytes were; the warning says where.
    const int maxListed = 5;
    QStringList places;
    qint64 cells = 0;
    const int first = qBound(0, file.firstRow, dataset.rowCount());
    const int end =
        file.rows < 0 ? dataset.rowCount() : qMin(dataset.rowCount(), first + file.rows);
    const int columns = dataset.columnCount();
    for (int r = first; r < end; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (!dataset.cell(RowIndex(r), ColumnIndex(c)).contains(QChar(0xFFFD)))
                continue;
            if (++cells <= maxListed) {
                places << QStringLiteral("row %1, column '%2'")
                              .arg(r + 1)
                              .arg(dataset.columnName(ColumnIndex(c)));
            }
        }
    }
    QString text = QStringLiteral("'%1' holds bytes that are not valid %2, read as the "
                                  "replacement character")
                       .arg(file.shownPath, file.codecName);
    if (!places.isEmpty())
        text += QStringLiteral(" in %1").arg(places.join(QStringLiteral("; ")));
    if (cells > maxListed)
        text += QStringLiteral(" and %1 other cell(s)").arg(cells - maxListed);
    addWarning(text);
}

bool InputNode::readWith(const InputReader &reader, Dataset &dataset, TextBlocks &text,
                         const QString &name, qint64 expectedChars, double from, double to)
{
    InputReadContext context;
    context.dataset = &dataset;
    context.options = &m_options;
    context.delimiter = m_delimiter;
    context.customDelimiter = m_customDelimiter;
    context.name = name;
    context.expectedChars = expectedChars;
    context.progress = [this, expectedChars, from, to](qint64 done) {
        reportProgress(qMin(done, expectedChars), expectedChars, 1, from, to);
        return !stopRequested;
    };
    context.warning = [this](const QString &line) { addWarning(line); };
    context.info = [this](const QStringList &lines) { addInfo(lines); };
    context.fixedWidths = &m_options.fixedWidths;
    context.fixedWidthLines = &m_fixedWidthLines;
    return reader.read(text, context);
}

QList<int> InputNode::columnBoundaries(const QStringList &lines, int width)
{
    QList<int> starts;
    bool previousBlank = true;
    for (int pos = 0; pos < width; ++pos) {
        bool blank = true;
        for (const QString &line : lines) {
            if (pos < line.size() && line.at(pos) != QLatin1Char(' ') &&
                line.at(pos) != QLatin1Char('\t')) {
                blank = false;
                break;
            }
        }
        if (!blank && previousBlank)
            starts << pos;
        previousBlank = blank;
    }
    if (!starts.isEmpty())
        starts[0] = 0;
    return starts;
}

QList<QStringList> InputNode::groupLines(const QStringList &lines, int n)
{
    n = qMax(1, n);
    QList<QStringList> groups;
    for (int i = 0; i < lines.size(); i += n) {
        const QStringList group = lines.mid(i, n);
        if (group.size() < n && !groups.isEmpty())
            break;
        groups << group;
    }
    return groups;
}
