// XML read from a file by an input item.
// The first byte picks the input options, the rest is the file (FuzzEnvironment::readInputFile).

#include "fuzzenvironment.h"

#include "data/fileformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::readInputFile(FormatXml, QStringLiteral("input.xml"), data, size);
    return 0;
}
