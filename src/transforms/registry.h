#pragma once

#include <QList>

class Transform;

// One new prototype of every transform class, in registration order; the caller owns them.
QList<Transform *> createTransformPrototypes();
