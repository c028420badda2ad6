/*
 * Checks how the Substitute transform fills a template for each row and appends the text as a new
 * column. A variable $(x) is looked up among the column names first and then as a column number
 * counted from 1; one that matches neither stays in the text. The tests run execute on stub
 * sources and compare the new column, the summary and the warnings. The template cases run on
 * string and on compact storage, which must give the same result. Other tests cover duplicate
 * names, sources without rows and very long templates.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/other/transformsubstitute.h"

#include <QLocale>
#include <QtTest>

class TstTransformSubstitute : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void templates_data();
    void templates();
    void ambiguousNamesWarnOnce();
    void noRowsAndEmptyName();
    void thousandsOfVariables();
};

void TstTransformSubstitute::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformSubstitute::templates_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");

    QStringList twelve;
    QStringList values;
    // Twelve columns named c1 to c12, so that the number 10 matches no name and has to be read
    // whole, as column 10 and not as column 1 followed by a 0.
    for (int i = 1; i <= 12; ++i) {
        twelve << QStringLiteral("c%1").arg(i);
        values << QStringLiteral("v%1").arg(i);
    }
    QTest::newRow("default") << QStringList{"surname"} << QStringList{"Smith"}
                             << "First column value is $(1)"
                             << "First column value is Smith";
    QTest::newRow("no variables") << QStringList{"a"} << QStringList{"x"} << "plain"
                                  << "plain";
    // Names that differ only in case are separate variables, so each finds its own column.
    QTest::newRow("names are case-sensitive")
        << QStringList{"Name", "name"} << QStringList{"A", "b"} << "$(Name)/$(name)"
        << "A/b";
    // The header holds the name with spaces around it, yet the bare name finds it.
    QTest::newRow("trimmed name") << QStringList{" Code "} << QStringList{"7"} << "#$(Code)"
                                  << "#7";
    QTest::newRow("tenth column") << twelve << values << "$(10)"
                                  << "v10";
    // The second column is named "1", and the name wins over the position: the result is y, not
    // the x of the first column.
    QTest::newRow("names before numbers")
        << QStringList{"a", "1"} << QStringList{"x", "y"} << "$(1)"
        << "y";
    // An unknown name, the number 0 and an opening without its closing bracket are all copied as
    // typed.
    QTest::newRow("unknown stays") << QStringList{"a"} << QStringList{"x"} << "$(Missing)$(0)$("
                                   << "$(Missing)$(0)$(";
    // The inserted cells look like variables themselves. A second scan would turn the first one
    // into z.
    QTest::newRow("inserted text not rescanned")
        << QStringList{"a", "b", "c"} << QStringList{"$(3)", "$(c)", "z"} << "$(1)|$(b)"
        << "$(3)|$(c)";
}

void TstTransformSubstitute::templates()
{
    QFETCH(QStringList, header);
    QFETCH(QStringList, row);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    // The same on two rows held as strings and as read (compact columns), whose cells are
    // read from the arenas without being made.
    const Dataset plain = makeDataset({row, row}, header);
    for (const bool compact : {false, true}) {
        StubItem input(compact ? compactDataset(plain, 1) : plain);
        TransformSubstitute transform;
        transform.createParameters({&input}, false);
        transform.parameter("Script")->setValue(script);
        bool failed = true;
        const Dataset result = transform.execute({&input}, failed);
        QVERIFY(!failed);
        QCOMPARE(result.headerNames().last(), QStringLiteral("Substitute"));
        QCOMPARE(columnOf(result, result.lastColumn().value()), (QStringList{expected, expected}));
        QCOMPARE(transform.summary(), QStringLiteral("2 evaluated"));
        QVERIFY(transform.warnings().isEmpty());
        // Fetched after the run: the source columns must still be compact and able to hand out
        // their pieces. For string storage the list is empty and the loop does nothing.
        const CompactColumns columns = input.dataset()->compactColumns();
        QCOMPARE(columns.size(), compact ? header.size() : 0);
        std::vector<CompactColumn::Piece> pieces;
        for (const std::shared_ptr<CompactColumn> &column : columns)
            QVERIFY(column->pieces(&pieces));
    }
}

void TstTransformSubstitute::ambiguousNamesWarnOnce()
{
    StubItem input(makeDataset({{"a", "b", "c"}, {"d", "e", "f"}}, {"Name", "Name", "City"}));
    TransformSubstitute transform;
    transform.createParameters({&input}, false);
    transform.parameter("Script")->setValue(QStringLiteral("$(Name) $(Name) $(City)"));
    bool failed = true;
    const Dataset result = transform.execute({&input}, failed);
    // The first of the two Name columns supplies the value in both rows. Although the script uses
    // the name twice, one warning is expected.
    QCOMPARE(columnOf(result, 3), (QStringList{"a a c", "d d f"}));
    QCOMPARE(transform.warnings(),
             QStringList{"Ambiguous column name(s): $(Name), first column with name used"});
}

void TstTransformSubstitute::noRowsAndEmptyName()
{
    StubItem empty(makeDataset({}, {"Name", "Name"}));
    TransformSubstitute transform;
    transform.createParameters({&empty}, false);
    transform.parameter("Script")->setValue(QStringLiteral("$(Name)"));
    bool failed = true;
    Dataset result = transform.execute({&empty}, failed);
    // The two source columns plus the added one: the column is created even when there is no row
    // to fill.
    QCOMPARE(result.columnCount(), 3);
    QCOMPARE(result.rowCount(), 0);
    // The name is ambiguous here as well, but without rows nothing is substituted and no warning
    // is due.
    QVERIFY(transform.warnings().isEmpty());
    QCOMPARE(transform.summary(), QStringLiteral("0 evaluated"));

    StubItem one(makeDataset({{"x"}}, {"a"}));
    TransformSubstitute unnamed;
    unnamed.createParameters({&one}, false);
    unnamed.parameter("New_Name")->setValue(QString());
    result = unnamed.execute({&one}, failed);
    // An empty name is kept as it is in the header and not replaced by a default.
    QCOMPARE(result.headerNames(), (QStringList{"a", ""}));
}

void TstTransformSubstitute::thousandsOfVariables()
{
    // One pass over a long template: inserted cells are never searched again.
    StubItem input(makeDataset({{"$(a)", "y"}}, {"a", "b"}));
    TransformSubstitute transform;
    transform.createParameters({&input}, false);
    QString script;
    // This gives 10000 variables, by name and by number in turn, and each pair must become
    // "$(a)y".
    for (int i = 0; i < 5000; ++i)
        script += QStringLiteral("$(a)$(2)");
    transform.parameter("Script")->setValue(script);
    bool failed = true;
    const Dataset result = transform.execute({&input}, failed);
    QCOMPARE(result.cell(RowIndex(0), ColumnIndex(2)), QStringLiteral("$(a)y").repeated(5000));
}

QTEST_GUILESS_MAIN(TstTransformSubstitute)
#include "tst_transformsubstitute.moc"
