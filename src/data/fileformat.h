#pragma once

#include <QList>
#include <QMap>
#include <QString>

// The kinds of data file that inputs read and outputs write. Documents and settings store the
// integer code, so the values never change.
enum FileFormat : int {
    FormatDelimited = 0,
    FormatExcelXlsx = 1,
    FormatExcelXls = 2,
    FormatFixedWidth = 3,
    FormatJson = 4,
    FormatXml = 5,
    FormatVCard = 6,
    FormatYaml = 7,
    FormatHtml = 8,
    FormatMarkdown = 9,
    FormatPlainText = 10,
    // One past the last format: "no format" in extension maps and look-ups.
    NoFileFormat = 11
};

// Display name, e.g. "Delimited text"; empty for a code outside 0..10.
QString fileFormatName(int format);
// Extension of a new file of the format, lower case without dot ("csv"); empty outside 0..10.
QString fileFormatExtension(int format);
// One-line description; empty outside 0..10.
QString fileFormatDescription(int format);

// Formats offered for an input, in chooser order; excludeExcel drops XLSX and XLS.
QList<int> inputFileFormatValues(bool excludeExcel);
// Formats offered for an output, in chooser order.
QList<int> outputFileFormatValues();

// Default maps from a lower-case extension without dot to a format code, built on each call.
// "txt" reads as Fixed width and writes as Plain text.
QMap<QString, int> defaultInputExtensions();
QMap<QString, int> defaultOutputExtensions();

// Whether the format has a header row (false for JSON, XML, vCard and YAML).
bool fileFormatHasHeader(int format);
// Whether an output of the format can carry a file comment (XML, YAML, HTML, Markdown).
bool fileFormatHasComment(int format);
// Whether an input of the format reads its text in a chosen encoding.
bool fileFormatReadsEncoding(int format);
// Whether an output of the format writes text in a chosen encoding.
bool fileFormatWritesEncoding(int format);
// Whether an input of the format reads a tree of values, laid out as long or wide rows (JSON,
// XML).
bool fileFormatReadsTree(int format);
// Whether the reader of the format can skip leading, empty and hidden rows.
bool fileFormatCanIgnoreRows(int format);
// Whether a new output of the format writes a byte order mark (all but JSON).
bool fileFormatByteOrderMarkByDefault(int format);
// Whether inputs can read the format (the input chooser's list).
bool fileFormatIsReadable(int format);
// True for Excel XLSX and Excel XLS.
bool isExcelFormat(int format);

// Delimiter of a new output written to `path`: Tab when the extension begins with "t",
// else Comma.
int defaultDelimiterForPath(const QString &path);
// Quoting of a new output written to `path`: Never when the extension begins with "t",
// else As needed.
int defaultOutputQuotingForPath(const QString &path);

// Guesses the format of pasted text: Delimited text, Fixed width, JSON, XML, vCard or Plain
// text. Looks at no more than 1000 characters beyond the bracket and marker tests.
int sniffFileFormat(const QString &text);
