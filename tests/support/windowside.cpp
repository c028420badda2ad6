// Linked into every test program of the window side: installs the dialogs and chart plots the
// window lends the engine, as the program does at start-up.

#include "mainwindow/windowside.h"

#include <QCoreApplication>

Q_COREAPP_STARTUP_FUNCTION(installWindowSide)
