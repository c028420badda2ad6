#include "transforms/registry.h"

#include "transform/transform.h"
#include "transforms/column/transformcalculate.h"
#include "transforms/column/transformcompare.h"
#include "transforms/column/transformif.h"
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
#include "transforms/analysis/transformbin.h"
#include "transforms/analysis/transformcorrelate.h"
#include "transforms/analysis/transformcount.h"
#include "transforms/analysis/transformpivot.h"
#include "transforms/analysis/transformstats.h"
#include "transforms/analysis/transformsummary.h"
#include "transforms/analysis/transformtotal.h"
#include "transforms/merge/transformintersect.h"
#include "transforms/merge/transformjoin.h"
#include "transforms/merge/transformlookup.h"
#include "transforms/merge/transformstack.h"
#include "transforms/merge/transformsubtract.h"
#include "transforms/other/transformsubstitute.h"
#include "transforms/row/transformconcatrows.h"
#include "transforms/row/transformdedupe.h"
#include "transforms/row/transformfilter.h"
#include "transforms/row/transformnewrows.h"
#include "transforms/row/transformsample.h"
#include "transforms/row/transformsequence.h"
#include "transforms/row/transformslice.h"
#include "transforms/row/transformsort.h"
#include "transforms/row/transformsplitrows.h"
#include "transforms/row/transformunique.h"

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
    prototypes << new TransformCompare;
    prototypes << new TransformIf;
    prototypes << new TransformSplitName;

    // Row
    prototypes << new TransformConcatRows;
    prototypes << new TransformDedupe;
    prototypes << new TransformFilter;
    prototypes << new TransformNewRows;
    prototypes << new TransformSample;
    prototypes << new TransformSequence;
    prototypes << new TransformSlice;
    prototypes << new TransformSort;
    prototypes << new TransformSplitRows;
    prototypes << new TransformUnique;

    // Analysis
    prototypes << new TransformBin;
    prototypes << new TransformCorrelate;
    prototypes << new TransformCount;
    prototypes << new TransformPivot;
    prototypes << new TransformStats;
    prototypes << new TransformSummary;
    prototypes << new TransformTotal;

    // Other
    prototypes << new TransformSubstitute;

    return prototypes;
}
