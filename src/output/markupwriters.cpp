/*
 * Turns a dataset into an HTML page, a padded Markdown table or bare text lines. Each write method
 * unpacks the options and calls its free function, which sets up the stream, builds the text in
 * the block of a TextBlockSink, flushes that block between rows and ends by collecting warnings.
 * Cells come through one CellReader, wrapped in EncodedCells where they are converted first. Text
 * is cleaned of unwritable characters in place, from the offset where it was appended, so a flush
 * may not come between taking that offset and cleaning.
 */
#include "output/markupwriters.h"

#include "data/codepoints.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "output/cellreader.h"
#include "output/outputoptions.h"
#include "output/textwriteframe.h"
#include "output/unwritablecharacters.h"
#include "output/yamlvcardwriters.h"

#include <QTextStream>

#include <algorithm>

namespace
{

// Holds no <, >, & or quote, so the escaping in writeHtml leaves it as it is. A selector with >
// would come out as &gt;, which HTML does not decode inside a style element.
const char StyleSheet[] = "table,td,th{border:1px solid black;text-align:left;vertical-align:top;"
                          "border-spacing:0px;border-color:gray;font-family:Verdana,sans-serif;}"
                          "th{background-color:#E0E0E0;}td,th{padding:5px;}";

void reportEvery1000(const WriteProgress &progress, int r, int rows)
{
    // Row 0 reports too; the end does not, so 1500 rows give calls at 0 and 1000 only.
    if (progress && r % 1000 == 0)
        progress(r, rows);
}

// The backslashes directly before position i of text.
int backslashesBefore(const QChar *text, int i)
{
    int count = 0;
    // The count < i test stops the scan at the start of the text, so a run of backslashes that
    // opens the cell is not read past.
    while (count < i && text[i - 1 - count] == QLatin1Char('\\'))
        ++count;
    return count;
}

// A cell as one Markdown table cell: pipes escaped (the backslashes right before a pipe
// doubled, so that none of them escapes the pipe's own backslash), every line break (CR LF,
// CR, LF) "<br>".
QString markdownCell(const QString &text)
{
    // Text without a pipe or line break is returned as it is, which spares building a second
    // string.
    bool plain = true;
    for (const QChar c : text) {
        if (c == QLatin1Char('|') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('|')) {
            // The backslashes already copied are added once more. For a\|b one is before the pipe,
            // so the result is a, three backslashes, the pipe and b: two read as one backslash,
            // the third escapes the pipe.
            out.append(QString(backslashesBefore(text.constData(), i), QLatin1Char('\\')));
            out += QLatin1String("\\|");
        } else if (c == QLatin1Char('\r')) {
            out += QLatin1String("<br>");
            // The LF of a CR LF is skipped, or one line break would give two <br>.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("<br>");
        } else {
            out += c;
        }
    }
    return out;
}

// The length of markdownCell(text) in characters (a pair one) once NUL is left out of it,
// without building it.
int markdownLength(const QString &text)
{
    const QChar *c = text.constData();
    const QChar *end = c + text.size();
    // Starts from the UTF-16 length and adjusts it only where markdownCell or the cleaning changes
    // it. Both functions have to change together, or the columns no longer line up.
    int length = text.size();
    for (; c != end; ++c) {
        const ushort u = c->unicode();
        // The characters that need a longer form, and NUL, are not above the pipe in code order,
        // so letters beyond ASCII leave here early; only surrogate pairs need a look.
        if (u > '|') {
            // A pair (an emoji) is one character wide.
            if (QChar::isHighSurrogate(u) && c + 1 != end && c[1].isLowSurrogate()) {
                --length;
                ++c;
            }
            continue;
        }
        if (u == '|') {
            // One for the added backslash and one for each doubled one: a\|b has length 4 and
            // gives 4 + 1 + 1 = 6.
            length += 1 + backslashesBefore(text.constData(), int(c - text.constData()));
        } else if (u == 0) {
            length -= 1;
        } else if (u == '\n') {
            // One character becomes the four of <br>.
            length += 3;
        } else if (u == '\r') {
            // CR LF gives one "<br>" for its two characters.
            const bool pair = c + 1 != end && c[1] == QLatin1Char('\n');
            length += pair ? 2 : 3;
            if (pair)
                ++c;
        }
    }
    return length;
}

} // namespace

