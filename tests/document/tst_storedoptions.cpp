// A document's stored options mean the same however the document is opened: for every
// transform kind, with its first input's file missing, below a Verify that ends in Error
// (keeping its rows), and opened without a run, the transform holds the options the document
// stores, saves them unchanged, never runs on others, and once its input is there gives what
// a fresh document gives; the command-line run gives what the window's run gives. What undo,
// another input and an edit upstream do to them: tst_storedoptionsedits.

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

enum class Opened { InputMissing, VerifyInError, AutoRunOff };

// The fields of the text the option writes for the stored text: the stored text itself while
// the option still holds it, else the stored text read into the option, as the option writes
// it (a Verify text, for one, lists every dataset rule once read).
QStringList expectedFields(const Parameter &option, const QString &stored)
{
    if (option.hasPendingText())
        return storedOptionFields(option.type(), stored);
    Parameter reader(option);
    reader.fromString(stored, 86);
    return storedOptionFields(option.type(), reader.toString());
}

// Every option the document stores is held as stored.
void compareHeldOptions(GraphScene *scene, const StoredOptionsCase &c)
{
    Transform *transform = storedOptionsTransform(scene);
    QVERIFY(transform);
    for (const auto &stored : c.options) {
        const Parameter *option = transform->parameter(stored.first);
        QVERIFY2(option, qPrintable(stored.first));
        QCOMPARE(storedOptionFields(option->type(), option->toString()),
                 expectedFields(*option, stored.second));
    }
}

// The document saved from the scene stores every option as the case does.
void compareSavedOptions(GraphScene *scene, const StoredOptionsCase &c, const QString &path)
{
    QVERIFY(saveDocumentFile(path, scene));
    const auto saved = documentOptionTexts(path, StoredOptionsTransformId);
    Transform *transform = storedOptionsTransform(scene);
    QVERIFY(transform);
    for (const auto &stored : c.options) {
        const auto found = std::find_if(saved.begin(), saved.end(), [&stored](const auto &s) {
            return s.first == stored.first;
        });
        QVERIFY2(found != saved.end(), qPrintable(stored.first));
        const Parameter *option = transform->parameter(stored.first);
        QCOMPARE(storedOptionFields(option->type(), found->second),
                 expectedFields(*option, stored.second));
    }
}

QString openedName(Opened opened)
{
    switch (opened) {
    case Opened::InputMissing:
        return QStringLiteral("input missing");
    case Opened::VerifyInError:
        return QStringLiteral("Verify in Error above");
    case Opened::AutoRunOff:
        return QStringLiteral("auto run off");
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Opened)

class TstStoredOptions : public QObject
{
    Q_OBJECT

private slots:
    void storedOptionsHold_data();
    void storedOptionsHold();
    void commandLineRunsAsWindow_data();
    void commandLineRunsAsWindow();
    void lostColumnsKept_data();
    void lostColumnsKept();

private:
    ScratchSettings m_settings;
};

void TstStoredOptions::storedOptionsHold_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<Opened>("opened");
    const QList<StoredOptionsCase> cases = storedOptionsCases();
    QVERIFY(cases.size() > 70);
    for (const StoredOptionsCase &c : cases) {
        for (Opened opened : {Opened::InputMissing, Opened::VerifyInError, Opened::AutoRunOff})
            QTest::newRow(qPrintable(c.transform + QStringLiteral(", ") + openedName(opened)))
                << c.transform << opened;
    }
}

