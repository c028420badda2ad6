// Column options keep their columns when the items above give them anew: a Stack whose top
// input moved gives its columns under other references (the items below find theirs again by
// name, as after a new connection), and an input whose file lost or moved columns gives those
// that stay the references they had. A column whose place another column holds now is never
// written as that column, nor as "every column", and the save names it first.

#include "support/autorunhooks.h"
#include "support/documentfiles.h"
#include "support/followeddocument.h"
#include "support/scenefixture.h"
#include "support/storedoptionsdocument.h"
#include "support/testdatasets.h"
#include "support/testfiles.h"

#include "charts/chartnode.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "document/documentwriter.h"
#include "document/scenestaleness.h"
#include "graph/columnidentity.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "transform/parameter.h"
#include "transform/transform.h"

#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

// in.csv (K, C, D, N) under a Sort on D descending then N (item 2) and a chart of C against
// D and N (item 5), opened into `fixture` and run; then the file loses K and is read again.
bool openNarrowedChartAndSort(const QString &dir, SceneFixture &fixture)
{
    const QString path = writeFollowedDocument(
        dir, {{1, QStringLiteral("in.csv"), "K,C,D,N\nk1,c1,2,x\nk2,c2,9,y\n", 120}},
        {{2,
          QStringLiteral("Sort"),
          {{QStringLiteral("Columns"), 2, QStringLiteral("-3^4"), QString()}},
          {1},
          120}},
        {{5, QStringLiteral("1*2"),
          QStringLiteral("1*3\x1f"
                         "1*4"),
          1}});
    return openFollowedDocument(fixture, path) &&
           readFollowedFileAgain(fixture, QDir(dir).filePath(QStringLiteral("in.csv")),
                                 "C,D,N\nc1,2,x\nc2,9,y\n");
}

// The X and Y columns chart `id` has in the document the scene saves: "X | Y1,Y2".
QString followedSavedChart(GraphScene *scene, const QString &path, int id)
{
    if (!saveDocumentFile(path, scene))
        return QStringLiteral("not saved");
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return QStringLiteral("not read");
    const QDomNodeList charts = document.elementsByTagName(QStringLiteral("chart"));
    for (int i = 0; i < charts.size(); ++i) {
        const QDomElement chart = charts.at(i).toElement();
        if (chart.attribute(QStringLiteral("id")).toInt() == id)
            return chart.attribute(QStringLiteral("chart_x_column")) + QStringLiteral(" | ") +
                   chart.attribute(QStringLiteral("chart_y_columns"))
                       .replace(QChar(0x1f), QLatin1Char(','));
    }
    return QStringLiteral("no chart");
}

// The options of an item of `kind` that names its columns from the values of its input: a
// Pivot of Region by Year on Sales, a Spread of key and val by id, a Transpose.
QList<std::tuple<QString, int, QString, QString>> namedFromDataOptions(const QString &kind)
{
    if (kind == QLatin1String("Pivot"))
        return {{QStringLiteral("Rows"), 22, QStringLiteral("2"), QString()},
                {QStringLiteral("Columns"), 22, QStringLiteral("1"), QString()},
                {QStringLiteral("Sum"), 0, QStringLiteral("3"), QString()},
                {QStringLiteral("Totals"), 5, QStringLiteral("0"), QString()}};
    if (kind == QLatin1String("Spread"))
        return {{QStringLiteral("Key_Column"), 0, QStringLiteral("2"), QString()},
                {QStringLiteral("Value_Column"), 0, QStringLiteral("3"), QString()}};
    return {{QStringLiteral("Header"), 5, QStringLiteral("1"), QString()}};
}

// `text` without its first `first` and last `last` lines after the header.
QByteArray withoutRows(const QByteArray &text, int first, int last)
{
    QList<QByteArray> lines = text.trimmed().split('\n');
    const QByteArray header = lines.takeFirst();
    lines = lines.mid(first, lines.size() - first - last);
    lines.prepend(header);
    return lines.join('\n') + '\n';
}

const QByteArray StackTop = "SKU,Supplier,Cost\nA1,Acme,10\nB2,Acme,12\n";
const QByteArray StackMiddle = "SKU,Supplier,Cost\nC3,Bolt,7\n";
const QByteArray StackBottom = "SKU,Supplier,Cost\nD4,Crane,9\n";

} // namespace

class TstColumnsFollowed : public QObject
{
    Q_OBJECT

private slots:
    void stackTopInputMoved_data();
    void stackTopInputMoved();
    void inputFileColumnsMoved_data();
    void inputFileColumnsMoved();
    void termsNeverOnEveryColumn_data();
    void termsNeverOnEveryColumn();
    void uniqueNamesAreTheColumnsOwn_data();
    void uniqueNamesAreTheColumnsOwn();
    void chartColumnsFollowed_data();
    void chartColumnsFollowed();
    void chartColumnTakenUpstream();
    void undoAfterFileNarrowed_data();
    void undoAfterFileNarrowed();
    void columnsNamedFromData_data();
    void columnsNamedFromData();
    void ownColumnRenamedByItsOption();
    void ownColumnsFollowNames_data();
    void ownColumnsFollowNames();
    void batchCopyRunsAsTheDocument();
};

