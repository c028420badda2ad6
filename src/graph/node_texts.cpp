// The texts an item shows about itself: tool tips, details, summary lines, size texts.

#include "graph/node.h"

#include "data/environment.h"
#include "data/folderspec.h"
#include "data/numbertext.h"
#include "data/textutils.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include <algorithm>

namespace
{

// Picks the word alone; the caller puts the number in front. Just 1 takes the singular, so 0 reads
// "0 cols".
QString nodePlural(qint64 n, const QString &one, const QString &many)
{
    return n == 1 ? one : many;
}

QString nodeYesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Makes plain text fit for rich text display: markup characters are escaped and line ends become
// br tags.
QString escapedLines(const QString &text)
{
    // Escaping comes before the line breaks are put in; the other way round the br tags would be
    // escaped too and show as text.
    QString escaped = text.toHtmlEscaped();
    // The two-character line end is replaced first, otherwise the pass for single newlines would
    // leave a stray carriage return before the tag.
    escaped.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return escaped;
}

} // namespace

// Builds one name and value pair for the tables. Pass escape as false just for a value that is
// already HTML, since its markup is then kept as it stands. The name is not escaped here.
PropertyRow propertyRow(const QString &name, const QString &value, bool red, bool escape)
{
    QString v = escape ? escapedLines(value) : value;
    // The colour span goes around the value after escaping, so the span itself still works as
    // markup.
    if (red)
        v = QStringLiteral("<span style=\"color: red;\">%1</span>").arg(v);
    return {name, v};
}

// Shortens a count to at most one decimal and a k, m or g suffix, with base as the step: 1000 for
// counts, 1024 for bytes. With base 1000, 1500 gives "1.5k", 2000 gives "2k" and 850 stays "850".
QString abbreviatedNumber(qint64 n, int base)
{
    // Taken as double so that the powers of the base below are not worked out in int, where 1024
    // cubed is already half the range.
    const double b = base;
    QString suffix;
    QString text;
    const QLocale locale;
    if (double(n) >= b * b * b) {
        text = locale.toString(double(n) / (b * b * b), 'f', 1);
        suffix = QStringLiteral("g");
    } else if (double(n) >= b * b) {
        text = locale.toString(double(n) / (b * b), 'f', 1);
        suffix = QStringLiteral("m");
    } else if (double(n) >= b) {
        text = locale.toString(double(n) / b, 'f', 1);
        suffix = QStringLiteral("k");
    } else {
        text = QString::number(n);
    }
    // The text was made with the locale's decimal sign, so that sign is looked up, not a fixed
    // dot. Whole numbers below the base have none and pass through unchanged.
    const QString point = locale.decimalPoint();
    const int at = text.indexOf(point);
    // More than four characters means the decimal no longer matters: "123.4" becomes "123", while
    // "12.3" keeps its digit. The next branch drops a zero decimal from the short ones, so "2.0"
    // becomes "2".
    if (at >= 0 && text.size() > 4)
        text.truncate(at);
    else if (at >= 0 && text.endsWith(point + QLatin1Char('0')))
        text.truncate(at);
    return text + suffix;
}

// Joins lines with newlines and none at the end. With skipEmpty off, an empty line is kept and
// also gets the prefix.
QString linesText(const QStringList &lines, bool skipEmpty, const QString &prefix)
{
    QStringList parts;
    for (const QString &line : lines) {
        if (skipEmpty && line.isEmpty())
            continue;
        parts.append(prefix.isEmpty() ? line : prefix + line);
    }
    return parts.join(QLatin1Char('\n'));
}

QString itemTypeName(int type, bool accelerator)
{
    QString name;
    switch (type) {
    case InputItemType:
        name = QStringLiteral("Input");
        break;
    case TransformItemType:
        name = QStringLiteral("Transform");
        break;
    case OutputItemType:
        name = QStringLiteral("Output");
        break;
    case NoteItemType:
        name = QStringLiteral("Note");
        break;
    case ChartItemType:
        name = QStringLiteral("Chart");
        break;
    default:
        // An unknown type leaves here, before the accelerator is added, so callers get an empty
        // string and not a lone ampersand.
        return QString();
    }
    return accelerator ? QLatin1Char('&') + name : name;
}

