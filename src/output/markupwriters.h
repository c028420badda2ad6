#pragma once

// Writing a dataset as an HTML page, a Markdown table or plain text lines.

#include "output/outputwriter.h"

#include <QString>

// Every writer sets the stream's codec and byte order mark flag, ends every line with the
// terminator of lineEnding, reports progress every 1000 rows (progress may be empty) and
// flushes. False, with error (may be null) set, for an unknown encoding (nothing written) or a
// stream that failed. NUL is left out and a lone surrogate written as U+FFFD
// (UnwritableRule::Text); message (may be null) then gets a warning that counts them.

// A complete page holding one table: the comment above the document type, the title and the
// fixed style sheet in the head, the header row (writeHeader) and one row per data row, each
// nesting level indented by indentWidth spaces. With escape, names and cells are HTML-escaped;
// the title and the comment always are.
bool writeHtml(QTextStream &stream, const Dataset &dataset, bool byteOrderMark,
               const QString &encoding, int indentWidth, const QString &title,
               const QString &comment, int lineEnding, bool writeHeader, bool escape,
               const WriteProgress &progress, QString *error = nullptr, QString *message = nullptr);

// A pipe table whose columns are padded to their widest text (at least 3), the header keys
// and a separator line first when writeHeader is set. "|" in names and cells is written "\|"
// and line breaks "<br>", so that every row stays one table line.
bool writeMarkdown(QTextStream &stream, const Dataset &dataset, bool byteOrderMark,
                   const QString &encoding, const QString &comment, int lineEnding,
                   bool writeHeader, const WriteProgress &progress, QString *error = nullptr,
                   QString *message = nullptr);

// The cells of each row run together as one line, the column names first when writeHeader.
bool writePlainText(QTextStream &stream, const Dataset &dataset, bool byteOrderMark,
                    const QString &encoding, int lineEnding, bool writeHeader,
                    const WriteProgress &progress, QString *error = nullptr,
                    QString *message = nullptr);

// The writers behind the table of writers.
class HtmlWriter : public OutputWriter
{
public:
    bool write(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
               const WriteProgress &progress, QString *message, QString *error) const override;
};

class MarkdownWriter : public OutputWriter
{
public:
    bool write(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
               const WriteProgress &progress, QString *message, QString *error) const override;
};

class PlainTextWriter : public OutputWriter
{
public:
    bool write(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
               const WriteProgress &progress, QString *message, QString *error) const override;
};
