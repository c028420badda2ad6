#include "output/outputnode.h"

#include "app/colors.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/fileformat.h"
#include "data/paths.h"
#include "graph/graphscene.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace
{

QString yesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

QColor roleColor(const Node *node, int role, bool active)
{
    if (GraphScene *s = node->graphScene())
        return s->themeColor(role, active);
    const QColor c = applicationColors()->color(role);
    return active ? c : lightenColor(c);
}

// Hash keys in a fixed order, so that equal hashes give equal state values.
QList<ColumnRef> sortedRefs(QList<ColumnRef> refs)
{
    std::sort(refs.begin(), refs.end(), [](const ColumnRef &a, const ColumnRef &b) {
        return a.itemId() != b.itemId() ? a.itemId() < b.itemId() : a.serial() < b.serial();
    });
    return refs;
}

} // namespace

OutputNode::OutputNode(int fileType, const QString &path, const QString &sheet,
                       const QString &alias)
    : IONode(MediumFile, -1, fileType, QString(), alias, path, sheet, defaultDelimiterForPath(path),
             QLatin1Char('*'), QStringLiteral("UTF-8"))
{
    OutputOptions options;
    options.byteOrderMark = fileFormatByteOrderMarkByDefault(fileType);
    options.quote = defaultOutputQuotingForPath(path);
    setOptions(options);
}

OutputNode::OutputNode(int id, int fileType, const QString &comment, const QString &path,
                       const QString &sheet, int delimiter, QChar customDelimiter,
                       const QString &encoding, const QString &alias, const OutputOptions &options,
                       const QString &filesColumnText, const QString &excelFormatsText,
                       const QString &jsonTypesText)
    : IONode(MediumFile, id, fileType, comment, alias, path, sheet, delimiter, customDelimiter,
             encoding)
{
    setOptions(options);
    m_pendingFilesColumn = filesColumnText;
    m_pendingExcelFormats = excelFormatsText;
    m_pendingJsonTypes = jsonTypesText;
    m_pendingOptions = true;
}

OutputNode::~OutputNode() = default;

void OutputNode::setOptions(const OutputOptions &o)
{
    m_singleOrMulti = o.singleOrMulti;
    m_confirmMultiFile = o.confirmMultiFile;
    m_excelFormatsMode = o.excelFormatsMode;
    m_jsonTypesMode = o.jsonTypesMode;
    m_byteOrderMark = o.byteOrderMark;
    m_writeMode = o.writeMode;
    m_overwriteSheet = o.overwriteSheet;
    m_xmlAboveRoot = o.xmlAboveRoot;
    m_xmlRootName = o.xmlRootName;
    m_xmlBelowRoot = o.xmlBelowRoot;
    m_xmlRowName = o.xmlRowName;
    m_escapeHtml = o.escapeHtml;
    m_removeEmpty = o.removeEmpty;
    m_quote = o.quote;
    m_lineEndings = o.lineEndings;
    m_writeHeader = o.writeHeader;
    m_writeHeaderOnlyIfEmpty = o.writeHeaderOnlyIfEmpty;
    m_fileComment = o.fileComment;
    m_useExcelStyleTemplate = o.useExcelStyleTemplate;
    m_excelStyleTemplatePath = o.excelStyleTemplatePath;
}

OutputOptions OutputNode::options() const
{
    OutputOptions o;
    o.singleOrMulti = m_singleOrMulti;
    o.confirmMultiFile = m_confirmMultiFile;
    o.excelFormatsMode = m_excelFormatsMode;
    o.jsonTypesMode = m_jsonTypesMode;
    o.byteOrderMark = m_byteOrderMark;
    o.writeMode = m_writeMode;
    o.overwriteSheet = m_overwriteSheet;
    o.xmlAboveRoot = m_xmlAboveRoot;
    o.xmlRootName = m_xmlRootName;
    o.xmlBelowRoot = m_xmlBelowRoot;
    o.xmlRowName = m_xmlRowName;
    o.escapeHtml = m_escapeHtml;
    o.removeEmpty = m_removeEmpty;
    o.quote = m_quote;
    o.lineEndings = m_lineEndings;
    o.writeHeader = m_writeHeader;
    o.writeHeaderOnlyIfEmpty = m_writeHeaderOnlyIfEmpty;
    o.fileComment = m_fileComment;
    o.useExcelStyleTemplate = m_useExcelStyleTemplate;
    o.excelStyleTemplatePath = m_excelStyleTemplatePath;
    return o;
}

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
        m_quote = toOutputQuoting(v.toInt());
    if (stored("file_comment", v))
        m_fileComment = v.toString();
    if (stored("line_endings", v))
        m_lineEndings = toLineEnding(v.toInt());
    if (stored("bom", v))
        m_byteOrderMark = v.toBool();
    if (stored("escape_html", v))
        m_escapeHtml = v.toBool();
    if (stored("remove_empty", v))
        m_removeEmpty = v.toBool();
    if (stored("write_header", v))
        m_writeHeader = v.toBool();
    if (stored("xml_above_root", v))
        m_xmlAboveRoot = v.toString();
    if (stored("xml_root_name", v))
        m_xmlRootName = v.toString();
    if (stored("xml_below_root", v))
        m_xmlBelowRoot = v.toString();
    if (stored("xml_row_name", v))
        m_xmlRowName = v.toString();
}

