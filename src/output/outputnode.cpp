#include "output/outputnode.h"

#include "app/colors.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/documentkeys.h"
#include "data/documentvalues.h"
#include "data/fileformat.h"
#include "data/paths.h"
#include "data/textutils.h"
#include "graph/graphscene.h"
#include "transform/optioncheck.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace
{

QString outputYesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

QColor outputRoleColor(const Node *node, int role, bool active)
{
    if (GraphScene *s = node->graphScene())
        return s->themeColor(role, active);
    const QColor c = applicationColors()->color(role);
    return active ? c : lightenColor(c);
}

// Hash keys in a fixed order, so that equal hashes give equal state values.
QList<ColumnRef> sortedOutputRefs(QList<ColumnRef> refs)
{
    std::sort(refs.begin(), refs.end(), [](const ColumnRef &a, const ColumnRef &b) {
        return a.itemId() != b.itemId() ? a.itemId() < b.itemId() : a.serial() < b.serial();
    });
    return refs;
}

// The files column's option: a single column, no column by default, and no warning of its
// own when none is chosen (the item says so when it writes).
Parameter filesColumnParameter()
{
    Parameter option(ParameterType::SingleColumn, QStringLiteral("multi_file_column"),
                     QStringLiteral("Files column"), nullptr);
    option.setWarnWhenNoneSelected(false);
    return option;
}

} // namespace

OutputNode::OutputNode(int fileType, const QString &path, const QString &sheet,
                       const QString &alias)
    : IONode(MediumFile, -1, fileType, QString(), alias, path, sheet, defaultDelimiterForPath(path),
             QLatin1Char('*'), QStringLiteral("UTF-8")),
      m_filesColumnOption(filesColumnParameter())
{
    m_options.byteOrderMark = fileFormatByteOrderMarkByDefault(fileType);
    m_options.delimited.quote = defaultOutputQuotingForPath(path);
}

OutputNode::OutputNode(int id, int fileType, const QString &comment, const QString &path,
                       const QString &sheet, int delimiter, QChar customDelimiter,
                       const QString &encoding, const QString &alias, const OutputOptions &options,
                       const OutputColumnTexts &columnTexts)
    : IONode(MediumFile, id, fileType, comment, alias, path, sheet, delimiter, customDelimiter,
             encoding),
      m_options(options), m_filesColumnOption(filesColumnParameter()),
      m_pendingOptions(!columnTexts.excelFormats.isEmpty() || !columnTexts.jsonTypes.isEmpty()),
      m_pendingTexts(columnTexts)
{
    m_pendingTexts.filesColumn.clear();
    m_filesColumnOption.setValue(m_options.filesColumn.toVariant());
    if (!columnTexts.filesColumn.isEmpty())
        m_filesColumnOption.setPendingText(columnTexts.filesColumn, DocumentKeys::CurrentVersion);
}

OutputNode::~OutputNode() = default;

void OutputNode::applySettingsDefaults()
{
    Settings *store = settings();
    if (!store)
        return;
    const OptionDefaults defaults(*store);
    const QString extension = fileExtension();
    auto stored = [&](const char *key, QVariant &value) {
        const QString option = QLatin1String(key);
        if (!defaults.hasOutputDefault(m_medium, m_fileType, extension, option))
            return false;
        value = defaults.outputDefault(m_medium, m_fileType, extension, option);
        return true;
    };
    QVariant v;
    if (stored("delimiter", v))
        m_delimiter = toDelimiter(v.toInt());
    if (stored("custom_delimiter", v)) {
        const QString text = v.toString();
        if (!text.isEmpty())
            m_customDelimiter = text.at(0);
    }
    if (stored("encoding", v))
        m_encoding = v.toString();
    if (stored("quoting", v))
        m_options.delimited.quote = toOutputQuoting(v.toInt());
    if (stored("file_comment", v))
        m_options.fileComment = v.toString();
    if (stored("line_endings", v))
        m_options.lineEndings = toLineEnding(v.toInt());
    if (stored("bom", v))
        m_options.byteOrderMark = v.toBool();
    if (stored("escape_html", v))
        m_options.html.escape = v.toBool();
    if (stored("remove_empty", v))
        m_options.removeEmpty = v.toBool();
    if (stored("write_header", v))
        m_options.writeHeader = v.toBool();
    if (stored("xml_above_root", v))
        m_options.xml.aboveRoot = v.toString();
    if (stored("xml_root_name", v))
        m_options.xml.rootName = v.toString();
    if (stored("xml_below_root", v))
        m_options.xml.belowRoot = v.toString();
    if (stored("xml_row_name", v))
        m_options.xml.rowName = v.toString();
}

