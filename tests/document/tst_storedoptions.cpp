// A document's stored options mean the same however the document is opened: for every
// transform kind, with its first input's file missing, below a Verify that ends in Error
// (keeping its rows), and opened without a run, the transform holds the options the document
// stores, saves them unchanged, never runs on others, and once its input is there gives what
// a fresh document gives; the command-line run gives what the window's run gives. An undo
// state of the scene saves the options as the scene did, and a run on another input (columns
// renamed or reordered) never rewrites them. An edit upstream that takes columns away for a
// while loses none of the options either, whether or not the document is saved and opened
// again in between.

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

// Option names with their texts as decoded fields, in document order.
using OptionFields = QList<QPair<QString, QStringList>>;

// The option texts of the transform in the document `scene` saves.
OptionFields savedOptionFields(GraphScene *scene, const QString &path)
{
    OptionFields fields;
    if (!saveDocumentFile(path, scene))
        return fields;
    Transform *transform = storedOptionsTransform(scene);
    for (const auto &saved : documentOptionTexts(path, StoredOptionsTransformId)) {
        const Parameter *option = transform ? transform->parameter(saved.first) : nullptr;
        fields.append(
            {saved.first, storedOptionFields(option ? option->type() : -1, saved.second)});
    }
    // The column names a Unique text is written for belong to its text.
    const auto names =
        documentOptionTexts(path, StoredOptionsTransformId, QStringLiteral("column_names"));
    for (const auto &saved : names) {
        if (!saved.second.isEmpty())
            fields.append({saved.first + QStringLiteral(" column_names"),
                           Parameter::documentTextFields(saved.second)});
    }
    return fields;
}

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

// Gives the Unique options of the document at `path` the column names of the first input,
// as the program writes them beside the operations. False when the document cannot be
// read or written.
bool nameUniqueColumns(const QString &path, const StoredOptionsCase &c)
{
    QDomDocument document;
    QString error;
    Dataset input;
    if (!document.setContent(fileBytes(path)) || c.inputs.isEmpty() ||
        !readGoldenCsv(c.inputs.first(), &input, &error))
        return false;
    const QDomNodeList options = document.elementsByTagName(QStringLiteral("parameter"));
    for (int i = 0; i < options.size(); ++i) {
        QDomElement option = options.at(i).toElement();
        if (option.attribute(QStringLiteral("type")).toInt() == ParameterType::Unique)
            option.setAttribute(QStringLiteral("column_names"),
                                percentEncodeList(input.headerNames()).join(QLatin1Char('^')));
    }
    return writeFileBytes(path, document.toByteArray());
}

// The fresh document's run and saved option texts, run twice to tell whether its runs
// differ by themselves; options whose text is made anew by each load (a generated secret)
// are left out of the texts. The document is written into `dir` as fresh.transform (Unique's
// operations with their column names) and saved by the program, after its first run, as
// saved.transform.
struct FreshDocument {
    StoredOptionsRun run;
    bool reproducible = true;
    OptionFields savedFields;
    QStringList varying;

    OptionFields steady(const OptionFields &fields) const
    {
        OptionFields kept;
        for (const auto &field : fields) {
            if (!varying.contains(field.first))
                kept.append(field);
        }
        return kept;
    }
};

