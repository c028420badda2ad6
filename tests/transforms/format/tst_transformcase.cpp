/*
 * Checks the letter-case transform at two levels: the bare text conversion, fed from a table of
 * texts and case numbers, and whole runs over small datasets. For a run, a dataset is wrapped in a
 * stub item, the transform creates its options for that item, Columns and Case are set where the
 * presets do not fit, and the cells and summary after execute are compared. Several runs also
 * compare addresses, because unchanged data has to be shared with the input and not copied. The
 * default locale and the stop flag outlive a single test function, so the first is set before the
 * others run and the second is put back after use.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "app/runstate.h"
#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/format/transformcase.h"

#include <QLocale>
#include <QtTest>

#include <memory>

// Qt Test runs the private slots in the order of declaration, initTestCase first. A slot ending in
// _data fills the table for its namesake, which then runs once per row.
class TstTransformCase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void options();
    void convert_data();
    void convert();
    void execute();
    void removedColumnLeavesOthers();
    void sharedTextsConvertOnce();
    void manyDistinctTexts();
    void compactColumnsFromTheArenas_data();
    void compactColumnsFromTheArenas();
    void stoppedCompactRunKeepsTheInput();
    void guards();
};

void TstTransformCase::initTestCase()
{
    // The summaries group their digits by the default locale. Without this line "35,000 changed"
    // in manyDistinctTexts would depend on the machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformCase::options()
{
    StubItem single(makeDataset({{"a"}}, {"only"}));
    TransformCase transform;
    transform.createParameters({&single}, false);
    QStringList names;
    for (const Parameter *option : transform.parameters())
        names << option->name();
    // The order counts as well as the names. The extra parentheses keep the commas inside the
    // braces from being taken as separators of the macro's arguments.
    QCOMPARE(names, (QStringList{"Columns", "Case", "Keep_Upper"}));
    // Nothing has set Columns yet: with a one-column input the option comes preset to column 1.
    // Tests below with one column rely on this and set only the case.
    QCOMPARE(transform.parameter("Columns")->columnNumbers(), QList<ColumnNumber>{ColumnNumber(1)});
    const Parameter *caseOption = transform.parameter("Case");
    QCOMPARE(caseOption->label(), QStringLiteral("Change case to"));
    QCOMPARE(caseOption->stringValue(), QStringLiteral("Lower case"));
    QCOMPARE(caseOption->choices().toStringList(), TransformCase::caseChoices());
    QCOMPARE(caseOption->toolTip(), QStringLiteral("Select the new case. E.g.:\n"
                                                   "Lower case -> lower case\n"
                                                   "Upper case -> UPPER CASE\n"
                                                   "Title case -> Title Case\n"
                                                   "Sentence case -> Sentence case\n"
                                                   "Lower camel case -> lowerCamelCase\n"
                                                   "Upper camel case -> UpperCamelCase\n"
                                                   "Kebab case -> Kebab-case\n"
                                                   "Snake case -> Snake_case\n"
                                                   "Inverted case -> iNVERTED CASE\n"
                                                   "Click the ? button for more details."));
    QCOMPARE(transform.parameter("Keep_Upper")->label(), QStringLiteral("keep upper case"));
    QVERIFY(!transform.parameter("Keep_Upper")->boolValue());

    using State = QPair<QString, bool>;
    // The flag paired with Keep_Upper follows the chosen case: false for the preset Lower case,
    // true once Sentence case is set.
    QCOMPARE(transform.parameterStates(), QList<State>{State("Keep_Upper", false)});
    transform.parameter("Case")->setValue(QStringLiteral("Sentence case"));
    QCOMPARE(transform.parameterStates(), QList<State>{State("Keep_Upper", true)});
    // An unknown name falls back to the first choice, Lower case. Coming straight after Sentence
    // case, the flag has to drop from true to false again, so a value that was merely ignored
    // would show.
    transform.parameter("Case")->setValue(QStringLiteral("No such case")); // index 0
    QCOMPARE(transform.parameterStates(), QList<State>{State("Keep_Upper", false)});
    QVERIFY(transform.keywords().contains("tolower"));
    QVERIFY(transform.keywords().contains("formatting"));
}

void TstTransformCase::convert_data()
{
    // The index is the position in the list of choices, in the order the tool tip shows: 0 is
    // lower, 1 upper, 2 title, and so on to 8 for inverted.
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("keepUpper");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Upper case may lengthen a text: ß becomes SS, so six characters turn into seven and the
    // result cannot be written over the input in place.
    QTest::newRow("upper Straße") << 1 << false << "Straße"
                                  << "STRASSE";
    // Inverting leaves ß as it is, unlike the upper case row above; the letters around it still
    // swap.
    QTest::newRow("inverted Straße") << 8 << false << "Straße"
                                     << "sTRAßE";
    QTest::newRow("lower") << 0 << false << "ÀB c"
                           << "àb c";
    // Plain ASCII, with the characters next to the letters' ranges.
    QTest::newRow("upper ASCII") << 1 << false << "`az{ AZ 9"
                                 << "`AZ{ AZ 9";
    QTest::newRow("lower ASCII") << 0 << false << "@AZ[ az 9"
                                 << "@az[ az 9";
    // With keep upper only the first letter of the word is raised and DONALD stays. The s after
    // the apostrophe stays small, as an apostrophe does not start a word.
    QTest::newRow("title keep upper") << 2 << true << "mcDONALD's"
                                      << "McDONALD's";
    // Without keep upper the same text has the rest of its word lowered too.
    QTest::newRow("title") << 2 << false << "mcDONALD's"
                           << "Mcdonald's";
    // A hyphen starts a new word and an apostrophe does not, hence Luc but O'neil.
    QTest::newRow("title hyphen apostrophe") << 2 << false << "jean-luc o'neil"
                                             << "Jean-Luc O'neil";
    // A digit does not count as the start of the word, so the r behind it is raised.
    QTest::newRow("title after digit") << 2 << false << "3rd"
                                       << "3Rd";
    QTest::newRow("title keeps NASA") << 2 << true << "NASA rocket"
                                      << "NASA Rocket";
    // The raise waits for the first letter and is not used up by the digits or the space before
    // it.
    QTest::newRow("sentence first letter") << 3 << false << "123 abc DEF"
                                           << "123 Abc def";
    // One raise per text: the full stop does not start a new sentence, so WORLD comes out wholly
    // in lower case.
    QTest::newRow("sentence one raise") << 3 << false << "hello. WORLD"
                                        << "Hello. world";
    // Only white space is a joint here. The space is dropped and the f after it raised, while the
    // hyphen stays and the w behind it remains small.
    QTest::newRow("lower camel") << 4 << false << "hello-world foo"
                                 << "hello-worldFoo";
    // Upper camel does raise the letter after a hyphen, which lower camel leaves small.
    QTest::newRow("upper camel") << 5 << false << "hello-world foo"
                                 << "Hello-WorldFoo";
    // A run of spaces gives one hyphen, and the letters keep their case.
    QTest::newRow("kebab run") << 6 << false << "Hello  World"
                               << "Hello-World";
    // Spaces at the ends are not trimmed; each becomes a hyphen of its own.
    QTest::newRow("kebab ends") << 6 << false << " a b "
                                << "-a-b-";
    // The no-break space is not treated as a space to replace; only the plain one becomes an
    // underscore.
    QTest::newRow("snake no-break space kept") << 7 << false << "a\u00a0b c"
                                               << "a\u00a0b_c";
    QTest::newRow("empty") << 5 << false << ""
                           << "";
}

void TstTransformCase::convert()
{
    QFETCH(int, index);
    QFETCH(bool, keepUpper);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TransformCase::convert(text, index, keepUpper), expected);
}

void TstTransformCase::execute()
{
    StubItem input(makeDataset({{"abc", "x", ""}, {"ABC", "y", "q"}}, {"A", "B", "C"}));
    TransformCase transform;
    transform.createParameters({&input}, false);
    // Columns takes a list of column refs, here those of A and C. B is left out to show that it is
    // neither converted nor counted.
    transform.parameter("Columns")->setValue(
        QVariantList{input.ref(0).toVariant(), input.ref(2).toVariant()});
    transform.parameter("Case")->setValue(QStringLiteral("Upper case"));
    // Starts as true so that the check after the run proves execute cleared it.
    bool failed = true;
    const Dataset result = transform.execute({&input}, failed);
    QVERIFY(!failed);
    QCOMPARE(rowTexts(result), (QStringList{"ABC|x|", "ABC|y|Q"}));
    QCOMPARE(result.headerNames(), (QStringList{"A", "B", "C"}));
    // Counts cells of the chosen columns only: abc and q change, while ABC and the empty cell do
    // not, which makes 2 and 2.
    QCOMPARE(transform.summary(), QStringLiteral("2 changed, 2 unchanged"));
    QVERIFY(transform.warnings().isEmpty());

    // Already in the wanted case: every cell visited, none changed.
    StubItem lower(makeDataset({{"abc"}, {"d e"}}, {"A"}));
    // Runs on the presets alone: the single column and Lower case.
    TransformCase again;
    again.createParameters({&lower}, false);
    const Dataset same = again.execute({&lower}, failed);
    QCOMPARE(rowTexts(same), (QStringList{"abc", "d e"}));
    QCOMPARE(again.summary(), QStringLiteral("No changes"));
}

void TstTransformCase::removedColumnLeavesOthers()
{
    StubItem input(makeDataset({{"ab", "cd"}}, {"A", "B"}));
    TransformCase transform;
    transform.createParameters({&input}, false);
    // The first ref matches no column of the input, as after a column has been removed. It must be
    // passed over without failing the run, and B is still converted; only B's one cell enters the
    // summary.
    transform.parameter("Columns")->setValue(
        QVariantList{ColumnRef(77, 7).toVariant(), input.ref(1).toVariant()});
    transform.parameter("Case")->setValue(QStringLiteral("Upper case"));
    bool failed = true;
    const Dataset result = transform.execute({&input}, failed);
    QVERIFY(!failed);
    QCOMPARE(rowTexts(result), QStringList{"ab|CD"});
    QCOMPARE(transform.summary(), QStringLiteral("1 changed, 0 unchanged"));
}

void TstTransformCase::sharedTextsConvertOnce()
{
    // Equal cells of the input share one buffer (pooled); the first change comes after
    // unchanged cells, and a chosen column without changes stays the input's own.
    StubItem input(makeDataset({{"ABC", "K", "x"},
                                {"", "K", "y"},
                                {"abc", "K", "z"},
                                {"abc", "K", "x"},
                                {"x y", "K", "y"}},
                               {"A", "B", "C"}));
    const Dataset &data = *input.dataset();
    // Makes sure of the precondition: the two abc cells share one buffer in the input. The
    // constData comparisons here are of addresses, not of text.
    QCOMPARE(data.cell(RowIndex(2), ColumnIndex(0)).constData(),
             data.cell(RowIndex(3), ColumnIndex(0)).constData());
    TransformCase transform;
    transform.createParameters({&input}, false);
    transform.parameter("Columns")->setValue(
        QVariantList{input.ref(0).toVariant(), input.ref(1).toVariant()});
    transform.parameter("Case")->setValue(QStringLiteral("Upper case"));
    bool failed = true;
    const Dataset result = transform.execute({&input}, failed);
    QVERIFY(!failed);
    QCOMPARE(columnOf(result, 0), (QStringList{"ABC", "", "ABC", "ABC", "X Y"}));
    // Cells are counted, not distinct texts: abc twice and x y make 3 changed. ABC, the empty cell
    // and the five K cells make 7 unchanged, together the 10 cells of two columns.
    QCOMPARE(transform.summary(), QStringLiteral("3 changed, 7 unchanged"));
    // The two converted cells share a buffer again, so the second abc took the result of the
    // first.
    QCOMPARE(result.cell(RowIndex(2), ColumnIndex(0)).constData(),
             result.cell(RowIndex(3), ColumnIndex(0)).constData());
    // An unchanged cell keeps the input's buffer even though its column was rewritten for other
    // cells.
    QCOMPARE(result.cell(RowIndex(0), ColumnIndex(0)).constData(),
             data.cell(RowIndex(0), ColumnIndex(0)).constData());
    QCOMPARE(result.columnCells(ColumnIndex(1)).constData(),
             data.columnCells(ColumnIndex(1)).constData());
    QCOMPARE(result.columnCells(ColumnIndex(2)).constData(),
             data.columnCells(ColumnIndex(2)).constData());
    // The input must still hold its old texts, since the result shares data with it.
    QCOMPARE(columnOf(data, 0), (QStringList{"ABC", "", "abc", "abc", "x y"}));
}

void TstTransformCase::manyDistinctTexts()
{
    // More distinct texts than the conversions are remembered for, every other one already
    // in the wanted case.
    QList<QStringList> rows;
    // Even rows hold k0, k2 and so on and get changed; odd rows hold K1, K3 and so on and do not.
    // The row number makes each text distinct, so no conversion can be reused.
    for (int r = 0; r < 70000; ++r)
        rows.append({(r % 2 ? QStringLiteral("K") : QStringLiteral("k")) + QString::number(r)});
    StubItem input(makeDataset(rows, {"A"}));
    TransformCase transform;
    transform.createParameters({&input}, false);
    transform.parameter("Case")->setValue(QStringLiteral("Upper case"));
    bool failed = true;
    const Dataset result = transform.execute({&input}, failed);
    QCOMPARE(transform.summary(), QStringLiteral("35,000 changed, 35,000 unchanged"));
    // Samples both ends and a row far down, with converted even rows and untouched odd ones among
    // them; all must read K and the row number.
    for (int r : {0, 1, 65536, 69998, 69999})
        QCOMPARE(result.cell(RowIndex(r), ColumnIndex(0)), QStringLiteral("K%1").arg(r));
}

void TstTransformCase::compactColumnsFromTheArenas_data()
{
    QTest::addColumn<QString>("caseName");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("rowsPerSegment");

    QTest::newRow("upper, one segment") << "Upper case" << 40 << 0;
    // 40 is no multiple of 3, nor of 7 in the next row, so the rows do not fill the segments
    // evenly.
    QTest::newRow("lower, segments of 3") << "Lower case" << 40 << 3;
    QTest::newRow("title, segments of 7") << "Title case" << 40 << 7;
    QTest::newRow("inverted, one segment") << "Inverted case" << 40 << 0;
    // Enough rows for ranges on several threads, cut across the read parts.
    QTest::newRow("upper, many rows in parts") << "Upper case" << 70000 << 9000;
}

void TstTransformCase::compactColumnsFromTheArenas()
{
    // A dataset as a reader leaves it: the chosen columns are read from the arenas and come out
    // as compact columns of their own, equal to what the cells of a plain dataset give; the
    // other columns, and a chosen one without a change, stay the input's own columns, and no
    // column has its cells made.
    QFETCH(QString, caseName);
    QFETCH(int, rows);
    QFETCH(int, rowsPerSegment);
    // The texts cover an empty cell, a repeated one, ß, which grows in upper case, the euro sign,
    // which lies outside Latin-1, and ÿ, whose capital lies outside Latin-1 although the letter
    // itself does not.
    const QStringList texts{
        "abc",       "ABC",        "",    "x y",   "Stra\u00dfe", "\u00e0 la carte",
        "\u20acuro", "mIxEd cAsE", "abc", "\u00ff"};
    QList<QStringList> cells;
    // Column A cycles through the texts, B is never chosen, C is mostly k with a distinct text
    // such as q5 in each fifth row, and D holds only digits, which no case can change.
    for (int r = 0; r < rows; ++r) {
        cells.append({texts.at(r % texts.size()), QStringLiteral("n%1").arg(r % 13),
                      r % 5 ? QStringLiteral("k") : QStringLiteral("q%1").arg(r), "123"});
    }
    StubItem plain(makeDataset(cells, {"A", "B", "C", "D"}));
    // Built from the plain item's dataset, so both runs start from equal cells and differ only in
    // how these are stored.
    StubItem compact(compactDataset(*plain.dataset(), rowsPerSegment));
    const CompactColumns before = compact.dataset()->compactColumns();
    QCOMPARE(before.size(), 4);

    QString summary;
    Dataset expected;
    Dataset result;
    // The plain input has to come first: its run supplies the expected dataset and the summary
    // that the compact run is compared with.
    for (StubItem *input : {&plain, &compact}) {
        TransformCase transform;
        transform.createParameters({input}, false);
        transform.parameter("Columns")->setValue(QVariantList{
            input->ref(0).toVariant(), input->ref(2).toVariant(), input->ref(3).toVariant()});
        transform.parameter("Case")->setValue(caseName);
        bool failed = true;
        (input == &plain ? expected : result) = transform.execute({input}, failed);
        QVERIFY(!failed);
        if (input == &plain)
            summary = transform.summary();
        else
            QCOMPARE(transform.summary(), summary);
    }
    const CompactColumns after = result.compactColumns();
    QCOMPARE(after.size(), 4);
    // Compares the column objects by address: B was not chosen and D had nothing to change. Column
    // C is not compared, because the answer depends on the case: Upper case alters its k, Lower
    // case leaves it.
    QCOMPARE(after.at(1).get(), before.at(1).get());
    QCOMPARE(after.at(3).get(), before.at(3).get());
    QVERIFY(after.at(0).get() != before.at(0).get());
    // Done before the datasets are compared below, so that the answer reflects the run alone and
    // not any reading of cells by the comparison.
    for (const CompactColumns &columns : {before, after}) {
        for (const std::shared_ptr<CompactColumn> &column : columns) {
            CompactColumn::Layout layout;
            QVERIFY(column->layout(&layout));
        }
    }
    QCOMPARE(result.headerNames(), expected.headerNames());
    QVERIFY(result == expected);
    // The run must leave its compact input equal to the plain one.
    QVERIFY(*compact.dataset() == *plain.dataset());
}

void TstTransformCase::stoppedCompactRunKeepsTheInput()
{
    // Stop heard at the first progress report: no column is replaced by one cut short.
    QList<QStringList> cells;
    for (int r = 0; r < 5000; ++r)
        cells.append({QStringLiteral("t%1").arg(r)});
    StubItem input(compactDataset(makeDataset(cells, {"A"}), 1000));
    TransformCase transform;
    transform.createParameters({&input}, false);
    transform.parameter("Case")->setValue(QStringLiteral("Upper case"));
    // The flag is global, so the slot needs no access to the transform. Raising it from the
    // progress signal makes the stop fall within the run and not before it.
    QObject::connect(&transform, &Transform::processed, [](double) { stopRequested = true; });
    bool failed = false;
    const Dataset result = transform.execute({&input}, failed);
    // Reset before the checks, because a failing QCOMPARE returns from the function at once and
    // would leave the flag raised for the tests that follow.
    stopRequested = false;
    QCOMPARE(result.rowCount(), 5000);
    // Every text, such as t0, would change in upper case, so finding the input's own column here
    // shows that the partly converted one was dropped.
    QCOMPARE(result.compactColumns().value(0).get(),
             input.dataset()->compactColumns().value(0).get());
}

void TstTransformCase::guards()
{
    StubItem one(makeDataset({{"a"}}, {"A"}));
    StubItem two(makeDataset({{"b"}}, {"B"}));
    TransformCase transform;
    transform.createParameters({&one}, false);
    bool failed = true;
    // The transform takes exactly one input here: with two it returns a dataset without columns
    // and leaves the summary empty.
    QCOMPARE(transform.execute({&one, &two}, failed).columnCount(), 0);
    QVERIFY(transform.summary().isEmpty());

    // Executing before createParameters must not crash on the absent options. It also gives a
    // dataset without columns, but with a summary.
    TransformCase bare; // no options
    QCOMPARE(bare.execute({&one}, failed).columnCount(), 0);
    QCOMPARE(bare.summary(), QStringLiteral("No changes"));
    // The caller owns the clone, hence the smart pointer. The copy carries the options Columns,
    // Case and Keep_Upper that were created for the original.
    std::unique_ptr<Transform> copy(transform.clone());
    QCOMPARE(copy->parameters().size(), 3);
}

// Supplies a main without a GUI application, so no display is needed. The include after it brings
// in the meta-object code, which a Q_OBJECT class declared in a source file requires.
QTEST_GUILESS_MAIN(TstTransformCase)
#include "tst_transformcase.moc"
