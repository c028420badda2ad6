/*
 * Checks the transform that fills a new column from IF/ELSE rules, and the ColumnVariableRows
 * helper that expands $(name) templates row by row. The transform tests fill a StubItem, create
 * the options from it, pass rules through the "If" option as a variant, then execute and read the
 * result and the summary. The helper is tested without a transform, by comparing it with the
 * dataset's own substitution. Scratch settings and a fixed default locale are set up once for the
 * whole run.
 */
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/columnnumbering.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "transform/parameter.h"
#include "transform/records/ifrules.h"
#include "transforms/column/transformif.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TstTransformIf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void options();
    void templates_data();
    void templates();
    void countsUseGroupSeparators();
    void emptyUpstream();
    void guards();

private:
    std::unique_ptr<ScratchSettings> m_scratch;
};

void TstTransformIf::initTestCase()
{
    m_scratch = std::make_unique<ScratchSettings>();
    QVERIFY(m_scratch->isValid());
    // The summaries are compared with comma-grouped numbers such as "12,000", so the locale must
    // not come from the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformIf::cleanupTestCase()
{
    m_scratch.reset();
}

void TstTransformIf::options()
{
    StubItem node(1);
    node.setData({"a", "b"}, {{"1", "2"}});
    TransformIf transform;
    transform.createParameters({&node}, false);
    QStringList names;
    QStringList labels;
    for (const Parameter *option : transform.parameters()) {
        names << option->name();
        labels << option->label();
    }
    QCOMPARE(names, (QStringList{"New_Name", "If", "Case_Sensitive"}));
    QCOMPARE(labels, (QStringList{"New column name", "If", "case sensitive"}));
    QCOMPARE(transform.parameter("New_Name")->stringValue(), QStringLiteral("If"));
    QCOMPARE(transform.parameter("New_Name")->toolTip(),
             QStringLiteral("The name for the new column."));
    // QCOMPARE wants the same type on both sides, hence the cast of the enumerator to int.
    QCOMPARE(transform.parameter("If")->type(), int(ParameterType::If));
    QCOMPARE(transform.parameter("If")->sourceNode(), &node);
    // An option nobody has set yet already reads as the default rules.
    QVERIFY(transform.parameter("If")->ifRules().isDefault());
    QCOMPARE(transform.parameter("Case_Sensitive")->toolTip(),
             QStringLiteral("Check for case sensitive text matching."));

    // Only the case flag remembers the user's last choice.
    TransformIf remembering;
    // Passing true here is what differs from the other createParameters calls in these tests,
    // which pass false.
    remembering.createParameters({&node}, true);
    QVERIFY(remembering.parameter("Case_Sensitive")->rememberDefault());
    QVERIFY(!remembering.parameter("New_Name")->rememberDefault());
    QVERIFY(!remembering.parameter("If")->rememberDefault());
    QVERIFY(transform.keywords().contains("countif"));
    QVERIFY(transform.parameterStates().isEmpty());

    // Without an upstream item the option holds nothing and reads as the default rules.
    TransformIf unconnected;
    unconnected.createParameters({}, false);
    QVERIFY(unconnected.parameter("If")->ifRules().isDefault());

    // clone() hands over a raw pointer that the caller must delete. The copy has its three options
    // without a createParameters call of its own.
    std::unique_ptr<Transform> copy(transform.clone());
    QCOMPARE(copy->parameters().size(), 3);
}

void TstTransformIf::templates_data()
{
    // The table holds just templates and no expected texts, because templates() works out the
    // expectation for each row of its dataset.
    QTest::addColumn<QString>("text");
    QTest::newRow("no variable") << "plain text";
    QTest::newRow("one variable alone") << "$(Price)";
    QTest::newRow("name and number") << "$(Price) dollars for $(1)";
    QTest::newRow("unknown name stays") << "$(Nope) and $(9)";
    // The dataset has both "Price" and "Price (USD)". A scan that stopped at the first closing
    // bracket would look for "Price (USD" and miss the longer name.
    QTest::newRow("name holding a bracket, longest first") << "$(Price (USD))$(Price)";
    QTest::newRow("adjacent and nested") << "$($(1))$(2)$(3)";
    // Three openings and no closing bracket, so no variable is ever completed.
    QTest::newRow("unfinished") << "x $( $(1 $(";
    // The header is " spaced " with blanks around it, while the template asks for the bare word.
    QTest::newRow("untrimmed header name") << "[$(spaced)]";
    QTest::newRow("empty") << "";
}

void TstTransformIf::templates()
{
    // Splitting once must fill in exactly what the dataset's own substitution gives.
    QFETCH(QString, text);
    // The "Note" cell itself looks like a variable, so both ways must also agree on how inserted
    // text is treated. The second row has just empty cells, which covers variables that expand to
    // nothing.
    const Dataset data = makeDataset({{"pen", "3", "$(1)", "4.5", "s"}, {"", "", "", "", ""}},
                                     {"Item", "Price", "Note", "Price (USD)", " spaced "});
    const QHash<QString, ColumnIndex> names = data.columnIndexByName();
    // Built once outside the loop and then asked for each row, whereas substituteColumnVariables
    // gets the template again on every call.
    ColumnVariableRows compiled(data, names, text);
    for (int r = 0; r < data.rowCount(); ++r) {
        const RowIndex row(r);
        QCOMPARE(compiled.text(r), data.substituteColumnVariables(names, row, text));
    }
}

void TstTransformIf::countsUseGroupSeparators()
{
    QList<QStringList> rows;
    // Rows 0 to 11999 hold "hit" and rows 12000 to 12344 hold "miss", which gives the 12,000 and
    // 345 of the summary.
    for (int r = 0; r < 12345; ++r)
        rows.append({r < 12000 ? "hit" : "miss"});
    StubItem node(1);
    node.setData({"v"}, rows);
    TransformIf transform;
    transform.createParameters({&node}, false);
    IfRules rules;
    IfClause clause;
    clause.conditions << ColumnCondition(node.ref(0), CompareEqual, "hit");
    // The template takes the row's own cell, so "hit" becomes "hit!"; the else value has no
    // variable and stays "-".
    clause.thenValue = "$(v)!";
    rules.clauses << clause;
    rules.elseValue = "-";
    // Must follow createParameters, which is what creates the "If" option.
    transform.parameter("If")->setValue(ifRulesToVariant(rules));

    QSignalSpy progress(&transform, &Transform::processed);
    bool failed = true;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(transform.summary(),
             QStringLiteral("12,000 match(es) IF/ELSE IF, 345 match(es) ELSE"));
    // Column 1 is the new one, after "v". The first and the last row stand for the two branches.
    QCOMPARE(result.cell(RowIndex(0), ColumnIndex(1)), QStringLiteral("hit!"));
    QCOMPARE(result.cell(RowIndex(12344), ColumnIndex(1)), QStringLiteral("-"));
    QCOMPARE(progress.count(), 13); // rows 0, 1000, ..., 12000
    QCOMPARE(progress.first().at(0).toDouble(), 0.0);

    // The same over the columns as a reader leaves them, in segments of 1,000 rows.
    StubItem compact(compactDataset(*node.dataset(), 1000), 1);
    // The options are created anew for this item, so the rules are set again afterwards. They
    // still hold node.ref(0); compact is built with the same 1 as node, and the equal results show
    // that the reference finds its column here too.
    transform.createParameters({&compact}, false);
    transform.parameter("If")->setValue(ifRulesToVariant(rules));
    const Dataset fromArenas = transform.execute({&compact}, failed);
    QVERIFY(!failed);
    // Compares all 12,345 values, so a slip at a segment border such as row 999 to 1000 would show
    // up.
    QCOMPARE(fromArenas.columnValues(ColumnIndex(1)), result.columnValues(ColumnIndex(1)));
}

void TstTransformIf::emptyUpstream()
{
    StubItem node(1);
    node.setData({"v"}, {});
    TransformIf transform;
    transform.createParameters({&node}, false);
    IfRules rules = IfRules::defaultRules();
    rules.elseValue = "x";
    transform.parameter("If")->setValue(ifRulesToVariant(rules));
    // Has to be in place before execute(), or signals sent during the run would go uncounted.
    QSignalSpy progress(&transform, &Transform::processed);
    bool failed = true;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(!failed);
    // The new column is there even with no rows, under the preset name "If".
    QCOMPARE(result.columnNames(), (QStringList{"v", "If"}));
    QCOMPARE(progress.count(), 0);
    QCOMPARE(transform.summary(), QStringLiteral("0 match(es) IF/ELSE IF, 0 match(es) ELSE"));
}

void TstTransformIf::guards()
{
    StubItem node(1);
    node.setData({"v"}, {{"1"}});
    TransformIf transform;
    transform.createParameters({&node}, false);
    bool failed = true;
    // No input item gives a dataset without columns. That is not a failure: the flag goes from
    // true to false, and the summary stays empty.
    QCOMPARE(transform.execute({}, failed).columnCount(), 0);
    QVERIFY(!failed);
    QVERIFY(transform.summary().isEmpty());

    // An option missing: the unchanged copy, without the new column.
    TransformIf bare;
    // createParameters was never called on bare, so it has none of its options; the single input
    // column comes back and no summary is written.
    const Dataset copy = bare.execute({&node}, failed);
    QCOMPARE(rowTexts(copy), QStringList{"1"});
    QCOMPARE(copy.columnCount(), 1);
    QVERIFY(bare.summary().isEmpty());
}

// Needs no display, as the guiless main creates no GUI application. The moc include below belongs
// to the Q_OBJECT class declared in this source file.
QTEST_GUILESS_MAIN(TstTransformIf)
#include "tst_transformif.moc"
