/*
 * Runs the column comparison transform on small stub tables and checks its options, its result
 * column and its summary. A test fills a StubItem, lets createParameters build the options from
 * it, sets option values and then calls execute; the summary is read after that, since it reports
 * the counts of the run. The date format and the default locale are set up once before the tests
 * and shared by them, because date parsing and the digit grouping in the summary depend on them.
 */
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/column/transformcompare.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TstTransformCompare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void options();
    // QtTest runs the slot with the _data suffix first, then calls comparisons() once for each row
    // of that table.
    void comparisons_data();
    void comparisons();
    void withoutHeaderNamesByNumber();
    void lostColumnLeavesNewColumnEmpty();
    void zeroRows();
    void countsUseGroupSeparators();

private:
    // Held by pointer so that the settings are created in initTestCase() and released in
    // cleanupTestCase(), not tied to the lifetime of the test object.
    std::unique_ptr<ScratchSettings> m_scratch;
};

void TstTransformCompare::initTestCase()
{
    m_scratch = std::make_unique<ScratchSettings>();
    QVERIFY(m_scratch->isValid());
    // The date rows in comparisons_data() are written day first; under another format 02/03/2020
    // could be read as a different day or not as a date.
    OptionDefaults(m_scratch->settings()).setDateFormats(QStringLiteral("dd/MM/yyyy"));
    // The expected "1,188" needs a locale that groups digits with commas, whatever the machine
    // running the test uses.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformCompare::cleanupTestCase()
{
    m_scratch.reset();
}

void TstTransformCompare::options()
{
    StubItem node(1);
    node.setData({"a", "b"}, {{"1", "2"}});
    TransformCompare transform;
    transform.createParameters({&node}, false);
    QStringList names;
    QStringList labels;
    // Names and labels are collected in the order of the options, so the two list comparisons
    // below fix the order as well as the texts.
    for (const Parameter *option : transform.parameters()) {
        names << option->name();
        labels << option->label();
    }
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between macro arguments.
    QCOMPARE(names, (QStringList{"Auto_New_Name", "New_Name", "Column1", "Comparison", "Column2",
                                 "Case_Sensitive"}));
    QCOMPARE(labels, (QStringList{"automatic new column name", "New column name", "Column 1",
                                  "Comparison", "Column 2", "case sensitive"}));
    const Parameter *comparison = transform.parameter("Comparison");
    // Equality is the preset although "Contains" heads the list. The choice texts double as option
    // values, so their padding to four characters before the words matters to code that sets them,
    // as the tests below do.
    QCOMPARE(comparison->stringValue(), QStringLiteral("=   Equal to"));
    const QStringList choices = comparison->choices().toStringList();
    // 14 plain comparisons plus 5 fuzzy ones at indexes 14 to 18; for the fuzzy ones just the
    // first and last are checked by their endings.
    QCOMPARE(choices.size(), 19);
    QCOMPARE(choices.mid(0, 14),
             (QStringList{"c   Contains", "=   Equal to", "^   Starts with", "$   Ends with",
                          ">   Greater than", "<   Less than", ">=  Greater than equal",
                          "<=  Less than equal", "rx  Matches regex", "!c   Doesn't contain",
                          "!=  Not equal to", "!^  Doesn't start with", "!$  Doesn't end with",
                          "!rx Doesn't match regex"}));
    QVERIFY(choices.at(14).endsWith(QStringLiteral("90% fuzzy match")));
    QVERIFY(choices.at(18).endsWith(QStringLiteral("50% fuzzy match")));
    QCOMPARE(transform.parameter("New_Name")->stringValue(), QStringLiteral("Compare Cols"));
    QCOMPARE(transform.parameter("Column1")->toolTip(),
             QStringLiteral("Select the first column to compare."));
    QCOMPARE(transform.parameter("Column2")->sourceNode(), &node);

    // The state of New_Name is the inverse of Auto_New_Name: false while naming is automatic, true
    // once that is switched off.
    QVERIFY(transform.parameterStates().contains(qMakePair(QStringLiteral("New_Name"), false)));
    transform.parameter("Auto_New_Name")->setValue(false);
    QVERIFY(transform.parameterStates().contains(qMakePair(QStringLiteral("New_Name"), true)));
}

void TstTransformCompare::comparisons_data()
{
    // The column names and types must match the QFETCH calls in comparisons(). In each row,
    // "second" needs at least as many entries as "first", which sets the number of rows built.
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QString>("comparison");
    QTest::addColumn<QStringList>("expected");

    // 02/03/2020 sorts after 01/12/2020 as text but is the earlier date.
    QTest::newRow("dates in both columns")
        << QStringList{"02/03/2020", "05/05/2021"} << QStringList{"01/12/2020", "01/01/2021"}
        << "<   Less than" << QStringList{"true", "false"};
    // One cell that is no date, "n/a", turns the whole comparison to text, even for the first row
    // with its two dates: "02/03/2020" is not below "01/12/2020" because 2 follows 1, while
    // "05/05/2021" is below "n/a" because digits sort before letters.
    QTest::newRow("dates in one column only: texts")
        << QStringList{"02/03/2020", "05/05/2021"} << QStringList{"01/12/2020", "n/a"}
        << "<   Less than" << QStringList{"false", "true"};
    // "10" equals "10.0" as a number though the texts differ.
    QTest::newRow("numbers by value") << QStringList{"10", "9"} << QStringList{"10.0", "10"}
                                      << "=   Equal to" << QStringList{"true", "false"};
    // Fixes the direction: "abc" contains "b", while the reverse check would give false.
    QTest::newRow("first contains second") << QStringList{"abc", "ab"} << QStringList{"b", "c"}
                                           << "c   Contains" << QStringList{"true", "false"};
    // Each row supplies its own pattern: "^a" matches "abc", and \d finds no digit in "x".
    QTest::newRow("second is the pattern") << QStringList{"abc", "x"} << QStringList{"^a", "\\d"}
                                           << "rx  Matches regex" << QStringList{"true", "false"};
}

void TstTransformCompare::comparisons()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QString, comparison);
    QFETCH(QStringList, expected);
    QList<QStringList> rows;
    // Turns the two columns into rows, so {"10", "9"} and {"10.0", "10"} become ("10", "10.0") and
    // ("9", "10").
    for (int r = 0; r < first.size(); ++r)
        rows.append({first.at(r), second.at(r)});
    StubItem node(1);
    node.setData({"A", "B"}, rows);
    TransformCompare transform;
    transform.createParameters({&node}, false);
    transform.parameter("Column1")->setValue(node.ref(0).toVariant());
    transform.parameter("Column2")->setValue(node.ref(1).toVariant());
    transform.parameter("Comparison")->setValue(comparison);
    // Starts as true so that the check after execute() proves the flag was really cleared by the
    // call.
    bool failed = true;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(!failed);
    // Index 2 is the new column, which comes after the two input columns 0 and 1.
    QCOMPARE(columnOf(result, 2), expected);
}

