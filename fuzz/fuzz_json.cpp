// JSON text read into a data tree and laid out as rows, as the JSON reader does. The size of
// the input picks the layout and the cleaning flags, so that every text is read one way.

#include "data/datatree.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                    static_cast<int>(size));
    const bool longLayout = size & 1;
    const bool trim = size & 2;
    const bool clean = size & 4;
    DataTreeNode root(nullptr, QString(), QString(), DataTreeNode::NoSourceType);
    QString error;
    if (DataTreeNode::fromJsonText(json, &root, longLayout, trim, clean, &error)) {
        QStringList columns;
        QList<QStringList> rows;
        DataTreeNode::flattenToRows({}, &root, columns, rows, longLayout, 0.0, 1.0, 0.0, 1.0);
    } else if (error.isEmpty() || root.hasChildren()) {
        __builtin_trap(); // a failed read names its reason and adds nothing
    }
    clearJsonStringPool();
    return 0;
}
