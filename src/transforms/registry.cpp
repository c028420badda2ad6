#include "transforms/registry.h"

#include "transform/transform.h"
#include "transforms/column/transformcalculate.h"
#include "transforms/column/transformpseudonym.h"
#include "transforms/column/transformsplitname.h"
#include "transforms/format/transformcase.h"
#include "transforms/format/transformchop.h"
#include "transforms/format/transformdecode.h"
#include "transforms/format/transformextract.h"
#include "transforms/format/transforminsert.h"
#include "transforms/format/transformlist.h"
#include "transforms/format/transformpad.h"
#include "transforms/format/transformreplacemulti.h"
#include "transforms/format/transformwhitespace.h"
#include "transforms/merge/transformcross.h"
#include "transforms/merge/transforminterpolate.h"
#include "transforms/merge/transformintersect.h"
#include "transforms/merge/transformjoin.h"
#include "transforms/merge/transformlookup.h"
#include "transforms/merge/transformstack.h"
#include "transforms/merge/transformsubtract.h"
#include "transforms/other/transformhash.h"
#include "transforms/other/transformjavascript.h"
#include "transforms/other/transformrandom.h"
#include "transforms/other/transformsubstitute.h"
#include "transforms/other/transformverify.h"
#include "transforms/row/transformdedupe.h"
#include "transforms/row/transformfilter.h"
#include "transforms/row/transformsort.h"

// The one list of transform classes: each class adds one line `prototypes << new X;` (with
// its include above), in class-name order within its category's block. Static
// self-registration is avoided on purpose: the linker drops unreferenced objects of static
// libraries.
QList<Transform*> createTransformPrototypes()
{
    QList<Transform*> prototypes;

    // Format
    prototypes << new TransformCase;
    prototypes << new TransformChop;
    prototypes << new TransformDecode;
    prototypes << new TransformExtract;
    prototypes << new TransformInsert;
    prototypes << new TransformList;
    prototypes << new TransformPad;
    prototypes << new TransformReplaceMulti;
    prototypes << new TransformWhitespace;

    // Merge
    prototypes << new TransformCross;
    prototypes << new TransformInterpolate;
    prototypes << new TransformIntersect;
    prototypes << new TransformJoin;
    prototypes << new TransformLookup;
    prototypes << new TransformStack;
    prototypes << new TransformSubtract;

    // Column
    prototypes << new TransformCalculate;
    prototypes << new TransformPseudonym;
    prototypes << new TransformSplitName;

    // Row
    prototypes << new TransformDedupe;
    prototypes << new TransformFilter;
    prototypes << new TransformSort;

    // Other
    prototypes << new TransformHash;
    prototypes << new TransformJavascript;
    prototypes << new TransformRandom;
    prototypes << new TransformSubstitute;
    prototypes << new TransformVerify;

    return prototypes;
}
