#pragma once

// The whole program: the application object, then the window, or a command-line run. The
// executable's main() calls it after setting how the C library keeps mid-sized blocks.
int quarrowProgramMain(int argc, char *argv[]);
