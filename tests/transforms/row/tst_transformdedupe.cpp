/*
 * Tests row deduplication at three levels: the engine function dedupeDataset on built datasets,
 * the options and messages of TransformDedupe around it, and the whole program run from the
 * command line. Several engine tests go through runEngine, which turns plain key numbers into
 * ColumnNumber values, and read the result back with rowsOf or single cells. Where the input is
 * too large for a handwritten answer, a simpler second computation supplies it: a set of seen keys
 * for exact matching, referenceGroups for fuzzy matching. The tests share no datasets; the default
 * locale set at the start is their one common setting.
 */
#include "support/quarrowprocess.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/textsimilarity.h"
#include "transform/parameter.h"
#include "transforms/row/dedupeengine.h"
#include "transforms/row/transformdedupe.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

// Makes each value a row of its own with a single cell, so a one-column dataset can be written as
// a flat list.
QList<QStringList> singleCells(const QStringList &values)
{
    QList<QStringList> rows;
    for (const QString &value : values)
        rows.append(QStringList{value});
    return rows;
}

// Copies the rows in result order, so a comparison with the copy fails on a wrong order as well as
// on wrong cells. Column names are not included and need a check of their own.
QList<QStringList> rowsOf(const Dataset &data)
{
    QList<QStringList> rows;
    for (int r = 0; r < data.rowCount(); ++r)
        rows.append(data.row(RowIndex(r)));
    return rows;
}

// Runs the engine without a progress object. Keys count from 1 (key 1 is the first column), while
// ColumnIndex in the checks counts from 0. Closeness 100 asks for equal keys, a lower value for
// fuzzy matching. The defaults fold nothing in the key text; the comparison with referenceGroups
// relies on that, because it reads the cells as they are.
Dataset runEngine(const Dataset &data, const QList<int> &keys, int closeness, int mode,
                  bool caseSensitive = true, bool ignoreSpaces = false,
                  bool ignorePunctuation = false, bool drilldown = false, int *groups = nullptr,
                  int *duplicates = nullptr)
{
    QList<ColumnNumber> numbers;
    for (int key : keys)
        numbers.append(ColumnNumber(key));
    int g = -1;
    int d = -1;
    const Dataset result = dedupeDataset(data, nullptr, numbers, caseSensitive, ignoreSpaces,
                                         ignorePunctuation, closeness, mode, drilldown, g, d);
    // A null pointer means that the caller does not look at this count.
    if (groups)
        *groups = g;
    if (duplicates)
        *duplicates = d;
    return result;
}

// Group, closeness and duplicate flag of each input row, by brute force over every group
// opened so far: what mode 2 must find, however it narrows the comparisons.
QList<QStringList> referenceGroups(const Dataset &data, int closeness)
{
    // Holds the key of each group's first row only. Later members are not added, so a row can join
    // a group only by being close to the row that opened it.
    QList<QStringList> keys;
    QList<int> firstRows;
    QList<QStringList> expected;
    for (int r = 0; r < data.rowCount(); ++r) {
        const QStringList key = data.row(RowIndex(r));
        int best = -1;
        int bestSimilarity = -1;
        for (int g = 0; g < keys.size(); ++g) {
            const int similarity = listSimilarityPercent(key, keys.at(g), closeness);
            // The strict comparison with the best so far gives a tie to the group opened earliest.
            // With 85 for group 1 and 85 for group 3, the row goes to group 1.
            if (similarity >= closeness && similarity > bestSimilarity) {
                best = g;
                bestSimilarity = similarity;
            }
        }
        // No group is close enough, so the row opens one. The size is read after the append, which
        // makes group numbers start at 1; the closeness stays empty because there is nothing
        // earlier to be close to.
        if (best < 0) {
            keys.append(key);
            firstRows.append(r);
            expected.append({QString::number(keys.size()), QString(), "false"});
        } else {
            expected.append({QString::number(best + 1), QString::number(bestSimilarity), "true"});
        }
    }
    return expected;
}

} // namespace

