/*
 * Checks the comparison of a cell's text with an operand through a table of cases that give the
 * operator code, both texts, their date formats, the case flag and the expected answer. A case
 * goes through the direct comparison once and then twice through the cached form, so that cold and
 * filled caches must agree with it. Further tests pin the order of the operator list, the reuse of
 * compiled patterns, and a condition whose operand comes from the row being tested. The value
 * caches are static on the dataset class and outlive a test, so the tests that use the cached form
 * clear them at their end.
 */
#include "data/columncondition.h"
#include "data/compareoperators.h"
#include "data/dataset.h"

#include <QtTest>

class TestCompareOperators : public QObject
{
    Q_OBJECT

private slots:
    void operatorList();
    void compare_data();
    void compare();
    void regexCacheKeepsCaseApart();
    void conditionSubstitutesVariables();
};

void TestCompareOperators::operatorList()
{
    // An operator's code is also its position in this list, so a new operator put in the middle
    // would shift the codes after it and fail here.
    const QList<CompareOperator> withEmpty = compareOperators(true);
    QCOMPARE(withEmpty.size(), 21);
    for (int i = 0; i < withEmpty.size(); ++i)
        QCOMPARE(int(withEmpty.at(i)), i);
    // Leaving out the emptiness tests takes two operators away, 21 down to 19, and the shorter
    // list ends at CompareFuzzy50.
    const QList<CompareOperator> withoutEmpty = compareOperators(false);
    QCOMPARE(withoutEmpty.size(), 19);
    QCOMPARE(int(withoutEmpty.last()), int(CompareFuzzy50));
}

void TestCompareOperators::compare_data()
{
    // The code is a plain int so that the table can also hold 21 and -1, which belong to no
    // operator.
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("operand");
    QTest::addColumn<QString>("valueFormat");
    QTest::addColumn<QString>("operandFormat");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("expected");

    const QString dmy = "dd/MM/yyyy";
    // The formats come last as parameters, so that most rows can omit them, but are streamed
    // before the case flag: the stream has to follow the order of the columns declared above.
    auto row = [](const char *name, int op, const QString &v, const QString &w, bool cs,
                  bool expected, const QString &fv = QString(), const QString &fw = QString()) {
        QTest::newRow(name) << op << v << w << fv << fw << cs << expected;
    };

    row("contains", CompareContains, "abcdef", "CD", false, true);
    row("contains case-sensitive", CompareContains, "abcdef", "CD", true, false);
    row("contains empty operand", CompareContains, "abc", "", true, true);
    row("contains empty in empty", CompareContains, "", "", true, true);
    // An empty operand is found in any text, so the negated operator is false.
    row("doesn't contain empty operand", CompareNotContains, "abc", "", true, false);
    row("doesn't contain", CompareNotContains, "abc", "x", true, true);
    row("starts with", CompareStartsWith, "Abc", "ab", false, true);
    row("doesn't start with", CompareNotStartsWith, "Abc", "ab", true, true);
    row("ends with", CompareEndsWith, "abC", "bc", false, true);
    row("doesn't end with", CompareNotEndsWith, "abc", "bc", false, false);
    // An empty operand is found in every cell, empty or not, null or not, as for "contains".
    const QString nullText;
    // This text is empty but not null, while the default-constructed one above is null; the rows
    // below mix them on both sides.
    const QString emptyText = QLatin1String("");
    row("contains empty in null", CompareContains, nullText, emptyText, true, true);
    row("starts with empty", CompareStartsWith, "abc", emptyText, true, true);
    row("starts with empty in null", CompareStartsWith, nullText, emptyText, true, true);
    row("starts with null in empty", CompareStartsWith, emptyText, nullText, false, true);
    row("doesn't start with empty in null", CompareNotStartsWith, nullText, emptyText, true, false);
    row("ends with empty in null", CompareEndsWith, nullText, emptyText, true, true);
    row("ends with null in empty", CompareEndsWith, emptyText, nullText, false, true);
    row("doesn't end with empty in null", CompareNotEndsWith, nullText, emptyText, false, false);
    // Two numbers compare by value even when case counts: 007 and 7 differ as texts but are equal.
    // The next row shows that a currency sign does not stop a text from being a number.
    row("equal numbers", CompareEqual, "007", "7", true, true);
    row("equal currency", CompareEqual, "$7", "7.0", true, true);
    row("equal ignoring case", CompareEqual, "abc", "ABC", false, true);
    row("equal case-sensitive", CompareEqual, "abc", "ABC", true, false);
    row("equal number and text", CompareEqual, "1", "one", false, false);
    row("not equal", CompareNotEqual, "1", "one", false, true);
    row("not equal numbers", CompareNotEqual, "1.0", "1", false, false);
    row("greater numbers", CompareGreater, "10", "9", false, true);
    // Only one side is a number, so both compare as texts: "1" sorts before "x", which makes
    // greater false and less true.
    row("greater text", CompareGreater, "10", "x", false, false);
    row("less text", CompareLess, "10", "x", false, true);
    row("greater or equal", CompareGreaterOrEqual, "5", "5.0", false, true);
    row("less or equal", CompareLessOrEqual, "6", "5", false, false);
    // As a number nan would not even equal itself; the expected true comes from comparing letters
    // without case.
    row("nan is text", CompareEqual, "nan", "NAN", false, true);
    // As dates, 2 January 2021 is after 31 December 2020. As texts "0" sorts before "3" and the
    // answer turns round, which the next two rows expect with no format and with a format on one
    // side only.
    row("dates", CompareGreater, "02/01/2021", "31/12/2020", false, true, dmy, dmy);
    row("dates as texts", CompareGreater, "02/01/2021", "31/12/2020", false, false);
    row("date format one side", CompareGreater, "02/01/2021", "31/12/2020", false, false, dmy);
    row("invalid date falls back", CompareLess, "02/01/2021", "x", false, true, dmy, dmy);
    row("regex anywhere", CompareMatchesRegex, "abc", "b", true, true);
    row("regex case", CompareMatchesRegex, "abc", "B", true, false);
    row("regex ignoring case", CompareMatchesRegex, "abc", "B", false, true);
    // A lone parenthesis does not compile as a pattern. The match is then false, although the
    // value contains that very character, and the negated operator is true.
    row("regex invalid", CompareMatchesRegex, "a(bc", "(", false, false);
    row("regex invalid negated", CompareNotMatchesRegex, "a(bc", "(", false, true);
    row("regex negated", CompareNotMatchesRegex, "abc", "^b", false, true);
    // Without case the names differ in one letter of five, so they are 80 percent alike: 90 fails,
    // 80 and below hold. With case the S differs too, and 80 fails as well.
    row("fuzzy 90 smith", CompareFuzzy90, "Smith", "smyth", false, false);
    row("fuzzy 80 smith", CompareFuzzy80, "Smith", "smyth", false, true);
    row("fuzzy 70 smith", CompareFuzzy70, "Smith", "smyth", false, true);
    row("fuzzy 60 smith", CompareFuzzy60, "Smith", "smyth", false, true);
    row("fuzzy 50 smith", CompareFuzzy50, "Smith", "smyth", false, true);
    row("fuzzy 80 case-sensitive", CompareFuzzy80, "Smith", "smyth", true, false);
    row("fuzzy empty texts", CompareFuzzy90, "", "", true, true);
    // A space is content, so such a cell is not empty. The row after it passes "x" as operand to
    // show that the operand plays no part.
    row("is empty space", CompareIsEmpty, " ", "", true, false);
    row("is empty", CompareIsEmpty, "", "x", true, true);
    row("is not empty space", CompareIsNotEmpty, " ", "", true, true);
    // A code outside the list answers false, even for two equal texts.
    row("code 21", 21, "a", "a", true, false);
    row("code -1", -1, "a", "a", true, false);
}

