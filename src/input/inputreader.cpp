#include "input/inputreader.h"

#include "data/fileformat.h"
#include "input/delimitedreader.h"

namespace
{

struct ReaderRow {
    int format;
    const InputReader *file;
    const InputReader *pastedText;
};

const DelimitedReader delimitedReader;

// One row per format. Pasted text of a format without a text reader of its own is read as
// delimited text (a spreadsheet's cells copied as tab-separated text, for one).
const ReaderRow readers[] = {
    {FormatDelimited, &delimitedReader, &delimitedReader},
    {FormatExcelXlsx, nullptr, &delimitedReader},
    {FormatExcelXls, nullptr, &delimitedReader},
    {FormatFixedWidth, nullptr, nullptr},
    {FormatJson, nullptr, nullptr},
    {FormatXml, nullptr, nullptr},
    {FormatVCard, nullptr, nullptr},
    {FormatYaml, nullptr, &delimitedReader},
    {FormatHtml, nullptr, &delimitedReader},
    {FormatMarkdown, nullptr, &delimitedReader},
    {FormatPlainText, nullptr, nullptr},
};

} // namespace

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
    return QStringLiteral("Reading %1 input is not supported yet").arg(fileFormatName(fileFormat));
}