QString createdByComment()
{
    return QStringLiteral("File created by %1 %2 at %3 %4.")
        .arg(QStringLiteral("Quarrow"), versionText(), QDate::currentDate().toString(Qt::ISODate),
             QTime::currentTime().toString(Qt::TextDate));
}

// Cells are not wrapped (-1), each is elided at 512, and the table stops growing at 2048
// characters. A preview item has no tool tip.
QString Node::toolTipHtml(bool wide)
{
    if (m_preview)
        return QString();
    return dataHtmlTable(true, wide, -1, 512, 2048);
}

QString Node::typeName() const
{
    return itemTypeName(type(), false);
}

// The object's address, printed in decimal, tells apart items that share a label.
QString Node::debugName() const
{
    return QStringLiteral("%1 (%2)").arg(label()).arg(quintptr(this));
}

QString Node::sizeText() const
{
    const int cols = columnCount();
    const int rows = rowCount();
    return QStringLiteral("%1 %2 x %3 %4")
        .arg(intText(cols, true), nodePlural(cols, QStringLiteral("col"), QStringLiteral("cols")),
             intText(rows, true), nodePlural(rows, QStringLiteral("row"), QStringLiteral("rows")));
}

// The short form of sizeText(), with abbreviated numbers. A preview has no real data to measure,
// so it shows fixed figures: "100 cols x 100k rows".
QString Node::boxSizeText() const
{
    const qint64 cols = m_preview ? 100 : columnCount();
    const qint64 rows = m_preview ? 100000 : rowCount();
    return QStringLiteral("%1 %2 x %3 %4")
        .arg(abbreviatedNumber(cols, 1000),
             nodePlural(cols, QStringLiteral("col"), QStringLiteral("cols")),
             abbreviatedNumber(rows, 1000),
             nodePlural(rows, QStringLiteral("row"), QStringLiteral("rows")));
}

QString Node::summarySizeText() const
{
    return sizeText();
}

QString Node::warningsText(bool skipEmpty, const QString &prefix) const
{
    return linesText(warnings(), skipEmpty, prefix);
}

QString Node::infoText(bool skipEmpty, const QString &prefix) const
{
    return linesText(info(), skipEmpty, prefix);
}

QString Node::statusMessage() const
{
    if (type() == NoteItemType)
        return QString();
    // Errors are tested before the empty dataset: a failed item may have no columns, and "No data"
    // would then hide the reason for the failure.
    if (status() == StatusError)
        return statusText();
    if (dataset()->hasNoColumns())
        return QStringLiteral("No data");
    return statusText();
}

QString Node::summaryLine(bool detailed)
{
    QStringList parts;
    parts << QStringLiteral("'%1'").arg(locationText());
    parts << QStringLiteral("Id=%1").arg(id());
    if (detailed) {
        parts << boxSizeText() << elapsedText(m_processingMs)
              << QStringLiteral("%1 warning(s)").arg(warningCount());
    }
    parts << QStringLiteral("[%1]").arg(statusMessage());
    parts << nodeStatusName(status());
    // Both texts go into one arg() call, so a percent sign in a label or message is not taken for
    // a place marker.
    return QStringLiteral("  %1: %2").arg(typeName(), parts.join(QStringLiteral(", ")));
}