void TstColumnsFollowed::stackTopInputMoved_data()
{
    QTest::addColumn<bool>("autoRun");
    QTest::addColumn<bool>("saveBeforeRun");
    QTest::newRow("auto run on") << true << false;
    QTest::newRow("auto run off, run") << false << false;
    QTest::newRow("auto run off, saved before the run") << false << true;
}

void TstColumnsFollowed::stackTopInputMoved()
{
    // a.csv and s1..s3 top to bottom; a Stack of s1..s3; a Lookup (a.csv, Stack) on SKU giving
    // Cost, and a Sort on Cost below the Stack. s1 dragged below s3 makes s2 the Stack's top
    // input, whose columns the Stack's take their references from.
    QFETCH(bool, autoRun);
    QFETCH(bool, saveBeforeRun);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFollowedDocument(
        dir.path(),
        {{1, QStringLiteral("a.csv"), "SKU,Qty\nA1,3\nB2,5\nC3,1\nD4,2\n", 120},
         {2, QStringLiteral("s1.csv"), StackTop, 240},
         {3, QStringLiteral("s2.csv"), StackMiddle, 360},
         {4, QStringLiteral("s3.csv"), StackBottom, 480}},
        {{5, QStringLiteral("Stack"), {}, {2, 3, 4}, 360},
         {6,
          QStringLiteral("Lookup"),
          {{QStringLiteral("Top_Lookup_Column"), 0, QStringLiteral("1"), QString()},
           {QStringLiteral("Bottom_Lookup_Column"), 0, QStringLiteral("1"), QString()},
           {QStringLiteral("Bottom_Value_Column"), 0, QStringLiteral("3"), QString()}},
          {1, 5},
          240},
         {7,
          QStringLiteral("Sort"),
          {{QStringLiteral("Columns"), 2, QStringLiteral("-3"), QString()}},
          {5},
          480}});
    AutoRunHooks hooks(autoRun);
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openFollowedDocument(fixture, path));
    QCOMPARE(storedOptionsItem(scene, 6)->status(), int(StatusDone));
    const QString lookupBefore = followedRows(scene, 6);

    Node *s1 = storedOptionsItem(scene, 2);
    s1->setPos(s1->pos().x(), 600);
    scene->onNodesMoved({s1});
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    if (saveBeforeRun) {
        QCOMPARE(followedSavedFields(scene, saved, 6, QStringLiteral("Bottom_Lookup_Column")),
                 QStringList{"1"});
        QCOMPARE(followedSavedFields(scene, saved, 7, QStringLiteral("Columns")),
                 QStringList{"-3"});
    }
    if (!autoRun)
        fixture.runAll();

    const Node *lookup = storedOptionsItem(scene, 6);
    QCOMPARE(nodeStatusName(lookup->status()), nodeStatusName(StatusDone));
    QVERIFY2(lookup->info().contains(
                 QStringLiteral("Reconnected to column 'SKU' for 'Bottom_Lookup_Column'")),
             qPrintable(lookup->info().join('\n')));
    QCOMPARE(followedRows(scene, 6), lookupBefore);
    const Node *sort = storedOptionsItem(scene, 7);
    QCOMPARE(sort->warnings(), QStringList());
    QCOMPARE(sort->dataset()->cell(RowIndex(0), ColumnIndex(2)), QStringLiteral("12"));
    QCOMPARE(followedSavedFields(scene, saved, 6, QStringLiteral("Bottom_Lookup_Column")),
             QStringList{"1"});
    QCOMPARE(followedSavedFields(scene, saved, 6, QStringLiteral("Bottom_Value_Column")),
             QStringList{"3"});
    QCOMPARE(followedSavedFields(scene, saved, 7, QStringLiteral("Columns")), QStringList{"-3"});
    QCOMPARE(columnChoicesASaveLeavesOut(scene), QStringList());
}

void TstColumnsFollowed::inputFileColumnsMoved_data()
{
    QTest::addColumn<QByteArray>("whole");
    QTest::addColumn<QByteArray>("narrower");
    QTest::addColumn<QString>("sortRows");
    QTest::addColumn<QStringList>("savedSort");
    // The Sort's levels: D descending, then N.
    const QByteArray whole = "K,C,D,N\nk1,c1,2,x\nk2,c2,9,y\n";
    QTest::newRow("first column taken out") << whole << QByteArray("C,D,N\nc1,2,x\nc2,9,y\n")
                                            << "C,D,N\nc2,9,y\nc1,2,x" << QStringList{"-2", "3"};
    QTest::newRow("columns moved") << whole << QByteArray("N,D,K\nx,2,k1\ny,9,k2\n")
                                   << "N,D,K\ny,9,k2\nx,2,k1" << QStringList{"-2", "1"};
    QTest::newRow("same columns") << whole << QByteArray("K,C,D,N\nk1,c1,2,x\nk2,c2,9,y\n")
                                  << "K,C,D,N\nk2,c2,9,y\nk1,c1,2,x" << QStringList{"-3", "4"};
    // A renamed column keeps its reference, also beside an empty column the input ignores.
    QTest::newRow("column renamed") << whole << QByteArray("K,C,Dd,N\nk1,c1,2,x\nk2,c2,9,y\n")
                                    << "K,C,Dd,N\nk2,c2,9,y\nk1,c1,2,x" << QStringList{"-3", "4"};
    QTest::newRow("column renamed after an empty one")
        << QByteArray("K,E,C,D,N\nk1,,c1,2,x\nk2,,c2,9,y\n")
        << QByteArray("K,E,C,Dd,N\nk1,,c1,2,x\nk2,,c2,9,y\n") << "K,C,Dd,N\nk2,c2,9,y\nk1,c1,2,x"
        << QStringList{"-3", "4"};
}

