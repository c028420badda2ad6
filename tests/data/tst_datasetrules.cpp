/*
 * Exercises the rule results that a Dataset keeps: fails are recorded against a cell, a column or
 * a row and read back as a status number and as display text. Statuses 0 to 2 are real results,
 * where a higher one replaces a lower, and 3 means that there is none. The functions that supply
 * rule names are static members shared by all datasets, so they are installed before the first
 * test and taken out after the last.
 */
#include "data/dataset.h"

#include <QtTest>

namespace
{

// The texts expected further down show col7 with no colon after it, so a caller that passed
// withColon as true would break them.
QString testColumnRuleName(int code, bool withColon)
{
    return QString("col%1").arg(code) + (withColon ? ":" : "");
}

QString testDatasetRuleName(int code, bool withColon)
{
    return QString("set%1").arg(code) + (withColon ? ":" : "");
}

const RowIndex r0(0);
const RowIndex r1(1);
const ColumnIndex c0(0);
const ColumnIndex c1(1);
// An index built without a position stands for the header: this one with a column asks about the
// whole column, and wholeRow with a row asks about the whole row.
const RowIndex wholeColumn;
const ColumnIndex wholeRow;

} // namespace

class TestDatasetRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void noResults();
    void worstResultRises();
    void columnFailRaisesOnlyHeader();
    void texts();
    void clearAndCopy();
    void elidedText();
};

void TestDatasetRules::initTestCase()
{
    Dataset::columnRuleNameFunction = testColumnRuleName;
    Dataset::datasetRuleNameFunction = testDatasetRuleName;
}

void TestDatasetRules::cleanupTestCase()
{
    Dataset::columnRuleNameFunction = nullptr;
    Dataset::datasetRuleNameFunction = nullptr;
}

void TestDatasetRules::noResults()
{
    Dataset dataset;
    QVERIFY(!dataset.hasRuleResults());
    QCOMPARE(dataset.ruleStatus(r0, c0), 3);
    QCOMPARE(dataset.ruleStatus(r0, wholeRow), 3);
    QCOMPARE(dataset.ruleFailText(r0, c0, 256), QString());
    QCOMPARE(dataset.ruleFailText(wholeColumn, c0, 256), QString());
    // A result of "none" (or out of range) is never stored.
    dataset.recordCellRuleFail(r0, c0, 1, 3);
    dataset.recordColumnRuleFail(c0, 1, -1);
    QVERIFY(!dataset.hasRuleResults());
}

void TestDatasetRules::worstResultRises()
{
    Dataset dataset;
    dataset.recordCellRuleFail(r0, c1, 4, 1);
    // The second fail is milder than the first, so the status has to stay at 1; keeping just the
    // latest result would give 0.
    dataset.recordCellRuleFail(r0, c1, 5, 0);
    QVERIFY(dataset.hasRuleResults());
    QCOMPARE(dataset.ruleStatus(r0, c1), 1);
    QCOMPARE(dataset.ruleStatus(r0, wholeRow), 1);
    QCOMPARE(dataset.ruleStatus(wholeColumn, c1), 1);
    // The column header has risen, but another row's cell in that column has not.
    QCOMPARE(dataset.ruleStatus(r1, c1), 3);

    dataset.recordCellRuleFail(r0, c1, 6, 2);
    QCOMPARE(dataset.ruleStatus(r0, c1), 2);
    QCOMPARE(dataset.ruleStatus(r0, wholeRow), 2);
    QCOMPARE(dataset.ruleStatus(wholeColumn, c1), 2);
}

void TestDatasetRules::columnFailRaisesOnlyHeader()
{
    Dataset dataset;
    dataset.recordColumnRuleFail(c0, 2, 2);
    QCOMPARE(dataset.ruleStatus(wholeColumn, c0), 2);
    QCOMPARE(dataset.ruleStatus(r0, c0), 3);
    QCOMPARE(dataset.ruleStatus(r0, wholeRow), 3);

    // Status 0 is a stored result and differs from 3, so the row header changes here although 0 is
    // the lowest value. The row's cells stay without a result.
    dataset.recordRowDatasetRuleFail(r1, 5, 0);
    QCOMPARE(dataset.ruleStatus(r1, wholeRow), 0);
    QCOMPARE(dataset.ruleStatus(r1, c0), 3);
}