// Lists columns in dataset order, whatever the order of the references. References the dataset no
// longer has are dropped from both count and names. Five named columns a to e with max 3 give "5
// columns (a,b,c,...)".
QString Node::columnListText(const QList<ColumnRef> &columns, int max) const
{
    QList<int> indexes;
    for (const ColumnRef &ref : columns) {
        const ColumnIndex index = dataset()->columnIndexForRef(ref);
        if (index.isValid())
            indexes.append(index.value());
    }
    std::sort(indexes.begin(), indexes.end());
    QStringList names;
    bool cut = false;
    for (int i : qAsConst(indexes)) {
        if (i >= columnCount())
            continue;
        const QString name = elideText(dataset()->columnName(ColumnIndex(i)), 30, true);
        if (name.isEmpty())
            continue;
        // Tested only once a further non-empty name turns up, so exactly max names are listed
        // without the dots.
        if (names.size() >= max) {
            cut = true;
            break;
        }
        names.append(name);
    }
    QString text =
        QStringLiteral("%1 %2")
            .arg(indexes.size())
            .arg(nodePlural(indexes.size(), QStringLiteral("column"), QStringLiteral("columns")));
    if (!names.isEmpty()) {
        if (cut)
            names.append(QStringLiteral("..."));
        text += QStringLiteral(" (%1)").arg(names.join(QLatin1Char(',')));
    }
    return text;
}

QStringList Node::propertyNames()
{
    QStringList names;
    for (const PropertyRow &row : propertyRows(false))
        names.append(row.name);
    return names;
}

QList<PropertyRow> Node::summaryRows(bool toolTip)
{
    QList<PropertyRow> rows;
    if (!toolTip)
        rows << propertyRow(QStringLiteral("Type"), typeName());
    rows << propertyRow(QStringLiteral("Name"), label());
    rows << propertyRow(QStringLiteral("Id"), intText(id(), false));
    rows << propertyRow(QStringLiteral("Status"), nodeStatusName(status()));
    // isFinished() reads the stored status, while status() reports a preview as done. A preview
    // that never ran therefore shows its status but no size.
    if (isFinished()) {
        if (toolTip) {
            rows << propertyRow(QStringLiteral("Size"), sizeText());
        } else {
            const qint64 cols = columnCount();
            const qint64 rowCount = this->rowCount();
            rows << propertyRow(QStringLiteral("Dataset columns"), intText(cols, true));
            rows << propertyRow(QStringLiteral("Dataset rows"), intText(rowCount, true));
            // Both factors are 64-bit, as the product can outgrow an int: 50,000 columns by
            // 100,000 rows make 5,000,000,000 values.
            rows << propertyRow(QStringLiteral("Dataset values"), intText(cols * rowCount, true));
        }
    }
    return rows;
}

// A tool tip gets the comment, warnings and info, each shortened to the limit; the details view
// gets the time of the last run instead. The processing time closes both, for done items.
QList<PropertyRow> Node::notesRows(bool toolTip, bool wide)
{
    QList<PropertyRow> rows;
    const int limit = wide ? 128 : 64;
    if (toolTip) {
        if (!comment().isEmpty()) {
            rows << propertyRow(QStringLiteral("Comment"),
                                elideText(comment(), limit, true).trimmed());
        }
        if (isFinished()) {
            if (hasWarnings()) {
                rows << propertyRow(QStringLiteral("Warnings"),
                                    elideText(warningsText(true, QString()), limit, true).trimmed(),
                                    true);
            }
            if (hasInfo()) {
                rows << propertyRow(QStringLiteral("Info"),
                                    elideText(infoText(true, QString()), limit, true).trimmed());
            }
        }
    } else if (status() == StatusDone && m_lastProcessed.isValid()) {
        rows << propertyRow(QStringLiteral("Last processed"), longDateTimeText(m_lastProcessed));
    }
    if (status() == StatusDone)
        rows << propertyRow(QStringLiteral("Processing time"), elapsedText(m_processingMs));
    return rows;
}

