// The window-free parts of batch runs: the checks a document must pass, the files an input
// cell names and the combinations of one file per alias.

#include "document/batchrun.h"
#include "graph/graphscene.h"
#include "input/inputnode.h"
#include "support/scratchsettings.h"

#include "document/batchtestdocument.h"
#include "input/xlsxfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Tests batch runs from the check of a document through the file combinations to the run of a
// single row. Documents are written as text and loaded the usual way, so the reader takes part as
// well. The temporary folder is shared by all tests and lives as long as the class, so a file left
// by one test or row is still there for the next.
class TestBatchRun : public QObject
{
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
    void combinationsFirstAliasSlowest_data();
    void combinationsFirstAliasSlowest();
    void combinationsComeOneAtATime();
    void fileCellEntries_data();
    void fileCellEntries();
    void sheetWildcardsListTheWorkbook();
    void logLineForms();
    void rowRunPointsTheCopyAtTheRowsFiles();
    void appendTargetsAreClearedOncePerBatch();
    void optionNotSetFailsTheRun_data();
    void optionNotSetFailsTheRun();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Creates an empty file. A failed QVERIFY here leaves only this helper, but the test is still
    // marked as failed.
    void touch(const QString &name)
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    ScratchSettings m_settings;
    QTemporaryDir m_dir;
};

void TestBatchRun::checks_data()
{
    // Most rows change the passing document in one respect, so the message can be traced to that
    // change. An empty message means the document passes.
    QTest::addColumn<QList<TestItem>>("items");
    QTest::addColumn<TestLinks>("links");
    QTest::addColumn<QString>("message");
    using L = TestLinks;
    // The values follow the field order of TestItem: kind, id, alias, path, mode. An omitted mode
    // is 1, which writes a file.
    const TestItem in{TestItem::File, 1, "a", "/d/a.csv"};
    const TestItem out{TestItem::Output, 10, "o", "/d/o.csv"};

    QTest::newRow("passes") << QList<TestItem>{in, out} << L{{1, 10}} << "";
    QTest::newRow("2 input without alias")
        << QList<TestItem>{{TestItem::File, 1, "", "/d/a.csv"}, out} << L{{1, 10}}
        << "All Input items must have an alias for batch processing.";
    // The folder input is not connected to anything, yet its alias is still compared.
    QTest::newRow("3 file and folder alias")
        << QList<TestItem>{in, {TestItem::Folder, 2, "a", "/d"}, out} << L{{1, 10}}
        << "Cannot use an alias for both file inputs and folder inputs.\nCommon alias(es): a";
    // Pasted text has an alias here but names no file, so it does not count as a file input.
    QTest::newRow("4 only pasted input")
        << QList<TestItem>{{TestItem::Pasted, 1, "p", ""}, out} << L{{1, 10}}
        << "There must be at least 1 file input for batch processing.";
    QTest::newRow("5 output without alias")
        << QList<TestItem>{in, {TestItem::Output, 10, "", "/d/o.csv"}} << L{{1, 10}}
        << "All Output items must have an alias for batch processing.";
    QTest::newRow("5 two outputs one alias")
        << QList<TestItem>{in, out, {TestItem::Output, 11, "o", "/d/p.csv"}} << L{{1, 10}, {1, 11}}
        << "Cannot have more than 1 Output item with the same alias ('o').";
    QTest::newRow("5 writing chart without alias")
        << QList<TestItem>{in, out, {TestItem::Chart, 12, "", "/d/c.png"}} << L{{1, 10}, {1, 12}}
        << "All Chart items written to file must have an alias for batch processing.";
    QTest::newRow("5 chart sharing an output alias")
        << QList<TestItem>{in, out, {TestItem::Chart, 12, "o", "/d/c.png"}} << L{{1, 10}, {1, 12}}
        << "Cannot have more than 1 Chart or Output item with the same alias ('o').";
    // Mode 0 turns the output off, which leaves nothing in the document that writes a file.
    QTest::newRow("6 nothing writes")
        << QList<TestItem>{in, {TestItem::Output, 10, "o", "/d/o.csv", 0}} << L{{1, 10}}
        << "There must be at least 1 Output/Chart item that is writing to a file.";
    // An output that is turned off still may not share the alias of an input, although the run
    // would not write it. The next row asks the same of a chart.
    QTest::newRow("7 disabled output with the input's alias")
        << QList<TestItem>{in, out, {TestItem::Output, 11, "a", "/d/p.csv", 0}}
        << L{{1, 10}, {1, 11}}
        << "Input and Output items cannot have the same alias for batch processing ('a').";
    QTest::newRow("7 chart with the input's alias")
        << QList<TestItem>{in, out, {TestItem::Chart, 12, "a", "/d/c.png", 0}}
        << L{{1, 10}, {1, 12}}
        << "Input and Chart items cannot have the same alias for batch processing ('a').";
    // A file input exists and an output writes, but only the pasted input leads to that output.
    QTest::newRow("8 file input feeds nothing")
        << QList<TestItem>{in, {TestItem::Pasted, 2, "p", ""}, out} << L{{2, 10}}
        << "At least 1 file input must be connected to a Output/Chart writing to a file.";
}

