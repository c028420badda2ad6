// Undo states and saves carry the columns the session binds. An input whose file moved its
// columns: an undo state made before puts its options on the columns they named, where they
// stand now, and a save of an item that has not run since writes their places now; where an
// item above is in Error the places are not known, and the save's question names the columns.
// A Unique reopened while its columns are missing acts on them again once they are back.

#include "support/documentfiles.h"
#include "support/followeddocument.h"
#include "support/scenefixture.h"
#include "support/storedoptionsdocument.h"
#include "support/testfiles.h"

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "document/documentwriter.h"
#include "document/scenestaleness.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "transform/parameter.h"
#include "transform/transform.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

// Sets option `name` of transform item `id` from a document text and marks the item to run,
// as an edit in its panel does.
bool editOption(GraphScene *scene, int id, const QString &name, const QString &text)
{
    Transform *transform = followedTransform(scene, id);
    Parameter *option = transform ? transform->parameter(name) : nullptr;
    if (!option || !option->fromString(text, 86))
        return false;
    storedOptionsItem(scene, id)->setStatus(StatusToDo, true);
    return true;
}

// Brings `state` back in place of `current` as the window's undo and redo do: the items it
// does not change take over the results, then (Auto run) the others run.
void bringBack(GraphScene *state, GraphScene *current, bool run)
{
    markItemsChangedSince(state, current);
    if (run)
        state->run(RunChanges, true);
}

} // namespace

class TstSessionColumns : public QObject
{
    Q_OBJECT

private slots:
    void undoAfterColumnsMoved_data();
    void undoAfterColumnsMoved();
    void saveBelowAnError();
    void saveBelowAnErrorNamesWhatTheFileLeavesOut_data();
    void saveBelowAnErrorNamesWhatTheFileLeavesOut();
    void saveBeforeTheRunWithAutoRunOff_data();
    void saveBeforeTheRunWithAutoRunOff();
    void saveOfAnItemThatNeverRan_data();
    void saveOfAnItemThatNeverRan();
    void uniqueReopenedNarrow_data();
    void uniqueReopenedNarrow();
};

void TstSessionColumns::undoAfterColumnsMoved_data()
{
    QTest::addColumn<bool>("autoRun");
    QTest::newRow("auto run on") << true;
    QTest::newRow("auto run off, saved before a run") << false;
}

void TstSessionColumns::undoAfterColumnsMoved()
{
    // a.csv x, y under a Sort on y. "add rank" is ticked; the file is rewritten as y, x and
    // read again: the Sort follows y. The tick undone, the Sort is still on y (its place is 1
    // now), and a redo gives the rank back on y.
    QFETCH(bool, autoRun);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFollowedDocument(
        dir.path(), {{1, QStringLiteral("a.csv"), "x,y\n1,b\n2,c\n3,a\n", 120}},
        {{2,
          QStringLiteral("Sort"),
          {{QStringLiteral("Columns"), 2, QStringLiteral("2"), QString()}},
          {1},
          120}});
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openFollowedDocument(fixture, path));
    QCOMPARE(followedRows(scene, 2), QStringLiteral("x,y\n3,a\n1,b\n2,c"));

    std::unique_ptr<GraphScene> beforeTick(scene->clone());
    QVERIFY(editOption(scene, 2, QStringLiteral("Rank_Add"), QStringLiteral("1")));
    fixture.runAll();
    QVERIFY(readFollowedFileAgain(fixture, dir.filePath(QStringLiteral("a.csv")),
                                  "y,x\nb,1\nc,2\na,3\n"));
    QCOMPARE(followedRows(scene, 2), QStringLiteral("y,x,Rank\na,3,1\nb,1,2\nc,2,3"));

    bringBack(beforeTick.get(), scene, autoRun);
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QCOMPARE(followedSavedFields(beforeTick.get(), saved, 2, QStringLiteral("Columns")),
             QStringList{"1"});
    QCOMPARE(columnChoicesASaveLeavesOut(beforeTick.get()), QStringList());
    if (!autoRun)
        beforeTick->run(RunChanges, true);
    QCOMPARE(followedRows(beforeTick.get(), 2), QStringLiteral("y,x\na,3\nb,1\nc,2"));
    QCOMPARE(storedOptionsItem(beforeTick.get(), 2)->warnings(), QStringList());

    // The redo: the scene with the tick comes back.
    bringBack(scene, beforeTick.get(), true);
    QCOMPARE(followedRows(scene, 2), QStringLiteral("y,x,Rank\na,3,1\nb,1,2\nc,2,3"));
    QCOMPARE(followedSavedFields(scene, saved, 2, QStringLiteral("Columns")), QStringList{"1"});
}

