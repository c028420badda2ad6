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
    QTest::addColumn<GoneRoad>("road");
    struct Case {
        QString name;
        QString transform;
        GoldenOptions options;
        QString expected;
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
    };
    for (const Case &c : cases) {
        for (GoneRoad road : {GoneRoad::InputRewrittenAfterRun, GoneRoad::OpenedOnNarrowedInput,
                              GoneRoad::NoWindow}) {
            if (!everyRoad && road != GoneRoad::NoWindow)
                continue;
            QTest::newRow(
                qPrintable(QStringLiteral("%1: %2, %3").arg(c.transform, c.name, roadName(road))))
                << c.transform << c.options << c.expected << road;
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
    QCOMPARE(nodeStatusName(narrowed.status), nodeStatusName(StatusDone));
    QCOMPARE(narrowed.rows, expected);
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
