// The transform registry: every registered class with its fixed identity, category, traits
// and input counts, one row each; and what holds for every registered transform.

#include "transform/parameter.h"
#include "transform/transform.h"
#include "transforms/registry.h"

#include <QSet>
#include <QtTest>

#include <memory>
#include <vector>

namespace
{

namespace Tr = TransformTrait;

// Short form for the table below, where it is the maxInputs of Cross (2 or more inputs) and Stack
// (1 or more).
const int Unlimited = Transform::UnlimitedInputs;

// Owns the prototypes of one createTransformPrototypes() call.
struct Prototypes {
    // Deleting this struct deletes every prototype in it, so a pointer from find() may be used
    // only while the Prototypes object it came from lives.
    std::vector<std::unique_ptr<Transform>> all;
    // Takes ownership of the raw pointers, so each call of createTransformPrototypes() must hand
    // out objects that nothing else deletes.
    Prototypes()
    {
        for (Transform *prototype : createTransformPrototypes())
            all.emplace_back(prototype);
    }
    // Linear search by exact, case-sensitive name. The result is borrowed, and null when no
    // prototype has the name, so callers check it before use.
    Transform *find(const QString &name) const
    {
        for (const auto &prototype : all) {
            if (prototype->name() == name)
                return prototype.get();
        }
        return nullptr;
    }
};

// What is fixed about one registered transform.
struct Row {
    // The key for find() and the tag of the data row. It can differ from the shown name:
    // "Replace_Multi" is shown as "Replace", "Remove" as "Remove Cols".
    const char *name;
    // The first word in lower case must also be found in the transform's keywords, see
    // everyPrototype(): "DateTime Format" needs "datetime".
    const char *displayName;
    // Unique among the registered transforms. The numbers run from 0 to 76 but not without gaps:
    // 45, 48 and 70 are in no row, and the rows are not sorted by id.
    int typeId;
    int category;
    // With maxInputs an inclusive range: 1 and 1 takes exactly one input, 2 and 2 exactly two.
    int minInputs;
    int maxInputs;
    // Flags joined with |, or Tr::None. A flag left out is a claim too: registered() then expects
    // the matching method to answer false.
    Tr::Traits traits;
};

// One row per registered transform, by name: add the row with the transform's registry line.
const QList<Row> &registryRows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order of the rows carries no meaning, as the tests look transforms up by name or
    // compare sets.
    static const QList<Row> rows = {
        {"Clone", "Clone", 4, CategoryOther, 1, 1, Tr::Advanced},
        {"Concat", "Concat Cols", 7, CategoryColumn, 1, 1, Tr::HidesDisabledParameters},
        {"Copy", "Copy Cols", 9, CategoryColumn, 1, 1, Tr::None},
        {"Bin", "Bin", 0, CategoryAnalysis, 1, 1,
         Tr::Advanced | Tr::KeepsDrilldown | Tr::HidesDisabledParameters},
        {"Cross", "Cross", 12, CategoryMerge, 2, Unlimited, Tr::Advanced},
        {"Calculate", "Calculate", 1, CategoryColumn, 1, 1,
         Tr::UsesDateFormats | Tr::HidesDisabledParameters},
        {"Case", "Case", 2, CategoryFormat, 1, 1,
         Tr::CanCompareChanges | Tr::HidesDisabledParameters},
        {"Chop", "Chop", 3, CategoryFormat, 1, 1, Tr::CanCompareChanges},
        {"Date_Format", "DateTime Format", 13, CategoryFormat, 1, 1,
         Tr::CanCompareChanges | Tr::HidesDisabledParameters},
        {"Decode", "Decode", 14, CategoryFormat, 1, 1, Tr::Advanced | Tr::CanCompareChanges},
        {"Cluster", "Cluster", 5, CategoryAnalysis, 1, 1,
         Tr::Advanced | Tr::HidesDisabledParameters},
        {"Compare_Cols", "Compare Cols", 6, CategoryColumn, 1, 1,
         Tr::Advanced | Tr::UsesDateFormats | Tr::HidesDisabledParameters},
        {"Concat_Rows", "Concat Rows", 8, CategoryRow, 1, 1,
         Tr::Advanced | Tr::HidesDisabledParameters},
        {"Correlate", "Correlate", 10, CategoryAnalysis, 1, 1, Tr::Advanced},
        {"Count", "Count", 11, CategoryAnalysis, 1, 1,
         Tr::KeepsDrilldown | Tr::HidesDisabledParameters},
        {"Difference", "Difference", 16, CategoryAnalysis, 2, 2,
         Tr::Advanced | Tr::HidesDisabledParameters},
        {"Dedupe", "Dedupe", 15, CategoryRow, 1, 1,
         Tr::KeepsDrilldown | Tr::Dedupe | Tr::HidesDisabledParameters},
        {"Extract", "Extract", 17, CategoryFormat, 1, 1,
         Tr::CanCompareChanges | Tr::HidesDisabledParameters},
        {"Fill", "Fill", 18, CategoryFormat, 1, 1,
         Tr::CanCompareChanges | Tr::HidesDisabledParameters},
        {"Filter", "Filter", 19, CategoryRow, 1, 1, Tr::UsesDateFormats},
        {"If", "If", 23, CategoryColumn, 1, 1, Tr::Advanced | Tr::UsesDateFormats},
        {"Gather", "Gather", 20, CategoryColumn, 1, 1, Tr::Advanced},
        {"Header", "Header", 22, CategoryRow, 1, 1, Tr::Advanced},
        {"Hash", "Hash", 21, CategoryOther, 1, 1,
         Tr::Advanced | Tr::CanCompareChanges | Tr::HidesDisabledParameters},
        {"Impute", "Impute", 24, CategoryOther, 1, 1,
         Tr::Advanced | Tr::CanCompareChanges | Tr::HidesDisabledParameters},
        {"Interpolate", "Interpolate", 27, CategoryMerge, 2, 2,
         Tr::Advanced | Tr::HidesDisabledParameters},
        {"Intersect", "Intersect", 26, CategoryMerge, 2, 2, Tr::Advanced | Tr::KeyBased},
        {"Javascript", "Javascript", 28, CategoryOther, 1, 1, Tr::Advanced},
        {"Join", "Join", 29, CategoryMerge, 2, 2, Tr::KeyBased | Tr::HidesDisabledParameters},
        {"Lookup", "Lookup", 31, CategoryMerge, 2, 2, Tr::KeyBased | Tr::HidesDisabledParameters},
        {"Moving", "Moving", 32, CategoryColumn, 1, 1, Tr::Advanced | Tr::HidesDisabledParameters},
        {"Num_Base", "Num Base", 36, CategoryFormat, 1, 1, Tr::Advanced | Tr::CanCompareChanges},
        {"Num_Format", "Num Format", 37, CategoryFormat, 1, 1,
         Tr::CanCompareChanges | Tr::HidesDisabledParameters},
        {"Offset", "Offset", 38, CategoryColumn, 1, 1,
         Tr::Advanced | Tr::CanCompareChanges | Tr::HidesDisabledParameters},
        {"Insert", "Insert", 25, CategoryFormat, 1, 1, Tr::CanCompareChanges},
        {"List", "List", 30, CategoryFormat, 1, 1, Tr::Advanced | Tr::HidesDisabledParameters},
        {"Ngram", "Ngram", 35, CategoryAnalysis, 1, 1, Tr::Advanced | Tr::KeepsDrilldown},
        {"Outliers", "Outliers", 39, CategoryOther, 1, 1,
         Tr::Advanced | Tr::CanCompareChanges | Tr::HidesDisabledParameters},
        {"Pad", "Pad", 40, CategoryFormat, 1, 1, Tr::CanCompareChanges},
        {"Pseudonym", "Pseudonym", 42, CategoryColumn, 1, 1,
         Tr::Advanced | Tr::HidesDisabledParameters},
        {"Random", "Random", 43, CategoryOther, 1, 1, Tr::Advanced | Tr::HidesDisabledParameters},
        {"Replace_Multi", "Replace", 49, CategoryFormat, 1, 1, Tr::CanCompareChanges},
        {"New_Rows", "New Rows", 34, CategoryRow, 1, 1, Tr::Advanced | Tr::HidesDisabledParameters},
        {"Sample", "Sample", 52, CategoryRow, 1, 1, Tr::None},
        {"Sequence", "Sequence", 54, CategoryRow, 1, 1, Tr::Advanced | Tr::HidesDisabledParameters},
        {"Slice", "Slice", 55, CategoryRow, 1, 1, Tr::Advanced | Tr::HidesDisabledParameters},
        {"Pivot", "Pivot", 41, CategoryAnalysis, 1, 1,
         Tr::Advanced | Tr::KeepsDrilldown | Tr::HidesDisabledParameters},
        {"New_Col", "New Col", 33, CategoryColumn, 1, 1, Tr::None},
        {"Remove", "Remove Cols", 44, CategoryColumn, 1, 1, Tr::None},
        {"Rename_Cols", "Rename Cols", 46, CategoryColumn, 1, 1, Tr::None},
        {"Reorder", "Reorder Cols", 47, CategoryColumn, 1, 1, Tr::None},
        {"Reshape", "Reshape", 50, CategoryColumn, 1, 1, Tr::Advanced},
        {"Row_Num", "Row Num", 51, CategoryRow, 1, 1, Tr::None},
        {"Scale", "Scale", 53, CategoryFormat, 1, 1,
         Tr::Advanced | Tr::CanCompareChanges | Tr::HidesDisabledParameters},
        {"Slide", "Slide", 56, CategoryFormat, 1, 1,
         Tr::Advanced | Tr::CanCompareChanges | Tr::HidesDisabledParameters},
        {"Sort", "Sort", 57, CategoryRow, 1, 1, Tr::UsesDateFormats | Tr::HidesDisabledParameters},
        {"Split", "Split Col", 58, CategoryColumn, 1, 1, Tr::HidesDisabledParameters},
        {"Spread", "Spread", 61, CategoryColumn, 1, 1, Tr::Advanced},
        {"Stats", "Stats", 64, CategoryAnalysis, 1, 1, Tr::Advanced | Tr::HidesDisabledParameters},
        {"Stack", "Stack", 62, CategoryMerge, 1, Unlimited, Tr::HidesDisabledParameters},
        {"Split_Rows", "Split Rows", 60, CategoryRow, 1, 1, Tr::Advanced | Tr::UsesDateFormats},
        {"Split_Name", "Split Name", 59, CategoryColumn, 1, 1,
         Tr::Advanced | Tr::HidesDisabledParameters},
        {"Summary", "Summary", 67, CategoryAnalysis, 1, 1, Tr::UsesDateFormats},
        {"Substitute", "Substitute", 65, CategoryOther, 1, 1, Tr::Advanced},
        {"Subtract", "Subtract", 66, CategoryMerge, 2, 2, Tr::Advanced | Tr::KeyBased},
        {"Unfill", "Unfill", 71, CategoryFormat, 1, 1,
         Tr::Advanced | Tr::CanCompareChanges | Tr::HidesDisabledParameters},
        {"Verify", "Verify", 75, CategoryOther, 1, 1,
         Tr::Advanced | Tr::KeepsVerifyMarks | Tr::HidesDisabledParameters},
        {"Whitespace", "Whitespace", 76, CategoryFormat, 1, 1, Tr::CanCompareChanges},
        {"Total", "Total", 68, CategoryAnalysis, 1, 1, Tr::Advanced | Tr::HidesDisabledParameters},
        {"Units", "Units", 73, CategoryOther, 1, 1,
         Tr::Advanced | Tr::CanCompareChanges | Tr::HidesDisabledParameters},
        {"Unique", "Unique", 72, CategoryRow, 1, 1, Tr::Advanced | Tr::KeepsDrilldown},
        {"Stamp", "Stamp", 63, CategoryOther, 1, 1, Tr::Advanced | Tr::HidesDisabledParameters},
        {"Transpose", "Transpose", 69, CategoryOther, 1, 1, Tr::None},
        {"UUID", "UUID", 74, CategoryOther, 1, 1, Tr::Advanced | Tr::HidesDisabledParameters},
    };
    return rows;
}

} // namespace

