#pragma once

// Installs what the window side lends the engine before any document is opened: the dialogs
// behind the engine's questions and the plots of chart items. Part of installProgramServices.
void installWindowSide();

// Installs every service the program hands the engine through its hooks, in the order they
// depend on one another: first the window side (installWindowSide), which the application
// object's constructor already asks for the out-of-memory message it prepares, then the makers
// of the inputs, outputs and charts the scene adds (installItemMakers). Called once, before the
// application object is built, by the program in both the window and the command-line run, and
// by the test support of the window side as its application object starts. What needs the
// application object comes after it: the transform catalogue
// (Application::setTransformCatalog(makeTransformRegistry())) and, for a command-line run, the
// stop signal handlers.
void installProgramServices();
