/*
 * Checks the Lookup transform mostly by direct calls: a fixture puts data on two stub items,
 * creates the options, chooses columns and executes, and the test compares the rows, header,
 * summary and messages. The order matters, because column guesses are made from the data when the
 * options are created, and options can be set only after that. Two tests work from further out:
 * one runs the transform as an item of a graph and swaps its inputs, the other runs a whole chain
 * of transforms in a separate program process.
 */
#include "support/quarrowprocess.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "data/dataset.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "transforms/merge/transformlookup.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Lookup's options, input swaps, progress and the cases golden folders cannot show (inputs
// without a header, direct calls). The matching itself is covered by the folders under
// tests/fixtures/transforms/Lookup.

namespace
{

// The lookup's options point at the two items by address. The lookup is declared after them, so it
// is destroyed first and never outlives what it points to.
struct LookupFixture {
    StubItem top;
    StubItem bottom;
    std::unique_ptr<TransformLookup> lookup{new TransformLookup};

    // A smaller y is higher up, so top lies above bottom. The swap tests rely on this starting
    // order.
    LookupFixture()
    {
        top.setPos(0, 0);
        bottom.setPos(0, 100);
    }
    QList<SourceItem *> inputs() { return {&top, &bottom}; }
    // Must run before option() or setColumns(), which find the options by name. Passing true lets
    // Lookup guess columns from the data already set; otherwise a test chooses them itself.
    void create(bool useDefaults = false) { lookup->createParameters(inputs(), useDefaults); }
    Parameter *option(const char *name) { return lookup->parameter(QLatin1String(name)); }
    // Column numbers start at 1, and 0 stands for no column, so setColumns(1, 1, 0) leaves the
    // value column unset. Each option makes the reference from its own source, so the same number
    // means a top column for the first option and a bottom column for the other two.
    void setColumns(int topKey, int bottomKey, int value)
    {
        option("Top_Lookup_Column")
            ->setValue(option("Top_Lookup_Column")->columnRefVariantAt(topKey));
        option("Bottom_Lookup_Column")
            ->setValue(option("Bottom_Lookup_Column")->columnRefVariantAt(bottomKey));
        option("Bottom_Value_Column")
            ->setValue(option("Bottom_Value_Column")->columnRefVariantAt(value));
    }
    // Old messages are cleared first, so the summary and information a test reads afterwards
    // belong to this run alone. The error flag is handed out only if the caller gives a place for
    // it.
    Dataset run(bool *failedOut = nullptr)
    {
        lookup->clearMessages();
        bool failed = false;
        const Dataset result = lookup->execute(inputs(), failed);
        if (failedOut)
            *failedOut = failed;
        return result;
    }
};

} // namespace

// Qt Test calls initTestCase() first and then the other private slots in the order declared. A
// slot whose name ends in _data fills the table for the slot it is named after, which then runs
// once per row.
class TstTransformLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matchTypeNames();
    void optionsAndTips();
    void optionStates_data();
    void optionStates();
    void twoColumnBottomGivesKeyAndValue();
    void headerlessInputs();
    void repeatedKeysShareTheirResults();
    void emptyOperandMatchesEveryCell_data();
    void emptyOperandMatchesEveryCell();
    void oneInputAndUnsetColumns();
    void swapFollowsItems();
    void movedInputsRunAgainWithSwappedKeys();
    void progressInsideTheBottomScan();
    void mergeChainFromCommandLine();

private:
    // A member rather than a local of initTestCase(), so the scratch settings last for all the
    // tests.
    std::unique_ptr<ScratchSettings> m_scratch;
};

void TstTransformLookup::initTestCase()
{
    m_scratch = std::make_unique<ScratchSettings>();
    // A failure here keeps Qt Test from running the other slots, so no test runs without valid
    // scratch settings.
    QVERIFY(m_scratch->isValid());
}