void TstColumnsFollowed::inputFileColumnsMoved()
{
    // A file read again keeps the references of the columns whose names it still has: the
    // Sort's levels follow D and N wherever they stand, no level names a column that is there.
    QFETCH(QByteArray, whole);
    QFETCH(QByteArray, narrower);
    QFETCH(QString, sortRows);
    QFETCH(QStringList, savedSort);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path =
        writeFollowedDocument(dir.path(), {{1, QStringLiteral("in.csv"), whole, 120, true}},
                              {{2,
                                QStringLiteral("Sort"),
                                {{QStringLiteral("Columns"), 2, QStringLiteral("-3^4"), QString()}},
                                {1},
                                120}});
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openFollowedDocument(fixture, path));
    QVERIFY(readFollowedFileAgain(fixture, dir.filePath(QStringLiteral("in.csv")), narrower));
    const Node *sort = storedOptionsItem(scene, 2);
    QCOMPARE(sort->warnings(), QStringList());
    QCOMPARE(followedRows(scene, 2), sortRows);
    QCOMPARE(followedSavedFields(scene, dir.filePath(QStringLiteral("saved.transform")), 2,
                                 QStringLiteral("Columns")),
             savedSort);
}

void TstColumnsFollowed::termsNeverOnEveryColumn_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QString>("leftOut");
    // Columns of the input: name, city, qty, price; the Sort above adds Rank at the end.
    QTest::newRow("filter term") << "Filter"
                                 << "Columns" << 3 << "1^0^3^6^2^1^1^Ann"
                                 << QStringList{"1", "0", "1", "1", "Ann"}
                                 << "'Filter' (Id=3), option 'Filtering': 'qty'";
    QTest::newRow("if condition")
        << "If"
        << "If" << 10
        << "%2AStartIf%2A^3^6^2^%2AEndIf%2A^big^%2AStartIf%2A^1^1^Ann^%2AEndIf%2A^ann^small"
        << QStringList{"*StartIf*", "1", "1", "Ann", "*EndIf*", "ann", "small"}
        << "'If' (Id=3), option 'If': 'qty'";
}

void TstColumnsFollowed::termsNeverOnEveryColumn()
{
    // The input's file narrowed to name and city: qty's place is the Sort's Rank column now.
    // The text leaves the term (condition) on qty out instead of writing it on column 0, which
    // tests every column, and the save names it first.
    QFETCH(QString, transform);
    QFETCH(QString, option);
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QStringList, saved);
    QFETCH(QString, leftOut);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFollowedDocument(
        dir.path(),
        {{1, QStringLiteral("small.csv"),
          "name,city,qty,price\nAnn,Oslo,2,10\nBo,Rome,7,20\nCy,Oslo,4,30\n", 120}},
        {{2,
          QStringLiteral("Sort"),
          {{QStringLiteral("Columns"), 2, QStringLiteral("1"), QString()},
           {QStringLiteral("Rank_Add"), 5, QStringLiteral("1"), QString()}},
          {1},
          120},
         {3, transform, {{option, type, text, QString()}}, {2}, 120}});
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openFollowedDocument(fixture, path));
    QCOMPARE(columnChoicesASaveLeavesOut(scene), QStringList());
    QVERIFY(readFollowedFileAgain(fixture, dir.filePath(QStringLiteral("small.csv")),
                                  "name,city\nAnn,Oslo\nBo,Rome\nCy,Oslo\n"));
    QCOMPARE(columnChoicesASaveLeavesOut(scene), QStringList{leftOut});
    QCOMPARE(followedSavedFields(scene, dir.filePath(QStringLiteral("saved.transform")), 3, option),
             saved);
    // The option still holds the column: with the file back, it runs on it again.
    QVERIFY(
        readFollowedFileAgain(fixture, dir.filePath(QStringLiteral("small.csv")),
                              "name,city,qty,price\nAnn,Oslo,2,10\nBo,Rome,7,20\nCy,Oslo,4,30\n"));
    QCOMPARE(columnChoicesASaveLeavesOut(scene), QStringList());
    QCOMPARE(followedSavedFields(scene, dir.filePath(QStringLiteral("again.transform")), 3, option),
             Parameter::documentTextFields(text));
}

