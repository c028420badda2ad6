/*
 * Checks the transforms that change the set or shape of columns: remove, rename, spread, gather
 * and reshape, and through saved documents also transpose and a longer chain. Most tests run one
 * transform on a stub input and compare names, rows, column refs and summary. Some also look at
 * the input afterwards, to see that compact columns were shared or read without being turned into
 * strings. The last three start the program itself on a fixture document and read back the CSV
 * files it wrote to a temporary folder.
 */
#include "support/quarrowprocess.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "data/dataset.h"
#include "graph/runstate.h"
#include "transform/parameter.h"
#include "transform/records/columnrename.h"
#include "transforms/column/transformgather.h"
#include "transforms/column/transformremovecols.h"
#include "transforms/column/transformreshape.h"
#include "transforms/column/transformspread.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Runs `document` from tests/fixtures/document/reshape/ on the command line with the given
// input aliases (read from the same folder) and output aliases (written to `dir`).
int runDocument(const QTemporaryDir &dir, const QString &document, const QStringList &inputs,
                const QStringList &outputs)
{
    // The fixture folder is compiled in and ends in a slash, so names are simply appended to it.
    const QString fixtures = QStringLiteral(QUARROW_FIXTURES "/document/reshape/");
    QStringList arguments{QStringLiteral("-cli"), fixtures + document};
    // For "sales" this makes "sales=<fixtures>sales.csv". Both values go into one arg() call,
    // which replaces the markers in a single pass, so a "%" in the path is not taken for another
    // marker.
    for (const QString &alias : inputs)
        arguments << QStringLiteral("-file") << QStringLiteral("%1=%2%1.csv").arg(alias, fixtures);
    for (const QString &alias : outputs) {
        // Outputs use the same option as inputs and differ only in pointing to the temporary
        // folder.
        arguments << QStringLiteral("-file")
                  << QStringLiteral("%1=%2.csv").arg(alias, dir.filePath(alias));
    }
    QuarrowRunOptions options;
    // Working, home and config folders all lie inside the temporary folder, which is deleted
    // together with `dir`.
    options.workingDirectory = dir.path();
    options.home = dir.path();
    options.configHome = dir.filePath(QStringLiteral("cfg"));
    return runQuarrow(arguments, options).exitCode;
}

