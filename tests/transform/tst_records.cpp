/*
 * Checks the value types that describe table operations (sorting, renaming, replacing, filtering,
 * if-rules, row splitting, unique columns and verification) in two ways: how they are read from
 * and written to QVariant lists, and what they compute on small datasets. Qt Test runs the slots
 * in declaration order, between a setup that fills scratch settings with date formats and a
 * cleanup that drops them. Slots ending in _data supply the rows that their namesakes fetch.
 * Conditions name columns by reference, so the datasets must have their references assigned before
 * anything is evaluated.
 */
#include "app/settings.h"
#include "data/dataset.h"
#include "support/scratchsettings.h"
#include "support/testdatasets.h"
#include "support/testmetatypes.h"
#include "transform/records/columnrename.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/records/replaceterm.h"
#include "transform/records/sortcolumn.h"
#include "transform/records/splitrowsspec.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/records/verifycatalogue.h"
#include "transform/records/verifyrule.h"

#include <QtTest>

#include <memory>

namespace
{

// A dataset with the given header whose columns carry references (1, 1), (1, 2), ...
Dataset makeData(const QStringList &header, const QList<QStringList> &rows = {})
{
    // The column count is set before the rows and the header go in, and the references are
    // assigned once the columns are complete.
    Dataset data;
    data.setColumnCount(header.size());
    for (const QStringList &row : rows)
        data.appendRow(row, true);
    // An empty header list leaves the header unset, which is how splitPositions gets a dataset
    // that has cells but no header.
    if (!header.isEmpty())
        data.setHeader(header);
    // The argument 1 becomes the first number of each reference. The tests rely on it when they
    // write ColumnRef(1, 2) for the second column, and (9, 9) for a column that is not there.
    data.assignColumnRefs(1);
    return data;
}

} // namespace

// Some slots, such as ifRulesFromVariant and replaceTermsChangeNothing, bear the name of the free
// function they test. Inside the class the slot hides the function, so calls to the function need
// the leading "::".
class TstRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fromInvalidVariant();
    void roundTrips();
    void shortItemsSkipped();
    void ifRulesFromVariant();
    void replaceTermsChangeNothing_data();
    void replaceTermsChangeNothing();
    void uniqueListFunctions();
    void splitPositions_data();
    void splitPositions();
    void filterEvaluation_data();
    void filterEvaluation();
    void filterPassingRowsOfRepeatedTexts();
    void filterAndIfColumns();
    void ifClauseMatches();
    void verifyCatalogue();
    void verifyRuleSet();
    void verifyValues();

private:
    // Owned from initTestCase to cleanupTestCase, so the same settings serve all the tests in
    // between.
    std::unique_ptr<ScratchSettings> m_scratch;
};

void TstRecords::initTestCase()
{
    m_scratch = std::make_unique<ScratchSettings>();
    // A failure here makes Qt Test skip the test functions, so none runs without the scratch
    // settings.
    QVERIFY(m_scratch->isValid());
    // The first of the two formats matters to verifyRuleSet, which expects dd/MM/yyyy as the value
    // of rule 3 in a newly made rule list.
    m_scratch->settings().setCachedValue("date_formats", "dd/MM/yyyy\nyyyy-MM-dd");
}

void TstRecords::cleanupTestCase()
{
    m_scratch.reset();
}

void TstRecords::fromInvalidVariant()
{
    // A default-constructed QVariant is invalid, as when nothing was stored. Each reader must then
    // give an empty or default value.
    const QVariant none;
    QVERIFY(sortColumnsFromVariant(none).isEmpty());
    QVERIFY(columnRenamesFromVariant(none).isEmpty());
    QVERIFY(replaceTermsFromVariant(none).isEmpty());
    QVERIFY(uniqueColumnOptionsFromVariant(none).isEmpty());
    const FilterTerms filter = filterTermsFromVariant(none);
    // The result has no terms at all, yet keep and matchAny are both true. With no terms every row
    // passes, as the "no terms" row of filterEvaluation_data shows.
    QVERIFY(filter.keep && filter.matchAny && filter.terms.isEmpty());
    QVERIFY(::ifRulesFromVariant(none).isDefault());
    QCOMPARE(splitRowsSpecFromVariant(none), SplitRowsSpec());
    QCOMPARE(verifyRulesFromVariant(none), VerifyRuleSet());
}

