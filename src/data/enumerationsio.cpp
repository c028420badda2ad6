/*
 * Supplies the choices for reading and writing data (delimiters, line endings, quoting, media,
 * cell and JSON types, write modes, verbosity and status) as code lists, display texts and
 * range-checked conversions. Two functions go further and give the actual delimiter character and
 * line ending text for a code. Everything is computed from the arguments, with no shared state or
 * call order. Name functions and conversions may treat an unknown code differently, so a stored
 * integer should be converted before it is named or used.
 */
#include "data/enumerationsio.h"

#include "data/enumerationcodes.h"

#include <QStringList>

namespace
{

// Shared check of most conversions below. It keeps 0 to count - 1, so callers pass their highest
// code plus one; a negative value fails too, since codeInRange compares as unsigned. An entry
// added above that highest code is replaced by the fallback until the caller's bound is raised.
int keepOr(int value, int count, int fallback)
{
    return codeInRange(value, count) ? value : fallback;
}

} // namespace

// The flags insert entries in the middle as well as at the ends, so a position means different
// delimiters in different lists. With no flag there are six entries starting with comma; with all
// three there are ten, starting with automatic and ending with custom. Store the code, not the
// position.
QList<int> delimiterValues(bool addAutomatic, bool addColonAndSpace, bool addCustom)
{
    QList<int> values;
    if (addAutomatic)
        values << DelimiterAutomatic;
    values << DelimiterComma << DelimiterSemicolon;
    if (addColonAndSpace)
        values << DelimiterColon;
    values << DelimiterPipe << DelimiterCaret << DelimiterTab << DelimiterUnitSeparator;
    if (addColonAndSpace)
        values << DelimiterSpace;
    if (addCustom)
        values << DelimiterCustom;
    return values;
}

QString delimiterName(int code)
{
    switch (code) {
    case DelimiterAutomatic:
        return QStringLiteral("Automatic");
    case DelimiterSemicolon:
        return QStringLiteral("Semi-colon (;)");
    case DelimiterColon:
        return QStringLiteral("Colon (:)");
    case DelimiterTab:
        // The doubled backslash shows the two characters \t to the user, not a real tab.
        return QStringLiteral("Tab (\\t)");
    case DelimiterPipe:
        return QStringLiteral("Pipe (|)");
    case DelimiterCaret:
        return QStringLiteral("Caret (^)");
    case DelimiterSpace:
        return QStringLiteral("Space ( )");
    case DelimiterCustom:
        return QStringLiteral("Custom");
    case DelimiterUnitSeparator:
        return QStringLiteral("Unit separator (0x1F)");
    // Comma and unknown codes share this name, whereas toDelimiter turns an unknown code into
    // automatic. The label of a bad value thus depends on whether it was converted first.
    default:
        return QStringLiteral("Comma (,)");
    }
}

// The custom character matters only for DelimiterCustom and is then returned unchecked, even when
// it is a null character.
QChar delimiterChar(int delimiter, QChar custom)
{
    switch (delimiter) {
    case DelimiterSemicolon:
        return QLatin1Char(';');
    case DelimiterColon:
        return QLatin1Char(':');
    case DelimiterTab:
        return QLatin1Char('\t');
    case DelimiterPipe:
        return QLatin1Char('|');
    case DelimiterCaret:
        return QLatin1Char('^');
    case DelimiterSpace:
        return QLatin1Char(' ');
    case DelimiterCustom:
        return custom;
    case DelimiterUnitSeparator:
        return QChar(0x1F);
    // DelimiterAutomatic has no character of its own and gives a comma here, as do unknown codes.
    // A caller that wants detection has to handle automatic before this call.
    default:
        return QLatin1Char(',');
    }
}

int toDelimiter(int value)
{
    return keepOr(value, DelimiterUnitSeparator + 1, DelimiterAutomatic);
}

// With automaticAsWindows the automatic entry carries the same label as the Windows one, which
// matches lineEndingText, where automatic also yields CRLF. The two codes stay distinct, so a
// label cannot be turned back into a code.
QString lineEndingName(int code, bool automaticAsWindows)
{
    switch (code) {
    case LineEndingAutomatic:
        return automaticAsWindows ? QStringLiteral("Windows (CRLF)") : QStringLiteral("Automatic");
    case LineEndingWindows:
        return QStringLiteral("Windows (CRLF)");
    case LineEndingUnix:
        return QStringLiteral("Mac\\Unix (LF)");
    case LineEndingOldMac:
        return QStringLiteral("Old Mac (CR)");
    case LineEndingRecordSeparator:
        return QStringLiteral("Record separator (0x1E)");
    default:
        return QString();
    }
}

QString lineEndingText(int lineEnding)
{
    switch (lineEnding) {
    case LineEndingUnix:
        return QStringLiteral("\n");
    case LineEndingOldMac:
        return QStringLiteral("\r");
    case LineEndingRecordSeparator:
        return QString(QChar(0x1E));
    // Reached for Windows, automatic and unknown codes, so the result is never empty and rows
    // always get a separator.
    default:
        return QStringLiteral("\r\n");
    }
}

