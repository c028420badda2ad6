#pragma once

#include "transform/transform.h"

#include <QList>
#include <QString>

// Operations of the List transform; the key of each is what the "Operation" option shows and
// documents store.
enum ListOperation : int {
    ListAverage = 0,
    ListCount,
    ListCountDistinct,
    ListDedupe,
    ListFirst,
    ListLast,
    ListMaximum,
    ListMedian,
    ListMinimum,
    ListProduct,
    ListRemoveEmpty,
    ListRemoveEven,
    ListRemoveFirst,
    ListRemoveLast,
    ListRemoveOdd,
    ListReverseItems,
    ListReverseOrder,
    ListSortAscending,
    ListSortDescending,
    ListSum,
    ListTidy,
    ListTrim
};

// The operations in the order the "Operation" option offers them (Median before Maximum).
QList<int> listOperations();
// The key text of an operation ("Average", "CountDistinct", ...); "" for other values.
QString listOperationKey(int operation);
// The first operation whose key equals `key` exactly; Count when none does.
int listOperationFromKey(const QString &key);
// True for the operations whose result is a list of elements.
bool listOperationGivesList(int operation);
// The result of `operation` for the elements of one cell; list results are joined with
// `joiner`.
QString listOperationResult(int operation, const QStringList &elements, const QString &joiner);

// Treats each cell of one chosen column as a list of elements (split at a text or a regular
// expression), applies one list operation and writes the result into a new last column.
class TransformList : public Transform
{
public:
    TransformList();

    // "Auto_New_Name", "New_Name", "Column", "Delimiter_Type", "Delimiter", "Operation",
    // "Output_Delimiter".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformList>(); }
    // A copy of the upstream dataset with the new column; without a column or a delimiter
    // an unchanged copy. A regex delimiter that does not compile fails the item with a
    // copy of its input.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "New_Name" while the name is not automatic; "Output_Delimiter" for a regex delimiter
    // and an operation whose result is a list.
    QList<QPair<QString, bool>> parameterStates() const override;
};