void TstStoredOptions::storedOptionsHold()
{
    QFETCH(QString, transform);
    QFETCH(Opened, opened);
    const StoredOptionsCase c = storedOptionsCase(transform);
    QVERIFY2(!c.folder.isEmpty(), "no golden case with an input");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;

    // The fresh document: its inputs there, nothing above the transform.
    const QString freshDir = dir.filePath(QStringLiteral("fresh"));
    QVERIFY(QDir().mkpath(freshDir));
    QString freshPath;
    QVERIFY2(writeStoredOptionsDocument(c, StoredOptionsShape::Plain, freshDir,
                                        QStringLiteral("fresh"), &freshPath, &error),
             qPrintable(error));
    StoredOptionsRun fresh, again;
    for (StoredOptionsRun *run : {&fresh, &again}) {
        SceneFixture fixture;
        QVERIFY(loadDocumentFile(freshPath, fixture.scene()));
        fixture.runAll();
        *run = storedOptionsTransformRun(fixture.scene());
    }
    const bool reproducible = fresh.rows == again.rows;

    const StoredOptionsShape shape =
        opened == Opened::InputMissing    ? StoredOptionsShape::InputMissing
        : opened == Opened::VerifyInError ? StoredOptionsShape::VerifyInError
                                          : StoredOptionsShape::Plain;
    QString path;
    QVERIFY2(
        writeStoredOptionsDocument(c, shape, dir.path(), QStringLiteral("opened"), &path, &error),
        qPrintable(error));
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(loadDocumentFile(path, scene));
    if (opened != Opened::AutoRunOff)
        fixture.runAll();
    if (opened == Opened::InputMissing)
        QVERIFY(storedOptionsItem(scene, StoredOptionsTransformId)->status() != StatusDone);
    if (opened == Opened::VerifyInError)
        QCOMPARE(storedOptionsItem(scene, StoredOptionsVerifyId)->status(), int(StatusError));

    compareHeldOptions(scene, c);
    if (QTest::currentTestFailed())
        return;
    compareSavedOptions(scene, c, dir.filePath(QStringLiteral("saved.transform")));
    if (QTest::currentTestFailed())
        return;

    // Mended (or run at last), the transform gives what the fresh document gives.
    if (opened == Opened::InputMissing)
        QVERIFY2(copyStoredOptionsInputs(c, dir.path(), &error), qPrintable(error));
    fixture.runAll();
    const StoredOptionsRun mended = storedOptionsTransformRun(scene);
    QCOMPARE(nodeStatusName(mended.status), nodeStatusName(fresh.status));
    QCOMPARE(comparableRows(mended.rows, reproducible), comparableRows(fresh.rows, reproducible));
    compareHeldOptions(scene, c);
}

void TstStoredOptions::commandLineRunsAsWindow_data()
{
    QTest::addColumn<QString>("transform");
    for (const StoredOptionsCase &c : storedOptionsCases())
        QTest::newRow(qPrintable(c.transform)) << c.transform;
}

void TstStoredOptions::commandLineRunsAsWindow()
{
    // Below a Verify in Error, the window and the command line write the same file.
    QFETCH(QString, transform);
    const StoredOptionsCase c = storedOptionsCase(transform);
    QVERIFY(!c.folder.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error, path;
    QVERIFY2(writeStoredOptionsDocument(c, StoredOptionsShape::VerifyInError, dir.path(),
                                        QStringLiteral("doc"), &path, &error),
             qPrintable(error));
    const QString output = dir.filePath(QStringLiteral("result.csv"));
    QString windowResult, windowAgain;
    bool unsetInWindow = false;
    for (QString *result : {&windowResult, &windowAgain}) {
        QFile::remove(output);
        SceneFixture fixture;
        QVERIFY(loadDocumentFile(path, fixture.scene()));
        fixture.runAll();
        *result = QString::fromUtf8(fileBytes(output));
        const Node *item = storedOptionsItem(fixture.scene(), StoredOptionsTransformId);
        unsetInWindow = item->warnings().join('\n').contains(QStringLiteral(" not set ("));
    }
    QFile::remove(output);
    QuarrowRunOptions options;
    options.workingDirectory = dir.path();
    options.home = dir.path();
    options.configHome = dir.filePath(QStringLiteral("cfg"));
    const QuarrowRunResult run = runQuarrow({QStringLiteral("-cli"), path}, options);
    QVERIFY(run.exitCode >= 0);
    if (!QFile::exists(output) && !windowResult.isEmpty()) {
        // An option the document leaves unset is a warning in the window, where the item is
        // still being set up; the command line fails the item and writes nothing.
        QVERIFY2(unsetInWindow, qPrintable(run.lines().join('\n')));
        return;
    }
    const bool reproducible = windowResult == windowAgain;
    QCOMPARE(comparableRows(QString::fromUtf8(fileBytes(output)), reproducible),
             comparableRows(windowResult, reproducible));
}

void TstStoredOptions::lostColumnsKept_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("text");
    // A column whose values the transform changes is left out, with a warning (Remove,
    // Case, Sort, Rename Cols, Split Rows); one that decides rows fails the item (Outliers'
    // column, a Filter term, an If condition, a ticked Verify rule, Pivot and Unique keys).
    QTest::addColumn<int>("status");
    QTest::newRow("one column") << "Outliers"
                                << "Column"
                                << "4" << int(StatusError);
    QTest::newRow("columns, one of them gone") << "Remove"
                                               << "Columns"
                                               << "1^4" << int(StatusDone);
    QTest::newRow("columns, all gone") << "Case"
                                       << "Columns"
                                       << "4" << int(StatusDone);
    QTest::newRow("sort levels") << "Sort"
                                 << "Columns"
                                 << "-4^1" << int(StatusDone);
    QTest::newRow("pivot levels, all gone") << "Pivot"
                                            << "Rows"
                                            << "4" << int(StatusError);
    QTest::newRow("filter term") << "Filter"
                                 << "Columns"
                                 << "1^0^4^1^York" << int(StatusError);
    QTest::newRow("if condition, one of two")
        << "If"
        << "If"
        << "*StartIf*^2^0^Ann^*EndIf*^a^*StartIf*^4^0^Leeds^*EndIf*^b^c" << int(StatusError);
    QTest::newRow("verify rules of a gone column") << "Verify"
                                                   << "Rules"
                                                   << "0^4^0^1^4^7^^1^1" << int(StatusError);
    QTest::newRow("verify rules, one column of two")
        << "Verify"
        << "Rules"
        << "0^2^0^1^4^7^^1^1^4^0^1^4^7^^1^1" << int(StatusError);
    QTest::newRow("rename pairs, one of two")
        << "Rename_Cols"
        << "RenameColumns"
        << "*NORENAME*^Who^*NORENAME*^Town" << int(StatusDone);
    QTest::newRow("unique operation") << "Unique"
                                      << "Column_Options"
                                      << "0^1^1^2" << int(StatusError);
    QTest::newRow("split rows start column") << "Split_Rows"
                                             << "Split_Rows"
                                             << "2^1^1^4^1^" << int(StatusDone);
}