void TestDatasetRules::texts()
{
    Dataset dataset;
    // The cell fails rule 7 twice and rule 3 once; most recent first.
    dataset.recordCellRuleFail(r0, c0, 7, 1);
    dataset.recordCellRuleFail(r0, c0, 3, 1);
    dataset.recordCellRuleFail(r0, c0, 7, 1);
    dataset.recordCellRuleFail(r1, c0, 7, 1);
    dataset.recordColumnRuleFail(c0, 9, 1);
    dataset.recordColumnDatasetRuleFail(c0, 0, 1);
    dataset.recordRowDatasetRuleFail(r0, 5, 1);

    // A cell lists every single fail, repeats included, with no counts.
    QCOMPARE(dataset.ruleFailText(r0, c0, 256),
             QString("Column rule fail: col7\nColumn rule fail: col3\nColumn rule fail: col7"));
    QCOMPARE(dataset.ruleFailText(r0, wholeRow, 256),
             QString("Dataset rule fail: set5 (1)\n"
                     "Column rule fail: col3 (1)\nColumn rule fail: col7 (2)"));
    // Headers group the fails by rule and add a count, dataset rules first and then column rules
    // by rising code. For the column, col7 has 3: two from row 0 and one from row 1. The row text
    // above counts only its own two.
    QCOMPARE(dataset.ruleFailText(wholeColumn, c0, 256),
             QString("Dataset rule fail: set0 (1)\n"
                     "Column rule fail: col3 (1)\nColumn rule fail: col7 (3)\n"
                     "Column rule fail: col9 (1)"));
    QCOMPARE(dataset.ruleFailText(r1, c1, 256), QString());
}

void TestDatasetRules::clearAndCopy()
{
    Dataset dataset;
    dataset.recordColumnDatasetRuleFail(c0, 0, 2);
    dataset.recordCellRuleFail(r0, c0, 1, 1);

    // A copy carries the results; clearing the original leaves the copy as it was.
    Dataset copy = dataset;
    dataset.clearRuleResults();
    QVERIFY(!dataset.hasRuleResults());
    QCOMPARE(dataset.ruleFailText(wholeColumn, c0, 256), QString());
    QCOMPARE(dataset.ruleStatus(r0, c0), 3);
    QCOMPARE(copy.ruleStatus(wholeColumn, c0), 2);
    QVERIFY(copy.ruleFailText(wholeColumn, c0, 256).startsWith("Dataset rule fail: set0 (1)"));

    // A later run records afresh: no dataset rule fails from the earlier one.
    dataset.recordColumnRuleFail(c0, 4, 0);
    QCOMPARE(dataset.ruleFailText(wholeColumn, c0, 256), QString("Column rule fail: col4 (1)"));

    // Emptying the dataset has to drop its rule results too, not just its cells.
    copy.clear();
    QVERIFY(!copy.hasRuleResults());
}

void TestDatasetRules::elidedText()
{
    Dataset dataset;
    // Forty lines of 22 or 23 characters come to over 900, far past the limit of 256, so the text
    // must be cut.
    for (int rule = 0; rule < 40; ++rule)
        dataset.recordCellRuleFail(r0, c0, rule, 1);
    const QString text = dataset.ruleFailText(r0, c0, 256);
    // The limit includes the closing ellipsis character, so 255 characters of text remain before
    // it.
    QCOMPARE(text.size(), 256);
    QVERIFY(text.endsWith(QChar(0x2026)));

    // Without installed names rules are named by code.
    Dataset::columnRuleNameFunction = nullptr;
    // Rule 39 was recorded last and the newest fail comes first, so it is on the first line and
    // survives the cut.
    QCOMPARE(dataset.ruleFailText(r0, c0, 256).section('\n', 0, 0),
             QString("Column rule fail: Column rule 39"));
    // The pointer is static, so it is put back for whatever test runs afterwards.
    Dataset::columnRuleNameFunction = testColumnRuleName;
}

QTEST_GUILESS_MAIN(TestDatasetRules)
#include "tst_datasetrules.moc"
