#pragma once

// How many threads a large pass may spread over without crowding other processes.

#include <QFile>
#include <QThread>

#include <algorithm>

// The cores other processes leave idle: the cores less the one-minute load average (which
// counts the calling thread), at least 1. All cores when the load cannot be read.
inline int idleProcessorCores()
{
    const int cores = std::max(1, QThread::idealThreadCount());
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (!loadavg.open(QIODevice::ReadOnly))
        return cores;
    bool ok = false;
    const double load = loadavg.readLine().split(' ').value(0).toDouble(&ok);
    if (!ok)
        return cores;
    return std::max(1, std::min(cores, cores - int(load + 0.5) + 1));
}
