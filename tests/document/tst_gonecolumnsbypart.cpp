// Transforms that say themselves what a chosen column gone from their input does (a rename of
// it has no effect, a gone key column groups all rows as one, a gone column of a list is not
// counted) do just that once the column is gone: in the window, whether the input lost the
// column after a run or the document is opened on an input without it, and without a window
// (in the scene and by "-cli"), the item ends up to date with a warning naming the column,
// never in Error.

#include "support/documentfiles.h"
#include "support/goldenfolders.h"
#include "support/quarrowprocess.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/storedoptionsdocument.h"
#include "support/testfiles.h"

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "transform/transform.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Named apart: the test classes of the folder are built together.
namespace GoneColumnsByPart
{

// The input of every case: its last column, "g", is the column taken away (a document opened
// on an input without it names it by a number the input lacks).
const QByteArray FullInput = "x,y,z,g\na,1,p,1\n,1,q,2\nb,2,,1\n";
const QByteArray NarrowedInput = "x,y,z\na,1,p\n,1,q\nb,2,\n";
const QString GoneLine = QStringLiteral("not found in the input");

// How the input comes to lack the column.
enum class GoneRoad { InputRewrittenAfterRun, OpenedOnNarrowedInput, NoWindow };

QString roadName(GoneRoad road)
{
    switch (road) {
    case GoneRoad::InputRewrittenAfterRun:
        return QStringLiteral("input rewritten after a run");
    case GoneRoad::OpenedOnNarrowedInput:
        return QStringLiteral("opened on the narrowed input");
    case GoneRoad::NoWindow:
        return QStringLiteral("run without a window");
    }
    return QString();
}

// The document of one case written into `dir` (input1.csv holding `input`); its path.
QString writeCaseDocument(const QString &transform, const GoldenOptions &options,
                          const QByteArray &input, const QString &dir)
{
    const QString path = QDir(dir).filePath(QStringLiteral("full.csv"));
    if (!writeFileBytes(path, input))
        return QString();
    StoredOptionsCase c;
    c.transform = transform;
    c.inputs = QStringList{path};
    c.options = options;
    QString document, error;
    if (!writeStoredOptionsDocument(c, StoredOptionsShape::Plain, dir, QStringLiteral("gone"),
                                    &document, &error))
        return QString();
    return document;
}

// A warning names the gone column: by its name in the session, by its number in a document
// opened on an input without it.
bool namesGoneColumn(const QStringList &warnings)
{
    return std::any_of(warnings.cbegin(), warnings.cend(), [](const QString &line) {
        return (line.contains(QStringLiteral("'g'")) || line.contains(QStringLiteral("4"))) &&
               line.contains(GoneLine);
    });
}

} // namespace GoneColumnsByPart

using namespace GoneColumnsByPart;

Q_DECLARE_METATYPE(GoneColumnsByPart::GoneRoad)
Q_DECLARE_METATYPE(GoldenOptions)

class TstGoneColumnsByPart : public QObject
{
    Q_OBJECT

private slots:
    void goneColumnDoesWhatTheTransformSays_data();
    void goneColumnDoesWhatTheTransformSays();
    void commandLineRunEndsUpToDate_data();
    void commandLineRunEndsUpToDate();

private:
    void addCases(bool everyRoad);
    ScratchSettings m_settings;
};

