#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/merge/transformjoin.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{

// Rows of a two-column dataset built from "v:k" pairs.
QList<QStringList> pairs(const QStringList &texts)
{
    QList<QStringList> rows;
    for (const QString &text : texts)
        rows.append(text.split(QLatin1Char(':')));
    return rows;
}

// Two stub items, the top above the bottom, and a Join set up on them.
struct JoinFixture {
    StubItem top;
    StubItem bottom;
    std::unique_ptr<TransformJoin> join{new TransformJoin};

    JoinFixture()
    {
        top.setPos(0, 0);
        bottom.setPos(0, 100);
    }
    QList<SourceItem *> inputs() { return {&top, &bottom}; }
    void create(bool useDefaults = false) { join->createParameters(inputs(), useDefaults); }
    Parameter *option(const char *name) { return join->parameter(QLatin1String(name)); }
    void setKeys(int topColumn, int bottomColumn)
    {
        option("Column_1")->setValue(option("Column_1")->columnRefVariantAt(topColumn));
        option("Column_2")->setValue(option("Column_2")->columnRefVariantAt(bottomColumn));
    }
    Dataset run()
    {
        join->clearMessages();
        bool failed = false;
        const Dataset result = join->execute(inputs(), failed);
        if (failed)
            qWarning("execute set the error flag");
        return result;
    }
};

// The rows of a join of top and bottom on their second columns that keeps the rows of both
// sides without a match, followed by the summary and the information lines.
QStringList fullJoin(const Dataset &top, const Dataset &bottom, bool caseSensitive)
{
    JoinFixture f;
    f.top.setData(top);
    f.bottom.setData(bottom);
    f.create();
    f.setKeys(2, 2);
    f.option("Include_Non_Matching_1")->setValue(true);
    f.option("Include_Non_Matching_2")->setValue(true);
    f.option("Case_Sensitive")->setValue(caseSensitive);
    return rowTexts(f.run()) << f.join->summary() << f.join->info();
}

} // namespace

class TstTransformJoin : public QObject
{
    Q_OBJECT

private slots:
    void identityAndOptions();
    void keyJoin_data();
    void keyJoin();
    void keyJoinColumns();
    void compactKeyLayouts_data();
    void compactKeyLayouts();
    void rowNumberJoin_data();
    void rowNumberJoin();
    void detailedReport();
    void missingKeyGivesTopUnchanged();
    void fewerInputs();
    void swapFollowsItems();
    void guessOnCreation();
    void progressIsFractional();
    void largeResultKeepsItsOrder();
    void tooManyRowsFailsCleanly();
};

void TstTransformJoin::identityAndOptions()
{
    JoinFixture f;
    f.top.setData({"k"}, {{"a"}});
    f.bottom.setData({"k", "w"}, {{"a", "1"}});
    f.create();
    QStringList names;
    for (const Parameter *option : f.join->parameters())
        names.append(option->name());
    QCOMPARE(names, (QStringList{"By", "Column_1", "Include_Non_Matching_1", "Column_2",
                                 "Include_Non_Matching_2", "Case_Sensitive", "Detailed_Report"}));
    QCOMPARE(f.option("Column_1")->sourceNode(), &f.top);
    QCOMPARE(f.option("Column_2")->sourceNode(), &f.bottom);
    QCOMPARE(f.option("By")->stringValue(), QStringLiteral("Key"));
    QVERIFY(f.option("Case_Sensitive")->boolValue());
    QVERIFY(f.join->keywords().contains(QStringLiteral("enrich")));
    QVERIFY(f.join->keywords().contains(QStringLiteral("merges")));

    // Row-number mode disables the key options; the include options stay.
    f.option("By")->setValue(QStringLiteral("Row number"));
    const auto states = f.join->parameterStates();
    QCOMPARE(states.size(), 4);
    for (const auto &state : states)
        QVERIFY2(!state.second, qPrintable(state.first));

    std::unique_ptr<Transform> copy(f.join->clone());
    QCOMPARE(copy->parameters().size(), 7);
    QCOMPARE(copy->parameter(QStringLiteral("By"))->stringValue(), QStringLiteral("Row number"));
}