// registered() goes from the table to the registry, everyPrototypeHasARow() from the registry back
// to the table, and the other two tests check rules that need no table. Each test builds its own
// prototypes, so none sees what another did to them.
class TstRegistry : public QObject
{
    Q_OBJECT

private slots:
    void registered_data();
    void registered();
    void everyPrototypeHasARow();
    void everyPrototype_data();
    void everyPrototype();
    void everyColumnOptionOnOneGoneColumnList();
};

// Turns each table row into one run of registered(), so that one wrong row fails alone and the
// others are still checked.
void TstRegistry::registered_data()
{
    // Names and types here must match the QFETCH lines in registered(), as Qt Test looks the
    // values up by name and checks the type at run time.
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<int>("typeId");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("minInputs");
    QTest::addColumn<int>("maxInputs");
    // The flags travel as a plain int, a type Qt Test knows without registration; registered()
    // turns them back into Traits.
    QTest::addColumn<int>("traits");
    for (const Row &row : registryRows()) {
        // The transform's name is the tag: it names the row in a failure and is what registered()
        // looks up, so it has no column of its own.
        QTest::newRow(row.name) << QString::fromLatin1(row.displayName) << row.typeId
                                << row.category << row.minInputs << row.maxInputs
                                << int(row.traits);
    }
}