void TstColumnsFollowed::uniqueNamesAreTheColumnsOwn_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QStringList>("savedNames");
    QTest::addColumn<QStringList>("leftOut");
    // Written with the columns' names, K stands in a field of its own beyond the others.
    QTest::newRow("by name") << "K^C^D^N" << QStringList{"1", "1", "5", "0"}
                             << QStringList{"C", "D", "N", "K"} << QStringList();
    // Written by place and read onto as many columns, the text goes with the columns' names
    // from then on: K keeps a field of its own too, and nothing is left out.
    QTest::newRow("by place") << QString() << QStringList{"1", "1", "5", "0"}
                              << QStringList{"C", "D", "N", "K"} << QStringList();
}

void TstColumnsFollowed::uniqueNamesAreTheColumnsOwn()
{
    // A Unique over K, C, D, N whose file loses K (from the left): the names its text goes
    // with are the columns' own, and read back on the whole file the operations fall on the
    // columns they were set for.
    QFETCH(QString, names);
    QFETCH(QStringList, saved);
    QFETCH(QStringList, savedNames);
    QFETCH(QStringList, leftOut);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray whole = "K,C,D,N\n1,a,x,5\n1,b,x,6\n2,c,y,7\n";
    const QString path =
        writeFollowedDocument(dir.path(), {{1, QStringLiteral("in.csv"), whole, 120}},
                              {{2,
                                QStringLiteral("Unique"),
                                {{QStringLiteral("Column_Options"), 15, "0^1^1^5", names}},
                                {1},
                                120}});
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openFollowedDocument(fixture, path));
    const QString before = followedRows(scene, 2);
    QVERIFY(readFollowedFileAgain(fixture, dir.filePath(QStringLiteral("in.csv")),
                                  "C,D,N\na,x,5\nb,x,6\n"));
    const QString savedPath = dir.filePath(QStringLiteral("saved.transform"));
    QCOMPARE(followedSavedFields(scene, savedPath, 2, QStringLiteral("Column_Options")), saved);
    QCOMPARE(followedSavedFields(scene, savedPath, 2, QStringLiteral("Column_Options"),
                                 QStringLiteral("column_names"))
                 .join(QLatin1Char(',')),
             savedNames.join(QLatin1Char(',')));
    QCOMPARE(columnChoicesASaveLeavesOut(scene), leftOut);
    if (!leftOut.isEmpty())
        return;
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("in.csv")), whole));
    SceneFixture reopened;
    QVERIFY(loadDocumentFile(savedPath, reopened.scene()));
    reopened.runAll();
    QCOMPARE(followedRows(reopened.scene(), 2), before);
}

void TstColumnsFollowed::chartColumnsFollowed_data()
{
    QTest::addColumn<QByteArray>("narrower");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("reopened");
    QTest::addColumn<QStringList>("leftOut");
    // The chart draws C against D and N of K, C, D, N. A document names an input's columns by
    // their places in its file: a column whose place another one holds now is left out.
    QTest::newRow("first column taken out") << QByteArray("C,D,N\nc1,2,x\nc2,9,y\n") << "C / D,N"
                                            << "1*1 | 1*2,1*3"
                                            << "C / D,N" << QStringList();
    QTest::newRow("middle column taken out")
        << QByteArray("K,C,N\nk1,c1,x\nk2,c2,y\n") << "C / ?,N"
        << "1*2 | 1*3"
        << "C / N" << QStringList{"'Scatter chart' (Id=5), option 'Y axis data': 'D'"};
    // A column taken from the end keeps its place, for the file that has it again.
    QTest::newRow("last column taken out") << QByteArray("K,C,D\nk1,c1,2\nk2,c2,9\n") << "C / D,?"
                                           << "1*2 | 1*3,1*4"
                                           << "C / D,?" << QStringList();
    QTest::newRow("columns moved") << QByteArray("N,D,C,K\nx,2,c1,k1\ny,9,c2,k2\n") << "C / D,N"
                                   << "1*3 | 1*2,1*1"
                                   << "C / D,N" << QStringList();
}

void TstColumnsFollowed::chartColumnsFollowed()
{
    // A chart names its columns by their references: once its input's file lost or moved
    // columns, the references it writes to a document are those the columns have when the
    // file is read afresh.
    QFETCH(QByteArray, narrower);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    QFETCH(QString, reopened);
    QFETCH(QStringList, leftOut);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFollowedDocument(
        dir.path(), {{1, QStringLiteral("in.csv"), "K,C,D,N\nk1,c1,2,x\nk2,c2,9,y\n", 120}}, {},
        {{5, QStringLiteral("1*2"),
          QStringLiteral("1*3\x1f"
                         "1*4"),
          1}});
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openFollowedDocument(fixture, path));
    QCOMPARE(followedChartColumns(scene, 5), QStringLiteral("C / D,N"));
    QVERIFY(readFollowedFileAgain(fixture, dir.filePath(QStringLiteral("in.csv")), narrower));
    QCOMPARE(followedChartColumns(scene, 5), shown);
    QCOMPARE(columnChoicesASaveLeavesOut(scene), leftOut);
    const QString savedPath = dir.filePath(QStringLiteral("saved.transform"));
    QCOMPARE(followedSavedChart(scene, savedPath, 5), saved);

    SceneFixture reopen;
    QVERIFY(loadDocumentFile(savedPath, reopen.scene()));
    reopen.runAll();
    QCOMPARE(followedChartColumns(reopen.scene(), 5), reopened);
    // A copy in the session (an undo or redo state) holds the columns as the chart does,
    // whether its items run again or take over the results.
    for (bool takenOver : {false, true}) {
        std::unique_ptr<GraphScene> undoState(scene->clone());
        if (takenOver)
            markItemsChangedSince(undoState.get(), scene);
        else
            undoState->run(RunEverything, true);
        QCOMPARE(followedChartColumns(undoState.get(), 5), shown);
        QCOMPARE(columnChoicesASaveLeavesOut(undoState.get()), leftOut);
    }
}

