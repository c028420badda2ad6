#include "transforms/registry.h"

#include "transform/transform.h"
#include "transforms/analysis/transformcount.h"
#include "transforms/analysis/transformpivot.h"
#include "transforms/analysis/transformtotal.h"
#include "transforms/merge/transformintersect.h"
#include "transforms/merge/transformjoin.h"
#include "transforms/merge/transformstack.h"
#include "transforms/merge/transformsubtract.h"
#include "transforms/row/transformdedupe.h"
#include "transforms/row/transformfilter.h"
#include "transforms/row/transformsort.h"
#include "transforms/row/transformunique.h"

// The one list of transform classes: each class adds one line `prototypes << new X;` (with
// its include above), in class-name order within its category's block. Static
// self-registration is avoided on purpose: the linker drops unreferenced objects of static
// libraries.
QList<Transform*> createTransformPrototypes()
{
    QList<Transform*> prototypes;

    // Merge
    prototypes << new TransformIntersect;
    prototypes << new TransformJoin;
    prototypes << new TransformStack;
    prototypes << new TransformSubtract;

    // Row
    prototypes << new TransformDedupe;
    prototypes << new TransformFilter;
    prototypes << new TransformSort;
    prototypes << new TransformUnique;

    // Analysis
    prototypes << new TransformCount;
    prototypes << new TransformPivot;
    prototypes << new TransformTotal;

    return prototypes;
}