Node *OutputNode::clone()
{
    // Every copy of an item (an undo or redo state, a paste, a duplicated branch, a batch
    // run's) holds the options that name columns as their document text, as a load leaves
    // them: its upstream copy has no columns until it runs, and a save before then would
    // write them as none. The sources are still this item's here, so the texts are the ones
    // this item writes.
    auto *copy = new OutputNode(m_id, m_fileType, m_comment, QDir::toNativeSeparators(m_path),
                                m_sheet, m_delimiter, m_customDelimiter, m_encoding, m_alias,
                                m_options, m_pendingTexts);
    copy->m_pendingOptions = m_pendingOptions;
    // The files column holds its text as a transform's copy holds its options.
    copy->m_filesColumnOption = filesColumnOption();
    copy->m_filesColumnOption.holdDocumentText();
    const Node *up = singleUpstreamNode();
    const bool namesColumns =
        !m_options.excel.formatByColumn.isEmpty() || !m_options.json.typeByColumn.isEmpty() ||
        !m_keptTexts.excelFormats.isEmpty() || !m_keptTexts.jsonTypes.isEmpty();
    if (!m_pendingOptions && namesColumns && up && !up->dataset()->hasNoColumns()) {
        const OutputColumnTexts texts = columnOptionTexts();
        copy->m_pendingOptions = true;
        copy->m_pendingTexts.excelFormats = texts.excelFormats;
        copy->m_pendingTexts.jsonTypes = texts.jsonTypes;
    }
    copy->m_lastWrittenPath = QDir::toNativeSeparators(m_lastWrittenPath);
    copy->m_lastWrittenSheet = m_lastWrittenSheet;
    copy->setPreview(isPreview());
    copy->setPos(pos());
    return copy;
}

// --- Texts ---------------------------------------------------------------------------------

QString OutputNode::label() const
{
    if (isPreview())
        return QStringLiteral("Output.csv");
    if (m_options.singleOrMulti == MultipleFiles)
        return QStringLiteral("Multiple files");
    const QString fileName = QFileInfo(QDir::fromNativeSeparators(m_path)).fileName();
    if (isExcel() && !m_sheet.isEmpty())
        return QStringLiteral("%1[%2]").arg(fileName, m_sheet);
    return fileName.isEmpty() ? QStringLiteral("<no file name>") : fileName;
}

QString OutputNode::locationText() const
{
    if (m_options.singleOrMulti == MultipleFiles)
        return QStringLiteral("%1: %2 file(s) written")
            .arg(QStringLiteral("Multiple files"))
            .arg(m_writtenFiles.size());
    if (m_lastWrittenPath.isEmpty())
        return m_path;
    return writtenFilePath(true);
}

QList<PropertyRow> OutputNode::typeRows(bool brief, bool withProperties)
{
    QList<PropertyRow> rows;
    const bool multi = m_options.singleOrMulti == MultipleFiles;
    if (brief) {
        rows << propertyRow(QStringLiteral("File type"), fileFormatName(m_fileType));
        if (multi)
            rows << propertyRow(QStringLiteral("Files"), QStringLiteral("From dataset column"));
        else
            rows << propertyRow(QStringLiteral("File"), QDir::toNativeSeparators(m_path));
    } else {
        rows << propertyRow(QStringLiteral("Connections in"),
                            QString::number(connections(ConnectionIncoming).size()));
        if (multi)
            rows << propertyRow(QStringLiteral("Files"), QStringLiteral("From dataset column"));
        else
            rows << fileRows(QDir::toNativeSeparators(m_lastWrittenPath), false, true);
        rows << propertyRow(QStringLiteral("File type"), fileFormatName(m_fileType));
        // The properties end with the alias themselves: it is listed once.
        if (!withProperties)
            rows << propertyRow(QStringLiteral("Alias"), m_alias);
    }
    if (withProperties)
        rows << propertyRows(brief);
    return rows;
}

