#pragma once

// The write options of an output item, apart from the item: the item holds one OutputOptions,
// and writers, option groups, the document reader and the output panel take it whole.

#include "data/columnref.h"
#include "data/enumerationsio.h"
#include "output/delimitedoutputoptions.h"
#include "output/exceloutputoptions.h"
#include "output/htmloutputoptions.h"
#include "output/jsonoutputoptions.h"
#include "output/xmloutputoptions.h"

#include <QChar>
#include <QString>

// Every write option of an output item besides those of IONode (path, sheet, delimiter,
// encoding, alias), with the values a new item starts with: the options of all formats,
// then one group per format with options of its own. The document reader fills one to
// rebuild an item (the column-bound options travel as their document texts beside it).
struct OutputOptions {
    // SingleFile, or MultipleFiles with the path of each row in filesColumn.
    int singleOrMulti = SingleFile;
    ColumnRef filesColumn;
    // Ask before a multi-file write.
    bool confirmMultiFile = true;
    // Text formats with a UTF encoding.
    bool byteOrderMark = true;
    // A WriteMode code.
    int writeMode = WriteOverwrite;
    // JSON and XML: leave out empty values.
    bool removeEmpty = true;
    // A LineEnding code; Automatic writes Windows line endings.
    int lineEndings = LineEndingAutomatic;
    bool writeHeader = true;
    // Append: the header only into an empty file.
    bool writeHeaderOnlyIfEmpty = true;
    // As entered, with its file-name variables.
    QString fileComment = QStringLiteral(" File created by Quarrow {version} at {date} {time} ");

    DelimitedWriteOptions delimited;
    ExcelWriteOptions excel;
    JsonWriteOptions json;
    XmlWriteOptions xml;
    HtmlWriteOptions html;
};

// The options of an output that name columns, as a document holds them: the files column's
// number, and the Excel formats' and JSON types' codes by column position (fields joined by
// U+001F). They mean columns only against the upstream dataset, so a load and every copy of an
// item hold them so until its upstream item has columns (OutputNode::resolvePendingOptions).
struct OutputColumnTexts {
    QString filesColumn;
    QString excelFormats;
    QString jsonTypes;
};

// An output item's options as read from a document, before the item is made.
struct OutputRecord {
    // Read before the groups: defaults may follow its extension.
    QString path;
    OutputOptions options;
    int delimiter = DelimiterComma;
    QChar customDelimiter = QLatin1Char('*');
    // The column options as the document holds them, resolved against the upstream columns
    // later.
    OutputColumnTexts columnTexts;
};