// QtTest calls the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name without the ending, which then runs once per table row.
// Renaming one of a pair therefore means renaming both.
class TstTransformDedupe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exactRemoveAndKeep();
    void exactManyRowsMatchReference();
    void keyNormalisation_data();
    void keyNormalisation();
    void keyUsesColumnOrderOnce();
    void fuzzyThreshold_data();
    void fuzzyThreshold();
    void fuzzyChainsAreNotTransitive();
    void duplicateInformationExact();
    void duplicateInformationSortsClosenessAsNumbers();
    void duplicateInformationEmptyInput();
    void fuzzyMatchesBruteForce_data();
    void fuzzyMatchesBruteForce();
    void drilldownLinksDuplicates();
    void stopIsAFailure();
    void stopAffectsOnlyItsOwnRun();
    void transformOptions();
    void transformStates_data();
    void transformStates();
    void transformSummaries_data();
    void transformSummaries();
    void transformWithoutColumns();
    void transformCaseOption();
    void transformReportsProgress();
    void pipelineFromCommandLine();
};

// QtTest calls this once before the first test. With a fixed default locale, anything that formats
// or compares by that locale gives the same result on every machine.
void TstTransformDedupe::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformDedupe::exactRemoveAndKeep()
{
    // Only column 1 is a key, so the third row repeats A although its n differs: two groups, one
    // duplicate. Both modes must report the same counts, since these describe the grouping and not
    // the rows returned.
    const Dataset data = makeDataset({{"A", "1"}, {"B", "2"}, {"A", "3"}}, {"key", "n"});
    int groups = 0;
    int duplicates = 0;
    const Dataset removed =
        runEngine(data, {1}, 100, DedupeRemove, true, false, false, false, &groups, &duplicates);
    QCOMPARE(rowsOf(removed), (QList<QStringList>{{"A", "1"}, {"B", "2"}}));
    QCOMPARE(removed.columnNames(), data.columnNames());
    QCOMPARE(groups, 2);
    QCOMPARE(duplicates, 1);

    const Dataset kept =
        runEngine(data, {1}, 100, DedupeKeepOnly, true, false, false, false, &groups, &duplicates);
    QCOMPARE(rowsOf(kept), (QList<QStringList>{{"A", "3"}}));
    QCOMPARE(groups, 2);
    QCOMPARE(duplicates, 1);
}

void TstTransformDedupe::exactManyRowsMatchReference()
{
    // Thousands of rows over two key columns whose texts run together alike ("a"+"bc" and
    // "ab"+"c"), with empty cells, so that the key table grows and probes past
    // look-alikes; the kept rows and counts must be those of a plain set of keys.
    const QStringList parts{"", "a", "b", "ab", "bc", "c", "abc", "A"};
    QList<QStringList> rows;
    // The two key cells repeat with periods 40 (8 and 5) and 24, so a pair of them recurs after
    // 120 rows. The 6000 rows thus hold at most 120 different keys and a large number of repeats,
    // while the last column stays unique and shows which row was kept.
    for (int r = 0; r < 6000; ++r)
        rows.append(
            {parts.at((r * 7) % 8) + parts.at(r % 5), parts.at((r / 3) % 8), QString::number(r)});
    const Dataset data = makeDataset(rows, {"k1", "k2", "n"});
    QSet<QStringList> seen;
    QList<QStringList> firsts;
    QList<QStringList> repeats;
    for (const QStringList &row : rows) {
        // The row is sorted into firsts or repeats before its key is inserted. The other way
        // round, a first occurrence would already find itself in the set.
        const QStringList key{row.at(1), row.at(0)};
        (seen.contains(key) ? repeats : firsts).append(row);
        seen.insert(key);
    }
    // The same of the rows held as read (compact columns in segments of 1,000 rows), whose
    // key columns are numbered from their arenas without making their cells.
    const Dataset compact = compactDataset(data, 1000);
    for (const Dataset *input : {&data, &compact}) {
        int groups = 0;
        int duplicates = 0;
        const Dataset removed = runEngine(*input, {2, 1}, 100, DedupeRemove, true, false, false,
                                          false, &groups, &duplicates);
        QCOMPARE(rowsOf(removed), firsts);
        QCOMPARE(groups, firsts.size());
        QCOMPARE(duplicates, repeats.size());
        QCOMPARE(rowsOf(runEngine(*input, {2, 1}, 100, DedupeKeepOnly)), repeats);
    }
    // Asked after both runs on the compact dataset: its columns must still be able to hand out
    // their pieces, so deduplication may not have turned them into ordinary cells.
    for (const std::shared_ptr<CompactColumn> &column : compact.compactColumns()) {
        std::vector<CompactColumn::Piece> pieces;
        QVERIFY(column->pieces(&pieces));
    }
}

