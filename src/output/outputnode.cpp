/*
 * The graph item that writes its upstream item's data to a file: its options, the texts that
 * describe it, and its copies. The options that name columns exist twice, as values in m_options,
 * which the getters read, and as Parameter objects, which hold document texts and edits.
 * setOptions carries changes from the values to the parameters and takeColumnOptionValues carries
 * them back, so a change to one side has to go through one of these. Texts from a document stay
 * pending in the parameters until the upstream item has columns to match them with. Saving and
 * cloning ask columnOptionTexts for the current document form.
 */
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
#include "transform/records/uniquecolumnoption.h"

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
    // An item in a scene takes the scene's theme, which handles the inactive shade itself; outside
    // a scene the application color is lightened here.
    if (GraphScene *s = node->graphScene())
        return s->themeColor(role, active);
    const QColor c = applicationColors()->color(role);
    return active ? c : lightenColor(c);
}

// Hash keys in a fixed order, so that equal hashes give equal state values.
QList<ColumnRef> sortedOutputRefs(QList<ColumnRef> refs)
{
    std::sort(refs.begin(), refs.end(), [](const ColumnRef &a, const ColumnRef &b) {
        // By item first and then by serial, since the keys of a QHash come in no dependable order.
        return a.itemId() != b.itemId() ? a.itemId() < b.itemId() : a.serial() < b.serial();
    });
    return refs;
}

// The files column's option: a single column, no column by default, and no warning of its
// own when none is chosen (the item says so when it writes).
Parameter filesColumnParameter()
{
    // Created without a source item; optionNow sets the upstream item when the option is used.
    Parameter option(ParameterType::SingleColumn, QStringLiteral("Files column"),
                     QStringLiteral("Files column"), nullptr);
    option.setWarnWhenNoneSelected(false);
    return option;
}

// An option of a code per column, codes 1 to maxCode (0 is Automatic).
Parameter columnCodesParameter(const QString &name, int maxCode)
{
    Parameter option(ParameterType::ColumnCodes, name, name, nullptr);
    option.setMaximumInt(maxCode);
    return option;
}

// Codes by column as a code-per-column option's value, in a fixed order so that equal hashes
// give equal values.
template <typename T> QVariant columnCodesValue(const QHash<ColumnRef, T> &codes)
{
    QList<UniqueColumnOption> entries;
    for (const ColumnRef &ref : sortedOutputRefs(codes.keys()))
        entries.append(UniqueColumnOption{ref, int(codes.value(ref))});
    return uniqueColumnOptionsToVariant(entries);
}

// The way back from columnCodesValue. Entries without a column or with code 0 are dropped, because
// Automatic is expressed by a column's absence from the hash.
template <typename T> QHash<ColumnRef, T> columnCodesOf(const Parameter &option)
{
    QHash<ColumnRef, T> codes;
    for (const UniqueColumnOption &entry : option.uniqueColumnOptions()) {
        if (!entry.column.isNull() && entry.option != 0)
            codes.insert(entry.column, T(entry.option));
    }
    return codes;
}

} // namespace

// A new item, with id -1. Delimiter and quoting follow from the path, the byte order mark from the
// file type; stored user defaults are not applied here but by applySettingsDefaults.
OutputNode::OutputNode(int fileType, const QString &path, const QString &sheet,
                       const QString &alias)
    : IONode(MediumFile, -1, fileType, QString(), alias, path, sheet, defaultDelimiterForPath(path),
             QLatin1Char('*'), QStringLiteral("UTF-8")),
      m_filesColumnOption(filesColumnParameter()),
      m_excelFormatsOption(columnCodesParameter(QStringLiteral("Excel column formats"), 8)),
      m_jsonTypesOption(columnCodesParameter(QStringLiteral("Json column types"), 4))
{
    m_options.byteOrderMark = fileFormatByteOrderMarkByDefault(fileType);
    m_options.delimited.quote = defaultOutputQuotingForPath(path);
}