void TstColumnsFollowed::chartColumnTakenUpstream()
{
    // An edit above the chart takes D (from the middle) away: the chart names its columns by
    // the input's references, which the input still gives, so a save keeps D without asking
    // and D is drawn again once the edit keeps it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFollowedDocument(
        dir.path(), {{1, QStringLiteral("in.csv"), "K,C,D,N\nk1,1,2,3\nk2,4,5,6\n", 120}},
        {{StoredOptionsNarrowingId,
          QStringLiteral("Remove"),
          {{QStringLiteral("Columns"), int(ParameterType::OptionalColumns),
            QStringLiteral("1^2^3^4"), QString()}},
          {1},
          120}},
        {{5, QStringLiteral("1*2"),
          QStringLiteral("1*3\x1f"
                         "1*4"),
          StoredOptionsNarrowingId}});
    SceneFixture fixture;
    QVERIFY(loadDocumentFile(path, fixture.scene()));
    fixture.runAll();
    QVERIFY(keepStoredOptionsColumns(fixture.scene(), QList<int>{1, 2, 4}));
    fixture.runAll();
    QCOMPARE(followedChartColumns(fixture.scene(), 5), QStringLiteral("C / ?,N"));
    QCOMPARE(columnChoicesASaveLeavesOut(fixture.scene()), QStringList());
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QCOMPARE(followedSavedChart(fixture.scene(), saved, 5), QStringLiteral("1*2 | 1*3,1*4"));

    SceneFixture reopen;
    QVERIFY(loadDocumentFile(saved, reopen.scene()));
    reopen.runAll();
    QVERIFY(keepStoredOptionsColumns(reopen.scene(), QList<int>{1, 2, 3, 4}));
    reopen.runAll();
    QCOMPARE(followedChartColumns(reopen.scene(), 5), QStringLiteral("C / D,N"));
}

void TstColumnsFollowed::undoAfterFileNarrowed_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<bool>("autoRun");
    for (const QString &edited : {QStringLiteral("chart"), QStringLiteral("sort")}) {
        for (bool autoRun : {true, false})
            QTest::newRow(qPrintable(
                QStringLiteral("%1 edited, auto run %2")
                    .arg(edited, autoRun ? QStringLiteral("on") : QStringLiteral("off"))))
                << edited << autoRun;
    }
}

void TstColumnsFollowed::undoAfterFileNarrowed()
{
    // The input's file loses its first column and is read again: the columns that stay keep
    // their references (D keeps the third, where a fresh read gives it the second). An edit
    // of the chart or of the Sort below is undone: the undo state's items run again (Auto run
    // on) or take over the results of the items the undo does not change (off), and the chart
    // and the Sort are on the columns they were on before.
    QFETCH(QString, edited);
    QFETCH(bool, autoRun);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openNarrowedChartAndSort(dir.path(), fixture));
    QCOMPARE(followedChartColumns(scene, 5), QStringLiteral("C / D,N"));
    const QString rows = followedRows(scene, 2);
    QCOMPARE(rows, QStringLiteral("C,D,N\nc2,9,y\nc1,2,x"));

    // The state before the edit, as the window keeps it.
    std::unique_ptr<GraphScene> undoState(scene->clone());
    if (edited == QLatin1String("chart")) {
        auto *chart = dynamic_cast<ChartNode *>(storedOptionsItem(scene, 5));
        QVERIFY(chart);
        ChartSettings settings = chart->settings();
        settings.yColumns = {settings.yColumns.value(1)};
        chart->setSettings(settings);
        QCOMPARE(followedChartColumns(scene, 5), QStringLiteral("C / N"));
    } else {
        Parameter *option = followedTransform(scene, 2)->parameters().value(0);
        QVERIFY(option);
        QVERIFY(option->fromString(QStringLiteral("1"), 86));
        storedOptionsItem(scene, 2)->setStatus(StatusToDo, true);
    }
    fixture.runAll();

    if (autoRun) {
        undoState->run(RunEverything, true);
    } else {
        markItemsChangedSince(undoState.get(), scene);
        undoState->run(RunChanges, true);
    }
    QCOMPARE(followedChartColumns(undoState.get(), 5), QStringLiteral("C / D,N"));
    QCOMPARE(followedRows(undoState.get(), 2), rows);
    QCOMPARE(storedOptionsItem(undoState.get(), 2)->warnings(), QStringList());
    QCOMPARE(columnChoicesASaveLeavesOut(undoState.get()), QStringList());
}

