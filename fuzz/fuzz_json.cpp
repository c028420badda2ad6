// JSON text read into a data tree and laid out as rows, as the JSON reader does. The size of
// the input picks the layout and the cleaning flags, so that every text is read one way.

#include "data/datatree.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <unistd.h>

namespace
{

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// What the process held when the current input began.
qint64 baseline = 0;

// Stands in for the program's memory limit: stops a walk once the process grew by 64 MB
// over the baseline (sibling arrays in the long layout multiply rows).
void checkMemory(double)
{
    if (residentBytes() > baseline + (qint64(64) << 20))
        throw std::length_error("memory limit");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size));
    baseline = residentBytes();
    const bool longLayout = size & 1;
    const bool trim = size & 2;
    const bool clean = size & 4;
    DataTreeNode root(nullptr, QString(), QString(), DataTreeNode::NoSourceType);
    QString error;
    if (DataTreeNode::fromJsonText(json, &root, longLayout, trim, clean, &error)) {
        QStringList columns;
        QList<QStringList> rows;
        try {
            DataTreeNode::flattenToRows(checkMemory, &root, columns, rows, longLayout, 0.0, 1.0,
                                        0.0, 1.0);
        } catch (const std::length_error &) {
            // stopped as the memory limit stops a read
        }
    } else if (error.isEmpty() || root.hasChildren()) {
        __builtin_trap(); // a failed read names its reason and adds nothing
    }
    clearJsonStringPool();
    return 0;
}