void TstRecords::roundTrips()
{
    const ColumnRef a(3, 1);
    // The second entry has a default ColumnRef, which names no column. It must survive the trip
    // instead of being dropped as incomplete.
    const QList<SortColumn> sort{{a, false}, {ColumnRef(), true}};
    QCOMPARE(sortColumnsFromVariant(sortColumnsToVariant(sort)), sort);

    FilterTerms filter;
    filter.keep = false;
    filter.matchAny = false;
    // An empty operand and a condition without a column are both legitimate content here. Compare
    // shortItemsSkipped, where it is the number of items that gets a term dropped.
    filter.terms = {ColumnCondition(a, 19, ""), ColumnCondition(ColumnRef(), 8, "^x")};
    QCOMPARE(filterTermsFromVariant(filterTermsToVariant(filter)), filter);

    IfRules rules;
    IfClause clause;
    // Covers an operand that refers to a name, a default condition inside a clause, and a clause
    // with no conditions. All must come back in place, since equality compares the whole rule set.
    clause.conditions = {ColumnCondition(a, 4, "$(Limit)"), ColumnCondition()};
    clause.thenValue = "high";
    rules.clauses = {clause, IfClause()};
    rules.elseValue = "low";
    QCOMPARE(::ifRulesFromVariant(ifRulesToVariant(rules)), rules);

    const QList<ColumnRename> renames{{a, "New"}, {ColumnRef(), ""}};
    QCOMPARE(columnRenamesFromVariant(columnRenamesToVariant(renames)), renames);

    // Type 10 comes back unchanged, whereas shortItemsSkipped shows 11 and -1 turning into 0.
    const QList<ReplaceTerm> terms{{2, "a+", "b"}, {10, "", "?"}};
    QCOMPARE(replaceTermsFromVariant(replaceTermsToVariant(terms)), terms);

    SplitRowsSpec split;
    // The four integers 2, 4, 3 and 9 all differ, so a reader and a writer that disagreed about
    // their order would fail the comparison.
    split.mode = 2;
    split.times = 4;
    split.every = 3;
    split.startColumn = a;
    split.matchOperator = 9;
    split.matchValue = "v";
    QCOMPARE(splitRowsSpecFromVariant(splitRowsSpecToVariant(split)), split);

    const QList<UniqueColumnOption> unique{{a, 0}, {ColumnRef(), 16}};
    QCOMPARE(uniqueColumnOptionsFromVariant(uniqueColumnOptionsToVariant(unique)), unique);

    VerifyRuleSet set;
    set.setDatasetRule(4, 10, VerifyError, true);
    set.setColumnType(a, VerifyColumnDate);
    set.addColumnRule(a, 13, QDate(2001, 2, 3), VerifyInformation, true);
    // Adds a column whose rule list is explicitly empty, next to column a, which has both a value
    // type and a rule.
    set.setColumnRules(ColumnRef(3, 2), {});
    QCOMPARE(verifyRulesFromVariant(verifyRulesToVariant(set)), set);

    // A value type without a rule list is not written.
    VerifyRuleSet typed;
    // Column a has a type but no rules here, so the set reads back equal to an empty one. Above,
    // the same column kept its type because a rule went with it.
    typed.setColumnType(a, VerifyColumnReal);
    QCOMPARE(verifyRulesFromVariant(verifyRulesToVariant(typed)), VerifyRuleSet());
}