FreshDocument freshDocument(const StoredOptionsCase &c, const QString &dir)
{
    FreshDocument fresh;
    QString path, error;
    if (!writeStoredOptionsDocument(c, StoredOptionsShape::Plain, dir, QStringLiteral("fresh"),
                                    &path, &error) ||
        !nameUniqueColumns(path, c))
        return fresh;
    StoredOptionsRun again;
    OptionFields againFields;
    for (StoredOptionsRun *run : {&fresh.run, &again}) {
        SceneFixture fixture;
        if (!loadDocumentFile(path, fixture.scene()))
            return fresh;
        fixture.runAll();
        *run = storedOptionsTransformRun(fixture.scene());
        (run == &fresh.run ? fresh.savedFields : againFields) = savedOptionFields(
            fixture.scene(),
            QDir(dir).filePath(run == &fresh.run ? QStringLiteral("saved.transform")
                                                 : QStringLiteral("saved-again.transform")));
    }
    fresh.reproducible = fresh.run.rows == again.rows;
    for (int i = 0; i < fresh.savedFields.size(); ++i) {
        if (fresh.savedFields.at(i) != againFields.value(i))
            fresh.varying << fresh.savedFields.at(i).first;
    }
    fresh.savedFields = fresh.steady(fresh.savedFields);
    return fresh;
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
    void undoStateSavesAsTheScene_data();
    void undoStateSavesAsTheScene();
    void otherInputNeverRewrites_data();
    void otherInputNeverRewrites();
    void narrowedUpstreamKept_data();
    void narrowedUpstreamKept();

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
    // A plain list of columns runs on those that remain, with a warning; an option that
    // names one column, and every entry of a structure, needs its column, unless the
    // transform says what a gone column does (Outliers changes nothing, Case converts no
    // column, a Filter term or If condition never holds, Verify passes over the rules and
    // Rename Cols the rename of a gone column).
    QTest::addColumn<int>("status");
    QTest::newRow("one column") << "Outliers"
                                << "Column"
                                << "4" << int(StatusDone);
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
                                 << "1^0^4^1^York" << int(StatusDone);
    QTest::newRow("if condition, one of two")
        << "If"
        << "If"
        << "*StartIf*^2^0^Ann^*EndIf*^a^*StartIf*^4^0^Leeds^*EndIf*^b^c" << int(StatusDone);
    QTest::newRow("verify rules of a gone column") << "Verify"
                                                   << "Rules"
                                                   << "0^4^0^1^4^7^^1^1" << int(StatusDone);
    QTest::newRow("verify rules, one column of two")
        << "Verify"
        << "Rules"
        << "0^2^0^1^4^7^^1^1^4^0^1^4^7^^1^1" << int(StatusDone);
    QTest::newRow("rename pairs, one of two")
        << "Rename_Cols"
        << "RenameColumns"
        << "*NORENAME*^Who^*NORENAME*^Town" << int(StatusDone);
    QTest::newRow("unique operation") << "Unique"
                                      << "Column_Options"
                                      << "0^1^1^2" << int(StatusError);
    QTest::newRow("split rows start column") << "Split_Rows"
                                             << "Split_Rows"
                                             << "2^1^1^4^1^" << int(StatusError);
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

void TstStoredOptions::undoStateSavesAsTheScene_data()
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

void TstStoredOptions::undoStateSavesAsTheScene()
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

void TstStoredOptions::otherInputNeverRewrites_data()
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

void TstStoredOptions::otherInputNeverRewrites()
{
    // The document as the program saves it (Unique's column names beside its operations), run
    // on an input whose columns were renamed or reordered and saved again: it saves the
    // options as they were, and with the input put back it gives what it gave before.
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
        QCOMPARE(fresh.steady(savedOptionFields(fixture.scene(), againPath)), fresh.savedFields);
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

namespace
{

// The scene saved as `path`, opened again and run; null when it could not be.
std::unique_ptr<SceneFixture> savedAndReopened(SceneFixture &fixture, const QString &path)
{
    if (!saveDocumentFile(path, fixture.scene()))
        return nullptr;
    auto again = std::make_unique<SceneFixture>();
    if (!loadDocumentFile(path, again->scene()))
        return nullptr;
    again->runAll();
    return again;
}

} // namespace

void TstStoredOptions::narrowedUpstreamKept_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<bool>("reopen");
    for (const StoredOptionsCase &c : storedOptionsCases()) {
        QTest::newRow(qPrintable(c.transform + QStringLiteral(", saved and opened again")))
            << c.transform << true;
        QTest::newRow(qPrintable(c.transform + QStringLiteral(", kept open")))
            << c.transform << false;
    }
}

void TstStoredOptions::narrowedUpstreamKept()
{
    // A Remove Cols above the transform is set to keep the first column only, the items run
    // (the transform warns about what it lacks), the document is saved and opened again (or
    // kept open), and the Remove Cols is set to keep every column again: the run and the
    // options saved then are the first run's.
    QFETCH(QString, transform);
    QFETCH(bool, reopen);
    const StoredOptionsCase c = storedOptionsCaseNamingColumns(transform);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const FreshDocument fresh = freshDocument(c, dir.path());
    QVERIFY(fresh.run.status >= 0);
    auto fixture = openNarrowableDocument(c, dir.path());
    QVERIFY(fixture);
    const StoredOptionsRun first = storedOptionsTransformRun(fixture->scene());
    const OptionFields firstFields = fresh.steady(
        savedOptionFields(fixture->scene(), dir.filePath(QStringLiteral("first.transform"))));
    const int width = storedOptionsItem(fixture->scene(), 1)->dataset()->columnCount();

    QVERIFY(keepStoredOptionsColumns(fixture->scene(), 1));
    fixture->runAll();
    if (reopen) {
        fixture = savedAndReopened(*fixture, dir.filePath(QStringLiteral("narrowed.transform")));
        QVERIFY(fixture);
    }
    QVERIFY(keepStoredOptionsColumns(fixture->scene(), width));
    fixture->runAll();
    const StoredOptionsRun widened = storedOptionsTransformRun(fixture->scene());
    QCOMPARE(fresh.steady(savedOptionFields(fixture->scene(),
                                            dir.filePath(QStringLiteral("widened.transform")))),
             firstFields);
    QCOMPARE(nodeStatusName(widened.status), nodeStatusName(first.status));
    QCOMPARE(comparableRows(widened.rows, fresh.reproducible),
             comparableRows(first.rows, fresh.reproducible));
}

QTEST_MAIN(TstStoredOptions)
#include "tst_storedoptions.moc"
