/*
 * Turns a dataset into text, HTML and clipboard data without changing it. The text and HTML
 * writers go through the rows one by one, with the header line first if there is one, and
 * toMimeData() bundles their results.
 */
#include "data/dataset.h"

#include "data/delimitedtext.h"
#include "data/enumerationsio.h"
#include "data/enumerationsui.h"
#include "data/textutils.h"

#include <QMimeData>

namespace
{

// Cell text made safe inside HTML element content.
QString htmlEscaped(const QString &text)
{
    // The ampersand must go first: replaced last, it would turn a fresh "&lt;" into "&amp;lt;".
    // Quotes are left alone, so the result suits element content, not attribute values.
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return escaped;
}

QString htmlRow(const QString &cellTag, const QStringList &cells)
{
    QString row;
    for (const QString &cell : cells)
        row += htmlTag(cellTag, htmlEscaped(cell));
    return htmlTag(QStringLiteral("tr"), row);
}

} // namespace

QString Dataset::toText(int format) const
{
    QStringList lines;
    lines.reserve(m_rowCount + 1);
    switch (format) {
    case CopyAsTsv: {
        const QChar tab(QLatin1Char('\t'));
        if (m_hasHeader)
            lines << delimitedLine(m_headerNames, tab, OutputQuotingNever);
        for (int r = 0; r < m_rowCount; ++r)
            lines << delimitedLine(row(RowIndex(r)), tab, OutputQuotingNever);
        break;
    }
    // Cells are run together without any separator.
    case CopyAsPlainText:
        if (m_hasHeader)
            lines << columnNames().join(QString());
        for (int r = 0; r < m_rowCount; ++r)
            lines << row(RowIndex(r)).join(QString());
        break;
    // Takes comma-separated output and also any format value not named above.
    default: {
        const QChar comma(QLatin1Char(','));
        if (m_hasHeader)
            lines << delimitedLine(m_headerNames, comma, OutputQuotingAsNeeded);
        for (int r = 0; r < m_rowCount; ++r)
            lines << delimitedLine(row(RowIndex(r)), comma, OutputQuotingAsNeeded);
        break;
    }
    }
    // Line endings go between the lines, so the text does not end with one, and an empty dataset
    // without a header gives an empty text.
    return lines.join(lineEndingText(LineEndingAutomatic));
}

// Cell texts are escaped in htmlRow() before they are wrapped; the table built from them must not
// be escaped again.
QString Dataset::toHtml() const
{
    QString body;
    if (m_hasHeader)
        body += htmlRow(QStringLiteral("th"), m_headerNames);
    for (int r = 0; r < m_rowCount; ++r)
        body += htmlRow(QStringLiteral("td"), row(RowIndex(r)));
    const QString table = htmlTag(QStringLiteral("table"), htmlTag(QStringLiteral("tbody"), body));
    return htmlTag(QStringLiteral("html"),
                   QStringLiteral("<head><meta charset=\"utf-8\"/></head>") +
                       htmlTag(QStringLiteral("body"), table));
}

// The object has no parent, so the caller owns it until it is handed on, say to the clipboard. The
// format affects the plain text alone: "text/csv" is comma-separated whatever was asked for.
QMimeData *Dataset::toMimeData(int format) const
{
    auto *data = new QMimeData;
    data->setText(toText(format));
    data->setHtml(toHtml());
    data->setData(QStringLiteral("text/csv"), toText(CopyAsCsv).toUtf8());
    return data;
}