void TstTransformJoin::keyJoin_data()
{
    QTest::addColumn<QStringList>("top");    // "value:key"
    QTest::addColumn<QStringList>("bottom"); // "value:key"
    QTest::addColumn<bool>("includeTop");
    QTest::addColumn<bool>("includeBottom");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("expected"); // top value|key|bottom value
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("pairsLine");

    const QStringList top{"t1:a", "t2:b", "t3:a"};
    const QStringList bottom{"b1:a", "b2:a", "b3:c"};
    const QStringList inner{"t1|a|b1", "t1|a|b2", "t3|a|b1", "t3|a|b2"};
    QTest::newRow("left") << top << bottom << true << false << true
                          << (inner + QStringList{"t2|b|"}) << "5 rows joined"
                          << "4 rows have keys in both datasets";
    QTest::newRow("right: key goes into the top key column")
        << top << bottom << false << true << true << (inner + QStringList{"|c|b3"})
        << "5 rows joined"
        << "4 rows have keys in both datasets";
    QTest::newRow("case insensitive beyond ASCII")
        << QStringList{"t:\u00C9Ab"} << QStringList{"b:\u00E9aB"} << false << false << false
        << QStringList{"t|\u00C9Ab|b"} << "1 row joined"
        << "1 rows have keys in both datasets";
    QTest::newRow("case sensitive") << QStringList{"t:ABC"} << QStringList{"b:abc"} << false
                                    << false << true << QStringList{} << "0 rows joined"
                                    << "0 rows have keys in both datasets";
    QTest::newRow("leading space never matches")
        << QStringList{"t: a"} << QStringList{"b:a"} << false << false << true << QStringList{}
        << "0 rows joined"
        << "0 rows have keys in both datasets";
    QTest::newRow("empty keys match") << QStringList{"t:"} << QStringList{"b:"} << false << false
                                      << true << QStringList{"t||b"} << "1 row joined"
                                      << "1 rows have keys in both datasets";
    // Equal cells share one buffer, whose key is looked up once: a repeated key that the
    // bottom lacks stays unmatched, a repeated one it has matches every time.
    QTest::newRow("repeated keys, present and missing")
        << QStringList{"t1:z", "t2:a", "t3:z", "t4:a"} << QStringList{"b1:a"} << true << false
        << true << QStringList{"t2|a|b1", "t4|a|b1", "t1|z|", "t3|z|"} << "4 rows joined"
        << "2 rows have keys in both datasets";
    QTest::newRow("one pair and one left row")
        << QStringList{"t1:a", "t2:z"} << QStringList{"b1:a"} << true << false << true
        << QStringList{"t1|a|b1", "t2|z|"} << "2 rows joined"
        << "1 rows have keys in both datasets";
    QTest::newRow("right rows of a key that repeats are all kept")
        << QStringList{"t1:a"} << QStringList{"b1:c", "b2:c"} << false << true << true
        << QStringList{"|c|b1", "|c|b2"} << "2 rows joined"
        << "0 rows have keys in both datasets";
    // The keys are gathered from the smaller side; the order stays that of the top rows.
    QTest::newRow("smaller top, full: pairs in top then bottom order")
        << QStringList{"t1:a", "t2:b"} << QStringList{"b1:c", "b2:a", "b3:a", "b4:d"} << true
        << true << true << QStringList{"t1|a|b2", "t1|a|b3", "t2|b|", "|c|b1", "|d|b4"}
        << "5 rows joined"
        << "2 rows have keys in both datasets";
    QTest::newRow("smaller top, case insensitive, right rows")
        << QStringList{"t1:A"} << QStringList{"b1:a", "b2:x", "b3:A"} << false << true << false
        << QStringList{"t1|A|b1", "t1|A|b3", "|x|b2"} << "3 rows joined"
        << "2 rows have keys in both datasets";
}

