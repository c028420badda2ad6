#include "output/outputwriter.h"

#include "data/fileformat.h"
#include "output/delimitedwriter.h"

namespace
{

struct WriterRow {
    int format;
    const OutputWriter *writer;
};

const DelimitedWriter delimitedWriter;

// One row per text format. Fixed width is written as delimited text until it has a writer of
// its own.
const WriterRow writers[] = {
    {FormatDelimited, &delimitedWriter},
    {FormatFixedWidth, &delimitedWriter},
    {FormatJson, nullptr},
    {FormatXml, nullptr},
    {FormatVCard, nullptr},
    {FormatYaml, nullptr},
    {FormatHtml, nullptr},
    {FormatMarkdown, nullptr},
    {FormatPlainText, nullptr},
};

} // namespace

const OutputWriter *outputWriterFor(int fileFormat)
{
    for (const WriterRow &row : writers) {
        if (row.format == fileFormat)
            return row.writer;
    }
    return nullptr;
}

QString writerNotSupportedMessage(int fileFormat)
{
    return QStringLiteral("Writing %1 files is not supported yet").arg(fileFormatName(fileFormat));
}
