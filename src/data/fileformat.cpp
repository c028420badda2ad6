/*
 * Answers questions about file formats from one constant table and guesses the format of a piece
 * of text. The yes/no and text look-ups go through formatInfo, which turns a code into its table
 * row or null, so an unknown code gives false or an empty string. Which formats can be read or
 * written is not in the table but in two hand-ordered lists, from which the extension maps are
 * built. No state is kept between calls.
 */
#include "data/fileformat.h"

#include "data/enumerationsio.h"
#include "data/paths.h"

#include <algorithm>

namespace
{

// One row per format, in code order: what the code asks of a format is looked up here, so
// that a new format is one row rather than a case in every switch.
struct FormatInfo {
    // The texts are Latin-1 literals, converted to QString on each look-up. The rows below are
    // filled by position, so a field added or moved here must be added or moved in every row.
    const char *name;
    const char *extension;
    const char *description;
    bool hasHeader;
    bool hasComment;
    // Read as text in a chosen encoding (JSON is always Unicode; workbooks are binary).
    bool readsEncoding;
    // Written as text in a chosen encoding.
    bool writesEncoding;
    // The reader can skip rows at the start and empty or hidden rows.
    bool canIgnoreRows;
    // A new output of the format writes a byte order mark (JSON parsers reject one).
    bool byteOrderMarkByDefault;
    // Read as a tree of values, laid out as long or wide rows.
    bool readsTree;
};

// clang-format off
constexpr FormatInfo formats[] = {
    // name, extension, description,
    //   header, comment, reads encoding, writes encoding, ignores rows, byte order mark,
    //   reads a tree
    {"Delimited text", "csv", "Comma Separated Value (CSV), Tab Separated Value (TSV) etc.",
        true, false, true, true, true, true, false},
    {"Excel XLSX", "xlsx", "Excel spreadsheet (Excel 2007 and later)",
        true, false, false, false, true, true, false},
    {"Excel XLS", "xls", "Excel spreadsheet (Excel 2003 and earlier)",
        true, false, false, false, true, true, false},
    {"Fixed width", "txt", "Text file with columns of fixed width",
        true, false, true, false, true, true, false},
    {"JSON", "json", "JavaScript Object Notation",
        false, false, false, true, false, false, true},
    {"XML", "xml", "Extensible Markup Language",
        false, true, true, true, false, true, true},
    {"vCard", "vcf", "Virtual Contact File",
        false, false, true, true, true, true, false},
    {"YAML", "yaml", "Yet Another Markup Language",
        false, true, false, true, false, true, false},
    {"HTML", "html", "Hypertext Markup Language",
        true, true, false, true, false, true, false},
    {"Markdown", "md", "Markdown",
        true, true, false, true, false, true, false},
    {"Plain text", "log", "Plain text, one value per row",
        true, false, true, true, true, true, false},
};
// clang-format on
static_assert(sizeof(formats) / sizeof(formats[0]) == NoFileFormat,
              "one row per file format, in code order");

const FormatInfo *formatInfo(int format)
{
    // Codes arrive as plain integers, so both ends are checked; NoFileFormat itself also gives
    // null.
    if (format < 0 || format >= NoFileFormat)
        return nullptr;
    return &formats[format];
}

bool extensionStartsWithT(const QString &path)
{
    // The comparison is case-sensitive and looks at the first letter only, so "txt" and "tab"
    // count just as "tsv" does.
    return fileExtension(path).startsWith(QLatin1Char('t'));
}

} // namespace

QString fileFormatName(int format)
{
    const FormatInfo *info = formatInfo(format);
    return info ? QString::fromLatin1(info->name) : QString();
}

QString fileFormatExtension(int format)
{
    const FormatInfo *info = formatInfo(format);
    return info ? QString::fromLatin1(info->extension) : QString();
}

QString fileFormatDescription(int format)
{
    const FormatInfo *info = formatInfo(format);
    return info ? QString::fromLatin1(info->description) : QString();
}

QList<int> inputFileFormatValues(bool excludeExcel)
{
    // YAML, HTML and Markdown are in neither list, which is what makes fileFormatIsReadable false
    // for them.
    if (excludeExcel)
        return {FormatDelimited, FormatFixedWidth, FormatJson,
                FormatPlainText, FormatXml,        FormatVCard};
    return {FormatDelimited, FormatExcelXlsx, FormatExcelXls, FormatFixedWidth,
            FormatJson,      FormatPlainText, FormatXml,      FormatVCard};
}

QList<int> outputFileFormatValues()
{
    return {FormatDelimited, FormatExcelXlsx, FormatExcelXls, FormatHtml,  FormatJson,
            FormatPlainText, FormatMarkdown,  FormatXml,      FormatVCard, FormatYaml};
}

QMap<QString, int> defaultInputExtensions()
{
    QMap<QString, int> map;
    // Each format first claims its own table extension, which gives "txt" to Fixed width and "log"
    // to Plain text; the lines after the loop add further spellings.
    for (int format : inputFileFormatValues(false))
        map[fileFormatExtension(format)] = format;
    map[QStringLiteral("geojson")] = FormatJson;
    map[QStringLiteral("tsv")] = FormatDelimited;
    map[QStringLiteral("opml")] = FormatXml;
    return map;
}