Node *OutputNode::clone()
{
    auto *copy =
        new OutputNode(m_id, m_fileType, m_comment, QDir::toNativeSeparators(m_path), m_sheet,
                       m_delimiter, m_customDelimiter, m_encoding, m_alias, options(),
                       m_pendingFilesColumn, m_pendingExcelFormats, m_pendingJsonTypes);
    // Batch runs and undo work on clones: unresolved column options travel with them.
    copy->m_pendingOptions = m_pendingOptions;
    copy->m_filesColumn = m_filesColumn;
    copy->m_excelFormatByColumn = m_excelFormatByColumn;
    copy->m_jsonTypeByColumn = m_jsonTypeByColumn;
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
    if (m_singleOrMulti == MultipleFiles)
        return QStringLiteral("Multiple files");
    const QString fileName = QFileInfo(QDir::fromNativeSeparators(m_path)).fileName();
    if (isExcel() && !m_sheet.isEmpty())
        return QStringLiteral("%1[%2]").arg(fileName, m_sheet);
    return fileName.isEmpty() ? QStringLiteral("<no file name>") : fileName;
}

QString OutputNode::locationText() const
{
    if (m_singleOrMulti == MultipleFiles)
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
    const bool multi = m_singleOrMulti == MultipleFiles;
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
    QList<PropertyRow> rows;
    if (isDelimited()) {
        rows << propertyRow(QStringLiteral("Delimiter"), delimiterName(m_delimiter));
        rows << propertyRow(QStringLiteral("Quoting"), outputQuotingName(m_quote));
    }
    if (!isExcel())
        rows << propertyRow(QStringLiteral("Line endings"), lineEndingName(m_lineEndings));
    if (hasTextEncoding()) {
        rows << propertyRow(QStringLiteral("Encoding"), m_encoding);
        if (m_encoding.contains(QLatin1String("utf"), Qt::CaseInsensitive))
            rows << propertyRow(QStringLiteral("Byte Order Mark"), yesNo(m_byteOrderMark));
    }
    if (isJsonOrXml())
        rows << propertyRow(QStringLiteral("Remove empty"), yesNo(m_removeEmpty));
    if (m_fileType == FormatXml) {
        rows << propertyRow(QStringLiteral("Above root"), m_xmlAboveRoot);
        rows << propertyRow(QStringLiteral("Root name"), m_xmlRootName);
        rows << propertyRow(QStringLiteral("Below root"), m_xmlBelowRoot);
        rows << propertyRow(QStringLiteral("Row name"), m_xmlRowName);
    }
    if (m_fileType == FormatHtml)
        rows << propertyRow(QStringLiteral("Escape special"), yesNo(m_escapeHtml));
    if (isExcel())
        rows << propertyRow(QStringLiteral("Formatting"), excelFormatsModeName(m_excelFormatsMode));
    if (m_fileType == FormatJson)
        rows << propertyRow(QStringLiteral("Types"), jsonTypesModeName(m_jsonTypesMode));
    QString mode = writeModeName(m_writeMode);
    if (isExcel() && m_writeMode == WriteOverwrite)
        mode += m_overwriteSheet == 0 ? QStringLiteral("/File") : QStringLiteral("/Sheet");
    rows << propertyRow(QStringLiteral("Write mode"), mode);
    if (fileTypeHasHeader()) {
        QString header = yesNo(m_writeHeader);
        if (m_writeMode == WriteAppend && m_writeHeaderOnlyIfEmpty)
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
    if (m_writeMode == WriteDisabled)
        return QStringLiteral("Disabled");
    if (m_singleOrMulti == MultipleFiles && m_filesColumn.isNull())
        return QStringLiteral("Not written");
    return QStringLiteral("Written");
}

QVariantList OutputNode::stateValues() const
{
    QVariantList values = IONode::stateValues();
    values << m_singleOrMulti << m_filesColumn.toVariant() << m_excelFormatsMode;
    for (const ColumnRef &ref : sortedRefs(m_excelFormatByColumn.keys()))
        values << QString::number(int(m_excelFormatByColumn.value(ref)));
    values << m_jsonTypesMode;
    for (const ColumnRef &ref : sortedRefs(m_jsonTypeByColumn.keys()))
        values << QString::number(int(m_jsonTypeByColumn.value(ref)));
    values << m_byteOrderMark << m_writeMode << m_overwriteSheet << m_xmlAboveRoot << m_xmlRootName
           << m_xmlBelowRoot << m_xmlRowName << m_escapeHtml << m_removeEmpty << m_quote
           << m_lineEndings << m_writeHeader << m_writeHeaderOnlyIfEmpty << m_fileComment
           << m_useExcelStyleTemplate << m_excelStyleTemplatePath;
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
    return roleColor(this, RoleOutputBox, active);
}

QColor OutputNode::borderColor(bool active) const
{
    return roleColor(this, RoleOutputBorder, active);
}

QColor OutputNode::textColor(bool active) const
{
    return roleColor(this, RoleOutputText, active);
}

bool OutputNode::isReadyToProcess() const
{
    return allUpstreamDone();
}

void OutputNode::markOptionsNeedUpdating()
{
    m_optionsNeedUpdating = true;
}

// --- Options ---------------------------------------------------------------------------------

void OutputNode::setWriteHeader(bool writeHeader, bool onlyIfEmpty)
{
    m_writeHeader = writeHeader;
    m_writeHeaderOnlyIfEmpty = onlyIfEmpty;
}

QString OutputNode::fileComment(bool expand) const
{
    if (!expand)
        return m_fileComment;
    QString comment = m_fileComment;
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
    if (m_excelFormatsMode == ExcelFormatsGeneral)
        return ExcelGeneral;
    if (m_excelFormatsMode != ExcelFormatsManual)
        return ExcelAutomatic;
    const ColumnRef ref = upstreamColumnRef(this, column);
    return ref.isNull() ? ExcelAutomatic : m_excelFormatByColumn.value(ref, ExcelAutomatic);
}

JsonType OutputNode::jsonTypeForColumn(ColumnIndex column) const
{
    if (m_jsonTypesMode == JsonTypesString)
        return JsonString;
    if (m_jsonTypesMode != JsonTypesManual)
        return JsonAutomatic;
    const ColumnRef ref = upstreamColumnRef(this, column);
    return ref.isNull() ? JsonAutomatic : m_jsonTypeByColumn.value(ref, JsonAutomatic);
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

void OutputNode::setExcelColumnFormats(const QList<ExcelFormat> &formats)
{
    if (!singleUpstreamNode())
        return;
    // Only the columns given change: formats of columns the list does not reach (or that
    // vanished upstream for now) are kept, so an editor that saw fewer columns loses nothing.
    for (int i = 0; i < formats.size(); ++i) {
        const ColumnRef ref = upstreamColumnRef(this, ColumnIndex(i));
        if (ref.isNull())
            continue;
        if (formats.at(i) == ExcelAutomatic)
            m_excelFormatByColumn.remove(ref);
        else
            m_excelFormatByColumn.insert(ref, formats.at(i));
    }
}

void OutputNode::setJsonColumnTypes(const QList<JsonType> &types)
{
    if (!singleUpstreamNode())
        return;
    // As for the Excel formats: columns the list does not reach keep their types.
    for (int i = 0; i < types.size(); ++i) {
        const ColumnRef ref = upstreamColumnRef(this, ColumnIndex(i));
        if (ref.isNull())
            continue;
        if (types.at(i) == JsonAutomatic)
            m_jsonTypeByColumn.remove(ref);
        else
            m_jsonTypeByColumn.insert(ref, types.at(i));
    }
}

ColumnNumber OutputNode::filesColumnNumber() const
{
    const Node *up = singleUpstreamNode();
    if (!up || m_filesColumn.isNull())
        return ColumnNumber();
    return ColumnNumber(up->dataset()->columnIndexForRef(m_filesColumn));
}

QSet<ColumnRef> OutputNode::columnOptionRefs() const
{
    QSet<ColumnRef> refs;
    for (auto it = m_excelFormatByColumn.cbegin(); it != m_excelFormatByColumn.cend(); ++it)
        refs.insert(it.key());
    for (auto it = m_jsonTypeByColumn.cbegin(); it != m_jsonTypeByColumn.cend(); ++it)
        refs.insert(it.key());
    return refs;
}
