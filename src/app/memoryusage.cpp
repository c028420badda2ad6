#include "app/memoryusage.h"

#include <QFile>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#include <malloc.h>
#include <unistd.h>
#endif

namespace
{

// Reads "Name:   1234 kB" into bytes; false when the line is not of that form.
bool parseKilobytesLine(const QByteArray &line, qint64 *bytes)
{
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() != 3 || parts.at(2).toLower() != "kb")
        return false;
    bool ok = false;
    const qint64 kilobytes = parts.at(1).toLongLong(&ok);
    if (!ok || kilobytes < 0)
        return false;
    *bytes = kilobytes * 1024;
    return true;
}

} // namespace

qint64 parseProcessStatusMemory(const QByteArray &statusText, bool *ok)
{
    bool foundRss = false;
    qint64 total = 0;
    const QList<QByteArray> lines = statusText.split('\n');
    for (const QByteArray &line : lines) {
        const bool isRss = line.startsWith("RssAnon:");
        if (!isRss && !line.startsWith("VmSwap:"))
            continue;
        qint64 bytes = 0;
        if (!parseKilobytesLine(line, &bytes)) {
            if (ok)
                *ok = false;
            return 0;
        }
        total += bytes;
        foundRss = foundRss || isRss;
    }
    if (ok)
        *ok = foundRss;
    return foundRss ? total : 0;
}

double processMemoryUsageGB()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0.0;
    // /proc files report size 0, so read until the end rather than by size.
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return 0.0;
    bool ok = false;
    const qint64 bytes = parseProcessStatusMemory(text, &ok);
    if (!ok)
        return 0.0;
    return double(bytes) / 1073741824.0;
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void keepMidSizedBlocksInHeap()
{
#if defined(__GLIBC__)
    if (qgetenv("GLIBC_TUNABLES").contains("glibc.malloc.mmap_threshold"))
        return;
    // Above 4 MB the reuse stops paying: the memory held at the peak grew by a seventh for
    // a few per cent more speed.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
}

QByteArray tunablesAskingForHugePages(const QByteArray &tunables, const QByteArray &setting)
{
    if (!setting.contains("[madvise]") || tunables.contains("glibc.malloc.hugetlb"))
        return QByteArray();
    const QByteArray ask = "glibc.malloc.hugetlb=1";
    return tunables.isEmpty() ? ask : tunables + ':' + ask;
}

void restartAskingForHugePages(char **argv)
{
#if defined(__GLIBC__)
    // The tunable exists from version 2.35 of the C library on.
    int major = 0;
    int minor = 0;
    if (std::sscanf(gnu_get_libc_version(), "%d.%d", &major, &minor) != 2 ||
        major * 1000 + minor < 2035)
        return;
    // Under valgrind a new start would leave the tool behind.
    const char *preload = std::getenv("LD_PRELOAD");
    if (preload && std::strstr(preload, "vgpreload"))
        return;
    QFile file(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray tunables =
        tunablesAskingForHugePages(qgetenv("GLIBC_TUNABLES"), file.readAll());
    if (tunables.isEmpty() || setenv("GLIBC_TUNABLES", tunables.constData(), 1) != 0)
        return;
    // The new start finds the tunable set and goes on; when it cannot start, this one does.
    execv("/proc/self/exe", argv);
#else
    Q_UNUSED(argv);
#endif
}
