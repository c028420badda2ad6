/*
 * Checks TransformNewRows at three levels: the options it offers, which of them are enabled for
 * given choices, and the rows it produces. The first two work on the option objects alone, while
 * the progress test calls execute on a StubItem. The last test starts the program itself on a
 * stored document and reads the CSV it writes, so it also covers loading, the chain of transforms
 * and the output. The default locale is fixed once at the start because the summary groups digits.
 */
#include "support/quarrowprocess.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/row/transformnewrows.h"

#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TstTransformNewRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void options();
    void states_data();
    void states();
    void manyAddedRowsReportProgress();
    void documentFromCommandLine();

private:
    std::unique_ptr<ScratchSettings> m_scratch;
};

void TstTransformNewRows::initTestCase()
{
    m_scratch = std::make_unique<ScratchSettings>();
    QVERIFY(m_scratch->isValid());
    // Fixes the digit grouping, so the summary reads "2,500 new rows added" on any machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformNewRows::cleanupTestCase()
{
    m_scratch.reset();
}

void TstTransformNewRows::options()
{
    StubItem node(1);
    node.setData({"a", "b"}, {{"1", "2"}});
    TransformNewRows transform;
    transform.createParameters({&node}, true);
    // The three lists are filled in option order, so names and labels correspond by position.
    // Renaming or moving an option shows up here.
    QStringList names;
    QStringList labels;
    QStringList remembered;
    for (const Parameter *option : transform.parameters()) {
        names << option->name();
        labels << option->label();
        if (option->rememberDefault())
            remembered << option->name();
    }
    QCOMPARE(names, (QStringList{"Number_How_Name", "Number_Col_Name", "Number_Const_Name",
                                 "As_Name", "User_Defined_Row_Value", "Location_Name", "For_Name",
                                 "Match_Column_Name", "Match_Type_Name", "Match_Value_Name",
                                 "Match_Case_Sensitive"}));
    QCOMPARE(labels,
             (QStringList{"Number added", "Number column", "Number value", "As", "With value",
                          "Location", "For", "Column", "Matches", "Value", "case sensitive"}));
    // The two options that hold a column are not remembered as defaults, which leaves 9 of the 11.
    QVERIFY(!remembered.contains("Number_Col_Name"));
    QVERIFY(!remembered.contains("Match_Column_Name"));
    QCOMPARE(remembered.size(), 9);
    const Parameter *number = transform.parameter("Number_Const_Name");
    QVERIFY(number->warnWhenZero());
    QCOMPARE(number->maximumInt(), 999999999);
    // Choices are compared by their full text, symbol and spacing included; states_data() uses the
    // same strings.
    QCOMPARE(transform.parameter("Match_Type_Name")->stringValue(), QStringLiteral("=   Equal to"));
    QVERIFY(!transform.parameter("Match_Value_Name")->warnWhenEmpty());
    QCOMPARE(transform.parameter("Match_Column_Name")->noneText(), QStringLiteral("<Any>"));
    QVERIFY(transform.parameter("Number_Col_Name")->warnWhenNoneSelected());
    QCOMPARE(transform.parameter("User_Defined_Row_Value")->stringValue(), QStringLiteral("---"));
}

void TstTransformNewRows::states_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("as");
    QTest::addColumn<QString>("forRows");
    QTest::addColumn<QString>("match");
    QTest::addColumn<QStringList>("enabled");
    // These three options are enabled in each case of the table. The cases add to them what their
    // choices bring into play.
    const QStringList always{"Number_How_Name", "As_Name", "For_Name"};
    QTest::newRow("defaults") << "Same for every row"
                              << "Blank row(s)"
                              << "Every row"
                              << "=   Equal to"
                              << always + QStringList{"Number_Const_Name", "Location_Name"};
    // Taking the number from a column swaps "Number_Const_Name" for "Number_Col_Name". Copied rows
    // also drop "Location_Name", which the blank and user defined cases keep.
    QTest::newRow("copied from a column")
        << "Set from a column"
        << "Copied row(s)"
        << "Every row"
        << "=   Equal to" << always + QStringList{"Number_Col_Name"};
    // The widest case: user defined rows need their value, and "Rows where" switches on all four
    // match options.
    QTest::newRow("user rows where")
        << "Same for every row"
        << "User defined row(s)"
        << "Rows where"
        << "c   Contains"
        << always + QStringList{"Number_Const_Name",   "User_Defined_Row_Value", "Location_Name",
                                "Match_Column_Name",   "Match_Type_Name",        "Match_Value_Name",
                                "Match_Case_Sensitive"};
    // "Is not empty" compares with nothing, so "Match_Value_Name" is off while the column, the
    // type and the case option stay on. The escape is the empty-set sign in the choice text, and
    // fromUtf8 decodes it.
    QTest::newRow("rows where, no value")
        << "Same for every row"
        << "Blank row(s)"
        << "Rows where" << QString::fromUtf8("!\u2205  Is not empty")
        << always + QStringList{"Number_Const_Name", "Location_Name", "Match_Column_Name",
                                "Match_Type_Name", "Match_Case_Sensitive"};
}