void TstRecords::shortItemsSkipped()
{
    // The first two items are keep and matchAny, then comes one list per term with column,
    // operator and operand. The first term has two items and is dropped; the second is complete,
    // and its invalid column reads as "no column".
    const QVariant filter = QVariantList{false, false, QVariantList{ColumnRef(1, 1).toVariant(), 1},
                                         QVariantList{QVariant(), 2, "x"}};
    const FilterTerms terms = filterTermsFromVariant(filter);
    QVERIFY(!terms.keep && !terms.matchAny);
    QCOMPARE(terms.terms, QList<ColumnCondition>{ColumnCondition(ColumnRef(), 2, "x")});
    // With a single item the list is too short for both flags, so the stored false is ignored and
    // keep stays true.
    QVERIFY(filterTermsFromVariant(QVariantList{false}).keep);

    // Types 11 and -1 are out of range and become 0 with their texts kept, while the last entry
    // has two items and is dropped. Three entries therefore give two terms.
    const QList<ReplaceTerm> replace = replaceTermsFromVariant(
        QVariantList{QVariantList{11, "a", "b"}, QVariantList{-1, "c", "d"}, QVariantList{1, "e"}});
    QCOMPARE(replace, (QList<ReplaceTerm>{{0, "a", "b"}, {0, "c", "d"}}));

    // Five items are too few, so the whole spec falls back to its defaults and the leading 2 is
    // not taken over as the mode.
    QCOMPARE(splitRowsSpecFromVariant(QVariantList{2, 5, 5, QVariant(), 3}), SplitRowsSpec());
    // A list that is too short and an item that is no list at all are both skipped.
    QCOMPARE(sortColumnsFromVariant(QVariantList{QVariantList{1}, 5}).size(), 0);
}

void TstRecords::ifRulesFromVariant()
{
    // The last item is the ELSE value, so a list of one item has no clauses.
    const IfRules onlyElse = ::ifRulesFromVariant(QVariantList{"otherwise"});
    QVERIFY(onlyElse.clauses.isEmpty());
    QCOMPARE(onlyElse.elseValue, QStringLiteral("otherwise"));

    // One full condition, two left-over items ignored, THEN last; an empty item is a clause
    // without conditions.
    const ColumnRef a(1, 1);
    // The first clause has six items. Its last is THEN, which leaves five: one full group of three
    // and two over. The empty list still counts as a clause, so two clauses come back.
    const IfRules rules = ::ifRulesFromVariant(QVariantList{
        QVariantList{a.toVariant(), 1, "x", QVariant(), 2, "then"}, QVariantList{}, "else"});
    QCOMPARE(rules.clauses.size(), 2);
    QCOMPARE(rules.clauses.at(0).conditions, QList<ColumnCondition>{ColumnCondition(a, 1, "x")});
    QCOMPARE(rules.clauses.at(0).thenValue, QStringLiteral("then"));
    QVERIFY(rules.clauses.at(1).conditions.isEmpty());
    QCOMPARE(rules.elseValue, QStringLiteral("else"));
    QVERIFY(!rules.isDefault());
    QVERIFY(IfRules::defaultRules().isDefault());
}

void TstRecords::replaceTermsChangeNothing_data()
{
    // The expected value is true if applying the list would leave every text as it is. One acting
    // term is enough for false, as the last row shows.
    QTest::addColumn<QList<ReplaceTerm>>("terms");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty list") << QList<ReplaceTerm>() << true;
    QTest::newRow("default") << defaultReplaceTerms() << true;
    QTest::newRow("same text") << QList<ReplaceTerm>{{1, "a", "a"}} << true;
    QTest::newRow("text acts") << QList<ReplaceTerm>{{0, "a", "b"}} << false;
    // Types 0 and 1 compare the two texts, but for type 2 the pattern decides: an empty one does
    // nothing, while "a" to "a" still counts as acting.
    QTest::newRow("regex empty") << QList<ReplaceTerm>{{2, "", "x"}} << true;
    QTest::newRow("regex same still acts") << QList<ReplaceTerm>{{2, "a", "a"}} << false;
    QTest::newRow("digits always act") << QList<ReplaceTerm>{{0, "", ""}, {5, "", ""}} << false;
}

void TstRecords::replaceTermsChangeNothing()
{
    QFETCH(QList<ReplaceTerm>, terms);
    QFETCH(bool, expected);
    QCOMPARE(::replaceTermsChangeNothing(terms), expected);
}

