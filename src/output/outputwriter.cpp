/*
 * Finds the writer for a file format code by scanning a fixed table of shared writer objects, and
 * words the warning for a code that has none.
 */
#include "output/outputwriter.h"

#include "data/fileformat.h"
#include "output/datatreewriters.h"
#include "output/delimitedwriter.h"
#include "output/markupwriters.h"
#include "output/yamlvcardwriters.h"

namespace
{

struct WriterRow {
    int format;
    const OutputWriter *writer;
};

// One const object serves all writes of its format; what differs between writes arrives as
// arguments of write().
const DelimitedWriter delimitedWriter;
const JsonWriter jsonWriter;
const XmlWriter xmlWriter;
const VCardWriter vCardWriter;
const YamlWriter yamlWriter;
const HtmlWriter htmlWriter;
const MarkdownWriter markdownWriter;
const PlainTextWriter plainTextWriter;

// One row per text format. Fixed width is written as delimited text until it has a writer of
// its own.
const WriterRow writers[] = {
    {FormatDelimited, &delimitedWriter}, {FormatFixedWidth, &delimitedWriter},
    {FormatJson, &jsonWriter},           {FormatXml, &xmlWriter},
    {FormatVCard, &vCardWriter},         {FormatYaml, &yamlWriter},
    {FormatHtml, &htmlWriter},           {FormatMarkdown, &markdownWriter},
    {FormatPlainText, &plainTextWriter},
};

} // namespace

const OutputWriter *outputWriterFor(int fileFormat)
{
    // The first match wins, so a second row for the same format would never be reached.
    for (const WriterRow &row : writers) {
        if (row.format == fileFormat)
            return row.writer;
    }
    // Excel has no row and ends here, so callers must test for null.
    return nullptr;
}

QString writerNotSupportedMessage(int fileFormat)
{
    return QStringLiteral("Writing %1 files is not supported").arg(fileFormatName(fileFormat));
}