void TstTransformJoin::keyJoin()
{
    QFETCH(QStringList, top);
    QFETCH(QStringList, bottom);
    QFETCH(bool, includeTop);
    QFETCH(bool, includeBottom);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, expected);
    QFETCH(QString, summary);
    QFETCH(QString, pairsLine);

    // Key columns second in both datasets, so the positions of the removed bottom key and
    // of the right rows' key are checked too. Inputs as strings, then in compact columns as a
    // reader leaves them (the result then selects their rows), in segments of two rows.
    for (const bool compact : {false, true}) {
        JoinFixture f;
        f.top.setData({"v", "k"}, pairs(top));
        f.bottom.setData({"w", "k"}, pairs(bottom));
        if (compact) {
            f.top.setData(compactDataset(*f.top.dataset(), 2));
            f.bottom.setData(compactDataset(*f.bottom.dataset(), 2));
        }
        f.create();
        f.setKeys(2, 2);
        f.option("Include_Non_Matching_1")->setValue(includeTop);
        f.option("Include_Non_Matching_2")->setValue(includeBottom);
        f.option("Case_Sensitive")->setValue(caseSensitive);

        const Dataset result = f.run();
        QCOMPARE(result.compactColumns().isEmpty(), !compact);
        QCOMPARE(result.columnCount(), 3);
        QCOMPARE(result.columnNames(), (QStringList{"v", "k", "w"}));
        QCOMPARE(rowTexts(result), expected);
        QCOMPARE(f.join->summary(), summary);
        QCOMPARE(f.join->info(), QStringList{pairsLine});
        QVERIFY(f.join->warnings().isEmpty());
    }
}

void TstTransformJoin::keyJoinColumns()
{
    // Header of the top and the bottom without the bottom key; repeated names stay.
    JoinFixture f;
    f.top.setData({"Name", "id"}, {{"x", "1"}});
    f.bottom.setData({"id", "Name"}, {{"1", "y"}});
    f.create();
    f.setKeys(2, 1);
    Dataset result = f.run();
    QCOMPARE(result.columnNames(), (QStringList{"Name", "id", "Name"}));
    QCOMPARE(rowTexts(result), QStringList{"x|1|y"});
    QCOMPARE(result.columnRef(ColumnIndex(0)), f.top.ref(0));
    QCOMPARE(result.columnRef(ColumnIndex(1)), f.top.ref(1));
    QCOMPARE(result.columnRef(ColumnIndex(2)), f.bottom.ref(1));

    // A bottom without header: its columns are named by their numbers.
    JoinFixture g;
    g.top.setData({"id", "v"}, {{"1", "x"}});
    g.bottom.setData({}, {{"1", "p", "q"}});
    g.create();
    g.setKeys(1, 1);
    result = g.run();
    QCOMPARE(result.columnNames(), (QStringList{"id", "v", "2", "3"}));
    QCOMPARE(rowTexts(result), QStringList{"1|x|p|q"});
}

void TstTransformJoin::compactKeyLayouts_data()
{
    QTest::addColumn<QStringList>("source");     // "value:key", in segments of three rows
    QTest::addColumn<QVector<int>>("selection"); // rows of source taken (-1: empty), or all
    QTest::addColumn<int>("emptyRows");          // rows of no segment after the source's
    QTest::addColumn<bool>("caseSensitive");

    // Latin-1 and UTF-16 keys of either case, repeated across segments and within one (rows
    // 4-6 share the entry of "c"), the empty key, and a key the bottom lacks.
    const QStringList source{"t1:\u00C9A", "t2:c", "t3:\u0141B", "t4:c",  "t5:C",
                             "t6:c",       "t7:",  "t8:\u00E9a", "t9:zz", "t10:\u0142b"};
    for (const bool caseSensitive : {true, false}) {
        const QByteArray cs = caseSensitive ? " (case sensitive)" : "";
        QTest::newRow("parts" + cs) << source << QVector<int>{} << 0 << caseSensitive;
        QTest::newRow("selection in reverse with empty rows" + cs)
            << source << QVector<int>{9, -1, 7, 6, 5, 4, -1, 3, 2, 1, 0} << 0 << caseSensitive;
        QTest::newRow("rows of no segment" + cs) << source << QVector<int>{} << 2 << caseSensitive;
    }
}