// Builds the page top down through the line helper; only data cells are appended piece by piece,
// which spares a temporary string for each. Title and comment are escaped whatever the escape flag
// says.
bool writeHtml(QTextStream &stream, const Dataset &dataset, bool byteOrderMark,
               const QString &encoding, int indentWidth, const QString &title,
               const QString &comment, int lineEnding, bool writeHeader, bool escape,
               const WriteProgress &progress, QString *error, QString *message)
{
    if (!beginTextWrite(stream, encoding, byteOrderMark, error))
        return false;
    const QString t = lineEndingText(lineEnding);
    // A negative width counts as no indent.
    const QString indent(std::max(0, indentWidth), QLatin1Char(' '));
    TextBlockSink sink(stream);
    QString &out = sink.text();
    QVector<QString> indents;
    // The levels 0 to 5 are those used below; deeper nesting needs a higher bound here, since the
    // helper indexes the list directly.
    for (int level = 0; level <= 5; ++level)
        indents.append(indent.repeated(level));
    UnwritableCount unwritable(UnwritableRule::Text);
    const auto line = [&](int level, const QString &text) {
        out += indents.at(level);
        // Only the text is cleaned, not the indent before it or the terminator after it.
        const int start = out.size();
        out += text;
        unwritable.clean(out, start);
        out += t;
    };
    // What the encoding cannot hold is written as character references.
    const EncodingCheck &encodable = sink.encoding();
    const auto referenced = [&encodable](QString text) {
        encodable.escapeUnheld(text, 0, appendCharacterReference);
        return text;
    };
    // An escaped cell's CR is a reference too: a reader turns a CR written as it is into LF.
    const auto cellText = [escape, &referenced](const QString &text) {
        if (!escape)
            return referenced(text);
        // Escaping comes first: done later, it would turn the & of the CR reference and of the
        // encoding's references into &amp;.
        QString escaped = text.toHtmlEscaped();
        escaped.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
        return referenced(escaped);
    };
    CellReader cells(dataset);
    EncodedCells escaped(cells, [&cellText](const QString &text, int) { return cellText(text); });
    // Escaping turns > into &gt;, so a --> inside the comment does not end it early.
    if (!comment.isEmpty())
        line(0, QStringLiteral("<!--%1-->").arg(comment.toHtmlEscaped()));
    line(0, QStringLiteral("<!DOCTYPE html>"));
    line(0, QStringLiteral("<html>"));
    line(1, QStringLiteral("<head>"));
    line(2, QStringLiteral("<meta charset=\"%1\"/>").arg(encoding));
    line(2, QStringLiteral("<title>") + referenced(title.toHtmlEscaped()) +
                QStringLiteral("</title>"));
    line(2, QStringLiteral("<style>") + QString::fromLatin1(StyleSheet).toHtmlEscaped() +
                QStringLiteral("</style>"));
    line(1, QStringLiteral("</head>"));
    line(1, QStringLiteral("<body>"));
    line(2, QStringLiteral("<table>"));
    line(3, QStringLiteral("<tbody>"));
    const int columns = dataset.columnCount();
    if (writeHeader) {
        const QStringList names = dataset.columnNames();
        line(4, QStringLiteral("<tr>"));
        for (int c = 0; c < columns; ++c)
            line(5, QStringLiteral("<th>") + cellText(names.value(c)) + QStringLiteral("</th>"));
        line(4, QStringLiteral("</tr>"));
    }
    const int rows = dataset.rowCount();
    for (int r = 0; r < rows; ++r) {
        reportEvery1000(progress, r, rows);
        cells.prefetchAhead(r);
        line(4, QStringLiteral("<tr>"));
        for (int c = 0; c < columns; ++c) {
            out += indents.at(5);
            out += QLatin1String("<td>");
            const int start = out.size();
            // With escaping off and an encoding that holds everything there is nothing to convert,
            // so the cell goes straight into the block.
            if (escape || !encodable.holdsAll())
                out += escaped.at(r, c);
            else
                cells.appendTo(out, r, c);
            unwritable.clean(out, start);
            out += QLatin1String("</td>");
            out += t;
        }
        line(4, QStringLiteral("</tr>"));
        // Flushed between rows only, as the start offsets of the cells point into the block.
        sink.flushIfFull();
    }
    line(3, QStringLiteral("</tbody>"));
    line(2, QStringLiteral("</table>"));
    line(1, QStringLiteral("</body>"));
    line(0, QStringLiteral("</html>"));
    appendWriterMessage(message, unwritable.message(dataset, writeHeader, FormatHtml));
    appendWriterMessage(message, sink.unheldMessage(dataset, encoding, false, false));
    return endTextWrite(stream, sink, error);
}