// An item from a document or a copy, with every option given. The three column options first take
// the values in options; a text, where there is one, is then set on top and waits to be read.
OutputNode::OutputNode(int id, int fileType, const QString &comment, const QString &path,
                       const QString &sheet, int delimiter, QChar customDelimiter,
                       const QString &encoding, const QString &alias, const OutputOptions &options,
                       const OutputColumnTexts &columnTexts)
    : IONode(MediumFile, id, fileType, comment, alias, path, sheet, delimiter, customDelimiter,
             encoding),
      m_options(options), m_filesColumnOption(filesColumnParameter()),
      m_excelFormatsOption(columnCodesParameter(QStringLiteral("Excel column formats"), 8)),
      m_jsonTypesOption(columnCodesParameter(QStringLiteral("Json column types"), 4))
{
    // The texts wait for the upstream item's columns, as a transform's options do.
    m_filesColumnOption.setValue(m_options.filesColumn.toVariant());
    m_excelFormatsOption.setValue(columnCodesValue(m_options.excel.formatByColumn));
    m_jsonTypesOption.setValue(columnCodesValue(m_options.json.typeByColumn));
    const QList<QPair<Parameter *, QString>> texts{
        {&m_filesColumnOption, columnTexts.filesColumn},
        {&m_excelFormatsOption, columnTexts.excelFormats},
        {&m_jsonTypesOption, columnTexts.jsonTypes}};
    // Only a document gives texts here (a copy holds its own): their places name the columns
    // as they stood when it was saved.
    for (const auto &text : texts) {
        // An empty text leaves the option with the value set above, which is what clone relies on
        // when it passes no texts at all.
        if (!text.second.isEmpty()) {
            text.first->setPendingText(text.second, DocumentKeys::CurrentVersion);
            text.first->columnText().setPlacesAsSaved();
        }
    }
}

OutputNode::~OutputNode() = default;

// Lays the user's stored defaults over the values of the constructor. They are looked up by
// medium, file type and extension, so two files of one type but different extensions can start
// differently.
void OutputNode::applySettingsDefaults()
{
    Settings *store = settings();
    // Without settings the constructor's values stand.
    if (!store)
        return;
    const OptionDefaults defaults(*store);
    const QString extension = fileExtension();
    // Writes to value only when a default is stored. The variable v is shared by all the calls
    // below, so it may be read only directly after a call that returned true.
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
        // Only the first character counts, and an empty text keeps the delimiter there is.
        if (!text.isEmpty())
            m_customDelimiter = text.at(0);
    }
    if (stored("encoding", v))
        m_encoding = v.toString();
    // Numbers from the settings pass through a conversion function before they become option
    // codes.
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

// The other item must be an OutputNode as well, as the cast does not check it. The list of written
// files is passed on here and not in clone.
void OutputNode::takeResultsOf(const Node &other)
{
    Node::takeResultsOf(other);
    const auto &item = static_cast<const OutputNode &>(other);
    m_lastWrittenPath = item.m_lastWrittenPath;
    m_lastWrittenSheet = item.m_lastWrittenSheet;
    m_writtenFiles = item.m_writtenFiles;
    // The option texts a copy holds resolve against the upstream's columns, as at a run.
    resolvePendingOptions();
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
                                m_options, OutputColumnTexts());
    // The column options hold their texts as a transform's copy holds its options, their
    // values beside them (ColumnOptionText::holdDocumentText): the texts this item writes (the
    // formats and types as the document holds them, by mode).
    const OutputColumnTexts texts = columnOptionTexts();
    // The option is taken through its getter, so that its source is the current upstream item
    // before the copy holds its text.
    copy->m_filesColumnOption = filesColumnOption();
    copy->m_filesColumnOption.columnText().holdDocumentText(copy->m_filesColumnOption);
    const Node *up = singleUpstreamNode();
    // Decides whether the formats and types can be written as text now: without upstream columns
    // there is nothing to number them by.
    const bool upstreamColumns = up && !up->dataset()->hasNoColumns();
    const QList<QPair<Parameter *, QString>> codes{
        {&copy->m_excelFormatsOption, texts.excelFormats},
        {&copy->m_jsonTypesOption, texts.jsonTypes}};
    // Assigned before the loop, whose pointers refer to these same members; assigned afterwards,
    // they would overwrite the texts held there.
    copy->m_excelFormatsOption = optionNow(m_excelFormatsOption);
    copy->m_jsonTypesOption = optionNow(m_jsonTypesOption);
    for (const auto &option : codes) {
        // An option with no entry and no inexact text to keep has nothing a later run must
        // resolve, so its copy stays a plain one. This also keeps the codes that another mode
        // writes for each column out of the copy's option.
        if (upstreamColumns && (!option.first->uniqueColumnOptions().isEmpty() ||
                                option.first->columnText().keepsInexactText(*option.first)))
            option.first->columnText().holdDocumentText(*option.first, option.second);
    }
    // The constructor does not take the place last written, so it is set here, or the copy would
    // show the path as entered.
    copy->m_lastWrittenPath = QDir::toNativeSeparators(m_lastWrittenPath);
    copy->m_lastWrittenSheet = m_lastWrittenSheet;
    copy->setPreview(isPreview());
    copy->setPos(pos());
    return copy;
}

