#include "app/processstart.h"

#if defined(QUARROW_PROGRAM_LINKED)
#include "mainwindow/programmain.h"
#else
#include <dlfcn.h>
#endif

#include <csignal>
#include <cstdio>

namespace
{

void ignoreFileSizeSignal(int) {}

} // namespace

int main(int argc, char *argv[])
{
    // Large files touch hundreds of megabytes of fresh memory; in pages of 4 KB every one
    // costs a fault and an address translation of its own, which on a virtual machine
    // doubled the time of a million-row run. The C library asks the system for huge pages
    // for its large blocks when its tunable says so, which it reads only when a program
    // starts. The program's libraries are loaded after that decision, so that a new start
    // does not load them twice.
    processstart::restartAskingForHugePages(argv);
    processstart::keepMidSizedBlocksInHeap();
    // A write past the file size limit (ulimit -f) would otherwise end the program on the
    // spot, without a word and with an append torn half way. Caught, the write fails with
    // EFBIG instead, and the item reports it and puts the file back as it was. A handler
    // rather than SIG_IGN: programs started from here get the default action again.
    std::signal(SIGXFSZ, ignoreFileSizeSignal);
#if defined(QUARROW_PROGRAM_LINKED)
    return quarrowProgramMain(argc, argv);
#else
    // Found through the executable's run path, beside the other libraries of the build.
    void *library = dlopen(QUARROW_WINDOW_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        std::fprintf(stderr, "quarrow: cannot load %s: %s\n", QUARROW_WINDOW_LIBRARY, dlerror());
        return 1;
    }
    using ProgramMain = int (*)(int, char **);
    const auto programMain = reinterpret_cast<ProgramMain>(dlsym(library, "quarrowProgramMain"));
    if (!programMain) {
        std::fprintf(stderr, "quarrow: %s has no program entry: %s\n", QUARROW_WINDOW_LIBRARY,
                     dlerror());
        return 1;
    }
    return programMain(argc, argv);
#endif
}