QList<PropertyRow> OutputNode::propertyRows(bool)
{
    const OutputOptions &o = m_options;
    QList<PropertyRow> rows;
    if (isDelimited()) {
        rows << propertyRow(QStringLiteral("Delimiter"), delimiterName(m_delimiter));
        rows << propertyRow(QStringLiteral("Quoting"), outputQuotingName(o.delimited.quote));
    }
    if (!isExcel())
        rows << propertyRow(QStringLiteral("Line endings"), lineEndingName(o.lineEndings));
    if (hasTextEncoding()) {
        rows << propertyRow(QStringLiteral("Encoding"), m_encoding);
        if (m_encoding.contains(QLatin1String("utf"), Qt::CaseInsensitive))
            rows << propertyRow(QStringLiteral("Byte Order Mark"), outputYesNo(o.byteOrderMark));
    }
    if (isJsonOrXml())
        rows << propertyRow(QStringLiteral("Remove empty"), outputYesNo(o.removeEmpty));
    if (m_fileType == FormatXml) {
        rows << propertyRow(QStringLiteral("Above root"), o.xml.aboveRoot);
        rows << propertyRow(QStringLiteral("Root name"), o.xml.rootName);
        rows << propertyRow(QStringLiteral("Below root"), o.xml.belowRoot);
        rows << propertyRow(QStringLiteral("Row name"), o.xml.rowName);
    }
    if (m_fileType == FormatHtml)
        rows << propertyRow(QStringLiteral("Escape special"), outputYesNo(o.html.escape));
    if (isExcel())
        rows << propertyRow(QStringLiteral("Formatting"),
                            excelFormatsModeName(o.excel.formatsMode));
    if (m_fileType == FormatJson)
        rows << propertyRow(QStringLiteral("Types"), jsonTypesModeName(o.json.typesMode));
    QString mode = writeModeName(o.writeMode);
    if (isExcel() && o.writeMode == WriteOverwrite)
        mode += o.excel.overwriteSheet == 0 ? QStringLiteral("/File") : QStringLiteral("/Sheet");
    rows << propertyRow(QStringLiteral("Write mode"), mode);
    if (fileTypeHasHeader()) {
        QString header = outputYesNo(o.writeHeader);
        if (o.writeMode == WriteAppend && o.writeHeaderOnlyIfEmpty)
            header += QStringLiteral(" (if empty)");
        rows << propertyRow(QStringLiteral("Write header"), header);
    }
    rows << propertyRow(QStringLiteral("Alias"), m_alias);
    return rows;
}

QString OutputNode::statusText() const
{
    if (status() == StatusError)
        return QStringLiteral("Error writing");
    if (m_options.writeMode == WriteDisabled)
        return QStringLiteral("Disabled");
    if (m_options.singleOrMulti == MultipleFiles && m_options.filesColumn.isNull())
        return QStringLiteral("Not written");
    return QStringLiteral("Written");
}

QVariantList OutputNode::stateValues() const
{
    const OutputOptions &o = m_options;
    QVariantList values = IONode::stateValues();
    values << o.singleOrMulti << o.filesColumn.toVariant() << o.confirmMultiFile
           << o.excel.formatsMode;
    for (const ColumnRef &ref : sortedOutputRefs(o.excel.formatByColumn.keys()))
        values << QString::number(int(o.excel.formatByColumn.value(ref)));
    values << o.json.typesMode;
    for (const ColumnRef &ref : sortedOutputRefs(o.json.typeByColumn.keys()))
        values << QString::number(int(o.json.typeByColumn.value(ref)));
    values << o.byteOrderMark << o.writeMode << o.excel.overwriteSheet << o.xml.aboveRoot
           << o.xml.rootName << o.xml.belowRoot << o.xml.rowName << o.html.escape << o.removeEmpty
           << o.delimited.quote << o.lineEndings << o.writeHeader << o.writeHeaderOnlyIfEmpty
           << o.fileComment << o.excel.useStyleTemplate << o.excel.styleTemplatePath;
    return values;
}

