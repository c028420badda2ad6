#include "input/inputreader.h"

#include "data/fileformat.h"
#include "input/delimitedreader.h"
#include "input/fixedwidthreader.h"
#include "input/jsonreader.h"
#include "input/textlinesreader.h"
#include "input/vcardreader.h"
#include "input/xmlreader.h"

namespace
{

struct ReaderRow {
    int format;
    const InputReader *file;
    const InputReader *pastedText;
};

const DelimitedReader delimitedReader;
const FixedWidthReader fixedWidthFileReader(false);
const FixedWidthReader fixedWidthTextReader(true);
const JsonReader jsonReader;
const XmlReader xmlReader;
const VCardReader vCardReader;
const TextLinesReader textLinesReader;

// One row per format. Pasted text of a format without a text reader of its own is read as
// delimited text (a spreadsheet's cells copied as tab-separated text, for one).
const ReaderRow readers[] = {
    {FormatDelimited, &delimitedReader, &delimitedReader},
    {FormatExcelXlsx, nullptr, &delimitedReader},
    {FormatExcelXls, nullptr, &delimitedReader},
    {FormatFixedWidth, &fixedWidthFileReader, &fixedWidthTextReader},
    {FormatJson, &jsonReader, &jsonReader},
    {FormatXml, &xmlReader, &xmlReader},
    {FormatVCard, &vCardReader, &vCardReader},
    {FormatYaml, nullptr, &delimitedReader},
    {FormatHtml, nullptr, &delimitedReader},
    {FormatMarkdown, nullptr, &delimitedReader},
    {FormatPlainText, &textLinesReader, &textLinesReader},
};

} // namespace

bool InputReadContext::keepReading(qint64 charsRead) const
{
    if (!m_stopped && progress && !progress(charsRead))
        m_stopped = true;
    return !m_stopped;
}

std::function<bool(qint64)> InputReadContext::keepReadingFunction() const
{
    return [this](qint64 charsRead) { return keepReading(charsRead); };
}

const InputReader *inputReaderFor(int fileFormat, bool pastedText)
{
    for (const ReaderRow &row : readers) {
        if (row.format == fileFormat)
            return pastedText ? row.pastedText : row.file;
    }
    // Pasted text of no known format is read as delimited text.
    return pastedText ? &delimitedReader : nullptr;
}

QString readerNotSupportedMessage(int fileFormat)
{
    return QStringLiteral("Reading %1 input is not supported").arg(fileFormatName(fileFormat));
}