// Leaves the column options as a load would: the value held beside each text is dropped, and the
// places in the text count as those of the saved columns.
void OutputNode::holdColumnsAsDocument(const Node &original)
{
    Q_UNUSED(original)
    for (Parameter *option : {&m_filesColumnOption, &m_excelFormatsOption, &m_jsonTypesOption}) {
        option->columnText().forgetHeldValue();
        option->columnText().setPlacesAsSaved();
    }
}

// --- Texts ---------------------------------------------------------------------------------

QString OutputNode::label() const
{
    // The order matters: a preview shows a fixed name even when it has a path, and an item for
    // several files has no single name to show.
    if (isPreview())
        return QStringLiteral("Output.csv");
    if (m_options.singleOrMulti == MultipleFiles)
        return QStringLiteral("Multiple files");
    const QString fileName = QFileInfo(QDir::fromNativeSeparators(m_path)).fileName();
    // With the file report.xlsx and the sheet Sales this gives report.xlsx[Sales].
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
    // Until something has been written the entered path is shown; after that the place actually
    // written, with the sheet for Excel.
    if (m_lastWrittenPath.isEmpty())
        return m_path;
    return writtenFilePath(true);
}

// The brief form shows the path as entered, the full form the file last written together with the
// number of incoming connections. With several files neither has a single path, so both name the
// dataset column as the source.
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

// Lists only what applies to the file type, so the rows differ between types. The flag for the
// brief form has no effect here.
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
        // The same test as in canWriteByteOrderMark; the two have to stay in step.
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
    // The scope is added for overwriting only: 0 gives /File and any other value /Sheet.
    if (isExcel() && o.writeMode == WriteOverwrite)
        mode += o.excel.overwriteSheet == 0 ? QStringLiteral("/File") : QStringLiteral("/Sheet");
    rows << propertyRow(QStringLiteral("Write mode"), mode);
    if (fileTypeHasHeader()) {
        QString header = outputYesNo(o.writeHeader);
        // The condition is shown in append mode only, although setWriteHeader stores it in every
        // mode.
        if (o.writeMode == WriteAppend && o.writeHeaderOnlyIfEmpty)
            header += QStringLiteral(" (if empty)");
        rows << propertyRow(QStringLiteral("Write header"), header);
    }
    rows << propertyRow(QStringLiteral("Alias"), m_alias);
    return rows;
}

QString OutputNode::statusText() const
{
    // The checks go by precedence: an error hides a disabled item, and a disabled item hides a
    // missing files column.
    if (status() == StatusError)
        return QStringLiteral("Error writing");
    if (m_options.writeMode == WriteDisabled)
        return QStringLiteral("Disabled");
    if (m_options.singleOrMulti == MultipleFiles && m_options.filesColumn.isNull())
        return QStringLiteral("Not written");
    return QStringLiteral("Written");
}