void TstColumnsFollowed::columnsNamedFromData_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("whole");
    QTest::addColumn<int>("dropFirst");
    QTest::addColumn<int>("dropLast");
    QTest::addColumn<QString>("below");
    QTest::addColumn<QString>("belowColumns");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("leftOut");
    QTest::addColumn<bool>("viaFile");
    // Pivot columns in sorted order: 2021, 2022, 2023 after Region. Sorted descending, 2021
    // and 2022 put S first, 2023 puts N first.
    const QByteArray yearsLast2021 =
        "Region,Year,Sales\nN,2022,2\nS,2022,7\nN,2023,5\nS,2023,1\nN,2021,4\nS,2021,9\n";
    const QByteArray yearsLast2022 =
        "Region,Year,Sales\nN,2021,4\nS,2021,9\nN,2023,5\nS,2023,1\nN,2022,2\nS,2022,7\n";
    // Spread columns in the order the keys come: a, b, c after id.
    const QByteArray keys = "id,key,val\n1,a,z1\n2,a,z2\n1,b,x1\n2,b,x2\n1,c,y1\n2,c,y2\n";
    // Transposed: Name, Ann, Cid, Bob; sorted descending Ann and Cid put Score first, Bob Age.
    const QByteArray people = "Name,Age,Score\nAnn,31,70\nCid,50,60\nBob,42,3\n";
    const struct {
        const char *name;
        QString kind;
        QByteArray whole;
        int dropFirst, dropLast;
        QString below, belowColumns, rows, missing;
        // The option's saved text after the cut, the column a save names as left out.
        QString saved, leftOut;
    } cases[] = {
        {"pivot, first value gone, sort on the next", "Pivot", yearsLast2021, 0, 2, "Sort", "-3",
         "Region,2022,2023\nS,7,1\nN,2,5", "", "-2", ""},
        {"pivot, middle value gone, sort on it", "Pivot", yearsLast2022, 0, 2, "Sort", "-3",
         "Region,2021,2023\nN,4,5\nS,9,1", "'2022' not found in the input", "", "2022"},
        {"pivot, middle value gone, sort on the next", "Pivot", yearsLast2022, 0, 2, "Sort", "-4",
         "Region,2021,2023\nN,4,5\nS,9,1", "", "-3", ""},
        {"pivot, last value gone, sort on it", "Pivot", yearsLast2021, 4, 0, "Sort", "-4",
         "Region,2021\nN,4\nS,9", "'2023' not found in the input", "-4", ""},
        {"pivot, first value gone, keep the next", "Pivot", yearsLast2021, 0, 2, "Remove", "1^3",
         "Region,2022\nN,2\nS,7", "", "1^2", ""},
        {"spread, first key gone, keep the next", "Spread", keys, 2, 0, "Remove", "1^3",
         "id,b\n1,x1\n2,x2", "", "1^2", ""},
        {"spread, first key gone, keep it", "Spread", keys, 2, 0, "Remove", "1^2", "id\n1\n2",
         "'a' not found in the input", "1", "a"},
        {"transpose, first name gone, sort on the next", "Transpose", people, 1, 0, "Sort", "-3",
         "Name,Cid,Bob\nScore,60,3\nAge,50,42", "", "-2", ""},
        {"transpose, first name gone, sort on the last", "Transpose", people, 1, 0, "Sort", "-4",
         "Name,Cid,Bob\nAge,50,42\nScore,60,3", "", "-3", ""},
    };
    for (const auto &c : cases) {
        for (bool viaFile : {false, true}) {
            // An edit of the Slice above, or the input's file read again with fewer rows.
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                QLatin1String(c.name),
                viaFile ? QStringLiteral("narrower file") : QStringLiteral("upstream edit"))))
                << c.kind << c.whole << c.dropFirst << c.dropLast << c.below << c.belowColumns
                << c.rows << c.missing << c.saved << c.leftOut << viaFile;
        }
    }
}

