/*
 * Tests the Split transform on three levels: its functions for reading and applying a list of
 * lengths, the transform object executed on a stub input, and the whole program started on the
 * command line. The object tests create the parameters from the input first, then set the options,
 * then execute and read the result together with its warnings, info and summary. Stopping goes
 * through the global stopRequested, which the test that sets it has to reset.
 */
#include "support/quarrowprocess.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "graph/runstate.h"
#include "transform/parameter.h"
#include "transforms/column/transformsplit.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TstTransformSplit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lengths_data();
    void lengths();
    void optionStates_data();
    void optionStates();
    void encodingWithoutHeader();
    void limitsFromDocumentAreHeld();
    void hugeMinimumReportsProgress_data();
    void hugeMinimumReportsProgress();
    void splitFromCommandLine();
};

void TstTransformSplit::initTestCase()
{
    // The summaries contain grouped numbers such as "300,000", which would look different under
    // another default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformSplit::lengths_data()
{
    QTest::addColumn<QString>("lengthsText");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("error");
    const QString none;
    // A number takes that many characters, a minus in front drops them instead, and "*" stands for
    // whatever the other lengths leave over.
    QTest::newRow("default") << "2,1,*"
                             << "ABCDE" << QStringList{"AB", "C", "DE"} << none;
    // A value that runs out early still gives one part for each length, the missing ones empty.
    QTest::newRow("default, short value") << "2,1,*"
                                          << "A" << QStringList{"A", "", ""} << none;
    // The star is sized from the lengths on both sides: 10 characters less 2 and 3 leave 5 for it.
    QTest::newRow("rest before trailing")
        << "*,2,3"
        << "ABCDEFGHIJ" << QStringList{"ABCDE", "FGH", "IJ"} << none;
    QTest::newRow("fixed") << "3,5,4"
                           << "ABCDEFGHIJKLM" << QStringList{"ABC", "DEFGH", "IJKL"} << none;
    // ABC is dropped, DEFGH kept, IJKL dropped, and the rest, MNO, kept. Dropped stretches leave
    // no empty part behind.
    QTest::newRow("skips") << "-3,5,-4,*"
                           << "ABCDEFGHIJKLMNO" << QStringList{"DEFGH", "MNO"} << none;
    QTest::newRow("last three") << "-*,3"
                                << "ABCDEF" << QStringList{"DEF"} << none;
    // The star drops 6 - 2 - 2 = 2 characters, C and D.
    QTest::newRow("first and last two") << "2,-*,2"
                                        << "ABCDEF" << QStringList{"AB", "EF"} << none;
    // Bad tokens are reported together in one message and left out; the good ones still split the
    // value.
    QTest::newRow("bad tokens")
        << "3,0,x"
        << "ABCDE" << QStringList{"ABC"}
        << "Badly formed 'Lengths' string: unexpected token '0', unexpected token 'x'";
    // The first star keeps its meaning and the second is ignored.
    QTest::newRow("two stars") << "*,-*"
                               << "ABC" << QStringList{"ABC"}
                               << "Badly formed 'Lengths' string: Only 1 '*' or '-*' allowed";
    QTest::newRow("token kept untrimmed")
        << "2, y"
        << "ABC" << QStringList{"AB"} << "Badly formed 'Lengths' string: unexpected token ' y'";
    QTest::newRow("empty middle") << "1,,1"
                                  << "ABC" << QStringList{"A", "B"}
                                  << "Badly formed 'Lengths' string: unexpected token ''";
    // The length fits an int, yet it has to be cut to the two characters there are; nothing is
    // left for the star, which still gives its empty part.
    QTest::newRow("huge length") << "2000000000,*"
                                 << "AB" << QStringList{"AB", ""} << none;
}

void TstTransformSplit::lengths()
{
    QFETCH(QString, lengthsText);
    QFETCH(QString, value);
    QFETCH(QStringList, parts);
    QFETCH(QString, error);
    // Starts with a text that no row expects, so a parse that leaves the message untouched fails.
    // A good list must empty it.
    QString message = QStringLiteral("unset");
    const SplitLengths lengths = TransformSplit::parseLengths(lengthsText, &message);
    QCOMPARE(message, error);
    QCOMPARE(TransformSplit::splitByLengths(value, lengths), parts);
}

void TstTransformSplit::optionStates_data()
{
    QTest::addColumn<QString>("into");
    QTest::addColumn<QString>("type");
    // Enabled states of Delimiter_Type, Delimiter, Lengths, Keep_Empty, Order, Min, Max.
    QTest::addColumn<QString>("states");
    QTest::newRow("columns, text") << "Columns"
                                   << "Text delimiter"
                                   << "1101111";
    QTest::newRow("rows, lengths") << "Rows"
                                   << "Lengths"
                                   << "1010100";
    QTest::newRow("counts, regex") << "Count vectors"
                                   << "Regex delimiter"
                                   << "1101011";
    // One hot encoding switches off the delimiter and lengths options themselves, but Keep_Empty
    // and the two limits still follow the delimiter type chosen before, as the next row shows:
    // with Lengths they go off too.
    QTest::newRow("one hot, text") << "One hot encoding"
                                   << "Text delimiter"
                                   << "0001011";
    QTest::newRow("one hot, lengths") << "One hot encoding"
                                      << "Lengths"
                                      << "0000000";
}

void TstTransformSplit::optionStates()
{
    QFETCH(QString, into);
    QFETCH(QString, type);
    QFETCH(QString, states);
    StubItem node(makeDataset({{"a;b"}}, {"Tags"}));
    TransformSplit split;
    split.createParameters({&node}, false);
    // The seven options listed below plus Columns and Into, which have no entry among the states.
    QCOMPARE(split.parameters().size(), 9);
    // The only column is chosen from the start.
    QCOMPARE(split.parameter("Columns")->columnNumber().value(), 1);
    split.parameter("Into")->setValue(into);
    split.parameter("Delimiter_Type")->setValue(type);
    QString actual;
    QStringList names;
    // The states depend on both choices, so they are read after both are set. Position n of the
    // text belongs to the nth name.
    for (const auto &state : split.parameterStates()) {
        names << state.first;
        actual += state.second ? QLatin1Char('1') : QLatin1Char('0');
    }
    QCOMPARE(names, (QStringList{"Delimiter_Type", "Delimiter", "Lengths", "Keep_Empty", "Order",
                                 "Min_New_Cols", "Max_New_Cols"}));
    QCOMPARE(actual, states);
}

void TstTransformSplit::encodingWithoutHeader()
{
    // The existing columns are named by their numbers, the new ones by their values; 150
    // distinct values keep the first 100 in sorted order.
    QList<QStringList> rows;
    // Three digits with zeros in front make the sorted order of the texts v000, v001 and so on up
    // to v149, so the first 100 end at v099.
    for (int r = 0; r < 150; ++r)
        rows << QStringList{"x", QStringLiteral("v%1").arg(r, 3, 10, QLatin1Char('0'))};
    StubItem node(makeDataset(rows));
    TransformSplit split;
    split.createParameters({&node}, false);
    // ref() counts from 0, so this is the second column, the one the messages call '2'.
    split.parameter("Columns")->setValue(node.ref(1).toVariant());
    split.parameter("Into")->setValue(QStringLiteral("One hot encoding"));
    // Starts as true, so the check below passes only if execute() clears it.
    bool failed = true;
    const Dataset result = split.execute({&node}, failed);
    QVERIFY(!failed);
    // The 2 existing columns and the 100 that are kept.
    QCOMPARE(result.columnCount(), 102);
    QCOMPARE(result.columnNames().mid(0, 3), (QStringList{"1", "2", "v000"}));
    QCOMPARE(result.columnNames().last(), QStringLiteral("v099"));
    // Row 0 holds v000, so it has 1 in the first new column and 0 in the next.
    QCOMPARE(result.row(RowIndex(0)).mid(2, 2), (QStringList{"1", "0"}));
    QCOMPARE(split.warnings(), QStringList{"150 value(s) found, so 50 value(s) omitted to keep "
                                           "to maximum of 100 added column(s)"});
    QCOMPARE(split.info(), QStringList{"150 distinct value(s) found in column '2'"});
    QCOMPARE(split.summary(), QStringLiteral("100 cols added"));
}

void TstTransformSplit::limitsFromDocumentAreHeld()
{
    // Negative limits a document may carry act as 0: every value is cut to no parts, where
    // a negative maximum would cut before the first part.
    StubItem node(makeDataset({{"a;b"}, {"c"}}, {"Tags"}));
    TransformSplit split;
    split.createParameters({&node}, false);
    split.parameter("Delimiter")->setValue(QStringLiteral(";"));
    split.parameter("Min_New_Cols")->setValue(-5);
    split.parameter("Max_New_Cols")->setValue(-1);
    bool failed = true;
    const Dataset result = split.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(rowTexts(result), (QStringList{"a;b", "c"}));
    // Both rows count as cut, "c" as well: its single value is already more than 0.
    QCOMPARE(split.warnings(),
             QStringList{"2 rows split into more than 'Max. values'=0 value(s), so truncated "
                         "to 0 value(s)"});
    QCOMPARE(split.summary(), QStringLiteral("No changes"));
}

void TstTransformSplit::hugeMinimumReportsProgress_data()
{
    QTest::addColumn<QString>("into");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("summary");
    // The one existing column stays, so 300,000 new ones make 300,001. In the next row the
    // existing row is itself the first of the 300,000, so only 299,999 are added.
    QTest::newRow("columns") << "Columns" << 300001 << 1 << "300,000 cols added";
    QTest::newRow("rows") << "Rows" << 1 << 300000 << "299,999 rows added";
}

void TstTransformSplit::hugeMinimumReportsProgress()
{
    // A minimum in the hundreds of thousands grows the result for long within one row:
    // progress is reported meanwhile, so Stop and the memory check can act.
    QFETCH(QString, into);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QString, summary);
    StubItem node(makeDataset({{"a"}}, {"Tags"}));
    TransformSplit split;
    split.createParameters({&node}, false);
    split.parameter("Into")->setValue(into);
    split.parameter("Delimiter")->setValue(QStringLiteral(";"));
    // The value "a" gives a single part, so nearly the whole result is filling up to the minimum.
    // The maximum is raised with it so that it does not cut the filling off.
    split.parameter("Min_New_Cols")->setValue(300000);
    split.parameter("Max_New_Cols")->setValue(300000);
    QSignalSpy spy(&split, &Transform::processed);
    bool failed = true;
    const Dataset result = split.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(result.columnCount(), columns);
    QCOMPARE(result.rowCount(), rows);
    // Only a lower bound, as the exact number of reports is not part of what is tested.
    QVERIFY(spy.count() >= 3);
    QCOMPARE(split.summary(), summary);

    // Stop (or the memory limit) during the growth ends the item without a partial result.
    split.clearMessages();
    // The first progress report of the second run sets the flag, so the stop comes while the
    // result is growing and not before the start.
    QObject::connect(&split, &Transform::processed, [](double) { stopRequested = true; });
    const Dataset stopped = split.execute({&node}, failed);
    // Reset before the checks: a failing QVERIFY leaves the function at once, and the flag would
    // stay set for the tests that follow.
    stopRequested = false;
    // The first run left this false, so true here comes from the stopped run.
    QVERIFY(failed);
    QCOMPARE(stopped.columnCount(), 0);
    QCOMPARE(split.warnings(), QStringList{"Stopped before the result was complete"});
}

