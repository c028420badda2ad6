#include "data/largearray.h"
#include "mainwindow/programmain.h"

int main(int argc, char *argv[])
{
    keepMidSizedBlocksInHeap();
    return quarrowProgramMain(argc, argv);
}
