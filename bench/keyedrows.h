#pragma once

// The generated file of the run benchmarks: "key,region,units,price" and `rows` rows whose
// keys are nearly all distinct (a fixed pseudo-random sequence, the same in every run).

#include <QByteArray>
#include <QFile>
#include <QString>

inline bool writeKeyedRows(const QString &path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk = "key,region,units,price\n";
    quint32 state = 12345;
    for (int i = 0; i < rows; ++i) {
        state = state * 1664525u + 1013904223u;
        chunk += "k" + QByteArray::number(state % 100000000u) + ",region" +
                 QByteArray::number(i % 7) + "," + QByteArray::number(i % 50) + "," +
                 QByteArray::number(i % 997) + ".5\n";
        if (chunk.size() > (1 << 20)) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return file.write(chunk) == chunk.size();
}
