#include "app/memoryusage.h"

#include "data/sanitizerbuild.h"

#include <QFile>
#include <QList>

#if defined(__GLIBC__)
#include <malloc.h>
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
    // Under AddressSanitizer the sanitizer's allocator serves every block: the C library's
    // heaps are never set up, and trimming them from a thread read through a null arena.
#if defined(__GLIBC__) && !QUARROW_ADDRESS_SANITIZER
    malloc_trim(0);
#endif
}