void TstTransformLookup::matchTypeNames()
{
    QStringList names;
    for (int i = 0; i <= 22; ++i)
        names.append(lookupMatchTypeName(i));
    QCOMPARE(names.size(), 23);
    // A repeated name would make the set smaller than the list, so 23 here means that no two match
    // types share a name.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 23);
    // Names sampled along the range pin the numbering: a type inserted in the middle would shift
    // the later ones. Other tests pick types by number, such as 8 or 20, and depend on this.
    QCOMPARE(names.at(1), QStringLiteral("Fuzzy"));
    QCOMPARE(names.at(8), QStringLiteral("Bottom matches top regex"));
    QCOMPARE(names.at(15), QStringLiteral("Not exact"));
    QCOMPARE(names.at(22), QStringLiteral("Top doesn't end with bottom"));
    // Numbers just outside 0 to 22 fall back to the exact match.
    QCOMPARE(lookupMatchTypeName(-1), QStringLiteral("Exact"));
    QCOMPARE(lookupMatchTypeName(23), QStringLiteral("Exact"));

    LookupFixture f;
    f.create();
    // The choices are listed in number order, so a choice's position is also its match type
    // number.
    QCOMPARE(f.option("Match_Type")->choices().toStringList(), names);
}

void TstTransformLookup::optionsAndTips()
{
    LookupFixture f;
    f.create();
    QStringList order;
    for (const Parameter *option : f.lookup->parameters())
        order.append(option->name());
    // Compares the full list, so adding, removing, renaming or moving an option fails here.
    QCOMPARE(order,
             (QStringList{"Auto_New_Name", "New_Name", "Top_Lookup_Column", "Bottom_Lookup_Column",
                          "Bottom_Value_Column", "Match_Type", "Fuzziness", "Bottom_Values_Used",
                          "Fuzzy_Bottom_Values_Used", "Empty_Values", "Delim", "If_No_Match",
                          "Non_Matching_Value", "Case_Sensitive"}));
    QCOMPARE(f.option("New_Name")->stringValue(), QStringLiteral("Lookup"));
    QCOMPARE(f.option("Fuzziness")->intValue(), 80);
    QCOMPARE(f.option("Fuzziness")->minimumInt(), 40);
    QCOMPARE(f.option("Fuzziness")->maximumInt(), 99);
    QCOMPARE(f.option("Fuzziness")->suffix(), QStringLiteral("%"));
    // A blank no-match value is an ordinary choice that leaves the result cell blank, so it must
    // not raise a warning.
    QVERIFY(!f.option("Non_Matching_Value")->warnWhenEmpty());
    QCOMPARE(f.option("Top_Lookup_Column")->sourceNode(), &f.top);
    QCOMPARE(f.option("Bottom_Value_Column")->sourceNode(), &f.bottom);
    // Placeholders are filled with the labels they name.
    QCOMPARE(f.option("Bottom_Lookup_Column")->toolTip(),
             QStringLiteral("Select a column in the bottom upstream dataset matching "
                            "'Top key column'."));
    QCOMPARE(f.option("Delim")->toolTip(),
             QStringLiteral("The delimiter to use between concatenated terms for 'Bottom values "
                            "used'='All' or 'Bottom values used'='All best'."));
    // Only the start of this tip is compared, so the text after it can change freely.
    QVERIFY(f.option("Fuzzy_Bottom_Values_Used")
                ->toolTip()
                .startsWith(QStringLiteral("If 'Bottom values used' has more than one fuzzy "
                                           "match, select whether to use:\n'First best': ")));
    QVERIFY(f.option("Non_Matching_Value")
                ->toolTip()
                .startsWith(QStringLiteral("The value to set for any value in 'Top key column' "
                                           "not found in 'Bottom key column' when 'If no "
                                           "match' set to 'Use no match value'.\n")));
}

void TstTransformLookup::optionStates_data()
{
    QTest::addColumn<QString>("matchType");
    QTest::addColumn<QString>("valuesUsed");
    QTest::addColumn<QString>("fuzzyValuesUsed");
    QTest::addColumn<QString>("ifNoMatch");
    // Enabled: New_Name, Bottom_Values_Used, Fuzziness, Fuzzy_Bottom_Values_Used,
    // Non_Matching_Value, Delim.
    QTest::addColumn<QString>("enabled");
    // The flags follow the order given above. Here 010010 enables Bottom_Values_Used and, because
    // of "Use no match value", Non_Matching_Value. The fuzzy choice "All" does not enable Delim,
    // since an exact match ignores it. New_Name is off in every row because the test leaves
    // Auto_New_Name as created.
    QTest::newRow("exact first") << "Exact"
                                 << "First"
                                 << "All"
                                 << "Use no match value"
                                 << "010010";
    QTest::newRow("exact all") << "Exact"
                               << "All"
                               << "First best"
                               << "Leave unchanged"
                               << "010001";
    // A fuzzy match swaps which options count: Bottom_Values_Used goes off, and Fuzziness and
    // Fuzzy_Bottom_Values_Used come on. Delim follows the fuzzy choice, so "First best" keeps it
    // off although the other option says "All".
    QTest::newRow("fuzzy first best") << "Fuzzy"
                                      << "All"
                                      << "First best"
                                      << "Use no match value"
                                      << "001110";
    QTest::newRow("fuzzy all best") << "Fuzzy"
                                    << "First"
                                    << "All best"
                                    << "Leave unchanged"
                                    << "001101";
    // A match type that is neither exact nor fuzzy enables the same options as an exact one.
    QTest::newRow("comparison all") << "Equal"
                                    << "All"
                                    << "First best"
                                    << "Leave unchanged"
                                    << "010001";
}