void TstStoredOptions::lostColumnsKept()
{
    // The input has lost a column the options name, wherever in the option's structure: the
    // item says so, a save keeps the column, and once the input has it again the run equals
    // a fresh document's.
    QFETCH(QString, transform);
    QFETCH(QString, option);
    QFETCH(QString, text);
    QFETCH(int, status);
    const QString fixtures = QStringLiteral(QUARROW_FIXTURES "/document/storedoptions/");
    StoredOptionsCase c{transform, fixtures, {fixtures + "input.csv"}, {{option, text}}};
    StoredOptionsCase wider = c;
    wider.inputs = QStringList{fixtures + "wider.csv"};
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error, path, freshPath;
    const QString freshDir = dir.filePath(QStringLiteral("fresh"));
    QVERIFY(QDir().mkpath(freshDir));
    QVERIFY2(writeStoredOptionsDocument(wider, StoredOptionsShape::Plain, freshDir,
                                        QStringLiteral("fresh"), &freshPath, &error),
             qPrintable(error));
    StoredOptionsRun fresh;
    {
        SceneFixture fixture;
        QVERIFY(loadDocumentFile(freshPath, fixture.scene()));
        fixture.runAll();
        fresh = storedOptionsTransformRun(fixture.scene());
    }
    QCOMPARE(nodeStatusName(fresh.status), nodeStatusName(StatusDone));

    QVERIFY2(writeStoredOptionsDocument(c, StoredOptionsShape::Plain, dir.path(),
                                        QStringLiteral("doc"), &path, &error),
             qPrintable(error));
    SceneFixture fixture;
    QVERIFY(loadDocumentFile(path, fixture.scene()));
    fixture.runAll();
    const Node *item = storedOptionsItem(fixture.scene(), StoredOptionsTransformId);
    QVERIFY2(item->warnings().join('\n').contains(QStringLiteral("column 4")),
             qPrintable(item->warnings().join('\n')));
    QCOMPARE(nodeStatusName(item->status()), nodeStatusName(status));
    compareSavedOptions(fixture.scene(), c, dir.filePath(QStringLiteral("saved.transform")));
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(copyStoredOptionsInputs(wider, dir.path(), &error), qPrintable(error));
    fixture.runAll();
    const StoredOptionsRun mended = storedOptionsTransformRun(fixture.scene());
    QCOMPARE(nodeStatusName(mended.status), nodeStatusName(fresh.status));
    QCOMPARE(mended.rows, fresh.rows);
}

QTEST_MAIN(TstStoredOptions)
#include "tst_storedoptions.moc"
