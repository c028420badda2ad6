#pragma once

// The makers of the items the scene adds (graph/itemmakers.h): inputs, outputs and charts
// with the user's defaults. The program's start installs them, as it hands the transform
// registry to the application.

// Installs the makers for every scene of the program.
void installItemMakers();