void TstGoneColumnsByPart::addCases(bool everyRoad)
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<GoldenOptions>("options");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<GoneRoad>("road");
    struct Case {
        QString name;
        QString transform;
        GoldenOptions options;
        QString expected;
        // Checked where given.
        QString summary;
    };
    const QList<Case> cases{
        {"rename of a gone column has no effect",
         "Rename_Cols",
         {{"RenameColumns", "*NORENAME*^*NORENAME*^*NORENAME*^G"}},
         "x,y,z\na,1,p\n,1,q\nb,2,"},
        {"reorder keeps the order of the list for the others",
         "Reorder",
         {{"Columns", "4^3^1"}},
         "z,x,y\np,a,1\nq,,1\n,b,2"},
        {"remove does not count a gone kept column",
         "Remove",
         {{"Columns", "3^4"}},
         "z\np\nq\n\"\""},
        {"copy copies only the columns still present",
         "Copy",
         {{"Columns", "3^4"}},
         "x,y,z,z\na,1,p,p\n,1,q,q\nb,2,,"},
        {"gather leaves a gone column out",
         "Gather",
         {{"Columns", "3^4"}},
         "x,y,3,4\na,1,z,p\n,1,z,q\nb,2,z,"},
        {"spread with a gone key column copies its input",
         "Spread",
         {{"Key_Column", "4"}, {"Value_Column", "3"}},
         "x,y,z\na,1,p\n,1,q\nb,2,"},
        {"pseudonym of a gone column leaves its new column empty",
         "Pseudonym",
         {{"Column", "4"}},
         "x,y,z,Pseudonym\na,1,p,\n,1,q,\nb,2,,"},
        {"case converts the other chosen columns",
         "Case",
         {{"Columns", "1^4"}, {"Case", "Upper case"}},
         "x,y,z\nA,1,p\n,1,q\nB,2,"},
        {"fill with a gone key column fills over all rows",
         "Fill",
         {{"Columns", "1"}, {"For", "Rows with same key value"}, {"Key_Column", "4"}},
         "x,y,z\na,1,p\na,1,q\nb,2,"},
        {"unfill with a gone key column unfills over all rows",
         "Unfill",
         {{"Columns", "2"}, {"For", "Rows with same key value"}, {"Key_Column", "4"}},
         "x,y,z\na,1,p\n,,q\nb,2,"},
        {"count of a gone column counts nothing",
         "Count",
         {{"Column", "4"}},
         "<None selected>,Count"},
        {"verify passes over the rules of a gone column",
         "Verify",
         {{"Rules", "0^4^0^1^4^7^^2^0"}},
         "x,y,z\na,1,p\n,1,q\nb,2,"},
        // A column number 0 is any column for Filter, If and Slice: a gone column must stay a
        // column of its own, which no cell satisfies (any column would pass rows 1 and 2).
        {"calculate with a value of a gone column fails every row",
         "Calculate",
         {{"Operation", "* Multiply"}, {"Column1", "4"}, {"Column2", "2"}},
         "x,y,z,4\na,1,p,\n,1,q,\nb,2,,",
         "0 calculations succeeded, 3 failed"},
        {"if condition on a gone column never holds",
         "If",
         {{"If", "*StartIf*^4^0^1^*EndIf*^yes^no"}},
         "x,y,z,If\na,1,p,no\n,1,q,no\nb,2,,no",
         "0 match(es) IF/ELSE IF, 3 match(es) ELSE"},
        {"filter keeping any with a term on a gone column passes no row",
         "Filter",
         {{"Columns", "1^1^4^0^1"}},
         "x,y,z",
         "3 rows removed"},
        {"filter removing any with a term on a gone column passes every row",
         "Filter",
         {{"Columns", "0^1^4^0^1"}},
         "x,y,z\na,1,p\n,1,q\nb,2,",
         "No changes"},
        {"slice from a gone column finds no slice",
         "Slice",
         {{"From_Column", "4"}, {"From_Value", "1"}, {"To_Mode", "End"}},
         "x,y,z",
         "3 rows removed"},
        {"concat joins the columns still present",
         "Concat",
         {{"Columns", "1^4"}, {"Delimiter", "-"}},
         "x,y,z,x\na,1,p,a\n,1,q,\nb,2,,b",
         "Concatenated 1 col"},
        {"dedupe ignores a gone column of the key",
         "Dedupe",
         {{"Columns", "2^4"}},
         "x,y,z\na,1,p\nb,2,"},
        {"list of a gone column copies its input",
         "List",
         {{"Column", "4"}, {"Delimiter", " "}},
         "x,y,z\na,1,p\n,1,q\nb,2,",
         "No changes"},
        {"num format formats the columns still present",
         "Num_Format",
         {{"Columns", "2^4"}, {"Format", "f"}, {"Precision", "1"}, {"Output_Locale", "en-US"}},
         "x,y,z\na,1.0,p\n,1.0,q\nb,2.0,"},
        {"replace replaces in the columns still present",
         "Replace_Multi",
         {{"Columns", "1^4"}, {"Replace", "0^a^A"}},
         "x,y,z\nA,1,p\n,1,q\nb,2,"},
        {"stats ignores a gone column",
         "Stats",
         {{"Columns", "2^4"}, {"Calculation", "Average"}},
         "x,y,z\na,1,p\n,1,q\nb,2,\nAverage,1.33333333333333,"},
        {"hash hashes the columns still present",
         "Hash",
         {{"Columns", "3^4"}, {"Hashing", "SHA-256"}},
         "x,y,z\na,1,148de9c5a7a44d19e56cd9ae1a554bf67847afb0c58f6e12fa29ac7ddfca9940\n"
         ",1,8e35c2cd3bf6641bdb0e2050b76932cbb2e6034a0ddacc1d9bea82a6ba57f7cf\n"
         "b,2,e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"impute imputes the columns still present",
         "Impute",
         {{"Columns", "1^4"}, {"Using", "Mode"}},
         "x,y,z\na,1,p\na,1,q\nb,2,"},
        {"outliers of a gone column changes nothing",
         "Outliers",
         {{"Column", "4"}},
         "x,y,z\na,1,p\n,1,q\nb,2,",
         "No changes"},
        {"units converts the columns still present",
         "Units",
         {{"Columns", "2^4"},
          {"Dimension", "Temperature"},
          {"UnitsFrom7", "Fahrenheit"},
          {"UnitsTo7", "Kelvin"}},
         "x,y,z\na,255.927777777778,p\n,255.927777777778,q\nb,256.483333333333,"},
    };
    for (const Case &c : cases) {
        for (GoneRoad road : {GoneRoad::InputRewrittenAfterRun, GoneRoad::OpenedOnNarrowedInput,
                              GoneRoad::NoWindow}) {
            if (!everyRoad && road != GoneRoad::NoWindow)
                continue;
            QTest::newRow(
                qPrintable(QStringLiteral("%1: %2, %3").arg(c.transform, c.name, roadName(road))))
                << c.transform << c.options << c.expected << c.summary << road;
        }
    }
}