QStringList outputLines(const QTemporaryDir &dir, const QString &alias)
{
    QFile file(dir.filePath(alias + QStringLiteral(".csv")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("unreadable")};
    QString text = QString::fromUtf8(file.readAll());
    // The byte order mark would otherwise become part of the first column name and make the first
    // line differ.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The newline at the end of the file would add an empty last entry, hence the skipping; it
    // also means that blank lines inside a file go unnoticed.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TstColumnHousekeeping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void removeNamesHeaderlessColumns();
    void removeKeepsCompactColumnsShared();
    void removeReselectsOnNewConnection();
    void renamesOfColumnsAllGoneHaveNoEffect();
    void spreadWithoutHeader();
    void spreadCases_data();
    void spreadCases();
    void spreadBeyondTheMemoryLimitFailsAtOnce();
    void spreadKeepsSourceWithoutUpstream();
    void gatherReportsProgress();
    void reshapeDefaultSize();
    void gatherThenSpreadFromCommandLine();
    void reshapeAndTransposeFromCommandLine();
    void housekeepingChainFromCommandLine();
};

void TstColumnHousekeeping::initTestCase()
{
    // Summaries such as "2,500 rows added" are expected with the English thousands separator.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstColumnHousekeeping::removeNamesHeaderlessColumns()
{
    StubItem node(makeDataset({{"a", "b", "c", "d"}}));
    TransformRemoveCols remove;
    remove.createParameters({&node}, false);
    Parameter *columns = remove.parameter("Columns");
    QCOMPARE(columns->columnNumbers(true).size(), 4); // every column selected at first
    // The option lists the columns to keep, not those to remove: leaving out number 2 drops "b".
    columns->setValue(
        columns->columnNumbersToVariant({ColumnNumber(1), ColumnNumber(3), ColumnNumber(4)}));
    bool failed = true;
    const Dataset result = remove.execute({&node}, failed);
    QVERIFY(!failed);
    QVERIFY(result.hasHeader());
    // Columns without a header are named by their place in the source, so a gap stays where "2"
    // was. Spread, tested below, names them by their place in the result.
    QCOMPARE(result.columnNames(), (QStringList{"1", "3", "4"}));
    QCOMPARE(rowTexts(result), QStringList{"a|c|d"});
    // Kept columns retain their refs, by which options of later transforms find them.
    QCOMPARE(result.columnRefs(), (QList<ColumnRef>{node.ref(0), node.ref(2), node.ref(3)}));
    QCOMPARE(remove.summary(), QStringLiteral("1 col removed"));

    // Every column kept: the numbered names become the header, nothing else changes.
    columns->selectAllColumns();
    const Dataset all = remove.execute({&node}, failed);
    QCOMPARE(all.columnNames(), (QStringList{"1", "2", "3", "4"}));
    QVERIFY(all.hasHeader());
    QCOMPARE(remove.summary(), QStringLiteral("No changes"));
}

// Columns kept from a compact input (straight from a reader) are the input's own compact
// columns, none made into strings.
void TstColumnHousekeeping::removeKeepsCompactColumnsShared()
{
    StubItem node(compactDataset(makeDataset({{"a", "b", "c"}, {"d", "e", "f"}}, {"x", "y", "z"})));
    // These are shared pointers to the columns, which lets the checks below compare the very
    // objects and not just their contents.
    const CompactColumns input = node.dataset()->compactColumns();
    QCOMPARE(input.size(), 3);
    TransformRemoveCols remove;
    remove.createParameters({&node}, false);
    Parameter *columns = remove.parameter("Columns");
    columns->setValue(columns->columnNumbersToVariant({ColumnNumber(1), ColumnNumber(3)}));
    bool failed = true;
    const Dataset result = remove.execute({&node}, failed);
    QVERIFY(!failed);
    const CompactColumns kept = result.compactColumns();
    QCOMPARE(kept.size(), 2);
    // Same address means the column was passed on, not copied.
    QCOMPARE(kept.at(0).get(), input.at(0).get());
    QCOMPARE(kept.at(1).get(), input.at(2).get());
    CompactColumn::Layout layout;
    // Asked before rowTexts() reads the cells below, since input and result share these columns
    // and the check is about what the run alone did.
    QVERIFY(input.at(0)->layout(&layout));
    QVERIFY(input.at(2)->layout(&layout));
    QCOMPARE(result.columnNames(), (QStringList{"x", "z"}));
    QCOMPARE(rowTexts(result), (QStringList{"a|c", "d|f"}));
}

void TstColumnHousekeeping::removeReselectsOnNewConnection()
{
    StubItem first(makeDataset({{"a", "b"}}, {"A", "B"}));
    StubItem second(makeDataset({{"1", "2", "3"}}, {"X", "Y", "Z"}));
    TransformRemoveCols remove;
    remove.createParameters({&first}, false);
    // With the flag false the old selection stays, and since it refers to columns of `first`, none
    // of it matches in `second`. With the flag true all columns of the new input are selected.
    remove.setUpstream({&second}, false);
    QCOMPARE(remove.parameter("Columns")->columnNumbers(true).size(), 0);
    remove.setUpstream({&second}, true);
    QCOMPARE(remove.parameter("Columns")->columnNumbers(true).size(), 3);
}

void TstColumnHousekeeping::renamesOfColumnsAllGoneHaveNoEffect()
{
    // A rename of a column gone upstream has no effect: "No changes", with a warning naming
    // the column.
    TransformFixture fixture;
    fixture.addInput(makeDataset({{"1", "2"}}, {"A", "B"}));
    QVERIFY(fixture.create(QStringLiteral("Rename_Cols")));
    // The rename is set directly, since its ref (77, 7) belongs to no column of the input. The
    // warning calls this option 'Columns', although its name is "RenameColumns".
    fixture.transform()
        ->parameter("RenameColumns")
        ->setValue(columnRenamesToVariant({ColumnRename{ColumnRef(77, 7), QStringLiteral("X")}}));
    const TransformRunResult result = fixture.run();
    QCOMPARE(result.status, int(StatusDone));
    QCOMPARE(result.warnings,
             QStringList{"Option 'Columns': a column of item 77 not found in the input"});
    QCOMPARE(result.summary, QStringLiteral("No changes"));
    QCOMPARE(result.data.headerNames(), (QStringList{"A", "B"}));
}

void TstColumnHousekeeping::spreadWithoutHeader()
{
    // Four columns without a header, key 2, value 4: the other columns are named by their
    // places in the result.
    StubItem node(makeDataset({{"x", "a", "p", "1"}, {"x", "b", "p", "2"}}));
    TransformSpread spread;
    spread.createParameters({&node}, false);
    spread.parameter("Key_Column")->setValue(node.ref(1).toVariant());
    spread.parameter("Value_Column")->setValue(node.ref(3).toVariant());
    bool failed = true;
    const Dataset result = spread.execute({&node}, failed);
    QVERIFY(!failed);
    // Key and value column drop out, leaving "x" and "p" at places 1 and 2, followed by one column
    // for each key. Both rows agree in "x" and "p", so they merge into one.
    QCOMPARE(result.columnNames(), (QStringList{"1", "2", "a", "b"}));
    QCOMPARE(rowTexts(result), QStringList{"x|p|1|2"});
    QCOMPARE(spread.summary(), QStringLiteral("1 row removed"));
}

void TstColumnHousekeeping::spreadCases_data()
{
    QTest::addColumn<bool>("withoutA"); // the first column removed
    QTest::addColumn<int>("key");       // 0-based
    QTest::addColumn<int>("value");     // 0-based
    QTest::addColumn<QString>("missing");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("rows");
    // Groups agree in every other column (an empty cell is a text of its own); two values of
    // one key in a group clash; a key the group lacks takes the missing value; the empty key
    // is a column too (named by its place).
    QTest::newRow("clash, missing, empty key")
        << false << 1 << 2 << "NA" << 0 << 100 << QStringList{"a", "x", "y", "4", "z"}
        << QStringList{"1|Error: multiple values|11|NA|NA", "2|12|NA|14|NA", "|NA||NA|NA",
                       "3|NA|NA|NA|"};
    // Columns 6 to 8 belong to no key. They are named by place like the empty key, and stay blank
    // where a lacking key shows "-".
    QTest::newRow("at most one new column, at least five")
        << false << 1 << 2 << "-" << 5 << 3 << QStringList{"a", "x", "y", "4", "z", "6", "7", "8"}
        << QStringList{"1|Error: multiple values|11|-|-|||", "2|12|-|14|-|||", "|-||-|-|||",
                       "3|-|-|-||||"};
    // With the key as its own value, "v" is an ordinary column and takes part in the grouping. No
    // two rows agree in both "a" and "v", so all seven remain, each with its key repeated under
    // its own column.
    QTest::newRow("key is its own value")
        << false << 1 << 1 << "" << 0 << 100 << QStringList{"a", "v", "x", "y", "5", "z"}
        << QStringList{"1|10|x|||", "1|11||y||", "2|12|x|||", "1|13|x|||",
                       "|||y||",    "2|14||||",  "3|||||z"};
    // With no column left to group by, all rows form one group. x has three values and y has 11
    // and an empty one; the empty one counts, so both clash.
    QTest::newRow("no other column")
        << true << 0 << 1 << "" << 0 << 100 << QStringList{"x", "y", "3", "z"}
        << QStringList{"Error: multiple values|Error: multiple values|14|"};
}

// Spread of the same rows held as strings and as read (compact columns), the latter without
// making the cells of the other columns.
void TstColumnHousekeeping::spreadCases()
{
    QFETCH(bool, withoutA);
    QFETCH(int, key);
    QFETCH(int, value);
    QFETCH(QString, missing);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QStringList, names);
    QFETCH(QStringList, rows);
    Dataset plain = makeDataset({{"1", "x", "10"},
                                 {"1", "y", "11"},
                                 {"2", "x", "12"},
                                 {"1", "x", "13"},
                                 {"", "y", ""},
                                 {"2", "", "14"},
                                 {"3", "z", ""}},
                                {"a", "k", "v"});
    // Done before the stub takes the data, so the key and value indexes of that case, 0 and 1,
    // refer to the table without "a".
    if (withoutA)
        plain.removeColumn(ColumnIndex(0));
    for (const bool compact : {false, true}) {
        // Segments of three rows split the seven rows into 3 + 3 + 1, so groups and keys have to
        // be matched across segments.
        StubItem node(compact ? compactDataset(plain, 3) : plain);
        TransformSpread spread;
        spread.createParameters({&node}, false);
        spread.parameter("Key_Column")->setValue(node.ref(key).toVariant());
        spread.parameter("Value_Column")->setValue(node.ref(value).toVariant());
        spread.parameter("Missing_Value")->setValue(missing);
        spread.parameter("Min_New_Cols")->setValue(minimum);
        spread.parameter("Max_New_Cols")->setValue(maximum);
        bool failed = true;
        const Dataset result = spread.execute({&node}, failed);
        QVERIFY(!failed);
        QCOMPARE(result.columnNames(), names);
        QCOMPARE(rowTexts(result), rows);
        const CompactColumns columns = node.dataset()->compactColumns();
        std::vector<CompactColumn::Piece> pieces;
        for (int c = 0; c < columns.size(); ++c)
            QVERIFY2(c == value || columns.at(c)->pieces(&pieces), qPrintable(QString::number(c)));
    }
}

// 2,000 groups of 2,000 keys need 4,000,000 bytes at the least, past a limit of 0.001 GB:
// refused as out of memory before any column is made.
void TstColumnHousekeeping::spreadBeyondTheMemoryLimitFailsAtOnce()
{
    ScratchSettings scratch;
    scratch.settings().setMaxMemoryUsage(0.001);
    QList<QStringList> rows;
    for (int r = 0; r < 2000; ++r)
        rows << QStringList{QString::number(r), QString::number(r), QStringLiteral("v")};
    StubItem node(makeDataset(rows, {"g", "k", "v"}));
    TransformSpread spread;
    spread.createParameters({&node}, false);
    spread.parameter("Key_Column")->setValue(node.ref(1).toVariant());
    spread.parameter("Value_Column")->setValue(node.ref(2).toVariant());
    // Raised above the 2,000 keys, so that the limit on new columns does not step in before the
    // memory check.
    spread.parameter("Max_New_Cols")->setValue(5000);
    bool failed = false;
    // Lack of memory is reported by an exception and not through `failed`, so callers have to be
    // ready for both.
    QVERIFY_EXCEPTION_THROWN(spread.execute({&node}, failed), std::bad_alloc);
    scratch.settings().setMaxMemoryUsage(4.0);
    // The same object runs again with the same options, which shows that the refused run left it
    // usable. The result has one column for "g" and 2,000 for the keys.
    const Dataset result = spread.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(result.rowCount(), 2000);
    QCOMPARE(result.columnCount(), 2001);
}

void TstColumnHousekeeping::spreadKeepsSourceWithoutUpstream()
{
    StubItem node(makeDataset({{"a", "b", "c"}}, {"A", "B", "C"}));
    TransformSpread spread;
    spread.createParameters({&node}, false);
    // Disconnecting must not clear the source, or the chosen key and value columns could no longer
    // be resolved.
    spread.setUpstream({}, false);
    QCOMPARE(spread.parameter("Key_Column")->sourceNode(), &node);
    QCOMPARE(spread.parameter("Value_Column")->sourceNode(), &node);
}

void TstColumnHousekeeping::gatherReportsProgress()
{
    QList<QStringList> rows;
    for (int r = 0; r < 2500; ++r)
        rows << QStringList{QString::number(r), "x", "y"};
    StubItem node(makeDataset(rows, {"a", "b", "c"}));
    TransformGather gather;
    gather.createParameters({&node}, false);
    Parameter *columns = gather.parameter("Columns");
    columns->setValue(columns->columnNumbersToVariant({ColumnNumber(3), ColumnNumber(2)}));
    QSignalSpy spy(&gather, &Transform::processed);
    bool failed = true;
    const Dataset result = gather.execute({&node}, failed);
    // Each of the 2,500 rows yields one row for each of the two gathered columns, so 5,000 in all
    // and 2,500 more than before.
    QCOMPARE(result.rowCount(), 5000);
    // Column "a" is not gathered and keeps its ref, so later options that point to it still hold.
    QCOMPARE(result.columnRefs().first(), node.ref(0));
    // An exact count: a change of the reporting interval will show up here.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(gather.summary(), QStringLiteral("2,500 rows added"));
}

void TstColumnHousekeeping::reshapeDefaultSize()
{
    StubItem node(makeDataset({{"a", "b", "c"}}, {"A", "B", "C"}));
    TransformReshape reshape;
    reshape.createParameters({&node}, false);
    // The default follows the input, here three columns; without an input it falls back to 2.
    QCOMPARE(reshape.parameter("New_Size")->intValue(), 3);
    reshape.createParameters({}, false);
    QCOMPARE(reshape.parameter("New_Size")->intValue(), 2);
    QCOMPARE(reshape.parameter("New_Size")->minimumInt(), 1);
}

void TstColumnHousekeeping::gatherThenSpreadFromCommandLine()
{
    // sales -> Gather qty and price -> long.csv; -> Spread back -> wide.csv.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The exit code is checked first, as the output files mean nothing after a failed run. The
    // aliases must be the ones the document itself uses.
    QCOMPARE(runDocument(dir, "gather.transform", {"sales"}, {"long", "wide"}), 0);
    // Two regions times two gathered columns make four rows; spreading them by "measure" brings
    // back two rows with the columns in their former order.
    QCOMPARE(outputLines(dir, "long"),
             (QStringList{"region,measure,amount", "North,qty,3", "North,price,10", "South,qty,5",
                          "South,price,12"}));
    QCOMPARE(outputLines(dir, "wide"),
             (QStringList{"region,qty,price", "North,3,10", "South,5,12"}));
}

void TstColumnHousekeeping::reshapeAndTransposeFromCommandLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(runDocument(dir, "shape.transform", {"grid"}, {"reshaped", "transposed"}), 0);
    // The nine values are read row by row into two columns, which fills four rows and leaves 9
    // alone in the fifth, padded with an empty cell. Transpose also turns the header into data, so
    // its first column holds the old names.
    QCOMPARE(outputLines(dir, "reshaped"), (QStringList{"a,b", "1,2", "3,4", "5,6", "7,8", "9,"}));
    QCOMPARE(outputLines(dir, "transposed"), (QStringList{"a,1,4,7", "b,2,5,8", "c,3,6,9"}));
}

void TstColumnHousekeeping::housekeepingChainFromCommandLine()
{
    // people -> Clone -> Concat first + last -> Copy age -> New Col source -> Remove first
    // and last -> Reorder the joined name first -> Rename age to years -> Header appends
    // the first row.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(runDocument(dir, "housekeeping.transform", {"people"}, {"result"}), 0);
    // Ann's row has moved into the header, each value after its column name and a colon, so Bob's
    // is the only data row left. "years" and "age" hold the same figure because the copy was made
    // before the rename, which touched just one of them.
    QCOMPARE(outputLines(dir, "result"),
             (QStringList{"first + last:Ann Lee,years:31,city:Leeds,age:31,source:crm",
                          "Bob Roe,42,York,42,crm"}));
}

QTEST_MAIN(TstColumnHousekeeping)
#include "tst_columnhousekeeping.moc"