void TestCompareOperators::compare()
{
    QFETCH(int, op);
    QFETCH(QString, value);
    QFETCH(QString, operand);
    QFETCH(QString, valueFormat);
    QFETCH(QString, operandFormat);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, expected);

    QCOMPARE(compareValues(op, value, operand, valueFormat, operandFormat, caseSensitive),
             expected);
    // The cached form must agree, also when the texts are already in the caches.
    for (int round = 0; round < 2; ++round)
        QCOMPARE(compareValuesCached(op, value, operand, valueFormat, operandFormat, caseSensitive),
                 expected);
    // Without this the next case could find its texts cached already, and its first round would no
    // longer test the filling of the caches.
    Dataset::clearValueCaches();
}

// Compiled patterns are reused; the same pattern under the other case flag is not.
void TestCompareOperators::regexCacheKeepsCaseApart()
{
    // The flag alternates over one pattern: a cache keyed by the pattern alone would hand one call
    // the expression compiled for the other, and one of the two checks would fail.
    for (int round = 0; round < 3; ++round) {
        QVERIFY(!compareValues(CompareMatchesRegex, "ABC", "b", "", "", true));
        QVERIFY(compareValues(CompareMatchesRegex, "ABC", "b", "", "", false));
    }
    // Many distinct patterns (as column variables produce) keep working past the cache size.
    for (int i = 0; i < 600; ++i)
        QVERIFY(compareValues(CompareMatchesRegex, QString("x%1y").arg(i), QString("^x%1y$").arg(i),
                              "", "", true));
}

void TestCompareOperators::conditionSubstitutesVariables()
{
    Dataset dataset;
    dataset.appendRow({"apple", "5"}, false);
    dataset.appendRow({"pear", "50"}, false);
    dataset.setHeader({"name", "limit"});
    // The map is taken after the header is set, since "limit" becomes a name only then.
    const QHash<QString, ColumnIndex> names = dataset.columnIndexByName();

    // The operand is the row's own "limit" cell.
    const ColumnCondition condition(ColumnRef(), CompareGreater, "$(limit)");
    // The tested text is 9 in both rows, while the operand is 5 in the first and 50 in the second.
    // The second must fail as numbers; compared as texts, "9" would be greater than "50".
    QVERIFY(condition.matches(dataset, names, RowIndex(0), "9", QString(), true));
    QVERIFY(!condition.matches(dataset, names, RowIndex(1), "9", QString(), true));
    QVERIFY(!condition.matchesCached(dataset, names, RowIndex(1), "9", QString(), true));
    Dataset::clearValueCaches();

    // Stored operator codes out of range become "contains".
    QCOMPARE(int(ColumnCondition(ColumnRef(), 99, "x").compareOperator()), 0);
}

QTEST_GUILESS_MAIN(TestCompareOperators)
#include "tst_compareoperators.moc"
