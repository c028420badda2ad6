/*
 * Runs TransformFilter on small in-memory datasets and checks which rows survive, what the summary
 * and warnings say, and when a run fails. Most tests follow one path: fill a StubItem, let
 * createParameters build the options from it, store a FilterTerms in "Columns", call execute, then
 * compare the returned Dataset with the input. makeTerms and term turn compact lists into that
 * option value, so a table row can state a whole filter. The scratch settings and the default
 * locale are set up once before the first test, because date comparison and the "1,234" in
 * summaries depend on them.
 */
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "transform/parameter.h"
#include "transform/records/filterterms.h"
#include "transforms/row/transformfilter.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{

// Terms as [column index or -1 for every column, operator, value] lists.
FilterTerms makeTerms(const StubItem &node, const QVariantList &termList, bool keep, bool matchAny)
{
    // Each entry is read by position, so it must hold three values in the order that term() writes
    // them. A negative column becomes a default-constructed ColumnRef, which stands for every
    // column; any other number must be a column the node already has, so the node's data is set
    // first.
    FilterTerms terms;
    terms.keep = keep;
    terms.matchAny = matchAny;
    for (const QVariant &item : termList) {
        const QVariantList parts = item.toList();
        const int column = parts.at(0).toInt();
        const ColumnRef ref = column < 0 ? ColumnRef() : node.ref(column);
        terms.terms.append(ColumnCondition(ref, parts.at(1).toInt(), parts.at(2).toString()));
    }
    return terms;
}

// Packs one condition in the order makeTerms unpacks it. The list travels as a single QVariant,
// which lets a QVariantList of such terms be a column of a test table.
QVariant term(int column, int op, const QString &value)
{
    return QVariantList{column, op, value};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase before the
// first and cleanupTestCase after the last. A slot whose name ends in _data fills the table for
// the slot of the same name without the suffix, which then runs once for each table row.
class TstTransformFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void options();
    void terms_data();
    void terms();
    void negationOnEveryColumn();
    void patterns_data();
    void patterns();
    void defaultAndDisabledPassThrough();
    void summaryCountsAndProgress();
    void noRowsKeepsColumns();
    void guards();

private:
    void setUpNode(StubItem &node);

    // Owns the settings from initTestCase to cleanupTestCase, so they outlive every test function
    // in between.
    std::unique_ptr<ScratchSettings> m_scratch;
};