void TstTransformLookup::optionStates()
{
    QFETCH(QString, matchType);
    QFETCH(QString, valuesUsed);
    QFETCH(QString, fuzzyValuesUsed);
    QFETCH(QString, ifNoMatch);
    QFETCH(QString, enabled);
    LookupFixture f;
    f.create();
    f.option("Match_Type")->setValue(matchType);
    f.option("Bottom_Values_Used")->setValue(valuesUsed);
    f.option("Fuzzy_Bottom_Values_Used")->setValue(fuzzyValuesUsed);
    f.option("If_No_Match")->setValue(ifNoMatch);
    QString flags;
    QStringList names;
    for (const auto &state : f.lookup->parameterStates()) {
        names.append(state.first);
        flags.append(state.second ? '1' : '0');
    }
    // The names are checked before the flags, because a flag string means something only if the
    // options come in this order.
    QCOMPARE(names, (QStringList{"New_Name", "Bottom_Values_Used", "Fuzziness",
                                 "Fuzzy_Bottom_Values_Used", "Non_Matching_Value", "Delim"}));
    QCOMPARE(flags, enabled);
}

void TstTransformLookup::twoColumnBottomGivesKeyAndValue()
{
    // No shared values, so no key pair is guessed: the two columns become key and value.
    LookupFixture f;
    f.top.setData({"name"}, {{"x"}, {"y"}});
    f.bottom.setData({"code", "label"}, {{"1", "one"}, {"2", "two"}});
    f.create(true);
    QCOMPARE(f.option("Bottom_Lookup_Column")->columnNumber().value(), 1);
    QCOMPARE(f.option("Bottom_Value_Column")->columnNumber().value(), 2);

    // A guessed bottom key in column 2 takes column 1 as the value.
    LookupFixture g;
    QList<QStringList> rows;
    QList<QStringList> top;
    // All 20 top ids occur in the bottom's second column and none in its first, so the only pair
    // to guess is top column 1 with bottom column 2.
    for (int i = 0; i < 20; ++i) {
        rows.append({QStringLiteral("v%1").arg(i), QStringLiteral("id%1").arg(i)});
        top.append({QStringLiteral("id%1").arg(i)});
    }
    g.top.setData({"id"}, top);
    g.bottom.setData({"value", "id"}, rows);
    g.create(true);
    QCOMPARE(g.option("Top_Lookup_Column")->columnNumber().value(), 1);
    QCOMPARE(g.option("Bottom_Lookup_Column")->columnNumber().value(), 2);
    QCOMPARE(g.option("Bottom_Value_Column")->columnNumber().value(), 1);
}

void TstTransformLookup::headerlessInputs()
{
    LookupFixture f;
    f.top.setData(makeDataset({{"1", "a"}, {"2", "c"}}));
    f.bottom.setData(makeDataset({{"a", "x", "A"}, {"b", "y", "B"}}));
    f.create();
    f.setColumns(2, 1, 3);
    // $(1) is replaced by the first cell of the top row that found no match, so the row with key
    // "c" gets "2-missing".
    f.option("Non_Matching_Value")->setValue(QStringLiteral("$(1)-missing"));
    const Dataset result = f.run();
    // Without a header, columns are named by number, and the new column takes the number of the
    // bottom value column, 3.
    QCOMPARE(result.headerNames(), (QStringList{"1", "2", "Lookup 3"}));
    QCOMPARE(rowTexts(result), (QStringList{"1|a|A", "2|c|2-missing"}));
    QCOMPARE(f.lookup->summary(), QStringLiteral("1 matched, 1 unmatched"));
    QCOMPARE(f.lookup->info(), (QStringList{"1 miss in the Bottom key column:", "'c' at row 2"}));
}

