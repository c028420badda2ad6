/*
 * Keeps an item's source or destination settings and answers questions about them from the stored
 * values. The format tests go by the file type code, so the path's suffix has no effect on them.
 * The settings also extend the state values by which two scenes are compared, while the header
 * check reads the dataset and reports through the item's warnings.
 */
#include "graph/ionode.h"

#include "data/fileformat.h"
#include "data/paths.h"

#include <QDir>
#include <QMap>

#include <algorithm>

IONode::IONode(int medium, int id, int fileType, const QString &comment, const QString &alias,
               const QString &path, const QString &sheet, int delimiter, QChar customDelimiter,
               const QString &encoding)
    : Node(id, comment, alias), m_medium(medium), m_fileType(fileType), m_path(path),
      m_sheet(sheet), m_delimiter(delimiter), m_customDelimiter(customDelimiter),
      m_encoding(encoding)
{
}

IONode::~IONode() = default;

void IONode::setPathAndSheet(const QString &path, const QString &sheet)
{
    m_path = path;
    m_sheet = sheet;
}

bool IONode::isExcel() const
{
    return isExcelFormat(m_fileType);
}

bool IONode::isDelimited() const
{
    return m_fileType == FormatDelimited;
}

bool IONode::isJsonOrXml() const
{
    return m_fileType == FormatJson || m_fileType == FormatXml;
}

bool IONode::canIgnoreRows() const
{
    return fileFormatCanIgnoreRows(m_fileType);
}

bool IONode::fileTypeHasHeader() const
{
    return fileFormatHasHeader(m_fileType);
}

QString IONode::fileExtension() const
{
    // The leading :: is needed: the member of the same name would otherwise hide the free
    // function.
    return ::fileExtension(m_path);
}

QString IONode::nativePath(bool withSheet) const
{
    const QString native = QDir::toNativeSeparators(m_path);
    if (withSheet && isExcel() && !m_sheet.isEmpty())
        return pathWithSheet(native, m_sheet);
    return native;
}

QVariantList IONode::stateValues() const
{
    // Node's values must stay in front, since the scene comparison drops the status by its index.
    QVariantList values = Node::stateValues();
    values << m_fileType << m_path << m_sheet;
    // One slot serves both cases, so a changed custom character counts as a difference only while
    // the delimiter is Custom.
    if (m_delimiter == DelimiterCustom)
        values << QVariant::fromValue(m_customDelimiter);
    else
        values << m_delimiter;
    values << m_encoding;
    return values;
}

void IONode::warnDuplicateHeaders()
{
    if (m_dataset.hasNoColumns() || !m_dataset.hasHeader())
        return;
    // QMap keeps the names in code-unit order, which is the order the lines are reported in.
    QMap<QString, int> counts;
    // A new name starts at 0, so headers A, B, A give A 2 and B 1, and only A is reported.
    for (const QString &name : m_dataset.headerNames())
        ++counts[name];
    QStringList lines;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > 1)
            lines << QStringLiteral("'%1' occurs %2 times").arg(it.key()).arg(it.value());
    }
    if (lines.isEmpty())
        return;
    addWarning(QStringLiteral("Duplicate column header names:"));
    addWarnings(lines);
}
