// The texts and property rows an input item shows about itself.

#include "input/inputnode.h"

#include "data/fileformat.h"
#include "data/numbertext.h"
#include "data/paths.h"

#include <QDir>
#include <QFileInfo>

namespace
{

// Turns the settings and read results of an input item into texts: a short label, a location, a
// status, and rows of names and values. Where the source matters, the methods test for clipboard
// and folder and treat what remains as a single file. typeRows describes the source and, when
// asked for the wide form, appends the rows of propertyRows, which shows format options only where
// they apply. stateValues is no display text but a flat list of settings to compare, so an option
// left out of it goes unnoticed in that comparison.
QString yesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString charactersText(const QString &text)
{
    // The size counts UTF-16 units, so a character outside the Basic Multilingual Plane, such as
    // most emoji, counts as two.
    return QStringLiteral("%1 characters").arg(intText(text.size(), true));
}

} // namespace

QString InputNode::label() const
{
    // Tested before the medium, so a preview has this fixed name whatever its source is.
    if (isPreview())
        return QStringLiteral("Input.csv");
    if (isClipboard())
        return QStringLiteral("Clipboard");
    const QString unset = QStringLiteral("<unset>");
    if (isFolder()) {
        const FolderSpec &location = m_options.folderSpec;
        // A folder source needs both parts; with either one empty there is nothing useful to show.
        if (location.folder.isEmpty() || location.fileMatch.isEmpty())
            return unset;
        const QString folderName = location.lastFolderName();
        if (folderName.isEmpty())
            return location.fileMatch;
        return folderName + QDir::separator() + location.fileMatch;
    }
    if (m_path.isEmpty())
        return unset;
    // The sheet part is cut off before the file name is taken, and m_sheet is then added in
    // brackets: book.xlsx with sheet Q1 gives book.xlsx[Q1].
    const QString fileName = QFileInfo(pathWithoutSheet(m_path)).fileName();
    if (isExcel() && !m_sheet.isEmpty())
        return QStringLiteral("%1[%2]").arg(fileName, m_sheet);
    return fileName;
}

QString InputNode::locationText() const
{
    if (isClipboard())
        return QStringLiteral("Clipboard");
    if (isFolder())
        return folderSpecText();
    return nativePath(true);
}

QString InputNode::statusText() const
{
    // Any status other than StatusError gets the wording of a finished read, so the text is
    // meaningful only once the item has been processed.
    if (status() == StatusError)
        return QStringLiteral("Error reading");
    if (isFolder())
        return QStringLiteral("Read %1 file(s)").arg(m_filesRead);
    return QStringLiteral("Read");
}

QString InputNode::description() const
{
    return QStringLiteral("Input from %1.").arg(ioMediumName(m_medium, false));
}

QString InputNode::helpTopic() const
{
    return QStringLiteral("Input_data");
}

QVariantList InputNode::stateValues() const
{
    // The values of the base class come first and the order below is fixed, so two lists can be
    // compared position by position. A read can change the header value by itself:
    // readFileOrClipboard turns a pending 2 into 0 or 1.
    QVariantList values = IONode::stateValues();
    // The widths become one string, so their number does not shift the values after them. The
    // separator keeps 1 and 23 ("1;23") apart from 12 and 3 ("12;3").
    QStringList widths;
    for (int width : m_options.fixedWidths)
        widths << QString::number(width);
    // A hash stands for the pasted text: comparing whole texts after every edit would be
    // slow for large pastes, and the length alone misses an edit that keeps it.
    values << qHash(m_options.clipboardText) << folderSpecText() << m_options.header
           << m_options.quoting << m_options.fixedWidthsMode << widths.join(QLatin1Char(';'))
           << m_options.trimWhitespace << m_options.simplifyWhitespace << m_options.ignoreEmptyRows
           << m_options.ignoredRows << m_options.ignoreEmptyColumns
           << m_options.ignoreExcelHiddenColumns << m_options.ignoreExcelHiddenRows
           << m_options.metaInfoPosition << m_options.metaInfoText << m_options.metaInfoColumnName
           << m_options.longOrWide << m_options.watching << m_options.ignoreRepeatedDelimiters;
    // The column names go in as a single list value, so the schema's length does not move the
    // settings that follow, and a change in their order alone still shows.
    const Schema &schema = m_options.schema;
    values << schema.inUse << schema.columnNames << schema.missingValues << schema.missingColumns
           << schema.outOfOrder << schema.extraColumns;
    return values;
}

