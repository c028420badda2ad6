/*
 * Runs two transforms that filter the rows of a top input by the keys of a bottom input: one keeps
 * the rows whose key is found there, the other removes them. A shared fixture template builds both
 * inputs, creates the options and selects the key columns, after which run() gives the result and
 * leaves summary, info and warnings on the transform for the test to read. The top's first column
 * numbers its rows, so the tests can tell which rows were kept. Further tests cover swapped
 * inputs, progress signals and compact inputs.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/merge/transformintersect.h"
#include "transforms/merge/transformsubtract.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{

// Top rows are (row number, key) so that kept rows show where they came from.
QList<QStringList> numberedKeys(const QStringList &keys)
{
    QList<QStringList> rows;
    // Row numbers start at 1, as in the reports of the transforms, while row indexes in a Dataset
    // start at 0.
    for (int i = 0; i < keys.size(); ++i)
        rows.append({QString::number(i + 1), keys.at(i)});
    return rows;
}

QList<QStringList> singleCells(const QStringList &values)
{
    QList<QStringList> rows;
    for (const QString &value : values)
        rows.append({value});
    return rows;
}

QStringList repeated(const QString &text, int times)
{
    QStringList list;
    for (int i = 0; i < times; ++i)
        list.append(text);
    return list;
}

// Two stub items, top (n, key) above bottom (key), and a transform set up on them.
template <typename T> struct KeyFixture {
    StubItem top;
    StubItem bottom;
    // Comes after the items so that it is destroyed first, while the items its options point to
    // still exist.
    std::unique_ptr<T> transform{new T};

    KeyFixture(const QStringList &topKeys, const QStringList &bottomKeys, bool chooseKeys = true)
    {
        top.setPos(0, 0);
        bottom.setPos(0, 100);
        // The data has to be in place before createParameters() and before the column choices
        // below, which look columns up by number in these datasets.
        top.setData({"n", "key"}, numberedKeys(topKeys));
        bottom.setData({"key"}, singleCells(bottomKeys));
        transform->createParameters({&top, &bottom}, false);
        // With chooseKeys false the options stay as createParameters() left them, for tests of the
        // defaults. Otherwise the key is column 2 of the top, after the row number, and column 1
        // of the bottom.
        if (chooseKeys) {
            option("Column_1")->setValue(option("Column_1")->columnRefVariantAt(2));
            option("Column_2")->setValue(option("Column_2")->columnRefVariantAt(1));
        }
    }
    Parameter *option(const char *name) { return transform->parameter(QLatin1String(name)); }
    Dataset run(const QList<SourceItem *> &inputs)
    {
        // Tests call run() several times on one fixture and compare complete message lists, so
        // each run has to start with none.
        transform->clearMessages();
        bool failed = false;
        const Dataset result = transform->execute(inputs, failed);
        // A failed run is only logged as a warning; the test itself notices it through the result
        // or the messages it compares.
        if (failed)
            qWarning("execute set the error flag");
        return result;
    }
    // Uses the order the fixture was built with. After moving the items, pass the new order to the
    // other overload instead.
    Dataset run() { return run({&top, &bottom}); }
};

// The first argument of each emission, in the order the signals came.
QList<double> fractions(const QSignalSpy &spy)
{
    QList<double> values;
    for (const QList<QVariant> &args : spy)
        values.append(args.at(0).toDouble());
    return values;
}

} // namespace

class TstTransformIntersectSubtract : public QObject
{
    Q_OBJECT

private slots:
    void intersectOptions();
    void intersect_data();
    void intersect();
    void intersectReports();
    void intersectWithoutKey();
    void intersectOneInput();
    void subtractOptions();
    void subtract_data();
    void subtract();
    void subtractWithoutKeyOrSecondInput();
    void swapFollowsItems();
    void progressIsFractional();
    void compactKeysStayCompact();
};

void TstTransformIntersectSubtract::intersectOptions()
{
    KeyFixture<TransformIntersect> f({"a"}, {"a"}, false);
    QStringList names;
    for (const Parameter *option : f.transform->parameters())
        names.append(option->name());
    QCOMPARE(names, (QStringList{"Column_1", "Column_2", "Case_Sensitive"}));
    QVERIFY(f.transform->isAdvanced());
    QVERIFY(f.transform->keywords().contains(QStringLiteral("intersection")));

    // A strong shared column is guessed when the transform is added.
    QList<QStringList> rows;
    QList<QStringList> ids;
    // Fifty distinct keys, equal in both ID columns, make the match clear, while the "v" values of
    // the first top column occur nowhere in the bottom. The guess must therefore be column 2
    // against column 1.
    for (int i = 0; i < 50; ++i) {
        rows.append({QStringLiteral("v%1").arg(i), QStringLiteral("k%1").arg(i)});
        ids.append({QStringLiteral("k%1").arg(i)});
    }
    StubItem top;
    StubItem bottom;
    top.setData({"v", "ID"}, rows);
    bottom.setData({"ID"}, ids);
    TransformIntersect guessed;
    // The last argument, true, marks a newly added transform and turns guessing on; the fixture
    // passes false.
    guessed.createParameters({&top, &bottom}, true);
    QCOMPARE(guessed.parameter(QStringLiteral("Column_1"))->columnNumber().value(), 2);
    QCOMPARE(guessed.parameter(QStringLiteral("Column_2"))->columnNumber().value(), 1);
}

void TstTransformIntersectSubtract::intersect_data()
{
    QTest::addColumn<QStringList>("topKeys");
    QTest::addColumn<QStringList>("bottomKeys");
    QTest::addColumn<bool>("caseSensitive");
    // Values of the top's "n" column, that is row numbers from 1, not row indexes.
    QTest::addColumn<QStringList>("keptRows");
    QTest::addColumn<QString>("summary");

    QTest::newRow("case sensitive")
        << QStringList{"Key"} << QStringList{"KEY"} << true << QStringList{}
        << "0 rows with keys in both, 1 top only, 1 bottom only";
    QTest::newRow("trailing space never matches")
        << QStringList{"a "} << QStringList{"a"} << true << QStringList{}
        << "0 rows with keys in both, 1 top only, 1 bottom only";
    // An empty key is an ordinary key: top row 1 matches the empty bottom cell, and "a" is left as
    // top only.
    QTest::newRow("empty keys match")
        << QStringList{"", "a"} << QStringList{""} << true << QStringList{"1"}
        << "1 row with keys in both, 1 top only, 0 bottom only";
}

void TstTransformIntersectSubtract::intersect()
{
    QFETCH(QStringList, topKeys);
    QFETCH(QStringList, bottomKeys);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, keptRows);
    QFETCH(QString, summary);

    KeyFixture<TransformIntersect> f(topKeys, bottomKeys);
    f.option("Case_Sensitive")->setValue(caseSensitive);
    const Dataset result = f.run();
    QCOMPARE(columnOf(result, 0), keptRows);
    QCOMPARE(result.columnNames(), (QStringList{"n", "key"}));
    // The result keeps the top's column references as well as its names, so the columns can still
    // be recognised as the same ones after the transform.
    QCOMPARE(result.columnRefs(), f.top.dataset()->columnRefs());
    QCOMPARE(f.transform->summary(), summary);
    // The kept rows keep the top's own text.
    for (int r = 0; r < result.rowCount(); ++r)
        QCOMPARE(result.row(RowIndex(r)),
                 f.top.dataset()->row(RowIndex(keptRows.at(r).toInt() - 1)));
}

void TstTransformIntersectSubtract::intersectReports()
{
    KeyFixture<TransformIntersect> f({"a", "b", "a", "c "}, {"a", "a", "d"});
    f.run();
    // Top rows 1 and 3 hold 'a', which gives two rows but one unique key. The bottom's second 'a'
    // does not multiply them, as a join would. 'b' and 'c ' are missing from the bottom, 'd' from
    // the top, and the trailing space of 'c ' is reported separately because it can be the reason
    // for a miss.
    QCOMPARE(
        f.transform->info(),
        (QStringList{"2 rows have keys in both datasets", "1 unique keys appear in both datasets",
                     "2 misses in the Top key column:", "'b' at row 2", "'c ' at row 4",
                     "1 miss in the Bottom key column:", "'d' at row 3",
                     "1 values with leading or trailing whitespace in the Top key column:",
                     "'c ' at row 4", "(keys are whitespace and case sensitive)"}));
    // Duplicates go to the warnings, misses to the info; the key column of each input is counted
    // on its own.
    QCOMPARE(f.transform->warnings(),
             (QStringList{"1 duplicated key in the Top key column:", "'a' occurs 2 times",
                          "1 duplicated key in the Bottom key column:", "'a' occurs 2 times"}));
}

void TstTransformIntersectSubtract::intersectWithoutKey()
{
    KeyFixture<TransformIntersect> f({"a"}, {"a"});
    // An empty QVariant clears the choice. Without a key nothing can match, so no row is kept, but
    // the columns remain for whatever follows.
    f.option("Column_2")->setValue(QVariant());
    const Dataset result = f.run();
    QCOMPARE(result.rowCount(), 0);
    QCOMPARE(result.columnNames(), (QStringList{"n", "key"}));
    QCOMPARE(result.columnRefs(), f.top.dataset()->columnRefs());
    QCOMPARE(f.transform->summary(), QStringLiteral("0 intersecting rows"));
    QVERIFY(f.transform->info().isEmpty());
}

void TstTransformIntersectSubtract::intersectOneInput()
{
    KeyFixture<TransformIntersect> f({"a", "b"}, {"a"});
    Dataset result = f.run({&f.top});
    QCOMPARE(result.rowCount(), 0);
    QCOMPARE(result.columnNames(), (QStringList{"n", "key"}));
    // With a single input the column names survive but the references are null, unlike the run
    // without a key, where they are kept.
    QVERIFY(result.columnRef(ColumnIndex(0)).isNull());
    QCOMPARE(f.transform->summary(), QStringLiteral("Connect a second dataset"));

    // Without any input there is nothing to take columns from and nothing to ask for, so the
    // summary stays empty too.
    result = f.run({});
    QVERIFY(result.hasNoColumns());
    QVERIFY(f.transform->summary().isEmpty());
}

void TstTransformIntersectSubtract::subtractOptions()
{
    KeyFixture<TransformSubtract> f({"a"}, {"a"}, false);
    QStringList names;
    for (const Parameter *option : f.transform->parameters())
        names.append(option->name());
    // The same options as the intersecting transform, with Match placed before Case_Sensitive.
    QCOMPARE(names, (QStringList{"Column_1", "Column_2", "Match", "Case_Sensitive"}));
    QCOMPARE(f.option("Match")->stringValue(), QStringLiteral("All matches"));
    // The tooltip lists one line per choice of Match and ends with the hint; the start and end
    // checks also fix the order.
    const QString tip = f.option("Match")->toolTip();
    QVERIFY(tip.startsWith(QStringLiteral("All matches: Remove every row")));
    QVERIFY(tip.contains(QStringLiteral("\nFirst match: Remove 1 row")));
    QVERIFY(tip.contains(QStringLiteral("\nLast match: Remove 1 row")));
    QVERIFY(tip.endsWith(QStringLiteral("\nClick the ? button for more details.")));
}

void TstTransformIntersectSubtract::subtract_data()
{
    QTest::addColumn<QString>("match");
    QTest::addColumn<QStringList>("topKeys");
    QTest::addColumn<QStringList>("bottomKeys");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("keptRows");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("info");

    // One 'a' in the bottom is enough to remove both top rows with that key.
    QTest::newRow("all matches") << "All matches" << QStringList{"a", "a", "b"} << QStringList{"a"}
                                 << true << QStringList{"3"} << "2 row(s) removed"
                                 << QStringList{"Subtracted row 1 with key 'a'",
                                                "Subtracted row 2 with key 'a'"};
    // Here each bottom row takes away one top row at most: two 'a' in the bottom remove top rows 1
    // and 2, and the third 'a' stays.
    QTest::newRow("first match") << "First match" << QStringList{"a", "a", "a", "b"}
                                 << QStringList{"a", "a"} << true << QStringList{"3", "4"}
                                 << "2 row(s) removed"
                                 << QStringList{"Subtracted row 1 with key 'a'",
                                                "Subtracted row 2 with key 'a'"};
    QTest::newRow("no key in the bottom")
        << "All matches" << QStringList{"a", "b"} << QStringList{"z"} << true
        << QStringList{"1", "2"} << "No changes" << QStringList{};
    // Matching ignores case, but the report quotes the top's own text, 'Key', not the bottom's
    // 'KEY'.
    QTest::newRow("case insensitive shows the key as it stands")
        << "All matches" << QStringList{"Key", "x"} << QStringList{"KEY"} << false
        << QStringList{"2"} << "1 row(s) removed" << QStringList{"Subtracted row 1 with key 'Key'"};
    // The report names five rows and sums up the rest: 7 - 5 gives "+ 2 others".
    QTest::newRow("seven removed")
        << "All matches" << repeated("a", 7) << QStringList{"a"} << true << QStringList{}
        << "7 row(s) removed"
        << QStringList{"Subtracted row 1 with key 'a'", "Subtracted row 2 with key 'a'",
                       "Subtracted row 3 with key 'a'", "Subtracted row 4 with key 'a'",
                       "Subtracted row 5 with key 'a'", "+ 2 others"};
    // One row over the five that are named, which needs the singular "other". In this mode it
    // takes six bottom keys to remove six rows.
    QTest::newRow("six removed") << "First match" << repeated("a", 6) << repeated("a", 6) << true
                                 << QStringList{} << "6 row(s) removed"
                                 << QStringList{"Subtracted row 1 with key 'a'",
                                                "Subtracted row 2 with key 'a'",
                                                "Subtracted row 3 with key 'a'",
                                                "Subtracted row 4 with key 'a'",
                                                "Subtracted row 5 with key 'a'",
                                                "+ 1 other"};
    QTest::newRow("unknown match text counts as all matches")
        << "Sometimes" << QStringList{"a", "a"} << QStringList{"a"} << true << QStringList{}
        << "2 row(s) removed"
        << QStringList{"Subtracted row 1 with key 'a'", "Subtracted row 2 with key 'a'"};
}

void TstTransformIntersectSubtract::subtract()
{
    QFETCH(QString, match);
    QFETCH(QStringList, topKeys);
    QFETCH(QStringList, bottomKeys);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, keptRows);
    QFETCH(QString, summary);
    QFETCH(QStringList, info);

    KeyFixture<TransformSubtract> f(topKeys, bottomKeys);
    f.option("Match")->setValue(match);
    f.option("Case_Sensitive")->setValue(caseSensitive);
    const Dataset result = f.run();
    QCOMPARE(columnOf(result, 0), keptRows);
    QCOMPARE(result.columnNames(), (QStringList{"n", "key"}));
    QCOMPARE(result.columnRefs(), f.top.dataset()->columnRefs());
    QCOMPARE(f.transform->summary(), summary);
    QCOMPARE(f.transform->info(), info);
    QVERIFY(f.transform->warnings().isEmpty());
}

void TstTransformIntersectSubtract::subtractWithoutKeyOrSecondInput()
{
    KeyFixture<TransformSubtract> f({"a", "b"}, {"a"});
    f.option("Column_1")->setValue(QVariant());
    // Without a key the top passes through unchanged, the reverse of the intersecting transform,
    // which then keeps no rows.
    QCOMPARE(f.run(), *f.top.dataset());
    QCOMPARE(f.transform->summary(), QStringLiteral("No changes"));

    // Column_1 is still unset here, yet the missing second input decides the summary.
    QCOMPARE(f.run({&f.top}), *f.top.dataset());
    QCOMPARE(f.transform->summary(), QStringLiteral("Connect a second dataset"));
    QVERIFY(f.run({}).hasNoColumns());
}

void TstTransformIntersectSubtract::swapFollowsItems()
{
    KeyFixture<TransformSubtract> f({"a", "b"}, {"a"});
    QVERIFY(!f.transform->inputOrderChanged({&f.top, &f.bottom}));
    // At y 200 the former top lies below the other item, which stands at 100.
    f.top.setPos(0, 200);
    // The key choices travel with their items: column 1 of the former bottom becomes the top key,
    // and column 2 of the former top the bottom key. No choice is lost, since each option takes
    // over both the item and the number of the other.
    QVERIFY(f.transform->inputOrderChanged({&f.bottom, &f.top}));
    QCOMPARE(f.option("Column_1")->sourceNode(), &f.bottom);
    QCOMPARE(f.option("Column_1")->columnNumber().value(), 1);
    QCOMPARE(f.option("Column_2")->sourceNode(), &f.top);
    QCOMPARE(f.option("Column_2")->columnNumber().value(), 2);
    // Now the former bottom is filtered by the former top.
    const Dataset result = f.run({&f.bottom, &f.top});
    // The former bottom has the single row 'a', and the former top contains 'a', so that row is
    // removed.
    QCOMPARE(result.rowCount(), 0);
    QCOMPARE(f.transform->summary(), QStringLiteral("1 row(s) removed"));
}

void TstTransformIntersectSubtract::progressIsFractional()
{
    // Progress goes up in fractions through both inputs' keys and the top rows, never
    // jumping from 0 to the end.
    QStringList keys;
    for (int i = 0; i < 2000; ++i)
        keys.append(QString::number(i));
    // A failed check inside the lambda returns from the lambda only: the test is marked as failed
    // but goes on. The size check comes first, so first() is not reached with an empty list.
    const auto checkRising = [](const QList<double> &values) {
        QVERIFY2(values.size() >= 4, qPrintable(QString::number(values.size())));
        QCOMPARE(values.first(), 0.0);
        // Strictly rising values exclude repeated signals, and the bound keeps 1.0 itself out of
        // what execute() emits.
        for (int i = 1; i < values.size(); ++i)
            QVERIFY(values.at(i) > values.at(i - 1) && values.at(i) < 1.0);
    };

    KeyFixture<TransformIntersect> intersect(keys, keys);
    // The spy has to be connected before run(), or the signals would be missed.
    QSignalSpy intersectSpy(intersect.transform.get(), &Transform::processed);
    QCOMPARE(intersect.run().rowCount(), 2000);
    checkRising(fractions(intersectSpy));

    KeyFixture<TransformSubtract> subtract(keys, keys);
    // The keys are unique, so this mode removes the same rows as the default would.
    subtract.option("Match")->setValue(QStringLiteral("Last match"));
    QSignalSpy subtractSpy(subtract.transform.get(), &Transform::processed);
    QCOMPARE(subtract.run().rowCount(), 0);
    checkRising(fractions(subtractSpy));
}

// Inputs straight from a reader are matched from their arenas: the results and the reports
// are those of plain inputs, and no input's cells are made.
void TstTransformIntersectSubtract::compactKeysStayCompact()
{
    // The keys include a repeated 'a' and one with a leading space. Intersecting keeps top rows 1,
    // 3 and 4; subtracting by first match removes just these and leaves 2 and 5.
    const QStringList topKeys{"a", "b", " c", "a", "z"};
    const QStringList bottomKeys{"a", "y", "a", " c"};
    const auto check = [&](auto &fixture) {
        const Dataset plain = fixture.run();
        // Copied before the second run, because run() clears the messages on the same transform.
        const QStringList info = fixture.transform->info();
        const QStringList warnings = fixture.transform->warnings();
        // Only the data is exchanged; the options are not set again, so the key columns chosen for
        // the plain inputs must still be found in the compact ones.
        fixture.top.setData(compactDataset(*fixture.top.dataset(), 2));
        fixture.bottom.setData(compactDataset(*fixture.bottom.dataset(), 3));
        const Dataset compact = fixture.run();
        QCOMPARE(fixture.transform->info(), info);
        QCOMPARE(fixture.transform->warnings(), warnings);
        for (const StubItem *item : {&fixture.top, &fixture.bottom}) {
            CompactColumn::Layout layout;
            // Asked after the run and before rowTexts() reads the result, so the answer reflects
            // what execute() did to the inputs and not this test's own reading.
            for (const std::shared_ptr<CompactColumn> &column : item->dataset()->compactColumns())
                QVERIFY(column->layout(&layout));
        }
        QCOMPARE(rowTexts(compact), rowTexts(plain));
    };
    KeyFixture<TransformIntersect> intersect(topKeys, bottomKeys);
    check(intersect);
    KeyFixture<TransformSubtract> subtract(topKeys, bottomKeys);
    subtract.option("Match")->setValue(QStringLiteral("First match"));
    check(subtract);
}

QTEST_GUILESS_MAIN(TstTransformIntersectSubtract)
#include "tst_transformintersectsubtract.moc"
