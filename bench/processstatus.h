#pragma once

// The benchmarks' reading of this process's memory figures from /proc/self/status.

#include <QByteArray>
#include <QFile>
#include <QList>

// A field of /proc/self/status ("VmRSS:", "VmHWM:" ...) in bytes; -1 when it cannot be read.
inline double statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(field)) {
            bool ok = false;
            const double kb = line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble(&ok);
            return ok ? kb * 1024.0 : -1;
        }
    }
    return -1;
}

// Resets the peak resident size (VmHWM) to the present one, so that it measures what follows.
inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