// The location, size and date rows are there even when the file is missing, with "File not found"
// as their value. The access rows appear only on request and for an existing file.
QList<PropertyRow> Node::fileRows(const QString &path, bool readable, bool writable)
{
    QList<PropertyRow> rows;
    rows << propertyRow(QStringLiteral("File location"), path);
    QFileInfo file(path);
    // Without caching, each query below asks the file system again and does not reuse an earlier
    // answer.
    file.setCaching(false);
    QString size, created, modified;
    if (!path.isEmpty() && file.exists()) {
        if (readable)
            rows << propertyRow(QStringLiteral("File readable"), nodeYesNo(file.isReadable()));
        if (writable)
            rows << propertyRow(QStringLiteral("File writable"), nodeYesNo(file.isWritable()));
        size = QStringLiteral("%1 bytes").arg(abbreviatedNumber(file.size(), 1024));
        // Not every file system records a creation time; the time of the last metadata change
        // stands in for it.
        created = longDateTimeText(file.birthTime().isValid() ? file.birthTime()
                                                              : file.metadataChangeTime());
        modified = longDateTimeText(file.lastModified());
    } else {
        size = created = modified = QStringLiteral("File not found");
    }
    rows << propertyRow(QStringLiteral("File size"), size);
    rows << propertyRow(QStringLiteral("File created"), created);
    rows << propertyRow(QStringLiteral("File modified"), modified);
    return rows;
}

QList<PropertyRow> Node::folderRows(const FolderSpec &location)
{
    QList<PropertyRow> rows;
    const QDir dir = location.dir();
    rows << propertyRow(QStringLiteral("Folder location"),
                        QDir::toNativeSeparators(location.folder));
    QFileInfo folder(dir.path());
    folder.setCaching(false);
    QString created, modified;
    // An empty folder name counts as not found, whatever directory dir() makes of it. isDir() also
    // turns down a plain file of that name.
    if (!location.folder.isEmpty() && folder.isDir()) {
        rows << propertyRow(QStringLiteral("Folder readable"), nodeYesNo(folder.isReadable()));
        created = longDateTimeText(folder.birthTime().isValid() ? folder.birthTime()
                                                                : folder.metadataChangeTime());
        modified = longDateTimeText(folder.lastModified());
    } else {
        created = modified = QStringLiteral("Folder not found");
    }
    rows << propertyRow(QStringLiteral("Folder created"), created);
    rows << propertyRow(QStringLiteral("Folder modified"), modified);
    rows << propertyRow(QStringLiteral("And sub-folders"), nodeYesNo(location.recurse));
    rows << propertyRow(QStringLiteral("Matching files"), location.fileMatch);
    return rows;
}

// Renders the summary, type and notes rows, in that order, as an HTML table. A negative wrap,
// elide or maxLength switches that limit off.
QString Node::dataHtmlTable(bool toolTip, bool wide, int wrap, int elide, int maxLength)
{
    QList<PropertyRow> rows = summaryRows(toolTip);
    rows += typeRows(toolTip, wide);
    rows += notesRows(toolTip, wide);
    QString html;
    qint64 total = 0;
    for (const PropertyRow &row : qAsConst(rows)) {
        QString name = row.name.trimmed();
        if (!name.isEmpty() && name.at(0).isLetter())
            name[0] = name.at(0).toUpper();
        // Wrapping comes first, so the elide limit applies to the wrapped text.
        auto fit = [&](const QString &text) {
            const QString wrapped = wrap < 0 ? text : wrapText(text, wrap, true);
            return elide < 0 ? wrapped : elideText(wrapped, elide, true);
        };
        const QString nameCell =
            htmlTag(QStringLiteral("td"), fit(QStringLiteral("%1: ").arg(name)));
        const QString valueCell = htmlTag(QStringLiteral("td"), fit(row.value));
        total += nameCell.size() + valueCell.size();
        // The total counts both cells with their td tags, but not the tr tags. A row that would
        // pass the limit is left out whole and a row of ellipses ends the table: at 2048, rows
        // adding up to 2000 stay and a further 100 are dropped.
        if (maxLength < 0 || maxLength >= total) {
            html += htmlTag(QStringLiteral("tr"), nameCell + valueCell);
        } else {
            const QString more = htmlTag(QStringLiteral("td"), ellipsisText());
            html += htmlTag(QStringLiteral("tr"), more + more);
            break;
        }
    }
    if (html.isEmpty())
        return QString();
    return QStringLiteral("<table>") + html + QStringLiteral("</table>");
}
