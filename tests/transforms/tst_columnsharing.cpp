// Column transforms share the columns they do not change with their input: a chain of them
// over a large file then holds little more than one dataset. Each case runs one transform
// item on a small dataset and checks, by the identity of the column storage, which output
// columns are the input's own columns; the input's cells stay as they were. Transforms that
// add, select or rebuild rows over compact columns (as readers leave them) make none of the
// cells of the columns they only carry along.

#include "support/scratchsettings.h"
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "support/stubitem.h"

#include "graph/node.h"

#include <QtTest>

#include <memory>

namespace
{

// name, date, amount, note, code
Dataset sample()
{
    return makeDataset({{"Ann Smith", "2021-03-04", "12.5", "  fast  gift ", "a1"},
                        {"Bob Jones", "2022-11-30", "7", "late", ""},
                        {"Cy Young", "", "30.25", "gift wrap", "c3"},
                        {"Dee Hall", "2020-01-15", "", "", "d4"},
                        {"Eve King", "2019-07-01", "100", "repeat order", "e5"}},
                       {"name", "date", "amount", "note", "code"});
}

// Creates the transform over the fixture's inputs, gives it the options ("Name=text" lines)
// and runs it; false, with error set, when it cannot be made or does not end done.
bool runWithOptions(TransformFixture &fixture, const QString &transform, const QString &options,
                    TransformRunResult *result, QString *error)
{
    if (!fixture.create(transform, error))
        return false;
    for (const QString &line : options.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int at = line.indexOf(QLatin1Char('='));
        if (!fixture.setOption(line.left(at), line.mid(at + 1), error))
            return false;
    }
    *result = fixture.run();
    *error = result->warnings.join(QStringLiteral(" | "));
    return result->status == StatusDone;
}

} // namespace

using ColumnMap = QVector<int>;

class TstColumnSharing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unchangedColumnsShared_data();
    void unchangedColumnsShared();
    void compactColumnsLeftUnmade_data();
    void compactColumnsLeftUnmade();

private:
    std::unique_ptr<ScratchSettings> m_scratch;
};

void TstColumnSharing::initTestCase()
{
    m_scratch = std::make_unique<ScratchSettings>();
    QVERIFY(m_scratch->isValid());
}

void TstColumnSharing::cleanupTestCase()
{
    m_scratch.reset();
}