// Goes over the rows twice, first to measure and then to write, because the padding of the first
// line already depends on the widest cell of the last row. Progress is reported in the second pass
// only.
bool writeMarkdown(QTextStream &stream, const Dataset &dataset, bool byteOrderMark,
                   const QString &encoding, const QString &comment, int lineEnding,
                   bool writeHeader, const WriteProgress &progress, QString *error,
                   QString *message)
{
    if (!beginTextWrite(stream, encoding, byteOrderMark, error))
        return false;
    const QString t = lineEndingText(lineEnding);
    TextBlockSink sink(stream);
    QString &block = sink.text();
    UnwritableCount unwritable(UnwritableRule::Text);
    if (!comment.isEmpty()) {
        block += QStringLiteral("<!--%1-->").arg(comment.toHtmlEscaped());
        // The comment is the first text in the block, so cleaning from 0 covers just it.
        unwritable.clean(block, 0);
        // The second terminator leaves an empty line between the comment and the table.
        block += t + t;
    }
    const int columns = dataset.columnCount();
    const int rows = dataset.rowCount();
    QStringList names = headerKeys(dataset);
    for (QString &name : names) {
        name = markdownCell(name);
        // Cleaned before it is measured, so that a dropped NUL does not count in the width. Names
        // that are not written are not cleaned, which keeps them out of the warning's count.
        if (writeHeader)
            unwritable.clean(name, 0);
    }

    // First pass: the width of every column.
    QVector<int> widths(std::max(columns, 1), 3);
    for (int c = 0; c < columns; ++c) {
        if (writeHeader)
            widths[c] = std::max(widths[c], codePointCount(names.value(c)));
    }
    CellReader cells(dataset);
    EncodedCells lengths(cells, [](const QString &text, int) { return markdownLength(text); });
    EncodedCells markdown(cells, [](const QString &text, int) { return markdownCell(text); });
    for (int r = 0; r < rows; ++r) {
        cells.prefetchAhead(r);
        for (int c = 0; c < columns; ++c) {
            const int length = lengths.at(r, c);
            if (length > widths[c])
                widths[c] = length;
        }
    }

    // As long as the widest column, so any padding can be taken from its front without building a
    // string per cell.
    const QString spaces(*std::max_element(widths.cbegin(), widths.cend()), QLatin1Char(' '));
    const auto writeLine = [&](const auto &textOf) {
        for (int c = 0; c < columns; ++c) {
            block += QLatin1String("| ");
            const int start = block.size();
            block += textOf(c);
            unwritable.clean(block, start);
            // Padded by characters, so that a cell with an emoji lines up with the others.
            const int size = codePointCount(QStringView(block).mid(start));
            // The size is taken after cleaning, from the text as it stands in the block, so it
            // agrees with what markdownLength counted.
            if (size < widths[c])
                block.append(spaces.constData(), widths[c] - size);
            block += QLatin1Char(' ');
        }
        block += QLatin1Char('|');
        block += t;
        sink.flushIfFull();
    };
    if (writeHeader) {
        writeLine([&](int c) { return names.value(c); });
        // Two more dashes than the width cover the spaces beside a cell: at width 3, both "| abc "
        // and "|-----" take six characters.
        for (int c = 0; c < columns; ++c)
            block += QLatin1Char('|') + QString(widths[c] + 2, QLatin1Char('-'));
        block += QLatin1Char('|');
        block += t;
    }
    for (int r = 0; r < rows; ++r) {
        reportEvery1000(progress, r, rows);
        cells.prefetchAhead(r);
        writeLine([&](int c) { return markdown.at(r, c); });
    }
    appendWriterMessage(message, unwritable.message(dataset, writeHeader, FormatMarkdown));
    appendWriterMessage(message, sink.unheldMessage(dataset, encoding, writeHeader, true));
    return endTextWrite(stream, sink, error);
}