void TstTransformFilter::initTestCase()
{
    // The settings must exist before OptionDefaults writes the date formats into them. The formats
    // are one per line, with day before month first, so "01/02/2020" reads as 1 February. The
    // fixed locale keeps the comma in "1,234 rows removed" independent of the machine.
    m_scratch = std::make_unique<ScratchSettings>();
    QVERIFY(m_scratch->isValid());
    OptionDefaults(m_scratch->settings()).setDateFormats(QStringLiteral("dd/MM/yyyy\nyyyy-MM-dd"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformFilter::cleanupTestCase()
{
    m_scratch.reset();
}

// name, amount (numbers and one text), date (day/month/year), code (for column variables).
void TstTransformFilter::setUpNode(StubItem &node)
{
    // The values are picked so that a wrong kind of comparison shows. As text "9" sorts after
    // "100", "15/01/2020" sorts after "01/02/2020" although it is earlier, "xABCx" holds "abc"
    // only when case is ignored, and one row has an empty name.
    node.setData({"name", "amount", "date", "code"}, {{"apple", "9", "15/01/2020", "apple"},
                                                      {"xABCx", "10", "02/02/2020", "x"},
                                                      {"pear", "100", "01/03/2019", "pea"},
                                                      {"", "9.5", "31/12/2020", ""},
                                                      {"abc", "abc", "01/02/2020", "abc"}});
}

void TstTransformFilter::options()
{
    StubItem node(1);
    setUpNode(node);
    TransformFilter filter;
    filter.createParameters({&node}, false);
    QStringList names;
    for (const Parameter *option : filter.parameters())
        names.append(option->name());
    QCOMPARE(names, (QStringList{"Columns", "Case_Sensitive", "Disable"}));
    const Parameter *columns = filter.parameter("Columns");
    QCOMPARE(columns->type(), int(ParameterType::FilterColumns));
    // The option keeps the node it was created from, compared here as a pointer.
    QCOMPARE(columns->sourceNode(), &node);
    QVERIFY(columns->filterTerms().isDefault());
    QVERIFY(filter.parameter("Disable")->warnWhenChecked());
    QVERIFY(filter.keywords().contains("sumif"));
    QVERIFY(filter.keywords().contains("rows"));

    // Each state pairs an option name with whether it is enabled. Checking "Disable" greys out the
    // other two options but must leave itself enabled, or the user could not switch filtering back
    // on.
    filter.parameter("Disable")->setValue(true);
    const QList<QPair<QString, bool>> states = filter.parameterStates();
    QVERIFY(states.contains(qMakePair(QStringLiteral("Columns"), false)));
    QVERIFY(states.contains(qMakePair(QStringLiteral("Case_Sensitive"), false)));
    QVERIFY(states.contains(qMakePair(QStringLiteral("Disable"), true)));

    // The clone is held in a unique_ptr since the caller owns it. It must carry option values as
    // well as the options, hence the check that "Disable" is still on.
    std::unique_ptr<Transform> copy(filter.clone());
    QCOMPARE(copy->parameters().size(), 3);
    QVERIFY(copy->parameter("Disable")->boolValue());
}

void TstTransformFilter::terms_data()
{
    // The column names and types here must match the QFETCH lines in terms(), which look them up
    // by name at run time.
    QTest::addColumn<QVariantList>("termList");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("matchAny");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("expected"); // names of the rows that remain

    const QStringList all{"apple", "xABCx", "pear", "", "abc"};
    // With no terms there is nothing to judge a row by, so both keep and remove leave all five
    // rows.
    QTest::newRow("no terms keep") << QVariantList{} << true << true << true << all;
    QTest::newRow("no terms remove") << QVariantList{} << false << true << true << all;
    // An empty operand switches off "contains" and "greater". Were the first term active, every
    // name would contain the empty text and, in remove mode, all rows would go.
    QTest::newRow("contains nothing is inactive, remove")
        << QVariantList{term(0, CompareContains, ""), term(1, CompareGreater, "")} << false << true
        << true << all;
    // Unlike "contains", equality with an empty operand is a real condition: it keeps the one row
    // whose name is empty.
    QTest::newRow("equal to empty is active")
        << QVariantList{term(0, CompareEqual, "")} << true << true << true << QStringList{""};
    // Only 2 February and 31 December 2020 are later than 1 February 2020. Compared as text,
    // "15/01/2020" and "01/03/2019" would pass too, and the row dated exactly 01/02/2020 shows
    // that the bound itself is excluded.
    QTest::newRow("dates, not text order") << QVariantList{term(2, CompareGreater, "01/02/2020")}
                                           << true << true << true << QStringList{"xABCx", ""};
    QTest::newRow("contains, case sensitive") << QVariantList{term(0, CompareContains, "abc")}
                                              << true << true << true << QStringList{"abc"};
    // "apple" has 9 and a "p", so it meets both terms. "pear" has the "p" but 100 is not below 50,
    // and the amount "abc" does not count as below 50 either.
    QTest::newRow("keep all of two")
        << QVariantList{term(1, CompareLess, "50"), term(0, CompareContains, "p")} << true << false
        << true << QStringList{"apple"};
    // The same two terms joined by "any" bring in xABCx (10) and the empty name (9.5) through the
    // amount, and "pear" through its "p".
    QTest::newRow("keep any of two")
        << QVariantList{term(1, CompareLess, "50"), term(0, CompareContains, "p")} << true << true
        << true << QStringList{"apple", "xABCx", "pear", ""};
}

void TstTransformFilter::terms()
{
    QFETCH(QVariantList, termList);
    QFETCH(bool, keep);
    QFETCH(bool, matchAny);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, expected);
    StubItem node(1);
    setUpNode(node);
    TransformFilter filter;
    filter.createParameters({&node}, false);
    filter.parameter("Columns")->setValue(
        filterTermsToVariant(makeTerms(node, termList, keep, matchAny)));
    filter.parameter("Case_Sensitive")->setValue(caseSensitive);
    // Starts as true so that the check below passes only if execute itself clears the flag.
    bool failed = true;
    const Dataset result = filter.execute({&node}, failed);
    QVERIFY(!failed);
    // Column 0 identifies the surviving rows and their order. The references and names are
    // compared as well because filtering rows must leave the columns as they were.
    QCOMPARE(columnOf(result, 0), expected);
    QCOMPARE(result.columnRefs(), node.dataset()->columnRefs());
    QCOMPARE(result.columnNames(), node.dataset()->columnNames());
}

void TstTransformFilter::patterns_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("rows");
    // "^a" finds "apple" and "abc", hence two rows.
    QTest::newRow("valid") << int(CompareMatchesRegex) << "^a" << false << 2;
    // An invalid pattern would match nothing (or, negated, everything) and pass for a filter.
    QTest::newRow("invalid") << int(CompareMatchesRegex) << "(a" << true << 0;
    QTest::newRow("invalid, negated") << int(CompareNotMatchesRegex) << "[" << true << 0;
    // Only complete row by row: judged by the rows.
    QTest::newRow("with a column variable") << int(CompareMatchesRegex) << "$(code)" << false << 5;
}

void TstTransformFilter::patterns()
{
    QFETCH(int, op);
    QFETCH(QString, pattern);
    QFETCH(bool, failed);
    QFETCH(int, rows);
    StubItem node(1);
    setUpNode(node);
    TransformFilter filter;
    filter.createParameters({&node}, false);
    filter.parameter("Columns")->setValue(
        filterTermsToVariant(makeTerms(node, {term(0, op, pattern)}, true, true)));
    bool hasFailed = false;
    const Dataset result = filter.execute({&node}, hasFailed);
    QCOMPARE(hasFailed, failed);
    QCOMPARE(result.rowCount(), rows);
    // Compares the presence of the warning with the expected failure, so the message must appear
    // for a bad pattern and must be absent for a good one.
    QCOMPARE(filter.warnings().join('\n').contains(
                 QStringLiteral("Invalid regular expression '%1'").arg(pattern)),
             failed);
}

void TstTransformFilter::negationOnEveryColumn()
{
    // One cell without the operand is enough; only a row where every cell holds it fails.
    StubItem node(1);
    // Row by row: "xa","ya" has the "a" in both cells and goes; "xa","b" stays because of "b";
    // "c","d" stays.
    node.setData({"a", "b"}, {{"xa", "ya"}, {"xa", "b"}, {"c", "d"}});
    TransformFilter filter;
    filter.createParameters({&node}, false);
    filter.parameter("Columns")->setValue(
        filterTermsToVariant(makeTerms(node, {term(-1, CompareNotContains, "a")}, true, true)));
    bool failed = false;
    QCOMPARE(columnOf(filter.execute({&node}, failed), 0), (QStringList{"xa", "c"}));
}

void TstTransformFilter::defaultAndDisabledPassThrough()
{
    StubItem node(1);
    setUpNode(node);
    // Gives row 0 a drill-down link to row 3, so the pass-through is seen to carry links along
    // with the cells.
    node.dataset()->addDrilldownRow(RowIndex(0), ColumnIndex(), RowIndex(3));
    TransformFilter filter;
    filter.createParameters({&node}, false);
    bool failed = true;
    Dataset result = filter.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(result, *node.dataset());
    QCOMPARE(result.drilldownRows(RowIndex(0), ColumnIndex()), QList<RowIndex>{RowIndex(3)});
    QCOMPARE(filter.summary(), QStringLiteral("No changes"));
    QVERIFY(filter.warnings().isEmpty());

    filter.clearMessages();
    // This term would leave only "pear" if it were applied, so getting the full dataset back shows
    // that "Disable" wins over it.
    filter.parameter("Columns")->setValue(
        filterTermsToVariant(makeTerms(node, {term(0, CompareEqual, "pear")}, true, true)));
    filter.parameter("Disable")->setValue(true);
    result = filter.execute({&node}, failed);
    QCOMPARE(result, *node.dataset());
    QCOMPARE(filter.warnings(), QStringList{"Filtering is disabled"});
    QCOMPARE(filter.summary(), QStringLiteral("No changes"));
}

void TstTransformFilter::summaryCountsAndProgress()
{
    StubItem node(1);
    QList<QStringList> rows;
    // Makes 1,236 rows with "keep" at index 700 and at the last index, 1235. That leaves 1,234 to
    // remove, enough for a thousands separator and for a second progress report.
    for (int i = 0; i < 1235; ++i)
        rows.append({i == 700 ? QStringLiteral("keep") : QStringLiteral("drop")});
    rows.append({"keep"});
    node.setData({"word"}, rows);
    TransformFilter filter;
    filter.createParameters({&node}, false);
    filter.parameter("Columns")->setValue(
        filterTermsToVariant(makeTerms(node, {term(0, CompareEqual, "keep")}, true, true)));
    // The spy has to be attached before execute, since it records only signals sent after it is
    // created.
    QSignalSpy spy(&filter, &Transform::processed);
    bool failed = false;
    QCOMPARE(filter.execute({&node}, failed).rowCount(), 2);
    QCOMPARE(filter.summary(), QStringLiteral("1,234 rows removed"));
    QCOMPARE(spy.count(), 2); // rows 0 and 1000
    QCOMPARE(spy.at(1).at(0).toDouble(), 1000.0 / 1236);

    filter.clearMessages();
    // The opposite filter, removing "drop" instead of keeping "keep", must count the same 1,234
    // rows.
    filter.parameter("Columns")->setValue(
        filterTermsToVariant(makeTerms(node, {term(0, CompareEqual, "drop")}, false, true)));
    filter.execute({&node}, failed);
    QCOMPARE(filter.summary(), QStringLiteral("1,234 rows removed"));
    // Two rows with one removed check the singular "1 row removed".
    node.setData({"word"}, {{"a"}, {"b"}});
    filter.parameter("Columns")->setValue(
        filterTermsToVariant(makeTerms(node, {term(0, CompareEqual, "a")}, true, true)));
    filter.clearMessages();
    filter.execute({&node}, failed);
    QCOMPARE(filter.summary(), QStringLiteral("1 row removed"));
}

void TstTransformFilter::noRowsKeepsColumns()
{
    StubItem node(1);
    // Headers without rows: the result must still have both columns, so that whatever reads it
    // finds them, and nothing removed counts as "No changes".
    node.setData({"a", "b"});
    TransformFilter filter;
    filter.createParameters({&node}, false);
    filter.parameter("Columns")->setValue(
        filterTermsToVariant(makeTerms(node, {term(0, CompareEqual, "x")}, true, true)));
    bool failed = true;
    const Dataset result = filter.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(result.rowCount(), 0);
    QCOMPARE(result.headerNames(), (QStringList{"a", "b"}));
    QCOMPARE(result.columnRefs(), node.dataset()->columnRefs());
    QCOMPARE(filter.summary(), QStringLiteral("No changes"));
}

void TstTransformFilter::guards()
{
    StubItem node(1);
    setUpNode(node);
    TransformFilter filter;
    filter.createParameters({&node}, false);
    bool failed = false;
    // The filter takes exactly one input. Two inputs, none, or a transform whose createParameters
    // was never called all give a dataset without columns and leave the summary empty.
    QVERIFY(filter.execute({&node, &node}, failed).hasNoColumns());
    QVERIFY(filter.execute({}, failed).hasNoColumns());
    QVERIFY(filter.summary().isEmpty());
    TransformFilter bare;
    QVERIFY(bare.execute({&node}, failed).hasNoColumns());
    QVERIFY(bare.summary().isEmpty());
}

// Expands to a main() with a QCoreApplication, so the tests run without a GUI. The .moc include
// after it is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstTransformFilter)
#include "tst_transformfilter.moc"
