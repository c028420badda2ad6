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

// The C library's tunables text (the GLIBC_TUNABLES variable) that asks it for transparent
// huge pages for its large blocks, given the current text and the system's setting (the
// contents of /sys/kernel/mm/transparent_hugepage/enabled, e.g. "always [madvise] never").
// Empty when nothing should change: huge pages are given only on request only where the
// setting is "madvise", and a text that already says something of them is the user's choice.
QByteArray tunablesAskingForHugePages(const QByteArray &tunables, const QByteArray &setting);

// Starts the program again, in place and with the same arguments, with the tunables above
// when they change anything (the C library reads them only when a program starts). Call
// first thing in main(); returns only when it does not restart.
void restartAskingForHugePages(char **argv);

// Lets the C library serve blocks of up to 4 MB from its heaps instead of mapping each one
// afresh: the tables and column parts a large read grows and drops are then reused rather
// than faulted in page by page again (a quarter of a million-row read on a virtual machine),
// while larger blocks still go back to the system as soon as they are freed. A threshold the
// user set in GLIBC_TUNABLES is kept. Call early in main().
void keepMidSizedBlocksInHeap();