// Each option is tried on and off. Two rows also guard against one option doing the work of the
// other: the leading space must count while punctuation is ignored, and the full stop must count
// while spaces are ignored.
void TstTransformDedupe::keyNormalisation_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("ignoreSpaces");
    QTest::addColumn<bool>("ignorePunctuation");
    QTest::addColumn<bool>("duplicate");
    QTest::newRow("case counts") << "Abc"
                                 << "abc" << true << false << false << false;
    QTest::newRow("case ignored") << "Abc"
                                  << "abc" << false << false << false << true;
    QTest::newRow("inner space counts") << "a b"
                                        << "ab" << true << false << false << false;
    QTest::newRow("spaces ignored") << "a b"
                                    << "ab" << true << true << false << true;
    QTest::newRow("leading space counts") << " ab"
                                          << "ab" << true << false << true << false;
    QTest::newRow("tab ignored with spaces") << "a\tb"
                                             << "ab" << true << true << false << true;
    QTest::newRow("punctuation counts") << "a.b"
                                        << "ab" << true << true << false << false;
    QTest::newRow("punctuation ignored") << "a.b"
                                         << "ab" << true << false << true << true;
    QTest::newRow("nothing else folded") << "ab"
                                         << "ab0" << false << true << true << false;
}

// The third row always repeats the first, so the row count shows what became of the second: 1 row
// is left if it has the same folded key, 2 if it has not.
void TstTransformDedupe::keyNormalisation()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, ignoreSpaces);
    QFETCH(bool, ignorePunctuation);
    QFETCH(bool, duplicate);
    const Dataset data = makeDataset(singleCells({first, second, first}));
    // Folded keys of a compact column are numbered from its arenas, alike run after run.
    const Dataset compact = compactDataset(data, 2);
    // Segments of 2 rows put the third row into a segment of its own, so equal keys have to be
    // recognised across a segment border as well.
    for (const Dataset *input : {&data, &compact, &compact}) {
        const Dataset result = runEngine(*input, {1}, 100, DedupeRemove, caseSensitive,
                                         ignoreSpaces, ignorePunctuation);
        QCOMPARE(result.rowCount(), duplicate ? 1 : 2);
    }
}

// The requested keys are 3, 1, 3 and 9 on a row of three columns. The key must come out in column
// order, with the repeated 3 used once and the column 9, which does not exist, left out.
void TstTransformDedupe::keyUsesColumnOrderOnce()
{
    const Dataset data = makeDataset({{"a", "B", "c"}});
    const QList<ColumnNumber> keys{ColumnNumber(3), ColumnNumber(1), ColumnNumber(3),
                                   ColumnNumber(9)};
    QCOMPARE(dedupeKey(data, RowIndex(0), keys, false, false, false), (QStringList{"a", "c"}));
}

// One changed letter in five makes Smith and Smyth 80% alike, which is enough at 80 but not at 81,
// so the threshold itself still counts as a match. Over two columns the lengths add up: one edit
// in 4 + 3 = 7 characters leaves 85.7%, reported as 85, enough for 80 and too little for 90. Of ab
// and abcdefgh only two characters in eight can agree, 25% against a threshold of 40.
void TstTransformDedupe::fuzzyThreshold_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("closeness");
    QTest::addColumn<QString>("expectedCloseness"); // empty: not a duplicate
    QTest::newRow("Smith Smyth at 80") << QList<QStringList>{{"Smith"}, {"Smyth"}} << 80 << "80";
    QTest::newRow("Smith Smyth at 81") << QList<QStringList>{{"Smith"}, {"Smyth"}} << 81 << "";
    QTest::newRow("two columns share the budget at 80")
        << QList<QStringList>{{"Ann", "Lee"}, {"Anne", "Lee"}} << 80 << "85";
    QTest::newRow("two columns at 90 have no budget")
        << QList<QStringList>{{"Ann", "Lee"}, {"Anne", "Lee"}} << 90 << "";
    QTest::newRow("empty keys are identical") << QList<QStringList>{{""}, {""}} << 80 << "100";
    QTest::newRow("length alone rules it out")
        << QList<QStringList>{{"ab"}, {"abcdefgh"}} << 40 << "";
}