// The tool tip form has the type and one row for the source; the other form adds the outgoing
// connections and the details of the file or folder.
QList<PropertyRow> InputNode::typeRows(bool toolTip, bool wide)
{
    QList<PropertyRow> rows;
    const QString typeName = fileFormatName(m_fileType);
    if (toolTip) {
        rows << propertyRow(QStringLiteral("Type"), typeName);
        // Shows the length, not the pasted text itself, which could be of any size.
        if (isClipboard())
            rows << propertyRow(QStringLiteral("Clipboard"), charactersText(clipboardText()));
        else if (isFolder())
            rows << propertyRow(QStringLiteral("Folder"), folderSpecText());
        else
            rows << propertyRow(QStringLiteral("File"), nativePath(false));
    } else {
        rows << propertyRow(QStringLiteral("Connections out"),
                            intText(connections(ConnectionOutgoing).size(), true));
        rows << propertyRow(QStringLiteral("Source"), ioMediumName(m_medium, true));
        rows << propertyRow(QStringLiteral("Type"), typeName);
        if (isClipboard()) {
            rows << propertyRow(QStringLiteral("Size"), charactersText(clipboardText()));
        } else if (isFolder()) {
            rows += folderRows(m_options.folderSpec);
            // One workbook can give several sheets, so for Excel the sheets are counted beside the
            // files.
            if (isExcel())
                rows << propertyRow(QStringLiteral("Read"),
                                    QStringLiteral("Read %1 sheet(s) from %2 file(s)")
                                        .arg(m_sheetsRead)
                                        .arg(m_filesRead));
            else
                rows << propertyRow(QStringLiteral("Read"),
                                    QStringLiteral("Read %1 file(s)").arg(m_filesRead));
        } else {
            rows += fileRows(QDir::toNativeSeparators(pathWithoutSheet(m_path)), true, false);
        }
    }
    if (wide)
        rows += propertyRows(toolTip);
    return rows;
}

// The rows are the same for a tool tip and elsewhere, as the parameter is not used. Rows under a
// condition depend on the format or the alias; the rest are listed for any input.
QList<PropertyRow> InputNode::propertyRows(bool /*toolTip*/)
{
    QList<PropertyRow> rows;
    if (isDelimited()) {
        rows << propertyRow(QStringLiteral("Delimiter"), delimiterName(m_delimiter));
        rows << propertyRow(QStringLiteral("Ignore repeated delim"),
                            yesNo(m_options.ignoreRepeatedDelimiters));
        rows << propertyRow(QStringLiteral("Quoting"), inputQuotingName(m_options.quoting));
    }
    if (isFixedWidth())
        rows << propertyRow(QStringLiteral("Columns"),
                            fixedWidthModeName(m_options.fixedWidthsMode));
    // This is the setting, not the outcome: Automatic is shown as such, while the encoding guessed
    // for a file is told by readFile in an info line.
    if (hasEncoding())
        rows << propertyRow(QStringLiteral("Encoding"), m_encoding);
    if (isJsonOrXml())
        rows << propertyRow(QStringLiteral("Format"), longOrWideName(m_options.longOrWide));
    if (canIgnoreRows())
        rows << propertyRow(QStringLiteral("Ignore"),
                            QStringLiteral("First %1 row(s)").arg(m_options.ignoredRows));
    if (fileTypeHasHeader())
        rows << propertyRow(QStringLiteral("Has header"), yesNo(hasHeader()));
    rows << propertyRow(QStringLiteral("Trim whitespace"), yesNo(m_options.trimWhitespace));
    rows << propertyRow(QStringLiteral("Simplify whitespace"), yesNo(m_options.simplifyWhitespace));
    rows << propertyRow(QStringLiteral("Ignore empty rows"), yesNo(m_options.ignoreEmptyRows));
    rows << propertyRow(QStringLiteral("Ignore empty columns"),
                        yesNo(m_options.ignoreEmptyColumns));
    if (isExcel()) {
        rows << propertyRow(QStringLiteral("Ignore hidden Excel rows"),
                            yesNo(m_options.ignoreExcelHiddenRows));
        rows << propertyRow(QStringLiteral("Ignore hidden Excel columns"),
                            yesNo(m_options.ignoreExcelHiddenColumns));
    }
    rows << propertyRow(QStringLiteral("Meta information"),
                        metaInfoPositionName(m_options.metaInfoPosition));
    rows << propertyRow(QStringLiteral("Uses schema"), yesNo(m_options.schema.inUse));
    // An item without an alias gets no row for it, rather than an empty one.
    if (!alias().isEmpty())
        rows << propertyRow(QStringLiteral("Alias"), alias());
    return rows;
}