void TstRecords::uniqueListFunctions()
{
    const ColumnRef a(1, 1), b(1, 2), c(1, 3);
    // When a column is listed twice the later entry wins, so 7 replaces 3.
    QCOMPARE(uniqueOperationsByColumn({{a, 3}, {a, 7}}).value(a), 7);
    // Matching columns keep their list order: a and c have operation 0, b has 2.
    QCOMPARE(uniqueColumnsWithOperation({{a, 0}, {b, 2}, {c, 0}}, 0), (QList<ColumnRef>{a, c}));
    QCOMPARE(uniqueOperationCount({{a, 0}, {b, 2}, {c, 0}}, 2), 1);
    // The default picks the first column, so a dataset without columns gets an empty list.
    QVERIFY(defaultUniqueColumnOptions(Dataset()).isEmpty());
    const Dataset data = makeData({"A", "B", "C"});
    QCOMPARE(defaultUniqueColumnOptions(data),
             (QList<UniqueColumnOption>{{data.columnRef(ColumnIndex(0)), 0}}));
    // A default-constructed option is 1, unlike the 0 that defaultUniqueColumnOptions gives the
    // first column.
    QCOMPARE(UniqueColumnOption().option, 1);
}

void TstRecords::splitPositions_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("start"); // column index of the start column, -1 for none
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("every");
    QTest::addColumn<QString>("matchValue");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QList<int>>("positions");
    // Where there are positions, this equals the widest stretch between cuts, counted from column
    // 0. Cuts at 1, 3 and 5 in six columns leave stretches of 1, 2, 2 and 1, so 2 is expected.
    QTest::addColumn<int>("width"); // -1: left as it was
    const QStringList six{"a", "b", "c", "d", "e", "f"};
    // Column 0 also matches "Name" but is not listed as a cut. In "auto repeats" the repeated
    // group starts at 1, after "id", and there both 1 and 3 are listed.
    QTest::newRow("names equal") << QStringList{"Name", "A", "Name", "B"} << 0 << -1 << 1 << 1
                                 << "Name" << true << QList<int>{2} << 2;
    QTest::newRow("names none") << QStringList{"x", "y"} << 0 << -1 << 1 << 1 << "z" << true
                                << QList<int>() << -1;
    QTest::newRow("auto repeats") << QStringList{"id", "a", "b", "a", "b"} << 1 << -1 << 1 << 1
                                  << "" << true << QList<int>{1, 3} << 2;
    QTest::newRow("auto none") << QStringList{"x", "y", "z"} << 1 << -1 << 1 << 1 << "" << true
                               << QList<int>() << -1;
    QTest::newRow("auto case-insensitive")
        << QStringList{"A", "x", "a"} << 1 << -1 << 1 << 1 << "" << false << QList<int>{2} << 2;
    QTest::newRow("auto case-sensitive")
        << QStringList{"A", "x", "a"} << 1 << -1 << 1 << 1 << "" << true << QList<int>() << -1;
    QTest::newRow("auto without header")
        << QStringList() << 1 << -1 << 1 << 1 << "" << true << QList<int>() << -1;
    QTest::newRow("every 2") << six << 2 << 1 << 3 << 2 << "" << true << QList<int>{1, 3, 5} << 2;
    // Five cuts from 1 in steps of 2 would be 1, 3, 5, 7 and 9; the last two lie past the six
    // columns.
    QTest::newRow("beyond the end dropped")
        << six << 2 << 1 << 5 << 2 << "" << true << QList<int>{1, 3, 5} << 2;
    // In mode 2 a start at column 0 is listed as a position, unlike in the name-based modes.
    QTest::newRow("from index 0") << six << 2 << 0 << 2 << 3 << "" << true << QList<int>{0, 3} << 3;
    QTest::newRow("no start") << six << 2 << -1 << 2 << 1 << "" << true << QList<int>() << -1;
    // A step of 0 acts as 1, giving 4 and 5, and the huge count must end at the last column
    // instead of being counted out. The widest stretch is the four columns before the first cut.
    QTest::newRow("step 0 from a document")
        << six << 2 << 4 << 1000000000 << 0 << "" << true << QList<int>{4, 5} << 4;
    QTest::newRow("unknown mode") << six << 5 << 1 << 2 << 1 << "" << true << QList<int>() << -1;
}