// Checks one pair of rows in all three modes. Remove and keep only must split the two input rows
// between them: 1 and 1 for a duplicate, 2 and 0 otherwise.
void TstTransformDedupe::fuzzyThreshold()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, closeness);
    QFETCH(QString, expectedCloseness);
    const Dataset data = makeDataset(rows);
    const QList<int> keys = rows.first().size() == 2 ? QList<int>{1, 2} : QList<int>{1};
    const bool duplicate = !expectedCloseness.isEmpty();

    QCOMPARE(runEngine(data, keys, closeness, DedupeRemove).rowCount(), duplicate ? 1 : 2);
    QCOMPARE(runEngine(data, keys, closeness, DedupeKeepOnly).rowCount(), duplicate ? 1 : 0);

    const Dataset info = runEngine(data, keys, closeness, DedupeAddInformation);
    // The added columns follow the input columns: Group at f, Row at f + 1, Closeness at f + 2,
    // Duplicate at f + 3, Duplicates at f + 4. Row 1 of the result is the second input row in
    // either case, as a member of group 1 or as the start of group 2.
    const int f = data.columnCount();
    QCOMPARE(info.rowCount(), 2);
    QCOMPARE(info.cell(RowIndex(1), ColumnIndex(f + 2)), expectedCloseness);
    QCOMPARE(info.cell(RowIndex(1), ColumnIndex(f + 3)),
             duplicate ? QStringLiteral("true") : QStringLiteral("false"));
}

void TstTransformDedupe::fuzzyChainsAreNotTransitive()
{
    // B is 80% like A, C is 80% like B but only 60% like A; C is compared with A alone.
    const Dataset data = makeDataset(singleCells({"aaaaa", "aaaab", "aaabb"}));
    QCOMPARE(columnOf(runEngine(data, {1}, 80, DedupeRemove), 0), (QStringList{"aaaaa", "aaabb"}));
    const Dataset info = runEngine(data, {1}, 80, DedupeAddInformation);
    QCOMPARE(columnOf(info, 1), (QStringList{"1", "1", "2"}));
}

// Fixes the layout of the information mode. Rows are gathered by group, so input row 3 comes
// before row 2, and Row keeps the original position counted from 1. The row that opens a group has
// no closeness and carries the number of its duplicates, 0 if there are none; a duplicate has a
// closeness and leaves that number empty.
void TstTransformDedupe::duplicateInformationExact()
{
    const Dataset data = makeDataset(singleCells({"x", "y", "x"}));
    int groups = 0;
    int duplicates = 0;
    const Dataset info = runEngine(data, {1}, 100, DedupeAddInformation, true, false, false, false,
                                   &groups, &duplicates);
    QVERIFY(info.hasHeader());
    QCOMPARE(info.columnNames(),
             (QStringList{"1", "Group", "Row", "Closeness", "Duplicate", "Duplicates"}));
    QCOMPARE(rowsOf(info), (QList<QStringList>{{"x", "1", "1", "", "false", "1"},
                                               {"x", "1", "3", "100", "true", ""},
                                               {"y", "2", "2", "", "false", "0"}}));
    QCOMPARE(groups, 2);
    QCOMPARE(duplicates, 1);
}

void TstTransformDedupe::duplicateInformationSortsClosenessAsNumbers()
{
    // The first hundred result rows hold no duplicate, so a sort that guesses the type of
    // "Closeness" from them would order "90" before "100" in the descending key.
    QStringList values{"abcdefghij"};
    for (int i = 0; i < 100; ++i)
        values.append(QString::number(1000 + i)); // 4-digit texts are at most 75% alike
    values << "abcdefghiX"
           << "abcdefghij";
    const Dataset info = runEngine(makeDataset(singleCells(values)), {1}, 80, DedupeAddInformation);
    QCOMPARE(info.row(RowIndex(0)), (QStringList{"abcdefghij", "1", "1", "", "false", "2"}));
    // Row 103 equals the first row (100), row 102 differs in one letter of ten (90). The later row
    // must come first, so within a group closeness decides before input order.
    QCOMPARE(info.row(RowIndex(1)), (QStringList{"abcdefghij", "1", "103", "100", "true", ""}));
    QCOMPARE(info.row(RowIndex(2)), (QStringList{"abcdefghiX", "1", "102", "90", "true", ""}));
    // Groups 2.. follow in order of appearance, also past 9 ("10" after "9").
    QCOMPARE(info.cell(RowIndex(11), ColumnIndex(1)), QStringLiteral("10"));
    // Group 1 takes result rows 0 to 2 and the other groups have one row each, so group g stands
    // at row g + 1 from group 2 on: 10 at 11, 101 at 102.
    QCOMPARE(info.cell(RowIndex(102), ColumnIndex(1)), QStringLiteral("101"));
}