void TstTransformSplit::splitFromCommandLine()
{
    // tags -> Split at ";" into columns -> columns.csv; into rows -> rows.csv.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fixtures = QStringLiteral(QUARROW_FIXTURES "/document/reshape/");
    QuarrowRunOptions options;
    // Working directory, home and settings all lie in the temporary directory, so the run does not
    // depend on the user's own settings.
    options.workingDirectory = dir.path();
    options.home = dir.path();
    options.configHome = dir.filePath(QStringLiteral("cfg"));
    // Each -file gives a name and the path to use for it: tags is the input, columns and rows are
    // the two outputs.
    const QuarrowRunResult run = runQuarrow(
        {QStringLiteral("-cli"), fixtures + QStringLiteral("split.transform"),
         QStringLiteral("-file"), QStringLiteral("tags=") + fixtures + QStringLiteral("tags.csv"),
         QStringLiteral("-file"), QStringLiteral("columns=") + dir.filePath("columns.csv"),
         QStringLiteral("-file"), QStringLiteral("rows=") + dir.filePath("rows.csv")},
        options);
    QCOMPARE(run.exitCode, 0);
    // Reads an output back as lines without the empty one after the final newline. A file that
    // cannot be opened gives the line "unreadable", which then shows up in the failed comparison.
    const auto lines = [&dir](const char *name) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QStringList{QStringLiteral("unreadable")};
        QString text = QString::fromUtf8(file.readAll());
        // A byte order mark left in front would become part of the first header name, "id".
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    // Into columns, the tags column stays and the row with one tag gets an empty tags2, hence the
    // comma at the end. Into rows, the single tags replace the text in the tags column itself.
    QCOMPARE(lines("columns.csv"),
             (QStringList{"id,tags,tags1,tags2", "1,red;blue,red,blue", "2,green,green,"}));
    QCOMPARE(lines("rows.csv"), (QStringList{"id,tags", "1,red", "1,blue", "2,green"}));
}

QTEST_MAIN(TstTransformSplit)
#include "tst_transformsplit.moc"