void TstSessionColumns::saveBelowAnError()
{
    // c.csv x, z under a Dedupe on x and a Sort on z descending below it. The file is
    // rewritten as z, w: the Dedupe fails (x is gone), the Sort waits. A save cannot know where z
    // will stand below the failed Sort: its question names both columns, and z is not written
    // at its old place (w's now). With x back, both items run and are saved as before.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray whole = "x,z\n2,a\n1,c\n3,b\n";
    const QString path =
        writeFollowedDocument(dir.path(), {{1, QStringLiteral("c.csv"), whole, 120}},
                              {{2,
                                QStringLiteral("Dedupe"),
                                {{QStringLiteral("Columns"), 1, QStringLiteral("1"), QString()}},
                                {1},
                                120},
                               {3,
                                QStringLiteral("Sort"),
                                {{QStringLiteral("Columns"), 2, QStringLiteral("-2"), QString()}},
                                {2},
                                240}});
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openFollowedDocument(fixture, path));
    const QString first = followedRows(scene, 3);
    QCOMPARE(first, QStringLiteral("x,z\n1,c\n3,b\n2,a"));
    const QString file = dir.filePath(QStringLiteral("c.csv"));
    QVERIFY(readFollowedFileAgain(fixture, file, "z,w\na,1\nc,2\nb,3\n"));
    QCOMPARE(nodeStatusName(storedOptionsItem(scene, 2)->status()), nodeStatusName(StatusError));
    QCOMPARE(nodeStatusName(storedOptionsItem(scene, 3)->status()), nodeStatusName(StatusToDo));

    QCOMPARE(columnChoicesASaveLeavesOut(scene),
             QStringList({"'Dedupe' (Id=2), option 'Columns': 'x'",
                          "'Sort' (Id=3), option 'Sorting': 'z'"}));
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QCOMPARE(followedSavedFields(scene, saved, 3, QStringLiteral("Columns")), QStringList{""});
    // An undo state made now holds the same.
    std::unique_ptr<GraphScene> copy(scene->clone());
    QCOMPARE(followedSavedFields(copy.get(), saved, 3, QStringLiteral("Columns")), QStringList{""});

    QVERIFY(readFollowedFileAgain(fixture, file, whole));
    QCOMPARE(followedRows(scene, 3), first);
    QCOMPARE(columnChoicesASaveLeavesOut(scene), QStringList());
    QCOMPARE(followedSavedFields(scene, saved, 2, QStringLiteral("Columns")), QStringList{"1"});
    QCOMPARE(followedSavedFields(scene, saved, 3, QStringLiteral("Columns")), QStringList{"-2"});
}

void TstSessionColumns::saveBelowAnErrorNamesWhatTheFileLeavesOut_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("names");
    // What the saved text would hold of the column at its old place.
    QTest::addColumn<QString>("oldPlaceField");
    QTest::newRow("Rename Cols, B to A")
        << "Rename_Cols"
        << "RenameColumns" << 13 << "%2ANORENAME%2A^A^%2ANORENAME%2A^%2ANORENAME%2A" << QString()
        << "A";
    QTest::newRow("Unique by place, key B")
        << "Unique"
        << "Column_Options" << 15 << "1^0^1^1" << QString() << "0";
    QTest::newRow("Unique by names, key B") << "Unique"
                                            << "Column_Options" << 15 << "1^0^1^1"
                                            << "A^B^C^Z"
                                            << "0";
}

void TstSessionColumns::saveBelowAnErrorNamesWhatTheFileLeavesOut()
{
    // A, B, C, Z under a Dedupe on Z and an option on B below it; the file read again as B, C:
    // the Dedupe fails, the item below waits. The question names B, and the file does not
    // keep B's choice at its old place (nor anywhere): what the question names left out is
    // not in the file.
    QFETCH(QString, transform);
    QFETCH(QString, option);
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, names);
    QFETCH(QString, oldPlaceField);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFollowedDocument(
        dir.path(), {{1, QStringLiteral("a.csv"), "A,B,C,Z\n1,x,p,2\n2,y,q,1\n", 120}},
        {{2,
          QStringLiteral("Dedupe"),
          {{QStringLiteral("Columns"), 1, QStringLiteral("4"), QString()}},
          {1},
          120},
         {3, transform, {{option, type, text, names}}, {2}, 240}});
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openFollowedDocument(fixture, path));
    QCOMPARE(nodeStatusName(storedOptionsItem(scene, 3)->status()), nodeStatusName(StatusDone));
    QVERIFY(
        readFollowedFileAgain(fixture, dir.filePath(QStringLiteral("a.csv")), "B,C\nx,p\ny,q\n"));
    QCOMPARE(nodeStatusName(storedOptionsItem(scene, 2)->status()), nodeStatusName(StatusError));
    const QStringList named = columnChoicesASaveLeavesOut(scene).filter(QStringLiteral("(Id=3)"));
    QCOMPARE(named.size(), 1);
    QVERIFY2(named.first().endsWith(QStringLiteral("'B'")), qPrintable(named.first()));
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    const QStringList fields = followedSavedFields(scene, saved, 3, option);
    QVERIFY2(!fields.contains(oldPlaceField), qPrintable(fields.join(QLatin1Char('^'))));
    // The session keeps B's choice: with the file whole again it acts on B.
    QVERIFY(readFollowedFileAgain(fixture, dir.filePath(QStringLiteral("a.csv")),
                                  "A,B,C,Z\n1,x,p,2\n2,y,q,1\n"));
    QCOMPARE(columnChoicesASaveLeavesOut(scene), QStringList());
    QVERIFY(followedSavedFields(scene, saved, 3, option).contains(oldPlaceField));
}