void TstRecords::splitPositions()
{
    QFETCH(QStringList, header);
    QFETCH(int, mode);
    QFETCH(int, start);
    QFETCH(int, times);
    QFETCH(int, every);
    QFETCH(QString, matchValue);
    QFETCH(bool, caseSensitive);
    QFETCH(QList<int>, positions);
    QFETCH(int, width);
    // Without a header the repeated "a" sits in a cell, where the automatic mode must not take it
    // for a repeated column name.
    const Dataset data = header.isEmpty() ? makeData({}, {{"a", "b", "a"}}) : makeData(header);
    SplitRowsSpec split;
    split.mode = mode;
    split.times = times;
    split.every = every;
    split.startColumn = start < 0 ? ColumnRef() : data.columnRef(ColumnIndex(start));
    split.matchValue = matchValue;
    // Starts at -1 so that a run without positions can be seen to leave the output argument
    // untouched.
    int found = -1;
    const QList<ColumnIndex> result = split.splitPositions(data, found, caseSensitive);
    QList<int> values;
    for (ColumnIndex index : result)
        values.append(index.value());
    QCOMPARE(values, positions);
    QCOMPARE(found, width);
}

void TstRecords::filterEvaluation_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("matchAny");
    QTest::addColumn<QList<ColumnCondition>>("terms");
    QTest::addColumn<QList<bool>>("passes"); // rows: (x, ""), (ab, y), (b, b)
    const ColumnRef first(1, 1), second(1, 2), gone(9, 9);
    QTest::newRow("no terms") << true << true << QList<ColumnCondition>()
                              << QList<bool>{true, true, true};
    // A default condition is inactive. A filter with nothing active passes every row even when it
    // removes matches.
    QTest::newRow("inactive only, remove")
        << false << true << QList<ColumnCondition>{ColumnCondition()}
        << QList<bool>{true, true, true};
    QTest::newRow("equal empty is active")
        << true << true << QList<ColumnCondition>{ColumnCondition(second, 1, "")}
        << QList<bool>{true, false, false};
    // A condition without a column is tried on the row's columns and holds if one of them meets
    // it; only row 0 has an empty cell.
    QTest::newRow("any column is empty")
        << true << true << QList<ColumnCondition>{ColumnCondition(ColumnRef(), 19, "")}
        << QList<bool>{true, false, false};
    // A condition on a missing column is not met. Keeping matches then passes no rows, and
    // removing them passes all.
    QTest::newRow("gone column, keep")
        << true << true << QList<ColumnCondition>{ColumnCondition(gone, 1, "x")}
        << QList<bool>{false, false, false};
    QTest::newRow("gone column, remove")
        << false << true << QList<ColumnCondition>{ColumnCondition(gone, 1, "x")}
        << QList<bool>{true, true, true};
    // Under operator 0 both "ab" and "b" match "b". Row 1 thus meets the first condition only, and
    // row 2 meets both.
    const QList<ColumnCondition> two{ColumnCondition(first, 0, "b"),
                                     ColumnCondition(second, 0, "b")};
    QTest::newRow("match all") << true << false << two << QList<bool>{false, false, true};
    QTest::newRow("match any") << true << true << two << QList<bool>{false, true, true};
    // Here too one column is enough: row 1 passes because "y" has no b, although "ab" does. Row 2
    // fails since both cells contain it.
    QTest::newRow("doesn't contain on every column")
        << true << true << QList<ColumnCondition>{ColumnCondition(ColumnRef(), 9, "b")}
        << QList<bool>{true, true, false};
}

void TstRecords::filterEvaluation()
{
    QFETCH(bool, keep);
    QFETCH(bool, matchAny);
    QFETCH(QList<ColumnCondition>, terms);
    QFETCH(QList<bool>, passes);
    const Dataset data = makeData({"P", "Q"}, {{"x", ""}, {"ab", "y"}, {"b", "b"}});
    FilterTerms filter;
    filter.keep = keep;
    filter.matchAny = matchAny;
    filter.terms = terms;
    const QHash<QString, ColumnIndex> names = data.columnIndexByName();
    std::vector<int> passing;
    // The plain and the cached row check must agree with the table, and the whole-column pass
    // below must give the same rows in ascending order.
    for (int r = 0; r < passes.size(); ++r) {
        QCOMPARE(filter.rowPasses(data, names, RowIndex(r), {}, true), passes.at(r));
        QCOMPARE(filter.rowPassesCached(data, names, RowIndex(r), {}, true), passes.at(r));
        if (passes.at(r))
            passing.push_back(r);
    }
    std::vector<int> rows;
    QVERIFY(filter.passingRows(data, names, {}, true, rows, {}));
    QCOMPARE(rows, passing);
}