// Unknown integers become automatic, for which lineEndingText gives CRLF.
int toLineEnding(int value)
{
    return keepOr(value, LineEndingRecordSeparator + 1, LineEndingAutomatic);
}

QString inputQuotingName(int code)
{
    switch (code) {
    case InputQuotingAutomatic:
        return QStringLiteral("Automatic");
    case InputQuotingQuoted:
        return QStringLiteral("Quoted");
    case InputQuotingUnquoted:
        return QStringLiteral("Unquoted");
    default:
        return QString();
    }
}

int toInputQuoting(int value)
{
    return keepOr(value, InputQuotingUnquoted + 1, InputQuotingAutomatic);
}

// Unknown codes give an empty text here, while toOutputQuoting makes them as needed; converting
// first avoids a blank label.
QString outputQuotingName(int code)
{
    switch (code) {
    case OutputQuotingAsNeeded:
        return QStringLiteral("As needed");
    case OutputQuotingAlways:
        return QStringLiteral("Always");
    case OutputQuotingNever:
        return QStringLiteral("Never");
    default:
        return QString();
    }
}

int toOutputQuoting(int value)
{
    return keepOr(value, OutputQuotingNever + 1, OutputQuotingAsNeeded);
}

QString singleOrMultiName(int code)
{
    // Only MultipleFiles is tested, so any other integer counts as a single file.
    return code == MultipleFiles ? QStringLiteral("Multiple files") : QStringLiteral("Single file");
}

QString longOrWideName(int code)
{
    switch (code) {
    case WideMoreColumns:
        return QStringLiteral("Wide (more columns)");
    case LongMoreRows:
        return QStringLiteral("Long (more rows)");
    default:
        return QString();
    }
}

int toLongOrWide(int value)
{
    // A two-way choice without a range check: everything except WideMoreColumns becomes long.
    // longOrWideName is stricter and gives an unknown code an empty text.
    return value == WideMoreColumns ? WideMoreColumns : LongMoreRows;
}

QString ioMediumName(int code, bool capitalised)
{
    switch (code) {
    case MediumClipboard:
        return capitalised ? QStringLiteral("Clipboard") : QStringLiteral("clipboard");
    case MediumFolder:
        return capitalised ? QStringLiteral("Folder") : QStringLiteral("folder");
    // File is the answer for unknown codes in both spellings, in line with the fallback of
    // toIOMedium.
    default:
        return capitalised ? QStringLiteral("File") : QStringLiteral("file");
    }
}

int toIOMedium(int value)
{
    return keepOr(value, MediumFolder + 1, MediumFile);
}

QString fixedWidthModeName(int code)
{
    switch (code) {
    case FixedWidthManual:
        return QStringLiteral("Manual");
    case FixedWidthAutomatic:
        return QStringLiteral("Automatic");
    default:
        return QString();
    }
}

int toFixedWidthMode(int value)
{
    // Only an exact match selects manual; any other integer ends up as automatic.
    return value == FixedWidthManual ? FixedWidthManual : FixedWidthAutomatic;
}

QString metaInfoPositionName(int code)
{
    switch (code) {
    case MetaAtStart:
        return QStringLiteral("At start");
    case MetaAtEnd:
        return QStringLiteral("At end");
    case MetaEveryRow:
        return QStringLiteral("Every row");
    default:
        return QStringLiteral("Not added");
    }
}

int toMetaInfoPosition(int value)
{
    return keepOr(value, MetaEveryRow + 1, MetaNotAdded);
}

QList<int> excelFormatValues()
{
    // Offers the codes in numeric order, so list position and code are equal here, unlike in
    // delimiterValues. ExcelHyperlink must stay the highest code for this list and toExcelFormat
    // to cover the whole table.
    return codeRange(ExcelHyperlink + 1);
}

QString excelFormatName(int code)
{
    switch (code) {
    case ExcelBoolean:
        return QStringLiteral("Boolean");
    case ExcelDate:
        return QStringLiteral("Date");
    case ExcelGeneral:
        return QStringLiteral("General");
    case ExcelNumber:
        return QStringLiteral("Number");
    case ExcelText:
        return QStringLiteral("Text");
    case ExcelFormula:
        return QStringLiteral("Formula");
    case ExcelTime:
        return QStringLiteral("Time");
    case ExcelHyperlink:
        return QStringLiteral("Hyperlink");
    default:
        return QStringLiteral("Automatic");
    }
}

int toExcelFormat(int value)
{
    return keepOr(value, ExcelHyperlink + 1, ExcelAutomatic);
}

// Copies the codes one by one because a QList of an enumeration does not convert to a QList<int>.
// Order, length and duplicates are kept, so entry n of the result belongs to entry n of the input;
// an empty list gives an empty list.
QList<int> toIntList(const QList<ExcelFormat> &formats)
{
    QList<int> values;
    values.reserve(formats.size());
    for (ExcelFormat format : formats)
        values.append(int(format));
    return values;
}

QList<int> excelFormatsModeValues()
{
    return codeRange(ExcelFormatsManual + 1);
}