// Compares one registered transform with its table row, asking the object through its public
// methods and not through its descriptor.
void TstRegistry::registered()
{
    QFETCH(QString, displayName);
    QFETCH(int, typeId);
    QFETCH(int, category);
    QFETCH(int, minInputs);
    QFETCH(int, maxInputs);
    QFETCH(int, traits);
    // Must outlive t, which points into it.
    const Prototypes prototypes;
    const Transform *t = prototypes.find(QString::fromLatin1(QTest::currentDataTag()));
    // A failed check leaves the function, so the null pointer is not used below.
    QVERIFY2(t, "not registered");

    QCOMPARE(t->displayName(), displayName);
    QCOMPARE(t->typeId(), typeId);
    QCOMPARE(t->category(), category);
    QCOMPARE(t->minInputs(), minInputs);
    QCOMPARE(t->maxInputs(), maxInputs);
    // The traits as the virtuals answer them (a subclass may override one).
    const Tr::Traits expected(traits);
    // Each flag is compared both ways, so a trait the transform has but the row lacks fails like a
    // missing one. For Sample, with Tr::None, all nine answers must be false.
    QCOMPARE(t->isAdvanced(), expected.testFlag(Tr::Advanced));
    QCOMPARE(t->canCompareChanges(), expected.testFlag(Tr::CanCompareChanges));
    QCOMPARE(t->keepsDrilldown(), expected.testFlag(Tr::KeepsDrilldown));
    QCOMPARE(t->keepsVerifyMarks(), expected.testFlag(Tr::KeepsVerifyMarks));
    QCOMPARE(t->usesDateFormats(), expected.testFlag(Tr::UsesDateFormats));
    QCOMPARE(t->hidesDisabledParameters(), expected.testFlag(Tr::HidesDisabledParameters));
    QCOMPARE(t->isKeyBased(), expected.testFlag(Tr::KeyBased));
    QCOMPARE(t->isDedupe(), expected.testFlag(Tr::Dedupe));
    // No row sets Tr::Hidden, so this holds only if no registered transform is hidden.
    QCOMPARE(t->isHidden(), expected.testFlag(Tr::Hidden));
}