// With columns but no rows, the information columns must still be added and no progress reported.
// The counts start at -1, so finding 0 proves that the call wrote them.
void TstTransformDedupe::duplicateInformationEmptyInput()
{
    Dataset data;
    data.setColumnCount(2);
    data.setHeader({"a", "b"});
    DedupeProgress progress;
    QSignalSpy spy(&progress, qOverload<double>(&DedupeProgress::processed));
    int groups = -1;
    int duplicates = -1;
    const Dataset info = dedupeDataset(data, &progress, {ColumnNumber(1)}, true, false, false, 100,
                                       DedupeAddInformation, false, groups, duplicates);
    QCOMPARE(info.columnNames(),
             (QStringList{"a", "b", "Group", "Row", "Closeness", "Duplicate", "Duplicates"}));
    QCOMPARE(info.rowCount(), 0);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(groups, 0);
    QCOMPARE(duplicates, 0);
}

// The thresholds run from the lowest the option allows to near its top, so both loose and nearly
// exact matching are compared with the reference.
void TstTransformDedupe::fuzzyMatchesBruteForce_data()
{
    QTest::addColumn<int>("closeness");
    QTest::addColumn<int>("columns");
    QTest::newRow("40, one column") << 40 << 1;
    QTest::newRow("70, one column") << 70 << 1;
    QTest::newRow("80, two columns") << 80 << 2;
    QTest::newRow("95, two columns") << 95 << 2;
}

void TstTransformDedupe::fuzzyMatchesBruteForce()
{
    QFETCH(int, closeness);
    QFETCH(int, columns);
    // Short texts over a small alphabet, with varied lengths, so that many pairs are near
    // the threshold and the length bounds come into play.
    QRandomGenerator random(closeness * 10 + columns);
    QList<QStringList> rows;
    for (int r = 0; r < 300; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            QString text;
            // Lengths run from 0 to 8, so empty keys occur too.
            const int length = random.bounded(9);
            for (int i = 0; i < length; ++i)
                text.append(QChar('a' + random.bounded(3)));
            row.append(text);
        }
        rows.append(row);
    }
    const Dataset data = makeDataset(rows);
    const QList<QStringList> expected = referenceGroups(data, closeness);
    const QList<int> keys = columns == 2 ? QList<int>{1, 2} : QList<int>{1};

    const Dataset info = runEngine(data, keys, closeness, DedupeAddInformation);
    QCOMPARE(info.rowCount(), data.rowCount());
    for (int r = 0; r < info.rowCount(); ++r) {
        // The result is ordered by group, not by input. The Row column counts from 1, so
        // subtracting 1 gives the index of the expected entry for this row.
        const int inputRow = info.cell(RowIndex(r), ColumnIndex(columns + 1)).toInt() - 1;
        const QStringList found{info.cell(RowIndex(r), ColumnIndex(columns)),
                                info.cell(RowIndex(r), ColumnIndex(columns + 2)),
                                info.cell(RowIndex(r), ColumnIndex(columns + 3))};
        QCOMPARE(found, expected.at(inputRow));
    }

    // The rows flagged false are those that opened a group, and exactly these must survive the
    // remove mode.
    int kept = 0;
    for (const QStringList &row : expected)
        kept += row.at(2) == QLatin1String("false") ? 1 : 0;
    QCOMPARE(runEngine(data, keys, closeness, DedupeRemove).rowCount(), kept);
}

// Result row 0 stands for input rows 0, 2 and 3: the kept row is linked together with its
// duplicates, and a row without duplicates links to itself. With fuzzy matching no links are made
// even though drilldown is requested.
void TstTransformDedupe::drilldownLinksDuplicates()
{
    const Dataset data = makeDataset(singleCells({"a", "b", "a", "a"}));
    const Dataset result = runEngine(data, {1}, 100, DedupeRemove, true, false, false, true);
    QCOMPARE(result.rowCount(), 2);
    QCOMPARE(result.drilldownRows(RowIndex(0), ColumnIndex()),
             (QList<RowIndex>{RowIndex(0), RowIndex(2), RowIndex(3)}));
    QCOMPARE(result.drilldownRows(RowIndex(1), ColumnIndex()), (QList<RowIndex>{RowIndex(1)}));

    const Dataset fuzzy = runEngine(data, {1}, 80, DedupeRemove, true, false, false, true);
    QVERIFY(fuzzy.drilldownRows(RowIndex(0), ColumnIndex()).isEmpty());
}