void TstColumnSharing::unchangedColumnsShared_data()
{
    // options: "Name=text" lines, fields joined by "^". shared: per output column, the input
    // column whose storage it must be, or -1 for a column the transform makes.
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("options");
    QTest::addColumn<ColumnMap>("shared");
    const auto add = [](const char *row, const char *transform, const char *options,
                        const ColumnMap &shared) {
        QTest::newRow(row) << QString::fromLatin1(transform) << QString::fromUtf8(options)
                           << shared;
    };
    // In place: the chosen column is new, the others are the input's.
    add("Case", "Case", "Columns=1\nCase=Upper case", {-1, 1, 2, 3, 4});
    add("Whitespace", "Whitespace", "Columns=4", {0, 1, 2, -1, 4});
    add("Replace", "Replace_Multi", "Columns=4\nReplace=0^gift^present", {0, 1, 2, -1, 4});
    add("Pad", "Pad", "Columns=5\nLength=4", {0, 1, 2, 3, -1});
    add("Date_Format", "Date_Format", "Columns=2\nInput=yyyy-MM-dd\nOutput=dd/MM/yyyy",
        {0, -1, 2, 3, 4});
    add("Num_Format", "Num_Format", "Columns=3\nFormat=f\nPrecision=1", {0, 1, -1, 3, 4});
    add("Hash", "Hash", "Columns=1\nHashing=MD5", {-1, 1, 2, 3, 4});
    add("Chop", "Chop", "Columns=1\nLength=3", {-1, 1, 2, 3, 4});
    add("Decode", "Decode", "Columns=4\nDecode=From escaped HTML", {0, 1, 2, -1, 4});
    add("Extract", "Extract", "Columns=1\nUsing=Regex", {-1, 1, 2, 3, 4});
    add("Insert", "Insert", "Columns=5\nInsert=x-\nWith=Start", {0, 1, 2, 3, -1});
    add("Fill", "Fill", "Columns=2", {0, -1, 2, 3, 4});
    add("Unfill", "Unfill", "Columns=1", {-1, 1, 2, 3, 4});
    add("Num_Base", "Num_Base", "Columns=3", {0, 1, -1, 3, 4});
    add("Scale", "Scale", "Columns=3\nBy=Maximum\nOf=All values", {0, 1, -1, 3, 4});
    add("Units", "Units", "Columns=3\nDimension=Mass\nUnitsFrom4=Kilograms\nUnitsTo4=Pounds",
        {0, 1, -1, 3, 4});
    add("Offset", "Offset", "Columns=1\nOffset_Amount=1", {-1, 1, 2, 3, 4});
    add("Slide down", "Slide", "Columns=2", {0, -1, 2, 3, 4});
    // Across columns: the chosen columns change, the others stay the input's.
    add("Slide left", "Slide", "Columns=2^3^4\nDirection=Left", {0, -1, -1, -1, 4});
    add("Slide right", "Slide", "Columns=2^3^4\nDirection=Right", {0, -1, -1, -1, 4});
    add("Fill left", "Fill", "Columns=2^3\nDirection=Left", {0, -1, -1, 3, 4});
    add("Impute", "Impute", "Columns=3\nUsing=Average", {0, 1, -1, 3, 4});
    add("Outliers", "Outliers", "Column=3", {0, 1, -1, 3, 4});
    // A new column beside the input's.
    add("Calculate", "Calculate", "Operation=* Multiply\nColumn1=3\nColumn2=3",
        {0, 1, 2, 3, 4, -1});
    add("If", "If", "If=*StartIf*^5^1^a1^*EndIf*^yes^no", {0, 1, 2, 3, 4, -1});
    add("Copy", "Copy", "Columns=3", {0, 1, 2, 3, 4, 2});
    add("New_Col", "New_Col", "New_Name=Total\nNew_Value=0", {0, 1, 2, 3, 4, -1});
    add("Compare_Cols", "Compare_Cols", "Column1=3\nComparison=<=  Less than equal\nColumn2=3",
        {0, 1, 2, 3, 4, -1});
    add("Concat", "Concat", "Columns=1^4", {0, 1, 2, 3, 4, -1});
    add("List", "List", "Column=4\nDelimiter= \nOperation=Count", {0, 1, 2, 3, 4, -1});
    add("Moving", "Moving", "Column=3\nInterval=2", {0, 1, 2, 3, 4, -1});
    add("Pseudonym", "Pseudonym", "Column=1\nSeed=1", {0, 1, 2, 3, 4, -1});
    add("Split", "Split", "Columns=1\nDelimiter= ", {0, 1, 2, 3, 4, -1, -1});
    add("Substitute", "Substitute", "New_Name=out\nScript=$(1)-$(5)", {0, 1, 2, 3, 4, -1});
    add("Random", "Random", "New_Name=r\nType=Integer\nSeed=1", {0, 1, 2, 3, 4, -1});
    add("UUID", "UUID", "", {0, 1, 2, 3, 4, -1});
    add("Row_Num", "Row_Num", "", {0, 1, 2, 3, 4, -1});
    add("Javascript", "Javascript", "New_Name=t\nScript=return 1;", {0, 1, 2, 3, 4, -1});
    // Columns renamed, chosen or repeated: every one is an input column.
    add("Rename_Cols", "Rename_Cols", "RenameColumns=A^*NORENAME*^B^*NORENAME*^*NORENAME*",
        {0, 1, 2, 3, 4});
    add("Clone", "Clone", "", {0, 1, 2, 3, 4});
    add("Reorder", "Reorder", "Columns=5^1", {4, 0, 1, 2, 3});
    add("Remove", "Remove", "Columns=2^4", {1, 3});
    add("Verify", "Verify", "Rules=0^1^0^1^4^7^^2^1", {0, 1, 2, 3, 4});
}

void TstColumnSharing::unchangedColumnsShared()
{
    QFETCH(QString, transform);
    QFETCH(QString, options);
    QFETCH(ColumnMap, shared);
    const Dataset original = sample();
    const QStringList before = rowTexts(original);

    TransformFixture fixture;
    StubItem *source = fixture.addInput(original);
    TransformRunResult result;
    QString error;
    QVERIFY2(runWithOptions(fixture, transform, options, &result, &error), qPrintable(error));

    const Dataset &input = *static_cast<SourceItem *>(source)->dataset();
    QCOMPARE(result.data.columnCount(), shared.size());
    QCOMPARE(result.data.rowCount(), input.rowCount());
    for (int c = 0; c < shared.size(); ++c) {
        if (shared.at(c) < 0)
            continue;
        QVERIFY2(result.data.columnCells(ColumnIndex(c)).constData() ==
                     input.columnCells(ColumnIndex(shared.at(c))).constData(),
                 qPrintable(QStringLiteral("output column %1 is not input column %2")
                                .arg(c + 1)
                                .arg(shared.at(c) + 1)));
    }
    // The item's own columns hold the item's results; its input is untouched.
    QCOMPARE(rowTexts(input), before);
}