void TstTransformJoin::compactKeyLayouts()
{
    QFETCH(QStringList, source);
    QFETCH(QVector<int>, selection);
    QFETCH(int, emptyRows);
    QFETCH(bool, caseSensitive);

    // The keys of compact columns are read from their arenas in whatever layout a reader, a
    // selection or a filter left: the result is that of the same texts as plain cells.
    const QList<QStringList> sourceRows = pairs(source);
    QList<QStringList> plainRows;
    CompactColumns columns =
        compactDataset(makeDataset(sourceRows, {"v", "k"}), 3).compactColumns();
    if (selection.isEmpty()) {
        plainRows = sourceRows;
    } else {
        CompactColumn::Selector selector(LargeVector<int>(selection.begin(), selection.end()));
        for (std::shared_ptr<CompactColumn> &column : columns)
            column = selector.select(*column);
        for (const int r : selection)
            plainRows.append(r < 0 ? QStringList{QString(), QString()} : sourceRows.at(r));
    }
    for (std::shared_ptr<CompactColumn> &column : columns) {
        std::vector<CompactColumn::Piece> pieces;
        if (emptyRows == 0 || !column->pieces(&pieces))
            continue;
        pieces.push_back(CompactColumn::Piece{nullptr, 0, emptyRows});
        column = std::make_shared<CompactColumn>(std::move(pieces));
    }
    for (int i = 0; i < emptyRows; ++i)
        plainRows.append({QString(), QString()});
    Dataset compactTop;
    compactTop.setCompactColumns(columns, plainRows.size());
    compactTop.setHeader({"v", "k"});

    const Dataset plainBottom =
        makeDataset(pairs({"b1:\u00E9a", "b2:\u0141B", "b3:", "b4:C", "b5:c", "b6:x"}), {"w", "k"});
    const QStringList expected =
        fullJoin(makeDataset(plainRows, {"v", "k"}), plainBottom, caseSensitive);
    QCOMPARE(fullJoin(compactTop, compactDataset(plainBottom, 2), caseSensitive), expected);
}

void TstTransformJoin::rowNumberJoin_data()
{
    QTest::addColumn<bool>("includeTop");
    QTest::addColumn<bool>("includeBottom");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("info");

    const QStringList first{"t1|b1", "t2|b2", "t3|b3"};
    QTest::newRow("neither") << false << false << first
                             << QStringList{"3 rows used from 3 in top upstream dataset",
                                            "3 rows used from 5 in bottom upstream dataset"};
    QTest::newRow("top only") << true << false << first
                              << QStringList{"3 rows used from 3 in top upstream dataset",
                                             "3 rows used from 5 in bottom upstream dataset"};
    QTest::newRow("both") << true << true << (first + QStringList{"|b4", "|b5"})
                          << QStringList{"3 rows used from 3 in top upstream dataset",
                                         "5 rows used from 5 in bottom upstream dataset"};
}

void TstTransformJoin::rowNumberJoin()
{
    QFETCH(bool, includeTop);
    QFETCH(bool, includeBottom);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, info);

    JoinFixture f;
    f.top.setData({"t"}, {{"t1"}, {"t2"}, {"t3"}});
    f.bottom.setData({}, {{"b1"}, {"b2"}, {"b3"}, {"b4"}, {"b5"}});
    f.create();
    f.option("By")->setValue(QStringLiteral("Row number"));
    f.option("Include_Non_Matching_1")->setValue(includeTop);
    f.option("Include_Non_Matching_2")->setValue(includeBottom);
    const Dataset result = f.run();
    QCOMPARE(rowTexts(result), expected);
    QCOMPARE(result.columnNames(), (QStringList{"t", "1"}));
    QCOMPARE(f.join->summary(), QStringLiteral("%1 rows joined").arg(expected.size()));
    QCOMPARE(f.join->info(), info);
}

void TstTransformJoin::detailedReport()
{
    // The side with fewer rows has its keys numbered and the other's looked up: with as many
    // rows in both (the bottom numbered) and with one more bottom row (the top numbered), the
    // report is the same but for that row.
    for (const bool extraBottomRow : {false, true}) {
        JoinFixture f;
        f.top.setData({"k"}, {{"a"}, {"a"}, {" b"}, {"c"}});
        QList<QStringList> bottomRows{{"a"}, {"d"}, {"d"}, {"e "}};
        if (extraBottomRow)
            bottomRows.append({"x"});
        f.bottom.setData({"k"}, bottomRows);
        f.create();
        f.setKeys(1, 1);
        f.option("Detailed_Report")->setValue(true);
        const Dataset result = f.run();
        QCOMPARE(result.rowCount(), 2);
        QStringList bottomMisses{extraBottomRow ? "4 misses in the Bottom key column:"
                                                : "3 misses in the Bottom key column:",
                                 "'d' at row 2", "'d' at row 3", "'e ' at row 4"};
        if (extraBottomRow)
            bottomMisses.append("'x' at row 5");
        const QStringList info =
            QStringList{"2 rows have keys in both datasets",
                        "2 misses in the Top key column:", "' b' at row 3", "'c' at row 4"} +
            bottomMisses +
            QStringList{"1 unique keys appear in both datasets",
                        "2 top only",
                        extraBottomRow ? "4 bottom only" : "3 bottom only",
                        "1 values with leading or trailing whitespace in the Top key column:",
                        "' b' at row 3",
                        "(keys are whitespace and case sensitive)",
                        "1 values with leading or trailing whitespace in the Bottom key column:",
                        "'e ' at row 4",
                        "(keys are whitespace and case sensitive)"};
        QCOMPARE(f.join->info(), info);
        QCOMPARE(f.join->warnings(),
                 (QStringList{"1 duplicated key in the Top key column:", "'a' occurs 2 times",
                              "1 duplicated key in the Bottom key column:", "'d' occurs 2 times"}));
    }
}