// A stopped run must give no rows and set the stopped flag, whether the stop comes before the call
// or during it. Both a mode that returns input rows and the one that adds columns are tried.
void TstTransformDedupe::stopIsAFailure()
{
    const Dataset data = makeDataset(singleCells({"a", "b", "a"}), {"key"});
    for (int mode : {int(DedupeRemove), int(DedupeAddInformation)}) {
        // Before the call.
        DedupeProgress before;
        // The progress object remembers the stop, so a call that starts later must honour it and
        // not reset it.
        before.stop();
        int groups = -1;
        int duplicates = -1;
        bool stopped = false;
        Dataset result = dedupeDataset(data, &before, {ColumnNumber(1)}, true, false, false, 100,
                                       mode, false, groups, duplicates, &stopped);
        QVERIFY(stopped);
        QCOMPARE(result.rowCount(), 0);
        // The columns are complete even without rows: the one input column, plus the five added
        // ones in the information mode.
        QCOMPARE(result.columnCount(), mode == DedupeAddInformation ? 6 : 1);

        // During the run: the rows handled so far are not passed off as the answer.
        DedupeProgress during;
        // Sender and receiver live in the same thread, so the slot runs inside the signal. The
        // first progress report thus stops the run before the engine continues.
        connect(&during, qOverload<double>(&DedupeProgress::processed), &during,
                &DedupeProgress::stop);
        stopped = false;
        result = dedupeDataset(data, &during, {ColumnNumber(1)}, true, false, false, 100, mode,
                               false, groups, duplicates, &stopped);
        QVERIFY(stopped);
        QCOMPARE(result.rowCount(), 0);
        QCOMPARE(groups, 0);
        QCOMPARE(duplicates, 0);
    }
}

// The stop state belongs to one progress object: stopping explorer may not touch a run that was
// given item.
void TstTransformDedupe::stopAffectsOnlyItsOwnRun()
{
    const Dataset data = makeDataset(singleCells({"a", "b", "a"}));
    DedupeProgress explorer;
    explorer.stop();
    DedupeProgress item;
    int groups = 0;
    int duplicates = 0;
    // Starts as true so that the check below passes only if the call itself sets it to false.
    bool stopped = true;
    const Dataset result = dedupeDataset(data, &item, {ColumnNumber(1)}, true, false, false, 100,
                                         DedupeRemove, false, groups, duplicates, &stopped);
    QVERIFY(!stopped);
    QCOMPARE(result.rowCount(), 2);
}

// Fixes the names and order of the options, their limits and the choice texts. The names matter
// beyond this test, since the other tests look parameters up by them.
void TstTransformDedupe::transformOptions()
{
    StubItem node(1);
    node.setData({"a", "b"}, {{"1", "2"}});
    TransformDedupe dedupe;
    dedupe.createParameters({&node}, false);
    QStringList names;
    for (const Parameter *option : dedupe.parameters())
        names.append(option->name());
    QCOMPARE(names,
             (QStringList{"Columns", "Match_Type", "Fuzziness", "Case_Sensitive", "Ignore_Spaces",
                          "Ignore_Punctuation", "Dedupe_Mode", "Drilldown"}));
    QCOMPARE(dedupe.parameter("Columns")->sourceNode(), &node);
    const Parameter *fuzziness = dedupe.parameter("Fuzziness");
    // The fuzzy range ends at 99, because 100 means equal keys to the engine.
    QCOMPARE(fuzziness->intValue(), 80);
    QCOMPARE(fuzziness->minimumInt(), 40);
    QCOMPARE(fuzziness->maximumInt(), 99);
    const Parameter *mode = dedupe.parameter("Dedupe_Mode");
    QCOMPARE(
        mode->choices().toStringList(),
        (QStringList{"Remove duplicates", "Keep only duplicates", "Add duplicate information"}));
    QVERIFY(mode->toolTip().startsWith("Remove duplicates: Removes all duplicate rows.\n"
                                       "Keep only duplicates: Keeps only the duplicate rows "
                                       "(the inverse of 'Remove duplicates')."));
    QVERIFY(dedupe.isDedupe());
    QCOMPARE(dedupe.fuzzinessName(), QStringLiteral("Fuzziness"));
    // clone hands over ownership, hence the unique_ptr. The copy must have parameter objects of
    // its own, or changing an option in one transform would change it in the other.
    std::unique_ptr<Transform> copy(dedupe.clone());
    QCOMPARE(copy->parameters().size(), 8);
    QVERIFY(copy->parameter("Fuzziness") != fuzziness);
}

