#pragma once

// Enumerations of input items, output items and runs. Same family of functions as in
// enumerations.h: values list, display name, conversion of a stored integer.

#include <QChar>
#include <QList>
#include <QString>

// Delimiter of delimited text.
enum Delimiter : int {
    DelimiterAutomatic = 0,
    DelimiterComma,
    DelimiterSemicolon,
    DelimiterColon,
    DelimiterTab,
    DelimiterPipe,
    DelimiterCaret,
    DelimiterSpace,
    DelimiterCustom,
    DelimiterUnitSeparator
};

// Codes in chooser order: Automatic (addAutomatic), Comma, Semi-colon, Colon
// (addColonAndSpace), Pipe, Caret, Tab, Unit separator, Space (addColonAndSpace),
// Custom (addCustom).
QList<int> delimiterValues(bool addAutomatic, bool addColonAndSpace, bool addCustom);
// Display text; other codes give "Comma (,)".
QString delimiterName(int code);
// Character of a delimiter; custom is returned for Custom (8); Automatic and other codes
// give a comma.
QChar delimiterChar(int delimiter, QChar custom = QChar());
// 0..9 kept, else 0.
int toDelimiter(int value);

// Line endings of written text.
enum LineEnding : int {
    LineEndingAutomatic = 0,
    LineEndingWindows,
    LineEndingUnix,
    LineEndingOldMac,
    LineEndingRecordSeparator
};

// Display text; with automaticAsWindows, Automatic reads "Windows (CRLF)". Others: empty.
QString lineEndingName(int code, bool automaticAsWindows = false);
// Characters written; Automatic and other codes give CR LF.
QString lineEndingText(int lineEnding);
// 0..4 kept, else 0.
int toLineEnding(int value);

// Quoting of delimited input.
enum InputQuoting : int { InputQuotingAutomatic = 0, InputQuotingQuoted, InputQuotingUnquoted };

QString inputQuotingName(int code);
int toInputQuoting(int value);

// Quoting of delimited output.
enum OutputQuoting : int { OutputQuotingAsNeeded = 0, OutputQuotingAlways, OutputQuotingNever };

QString outputQuotingName(int code);
int toOutputQuoting(int value);

// One output file or one file for each value of a column.
enum SingleOrMulti : int { SingleFile = 0, MultipleFiles };

QString singleOrMultiName(int code);

// How JSON and XML inputs spread nested arrays.
enum LongOrWide : int { WideMoreColumns = 0, LongMoreRows };

QString longOrWideName(int code);
// 0 kept, every other integer gives 1.
int toLongOrWide(int value);

// Where an item reads or writes.
enum IOMedium : int { MediumFile = 0, MediumClipboard, MediumFolder };

// "File"/"file", "Clipboard"/"clipboard", "Folder"/"folder"; other codes give the file text.
QString ioMediumName(int code, bool capitalised);
int toIOMedium(int value);

// The Columns option of a fixed-width input.
enum FixedWidthMode : int { FixedWidthManual = 0, FixedWidthAutomatic };

QString fixedWidthModeName(int code);
// 0 kept, every other integer gives 1.
int toFixedWidthMode(int value);

// Where an input adds its meta-information columns.
enum MetaInfoPosition : int { MetaNotAdded = 0, MetaAtStart, MetaAtEnd, MetaEveryRow };

QString metaInfoPositionName(int code);
int toMetaInfoPosition(int value);

// Format of one column of an Excel output.
enum ExcelFormat : int {
    ExcelAutomatic = 0,
    ExcelBoolean,
    ExcelDate,
    ExcelGeneral,
    ExcelNumber,
    ExcelText,
    ExcelFormula,
    ExcelTime,
    ExcelHyperlink
};

QList<int> excelFormatValues();
QString excelFormatName(int code);
int toExcelFormat(int value);
// The per-column formats as plain integers, for the document writer.
QList<int> toIntList(const QList<ExcelFormat> &formats);

// How an Excel output chooses column formats.
enum ExcelFormatsMode : int { ExcelFormatsAutomatic = 0, ExcelFormatsGeneral, ExcelFormatsManual };

QList<int> excelFormatsModeValues();
QString excelFormatsModeName(int code);
int toExcelFormatsMode(int value);

// Value type of one column of a JSON output.
enum JsonType : int { JsonAutomatic = 0, JsonBoolean, JsonNumber, JsonString, JsonRawData };

QList<int> jsonTypeValues();
QString jsonTypeName(int code);
int toJsonType(int value);
QList<int> toIntList(const QList<JsonType> &types);

// How a JSON output chooses value types.
enum JsonTypesMode : int { JsonTypesAutomatic = 0, JsonTypesString, JsonTypesManual };

QList<int> jsonTypesModeValues();
QString jsonTypesModeName(int code);
int toJsonTypesMode(int value);

// Write mode of an output.
enum WriteMode : int { WriteDisabled = 0, WriteOverwrite, WriteAppend, WriteNew };

QList<int> writeModeValues();
QString writeModeName(int code);
// 0..3 kept, else 1 (Overwrite).
int toWriteMode(int value);

// Whether an Excel output overwrites the whole file (0) or only its sheet (1).
int toOverwriteSheet(int value);

// How much a batch or command-line run logs.
enum Verbosity : int {
    VerbositySilent = 0,
    VerbositySummary,
    VerbosityNormal,
    VerbosityExtra,
    VerbosityMaximum
};

// 1..4, preceded by 0 when includeSilent.
QList<int> verbosityValues(bool includeSilent);
QString verbosityName(int code);
// Description of one code ("No output." for other codes).
QString verbosityDescription(int code);
// One "name: description" line per code of verbosityValues(includeSilent), "\n"-joined.
QString verbosityDescription(bool includeSilent);

// Processing state of an item.
enum NodeStatus : int { StatusToDo = 0, StatusProcessing, StatusDone, StatusError };

// Display text; other codes give an empty text.
QString nodeStatusName(int code);

// The two directions of an item's connections.
enum ConnectionDirection : int { ConnectionOutgoing = 0, ConnectionIncoming };