void TstTransformLookup::repeatedKeysShareTheirResults()
{
    // Equal top keys share one buffer (pooled) and are looked up once; the result of a key
    // is the same for every row holding it, missing keys included.
    LookupFixture f;
    f.top.setData({"id", "key"}, {{"1", "a"}, {"2", "z"}, {"3", "A"}, {"4", "z"}, {"5", "b"}});
    f.bottom.setData({"key", "value"}, {{"a", "1"}, {"B", "3"}, {"a", "2"}, {"a", "1"}});
    f.create();
    f.setColumns(2, 1, 2);
    f.option("Bottom_Values_Used")->setValue(QStringLiteral("All"));
    f.option("Delim")->setValue(QStringLiteral(";"));
    f.option("Case_Sensitive")->setValue(false);
    f.option("Non_Matching_Value")->setValue(QStringLiteral("$(1)-"));
    const Dataset result = f.run();
    // Key "a" meets the bottom values 1, 2 and 1, which join to "1;2": a repeated value is dropped
    // and the first order kept. The no-match text is still filled in per row, so the two "z" rows
    // give "2-" and "4-".
    QCOMPARE(columnOf(result, 2), (QStringList{"1;2", "2-", "1;2", "4-", "3"}));
    // Equal text would not prove sharing, so the buffer addresses are compared. Rows 1 and 3 share
    // one result even though their keys, "a" and "A", differ in case.
    QCOMPARE(result.cell(RowIndex(0), ColumnIndex(2)).constData(),
             result.cell(RowIndex(2), ColumnIndex(2)).constData());
    // Counts rows, not distinct keys: "z" is one key but two unmatched rows.
    QCOMPARE(f.lookup->summary(), QStringLiteral("3 matched, 2 unmatched"));
    QCOMPARE(f.lookup->info(),
             (QStringList{"2 misses in the Bottom key column:", "'z' at row 2", "'z' at row 4"}));
    // Three bottom rows hold "a", yet no duplicate warning is expected when all values are used.
    QVERIFY(f.lookup->warnings().isEmpty());
}

// An empty key is contained in, starts and ends every key, an empty one too, whether the
// cell holding it is null or empty text.
void TstTransformLookup::emptyOperandMatchesEveryCell_data()
{
    QTest::addColumn<int>("matchType");
    QTest::addColumn<bool>("nullTop"); // the top's empty key is null, the bottom's empty text
    QTest::addColumn<QStringList>("expected");
    // Expected rows are top key, id and looked-up value. The top has an empty key and "abc", and
    // the bottom's single empty key matches both. Types 20 to 22 negate 9 to 11, so they match
    // neither row and leave the value blank.
    const QStringList all{"|1|E", "abc|2|E"};
    const QStringList none{"|1|", "abc|2|"};
    for (const bool nullTop : {true, false}) {
        const char *side = nullTop ? " (null top cell)" : " (null bottom cell)";
        QTest::addRow("top contains bottom%s", side) << 9 << nullTop << all;
        QTest::addRow("top starts with bottom%s", side) << 10 << nullTop << all;
        QTest::addRow("top ends with bottom%s", side) << 11 << nullTop << all;
        QTest::addRow("top doesn't contain bottom%s", side) << 20 << nullTop << none;
        QTest::addRow("top doesn't start with bottom%s", side) << 21 << nullTop << none;
        QTest::addRow("top doesn't end with bottom%s", side) << 22 << nullTop << none;
    }
}

void TstTransformLookup::emptyOperandMatchesEveryCell()
{
    QFETCH(int, matchType);
    QFETCH(bool, nullTop);
    QFETCH(QStringList, expected);
    // A default QString is null, while one built from an empty literal is empty but not null. The
    // two compare equal, so only a separate case for each shows that both are handled.
    const QString nullText;
    const QString emptyText = QLatin1String("");
    // Cells kept as given (pooling makes every empty cell null).
    const int optimizeFor = Dataset::optimizeFor;
    // A static setting shared by all datasets. It has to change before the data is set, or the
    // cells would no longer be as given.
    Dataset::optimizeFor = 1;
    LookupFixture f;
    f.top.setData({"key", "id"}, {{nullTop ? nullText : emptyText, "1"}, {"abc", "2"}});
    f.bottom.setData({"part", "code"}, {{nullTop ? emptyText : nullText, "E"}});
    f.create();
    f.setColumns(1, 1, 2);
    f.option("Match_Type")->setValue(lookupMatchTypeName(matchType));
    const Dataset result = f.run();
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the changed setting to later tests.
    Dataset::optimizeFor = optimizeFor;
    QCOMPARE(rowTexts(result), expected);
}