void TstTransformNewRows::states()
{
    QFETCH(QString, how);
    QFETCH(QString, as);
    QFETCH(QString, forRows);
    QFETCH(QString, match);
    QFETCH(QStringList, enabled);
    TransformNewRows transform;
    // No input is needed here, because the expected states follow from the option values alone.
    transform.createParameters({}, false);
    transform.parameter("Number_How_Name")->setValue(how);
    transform.parameter("As_Name")->setValue(as);
    transform.parameter("For_Name")->setValue(forRows);
    // Makes sure the text in the table is a choice that is really offered. Without this, a
    // mistyped symbol or space would test something other than the row's name says.
    QVERIFY(transform.parameter("Match_Type_Name")->choices().toStringList().contains(match));
    transform.parameter("Match_Type_Name")->setValue(match);
    QStringList on;
    for (const auto &state : transform.parameterStates()) {
        if (state.second)
            on << state.first;
    }
    // Both lists are sorted, so the test compares which options are on and not their order. QFETCH
    // made a local copy of "enabled", so sorting it does not touch the table.
    std::sort(on.begin(), on.end());
    std::sort(enabled.begin(), enabled.end());
    QCOMPARE(on, enabled);
}

void TstTransformNewRows::manyAddedRowsReportProgress()
{
    // One input row adding 2,500 rows: progress keeps coming while they are added.
    StubItem node(1);
    node.setData({"k"}, {{"a"}});
    TransformNewRows transform;
    transform.createParameters({&node}, false);
    // One input row plus 2,500 copies gives the 2,501 rows expected below. The copies equal the
    // original, so the test checks number and content but cannot tell where they were put.
    transform.parameter("Number_Const_Name")->setValue(2500);
    transform.parameter("As_Name")->setValue(QStringLiteral("Copied row(s)"));
    QSignalSpy progress(&transform, &Transform::processed);
    bool failed = true;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(result.rowCount(), 2501);
    QCOMPARE(columnOf(result, 0), QStringList(QVector<QString>(2501, "a").toList()));
    QCOMPARE(transform.summary(), QStringLiteral("2,500 new rows added"));
    QCOMPARE(progress.count(), 4); // each pass at row 0, then after 1,000 and 2,000 new rows
}

void TstTransformNewRows::documentFromCommandLine()
{
    // input -> If -> Compare Cols -> Slice -> New Rows -> output, run without a window.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // QUARROW_FIXTURES must be a string literal, since it is joined to the path after it at
    // compile time.
    const QString fixtures = QStringLiteral(QUARROW_FIXTURES "/document/conditions/");
    const QString output = dir.filePath(QStringLiteral("result.csv"));
    QuarrowRunOptions options;
    // The working directory, home and configuration folder all lie in the temporary directory,
    // which is deleted when dir goes out of scope. dir must therefore live until the output has
    // been read.
    options.workingDirectory = dir.path();
    options.home = dir.path();
    options.configHome = dir.filePath(QStringLiteral("cfg"));
    const QuarrowRunResult run =
        runQuarrow({QStringLiteral("-cli"), fixtures + QStringLiteral("conditions.transform"),
                    QStringLiteral("-file"), QStringLiteral("sales=") + fixtures + "sales.csv",
                    QStringLiteral("-file"), QStringLiteral("result=") + output},
                   options);
    // Checked before the output is opened, because a failed QCOMPARE leaves the function and the
    // exit code tells more than a missing file.
    QCOMPARE(run.exitCode, 0);

    QFile file(output);
    // Text mode turns "\r\n" into "\n", so the split below works with either line ending.
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left after decoding would become part of the first header, and "region"
    // would no longer compare equal.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Each of the three data rows is followed by one added row with "---" in all five columns. The
    // last column can be checked by hand: 12 > 3 is true, 4 > 5 is false and 8 > 2 is true.
    // Skipping empty parts drops the piece after the final newline.
    QCOMPARE(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"region,qty,price,Size,qty > price", "North,12,3,bulk 3,true",
                          "---,---,---,---,---", "South,4,5,single,false", "---,---,---,---,---",
                          "North,8,2,single,true", "---,---,---,---,---"}));
}

QTEST_GUILESS_MAIN(TstTransformNewRows)
#include "tst_transformnewrows.moc"