void TstSessionColumns::saveBeforeTheRunWithAutoRunOff_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("caseNamed");
    QTest::addColumn<QString>("sortSaved");
    QTest::addColumn<QString>("caseSaved");
    QTest::newRow("first column lost")
        << QByteArray("name,city,Z\nann,oslo,b\nbob,rome,a\n") << true << "3"
        << "";
    QTest::newRow("a column added at the left")
        << QByteArray("w,code,name,city,Z\n0,1,ann,oslo,b\n0,2,bob,rome,a\n") << true << "5"
        << "";
    QTest::newRow("a column added at the end")
        << QByteArray("code,name,city,Z,w\n1,ann,oslo,b,0\n2,bob,rome,a,0\n") << false << "4"
        << "2^3";
    QTest::newRow("the file as it was")
        << QByteArray("code,name,city,Z\n1,ann,oslo,b\n2,bob,rome,a\n") << false << "4"
        << "2^3";
}

void TstSessionColumns::saveBeforeTheRunWithAutoRunOff()
{
    // An input, a Sort on Z and a Case on name and city below it. With Auto run off only the
    // input reads its file again; a save before the items below run writes the Sort at Z's
    // place now, and the Case at its columns' places when they stand where they stood, else
    // names them in the question and writes none of them: never at their old places.
    QFETCH(QByteArray, file);
    QFETCH(bool, caseNamed);
    QFETCH(QString, sortSaved);
    QFETCH(QString, caseSaved);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFollowedDocument(
        dir.path(),
        {{1, QStringLiteral("a.csv"), "code,name,city,Z\n1,ann,oslo,b\n2,bob,rome,a\n", 120}},
        {{2,
          QStringLiteral("Sort"),
          {{QStringLiteral("Columns"), 2, QStringLiteral("4"), QString()}},
          {1},
          120},
         {3,
          QStringLiteral("Case"),
          {{QStringLiteral("Columns"), 1, QStringLiteral("2^3"), QString()}},
          {2},
          240}});
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openFollowedDocument(fixture, path));
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("a.csv")), file));
    Node *input = storedOptionsItem(scene, 1);
    input->setStatus(StatusToDo, true);
    input->process(false, false);
    QCOMPARE(nodeStatusName(input->status()), nodeStatusName(StatusDone));
    QCOMPARE(nodeStatusName(storedOptionsItem(scene, 3)->status()), nodeStatusName(StatusToDo));

    const QStringList named = columnChoicesASaveLeavesOut(scene);
    QCOMPARE(named.filter(QStringLiteral("(Id=2)")), QStringList());
    QCOMPARE(named.filter(QStringLiteral("(Id=3)")).size(), caseNamed ? 1 : 0);
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QCOMPARE(followedSavedFields(scene, saved, 2, QStringLiteral("Columns")).join('^'), sortSaved);
    QCOMPARE(followedSavedFields(scene, saved, 3, QStringLiteral("Columns")).join('^'), caseSaved);
    // Once the items run, the Case is on name and city where they stand.
    fixture.runAll();
    QCOMPARE(columnChoicesASaveLeavesOut(scene), QStringList());
    const int nameAt = QString::fromLatin1(file).section('\n', 0, 0).split(',').indexOf("name");
    QCOMPARE(followedSavedFields(scene, saved, 3, QStringLiteral("Columns")).join('^'),
             QStringLiteral("%1^%2").arg(nameAt + 1).arg(nameAt + 2));
}

void TstSessionColumns::saveOfAnItemThatNeverRan_data()
{
    QTest::addColumn<QByteArray>("file");
    // The Sort's saved text, and whether the save's question names its column.
    QTest::addColumn<QString>("sortSaved");
    QTest::addColumn<bool>("named");
    QTest::newRow("a column added at the left")
        << QByteArray("W,A,B,C\n0,1,x,p\n0,2,y,q\n") << "" << true;
    QTest::newRow("the first two swapped") << QByteArray("B,A,C\nx,1,p\ny,2,q\n") << "" << true;
    QTest::newRow("the first lost") << QByteArray("B,C\nx,p\ny,q\n") << "" << true;
    QTest::newRow("the file as it was") << QByteArray("A,B,C\n1,x,p\n2,y,q\n") << "2" << false;
    QTest::newRow("the last lost") << QByteArray("A,B\n1,x\n2,y\n") << "2" << false;
}

