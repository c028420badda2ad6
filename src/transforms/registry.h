#pragma once

#include <QList>

class Transform;

// One new prototype of every transform class, in registration order; the caller owns them.
// The application and the document reader call it; src/transforms/README.md says how a
// transform is added.
QList<Transform *> createTransformPrototypes();

// Readies the transforms for the program: the data layer names rules through the Verify
// catalogue, the unit catalogue is built, and one prototype of every transform is made,
// sorted by display name without regard to case. The caller owns the prototypes. The
// application calls it once at start-up.
QList<Transform *> setUpTransformRegistry();
