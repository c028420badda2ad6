// Linked into every test program of the engine: installs, as its application object starts,
// what the engine's own start-up installs (the makers of the inputs, outputs and charts the
// scene adds), and nothing of the window side: a test of the engine runs as the command line
// does.

#include "document/itemmakers.h"

#include <QCoreApplication>

Q_COREAPP_STARTUP_FUNCTION(installItemMakers)
