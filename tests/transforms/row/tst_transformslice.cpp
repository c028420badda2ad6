/*
 * Checks a transform that slices rows between a From bound and a To bound: its options, which of
 * them are enabled in which mode, the rows it returns and the progress it reports. A typical test
 * builds a fresh transform, creates its parameters from a stub input, sets options by name and
 * then executes it on that same input. The parameters have to be created first, since the options
 * are looked up by name. The tests share just the scratch settings and the default locale, both
 * set before the first of them runs.
 */
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/row/transformslice.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TstTransformSlice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void options();
    void states_data();
    void states();
    void positionBoundNeedsNoColumn();
    void groupSeparatorsAndProgress();
    void noRowsKeepsHeader();

private:
    // Lives from initTestCase to cleanupTestCase, so one scratch settings object serves the whole
    // run.
    std::unique_ptr<ScratchSettings> m_scratch;
};

void TstTransformSlice::initTestCase()
{
    m_scratch = std::make_unique<ScratchSettings>();
    QVERIFY(m_scratch->isValid());
    // The summary expected further down, '1,499 rows removed', has an English group separator; a
    // fixed locale keeps it independent of the machine's.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformSlice::cleanupTestCase()
{
    m_scratch.reset();
}

void TstTransformSlice::options()
{
    StubItem node(1);
    node.setData({"only"}, {{"1"}});
    TransformSlice transform;
    transform.createParameters({&node}, true);
    QStringList names;
    QStringList remembered;
    for (const Parameter *option : transform.parameters()) {
        names << option->name();
        if (option->rememberDefault())
            remembered << option->name();
    }
    // The lists are compared in order, so moving an option fails here just as renaming one does.
    QCOMPARE(names,
             (QStringList{"Keep_Remove", "From_Mode", "From_Column", "From_Operation", "From_Value",
                          "From_Plus", "From_Include_First", "To_Mode", "To_Column", "To_Operation",
                          "To_Value", "To_Minus", "To_Include_Last", "Case_Sensitive"}));
    // Four options are not remembered as defaults: From_Column, From_Plus, To_Column and To_Minus.
    QCOMPARE(remembered, (QStringList{"Keep_Remove", "From_Mode", "From_Operation", "From_Value",
                                      "From_Include_First", "To_Mode", "To_Operation", "To_Value",
                                      "To_Include_Last", "Case_Sensitive"}));
    const Parameter *fromColumn = transform.parameter("From_Column");
    QCOMPARE(fromColumn->noneText(), QStringLiteral("<Any>"));
    QVERIFY(!fromColumn->warnWhenNoneSelected());
    QCOMPARE(fromColumn->columnRef(), node.ref(0)); // the only column is preselected
    const Parameter *operation = transform.parameter("To_Operation");
    QCOMPARE(operation->choices().toStringList().size(), 21);
    // The symbol and the padding are part of the value, so a test that sets an operation writes
    // all of it, as in '=   Equal to'.
    QCOMPARE(operation->stringValue(), QStringLiteral("c   Contains"));
    const Parameter *plus = transform.parameter("From_Plus");
    QCOMPARE(plus->intValue(), 1);
    QCOMPARE(plus->maximumInt(), 999999999);
    QCOMPARE(plus->suffix(), QStringLiteral(" row(s)"));
    QCOMPARE(transform.parameter("From_Value")->toolTip(),
             QStringLiteral("The 'From' value to match.\nYou can use column variables. e.g. "
                            "$(1) to reference the first column value.\nSee 'Column "
                            "variables' in the help."));
    QCOMPARE(transform.parameter("To_Mode")->label(), QStringLiteral("To"));
}

void TstTransformSlice::states_data()
{
    QTest::addColumn<QString>("fromMode");
    QTest::addColumn<QString>("toMode");
    QTest::addColumn<QString>("toOperation");
    QTest::addColumn<QStringList>("enabled");

    // Enabled in all three rows; a row adds the options that its two bounds read.
    const QStringList always{"Keep_Remove", "From_Mode", "From_Include_First", "To_Mode",
                             "To_Include_Last"};
    QTest::newRow("positions") << "Start plus"
                               << "End minus"
                               << "c   Contains" << always + QStringList{"From_Plus", "To_Minus"};
    // Two bounds by condition enable everything but From_Plus and To_Minus: 5 + 7 of the 14
    // options.
    QTest::newRow("conditions") << "First row where"
                                << "Next row where"
                                << "c   Contains"
                                << always + QStringList{"From_Column",   "From_Operation",
                                                        "From_Value",    "To_Column",
                                                        "To_Operation",  "To_Value",
                                                        "Case_Sensitive"};
    // An operation that compares with nothing leaves To_Value disabled, while the column and the
    // case option stay enabled. 'Start' adds no option of its own, unlike 'Start plus'.
    QTest::newRow("To without value")
        << "Start"
        << "Last row where" << QString::fromUtf8("\u2205   Is empty")
        << always + QStringList{"To_Column", "To_Operation", "Case_Sensitive"};
}

void TstTransformSlice::states()
{
    QFETCH(QString, fromMode);
    QFETCH(QString, toMode);
    QFETCH(QString, toOperation);
    QFETCH(QStringList, enabled);
    TransformSlice transform;
    transform.createParameters({}, false);
    transform.parameter("From_Mode")->setValue(fromMode);
    transform.parameter("To_Mode")->setValue(toMode);
    // Guards the test data: a misspelt operation stops here instead of being tested as if it were
    // on offer.
    QVERIFY(transform.parameter("To_Operation")->choices().toStringList().contains(toOperation));
    transform.parameter("To_Operation")->setValue(toOperation);
    QStringList on;
    for (const auto &state : transform.parameterStates()) {
        if (state.second)
            on << state.first;
    }
    // Both lists are sorted because the states come in the transform's order, which differs from
    // the order in which the data rows are put together.
    std::sort(on.begin(), on.end());
    std::sort(enabled.begin(), enabled.end());
    QCOMPARE(on, enabled);
}

void TstTransformSlice::positionBoundNeedsNoColumn()
{
    // A bound by position does not read the bound column a condition would: one the input
    // lacks is not looked at.
    StubItem node(1);
    node.setData({"k"}, {{"a"}, {"b"}});
    TransformSlice transform;
    transform.createParameters({&node}, false);
    const ColumnRef gone(77, 7);
    transform.parameter("To_Column")->setValue(gone.toVariant());
    transform.parameter("To_Column")->setColumnNames({{gone, "End marker"}});
    // This value does occur in the input, in row 1, yet it plays no part once the To mode is a
    // position.
    transform.parameter("To_Value")->setValue(QStringLiteral("b"));
    bool failed = false;
    transform.parameter("To_Mode")->setValue(QStringLiteral("End"));
    const Dataset whole = transform.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(rowTexts(whole), (QStringList{"a", "b"}));
}

void TstTransformSlice::groupSeparatorsAndProgress()
{
    QList<QStringList> rows;
    for (int r = 0; r < 2500; ++r)
        rows.append({QString::number(r)});
    StubItem node(1);
    node.setData({"n"}, rows);
    TransformSlice transform;
    transform.createParameters({&node}, false);
    transform.parameter("From_Mode")->setValue(QStringLiteral("Start plus"));
    // A row's value equals its 0-based index, so the slice runs from row 1000 to row 2000 with
    // both ends in it: 2000 - 1000 + 1 = 1001 rows kept and 2500 - 1001 = 1499 removed.
    transform.parameter("From_Plus")->setValue(1000);
    transform.parameter("To_Mode")->setValue(QStringLiteral("Last row where"));
    transform.parameter("To_Operation")->setValue(QStringLiteral("=   Equal to"));
    transform.parameter("To_Value")->setValue(QStringLiteral("2000"));
    // Connected before execute, as a spy records just the signals sent after it was made.
    QSignalSpy progress(&transform, &Transform::processed);
    // Starts as true, so the check after the run passes only if execute itself clears it.
    bool failed = true;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(result.rowCount(), 1001);
    QCOMPARE(transform.summary(), QStringLiteral("1,499 rows removed"));
    // The To search from row 2499 stops at row 2000 (only k = 0 reported), then the output
    // pass at rows 0, 1000 and 2000.
    QList<double> fractions;
    for (const QList<QVariant> &call : progress)
        fractions << call.at(0).toDouble();
    QCOMPARE(fractions.size(), 4);
    QCOMPARE(fractions.at(0), 0.33);
    // The output pass opens at 0.67; the tolerance absorbs floating-point rounding.
    QVERIFY(qAbs(fractions.at(1) - 0.67) < 1e-9);
    // Progress must not step back when the search hands over to the output pass.
    QVERIFY(std::is_sorted(fractions.begin(), fractions.end()));
    QVERIFY(fractions.last() < 1.0);
}

void TstTransformSlice::noRowsKeepsHeader()
{
    StubItem node(1);
    node.setData({"a", "b"}, {});
    TransformSlice transform;
    transform.createParameters({&node}, false);
    bool failed = true;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(result.columnNames(), (QStringList{"a", "b"}));
    // The references are kept along with the names, so a column can still be identified in a
    // result without rows.
    QCOMPARE(result.columnRefs(), node.dataset()->columnRefs());
    QCOMPARE(transform.summary(), QStringLiteral("No changes"));
}

// No test here needs a GUI application object. The moc output is included because a class with
// Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TstTransformSlice)
#include "tst_transformslice.moc"
