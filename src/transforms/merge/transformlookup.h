#pragma once

#include "data/dataset.h"
#include "transform/transform.h"

#include <QHash>
#include <QStringList>

// "Lookup": adds one column to the top upstream dataset holding, for each row, the value
// found for its key in the bottom upstream dataset: by equal text (hash lookup), by
// closeness (fuzzy) or by one of the comparison and regular expression match types in either
// direction; one value or all distinct values joined by a delimiter; a no-match text with
// column variables of the top row, or the key kept, where nothing matches.
class TransformLookup : public Transform
{
    Q_OBJECT

public:
    // Highest match type number ("Top doesn't end with bottom").
    static const int LastMatchType = 22;

    TransformLookup();

    // The fourteen options from "Auto_New_Name" to "Case_Sensitive"; with user defaults the
    // key columns are guessed, and a bottom dataset of two columns gives key and value.
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformLookup>(); }
    // Fails when a choice option holds a text that is none of its choices, when a chosen
    // column lies outside its dataset or when Stop was pressed during the scan.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // The top key follows the first input, key and value of the bottom the second.
    void setUpstream(const QList<SourceItem *> &upstream, bool newConnection) override;
    // Swaps the key options when their items changed places, clearing the value column.
    bool inputOrderChanged(const QList<SourceItem *> &inputs) override;
    QList<QPair<QString, bool>> parameterStates() const override;
    QString keyColumn1Name() const override;
    QString keyColumn2Name() const override;
    QString caseSensitiveName() const override;

    // The three column options at positions 3, 4 and 5 (top key, bottom key, bottom value)
    // after items moved: when the top key's item now stands strictly lower than the bottom
    // key's, the keys exchange sources and values and the value option takes the new
    // bottom item with no column. True when they were swapped. Interpolate shares it.
    static bool swapColumnOptionsIfReordered(const QList<Parameter *> &options);

private:
    // What one execute and the option states read from the options.
    struct Options {
        bool autoName = true;
        QString newName;
        // 1-based column numbers as chosen; 0 when none.
        int topKeyNumber = 0;
        int bottomKeyNumber = 0;
        int valueNumber = 0;
        int matchType = 0;
        bool allValues = false; // "Bottom_Values_Used" is "All"
        int fuzzyMode = 0;      // "Fuzzy_Bottom_Values_Used" index
        int fuzziness = 80;     // within the option's limits
        bool caseSensitive = true;
        bool ignoreEmpty = false;
        bool useNoMatchValue = true;
        QString noMatchText;
        QString delimiter;
        // The message of the first choice option whose stored text names none of its
        // choices; empty when all are known.
        QString choiceProblem;

        // Reads every option of `transform`; false when one is missing.
        static bool read(const Transform &transform, Options *options);
    };

    // Working data of one execute: the options, the inputs, the chosen columns, the counts.
    struct Run : Options {
        const Dataset *top = nullptr;
        const Dataset *bottom = nullptr;
        Dataset *result = nullptr;
        // The new column's cells, one per top row, filled by the matchers.
        QVector<QString> cells;
        ColumnIndex topKey;
        ColumnIndex bottomKey;
        ColumnIndex bottomValue;
        ColumnIndex newColumn;
        QHash<QString, ColumnIndex> names;
        qint64 matched = 0;
        qint64 unmatched = 0;
        QStringList missLines;

        QString key(const Dataset &data, int row, ColumnIndex column) const
        {
            const QString &text = data.cell(RowIndex(row), column);
            return caseSensitive ? text : text.toLower();
        }
        bool ignored(int bottomRow) const
        {
            return ignoreEmpty && bottom->cell(RowIndex(bottomRow), bottomValue).isEmpty();
        }
    };

    bool matchExact(Run &run);
    bool matchFuzzy(Run &run);
    bool matchComparison(Run &run);
    // Counts a matched row and writes its values joined by the delimiter (or one value).
    void writeMatch(Run &run, int row, const QStringList &values);
    void writeMatch(Run &run, int row, const QString &value);
    // Counts an unmatched row, lists it among the first five and writes the no-match value.
    void writeMiss(Run &run, int row);
    // Reports progress when `done` is a multiple of 1000; true when Stop was pressed.
    bool stopAt(qint64 done, double fraction);
};

// The name of match type `number` (0 to 22); "Exact" for any other number.
QString lookupMatchTypeName(int number);