// Fuzziness follows the match type alone. Drilldown depends on both options: among these rows it
// is on only for exact matching that removes duplicates, in line with the engine making no links
// for a fuzzy run.
void TstTransformDedupe::transformStates_data()
{
    QTest::addColumn<QString>("matchType");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("fuzzinessOn");
    QTest::addColumn<bool>("drilldownOn");
    QTest::newRow("exact remove") << "Exact"
                                  << "Remove duplicates" << false << true;
    QTest::newRow("fuzzy remove") << "Fuzzy"
                                  << "Remove duplicates" << true << false;
    QTest::newRow("exact keep") << "Exact"
                                << "Keep only duplicates" << false << false;
    QTest::newRow("fuzzy info") << "Fuzzy"
                                << "Add duplicate information" << true << false;
}

void TstTransformDedupe::transformStates()
{
    QFETCH(QString, matchType);
    QFETCH(QString, mode);
    QFETCH(bool, fuzzinessOn);
    QFETCH(bool, drilldownOn);
    TransformDedupe dedupe;
    dedupe.createParameters({}, false);
    dedupe.parameter("Match_Type")->setValue(matchType);
    dedupe.parameter("Dedupe_Mode")->setValue(mode);
    const QList<QPair<QString, bool>> states = dedupe.parameterStates();
    QVERIFY(states.contains(qMakePair(QStringLiteral("Fuzziness"), fuzzinessOn)));
    QVERIFY(states.contains(qMakePair(QStringLiteral("Drilldown"), drilldownOn)));
}

// The summary counts the rows taken away and not the duplicates found. Keep only on three
// different values finds no duplicate yet reports 3 rows removed, and a count of one uses the
// singular.
void TstTransformDedupe::transformSummaries_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("summary");
    QTest::newRow("one removed") << QStringList{"a", "b", "a", "c", "d"} << "Remove duplicates" << 4
                                 << "1 row removed";
    QTest::newRow("none repeated")
        << QStringList{"a", "b", "c"} << "Remove duplicates" << 3 << "No changes";
    QTest::newRow("keep only without repeats")
        << QStringList{"a", "b", "c"} << "Keep only duplicates" << 0 << "3 rows removed";
    QTest::newRow("information never removes")
        << QStringList{"a", "b", "a"} << "Add duplicate information" << 3
        << "Duplicate information added";
}

void TstTransformDedupe::transformSummaries()
{
    QFETCH(QStringList, values);
    QFETCH(QString, mode);
    QFETCH(int, rows);
    QFETCH(QString, summary);
    StubItem node(1);
    node.setData({}, singleCells(values));
    TransformDedupe dedupe;
    dedupe.createParameters({&node}, false);
    dedupe.parameter("Columns")->selectAllColumns();
    dedupe.parameter("Dedupe_Mode")->setValue(mode);
    // Starts as true, so the check after the call shows that execute cleared it.
    bool failed = true;
    const Dataset result = dedupe.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(result.rowCount(), rows);
    QCOMPARE(dedupe.summary(), summary);
    QVERIFY(dedupe.warnings().isEmpty());
    // The input has no header here, but the added columns need names. The result therefore gets a
    // header in which the input column is named by its number.
    if (mode == QLatin1String("Add duplicate information")) {
        QVERIFY(result.hasHeader());
        QCOMPARE(result.columnName(ColumnIndex(0)), QStringLiteral("1"));
    }
}

// With no key column selected nothing may be treated as a duplicate, even though both rows hold
// the same text. The information mode still adds its columns, so documents that use them find
// them.
void TstTransformDedupe::transformWithoutColumns()
{
    StubItem node(1);
    node.setData({"k"}, singleCells({"a", "a"}));
    // Gives the input a link of its own, to show that it is not carried into the result even when
    // the rows pass through unchanged.
    node.dataset()->addDrilldownRow(RowIndex(0), ColumnIndex(), RowIndex(5));
    TransformDedupe dedupe;
    dedupe.createParameters({&node}, false);
    bool failed = true;
    Dataset result = dedupe.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(result, *node.dataset());
    QVERIFY(result.drilldownRows(RowIndex(0), ColumnIndex()).isEmpty());
    QCOMPARE(dedupe.summary(), QStringLiteral("No changes"));

    // Messages are cleared between runs, so that the summary checked next belongs to the run just
    // made.
    dedupe.clearMessages();
    dedupe.parameter("Dedupe_Mode")->setValue("Add duplicate information");
    result = dedupe.execute({&node}, failed);
    QCOMPARE(result.columnNames(),
             (QStringList{"k", "Group", "Row", "Closeness", "Duplicate", "Duplicates"}));
    QCOMPARE(result.rowCount(), 2);
    QCOMPARE(dedupe.summary(), QStringLiteral("Duplicate information added"));

    // Two inputs: no result and no summary.
    dedupe.clearMessages();
    result = dedupe.execute({&node, &node}, failed);
    QVERIFY(result.hasNoColumns());
    QVERIFY(dedupe.summary().isEmpty());
}

