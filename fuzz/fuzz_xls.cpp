// An .xls workbook read by an input item.
// The first byte picks the sheet and the input options, the rest is the file
// (FuzzEnvironment::readWorkbookFile).

#include "fuzzenvironment.h"

#include "data/fileformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::readWorkbookFile(FormatExcelXls, QStringLiteral("input.xls"), data, size);
    return 0;
}
