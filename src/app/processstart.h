#pragma once

// What the program does before anything else, kept free of Qt and of the project's
// libraries: the executable decides here whether to start again, before it loads them.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#include <malloc.h>
#include <unistd.h>
#endif

namespace processstart
{

// The C library's tunables text (the GLIBC_TUNABLES variable) that asks it for transparent
// huge pages for its large blocks, given the current text and the system's setting (the
// contents of /sys/kernel/mm/transparent_hugepage/enabled, e.g. "always [madvise] never").
// Empty when nothing should change: huge pages are given only on request only where the
// setting is "madvise", and a text that already says something of them is the user's choice.
inline std::string tunablesAskingForHugePages(const std::string &tunables,
                                              const std::string &setting)
{
    if (setting.find("[madvise]") == std::string::npos ||
        tunables.find("glibc.malloc.hugetlb") != std::string::npos)
        return std::string();
    const std::string ask = "glibc.malloc.hugetlb=1";
    return tunables.empty() ? ask : tunables + ':' + ask;
}

// Starts the program again, in place and with the same arguments, with the tunables above
// when they change anything (the C library reads them only when a program starts). Call
// first thing in main(); returns only when it does not restart.
inline void restartAskingForHugePages(char **argv)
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
    std::FILE *file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
    if (!file)
        return;
    char setting[256] = {};
    const size_t length = std::fread(setting, 1, sizeof(setting) - 1, file);
    std::fclose(file);
    const char *current = std::getenv("GLIBC_TUNABLES");
    const std::string tunables =
        tunablesAskingForHugePages(current ? current : "", std::string(setting, length));
    if (tunables.empty() || setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0)
        return;
    // The new start finds the tunable set and goes on; when it cannot start, this one does.
    execv("/proc/self/exe", argv);
#else
    (void)argv;
#endif
}

// Lets the C library serve blocks of up to 4 MB from its heaps instead of mapping each one
// afresh: the tables and column parts a large read grows and drops are then reused rather
// than faulted in page by page again (a quarter of a million-row read on a virtual machine),
// while larger blocks still go back to the system as soon as they are freed. A threshold the
// user set in GLIBC_TUNABLES is kept. Call early in main().
inline void keepMidSizedBlocksInHeap()
{
#if defined(__GLIBC__)
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.mmap_threshold"))
        return;
    // Above 4 MB the reuse stops paying: the memory held at the peak grew by a seventh for
    // a few per cent more speed.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
}

} // namespace processstart