QString OutputNode::description() const
{
    return QStringLiteral("Output to %1.").arg(ioMediumName(MediumFile, false));
}

QString OutputNode::helpTopic() const
{
    return QStringLiteral("Output_data");
}

QColor OutputNode::boxColor(bool active) const
{
    return outputRoleColor(this, RoleOutputBox, active);
}

QColor OutputNode::borderColor(bool active) const
{
    return outputRoleColor(this, RoleOutputBorder, active);
}

QColor OutputNode::textColor(bool active) const
{
    return outputRoleColor(this, RoleOutputText, active);
}

bool OutputNode::isReadyToProcess() const
{
    return allUpstreamDone();
}

void OutputNode::markOwnOptionsNeedUpdating()
{
    m_optionsNeedUpdating = true;
    m_filesColumnOption.setNeedsUpdating();
}

// --- Options ---------------------------------------------------------------------------------

void OutputNode::setWriteHeader(bool writeHeader, bool onlyIfEmpty)
{
    m_options.writeHeader = writeHeader;
    m_options.writeHeaderOnlyIfEmpty = onlyIfEmpty;
}

QString OutputNode::fileComment(bool expand) const
{
    if (!expand)
        return m_options.fileComment;
    QString comment = m_options.fileComment;
    QString sheet;
    expandPathVariables(comment, sheet);
    return comment;
}

QString OutputNode::writtenFilePath(bool withSheet) const
{
    const QString native = QDir::toNativeSeparators(m_lastWrittenPath);
    if (withSheet && isExcel())
        return pathWithSheet(native, m_lastWrittenSheet);
    return native;
}

bool OutputNode::hasTextEncoding() const
{
    return fileFormatWritesEncoding(m_fileType);
}

bool OutputNode::canWriteByteOrderMark() const
{
    return hasTextEncoding() && m_encoding.contains(QLatin1String("utf"), Qt::CaseInsensitive);
}

// --- Column-bound options --------------------------------------------------------------------

namespace
{

// The reference of an upstream column; null when the column or the upstream item is missing.
ColumnRef upstreamColumnRef(const Node *node, ColumnIndex column)
{
    const Node *up = node->singleUpstreamNode();
    if (!up || !column.isValid() || column.value() >= up->dataset()->columnCount())
        return ColumnRef();
    return up->dataset()->columnRef(column);
}

} // namespace

ExcelFormat OutputNode::excelFormatForColumn(ColumnIndex column) const
{
    if (m_options.excel.formatsMode == ExcelFormatsGeneral)
        return ExcelGeneral;
    if (m_options.excel.formatsMode != ExcelFormatsManual)
        return ExcelAutomatic;
    const ColumnRef ref = upstreamColumnRef(this, column);
    return ref.isNull() ? ExcelAutomatic
                        : m_options.excel.formatByColumn.value(ref, ExcelAutomatic);
}

JsonType OutputNode::jsonTypeForColumn(ColumnIndex column) const
{
    if (m_options.json.typesMode == JsonTypesString)
        return JsonString;
    if (m_options.json.typesMode != JsonTypesManual)
        return JsonAutomatic;
    const ColumnRef ref = upstreamColumnRef(this, column);
    return ref.isNull() ? JsonAutomatic : m_options.json.typeByColumn.value(ref, JsonAutomatic);
}

QList<ExcelFormat> OutputNode::excelColumnFormats() const
{
    QList<ExcelFormat> list;
    if (const Node *up = singleUpstreamNode()) {
        for (int c = 0; c < up->dataset()->columnCount(); ++c)
            list << excelFormatForColumn(ColumnIndex(c));
    }
    return list;
}

QList<JsonType> OutputNode::jsonColumnTypes() const
{
    QList<JsonType> list;
    if (const Node *up = singleUpstreamNode()) {
        for (int c = 0; c < up->dataset()->columnCount(); ++c)
            list << jsonTypeForColumn(ColumnIndex(c));
    }
    return list;
}

void OutputNode::setOptions(const OutputOptions &options)
{
    if (options.filesColumn != m_options.filesColumn)
        filesColumnParameterNow().setValue(options.filesColumn.toVariant());
    if (options.excel.formatByColumn != m_options.excel.formatByColumn)
        m_keptTexts.excelFormats.clear();
    if (options.json.typeByColumn != m_options.json.typeByColumn)
        m_keptTexts.jsonTypes.clear();
    m_options = options;
    noteColumnPlaces();
}