// Catches a transform that was registered without a table row, which registered() can't notice
// because it runs only over the rows.
void TstRegistry::everyPrototypeHasARow()
{
    // Names and type ids are unique, and the table above lists exactly the registered names.
    const Prototypes prototypes;
    QSet<QString> names;
    QSet<int> ids;
    for (const auto &prototype : prototypes.all) {
        // Checked before the insert, because a set drops repeats without a word: two transforms of
        // the same name would leave one entry and the comparison at the end could still pass.
        QVERIFY2(!names.contains(prototype->name()), qPrintable(prototype->name()));
        // The id is reported by the name of the second transform that uses it.
        QVERIFY2(!ids.contains(prototype->typeId()), qPrintable(prototype->name()));
        names.insert(prototype->name());
        ids.insert(prototype->typeId());
    }
    QSet<QString> rowNames;
    for (const Row &row : registryRows())
        rowNames.insert(QString::fromLatin1(row.name));
    // Comparing sets leaves the order out, so the registry and the table may list the transforms
    // differently.
    QCOMPARE(names, rowNames);
}

// The rows come from the registry and not from the table, so a transform is checked by
// everyPrototype() even before it has a table row.
void TstRegistry::everyPrototype_data()
{
    QTest::addColumn<QString>("name");
    // Deleted when this function returns, so a data row holds just the name, and everyPrototype()
    // looks it up in prototypes of its own.
    const Prototypes prototypes;
    for (const auto &prototype : prototypes.all)
        QTest::newRow(qPrintable(prototype->name())) << prototype->name();
}