QMap<QString, int> defaultOutputExtensions()
{
    QMap<QString, int> map;
    for (int format : outputFileFormatValues())
        map[fileFormatExtension(format)] = format;
    map[QStringLiteral("tsv")] = FormatDelimited;
    // Fixed width is not an output format, so the loop leaves "txt" unclaimed and this line does
    // not displace another format.
    map[QStringLiteral("txt")] = FormatPlainText;
    return map;
}

bool fileFormatHasHeader(int format)
{
    const FormatInfo *info = formatInfo(format);
    return info && info->hasHeader;
}

bool fileFormatHasComment(int format)
{
    const FormatInfo *info = formatInfo(format);
    return info && info->hasComment;
}

bool fileFormatReadsEncoding(int format)
{
    const FormatInfo *info = formatInfo(format);
    return info && info->readsEncoding;
}

bool fileFormatWritesEncoding(int format)
{
    const FormatInfo *info = formatInfo(format);
    return info && info->writesEncoding;
}

bool fileFormatReadsTree(int format)
{
    const FormatInfo *info = formatInfo(format);
    return info && info->readsTree;
}

bool fileFormatCanIgnoreRows(int format)
{
    const FormatInfo *info = formatInfo(format);
    return info && info->canIgnoreRows;
}

bool fileFormatByteOrderMarkByDefault(int format)
{
    const FormatInfo *info = formatInfo(format);
    return info && info->byteOrderMarkByDefault;
}

bool fileFormatIsReadable(int format)
{
    // Derived from the input list, so a format added there becomes readable here without a second
    // change.
    return inputFileFormatValues(false).contains(format);
}

bool isExcelFormat(int format)
{
    return format == FormatExcelXlsx || format == FormatExcelXls;
}

int defaultDelimiterForPath(const QString &path)
{
    return extensionStartsWithT(path) ? DelimiterTab : DelimiterComma;
}

int defaultOutputQuotingForPath(const QString &path)
{
    return extensionStartsWithT(path) ? OutputQuotingNever : OutputQuotingAsNeeded;
}

// Tests run from the most to the least specific, and the first that fits decides. The bracket and
// marker tests compare only the two ends of the trimmed text and parse nothing, so "[a] and [b]"
// is taken as JSON.
int sniffFileFormat(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return FormatDelimited;
    const auto bracketed = [&trimmed](char open, char close) {
        return trimmed.startsWith(QLatin1Char(open)) && trimmed.endsWith(QLatin1Char(close));
    };
    if (bracketed('[', ']') || bracketed('{', '}'))
        return FormatJson;
    if (bracketed('<', '>'))
        return FormatXml;
    if (trimmed.startsWith(QLatin1String("BEGIN:VCARD")) &&
        trimmed.endsWith(QLatin1String("END:VCARD")))
        return FormatVCard;

    // Short texts are taken as delimited; for long ones a sample from the middle decides.
    constexpr int shortLength = 100;
    constexpr int sampleLength = 1000;
    if (text.size() <= shortLength)
        return FormatDelimited;
    // The sample refers to the text without copying it. Lengths here are those of the untrimmed
    // text: with 5000 characters the sample covers positions 2000 to 2999, away from titles or
    // notes at either end.
    const QStringRef sample = text.size() <= sampleLength
                                  ? QStringRef(&text)
                                  : text.midRef((text.size() - sampleLength) / 2, sampleLength);

    // The count of the most frequent single delimiter is used, not the total, since a delimited
    // text normally sticks to one.
    int maxDelimiters = 0;
    for (int delimiter : delimiterValues(false, false, false))
        maxDelimiters = std::max(maxDelimiters, sample.count(delimiterChar(delimiter)));

    // Runs of three or more spaces hint at padded columns. Any other character, a line break
    // included, ends a run.
    int spaces = 0;
    int run = 0;
    int longRuns = 0;
    for (const QChar c : sample) {
        if (c == QLatin1Char(' ')) {
            ++spaces;
            ++run;
        } else {
            if (run >= 3)
                ++longRuns;
            run = 0;
        }
    }
    // A run that reaches the end of the sample has no following character to close it, so it is
    // counted here.
    if (run >= 3)
        ++longRuns;

    // Padding must clearly outweigh delimiters: with 40 commas, 120 spaces are enough for Fixed
    // width and 119 are not. This test precedes the next one, which would take padded columns with
    // few delimiters for Plain text.
    if (longRuns >= 2 && spaces >= 3 * maxDelimiters)
        return FormatFixedWidth;
    // Fewer than one delimiter in 40 characters means Plain text: in a sample of 1000, 24 commas
    // give Plain text and 26 give Delimited text.
    if (sample.size() * 0.025 > maxDelimiters)
        return FormatPlainText;
    return FormatDelimited;
}