void TstTransformJoin::missingKeyGivesTopUnchanged()
{
    JoinFixture f;
    f.top.setData({"k", "v"}, {{"a", "1"}});
    f.bottom.setData({"k"}, {{"a"}});
    f.create();
    f.setKeys(1, 1);
    f.option("Column_2")->setValue(QVariant());
    const Dataset result = f.run();
    QCOMPARE(result, *f.top.dataset());
    QCOMPARE(f.join->summary(), QStringLiteral("No changes"));
    QVERIFY(f.join->info().isEmpty());
}

void TstTransformJoin::fewerInputs()
{
    JoinFixture f;
    f.top.setData({"k"}, {{"a"}});
    f.bottom.setData({"k"}, {{"a"}});
    f.create();
    bool failed = false;
    QCOMPARE(f.join->execute({&f.top}, failed), *f.top.dataset());
    QCOMPARE(f.join->summary(), QStringLiteral("Connect a second dataset"));
    f.join->clearMessages();
    QVERIFY(f.join->execute({}, failed).hasNoColumns());
    QVERIFY(f.join->summary().isEmpty());
    QVERIFY(!failed);

    // Options bound to other items than the inputs: empty result, nothing reported.
    StubItem other;
    other.setData({"k"}, {{"a"}});
    f.join->clearMessages();
    QVERIFY(f.join->execute({&f.top, &other}, failed).hasNoColumns());
    QVERIFY(f.join->summary().isEmpty());
}

void TstTransformJoin::swapFollowsItems()
{
    JoinFixture f;
    f.top.setData({"a", "k"}, {{"1", "x"}});
    f.bottom.setData({"k"}, {{"x"}});
    f.create();
    f.setKeys(2, 1);
    QVERIFY(!f.join->inputOrderChanged(f.inputs()));

    f.bottom.setPos(0, 0); // same height: no swap
    QVERIFY(!f.join->inputOrderChanged(f.inputs()));

    f.bottom.setPos(0, -50);
    QVERIFY(f.join->inputOrderChanged({&f.bottom, &f.top}));
    QCOMPARE(f.option("Column_1")->sourceNode(), &f.bottom);
    QCOMPARE(f.option("Column_2")->sourceNode(), &f.top);
    QCOMPARE(f.option("Column_1")->columnNumber().value(), 1);
    QCOMPARE(f.option("Column_2")->columnNumber().value(), 2);
    bool failed = false;
    const Dataset result = f.join->execute({&f.bottom, &f.top}, failed);
    QCOMPARE(rowTexts(result), QStringList{"x|1"});
}

void TstTransformJoin::guessOnCreation()
{
    // 50 shared ids: a strong pair for Intersect, yet below the row-scaled bar of Join.
    QList<QStringList> rows;
    for (int i = 0; i < 50; ++i)
        rows.append({QStringLiteral("k%1").arg(i), QStringLiteral("v%1").arg(i)});
    JoinFixture f;
    f.top.setData({"ID", "v"}, rows);
    f.bottom.setData({"ID", "w"}, rows);
    f.create(true);
    QCOMPARE(f.option("Column_1")->columnNumber().value(), 0);
    QCOMPARE(f.option("Column_2")->columnNumber().value(), 0);

    // Without a guess, one-column inputs get their only column.
    JoinFixture g;
    g.top.setData({"a"}, {{"1"}});
    g.bottom.setData({"b"}, {{"2"}});
    g.create(true);
    QCOMPARE(g.option("Column_1")->columnNumber().value(), 1);
    QCOMPARE(g.option("Column_2")->columnNumber().value(), 1);
}

