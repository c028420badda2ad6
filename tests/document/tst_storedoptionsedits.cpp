// A document's stored options through the session's edits, for every transform kind: an undo
// state of the scene saves the options as the scene did, and a run on another input (columns
// renamed or reordered) never rewrites them. An edit upstream that takes columns away:
// tst_storedoptionsnarrowed.

#include "support/documentfiles.h"
#include "support/quarrowprocess.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/storedoptionsdocument.h"
#include "support/testfiles.h"

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/textutils.h"
#include "document/documentwriter.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/transformnode.h"
#include "transform/optioncheck.h"
#include "transform/parameter.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/sourceitem.h"
#include "transform/transform.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace
{

// The CSV file at `path` rewritten with its columns renamed (each name with "Zq" added) or in
// reverse order. False (error set) when it cannot be read or written.
bool rewriteInput(const QString &path, bool reorder, QString *error)
{
    Dataset data;
    if (!readGoldenCsv(path, &data, error))
        return false;
    QList<int> order;
    for (int c = 0; c < data.columnCount(); ++c)
        order.prepend(c);
    if (!reorder)
        std::reverse(order.begin(), order.end());
    QStringList lines;
    QStringList header;
    for (int c : order)
        header << csvFieldText(reorder ? data.headerNames().value(c)
                                       : data.headerNames().value(c) + QStringLiteral("Zq"));
    lines << header.join(QLatin1Char(','));
    for (int r = 0; r < data.rowCount(); ++r) {
        QStringList row;
        for (int c : order)
            row << csvFieldText(data.cell(RowIndex(r), ColumnIndex(c)));
        lines << row.join(QLatin1Char(','));
    }
    if (!writeFileBytes(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8())) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

} // namespace

class TstStoredOptionsEdits : public QObject
{
    Q_OBJECT

private slots:
    void undoStateSavesAsTheScene_data();
    void undoStateSavesAsTheScene();
    void otherInputNeverRewrites_data();
    void otherInputNeverRewrites();

private:
    ScratchSettings m_settings;
};

void TstStoredOptionsEdits::undoStateSavesAsTheScene_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<bool>("autoRun");
    for (const StoredOptionsCase &c : storedOptionsCases()) {
        QTest::newRow(qPrintable(c.transform + QStringLiteral(", auto run off")))
            << c.transform << false;
        QTest::newRow(qPrintable(c.transform + QStringLiteral(", auto run on")))
            << c.transform << true;
    }
}

void TstStoredOptionsEdits::undoStateSavesAsTheScene()
{
    // Run, change, undo (and redo): the state gone back to saves every option as the scene
    // did before the change, before its first run (auto run off, or a save while the run is
    // to come) and after it, and that run gives what the scene gave.
    QFETCH(QString, transform);
    QFETCH(bool, autoRun);
    const StoredOptionsCase c = storedOptionsCase(transform);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const FreshDocument fresh = freshDocument(c, dir.path());
    QVERIFY(fresh.run.status >= 0);
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(loadDocumentFile(dir.filePath(QStringLiteral("saved.transform")), scene));
    fixture.runAll();
    const QString savedPath = dir.filePath(QStringLiteral("again.transform"));
    const auto before = savedOptionFields(scene, savedPath);
    QCOMPARE(fresh.steady(before), fresh.savedFields);

    // The undo state is the scene copied before the change; the change moves the item and
    // reads the input again (everything below it waits); Undo copies the changed scene for
    // Redo before it goes back.
    std::unique_ptr<GraphScene> undoState(scene->clone());
    Node *item = storedOptionsItem(scene, StoredOptionsTransformId);
    item->moveBy(30, 0);
    Node::setStatusWithDownstream({storedOptionsItem(scene, 1)}, StatusToDo);
    std::unique_ptr<GraphScene> redoState(scene->clone());

    for (GraphScene *state : {undoState.get(), redoState.get()}) {
        const QString name =
            state == undoState.get() ? QStringLiteral("undo") : QStringLiteral("redo");
        if (autoRun)
            state->run(RunChanges, true);
        QCOMPARE(savedOptionFields(state, savedPath), before);
        if (!autoRun)
            state->run(RunChanges, true);
        const StoredOptionsRun restored = storedOptionsTransformRun(state);
        QVERIFY2(restored.status == fresh.run.status, qPrintable(name));
        QCOMPARE(comparableRows(restored.rows, fresh.reproducible),
                 comparableRows(fresh.run.rows, fresh.reproducible));
        QCOMPARE(savedOptionFields(state, savedPath), before);
    }
}

void TstStoredOptionsEdits::otherInputNeverRewrites_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<bool>("reorder");
    for (const StoredOptionsCase &c : storedOptionsCases()) {
        QTest::newRow(qPrintable(c.transform + QStringLiteral(", renamed")))
            << c.transform << false;
        QTest::newRow(qPrintable(c.transform + QStringLiteral(", reordered")))
            << c.transform << true;
    }
}

void TstStoredOptionsEdits::otherInputNeverRewrites()
{
    // The document as the program saves it (its input's header, Unique's column names beside
    // its operations), run on an input whose columns were reordered and saved again: the
    // options follow their columns, and with the input put back it gives what it gave before.
    // On an input whose every name was changed no column is lined up: a save keeps the options
    // as they were, or its question names the columns it would leave out.
    QFETCH(QString, transform);
    QFETCH(bool, reorder);
    const StoredOptionsCase c = storedOptionsCase(transform);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const FreshDocument fresh = freshDocument(c, dir.path());
    QVERIFY(fresh.run.status >= 0);
    const QString path = dir.filePath(QStringLiteral("saved.transform"));
    QString error;
    QVERIFY2(rewriteInput(dir.filePath(QStringLiteral("input1.csv")), reorder, &error),
             qPrintable(error));
    const QString againPath = dir.filePath(QStringLiteral("again.transform"));
    {
        SceneFixture fixture;
        QVERIFY(loadDocumentFile(path, fixture.scene()));
        fixture.runAll();
        const OptionFields saved = fresh.steady(savedOptionFields(fixture.scene(), againPath));
        if (!reorder) {
            QStringList apart;
            const QStringList lacking = columnChoicesASaveLeavesOut(fixture.scene(), &apart);
            QVERIFY2(saved == fresh.savedFields || !(lacking + apart).isEmpty(),
                     qPrintable(transform));
            return;
        }
    }
    QVERIFY2(copyStoredOptionsInputs(c, dir.path(), &error), qPrintable(error));
    SceneFixture fixture;
    QVERIFY(loadDocumentFile(againPath, fixture.scene()));
    fixture.runAll();
    const StoredOptionsRun restored = storedOptionsTransformRun(fixture.scene());
    QCOMPARE(nodeStatusName(restored.status), nodeStatusName(fresh.run.status));
    QCOMPARE(comparableRows(restored.rows, fresh.reproducible),
             comparableRows(fresh.run.rows, fresh.reproducible));
}

QTEST_MAIN(TstStoredOptionsEdits)
#include "tst_storedoptionsedits.moc"