void TstSessionColumns::saveOfAnItemThatNeverRan()
{
    // A, B, C under a Dedupe on column 5, in Error since the document was opened, and a Sort on
    // B below it that never ran: its text was never read. The file's columns move: a save
    // names the Sort's column and leaves it out, never writes it at its old place (another
    // column's now) in silence. Columns that stand where they stood are saved as they were.
    QFETCH(QByteArray, file);
    QFETCH(QString, sortSaved);
    QFETCH(bool, named);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFollowedDocument(
        dir.path(), {{1, QStringLiteral("a.csv"), "A,B,C\n1,x,p\n2,y,q\n", 120}},
        {{2,
          QStringLiteral("Dedupe"),
          {{QStringLiteral("Columns"), 1, QStringLiteral("5"), QString()}},
          {1},
          120},
         {3,
          QStringLiteral("Sort"),
          {{QStringLiteral("Columns"), 2, QStringLiteral("2"), QString()}},
          {2},
          240}});
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(openFollowedDocument(fixture, path));
    QCOMPARE(nodeStatusName(storedOptionsItem(scene, 2)->status()), nodeStatusName(StatusError));
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QCOMPARE(followedSavedFields(scene, saved, 3, QStringLiteral("Columns")).join('^'),
             QStringLiteral("2"));
    QVERIFY(readFollowedFileAgain(fixture, dir.filePath(QStringLiteral("a.csv")), file));
    QCOMPARE(nodeStatusName(storedOptionsItem(scene, 2)->status()), nodeStatusName(StatusError));
    const QStringList lines = columnChoicesASaveLeavesOut(scene).filter(QStringLiteral("(Id=3)"));
    QCOMPARE(lines,
             named ? QStringList{"'Sort' (Id=3), option 'Sorting': column 2"} : QStringList());
    QCOMPARE(followedSavedFields(scene, saved, 3, QStringLiteral("Columns")).join('^'), sortSaved);
}

void TstSessionColumns::uniqueReopenedNarrow_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<QByteArray>("narrow");
    QTest::addColumn<bool>("savedNarrow");
    // K is the key, N takes the minimum; the file loses one column.
    const QString byName = QStringLiteral("K^C^D^N");
    const QByteArray left = "C,D,N\na,x,5\nb,x,6\nc,y,7\n";
    const QByteArray middle = "K,D,N\n1,x,5\n1,x,6\n2,y,7\n";
    const QByteArray end = "K,C,D\n1,a,x\n1,b,x\n2,c,y\n";
    // By name: run on the narrow file and saved there (the names go with the text), reopened
    // on it. By place: saved whole, reopened on the narrow file.
    QTest::newRow("by name, left") << byName << left << true;
    QTest::newRow("by name, middle") << byName << middle << true;
    QTest::newRow("by name, end") << byName << end << true;
    QTest::newRow("by place, left") << QString() << left << false;
    QTest::newRow("by place, middle") << QString() << middle << false;
    QTest::newRow("by place, end") << QString() << end << false;
}

void TstSessionColumns::uniqueReopenedNarrow()
{
    QFETCH(QString, names);
    QFETCH(QByteArray, narrow);
    QFETCH(bool, savedNarrow);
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
    const QString file = dir.filePath(QStringLiteral("in.csv"));
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QString first;
    {
        SceneFixture fixture;
        QVERIFY(openFollowedDocument(fixture, path));
        first = followedRows(fixture.scene(), 2);
        QCOMPARE(first, QStringLiteral("K,C,D,N\n1,a,x,5\n2,c,y,7"));
        if (savedNarrow)
            QVERIFY(readFollowedFileAgain(fixture, file, narrow));
        QVERIFY(saveDocumentFile(saved, fixture.scene()));
    }
    QVERIFY(writeFileBytes(file, narrow));
    SceneFixture reopened;
    GraphScene *scene = reopened.scene();
    QVERIFY(openFollowedDocument(reopened, saved));
    QVERIFY(readFollowedFileAgain(reopened, file, whole));
    const Node *unique = storedOptionsItem(scene, 2);
    QCOMPARE(nodeStatusName(unique->status()), nodeStatusName(StatusDone));
    QCOMPARE(unique->warnings(), QStringList());
    QCOMPARE(followedRows(scene, 2), first);
}

QTEST_MAIN(TstSessionColumns)
#include "tst_sessioncolumns.moc"