// The values that stand for this item's state, after those of IONode. An option left out here
// would make no difference between two states, so a new one has to be added.
QVariantList OutputNode::stateValues() const
{
    const OutputOptions &o = m_options;
    QVariantList values = IONode::stateValues();
    values << o.singleOrMulti << o.filesColumn.toVariant() << o.confirmMultiFile
           << o.excel.formatsMode;
    // Listed in sorted order, since two equal hashes may give their keys in different orders.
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

// Needs nothing of its own: a missing files column, for example, does not hold the item back but
// shows in its status text.
bool OutputNode::isReadyToProcess() const
{
    return allUpstreamDone();
}

// Covers the three column options, which depend on the upstream columns; the others are plain
// values.
void OutputNode::markOwnOptionsNeedUpdating()
{
    for (Parameter *option : {&m_filesColumnOption, &m_excelFormatsOption, &m_jsonTypesOption})
        option->setNeedsUpdating();
}

// --- Options ---------------------------------------------------------------------------------

void OutputNode::setWriteHeader(bool writeHeader, bool onlyIfEmpty)
{
    m_options.writeHeader = writeHeader;
    // Stored whatever the header flag and write mode are, so the choice survives switching them.
    m_options.writeHeaderOnlyIfEmpty = onlyIfEmpty;
}

QString OutputNode::fileComment(bool expand) const
{
    if (!expand)
        return m_options.fileComment;
    QString comment = m_options.fileComment;
    // expandPathVariables works in place on a path and a sheet; the comment takes the place of the
    // path, and the empty sheet only fills the second argument.
    QString sheet;
    expandPathVariables(comment, sheet);
    return comment;
}

QString OutputNode::writtenFilePath(bool withSheet) const
{
    const QString native = QDir::toNativeSeparators(m_lastWrittenPath);
    // Uses the sheet of the last write rather than the one now chosen, so that path and sheet
    // belong together.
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
    // The test is on the encoding's name, in any case, so both UTF-8 and utf-16 pass.
    return hasTextEncoding() && m_encoding.contains(QLatin1String("utf"), Qt::CaseInsensitive);
}

// --- Column-bound options --------------------------------------------------------------------

namespace
{

// The reference of an upstream column; null when the column or the upstream item is missing.
ColumnRef upstreamColumnRef(const Node *node, ColumnIndex column)
{
    const Node *up = node->singleUpstreamNode();
    // A column number past the upstream's last one gives a null reference, which callers treat as
    // Automatic or skip.
    if (!up || !column.isValid() || column.value() >= up->dataset()->columnCount())
        return ColumnRef();
    return up->dataset()->columnRef(column);
}

} // namespace

// The mode decides first: General gives its format for every column and only Manual looks at the
// hash. The manual formats stay stored under the other modes and apply again once Manual is back.
ExcelFormat OutputNode::excelFormatForColumn(ColumnIndex column) const
{
    if (m_options.excel.formatsMode == ExcelFormatsGeneral)
        return ExcelGeneral;
    if (m_options.excel.formatsMode != ExcelFormatsManual)
        return ExcelAutomatic;
    const ColumnRef ref = upstreamColumnRef(this, column);
    // A column that is missing upstream and one without an entry both come out as Automatic.
    return ref.isNull() ? ExcelAutomatic
                        : m_options.excel.formatByColumn.value(ref, ExcelAutomatic);
}

// Works as excelFormatForColumn does, with String as the mode that gives one type to every column.
JsonType OutputNode::jsonTypeForColumn(ColumnIndex column) const
{
    if (m_options.json.typesMode == JsonTypesString)
        return JsonString;
    if (m_options.json.typesMode != JsonTypesManual)
        return JsonAutomatic;
    const ColumnRef ref = upstreamColumnRef(this, column);
    return ref.isNull() ? JsonAutomatic : m_options.json.typeByColumn.value(ref, JsonAutomatic);
}

// One entry for each upstream column, in order, so the list can be indexed by column; it is empty
// without an upstream item.
QList<ExcelFormat> OutputNode::excelColumnFormats() const
{
    QList<ExcelFormat> list;
    if (const Node *up = singleUpstreamNode()) {
        for (int c = 0; c < up->dataset()->columnCount(); ++c)
            list << excelFormatForColumn(ColumnIndex(c));
    }
    return list;
}

// The same for the JSON types: three upstream columns give three entries, whatever the mode.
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
    // The three comparisons need the old options, so m_options is replaced last. An option whose
    // value did not change is left alone and keeps the text it may hold.
    if (options.filesColumn != m_options.filesColumn)
        filesColumnParameterNow().setValue(options.filesColumn.toVariant());
    if (options.excel.formatByColumn != m_options.excel.formatByColumn)
        optionNow(m_excelFormatsOption).setValue(columnCodesValue(options.excel.formatByColumn));
    if (options.json.typeByColumn != m_options.json.typeByColumn)
        optionNow(m_jsonTypesOption).setValue(columnCodesValue(options.json.typeByColumn));
    m_options = options;
}