// Nothing separates the cells: ab and c give the line abc. A line break inside a cell is written
// as it is, so a row can span several lines.
bool writePlainText(QTextStream &stream, const Dataset &dataset, bool byteOrderMark,
                    const QString &encoding, int lineEnding, bool writeHeader,
                    const WriteProgress &progress, QString *error, QString *message)
{
    if (!beginTextWrite(stream, encoding, byteOrderMark, error))
        return false;
    const QString t = lineEndingText(lineEnding);
    TextBlockSink sink(stream);
    QString &block = sink.text();
    UnwritableCount unwritable(UnwritableRule::Text);
    if (writeHeader) {
        for (const QString &name : dataset.columnNames()) {
            const int start = block.size();
            block += name;
            unwritable.clean(block, start);
        }
        block += t;
    }
    const int rows = dataset.rowCount();
    const int columns = dataset.columnCount();
    CellReader cells(dataset);
    for (int r = 0; r < rows; ++r) {
        reportEvery1000(progress, r, rows);
        cells.prefetchAhead(r);
        for (int c = 0; c < columns; ++c) {
            const int start = block.size();
            cells.appendTo(block, r, c);
            unwritable.clean(block, start);
        }
        block += t;
        sink.flushIfFull();
    }
    appendWriterMessage(message, unwritable.message(dataset, writeHeader, FormatPlainText));
    appendWriterMessage(message, sink.unheldMessage(dataset, encoding, writeHeader, true));
    return endTextWrite(stream, sink, error);
}

// The free functions take error before message, the interface message before error. Both are
// QString pointers, so a swap would compile without notice.
bool HtmlWriter::write(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
                       const WriteProgress &progress, QString *message, QString *error) const
{
    // Without item options the default of a new item applies, which is to escape.
    const bool escape =
        options.itemOptions ? options.itemOptions->html.escape : HtmlWriteOptions().escape;
    return writeHtml(stream, dataset, options.byteOrderMark, options.encoding, options.indentWidth,
                     options.title, options.comment, options.lineEnding, options.writeHeader,
                     escape, progress, error, message);
}

// The title and indent width have no place in a Markdown table and are not passed on.
bool MarkdownWriter::write(QTextStream &stream, const Dataset &dataset,
                           const TextWriteOptions &options, const WriteProgress &progress,
                           QString *message, QString *error) const
{
    return writeMarkdown(stream, dataset, options.byteOrderMark, options.encoding, options.comment,
                         options.lineEnding, options.writeHeader, progress, error, message);
}

// Neither title nor comment is passed on, as plain text has no syntax to set them apart from the
// data.
bool PlainTextWriter::write(QTextStream &stream, const Dataset &dataset,
                            const TextWriteOptions &options, const WriteProgress &progress,
                            QString *message, QString *error) const
{
    return writePlainText(stream, dataset, options.byteOrderMark, options.encoding,
                          options.lineEnding, options.writeHeader, progress, error, message);
}