void TestBatchRun::checks()
{
    QFETCH(QList<TestItem>, items);
    QFETCH(TestLinks, links);
    QFETCH(QString, message);
    const QString document = path(QStringLiteral("check.transform"));
    QVERIFY(writeTestDocument(document, items, links));
    GraphScene scene;
    QCOMPARE(loadTestDocument(document, &scene), QString());
    // Must come after loading, which gives names to the items without an alias, and before the
    // check. Otherwise the rows about a missing alias could not fail as expected.
    clearEmptyAliases(items, &scene);
    QCOMPARE(batchProcessCheck(&scene), message);
}

void TestBatchRun::combinationsFirstAliasSlowest_data()
{
    QTest::addColumn<QList<QStringList>>("lists");
    QTest::addColumn<QStringList>("combinations");
    // The last alias changes fastest, like the last digit of a number. The count is the product of
    // the list lengths, here 2 x 3 = 6.
    QTest::newRow("2 x 3") << QList<QStringList>{{"a1", "a2"}, {"b1", "b2", "b3"}}
                           << QStringList{"a1 b1", "a1 b2", "a1 b3", "a2 b1", "a2 b2", "a2 b3"};
    QTest::newRow("one alias") << QList<QStringList>{{"x", "y", "z"}} << QStringList{"x", "y", "z"};
    // One empty list makes the product 0, so the alias that does have a file yields no combination
    // either.
    QTest::newRow("an alias without texts") << QList<QStringList>{{"a1"}, {}} << QStringList();
    // A table without aliases has no combination at all, not a single empty one.
    QTest::newRow("empty table") << QList<QStringList>() << QStringList();
}

void TestBatchRun::combinationsFirstAliasSlowest()
{
    QFETCH(QList<QStringList>, lists);
    QFETCH(QStringList, combinations);
    BatchAliasTable table;
    for (int i = 0; i < lists.size(); ++i)
        table.append({QStringLiteral("alias%1").arg(i), lists.at(i)});
    BatchCombinations all(table);
    // The count is known before the first call of next() and must match the number of combinations
    // that next() then delivers.
    QCOMPARE(all.count(), qint64(combinations.size()));
    QStringList seen;
    QStringList combination;
    while (all.next(&combination))
        seen << combination.join(QLatin1Char(' '));
    QCOMPARE(seen, combinations);
    // Once the end is reached, further calls keep returning false and do not start over.
    QVERIFY(!all.next(&combination));
}