const Parameter &OutputNode::filesColumnOption() const
{
    return filesColumnParameterNow();
}

// Each use of a column option goes through here, so a changed connection takes effect at the next
// use without the item being told of it. The source is set only when it differs.
Parameter &OutputNode::optionNow(Parameter &option) const
{
    // Its source is the item's single upstream item, whatever the connections are now.
    SourceItem *up = singleUpstreamNode();
    if (option.sourceNode() != up)
        option.setSourceNode(up, false);
    return option;
}

// The opposite direction to setOptions. An option whose text is still pending has no resolved
// value yet, so the value in m_options stays until it has been read.
void OutputNode::takeColumnOptionValues()
{
    if (!m_filesColumnOption.hasPendingText())
        m_options.filesColumn = m_filesColumnOption.columnRef();
    if (!m_excelFormatsOption.hasPendingText())
        m_options.excel.formatByColumn = columnCodesOf<ExcelFormat>(m_excelFormatsOption);
    if (!m_jsonTypesOption.hasPendingText())
        m_options.json.typeByColumn = columnCodesOf<JsonType>(m_jsonTypesOption);
}

void OutputNode::forgetKeptFilesColumn()
{
    // The value itself does not change; it is set again as an edit, which setOptions would not do
    // for an equal value.
    filesColumnParameterNow().setEditedValue(m_options.filesColumn.toVariant());
}

OutputColumnTexts OutputNode::pendingColumnTexts() const
{
    auto pending = [](const Parameter &option) {
        // An empty text stands for an option with nothing pending, the form in which the
        // constructor takes it.
        return option.hasPendingText() ? option.columnText().pendingText() : QString();
    };
    // Filled by position, so the order has to follow the fields of OutputColumnTexts.
    return {pending(m_filesColumnOption), pending(m_excelFormatsOption),
            pending(m_jsonTypesOption)};
}

void OutputNode::setFilesColumn(const ColumnRef &ref)
{
    // Changed on a copy and handed to setOptions, which sees the difference and updates the
    // parameter too; writing to m_options directly would leave the parameter behind.
    OutputOptions options = m_options;
    options.filesColumn = ref;
    setOptions(options);
}

// Entry i belongs to upstream column i. With three columns and a list of two, the third keeps its
// format, and an Automatic entry removes a format instead of storing one.
void OutputNode::setExcelColumnFormats(const QList<ExcelFormat> &formats)
{
    // Without an upstream item no entry can be tied to a column, so nothing changes.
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
    // The parameter is touched only after a real change, so a list that repeats the current
    // formats does not replace a text it holds.
    if (m_options.excel.formatByColumn != before)
        optionNow(m_excelFormatsOption).setValue(columnCodesValue(m_options.excel.formatByColumn));
}

// Follows setExcelColumnFormats step by step, with the types in place of the formats; a change to
// one usually belongs in the other.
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
    // Compared as a whole with the hash from before the loop, so that several changed columns set
    // the parameter once.
    if (m_options.json.typeByColumn != before)
        optionNow(m_jsonTypesOption).setValue(columnCodesValue(m_options.json.typeByColumn));
}

void OutputNode::setEditedExcelFormats(const QList<UniqueColumnOption> &codes)
{
    setEditedCodes(m_excelFormatsOption, codes);
}

void OutputNode::setEditedJsonTypes(const QList<UniqueColumnOption> &codes)
{
    setEditedCodes(m_jsonTypesOption, codes);
}

// Here the parameter takes the edit first and the hashes follow, the reverse of
// setExcelColumnFormats. The codes arrive with their columns, so they need not match the upstream
// order.
void OutputNode::setEditedCodes(Parameter &option, const QList<UniqueColumnOption> &codes)
{
    if (!singleUpstreamNode())
        return;
    optionNow(option).setEditedValue(uniqueColumnOptionsToVariant(codes));
    // Takes over all three options, not just the edited one; those with a pending text are passed
    // over.
    takeColumnOptionValues();
}

