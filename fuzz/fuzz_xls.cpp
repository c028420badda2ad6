// An .xls workbook read by an input item; the first byte picks the sheet (first, or "2") and the
// reading options, the rest is the file.
// A failed read must leave an empty dataset; a read that worked, rows as wide as the columns.

#include "fuzzenvironment.h"

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "graph/node.h"
#include "input/inputnode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzEnvironment::prepare();
    const QString path = FuzzEnvironment::scratchPath(QStringLiteral("input.xls"));
    const uint8_t flags = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    if (!FuzzEnvironment::writeFile(path, bytes))
        return 0;

    InputOptions options;
    options.header = (flags & 1) ? 1 : 0;
    options.trimWhitespace = flags & 2;
    options.simplifyWhitespace = flags & 4;
    options.ignoreEmptyRows = flags & 8;
    options.ignoreExcelHiddenRows = flags & 16;
    options.ignoreExcelHiddenColumns = flags & 32;
    options.ignoredRows = (flags >> 6) & 1;
    const QString sheet = (flags & 128) ? QStringLiteral("2") : QString();
    InputNode node(MediumFile, 1, FormatExcelXls, QString(), path, sheet, DelimiterComma,
                   QLatin1Char('*'), QStringLiteral("Automatic"), options,
                   QStringLiteral("input"));
    node.process(false, false);
    const Dataset *dataset = node.dataset();
    if (node.status() == StatusError && (dataset->hasColumns() || dataset->hasRows()))
        __builtin_trap();
    for (int r = 0; r < dataset->rowCount(); ++r) {
        if (dataset->row(RowIndex(r)).size() != dataset->columnCount())
            __builtin_trap();
    }
    return 0;
}
