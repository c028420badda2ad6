#pragma once

#include <QByteArray>

// Memory in use by this process in gigabytes of 2^30 bytes: the anonymous resident memory
// plus swapped-out memory. 0 when the figure cannot be read.
double processMemoryUsageGB();

// The RssAnon plus VmSwap figures of a /proc/<pid>/status text, in bytes; false in `ok`
// when RssAnon is missing or a figure does not parse (VmSwap may be missing).
qint64 parseProcessStatusMemory(const QByteArray &statusText, bool *ok);

// Hands the memory that the process freed back to the system (glibc keeps freed blocks for
// reuse, so a process that held a large dataset would go on holding its memory). Called once
// a document's items are gone; cheap when little was freed.
void returnFreedMemory();