void TstTransformLookup::oneInputAndUnsetColumns()
{
    LookupFixture f;
    f.top.setData({"k"}, {{"a"}});
    f.bottom.setData({"k", "v"}, {{"a", "1"}});
    f.create();
    // With automatic naming off, the new column takes the name from New_Name.
    f.option("Auto_New_Name")->setValue(false);
    f.option("New_Name")->setValue(QStringLiteral("Found"));

    f.lookup->clearMessages();
    // Starts as true, so the check below passes only if execute() itself resets the flag.
    bool failed = true;
    Dataset result = f.lookup->execute({&f.top}, failed);
    QVERIFY(!failed);
    QCOMPARE(f.lookup->summary(), QStringLiteral("Connect a second dataset"));
    // The new column is added even with one input, with blank cells, so later steps still find it.
    QCOMPARE(result.headerNames(), (QStringList{"k", "Found"}));
    QCOMPARE(rowTexts(result), QStringList{"a|"});

    // Key chosen, value column not: the quiet "No changes".
    f.setColumns(1, 1, 0);
    result = f.run(&failed);
    QVERIFY(!failed);
    QCOMPARE(f.lookup->summary(), QStringLiteral("No changes"));
    QCOMPARE(rowTexts(result), QStringList{"a|"});
}

void TstTransformLookup::swapFollowsItems()
{
    LookupFixture f;
    f.top.setData({"a", "k"}, {{"1", "x"}});
    f.bottom.setData({"k", "v"}, {{"x", "X"}});
    f.create();
    f.setColumns(2, 1, 2);
    QVERIFY(!f.lookup->inputOrderChanged(f.inputs()));
    f.bottom.setPos(0, 0); // same height: nothing changes
    QVERIFY(!f.lookup->inputOrderChanged(f.inputs()));

    f.bottom.setPos(0, -50);
    // The new order is spelled out because inputs() lists top first wherever the items are.
    QVERIFY(f.lookup->inputOrderChanged({&f.bottom, &f.top}));
    QCOMPARE(f.option("Top_Lookup_Column")->sourceNode(), &f.bottom);
    QCOMPARE(f.option("Bottom_Lookup_Column")->sourceNode(), &f.top);
    QCOMPARE(f.option("Bottom_Value_Column")->sourceNode(), &f.top);
    // The keys move with their items: column 1 of the bottom item is now the top key, and column 2
    // of the top item the bottom key. The value column must now come from the other item, where
    // the old choice has no counterpart, so it is cleared to 0.
    QCOMPARE(f.option("Top_Lookup_Column")->columnNumber().value(), 1);
    QCOMPARE(f.option("Bottom_Lookup_Column")->columnNumber().value(), 2);
    QCOMPARE(f.option("Bottom_Value_Column")->columnNumber().value(), 0);
}

void TstTransformLookup::movedInputsRunAgainWithSwappedKeys()
{
    TransformFixture fixture;
    StubItem *top = fixture.addInput(makeDataset({{"x"}}, {"k"}));
    StubItem *bottom = fixture.addInput(makeDataset({{"x", "X"}}, {"k", "v"}));
    QVERIFY(fixture.create(QStringLiteral("Lookup")));
    QVERIFY(fixture.setOption(QStringLiteral("Top_Lookup_Column"), QStringLiteral("1")));
    QVERIFY(fixture.setOption(QStringLiteral("Bottom_Lookup_Column"), QStringLiteral("1")));
    QVERIFY(fixture.setOption(QStringLiteral("Bottom_Value_Column"), QStringLiteral("2")));
    TransformRunResult run = fixture.run();
    QCOMPARE(rowTexts(run.data), QStringList{"x|X"});

    // Saved first, since the next line overwrites the top item's position.
    const QPointF above = top->pos();
    top->setPos(bottom->pos());
    bottom->setPos(above);
    QVERIFY(fixture.item()->inputOrderChanged());
    const Transform *lookup = fixture.transform();
    QCOMPARE(lookup->parameter(QStringLiteral("Top_Lookup_Column"))->sourceNode(), bottom);
    QCOMPARE(lookup->parameter(QStringLiteral("Bottom_Value_Column"))->columnNumber().value(), 0);
    // The value column is cleared, so the run says so quietly rather than guessing.
    fixture.item()->setStatus(StatusToDo, false);
    run = fixture.run();
    QCOMPARE(run.status, int(StatusDone));
    QCOMPARE(run.summary, QStringLiteral("No changes"));
    // The former bottom item now supplies the rows, so its columns k and v come first. The Lookup
    // column is still added although nothing was looked up.
    QCOMPARE(run.data.headerNames(), (QStringList{"k", "v", "Lookup"}));
}

