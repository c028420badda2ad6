#pragma once

#include <QList>

class Transform;

// One new prototype of every transform class, in registration order; the caller owns them.
// The application and the document reader call it; src/transforms/README.md says how a
// transform is added.
QList<Transform *> createTransformPrototypes();