QString excelFormatsModeName(int code)
{
    switch (code) {
    case ExcelFormatsGeneral:
        return QStringLiteral("General");
    case ExcelFormatsManual:
        return QStringLiteral("Manual");
    default:
        return QStringLiteral("Automatic");
    }
}

int toExcelFormatsMode(int value)
{
    return keepOr(value, ExcelFormatsManual + 1, ExcelFormatsAutomatic);
}

QList<int> jsonTypeValues()
{
    return codeRange(JsonRawData + 1);
}

QString jsonTypeName(int code)
{
    switch (code) {
    case JsonBoolean:
        return QStringLiteral("Boolean");
    case JsonNumber:
        return QStringLiteral("Number");
    case JsonString:
        return QStringLiteral("String");
    case JsonRawData:
        return QStringLiteral("Raw data");
    // JsonAutomatic and unknown codes share this name, the same choice as the fallback of
    // toJsonType.
    default:
        return QStringLiteral("Automatic");
    }
}

int toJsonType(int value)
{
    return keepOr(value, JsonRawData + 1, JsonAutomatic);
}

// Overload for JSON types with the same guarantees as the one for Excel formats; the element type
// of the list selects it.
QList<int> toIntList(const QList<JsonType> &types)
{
    QList<int> values;
    values.reserve(types.size());
    for (JsonType type : types)
        values.append(int(type));
    return values;
}

QList<int> jsonTypesModeValues()
{
    return codeRange(JsonTypesManual + 1);
}

QString jsonTypesModeName(int code)
{
    switch (code) {
    case JsonTypesString:
        return QStringLiteral("String");
    case JsonTypesManual:
        return QStringLiteral("Manual");
    default:
        return QStringLiteral("Automatic");
    }
}

int toJsonTypesMode(int value)
{
    return keepOr(value, JsonTypesManual + 1, JsonTypesAutomatic);
}

QList<int> writeModeValues()
{
    return codeRange(WriteNew + 1);
}

QString writeModeName(int code)
{
    switch (code) {
    case WriteDisabled:
        return QStringLiteral("Disabled");
    case WriteAppend:
        return QStringLiteral("Append");
    case WriteNew:
        return QStringLiteral("New");
    default:
        return QStringLiteral("Overwrite");
    }
}

int toWriteMode(int value)
{
    // An unknown integer becomes overwrite, not disabled, so a damaged setting still leads to a
    // mode that writes.
    return keepOr(value, WriteNew + 1, WriteOverwrite);
}

int toOverwriteSheet(int value)
{
    // Two codes are valid, 0 and 1; any other value, such as 2 or -1, becomes 0.
    return keepOr(value, 2, 0);
}

// Without the silent entry every later one moves up by one position, so summary is at 0 instead of
// 1. Read the code from the list and do not treat the position as the level.
QList<int> verbosityValues(bool includeSilent)
{
    QList<int> values;
    if (includeSilent)
        values << VerbositySilent;
    values << VerbositySummary << VerbosityNormal << VerbosityExtra << VerbosityMaximum;
    return values;
}

QString verbosityName(int code)
{
    switch (code) {
    case VerbositySummary:
        return QStringLiteral("Summary");
    case VerbosityNormal:
        return QStringLiteral("Normal");
    case VerbosityExtra:
        return QStringLiteral("Extra");
    case VerbosityMaximum:
        return QStringLiteral("Maximum");
    // Unknown codes are named silent, and the description by code answers "No output." for them,
    // so the two texts always fit together.
    default:
        return QStringLiteral("Silent");
    }
}

QString verbosityDescription(int code)
{
    switch (code) {
    case VerbositySummary:
        return QStringLiteral("Summary only.");
    case VerbosityNormal:
        return QStringLiteral("Summary + processing.");
    case VerbosityExtra:
        return QStringLiteral("Summary + processing + warnings.");
    case VerbosityMaximum:
        return QStringLiteral("Summary + processing + warnings + info.");
    default:
        return QStringLiteral("No output.");
    }
}

// Overload chosen by the argument type: a bool gives this text for all levels, an int the single
// line for one code. Passing a comparison result or a flag where a code is meant compiles and
// returns the whole list.
QString verbosityDescription(bool includeSilent)
{
    QStringList lines;
    const QList<int> values = verbosityValues(includeSilent);
    // The two-argument arg() fills both places in one pass, giving lines such as "Normal: Summary
    // + processing.". Taking the codes from verbosityValues keeps the lines in the order of that
    // list.
    for (int code : values)
        lines << QStringLiteral("%1: %2").arg(verbosityName(code), verbosityDescription(code));
    // Line breaks stand only between the entries, so the text has no trailing one: four lines
    // without silent, five with it.
    return lines.join(QLatin1Char('\n'));
}

QString nodeStatusName(int code)
{
    switch (code) {
    case StatusToDo:
        return QStringLiteral("Needs updating");
    case StatusProcessing:
        return QStringLiteral("Updating");
    case StatusDone:
        return QStringLiteral("Up to date");
    case StatusError:
        return QStringLiteral("Error");
    // An unknown status gives an empty text, so it is not passed off as one of the four real
    // states.
    default:
        return QString();
    }
}