// The whole-column pass remembers a term's result per shared cell text only where the
// operand is the same in every row; an operand naming a column is worked out row by row. Over
// compact columns the same rows pass, read from the arenas without making the cells.
void TstRecords::filterPassingRowsOfRepeatedTexts()
{
    const Dataset cells =
        makeData({"P", "Q"}, {{"b", "b"}, {"b", "c"}, {"b", "b"}, {"a", "b"}, {"b", "c"}});
    // Equal data pointers prove that the two "b" cells share one text buffer. Without that, the
    // reuse of results per shared text would not be exercised.
    QVERIFY(cells.cell(RowIndex(0), ColumnIndex(0)).constData() ==
            cells.cell(RowIndex(1), ColumnIndex(0)).constData());
    for (const bool compact : {false, true}) {
        Dataset data = compact ? compactDataset(cells, 3) : cells;
        // The conditions below use references (1, 1) and (1, 2), so they are assigned on whichever
        // dataset this round uses.
        data.assignColumnRefs(1);
        const QHash<QString, ColumnIndex> names = data.columnIndexByName();
        const ColumnRef first(1, 1), second(1, 2);
        const auto passing = [&](const QList<ColumnCondition> &terms, bool keep, bool matchAny) {
            FilterTerms filter;
            filter.keep = keep;
            filter.matchAny = matchAny;
            filter.terms = terms;
            std::vector<int> rows;
            // No row has number -1, so an unfinished pass cannot be mistaken for a result. QVERIFY
            // does not fit here, as it returns without a value and the lambda must return a
            // vector.
            if (!filter.passingRows(data, names, {}, true, rows, {}))
                return std::vector<int>{-1};
            return rows;
        };
        const ColumnCondition isB(first, CompareEqual, "b");
        QCOMPARE(passing({isB}, true, true), (std::vector<int>{0, 1, 2, 4}));
        QCOMPARE(passing({isB, ColumnCondition(second, CompareEqual, "c")}, true, false),
                 (std::vector<int>{1, 4}));
        // Asked after the two passes above: both columns must still have a compact layout, which
        // shows that filtering did not turn them into cells. Plain datasets skip the check.
        CompactColumn::Layout layout;
        QVERIFY(!compact || (data.compactColumns().at(0)->layout(&layout) &&
                             data.compactColumns().at(1)->layout(&layout)));
        // The operand is the row's own text in Q. P equals it in rows 0 and 2, and removing
        // matches leaves the complement: 1, 3 and 4.
        const ColumnCondition equalsQ(first, CompareEqual, "$(Q)");
        QCOMPARE(passing({equalsQ}, true, true), (std::vector<int>{0, 2}));
        QCOMPARE(passing({equalsQ}, false, true), (std::vector<int>{1, 3, 4}));

        // A stop asked for leaves the pass unfinished.
        FilterTerms filter;
        filter.terms = {isB};
        std::vector<int> rows;
        QVERIFY(!filter.passingRows(data, names, {}, true, rows, [](int) { return false; }));
    }
}

void TstRecords::filterAndIfColumns()
{
    const Dataset data = makeData({"P", "Q", "R"});
    const ColumnRef r = data.columnRef(ColumnIndex(2));
    FilterTerms filter;
    // The reference (9, 9) resolves to no column and adds nothing to the set, so R alone is
    // reported.
    filter.terms = {ColumnCondition(r, 0, "x"), ColumnCondition(ColumnRef(9, 9), 0, "x")};
    QCOMPARE(filter.referencedColumns(data), QSet<ColumnIndex>{ColumnIndex(2)});
    // A condition without a column may read any of them, so all three columns now count as
    // referenced.
    filter.terms.append(ColumnCondition());
    QCOMPARE(filter.referencedColumns(data).size(), 3);

    QVERIFY(FilterTerms::defaultTerms().isDefault());
    // A plain FilterTerms is not the default filter, so code that needs the default must call
    // defaultTerms().
    QVERIFY(!FilterTerms().isDefault());
    FilterTerms removing = FilterTerms::defaultTerms();
    removing.keep = false;
    QVERIFY(!removing.isDefault());

    IfRules rules;
    IfClause clause;
    clause.conditions = {ColumnCondition(r, 0, "x")};
    rules.clauses = {clause};
    QCOMPARE(rules.conditionColumns(data), QSet<ColumnIndex>{ColumnIndex(2)});
    QCOMPARE(IfRules::defaultRules().conditionColumns(data).size(), 3);
}

