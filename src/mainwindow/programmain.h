#pragma once

#include <QtGlobal>

// The whole program after the executable's first steps (processstart.h): the application
// object, then the window, or a command-line run. The executable loads this library only
// once it knows that it does not start again, and calls this function by name.
extern "C" Q_DECL_EXPORT int quarrowProgramMain(int argc, char *argv[]);
