#include "data/largearray.h"
#include "mainwindow/programmain.h"

#include <csignal>

namespace
{

void ignoreFileSizeSignal(int) {}

} // namespace

int main(int argc, char *argv[])
{
    keepMidSizedBlocksInHeap();
    // A write past the file size limit (ulimit -f) would otherwise end the program on the
    // spot, without a word and with an append torn half way. Caught, the write fails with
    // EFBIG instead, and the item reports it and puts the file back as it was. A handler
    // rather than SIG_IGN: programs started from here get the default action again.
    std::signal(SIGXFSZ, ignoreFileSizeSignal);
    return quarrowProgramMain(argc, argv);
}