void TstRecords::ifClauseMatches()
{
    const Dataset data = makeData({"P", "Q"}, {{"abc", "5"}, {"x", "1"}});
    const QHash<QString, ColumnIndex> names = data.columnIndexByName();
    IfClause clause;
    // A clause without conditions matches no row, the opposite of a filter without terms, which
    // passes all.
    QVERIFY(!clause.matches(data, names, RowIndex(0), {}, true));
    // Row 0 meets both conditions: "abc" contains b, and its Q value 5 satisfies operator 4 with
    // operand 2.
    clause.conditions = {ColumnCondition(ColumnRef(), 0, "b"),
                         ColumnCondition(data.columnRef(ColumnIndex(1)), 4, "2")};
    QVERIFY(clause.matches(data, names, RowIndex(0), {}, true));
    QVERIFY(!clause.matches(data, names, RowIndex(1), {}, true));
    // Operator 19 tests for empty, yet a missing column does not count as empty, so the clause
    // fails.
    clause.conditions = {ColumnCondition(ColumnRef(9, 9), 19, "")};
    QVERIFY(!clause.matches(data, names, RowIndex(0), {}, true));
}

void TstRecords::verifyCatalogue()
{
    // Column rule codes run from 0 to 53, so 54 has no name.
    QCOMPARE(verifyColumnRuleName(54, true), QString());
    // Both calls pass true, but only the rule that takes a value ends in a colon.
    QCOMPARE(verifyColumnRuleName(9, true), QStringLiteral("Minimum value:"));
    QCOMPARE(verifyColumnRuleName(7, true), QStringLiteral("No empty values"));
    QCOMPARE(verifyColumnRuleName(47, false), QStringLiteral("No duplicate values"));
    QCOMPARE(verifyDatasetRuleName(5, true), QStringLiteral("No empty rows"));
    QCOMPARE(verifyDatasetRuleName(4, true), QStringLiteral("Maximum number of rows:"));
    // Unknown numbers fall back instead of failing: column type 7 gets the codes of type 0,
    // severity 7 reads as Information and column type 9 as Text.
    QCOMPARE(verifyRuleCodesForColumnType(7), verifyRuleCodesForColumnType(0));
    QCOMPARE(verifySeverityName(7), QStringLiteral("Information"));
    QCOMPARE(verifyColumnTypeName(9), QStringLiteral("Text"));

    // The default order is not numeric, since 47 directly follows 4. Sorting it must put each code
    // at its own index; a doubled 4, for instance, would stand at index 5 as well.
    QList<int> order = verifyDefaultColumnRuleOrder();
    QCOMPARE(order.indexOf(47), order.indexOf(4) + 1);
    std::sort(order.begin(), order.end());
    for (int code = 0; code < VerifyNoColumnRule; ++code)
        QCOMPARE(order.at(code), code);

    // Exclusion is not symmetric: 0 lists 53, but 53 does not list 0. The 52 entries for 53 fit
    // the 54 codes less 0 and 53 itself.
    QVERIFY(verifyExclusiveRuleCodes(0).contains(53));
    QVERIFY(!verifyExclusiveRuleCodes(53).contains(0));
    QCOMPARE(verifyExclusiveRuleCodes(53).size(), 52);
    QCOMPARE(verifyExclusiveRuleCodes(30).size(), 10);
    QVERIFY(!verifyExclusiveRuleCodes(30).contains(30));
    QVERIFY(verifyExclusiveRuleCodes(99).isEmpty());
    QVERIFY(isColumnLevelVerifyRule(19) && !isColumnLevelVerifyRule(7));
}