void TestBatchRun::combinationsComeOneAtATime()
{
    // Three aliases of 1,000 files each: 10^9 combinations, of which only the current one
    // exists at any time.
    BatchAliasTable table;
    for (const QString &alias : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        QStringList files;
        for (int i = 0; i < 1000; ++i)
            files << QStringLiteral("%1%2.csv").arg(alias).arg(i);
        table.append({alias, files});
    }
    BatchCombinations all(table);
    QCOMPARE(all.count(), qint64(1000000000));
    QStringList combination;
    // The combination after 1001 calls has the zero-based position 1000, which is 0 x 1,000,000 +
    // 1 x 1,000 + 0. That selects file 0 of a, file 1 of b and file 0 of c.
    for (int i = 0; i < 1001; ++i)
        QVERIFY(all.next(&combination));
    QCOMPARE(combination, (QStringList{"a0.csv", "b1.csv", "c0.csv"}));
}

void TestBatchRun::fileCellEntries_data()
{
    // Cells, entries and errors are given relative to the temporary folder; the test adds the
    // folder. A %1 in the error text stands for the full cell path.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("workbook");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("countsAsError");
    // The pattern in capitals must find the lower-case names, and the result is sorted although
    // the files are created in the order c, a, b.
    QTest::newRow("wildcard, name order, any case")
        << "files/*.CSV" << false << QStringList{"files/a.csv", "files/b.csv", "files/c.csv"} << ""
        << false;
    // A pattern without a match gives a message but does not count as an error, while the missing
    // file named in the next row does.
    QTest::newRow("wildcard matching nothing")
        << "files/*.txt" << false << QStringList() << "No files match wildcard '%1'." << false;
    QTest::newRow("missing file") << "files/none.csv" << false << QStringList()
                                  << "Input file '%1' not found." << true;
    QTest::newRow("existing file")
        << "files/b.csv" << false << QStringList{"files/b.csv"} << "" << false;
    // The workbook is an empty file here, so sheet names could not be read from it. Names without
    // a wildcard are taken as written, trimmed, and turned into one entry each.
    QTest::newRow("two sheet names, workbook not opened")
        << "files/book.xlsx[ Q1 , Q2 ]" << true
        << QStringList{"files/book.xlsx[Q1]", "files/book.xlsx[Q2]"} << "" << false;
}

void TestBatchRun::fileCellEntries()
{
    QFETCH(QString, cell);
    QFETCH(bool, workbook);
    QFETCH(QStringList, entries);
    QFETCH(QString, error);
    QFETCH(bool, countsAsError);
    // Runs for every row. An existing folder is no failure for mkpath(), and the files are simply
    // made empty again.
    QDir(m_dir.path()).mkpath(QStringLiteral("files"));
    for (const char *name : {"c.csv", "a.csv", "b.csv", "book.xlsx"})
        touch(QStringLiteral("files/%1").arg(QLatin1String(name)));
    const BatchCellFiles found = batchFileCellEntries(path(cell), workbook, 0);
    QStringList expected;
    for (const QString &entry : entries)
        expected << path(entry);
    QCOMPARE(found.entries, expected);
    // An empty pattern is handled apart, because arg() needs a place marker to fill.
    QCOMPARE(found.errorLine, error.isEmpty() ? QString() : error.arg(path(cell)));
    QCOMPARE(found.countsAsError, countsAsError);
}

void TestBatchRun::sheetWildcardsListTheWorkbook()
{
    // The smallest useful sheet: one cell with its text stored inline, so no table of shared
    // strings is needed.
    const QByteArray cell = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
    const QString book = path(QStringLiteral("book.xlsx"));
    QVERIFY(xlsxfixture::write(book, {{"Q1", xlsxfixture::worksheet("A1", cell)},
                                      {"Notes", xlsxfixture::worksheet("A1", cell)},
                                      {"q2", xlsxfixture::worksheet("A1", cell)}}));
    BatchCellFiles found = batchFileCellEntries(book + QStringLiteral("[Q*]"), true, 1);
    // Sheets are matched without regard to case and listed in workbook order; Notes, between the
    // two, is left out.
    QCOMPARE(found.entries, (QStringList{book + "[Q1]", book + "[q2]"}));
    found = batchFileCellEntries(book + QStringLiteral("[Z*]"), true, 1);
    QVERIFY(found.entries.isEmpty());
    QCOMPARE(found.errorLine, QStringLiteral("No sheets match 'Z*' in '%1'.").arg(book));
    // Unlike a file pattern that finds nothing, a sheet pattern without a match counts as an
    // error.
    QVERIFY(found.countsAsError);
}

