/*
 * Checks the in-place rewrite on small datasets, mostly twice: once with plain cells and once with
 * compact columns, which must give the same counts and texts. A test builds an InPlaceRewrite from
 * 1-based column numbers and the column count, then runs it with a callback that records its calls
 * and returns the new text. The returned counts, the dataset and the progress signals are then
 * compared with worked-out values. The stop flag is shared by the whole program, so the test that
 * raises it also lowers it.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "support/testtransform.h"

#include "app/runstate.h"
#include "data/dataset.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

// The shared in-place rewrite of the format transforms: which cells it visits, what it
// counts, when it reports progress and what the summary says.
class TstInPlaceRewrite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mask_data();
    void mask();
    void countsAndWrites_data();
    void countsAndWrites();
    void compactColumnsNotChosenStayShared();
    void textAloneRewrittenOnce();
    void progressEvery1000Rows_data();
    void progressEvery1000Rows();
    void noColumnsVisitsNothing();
    void summary_data();
    void summary();
    void columnsOption();
};

void TstInPlaceRewrite::initTestCase()
{
    // The expected summaries group digits with commas, as in "2,500 changed", so the default
    // locale is pinned and the machine's own setting cannot alter them.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstInPlaceRewrite::mask_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QList<int>>("expected"); // 0-based columns, ascending

    // Numbers are 1-based and columns 0-based: 3, 1, 3 becomes 2, 0, 2, and then 0, 2 once sorted
    // with the repeat dropped.
    QTest::newRow("sorted once") << QList<int>{3, 1, 3} << QList<int>{0, 2};
    // The rewrite is made for three columns, so 0, -2 and 4 fall outside 1 to 3 and only number 2
    // is left, as column 0-based 1.
    QTest::newRow("out of range dropped") << QList<int>{0, -2, 4, 2} << QList<int>{1};
    QTest::newRow("none") << QList<int>{} << QList<int>{};
}

void TstInPlaceRewrite::mask()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QList<int>, expected);
    QList<ColumnNumber> chosen;
    for (int n : numbers)
        chosen << ColumnNumber(n);
    const InPlaceRewrite rewrite(chosen, 3);
    QList<int> columns;
    for (ColumnIndex c : rewrite.columns())
        columns << c.value();
    QCOMPARE(columns, expected);
    QCOMPARE(rewrite.hasColumns(), !expected.isEmpty());
    for (int c = 0; c < 3; ++c)
        QCOMPARE(rewrite.isChosen(ColumnIndex(c)), expected.contains(c));
    // Index 3 is one past the last of the three columns; asking about it must answer false.
    QVERIFY(!rewrite.isChosen(ColumnIndex(3)));
}

void TstInPlaceRewrite::countsAndWrites_data()
{
    QTest::addColumn<bool>("compact");
    QTest::newRow("cells") << false;
    QTest::newRow("compact columns") << true;
}

void TstInPlaceRewrite::countsAndWrites()
{
    QFETCH(bool, compact);
    const Dataset plain = makeDataset({{"a", "", "x"}, {"B", "b", "y"}}, {"one", "two", "three"});
    Dataset data = compact ? compactDataset(plain) : plain;
    // Taken before the run, since the run writes into data itself; the header and column refs are
    // compared with this copy afterwards.
    const Dataset before = data;
    TestTransform progress;
    QList<QPair<int, int>> visited;
    const InPlaceRewrite rewrite({ColumnNumber(1), ColumnNumber(2)}, data.columnCount());
    const InPlaceCounts counts =
        rewrite.run(data, progress, [&](const QString &text, RowIndex row, ColumnIndex column) {
            visited << qMakePair(row.value(), column.value());
            return text.toUpper();
        });
    // Row by row, in column order; empty cells visited and counted unchanged.
    QCOMPARE(visited, (QList<QPair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    // "a" and "b" become upper case, which makes 2 changed; the empty cell and "B" come back
    // equal, which makes 2 unchanged.
    QCOMPARE(counts.changed, qint64(2));
    QCOMPARE(counts.unchanged, qint64(2));
    // The lower-case x and y show that the third column, which was not chosen, was left alone.
    QCOMPARE(rowTexts(data), (QStringList{"A||x", "B|B|y"}));
    QCOMPARE(data.headerNames(), before.headerNames());
    QCOMPARE(data.columnRefs(), before.columnRefs());
}

void TstInPlaceRewrite::compactColumnsNotChosenStayShared()
{
    const Dataset input =
        compactDataset(makeDataset({{"a", "b", "c"}, {"d", "e", "f"}}, {"one", "two", "three"}));
    // The copy starts out with the same column objects as the input, which is why the pointers of
    // the two can be compared after the run.
    Dataset data = input;
    TestTransform progress;
    // Column 2 changes, column 3 is chosen but stays as it was.
    const InPlaceRewrite rewrite({ColumnNumber(2), ColumnNumber(3)}, data.columnCount());
    const InPlaceCounts counts =
        rewrite.run(data, progress, [](const QString &text, RowIndex, ColumnIndex column) {
            return column.value() == 1 ? text + QStringLiteral("!") : text;
        });
    // Only the two cells of column 2 get a "!"; the two of column 3 return the text they were
    // given and do not count as changed.
    QCOMPARE(counts.changed, qint64(2));
    const CompactColumns before = input.compactColumns();
    const CompactColumns after = data.compactColumns();
    QCOMPARE(after.size(), 3);
    // The columns without a change are the input's own; one not chosen has its cells never
    // made.
    QCOMPARE(after.at(0).get(), before.at(0).get());
    QCOMPARE(after.at(2).get(), before.at(2).get());
    QVERIFY(after.at(1).get() != before.at(1).get());
    // Neither the input's columns nor the new one have their cells made: the rewrite read the
    // arenas and wrote a compact column.
    for (const CompactColumns &columns : {before, after}) {
        for (const std::shared_ptr<CompactColumn> &column : columns) {
            CompactColumn::Layout layout;
            QVERIFY(column->layout(&layout));
        }
    }
    QCOMPARE(rowTexts(data), (QStringList{"a|b!|c", "d|e!|f"}));
    // The input must still read as before, although data began as a copy sharing its columns.
    QCOMPARE(rowTexts(input), (QStringList{"a|b|c", "d|e|f"}));
}

void TstInPlaceRewrite::textAloneRewrittenOnce()
{
    // A rewrite of the text alone over compact columns is called once per text a segment
    // shares between rows; every row counts and reads as if it had been called for each.
    QList<QStringList> rows;
    // The three texts take turns by r % 3, so each fills 1000 of the 3000 rows.
    for (int r = 0; r < 3000; ++r)
        rows.append({QStringList{"north", "SOUTH", "east"}.at(r % 3)});
    const Dataset plain = makeDataset(rows, {"region"});
    for (const bool byText : {false, true}) {
        Dataset data = compactDataset(plain, 1000);
        TestTransform progress;
        int calls = 0;
        const InPlaceCounts counts = InPlaceRewrite({ColumnNumber(1)}, 1)
                                         .run(
                                             data, progress,
                                             [&calls](const QString &text, RowIndex, ColumnIndex) {
                                                 ++calls;
                                                 return text.toUpper();
                                             },
                                             byText);
        // With segments of 1000 rows there are 3 segments holding 3 different texts each, so 3 * 3
        // = 9 calls when going by text, against one call per row otherwise.
        QCOMPARE(calls, byText ? 9 : 3000);
        // The counts are of rows, not calls: "north" and "east" change in 1000 rows each, while
        // "SOUTH" is upper case already and makes up the 1000 unchanged.
        QCOMPARE(counts.changed, qint64(2000));
        QCOMPARE(counts.unchanged, qint64(1000));
        // Row 2997 is divisible by 3, so the last three rows start again at "north".
        QCOMPARE(columnOf(data, 0).mid(2997), (QStringList{"NORTH", "SOUTH", "EAST"}));
    }
}

void TstInPlaceRewrite::progressEvery1000Rows_data()
{
    QTest::addColumn<bool>("compact");
    QTest::newRow("cells") << false;
    QTest::newRow("compact columns") << true;
}

void TstInPlaceRewrite::progressEvery1000Rows()
{
    QFETCH(bool, compact);
    Dataset plain;
    plain.setColumnCount(1);
    for (int r = 0; r < 2500; ++r)
        plain.appendRow({QStringLiteral("v")});
    // Segments of 700 rows do not line up with the reports at every 1000: row 1000 lies inside the
    // second segment, rows 700 to 1399.
    Dataset data = compact ? compactDataset(plain, 700) : plain;
    TestTransform progress;
    QSignalSpy spy(&progress, &Transform::processed);
    const InPlaceRewrite rewrite({ColumnNumber(1)}, 1);
    const InPlaceCounts counts = rewrite.run(
        data, progress, [](const QString &, RowIndex, ColumnIndex) { return QStringLiteral("w"); });
    // Reports come before rows 0, 1000 and 2000, with the share of rows done: 0 / 2500 = 0, 1000 /
    // 2500 = 0.4 and 2000 / 2500 = 0.8. The end of the run has no report of its own.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).toDouble(), 0.0);
    QCOMPARE(spy.at(1).at(0).toDouble(), 0.4);
    QCOMPARE(spy.at(2).at(0).toDouble(), 0.8);
    QCOMPARE(InPlaceRewrite::summary(counts), QStringLiteral("2,500 changed, 0 unchanged"));

    // Stop heard at the report before row 1000: the rows from there on are not visited, and
    // no compact column is replaced by one cut short.
    Dataset stopped = compact ? compactDataset(plain, 700) : plain;
    const CompactColumns before = stopped.compactColumns();
    // Connected only after the full run above, which must not be stopped. The report of 0.0 passes
    // the test and 0.4 is the first to raise the flag, so exactly rows 0 to 999 are rewritten.
    QObject::connect(&progress, &Transform::processed, [](double fraction) {
        if (fraction > 0.3)
            stopRequested = true;
    });
    int calls = 0;
    rewrite.run(stopped, progress, [&calls](const QString &, RowIndex, ColumnIndex) {
        ++calls;
        return QStringLiteral("w");
    });
    // The flag outlives this test; left raised, it could stop the runs of the tests after it.
    stopRequested = false;
    QCOMPARE(calls, 1000);
    // Stopping ends the rewriting but drops no rows from the dataset.
    QCOMPARE(stopped.rowCount(), 2500);
    if (compact)
        QCOMPARE(stopped.compactColumns().at(0).get(), before.at(0).get());
}

void TstInPlaceRewrite::noColumnsVisitsNothing()
{
    Dataset data = makeDataset({{"a"}});
    Dataset noRows = makeDataset({}, {"a"});
    TestTransform progress;
    QSignalSpy spy(&progress, &Transform::processed);
    int calls = 0;
    const auto count = [&](const QString &text, RowIndex, ColumnIndex) {
        ++calls;
        return text;
    };
    // Two ways to have nothing to do: here the dataset has a row but column 5 does not exist, and
    // in the next run the column exists but there are no rows. Neither calls the callback nor
    // reports progress.
    const InPlaceCounts none = InPlaceRewrite({ColumnNumber(5)}, 1).run(data, progress, count);
    const InPlaceCounts empty = InPlaceRewrite({ColumnNumber(1)}, 1).run(noRows, progress, count);
    QCOMPARE(calls, 0);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(none.changed + none.unchanged + empty.changed + empty.unchanged, qint64(0));
}

void TstInPlaceRewrite::summary_data()
{
    QTest::addColumn<qint64>("changed");
    QTest::addColumn<qint64>("unchanged");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing") << qint64(0) << qint64(0) << "No changes";
    // The text depends on the changed count alone when that is 0; the 7 unchanged cells are not
    // mentioned.
    QTest::newRow("only unchanged") << qint64(0) << qint64(7) << "No changes";
    QTest::newRow("grouped") << qint64(1234) << qint64(5) << "1,234 changed, 5 unchanged";
    // 3,000,000,000 is above 2,147,483,647, the largest signed 32-bit number, so it prints
    // correctly only if the counts stay 64-bit all the way to the text.
    QTest::newRow("past 32 bits") << qint64(3000000000) << qint64(0)
                                  << "3,000,000,000 changed, 0 unchanged";
}

void TstInPlaceRewrite::summary()
{
    QFETCH(qint64, changed);
    QFETCH(qint64, unchanged);
    QFETCH(QString, expected);
    InPlaceCounts counts;
    counts.changed = changed;
    counts.unchanged = unchanged;
    QCOMPARE(InPlaceRewrite::summary(counts), expected);
}

void TstInPlaceRewrite::columnsOption()
{
    StubItem single(makeDataset({{"a"}}, {"only"}));
    StubItem two(makeDataset({{"a", "b"}}, {"x", "y"}));
    // The option comes back as a raw pointer that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<Parameter> one(InPlaceRewrite::newColumnsOption(&single));
    std::unique_ptr<Parameter> none(InPlaceRewrite::newColumnsOption(&two));
    QCOMPARE(one->type(), int(ParameterType::MultipleColumns));
    QCOMPARE(one->name(), QStringLiteral("Columns"));
    QCOMPARE(one->label(), QStringLiteral("Columns"));
    // An input with a single column leaves no choice, so column 1 is preselected; with two columns
    // the option starts out empty.
    QCOMPARE(one->columnNumbers(), QList<ColumnNumber>{ColumnNumber(1)});
    QVERIFY(none->columnNumbers().isEmpty());
    // Exactly one input gives that item's own dataset; two inputs or none give null.
    QCOMPARE(InPlaceRewrite::singleInput({&single}), single.dataset());
    QVERIFY(!InPlaceRewrite::singleInput({&single, &two}));
    QVERIFY(!InPlaceRewrite::singleInput({}));
}

QTEST_GUILESS_MAIN(TstInPlaceRewrite)
#include "tst_inplacerewrite.moc"