void TstTransformLookup::progressInsideTheBottomScan()
{
    // One top row against many bottom rows: progress (and with it Stop and the memory
    // check) must come from inside the scan, not only per top row.
    LookupFixture f;
    QList<QStringList> rows;
    for (int i = 0; i < 5000; ++i)
        rows.append({QStringLiteral("b%1").arg(i), QString::number(i)});
    // The top key is used as a regular expression. Every bottom key begins with "b", so "^a"
    // matches none and the scan has to go through all 5000 rows.
    f.top.setData({"k"}, {{"^a"}});
    f.bottom.setData({"k", "v"}, rows);
    f.create();
    f.setColumns(1, 1, 2);
    f.option("Match_Type")->setValue(lookupMatchTypeName(8));
    QSignalSpy spy(f.lookup.get(), &Transform::processed);
    f.run();
    // A lower bound, so the reporting interval can change a little. Reports made only once per top
    // row would fall short of it, as there is just one top row.
    QVERIFY(spy.count() >= 5);
    QCOMPARE(f.lookup->summary(), QStringLiteral("0 matched, 1 unmatched"));
}

void TstTransformLookup::mergeChainFromCommandLine()
{
    // people -> Lookup exact (ids) -> Lookup fuzzy (nicknames, "none" for a miss) -> Lookup
    // "Top contains bottom" (regions) -> Interpolate piecewise and linear (curve) -> Cross
    // (sizes) -> output, run by the program without a window.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // QUARROW_FIXTURES must be defined by the build as a string literal, because it is joined to
    // the path at compile time.
    const QString fixtures = QStringLiteral(QUARROW_FIXTURES "/document/lookup/");
    const QString output = dir.filePath(QStringLiteral("result.csv"));
    QStringList arguments{QStringLiteral("-cli"), fixtures + QStringLiteral("merge.transform")};
    for (const char *alias : {"people", "ids", "nicknames", "regions", "curve", "sizes"}) {
        // Gives arguments such as people=<fixtures>people.csv. Both values go into one arg() call,
        // so a percent sign in the path is not taken for a placeholder.
        arguments << QStringLiteral("-file")
                  << QStringLiteral("%1=%2%1.csv").arg(QLatin1String(alias), fixtures);
    }
    arguments << QStringLiteral("-file") << QStringLiteral("result=") + output;
    QuarrowRunOptions options;
    // Working, home and configuration folders all lie in the temporary directory, which keeps the
    // user's own settings out of the run and is deleted with dir.
    options.workingDirectory = dir.path();
    options.home = dir.path();
    options.configHome = dir.filePath(QStringLiteral("cfg"));
    const QuarrowRunResult run = runQuarrow(arguments, options);
    QCOMPARE(run.exitCode, 0);

    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QString text = QString::fromUtf8(file.readAll());
    // A leading byte order mark would become part of the first header name and make the comparison
    // fail.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Three people crossed with two sizes give six rows. Zoe has no id, so the fuzzy lookup yields
    // "none". The line column is ten times the score for 2.5 and 5 but stays at 100 for 15.
    QCOMPARE(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"name,city,score,Lookup id,Lookup nick,Lookup region,step,line,size",
                          "Jonathan,New York City,2.5,J,Jon,US,0,25,S",
                          "Jonathan,New York City,2.5,J,Jon,US,0,25,L",
                          "Maria,Leeds,15,M,Mia,UK,100,100,S", "Maria,Leeds,15,M,Mia,UK,100,100,L",
                          "Zoe,Paris,5,,none,,0,50,S", "Zoe,Paris,5,,none,,0,50,L"}));
}

// Creates the application object before running the slots. The include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstTransformLookup)
#include "tst_transformlookup.moc"