void TestBatchRun::logLineForms()
{
    // HTML folds runs of spaces into one, so each space is written as a no-break space to keep the
    // columns of a log line. Angle brackets are escaped so that they show as text.
    QCOMPARE(batchLogHtml(QStringLiteral("a <b>  c"), false),
             QStringLiteral("a&nbsp;&lt;b&gt;&nbsp;&nbsp;c"));
    QCOMPARE(batchLogHtml(QStringLiteral("x y"), true),
             QStringLiteral("<span style=\"color: red;\">x&nbsp;y</span>"));
    // Plain text has no colour, so an error is marked with asterisks instead of the red used in
    // the HTML log.
    QCOMPARE(batchLogFileText(QStringLiteral("Stopped by user"), true),
             QStringLiteral("** Stopped by user **"));
    // Milliseconds are shown as seconds without trailing zeros.
    QCOMPARE(batchSeconds(1500), QStringLiteral("1.5"));
    QCOMPARE(batchSeconds(250), QStringLiteral("0.25"));
}

// One run: the copy reads the combination's file and writes the row's output; the scene
// it was copied from keeps its own paths.
void TestBatchRun::rowRunPointsTheCopyAtTheRowsFiles()
{
    QFile source(path(QStringLiteral("row.csv")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("h\nx\ny\n");
    source.close();
    const QString document = path(QStringLiteral("run.transform"));
    // The input path in the document does not exist, so the run can only succeed if the copy
    // really reads the file of the combination.
    QVERIFY(writeTestDocument(document,
                              {{TestItem::File, 1, "a", path(QStringLiteral("absent.csv"))},
                               {TestItem::Output, 10, "o", path(QStringLiteral("unused.csv"))}},
                              {{1, 10}}));
    GraphScene scene;
    QCOMPARE(loadTestDocument(document, &scene), QString());

    // A combination lists one file per alias in the order of the table, so its first entry belongs
    // to alias a.
    const BatchAliasTable table{{QStringLiteral("a"), {path(QStringLiteral("row.csv"))}}};
    BatchRowRun run(scene, table, {path(QStringLiteral("row.csv"))});
    // The id 10 is the one the output has in the document; targets are assigned by node id.
    run.setOutputTarget(10, path(QStringLiteral("out.csv")), QString());
    int processed = 0;
    const BatchRunOutcome outcome = run.run([&processed](Node *) { ++processed; });
    QCOMPARE(outcome.errors, 0);
    QCOMPARE(outcome.inputsDone, 1);
    QCOMPARE(outcome.outputsDone, 1);
    // The callback is called once for the input and once for the output.
    QCOMPARE(processed, 2);
    QVERIFY(QFileInfo::exists(path(QStringLiteral("out.csv"))));
    QCOMPARE(outcome.outputFiles.size(), 1);
    // There is an entry although out.csv did not exist before, so the size of this list is not a
    // count of replaced files.
    QCOMPARE(outcome.overwrites.size(), 1);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("unused.csv"))));
    // The run works on a copy: the scene still holds the path it was loaded with, so it can serve
    // for the next row.
    QCOMPARE(scene.inputNodes(false).value(0)->path(), path(QStringLiteral("absent.csv")));

    // A combination naming a file that is not there fails that input, counted as an error.
    BatchRowRun missing(scene, table, {path(QStringLiteral("gone.csv"))});
    missing.setOutputTarget(10, path(QStringLiteral("out2.csv")), QString());
    // The callback is optional; a null one is accepted.
    QVERIFY(missing.run(nullptr).errors > 0);
}

