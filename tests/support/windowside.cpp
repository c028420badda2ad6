// Linked into every test program of the window side: installs, as its application object
// starts, what the program installs at start-up (installProgramServices): the dialogs and
// chart plots the window lends the engine and the makers of the items the scene adds.

#include "mainwindow/windowside.h"

#include <QCoreApplication>

Q_COREAPP_STARTUP_FUNCTION(installProgramServices)
