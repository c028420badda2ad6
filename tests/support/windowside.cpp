// Linked into every test program of the window side: installs what the program installs at
// start-up, the makers of the items the scene adds, and the dialogs and chart plots the window
// lends the engine.

#include "mainwindow/windowside.h"
#include "document/itemmakers.h"

#include <QCoreApplication>

Q_COREAPP_STARTUP_FUNCTION(installItemMakers)
Q_COREAPP_STARTUP_FUNCTION(installWindowSide)