const Parameter &OutputNode::filesColumnOption() const
{
    return filesColumnParameterNow();
}

Parameter &OutputNode::filesColumnParameterNow() const
{
    // Its source is the item's single upstream item, whatever the connections are now.
    SourceItem *up = singleUpstreamNode();
    if (m_filesColumnOption.sourceNode() != up)
        m_filesColumnOption.setSourceNode(up, false);
    return m_filesColumnOption;
}

void OutputNode::forgetKeptFilesColumn()
{
    filesColumnParameterNow().setEditedValue(m_options.filesColumn.toVariant());
}

OutputColumnTexts OutputNode::pendingColumnTexts() const
{
    OutputColumnTexts texts = m_pendingOptions ? m_pendingTexts : OutputColumnTexts();
    if (m_filesColumnOption.hasPendingText())
        texts.filesColumn = m_filesColumnOption.pendingText();
    return texts;
}

void OutputNode::setFilesColumn(const ColumnRef &ref)
{
    OutputOptions options = m_options;
    options.filesColumn = ref;
    setOptions(options);
}

void OutputNode::setExcelColumnFormats(const QList<ExcelFormat> &formats)
{
    if (!singleUpstreamNode())
        return;
    const QHash<ColumnRef, ExcelFormat> before = m_options.excel.formatByColumn;
    // Only the columns given change: formats of columns the list does not reach (or that
    // vanished upstream for now) are kept, so an editor that saw fewer columns loses nothing.
    for (int i = 0; i < formats.size(); ++i) {
        const ColumnRef ref = upstreamColumnRef(this, ColumnIndex(i));
        if (ref.isNull())
            continue;
        if (formats.at(i) == ExcelAutomatic)
            m_options.excel.formatByColumn.remove(ref);
        else
            m_options.excel.formatByColumn.insert(ref, formats.at(i));
    }
    if (m_options.excel.formatByColumn != before)
        m_keptTexts.excelFormats.clear();
    noteColumnPlaces();
}

void OutputNode::setJsonColumnTypes(const QList<JsonType> &types)
{
    if (!singleUpstreamNode())
        return;
    const QHash<ColumnRef, JsonType> before = m_options.json.typeByColumn;
    // As for the Excel formats: columns the list does not reach keep their types.
    for (int i = 0; i < types.size(); ++i) {
        const ColumnRef ref = upstreamColumnRef(this, ColumnIndex(i));
        if (ref.isNull())
            continue;
        if (types.at(i) == JsonAutomatic)
            m_options.json.typeByColumn.remove(ref);
        else
            m_options.json.typeByColumn.insert(ref, types.at(i));
    }
    if (m_options.json.typeByColumn != before)
        m_keptTexts.jsonTypes.clear();
    noteColumnPlaces();
}

ColumnNumber OutputNode::filesColumnNumber() const
{
    const Node *up = singleUpstreamNode();
    if (!up || m_options.filesColumn.isNull())
        return ColumnNumber();
    return ColumnNumber(up->dataset()->columnIndexForRef(m_options.filesColumn));
}