ColumnNumber OutputNode::filesColumnNumber() const
{
    const Node *up = singleUpstreamNode();
    // No upstream item and no chosen column give the same empty number, so a caller cannot tell
    // them apart from the result.
    if (!up || m_options.filesColumn.isNull())
        return ColumnNumber();
    return ColumnNumber(up->dataset()->columnIndexForRef(m_options.filesColumn));
}

// The texts a save writes. Though const, it updates the parameters: their source is set to the
// current upstream item and the written text is kept for later saves.
OutputColumnTexts OutputNode::columnOptionTexts() const
{
    const OutputOptions &o = m_options;
    Parameter &files = filesColumnParameterNow();
    // A text still to be read is written as it was read; one written now stands for the
    // value from then on, while the upstream cannot number its columns.
    if (!files.hasPendingText())
        files.columnText().keepWrittenText(files);
    // In the order files column, Excel formats, JSON types. The two functions passed along give
    // the code of a column under the current mode and are called only when that mode is not
    // manual.
    return {files.hasPendingText() ? files.columnText().pendingText() : files.toString(),
            codesDocumentText(optionNow(m_excelFormatsOption),
                              o.excel.formatsMode == ExcelFormatsManual,
                              [this](int i) { return int(excelFormatForColumn(ColumnIndex(i))); }),
            codesDocumentText(optionNow(m_jsonTypesOption), o.json.typesMode == JsonTypesManual,
                              [this](int i) { return int(jsonTypeForColumn(ColumnIndex(i))); })};
}

// Picks the text in three steps: a pending text unchanged, then the option's own text, and last a
// list of codes made from the mode.
QString OutputNode::codesDocumentText(Parameter &option, bool manual,
                                      const std::function<int(int)> &codeAt) const
{
    const Node *up = singleUpstreamNode();
    const Dataset *data = up ? up->dataset() : nullptr;
    if (option.hasPendingText())
        return option.columnText().pendingText();
    // Besides manual mode, the option's own text is used when it holds one that must be kept as it
    // is, or when there are no upstream columns to list codes for.
    if (manual || option.columnText().keepsInexactText(option) || !data || data->hasNoColumns()) {
        option.columnText().keepWrittenText(option);
        return option.toString();
    }
    // Another mode gives every column its code: the document holds that code for each.
    QStringList codes;
    codes.reserve(data->columnCount());
    // Automatic over three columns gives the codes 0, 0 and 0, joined by the unit separator.
    for (int i = 0; i < data->columnCount(); ++i)
        codes.append(QString::number(codeAt(i)));
    return joinUnitSeparated(codes);
}

QList<QPair<QString, QStringList>> OutputNode::columnsASaveLeavesOut(LeftOutColumns which) const
{
    QList<QPair<QString, QStringList>> leftOut;
    // Each option counts where the document holds it: the files column for files by value,
    // the formats and types in their manual modes.
    const QList<QPair<const Parameter *, bool>> options{
        {&filesColumnOption(), m_options.singleOrMulti == MultipleFiles},
        {&optionNow(m_excelFormatsOption), m_options.excel.formatsMode == ExcelFormatsManual},
        {&optionNow(m_jsonTypesOption), m_options.json.typesMode == JsonTypesManual}};
    // An option that does not count gives an empty list and is left out of the result, so each
    // entry returned has at least one column name.
    for (const auto &option : options) {
        const QStringList names =
            option.second ? option.first->columnText().columnNamesLeftOut(*option.first, which)
                          : QStringList();
        if (!names.isEmpty())
            leftOut.append({option.first->label(), names});
    }
    return leftOut;
}

// Compares files only: two outputs to different sheets of one workbook count as writing to the
// same file. A disabled output writes nowhere, even if its path matches.
bool OutputNode::writesTo(const QString &path) const
{
    if (writeMode() == WriteDisabled)
        return false;
    QString file = this->path();
    QString sheet = this->sheet();
    // The variables are expanded on local copies, so the item keeps its path and sheet as entered.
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
    // An output to several files has no one path to name the copy after, so it gets a fixed word.
    return singleOrMulti() == MultipleFiles ? QStringLiteral("multifile") : nativePath(false);
}

// Changes the write mode alone; the path and the other options stay as copied.
void OutputNode::detachCopyFromFiles()
{
    // A pasted output must not overwrite the original's file before the user says so.
    setWriteMode(0);
}