// Only k is selected as key; n differs in each row and would hide the match. Case counts by
// default, so Abc and abc stay apart until the option is switched off.
void TstTransformDedupe::transformCaseOption()
{
    StubItem node(1);
    node.setData({"k", "n"}, {{"Abc", "1"}, {"abc", "2"}});
    TransformDedupe dedupe;
    dedupe.createParameters({&node}, false);
    dedupe.parameter("Columns")->setValue(QVariantList{node.ref(0).toVariant()});
    bool failed = false;
    QCOMPARE(dedupe.execute({&node}, failed).rowCount(), 2);
    dedupe.parameter("Case_Sensitive")->setValue(false);
    QCOMPARE(dedupe.execute({&node}, failed).rowCount(), 1);

    // A closeness below the option's limits (a hand-edited document) is held to 40%: these
    // keys are 20% alike.
    node.setData({"k", "n"}, {{"abcde", "1"}, {"vwxye", "2"}});
    // The column reference is taken again after setData has replaced the input.
    dedupe.parameter("Columns")->setValue(QVariantList{node.ref(0).toVariant()});
    dedupe.parameter("Match_Type")->setValue("Fuzzy");
    // Taken literally, 5 would merge the two keys, which share one letter in five, and leave 1
    // row. Finding 2 rows shows that the lower limit was applied.
    dedupe.parameter("Fuzziness")->setValue(5);
    QCOMPARE(dedupe.execute({&node}, failed).rowCount(), 2);
}

// The engine's progress must reach listeners of the transform through its own processed signal, as
// a fraction that ends at 1.0.
void TstTransformDedupe::transformReportsProgress()
{
    StubItem node(1);
    QStringList values;
    for (int i = 0; i < 60; ++i)
        values.append(QString::number(i));
    node.setData({}, singleCells(values));
    TransformDedupe dedupe;
    dedupe.createParameters({&node}, false);
    dedupe.parameter("Columns")->selectAllColumns();
    dedupe.parameter("Match_Type")->setValue("Fuzzy");
    QSignalSpy spy(&dedupe, &Transform::processed);
    bool failed = false;
    dedupe.execute({&node}, failed);
    // Rows 0, 25 and 50, then the end.
    QCOMPARE(spy.count(), 4);
    QCOMPARE(spy.last().at(0).toDouble(), 1.0);
}

void TstTransformDedupe::pipelineFromCommandLine()
{
    // A document input -> Filter (remove empty ages) -> Sort (age descending, numbers by
    // value) -> Dedupe (city, case ignored) -> output, run by the program without a window.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The fixture path is joined to the literal at compile time, so the build has to define
    // QUARROW_FIXTURES as a quoted string.
    const QString fixtures = QStringLiteral(QUARROW_FIXTURES "/document/dedupe/");
    const QString output = dir.filePath(QStringLiteral("result.csv"));
    QuarrowRunOptions options;
    // Working directory, home and configuration all lie in the temporary directory, so settings on
    // the machine cannot change the run and nothing is left behind.
    options.workingDirectory = dir.path();
    options.home = dir.path();
    options.configHome = dir.filePath(QStringLiteral("cfg"));
    const QuarrowRunResult run =
        runQuarrow({QStringLiteral("-cli"), fixtures + QStringLiteral("pipeline.transform"),
                    QStringLiteral("-file"), QStringLiteral("people=") + fixtures + "people.csv",
                    QStringLiteral("-file"), QStringLiteral("result=") + output},
                   options);
    QCOMPARE(run.exitCode, 0);

    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark at the start would become part of the first column name and break the
    // comparison, so it is dropped if present.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Order shows that ages are compared by value: as text, 100 would come after 52 and 41 in a
    // descending sort. Because Dedupe keeps the first row of a city and runs after Sort, the row
    // kept is the one with the highest age.
    QCOMPARE(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"name,city,age", "Lena Fischer,Bristol,100", "Sam Whitaker,York,52",
                          "Ines Carvalho,leeds,41"}));
}

// Provides a main function with a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstTransformDedupe)
#include "tst_transformdedupe.moc"
