#pragma once

#include <QList>

#include <memory>

class Transform;
class TransformCatalog;

// One new prototype of every transform class, in registration order; the caller owns them.
// The registry and the document reader (without an application) call it; src/transforms/README.md
// says how a transform is added.
QList<Transform *> createTransformPrototypes();

// Readies the transforms for the program: the data layer names rules through the Verify
// catalogue, the unit catalogue is built, and one prototype of every transform is made,
// sorted by display name without regard to case. The program's start calls it once and
// hands the catalogue to the application (Application::setTransformCatalog).
std::unique_ptr<TransformCatalog> makeTransformRegistry();

// Sorts transforms by display name without regard to case (equal names keep their order).
void sortByDisplayName(QList<Transform *> &transforms);
