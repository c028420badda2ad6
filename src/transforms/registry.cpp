/*
 * Creates one prototype object of each listed transform class and wraps them in a catalogue that
 * owns them and finds them by name. makeTransformRegistry is the way in for the program: it first
 * connects the rule names and builds the unit map, then creates the prototypes, sorts them by
 * display name and hands them to a TransformRegistry. The order of the creation list therefore
 * shows only to direct callers of createTransformPrototypes, and between transforms whose display
 * names are equal. The list holds raw pointers, so ownership passes by agreement: to the caller
 * first, then to the registry.
 */
#include "transforms/registry.h"
#include "transforms/other/unitcatalogue.h"

#include "app/application.h"
#include "data/dataset.h"
#include "transform/records/verifycatalogue.h"
#include "transform/transform.h"
#include "transforms/analysis/transformbin.h"
#include "transforms/analysis/transformcluster.h"
#include "transforms/analysis/transformcorrelate.h"
#include "transforms/analysis/transformcount.h"
#include "transforms/analysis/transformdiff.h"
#include "transforms/analysis/transformngram.h"
#include "transforms/analysis/transformpivot.h"
#include "transforms/analysis/transformstats.h"
#include "transforms/analysis/transformsummary.h"
#include "transforms/analysis/transformtotal.h"
#include "transforms/column/transformcalculate.h"
#include "transforms/column/transformcompare.h"
#include "transforms/column/transformconcat.h"
#include "transforms/column/transformcopy.h"
#include "transforms/column/transformgather.h"
#include "transforms/column/transformif.h"
#include "transforms/column/transformmoving.h"
#include "transforms/column/transformnewcol.h"
#include "transforms/column/transformoffset.h"
#include "transforms/column/transformpseudonym.h"
#include "transforms/column/transformremovecols.h"
#include "transforms/column/transformrenamecols.h"
#include "transforms/column/transformreorder.h"
#include "transforms/column/transformreshape.h"
#include "transforms/column/transformsplit.h"
#include "transforms/column/transformsplitname.h"
#include "transforms/column/transformspread.h"
#include "transforms/format/transformcase.h"
#include "transforms/format/transformchop.h"
#include "transforms/format/transformdateformat.h"
#include "transforms/format/transformdecode.h"
#include "transforms/format/transformextract.h"
#include "transforms/format/transformfilldown.h"
#include "transforms/format/transforminsert.h"
#include "transforms/format/transformlist.h"
#include "transforms/format/transformnumbase.h"
#include "transforms/format/transformnumberformat.h"
#include "transforms/format/transformpad.h"
#include "transforms/format/transformreplacemulti.h"
#include "transforms/format/transformscale.h"
#include "transforms/format/transformslide.h"
#include "transforms/format/transformunfill.h"
#include "transforms/format/transformwhitespace.h"
#include "transforms/merge/transformcross.h"
#include "transforms/merge/transforminterpolate.h"
#include "transforms/merge/transformintersect.h"
#include "transforms/merge/transformjoin.h"
#include "transforms/merge/transformlookup.h"
#include "transforms/merge/transformstack.h"
#include "transforms/merge/transformsubtract.h"
#include "transforms/other/transformclone.h"
#include "transforms/other/transformhash.h"
#include "transforms/other/transformimpute.h"
#include "transforms/other/transformjavascript.h"
#include "transforms/other/transformoutliers.h"
#include "transforms/other/transformrandom.h"
#include "transforms/other/transformstamp.h"
#include "transforms/other/transformsubstitute.h"
#include "transforms/other/transformtranspose.h"
#include "transforms/other/transformunits.h"
#include "transforms/other/transformuuid.h"
#include "transforms/other/transformverify.h"
#include "transforms/row/transformconcatrows.h"
#include "transforms/row/transformdedupe.h"
#include "transforms/row/transformfilter.h"
#include "transforms/row/transformheader.h"
#include "transforms/row/transformnewrows.h"
#include "transforms/row/transformrownum.h"
#include "transforms/row/transformsample.h"
#include "transforms/row/transformsequence.h"
#include "transforms/row/transformslice.h"
#include "transforms/row/transformsort.h"
#include "transforms/row/transformsplitrows.h"
#include "transforms/row/transformunique.h"

#include <algorithm>
#include <memory>