// Follows one transform through its life: the bare prototype, a clone that is given options, and a
// clone of that clone.
void TstRegistry::everyPrototype()
{
    QFETCH(QString, name);
    const Prototypes prototypes;
    const Transform *prototype = prototypes.find(name);
    QVERIFY(prototype);
    // A prototype is built by its constructor alone: no options, no messages.
    QVERIFY(prototype->parameters().isEmpty());
    QVERIFY(!prototype->description().isEmpty());
    // The first word of the shown name in lower case must be among the keywords: "Concat Cols"
    // gives "concat". split() returns at least one part, so index 0 exists even for an empty name.
    QVERIFY(prototype->keywords().contains(prototype->displayName().toLower().split(' ')[0]));

    // Clones are of the same class; options built without upstream items have unique names
    // and survive cloning in order.
    std::unique_ptr<Transform> item(prototype->clone());
    // A clone() that builds another class, such as one inherited from a base transform, shows up
    // here by a different name or id.
    QCOMPARE(item->name(), name);
    QCOMPARE(item->typeId(), prototype->typeId());
    // Options are created on the clone, as the prototype has to stay without them. The empty list
    // stands for no upstream items.
    item->createParameters({}, false);
    QStringList optionNames;
    for (const Parameter *option : item->parameters())
        optionNames.append(option->name());
    // The set drops repeats: the names a, b, a give a size of 2 against 3 in the list.
    QCOMPARE(QSet<QString>(optionNames.begin(), optionNames.end()).size(), optionNames.size());
    // Cloned only after the options exist, so this checks that clone() carries them over, which
    // the first clone of a bare prototype could not show.
    std::unique_ptr<Transform> copy(item->clone());
    QStringList copyNames;
    for (const Parameter *option : copy->parameters())
        copyNames.append(option->name());
    // Lists are compared, so the order counts as well as the names.
    QCOMPARE(copyNames, optionNames);
}

void TstRegistry::everyColumnOptionOnOneGoneColumnList()
{
    // What a chosen column gone from the input does is decided by the descriptor alone: every
    // column option of every kind is left out or fails the item, never both, never neither.
    // Each list names only column options of its kind. A script names columns in its own
    // text, which it reads itself: it holds no chosen column for the check to judge.
    const Prototypes prototypes;
    // Collects each mistake and fails once at the end, so one run shows all the options to correct
    // instead of the first.
    QStringList wrong;
    for (const auto &prototype : prototypes.all) {
        std::unique_ptr<Transform> item(prototype->clone());
        // The descriptor names options that exist only after this call; without it each listed
        // name would be reported as no column option.
        item->createParameters({}, false);
        const QString kind = item->name();
        const QStringList leftOut = item->descriptor().m_leavesOutGoneColumns;
        const QStringList fails = item->descriptor().m_failsOnGoneColumns;
        // The options judged in the loop, kept for the opposite check after it.
        QSet<QString> columnOptions;
        for (const Parameter *option : item->parameters()) {
            // Script options are skipped before the insert, so naming one in either list is
            // reported below as well.
            if (!option->isColumnRelated() || option->type() == ParameterType::Script)
                continue;
            columnOptions.insert(option->name());
            const bool out = leftOut.contains(option->name());
            const bool failing = fails.contains(option->name());
            // Equal answers are the two mistakes: true and true means both lists, false and false
            // means neither. Exactly one list must hold the name.
            if (out == failing) {
                wrong << QStringLiteral("%1 '%2' on %3")
                             .arg(kind, option->name(), out ? "both lists" : "neither list");
            }
        }
        // The opposite direction: a listed name that matches no column option, for example after
        // an option was renamed, would otherwise go unnoticed.
        for (const QString &name : leftOut + fails) {
            if (!columnOptions.contains(name))
                wrong << QStringLiteral("%1 '%2' listed, no column option").arg(kind, name);
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

// Runs under a QCoreApplication without a GUI, so constructors, clone() and createParameters()
// must not create widgets.
QTEST_GUILESS_MAIN(TstRegistry)
#include "tst_registry.moc"
