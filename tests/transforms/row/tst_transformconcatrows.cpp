/*
 * Checks which parameters of TransformConcatRows and TransformSplitRows are enabled for given
 * settings, and which operators are offered for matching rows. Each test builds its own transform
 * and calls createParameters before it looks up a parameter by name. The state tests then compare
 * the names that enabledNames collects with a fixed list. The transforms are not executed here, so
 * the input items only supply columns to choose from.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transform/records/splitrowsspec.h"
#include "transforms/row/transformconcatrows.h"
#include "transforms/row/transformsplitrows.h"

#include <QtTest>

class TstTransformConcatRows : public QObject
{
    Q_OBJECT

private slots:
    void concatStates_data();
    void concatStates();
    void concatOperators();
    void splitStates();
};

namespace
{

// Keeps the order in which parameterStates lists the names, so the tests also fix that order.
QStringList enabledNames(const Transform &transform)
{
    QStringList names;
    for (const auto &state : transform.parameterStates()) {
        if (state.second)
            names << state.first;
    }
    return names;
}

} // namespace

// One row per mode. Case_Sensitive belongs to both modes that compare text, while Rows is enabled
// for Fixed alone.
void TstTransformConcatRows::concatStates_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("Fixed") << "Fixed" << QStringList{"Mode", "Rows"};
    QTest::newRow("Variable") << "Variable"
                              << QStringList{"Mode",  "While_Or_Until", "Matches",
                                             "Value", "Case_Sensitive", "Concat_Value"};
    QTest::newRow("By key") << "By key"
                            << QStringList{"Mode", "Key_Column", "Repeat_Key_Column",
                                           "Case_Sensitive"};
}

void TstTransformConcatRows::concatStates()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, enabled);
    StubItem node(makeDataset({{"1"}}, {"k"}));
    TransformConcatRows transform;
    transform.createParameters({&node}, false);
    transform.parameter("Mode")->setValue(mode);
    QCOMPARE(enabledNames(transform), enabled);
}

// The comparison choices are the operators 0 to 18 in code order (no emptiness tests), so
// that a choice's position is its operator code.
void TstTransformConcatRows::concatOperators()
{
    TransformConcatRows transform;
    transform.createParameters({}, false);
    const Parameter *matches = transform.parameter("Matches");
    const QStringList choices = matches->choices().toStringList();
    QCOMPARE(choices.size(), 19);
    QCOMPARE(matches->stringValue(), QStringLiteral("=   Equal to"));
    QCOMPARE(choices.indexOf(QStringLiteral("rx  Matches regex")), 8);
    QCOMPARE(transform.parameter("Rows")->minimumInt(), 2);
}

// Checks the default state first, then a split by column count, for which the case option must go
// off.
void TstTransformConcatRows::splitStates()
{
    StubItem node(makeDataset({{"1", "2"}}, {"a", "b"}));
    TransformSplitRows transform;
    transform.createParameters({&node}, false);
    // The list stands in parentheses because the preprocessor would otherwise split the macro
    // argument at the comma inside the braces.
    QCOMPARE(enabledNames(transform), (QStringList{"Split_Rows", "Case_Sensitive"}));
    SplitRowsSpec split;
    split.mode = SplitRowsSpec::EveryNColumns;
    transform.parameter("Split_Rows")->setValue(splitRowsSpecToVariant(split));
    QCOMPARE(enabledNames(transform), QStringList{"Split_Rows"});
}

QTEST_GUILESS_MAIN(TstTransformConcatRows)
#include "tst_transformconcatrows.moc"
