#include "transforms/registry.h"

#include "transform/transform.h"
#include "transforms/column/transformconcat.h"
#include "transforms/column/transformcopy.h"
#include "transforms/column/transformgather.h"
#include "transforms/column/transformnewcol.h"
#include "transforms/column/transformremovecols.h"
#include "transforms/column/transformrenamecols.h"
#include "transforms/column/transformreorder.h"
#include "transforms/column/transformreshape.h"
#include "transforms/column/transformsplit.h"
#include "transforms/column/transformspread.h"
#include "transforms/merge/transformcross.h"
#include "transforms/merge/transforminterpolate.h"
#include "transforms/merge/transformintersect.h"
#include "transforms/merge/transformjoin.h"
#include "transforms/merge/transformlookup.h"
#include "transforms/merge/transformstack.h"
#include "transforms/merge/transformsubtract.h"
#include "transforms/row/transformdedupe.h"
#include "transforms/row/transformfilter.h"
#include "transforms/row/transformheader.h"
#include "transforms/row/transformsort.h"
#include "transforms/other/transformclone.h"
#include "transforms/other/transformstamp.h"
#include "transforms/other/transformtranspose.h"
#include "transforms/other/transformuuid.h"

// The one list of transform classes: each class adds one line `prototypes << new X;` (with
// its include above), in class-name order within its category's block. Static
// self-registration is avoided on purpose: the linker drops unreferenced objects of static
// libraries.
QList<Transform*> createTransformPrototypes()
{
    QList<Transform*> prototypes;

    // Merge
    prototypes << new TransformCross;
    prototypes << new TransformInterpolate;
    prototypes << new TransformIntersect;
    prototypes << new TransformJoin;
    prototypes << new TransformLookup;
    prototypes << new TransformStack;
    prototypes << new TransformSubtract;

    // Column
    prototypes << new TransformConcat;
    prototypes << new TransformCopy;
    prototypes << new TransformGather;
    prototypes << new TransformNewCol;
    prototypes << new TransformRemoveCols;
    prototypes << new TransformRenameCols;
    prototypes << new TransformReorder;
    prototypes << new TransformReshape;
    prototypes << new TransformSplit;
    prototypes << new TransformSpread;

    // Row
    prototypes << new TransformDedupe;
    prototypes << new TransformFilter;
    prototypes << new TransformHeader;
    prototypes << new TransformSort;

    // Other
    prototypes << new TransformClone;
    prototypes << new TransformStamp;
    prototypes << new TransformTranspose;
    prototypes << new TransformUUID;

    return prototypes;
}