void TstColumnsFollowed::columnsNamedFromData()
{
    // Input -> Slice -> an item whose columns are named from the values of its input -> a Sort
    // on one of those columns, or a Remove Cols keeping some. A value leaves the data (the Slice
    // cuts its rows, or the file loses them): the columns after its column stay the ones the item
    // below chose, and a column truly gone is named missing, never taken to be the next one. With
    // the value back the item below gives its first rows again.
    QFETCH(QString, kind);
    QFETCH(QByteArray, whole);
    QFETCH(int, dropFirst);
    QFETCH(int, dropLast);
    QFETCH(QString, below);
    QFETCH(QString, belowColumns);
    QFETCH(QString, rows);
    QFETCH(QString, missing);
    QFETCH(QString, saved);
    QFETCH(QString, leftOut);
    QFETCH(bool, viaFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const int belowType = below == QLatin1String("Sort") ? 2 : 1;
    const QString path = writeFollowedDocument(
        dir.path(), {{1, QStringLiteral("in.csv"), whole, 120}},
        {{2,
          QStringLiteral("Slice"),
          {{QStringLiteral("From_Mode"), 6, QStringLiteral("Start plus"), QString()},
           {QStringLiteral("From_Plus"), 8, QStringLiteral("0"), QString()},
           {QStringLiteral("To_Mode"), 6, QStringLiteral("End minus"), QString()},
           {QStringLiteral("To_Minus"), 8, QStringLiteral("0"), QString()}},
          {1},
          120},
         {3, kind, namedFromDataOptions(kind), {2}, 120},
         {4, below, {{QStringLiteral("Columns"), belowType, belowColumns, QString()}}, {3}, 120}});
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openFollowedDocument(fixture, path));
    const Node *last = storedOptionsItem(scene, 4);
    QCOMPARE(nodeStatusName(last->status()), nodeStatusName(StatusDone));
    QCOMPARE(last->warnings(), QStringList());
    const QString firstRows = followedRows(scene, 4);

    const auto cut = [&](int first, int lastRows) {
        if (viaFile) {
            return readFollowedFileAgain(fixture, dir.filePath(QStringLiteral("in.csv")),
                                         withoutRows(whole, first, lastRows));
        }
        Transform *slice = followedTransform(scene, 2);
        if (!slice ||
            !slice->parameter(QStringLiteral("From_Plus"))
                 ->fromString(QString::number(first), 86) ||
            !slice->parameter(QStringLiteral("To_Minus"))
                 ->fromString(QString::number(lastRows), 86))
            return false;
        storedOptionsItem(scene, 2)->setStatus(StatusToDo, true);
        fixture.runAll();
        return true;
    };
    QVERIFY(cut(dropFirst, dropLast));
    const QString warnings = last->warnings().join(QLatin1Char('\n'));
    if (missing.isEmpty())
        QCOMPARE(warnings, QString());
    else
        QVERIFY2(warnings.contains(missing), qPrintable(warnings));
    if (!rows.isEmpty())
        QCOMPARE(followedRows(scene, 4), rows);
    else
        QCOMPARE(nodeStatusName(last->status()), nodeStatusName(StatusError));
    // Saved, the option names the column's place now; a column gone from the left or the middle
    // is left out, and the save says so.
    QCOMPARE(followedSavedFields(scene, dir.filePath(QStringLiteral("saved.transform")), 4,
                                 QStringLiteral("Columns"))
                 .join(QLatin1Char('^')),
             saved);
    const QStringList leftOutLines = columnChoicesASaveLeavesOut(scene);
    QCOMPARE(leftOutLines.size(), leftOut.isEmpty() ? 0 : 1);
    if (!leftOut.isEmpty())
        QVERIFY2(leftOutLines.first().endsWith(QStringLiteral(": '%1'").arg(leftOut)),
                 qPrintable(leftOutLines.first()));
    // A copy of the scene in the session (an undo state) run again gives the same rows.
    std::unique_ptr<GraphScene> copy(scene->clone());
    copy->run(RunEverything, true);
    QCOMPARE(nodeStatusName(storedOptionsItem(copy.get(), 4)->status()),
             nodeStatusName(last->status()));
    QCOMPARE(followedRows(copy.get(), 4), followedRows(scene, 4));

    QVERIFY(cut(0, 0));
    QCOMPARE(last->warnings(), QStringList());
    QCOMPARE(followedRows(scene, 4), firstRows);
}

void TstColumnsFollowed::ownColumnRenamedByItsOption()
{
    // A column an item makes under the name its option gives keeps its identity when the name
    // is edited: the Remove Cols below still keeps it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFollowedDocument(
        dir.path(), {{1, QStringLiteral("in.csv"), "A,B\n1,2\n3,4\n", 120}},
        {{2,
          QStringLiteral("New_Col"),
          {{QStringLiteral("New_Name"), 7, QStringLiteral("Total"), QString()},
           {QStringLiteral("New_Value"), 7, QStringLiteral("0"), QString()}},
          {1},
          120},
         {3,
          QStringLiteral("Remove"),
          {{QStringLiteral("Columns"), 1, QStringLiteral("1^3"), QString()}},
          {2},
          120}});
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openFollowedDocument(fixture, path));
    QCOMPARE(followedRows(scene, 3), QStringLiteral("A,Total\n1,0\n3,0"));
    QVERIFY(followedTransform(scene, 2)
                ->parameter(QStringLiteral("New_Name"))
                ->fromString(QStringLiteral("Sum"), 86));
    storedOptionsItem(scene, 2)->setStatus(StatusToDo, true);
    fixture.runAll();
    QCOMPARE(storedOptionsItem(scene, 2)->dataset()->columnNames(), QStringList({"A", "B", "Sum"}));
    QCOMPARE(storedOptionsItem(scene, 3)->warnings(), QStringList());
    QCOMPARE(followedRows(scene, 3), QStringLiteral("A,Sum\n1,0\n3,0"));
}

