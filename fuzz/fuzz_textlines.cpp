// Plain text read from a file by an input item, a row per line.
// The first byte picks the input options, the rest is the file (FuzzEnvironment::readInputFile).

#include "fuzzenvironment.h"

#include "data/fileformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::readInputFile(FormatPlainText, QStringLiteral("input.txt"), data, size);
    return 0;
}