void TstGoneColumnsByPart::goneColumnDoesWhatTheTransformSays_data()
{
    addCases(true);
}

void TstGoneColumnsByPart::goneColumnDoesWhatTheTransformSays()
{
    QFETCH(QString, transform);
    QFETCH(GoldenOptions, options);
    QFETCH(QString, expected);
    QFETCH(QString, summary);
    QFETCH(GoneRoad, road);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString document = writeCaseDocument(transform, options, FullInput, dir.path());
    QVERIFY(!document.isEmpty());
    const QString input = dir.filePath(QStringLiteral("input1.csv"));
    SceneFixture fixture;
    if (road == GoneRoad::InputRewrittenAfterRun) {
        QVERIFY(loadDocumentFile(document, fixture.scene()));
        fixture.runAll();
        const StoredOptionsRun full = storedOptionsTransformRun(fixture.scene());
        QCOMPARE(nodeStatusName(full.status), nodeStatusName(StatusDone));
        QVERIFY(writeFileBytes(input, NarrowedInput));
        storedOptionsItem(fixture.scene(), 1)->setStatus(StatusToDo, true);
    } else {
        QVERIFY(writeFileBytes(input, NarrowedInput));
        // Without a window, an option that cannot be honoured as written fails the item.
        fixture.scene()->setOptionProblemsFail(road == GoneRoad::NoWindow);
        QVERIFY(loadDocumentFile(document, fixture.scene()));
    }
    fixture.runAll();
    const StoredOptionsRun narrowed = storedOptionsTransformRun(fixture.scene());
    const Node *item = storedOptionsItem(fixture.scene(), StoredOptionsTransformId);
    QVERIFY2(namesGoneColumn(item->warnings()), qPrintable(item->warnings().join('\n')));
    QVERIFY2(narrowed.status == StatusDone, qPrintable(item->warnings().join(QLatin1Char('\n'))));
    QCOMPARE(narrowed.rows, expected);
    if (!summary.isEmpty())
        QCOMPARE(storedOptionsTransform(fixture.scene())->summary(), summary);
    QCOMPARE(nodeStatusName(storedOptionsItem(fixture.scene(), StoredOptionsOutputId)->status()),
             nodeStatusName(StatusDone));
}

void TstGoneColumnsByPart::commandLineRunEndsUpToDate_data()
{
    addCases(false);
}

void TstGoneColumnsByPart::commandLineRunEndsUpToDate()
{
    // The document opened on the narrowed input by "-cli": every item ends up to date (exit
    // code 0) and the output holds what the transform made.
    QFETCH(QString, transform);
    QFETCH(GoldenOptions, options);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString document = writeCaseDocument(transform, options, FullInput, dir.path());
    QVERIFY(!document.isEmpty());
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("input1.csv")), NarrowedInput));
    QuarrowRunOptions run;
    run.workingDirectory = dir.path();
    run.home = dir.path();
    run.configHome = dir.filePath(QStringLiteral("config"));
    const QuarrowRunResult result = runQuarrow({QStringLiteral("-cli"), document}, run);
    QVERIFY2(result.exitCode == 0, qPrintable(result.lines().join('\n')));
    Dataset written;
    QString error;
    QVERIFY2(readGoldenCsv(dir.filePath(QStringLiteral("result.csv")), &written, &error),
             qPrintable(error));
    QCOMPARE(goldenCsvText(written), expected);
}

QTEST_MAIN(TstGoneColumnsByPart)
#include "tst_gonecolumnsbypart.moc"