void TstTransformJoin::progressIsFractional()
{
    QList<QStringList> rows;
    for (int i = 0; i < 2500; ++i)
        rows.append({QString::number(i)});
    JoinFixture f;
    f.top.setData({"k"}, rows);
    f.bottom.setData({"k"}, rows);
    f.create();
    f.setKeys(1, 1);
    QSignalSpy spy(f.join.get(), &Transform::processed);
    QCOMPARE(f.run().rowCount(), 2500);
    QList<double> fractions;
    for (const QList<QVariant> &args : spy)
        fractions.append(args.at(0).toDouble());
    // Numbering the 5000 keys of both sides is the first 0.3, pairing the top rows with
    // their matches the next 0.2, gathering the result's columns (one here) the rest.
    QList<double> expected;
    for (int r : {0, 1000, 2000, 2500, 3500, 4500})
        expected << 0.0 + 0.3 * (r / 5000.0);
    for (int r : {0, 1000, 2000})
        expected << 0.3 + 0.2 * r / 2500;
    expected << 0.5;
    QCOMPARE(fractions, expected);

    spy.clear();
    f.option("By")->setValue(QStringLiteral("Row number"));
    QCOMPARE(f.run().rowCount(), 2500);
    fractions.clear();
    for (const QList<QVariant> &args : spy)
        fractions.append(args.at(0).toDouble());
    // One step per gathered column.
    QCOMPARE(fractions, (QList<double>{0.0, 0.5}));
}

void TstTransformJoin::largeResultKeepsItsOrder()
{
    // Large enough for the columns to be gathered on several threads where cores are idle.
    QList<QStringList> topRows;
    for (int i = 0; i < 70000; ++i)
        topRows.append({QString::number(i), QStringLiteral("k%1").arg(i % 997)});
    QList<QStringList> bottomRows;
    for (int k = 0; k < 997; k += 2)
        bottomRows.append({QStringLiteral("k%1").arg(k), QStringLiteral("w%1").arg(k)});
    // Plain cells, then compact columns in parts, whose keys are looked up in chunks of rows.
    for (const bool compact : {false, true}) {
        JoinFixture f;
        f.top.setData({"v", "k"}, topRows);
        f.bottom.setData({"k", "w"}, bottomRows);
        if (compact) {
            f.top.setData(compactDataset(*f.top.dataset(), 16384));
            f.bottom.setData(compactDataset(*f.bottom.dataset()));
        }
        f.create();
        f.setKeys(2, 1);
        f.option("Include_Non_Matching_1")->setValue(true);
        const Dataset result = f.run();
        QCOMPARE(result.rowCount(), 70000);
        int row = 0;
        for (int pass = 0; pass < 2; ++pass) {
            // Joined rows (even keys) first, then the left rows (odd keys), each in top order.
            for (int i = 0; i < 70000; ++i) {
                const int k = i % 997;
                if (k % 2 != pass)
                    continue;
                const QString expected =
                    QStringLiteral("%1|k%2|%3")
                        .arg(i)
                        .arg(k)
                        .arg(pass == 0 ? QStringLiteral("w%1").arg(k) : QString());
                if (result.row(RowIndex(row)).join(QLatin1Char('|')) != expected)
                    QFAIL(qPrintable(QStringLiteral("row %1 is not %2").arg(row).arg(expected)));
                ++row;
            }
        }
    }
}

void TstTransformJoin::tooManyRowsFailsCleanly()
{
    // One key on 46,341 rows of each side pairs up into more rows than a dataset holds.
    QList<QStringList> rows;
    for (int i = 0; i < 46341; ++i)
        rows.append({QStringLiteral("a")});
    JoinFixture f;
    f.top.setData({"k"}, rows);
    f.bottom.setData({"k"}, rows);
    f.create();
    f.setKeys(1, 1);
    bool failed = false;
    const Dataset result = f.join->execute(f.inputs(), failed);
    QVERIFY(failed);
    QCOMPARE(result.rowCount(), 0);
    QCOMPARE(f.join->summary(), QStringLiteral("Too many rows"));
    QCOMPARE(f.join->warnings(), QStringList{QStringLiteral("Too many rows")});
}

QTEST_GUILESS_MAIN(TstTransformJoin)
#include "tst_transformjoin.moc"
