#pragma once

// Installs what the window side lends the engine before any document is opened: the dialogs
// behind the engine's questions and the plots of chart items. The program calls it at
// start-up in both the window and the command-line run; tests of the window side call it
// before their first item is made.
void installWindowSide();