void TstColumnSharing::compactColumnsLeftUnmade_data()
{
    // inputs: how many items feed the transform (each the same compact data). read: the
    // input columns whose cells the transform may make (those its options name).
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QList<int>>("read");
    const auto add = [](const char *row, const char *transform, const char *options, int inputs,
                        const QList<int> &read) {
        QTest::newRow(row) << QString::fromLatin1(transform) << QString::fromUtf8(options) << inputs
                           << read;
    };
    add("Stats row", "Stats", "Columns=3\nCalculation=Sum", 1, {2});
    add("Stats row and column", "Stats", "Columns=3\nCalculation=Sum\nOn=Columns and rows", 1, {2});
    add("Stamp at start", "Stamp", "Format=!made\nPosition=At start", 1, {});
    add("Stamp at end", "Stamp", "Format=!made\nPosition=At end", 1, {});
    add("Concat_Rows fixed", "Concat_Rows", "Mode=Fixed\nRows=2", 1, {});
    add("Concat_Rows by key", "Concat_Rows", "Mode=By key\nKey_Column=5", 1, {4});
    add("Concat_Rows variable", "Concat_Rows",
        "Mode=Variable\nValue=late\nConcat_Value=Add to row end", 1, {});
    add("If naming columns", "If", "If=*StartIf*^5^1^a1^*EndIf*^$(note)!^$(name)", 1, {4});
    add("Substitute", "Substitute", "New_Name=out\nScript=$(1)-$(5)", 1, {});
    add("Moving", "Moving", "Column=3\nInterval=2", 1, {});
    add("Calculate", "Calculate", "Operation=* Multiply\nColumn1=3\nColumn2=1", 1, {});
    add("Concat", "Concat", "Columns=1^4", 1, {});
    add("Date_Format", "Date_Format", "Columns=2\nInput=yyyy-MM-dd\nOutput=dd/MM/yyyy", 1, {});
    add("Num_Format", "Num_Format", "Columns=3\nFormat=f\nPrecision=1", 1, {});
    add("Num_Base", "Num_Base", "Columns=3", 1, {});
    add("Scale", "Scale", "Columns=3\nBy=Maximum\nOf=All values", 1, {});
    add("Outliers", "Outliers", "Column=3", 1, {});
    add("List", "List", "Column=4\nDelimiter= \nOperation=Count", 1, {});
    add("Pseudonym", "Pseudonym", "Column=1\nSeed=1", 1, {});
    add("Split", "Split", "Columns=1\nDelimiter= ", 1, {});
    add("Split into rows", "Split", "Columns=4\nDelimiter= \nInto=Rows", 1, {});
    add("Offset", "Offset", "Columns=1^3\nOffset_Amount=2", 1, {});
    add("Offset wrapped", "Offset", "Columns=1\nOffset_Amount=2\nWraparound=1", 1, {});
    add("Compare_Cols", "Compare_Cols", "Column1=3\nComparison=<=  Less than equal\nColumn2=1", 1,
        {});
    add("Copy", "Copy", "Columns=3^4", 1, {});
    add("Reorder", "Reorder", "Columns=5^1", 1, {});
    add("Remove", "Remove", "Columns=2^4", 1, {});
    add("Gather one column", "Gather", "Columns=3", 1, {});
    add("Gather two columns", "Gather", "Columns=2^3", 1, {});
    add("Difference by rows", "Difference", "By=Row numbers", 2, {});
    add("Subtract first match", "Subtract", "Column_1=1\nColumn_2=5\nMatch=First match", 2, {0, 4});
}

void TstColumnSharing::compactColumnsLeftUnmade()
{
    QFETCH(QString, transform);
    QFETCH(QString, options);
    QFETCH(int, inputs);
    QFETCH(QList<int>, read);
    const Dataset data = compactDataset(sample(), 2);
    const CompactColumns columns = data.compactColumns();

    TransformFixture fixture;
    for (int i = 0; i < inputs; ++i)
        fixture.addInput(data);
    TransformRunResult result;
    QString error;
    QVERIFY2(runWithOptions(fixture, transform, options, &result, &error), qPrintable(error));

    CompactColumn::Layout layout;
    for (int c = 0; c < columns.size(); ++c) {
        if (!read.contains(c))
            QVERIFY2(columns.at(c)->layout(&layout), qPrintable(QString::number(c + 1)));
    }
    // Rows built from the input's are compact too (a report of differences is a new table).
    if (transform != QLatin1String("Difference"))
        QVERIFY(!result.data.compactColumns().isEmpty());
}

QTEST_MAIN(TstColumnSharing)
#include "tst_columnsharing.moc"
