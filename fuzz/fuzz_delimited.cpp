// Delimited text read from a file by an input item with every guess on: the encoding (byte
// order marks, UTF-8), the delimiter, the quoting and the header row.

#include "fuzzenvironment.h"

#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "input/inputnode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::prepare();
    const QString path = FuzzEnvironment::scratchPath(QStringLiteral("input.csv"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    if (!FuzzEnvironment::writeFile(path, bytes))
        return 0;

    InputOptions options;
    options.header = 2;
    options.quoting = InputQuotingAutomatic;
    options.ignoreEmptyColumns = true;
    InputNode node(MediumFile, 1, FormatDelimited, QString(), path, QString(), DelimiterAutomatic,
                   QLatin1Char('*'), QStringLiteral("Automatic"), options, QStringLiteral("input"));
    node.process(false, false);
    return 0;
}
