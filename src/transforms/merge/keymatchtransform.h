#pragma once

#include "transform/transform.h"
#include "transforms/merge/keyindex.h"

#include <QSet>

// Base of the merge transforms that match the rows of the top upstream dataset with those
// of the bottom one by one key column each (Join, Intersect, Subtract). Holds the traits
// they share (two inputs, the key and case options "Column_1", "Column_2",
// "Case_Sensitive") and the steps of building those options and matching keys.
class KeyMatchTransform : public Transform
{
    Q_OBJECT

public:
    // `descriptor` is the subclass's (category Merge, two inputs, KeyBased); key1Index and
    // key2Index are the positions of the two key options in the option list.
    explicit KeyMatchTransform(const TransformDescriptor &descriptor, int key1Index = 0,
                               int key2Index = 1);

    // Swaps the key options (source and value) when their items changed places.
    bool inputOrderChanged(const QList<SourceItem *> &inputs) override;
    QString keyColumn1Name() const override;
    QString keyColumn2Name() const override;
    QString caseSensitiveName() const override;

protected:
    // Adds the key option of upstream input 0 ("Column_1", top) or 1 ("Column_2", bottom)
    // with `toolTip` (the usual one when empty), and returns it (owned by this transform).
    Parameter *addKeyParameter(int input, const QList<SourceItem *> &upstream,
                               const QString &toolTip = QString());
    // Adds "Case_Sensitive" (checked unless the user default says otherwise).
    void addCaseSensitiveParameter(bool useUserDefaults, const QString &toolTip);
    // With user defaults, guesses the key pair from the inputs, or else preselects each key.
    static void chooseKeyColumns(Parameter *key1, Parameter *key2, bool useUserDefaults,
                                 bool scaleThresholdByRows);

    // The 0-based key columns of the options' 1-based numbers; false (columns untouched)
    // when either number is outside its dataset.
    static bool keyColumns(const Parameter &topKey, const Dataset &top, const Parameter &bottomKey,
                           const Dataset &bottom, ColumnIndex &topColumn,
                           ColumnIndex &bottomColumn);
    // The folded keys (KeyIndex::folded) of both key columns numbered together: the bottom's
    // distinct keys first (groups 0 .. bottomKeys - 1), then the top's others, with every
    // row's group. Keys are hashed once per distinct text of a compact column, read from its
    // arenas; no cell is made.
    struct NumberedKeys {
        KeyIndex keys;
        int bottomKeys = 0;
        LargeVector<int> top;
        LargeVector<int> bottom;
        // True when the top row's key is also a bottom key.
        bool topInBottom(int row) const { return top[size_t(row)] < bottomKeys; }
    };
    // Numbers the keys, reporting progress from 0 to 0.5; false when Stop was pressed.
    bool numberKeys(const Dataset &top, ColumnIndex topColumn, const Dataset &bottom,
                    ColumnIndex bottomColumn, bool caseSensitive, NumberedKeys *numbered);

private:
    int m_key1Index;
    int m_key2Index;
};
