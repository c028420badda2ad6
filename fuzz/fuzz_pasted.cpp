// Pasted text parsed into a dataset. The first byte picks the delimiter and the flags, the
// rest is the text (UTF-8).

#include "data/dataset.h"

#include <QString>
#include <QTextStream>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char delimiters[] = {',', ';', '\t', '|', '^', ' ', '"', '\n'};
    const uint8_t flags = data[0];
    QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    QTextStream stream(&text, QIODevice::ReadOnly);
    const QChar delimiter = QLatin1Char(delimiters[flags & 7]);
    const int skipRows = (flags >> 3) & 3;
    Dataset dataset(stream, delimiter, skipRows, flags & 0x20, flags & 0x40, flags & 0x80);
    // Every row must be as wide as the dataset.
    for (int r = 0; r < dataset.rowCount(); ++r) {
        if (dataset.row(RowIndex(r)).size() != dataset.columnCount())
            __builtin_trap();
    }
    return 0;
}