void TstTransformCompare::withoutHeaderNamesByNumber()
{
    StubItem node(1);
    // Built from rows alone, with no column names given.
    node.setData(makeDataset({{"1", "2"}, {"3", "3"}}));
    TransformCompare transform;
    transform.createParameters({&node}, false);
    transform.parameter("Column1")->setValue(node.ref(0).toVariant());
    transform.parameter("Column2")->setValue(node.ref(1).toVariant());
    bool failed = true;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(!failed);
    // The result does get a header: the input columns are named by their numbers, counted from 1,
    // and the automatic name joins them with the preset operator to "1 = 2".
    QVERIFY(result.hasHeader());
    QCOMPARE(result.headerNames(), (QStringList{"1", "2", "1 = 2"}));
    QCOMPARE(transform.summary(), QStringLiteral("1 true, 1 false"));
}

void TstTransformCompare::lostColumnLeavesNewColumnEmpty()
{
    // A gone column compares nothing: the new column stays empty and no row counts as true
    // (the column check names the column).
    StubItem node(1);
    node.setData({"Price", "Cost"}, {{"1", "2"}});
    TransformCompare transform;
    transform.createParameters({&node}, false);
    // Matches no column of the node, which is built with 1 and has two columns.
    const ColumnRef gone(77, 7);
    transform.parameter("Column1")->setValue(node.ref(0).toVariant());
    transform.parameter("Column2")->setValue(gone.toVariant());
    // Gives the lost reference a name to go by, since the node cannot supply one.
    transform.parameter("Column2")->setColumnNames({{gone, "Tax"}});
    bool failed = false;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(result.columnCount(), 3);
    QCOMPARE(result.row(RowIndex(0)), (QStringList{"1", "2", ""}));
    // The row counts as false although its cell is empty and not "false", so the two counts still
    // add up to the number of rows.
    QCOMPARE(transform.summary(), QStringLiteral("0 true, 1 false"));
}

void TstTransformCompare::zeroRows()
{
    StubItem node(1);
    node.setData({"Price", "Cost"}, {});
    TransformCompare transform;
    transform.createParameters({&node}, false);
    transform.parameter("Column1")->setValue(node.ref(0).toVariant());
    transform.parameter("Column2")->setValue(node.ref(1).toVariant());
    transform.parameter("Comparison")->setValue(QStringLiteral(">=  Greater than equal"));
    // The spy records just the signals sent after its construction, so it has to exist before
    // execute() runs.
    QSignalSpy progress(&transform, &Transform::processed);
    bool failed = true;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(!failed);
    // The new column is added and named even without rows. Its name takes the operator from the
    // choice text and drops the padding and the words.
    QCOMPARE(result.columnNames(), (QStringList{"Price", "Cost", "Price >= Cost"}));
    QCOMPARE(progress.count(), 0);
    QCOMPARE(transform.summary(), QStringLiteral("0 true, 0 false"));
}

void TstTransformCompare::countsUseGroupSeparators()
{
    QList<QStringList> rows;
    // The values 0 to 599 occur twice. 6 to 599 are greater than 5, which makes 594 * 2 = 1,188
    // true rows; 0 to 5 are not, which makes 6 * 2 = 12 false ones. Compared as text, "10" would
    // not be greater than "5" and the counts would differ.
    for (int r = 0; r < 1200; ++r)
        rows.append({QString::number(r % 600), "5"});
    StubItem node(1);
    node.setData({"a", "b"}, rows);
    TransformCompare transform;
    transform.createParameters({&node}, false);
    transform.parameter("Column1")->setValue(node.ref(0).toVariant());
    transform.parameter("Column2")->setValue(node.ref(1).toVariant());
    transform.parameter("Comparison")->setValue(QStringLiteral(">   Greater than"));
    QSignalSpy progress(&transform, &Transform::processed);
    bool failed = true;
    transform.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(transform.summary(), QStringLiteral("1,188 true, 12 false"));
    // 1,200 rows give two signals, which fits one per 1,000 rows starting with row 0.
    QCOMPARE(progress.count(), 2);
}

// The guiless main creates no GUI application, so the test runs without a display. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstTransformCompare)
#include "tst_transformcompare.moc"