void TstColumnsFollowed::ownColumnsFollowNames_data()
{
    QTest::addColumn<QList<QStringList>>("runs");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("refs");
    // Each run the item's columns by name ("up:" a column passed on from the item above, with
    // its reference 3:place), an empty run a result without columns; the last run's references.
    using Runs = QList<QStringList>;
    QTest::newRow("a value gone from the start")
        << Runs{{"R", "2021", "2022", "2023"}, {"R", "2022", "2023"}} << true << "7:1,7:3,7:4";
    QTest::newRow("a result without columns in between")
        << Runs{{"R", "2021", "2022", "2023"}, {}, {"R", "2022", "2023"}} << true << "7:1,7:3,7:4";
    QTest::newRow("a value back gets its own")
        << Runs{{"R", "a", "b"}, {"R", "b"}, {"R", "a", "b"}} << true << "7:1,7:2,7:3";
    QTest::newRow("a new value takes a number past all")
        << Runs{{"R", "a", "b"}, {"R", "b"}, {"R", "b", "c"}} << true << "7:1,7:3,7:4";
    QTest::newRow("columns passed on keep theirs")
        << Runs{{"up:A", "R", "x"}, {"up:A", "x"}} << true << "3:1,7:2";
    QTest::newRow("without a header, by place")
        << Runs{{"a", "b", "c"}, {"b", "c"}} << false << "7:1,7:2";
    // y moved across the x's (one change) costs less than both x's out and in: the x's keep
    // theirs.
    QTest::newRow("duplicate names, a name of its own moved across them")
        << Runs{{"x", "x", "y"}, {"y", "x", "x"}} << true << "7:3,7:1,7:2";
    QTest::newRow("duplicate names in order")
        << Runs{{"x", "x", "y"}, {"x", "x", "y", "z"}} << true << "7:1,7:2,7:3,7:4";
    // A name new in the place of one gone is the same column renamed (an option's name edited).
    QTest::newRow("a name replaced in its place")
        << Runs{{"R", "a", "b"}, {"R", "c", "b"}} << true << "7:1,7:2,7:3";
}

void TstColumnsFollowed::ownColumnsFollowNames()
{
    QFETCH(QList<QStringList>, runs);
    QFETCH(bool, header);
    QFETCH(QString, refs);
    ColumnIdentity identity;
    Dataset data;
    for (const QStringList &run : runs) {
        QStringList names, cells;
        QList<ColumnRef> given;
        for (int c = 0; c < run.size(); ++c) {
            const bool passedOn = run.at(c).startsWith(QLatin1String("up:"));
            names << run.at(c).mid(passedOn ? 3 : 0);
            cells << QStringLiteral("v");
            given << (passedOn ? ColumnRef(3, uint(c + 1)) : ColumnRef());
        }
        data = run.isEmpty() ? Dataset() : makeDataset({cells}, header ? names : QStringList());
        if (!run.isEmpty())
            data.setColumnRefs(given);
        identity.stampFollowingNames(data, 7);
    }
    QStringList texts;
    for (const ColumnRef &ref : data.columnRefs())
        texts << QStringLiteral("%1:%2").arg(ref.itemId()).arg(ref.serial());
    QCOMPARE(texts.join(QLatin1Char(',')), refs);
}

void TstColumnsFollowed::batchCopyRunsAsTheDocument()
{
    // In the session the input's file lost its first column: the chart and the Sort keep C,
    // D and N under the references they had. A batch row's copy points the input at another
    // file and runs as the saved document does when opened on that file: the document keeps
    // the header its options were bound to, so the file's K added at the left is lined up
    // with it, and the chart and the Sort keep C, D and N.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openNarrowedChartAndSort(dir.path(), fixture));
    QCOMPARE(followedChartColumns(scene, 5), QStringLiteral("C / D,N"));
    const QString rowFile = dir.filePath(QStringLiteral("row.csv"));
    QVERIFY(writeFileBytes(rowFile, "K,C,D,N\nk1,c1,2,x\nk2,c2,9,y\n"));

    auto runOnRowFile = [&rowFile](GraphScene *copy) {
        auto *input = dynamic_cast<InputNode *>(storedOptionsItem(copy, 1));
        if (input)
            input->setPathAndSheet(rowFile, QString());
        copy->run(RunEverything, true);
    };
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QVERIFY(saveDocumentFile(saved, scene));
    GraphScene opened;
    QVERIFY(loadDocumentFile(saved, &opened));
    runOnRowFile(&opened);
    QCOMPARE(followedChartColumns(&opened, 5), QStringLiteral("C / D,N"));

    std::unique_ptr<GraphScene> rowCopy(scene->clone(GraphScene::DocumentCopy));
    runOnRowFile(rowCopy.get());
    QCOMPARE(followedChartColumns(rowCopy.get(), 5), followedChartColumns(&opened, 5));
    QCOMPARE(followedRows(rowCopy.get(), 2), followedRows(&opened, 2));
    // The session's scene keeps its own columns.
    QCOMPARE(followedChartColumns(scene, 5), QStringLiteral("C / D,N"));
}

QTEST_MAIN(TstColumnsFollowed)
#include "tst_columnsfollowed.moc"