void TstRecords::verifyRuleSet()
{
    VerifyRuleSet set;
    const ColumnRef a(1, 1);
    // These three queries must come before columnRules(), because they check that merely asking
    // about a column does not list it.
    QCOMPARE(set.columnType(a), int(VerifyColumnText));
    QVERIFY(set.activeColumnRules(a).isEmpty());
    QVERIFY(set.listedColumns().isEmpty());

    // columnRules() fills in a complete, inactive list for a column that has none and stores it.
    // The column is listed from then on, and a second call returns the same rules.
    const QList<VerifyRule> rules = set.columnRules(a);
    QCOMPARE(rules.size(), 54);
    QVERIFY(std::none_of(rules.begin(), rules.end(), [](const VerifyRule &r) { return r.active; }));
    QCOMPARE(rules.at(3).value.toString(), QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(set.listedColumns(), QList<ColumnRef>{a});
    QCOMPARE(set.columnRules(a), rules);

    const ColumnRef b(1, 2);
    // The same code may be added twice with different values. Both rules are stored, while the
    // severity lookup, keyed by column and code, gives that of the later one.
    set.addColumnRule(b, 20, "^x", VerifyError, true);
    set.addColumnRule(b, 20, "^y", VerifyInformation, true);
    QCOMPARE(set.storedColumnRules(b).size(), 2);
    QCOMPARE(set.columnRuleSeverities(true).value(qMakePair(b, 20)), int(VerifyInformation));

    // Dataset rule code 7 does not exist, so setting it must leave the set equal to this copy.
    const VerifyRuleSet before = set;
    set.setDatasetRule(7, 1, VerifyError, true);
    QCOMPARE(set, before);
    set.setDatasetRule(1, 3, VerifyError, true);
    // The two column rules are those of b; the 54 inactive ones stored for a are not counted.
    QCOMPARE(set.summaryText(), QStringLiteral("1 dataset rule(s) and 2 column rule(s)."));
    QCOMPARE(set.datasetRuleSeverities(true).keys(), QList<int>{1});

    QVERIFY(!VerifyRule::columnRuleFromVariant(QVariantList{1, 2, 3}).isValidColumnRule());
    QVERIFY(!VerifyRule::datasetRuleFromVariant(QVariantList{1, 2, 3}).isValidDatasetRule());
    // Even an empty set writes six dataset rule entries, while its column part stays empty.
    QVariantList form = verifyRulesToVariant(VerifyRuleSet()).toList();
    QCOMPARE(form.at(0).toList().size(), 6);
    QVERIFY(form.at(1).toList().isEmpty());
}

void TstRecords::verifyValues()
{
    // Real values are written with six significant digits: 999999 just fits, and 1234567 is
    // rounded and switches to exponent form.
    QCOMPARE(verifyValueText(999999.0, VerifyValueReal), QStringLiteral("999999"));
    QCOMPARE(verifyValueText(1234567.0, VerifyValueReal), QStringLiteral("1.23457e+06"));
    QCOMPARE(verifyValueText(QDate(2000, 1, 1), VerifyValueDate), QStringLiteral("2000-01-01"));
    QCOMPARE(verifyValueText(12, VerifyValueNone), QString());
    // Text that is no number gives 0.0 rather than an invalid value, whereas the impossible month
    // 13 below gives an invalid date.
    QCOMPARE(verifyValueFromText(VerifyValueReal, "abc"), QVariant(0.0));
    QCOMPARE(verifyValueFromText(VerifyValueCount, "12"), QVariant(12));
    QVERIFY(!verifyValueFromText(VerifyValueDate, "2000-13-01").toDate().isValid());
    QVERIFY(verifyValueFromText(VerifyValueNone, "x").isNull());
    QCOMPARE(verifyColumnRuleValueFromText(11, "7"), QVariant(7));

    VerifyRule rule;
    rule.value = "a,,b,";
    // Empty parts between and after commas are kept, so "a,,b," gives four entries. A null value
    // gives one empty entry, not an empty list.
    QCOMPARE(rule.listValue(), (QStringList{"a", "", "b", ""}));
    rule.value = QVariant();
    QCOMPARE(rule.listValue(), QStringList{""});
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstRecords)
#include "tst_records.moc"