OutputColumnTexts OutputNode::columnOptionTexts() const
{
    const QString filesColumn = filesColumnParameterNow().toString();
    if (m_pendingOptions) {
        OutputColumnTexts texts = m_pendingTexts;
        texts.filesColumn = filesColumn;
        return texts;
    }
    const Node *up = singleUpstreamNode();
    const Dataset *data = up ? up->dataset() : nullptr;
    // The codes by column position, as the document's integer lists hold them: one per
    // upstream column, and one for each column with a code of its own that the upstream lacks
    // now, at the place it was last found.
    auto codesText = [this, data](const auto &codes, auto codeAt) {
        const QList<ColumnRef> columns =
            m_columnPlaces.columnsInPlace(data, QList<ColumnRef>(codes.keyBegin(), codes.keyEnd()));
        QStringList numbers;
        numbers.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            numbers.append(QString::number(int(codeAt(i, columns.at(i)))));
        return joinUnitSeparated(numbers);
    };
    const int present = data ? data->columnCount() : 0;
    const OutputOptions &o = m_options;
    OutputColumnTexts texts{filesColumn,
                            codesText(o.excel.formatByColumn,
                                      [&](int i, const ColumnRef &ref) {
                                          if (i < present ||
                                              o.excel.formatsMode != ExcelFormatsManual)
                                              return excelFormatForColumn(ColumnIndex(i));
                                          return o.excel.formatByColumn.value(ref, ExcelAutomatic);
                                      }),
                            codesText(o.json.typeByColumn, [&](int i, const ColumnRef &ref) {
                                if (i < present || o.json.typesMode != JsonTypesManual)
                                    return jsonTypeForColumn(ColumnIndex(i));
                                return o.json.typeByColumn.value(ref, JsonAutomatic);
                            })};
    // A text the resolve could not read whole stands until its option is set anew.
    if (!m_keptTexts.excelFormats.isEmpty())
        texts.excelFormats = m_keptTexts.excelFormats;
    if (!m_keptTexts.jsonTypes.isEmpty())
        texts.jsonTypes = m_keptTexts.jsonTypes;
    return texts;
}

QList<QPair<QString, QStringList>> OutputNode::columnsASaveLeavesOut() const
{
    QList<QPair<QString, QStringList>> leftOut;
    const Node *up = singleUpstreamNode();
    const Dataset *data = up ? up->dataset() : nullptr;
    const Parameter &files = filesColumnOption();
    const QStringList filesLeftOut = files.columnNamesLeftOut();
    if (m_options.singleOrMulti == MultipleFiles && !filesLeftOut.isEmpty())
        leftOut.append({files.label(), filesLeftOut});
    if (m_pendingOptions || !data)
        return leftOut;
    auto nameOf = [this](const ColumnRef &ref) {
        return missingColumnName(ref, m_rememberedColumnNames);
    };
    // A code per column: one whose place another column holds now has no field of its own.
    auto codesLeftOut = [&](const QList<ColumnRef> &keys, const QString &label) {
        const QList<ColumnRef> columns = m_columnPlaces.columnsInPlace(data, keys);
        const QSet<ColumnRef> placed(columns.cbegin(), columns.cend());
        QStringList names;
        for (const ColumnRef &ref : keys) {
            if (!ref.isNull() && !placed.contains(ref))
                names << nameOf(ref);
        }
        if (!names.isEmpty())
            leftOut.append({label, names});
    };
    if (m_keptTexts.excelFormats.isEmpty() && m_options.excel.formatsMode == ExcelFormatsManual)
        codesLeftOut(m_options.excel.formatByColumn.keys(), QStringLiteral("Excel column formats"));
    if (m_keptTexts.jsonTypes.isEmpty() && m_options.json.typesMode == JsonTypesManual)
        codesLeftOut(m_options.json.typeByColumn.keys(), QStringLiteral("Json column types"));
    return leftOut;
}

QSet<ColumnRef> OutputNode::columnOptionRefs() const
{
    QSet<ColumnRef> refs;
    for (auto it = m_options.excel.formatByColumn.cbegin();
         it != m_options.excel.formatByColumn.cend(); ++it)
        refs.insert(it.key());
    for (auto it = m_options.json.typeByColumn.cbegin(); it != m_options.json.typeByColumn.cend();
         ++it)
        refs.insert(it.key());
    return refs;
}

bool OutputNode::writesTo(const QString &path) const
{
    if (writeMode() == WriteDisabled)
        return false;
    QString file = this->path();
    QString sheet = this->sheet();
    expandPathVariables(file, sheet);
    if (isSameFile(file, path))
        return true;
    // The files of one file per value are known from the last run.
    for (const QString &written : m_writtenFiles) {
        if (isSameFile(written, path))
            return true;
    }
    return false;
}

std::optional<QString> OutputNode::copyAliasBase() const
{
    return singleOrMulti() == MultipleFiles ? QStringLiteral("multifile") : nativePath(false);
}

void OutputNode::detachCopyFromFiles()
{
    // A pasted output must not overwrite the original's file before the user says so.
    setWriteMode(0);
}