void TestBatchRun::appendTargetsAreClearedOncePerBatch()
{
    const QString target = path(QStringLiteral("appended.csv"));
    QFile existing(target);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old\n");
    existing.close();
    const QString document = path(QStringLiteral("append.transform"));
    // The write mode 2 makes this an appending output. The input file is never created, because
    // the test only clears targets and runs nothing.
    QVERIFY(writeTestDocument(document,
                              {{TestItem::File, 1, "a", path(QStringLiteral("in.csv"))},
                               {TestItem::Output, 10, "o", target, 2}},
                              {{1, 10}}));
    GraphScene scene;
    QCOMPARE(loadTestDocument(document, &scene), QString());
    // Shared by all runs of one batch. The first run deletes the target and records it here; later
    // runs find it recorded and leave alone the rows already appended.
    QSet<QString> cleared;
    // The table and the combination can stay empty, since clearing looks only at the output
    // targets.
    BatchRowRun first(scene, {}, {});
    first.setOutputTarget(10, target, QString());
    const QList<BatchLogLine> lines = first.clearAppendTargets(cleared);
    QCOMPARE(lines.size(), 1);
    QVERIFY(!lines.first().isError);
    QVERIFY(!QFileInfo::exists(target));

    // Puts the file back, as the first run would have done by writing its rows.
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    BatchRowRun second(scene, {}, {});
    second.setOutputTarget(10, target, QString());
    // No log line and an existing file together show that the second run skipped the target.
    QVERIFY(second.clearAppendTargets(cleared).isEmpty());
    QVERIFY(QFileInfo::exists(target));
}

void TestBatchRun::optionNotSetFailsTheRun_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("errors");
    // The number is the expected error count. Where it is 0, the run must also finish its
    // transform and write its result.
    QTest::newRow("sort without a key") << "sort-no-key" << 2;
    QTest::newRow("pivot with one key list") << "pivot-row-keys-only" << 0;
    // A gone sort column is left out with a warning; a gone key column of a Dedupe would keep
    // other rows than asked for.
    QTest::newRow("sort key gone") << "sort-column-99" << 0;
    QTest::newRow("dedupe key gone") << "dedupe-column-99" << 2;
}

// Nobody watches a batch run either: an option the transform cannot do without fails the run
// as it does on the command line, and one whose empty value means something does not; a
// chosen column gone from the input follows the rule it follows everywhere.
void TestBatchRun::optionNotSetFailsTheRun()
{
    QFETCH(QString, document);
    QFETCH(int, errors);
    // QUARROW_FIXTURES is a string literal set by the build, joined here with the rest of the
    // path.
    const QDir fixtures(QStringLiteral(QUARROW_FIXTURES "/document/graphs"));
    GraphScene scene;
    QCOMPARE(loadTestDocument(fixtures.filePath(document + QStringLiteral(".transform")), &scene),
             QString());
    const QString input = fixtures.filePath(QStringLiteral("sales.csv"));
    // All rows use the alias sales and the output id 3, so a document added to the table has to
    // use the same ones.
    const BatchAliasTable table{{QStringLiteral("sales"), {input}}};
    // The folder is the test class's: a result an earlier row wrote is not this row's.
    QFile::remove(path(QStringLiteral("result.csv")));
    BatchRowRun run(scene, table, {input});
    run.setOutputTarget(3, path(QStringLiteral("result.csv")), QString());
    const BatchRunOutcome outcome = run.run(nullptr);
    QCOMPARE(outcome.errors, errors);
    QCOMPARE(outcome.transformsDone, errors == 0 ? 1 : 0);
    // A failed run must leave no result file behind, not even an empty one.
    QCOMPARE(QFileInfo::exists(path(QStringLiteral("result.csv"))), errors == 0);
}

QTEST_MAIN(TestBatchRun)
#include "tst_batchrun.moc"