// The one list of transform classes: each class adds one line `prototypes << new X;` (with
// its include above), in class-name order within its category's block. Static
// self-registration is avoided on purpose: the linker drops unreferenced objects of static
// libraries.
QList<Transform *> createTransformPrototypes()
{
    // A class left out of this list is unknown to the registry, as nothing else here adds to it.
    // Each call makes a fresh set of objects, so two callers never share a prototype and each must
    // delete its own.
    QList<Transform *> prototypes;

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
    prototypes << new TransformConcat;
    prototypes << new TransformCopy;
    prototypes << new TransformGather;
    prototypes << new TransformIf;
    prototypes << new TransformMoving;
    prototypes << new TransformNewCol;
    prototypes << new TransformOffset;
    prototypes << new TransformPseudonym;
    prototypes << new TransformRemoveCols;
    prototypes << new TransformRenameCols;
    prototypes << new TransformReorder;
    prototypes << new TransformReshape;
    prototypes << new TransformSplit;
    prototypes << new TransformSplitName;
    prototypes << new TransformSpread;

    // Row
    prototypes << new TransformConcatRows;
    prototypes << new TransformDedupe;
    prototypes << new TransformFilter;
    prototypes << new TransformHeader;
    prototypes << new TransformNewRows;
    prototypes << new TransformRowNum;
    prototypes << new TransformSample;
    prototypes << new TransformSequence;
    prototypes << new TransformSlice;
    prototypes << new TransformSort;
    prototypes << new TransformSplitRows;
    prototypes << new TransformUnique;

    // Format
    prototypes << new TransformCase;
    prototypes << new TransformChop;
    prototypes << new TransformDateFormat;
    prototypes << new TransformDecode;
    prototypes << new TransformExtract;
    prototypes << new TransformFillDown;
    prototypes << new TransformInsert;
    prototypes << new TransformList;
    prototypes << new TransformNumBase;
    prototypes << new TransformNumberFormat;
    prototypes << new TransformPad;
    prototypes << new TransformReplaceMulti;
    prototypes << new TransformScale;
    prototypes << new TransformSlide;
    prototypes << new TransformUnfill;
    prototypes << new TransformWhitespace;

    // Analysis
    prototypes << new TransformBin;
    prototypes << new TransformCluster;
    prototypes << new TransformCorrelate;
    prototypes << new TransformCount;
    prototypes << new TransformDiff;
    prototypes << new TransformNgram;
    prototypes << new TransformPivot;
    prototypes << new TransformStats;
    prototypes << new TransformSummary;
    prototypes << new TransformTotal;

    // Other
    prototypes << new TransformClone;
    prototypes << new TransformHash;
    prototypes << new TransformImpute;
    prototypes << new TransformJavascript;
    prototypes << new TransformOutliers;
    prototypes << new TransformRandom;
    prototypes << new TransformStamp;
    prototypes << new TransformSubstitute;
    prototypes << new TransformTranspose;
    // Stands before TransformUnits because names are ordered by character code, where the capital
    // "U" (0x55) comes before the small "n" (0x6E).
    prototypes << new TransformUUID;
    prototypes << new TransformUnits;
    prototypes << new TransformVerify;

    // Only the pointers are copied out; from here the objects belong to the caller.
    return prototypes;
}

namespace
{

// The prototypes of the program's transforms, deleted with the registry.
class TransformRegistry : public TransformCatalog
{
public:
    // Takes over the objects behind the pointers, so the code that passes them in must not delete
    // them. They have to be allocated with new, since the destructor uses delete.
    explicit TransformRegistry(QList<Transform *> prototypes) : m_prototypes(std::move(prototypes))
    {
    }
    ~TransformRegistry() override
    {
        // Each pointer leaves the list before its object is deleted, so the list never holds a
        // dangling pointer while a transform's destructor runs. Deletion goes from the last
        // display name to the first.
        while (!m_prototypes.isEmpty())
            delete m_prototypes.takeLast();
    }
    // A copy would hold the same pointers, and the second destructor would delete every transform
    // again.
    TransformRegistry(const TransformRegistry &) = delete;
    TransformRegistry &operator=(const TransformRegistry &) = delete;

    // The caller gets its own list but not the objects: the pointers stay valid only as long as
    // the registry lives, and must not be deleted. Sorting or trimming the returned list leaves
    // the registry as it was.
    QList<Transform *> prototypes() const override { return m_prototypes; }
    Transform *prototype(const QString &name) const override
    {
        // Compares the internal name exactly, with case, not the display name used for sorting.
        // Should two transforms share a name, the one earlier in display order is found.
        for (Transform *transform : m_prototypes) {
            if (transform->name() == name)
                return transform;
        }
        // An unknown name is an ordinary outcome, so callers must test for null before using the
        // result.
        return nullptr;
    }

private:
    // Keeps the order it was given, which is display order when makeTransformRegistry builds the
    // object. It is not changed until destruction.
    QList<Transform *> m_prototypes;
};

} // namespace

void sortByDisplayName(QList<Transform *> &transforms)
{
    // Lowering both sides keeps capitals from sorting ahead: by plain character code "Verify"
    // would come before "split", as "V" is 0x56 and "s" is 0x73. The comparison goes by character
    // code, not by the rules of a language, so a name starting with "é" lands after "z". A stable
    // sort is what keeps equal names in their incoming order.
    std::stable_sort(transforms.begin(), transforms.end(),
                     [](const Transform *a, const Transform *b) {
                         return a->displayName().toLower() < b->displayName().toLower();
                     });
}

// The returned pointer is the sole owner of the catalogue, and destroying it deletes every
// prototype. Anything that keeps a prototype pointer must be finished before then.
std::unique_ptr<TransformCatalog> makeTransformRegistry()
{
    // Rule-failure tool tips in the data layer name rules through the Verify catalogue.
    Dataset::columnRuleNameFunction = verifyColumnRuleName;
    // Both hooks are static members of Dataset, so they serve every dataset in the process and
    // stay set after the registry is gone. Going through them lets the data layer show rule names
    // without depending on the transforms.
    Dataset::datasetRuleNameFunction = verifyDatasetRuleName;

    // The Units transform reads the unit catalogue through this map at every run.
    buildUnitMap();
    // From here until the registry is constructed these are plain owning pointers, so an early
    // return added in between would have to delete them.
    QList<Transform *> prototypes = createTransformPrototypes();
    sortByDisplayName(prototypes);
    // The registry receives a copy of the sorted list. The local list still holds the same
    // pointers, but it goes away without deleting them, which leaves the registry as the one
    // owner.
    return std::make_unique<TransformRegistry>(prototypes);
}
