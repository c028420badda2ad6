/*
 * Drives the rule editors of a transform document as a user would, saves the result, and checks
 * what the command-line program writes from it. A fixture document is copied into a temporary
 * directory and loaded into a scene, where the editors change its options. The saved document is
 * then reopened to compare the editors with what was stored, and run in a separate process whose
 * CSV output is compared line by line. A last pass edits and saves it once more while the input's
 * columns are unknown. The stages share the temporary directory and the path of the last saved
 * document, so they must run in this order.
 */
#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "editors/editorkinds.h"
#include "editors/ifparameterwidget.h"
#include "editors/scriptparameterwidget.h"
#include "editors/splitrowsparameterwidget.h"
#include "editors/uniqueparameterwidget.h"
#include "editors/verifyrulesparameterwidget.h"
#include "graph/graphscene.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "transform/records/verifycatalogue.h"
#include "transform/transform.h"
#include "widgets/singlecolumnfilteredwidget.h"
#include "widgets/verifyruleswidget.h"

#include "support/documentfiles.h"
#include "support/quarrowprocess.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"

#include "data/enumerations.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Verify, If, Unique, Split Rows and Javascript set up through their editors, saved and run
// on the command line.
class TstRuleEditorsDocument : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test function. The stages are kept in one slot because
    // each depends on the document saved by the one before.
    void setThroughEditorsRunsFromCommandLine();

private:
    // Constructed with the test object, so it exists before the slot runs and outlives every scene
    // the slot creates.
    ScratchSettings m_settings;
};

namespace
{

// QUARROW_FIXTURES must expand to a string literal, since it is joined to the path at compile
// time.
const QString RuleEditorFixtures = QStringLiteral(QUARROW_FIXTURES "/document/ruleeditors/");
// Each name serves three times: as the file name to replace in the fixture document, as the key of
// a -file argument, and as the name of the CSV read back. A name changed here must also change in
// the fixture.
const QStringList Outputs{"verify", "if", "unique", "split", "script"};

// Returns the path of the prepared document, or an empty string if the fixture cannot be read or
// the copy cannot be opened for writing; the caller tests for empty. The output file is flushed
// and closed when `out` goes out of scope, before the caller loads it.
QString writeRulesDocument(const QTemporaryDir &dir)
{
    QFile in(RuleEditorFixtures + QStringLiteral("chain.transform"));
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(in.readAll());
    // Opened in this process, the document names its files by full path.
    for (const QString &name : QStringList{"sales"} + Outputs)
        text.replace(QStringLiteral("path=\"%1.csv\"").arg(name),
                     QStringLiteral("path=\"%1\"").arg(dir.filePath(name + ".csv")));
    const QString path = dir.filePath(QStringLiteral("chain.transform"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    out.write(text.toUtf8());
    QFile::copy(RuleEditorFixtures + QStringLiteral("sales.csv"),
                dir.filePath(QStringLiteral("sales.csv")));
    return path;
}

// Finds a transform by its name, skipping nodes of other kinds and items that have no transform.
// The first match wins, and null means there was none.
TransformNode *transformItem(GraphScene *scene, const QString &name)
{
    for (Node *node : scene->nodes(false)) {
        auto *item = dynamic_cast<TransformNode *>(node);
        if (item && item->transform() && item->transform()->name() == name)
            return item;
    }
    return nullptr;
}

// Looks the option up afresh on each call, so no pointer is carried from one scene to the next.
// Null if the transform is not in the scene.
Parameter *ruleOption(GraphScene *scene, const QString &transform, const QString &name)
{
    TransformNode *item = transformItem(scene, transform);
    return item ? item->transform()->parameter(name) : nullptr;
}

// Picks the dataset item by exclusion: a node that is not a transform and whose label contains
// "sales".
Node *inputItem(GraphScene *scene)
{
    for (Node *node : scene->nodes(false)) {
        if (!dynamic_cast<TransformNode *>(node) && node->label().contains("sales"))
            return node;
    }
    return nullptr;
}

// Creates the editor for an option and casts it to the expected class, giving null when the class
// differs. `option` is dereferenced, so it must not be null. The explicit show is needed because a
// child added to a parent that is already visible stays hidden until shown.
template <class Editor> Editor *editorOf(Parameter *option, QWidget *parent)
{
    auto *editor = dynamic_cast<Editor *>(createOptionEditor(*option, parent));
    if (editor) {
        editor->resize(500, 500);
        editor->show();
    }
    return editor;
}

// Sets the item back to StatusToDo after its options were edited, ahead of the next runAll(). A
// name that matches nothing is ignored.
void markRulesChanged(GraphScene *scene, const QString &name)
{
    if (TransformNode *item = transformItem(scene, name))
        item->setStatus(StatusToDo, true);
}

// Reads a CSV as lines ready to compare. Text mode turns CRLF into LF, a leading byte order mark
// is dropped so that the first header compares equal, and empty lines, including the one after a
// final newline, are skipped. An unreadable file gives the single line "missing", which shows up
// plainly in a failed comparison.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("missing")};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs the saved document on the command line into `folder`; the exit code.
int runSaved(const QTemporaryDir &dir, const QString &saved, const QString &folder)
{
    // The output folder is created first, so the paths passed below point into an existing
    // directory.
    QDir(dir.path()).mkpath(folder);
    QStringList arguments{QStringLiteral("-cli"), saved, QStringLiteral("-file"),
                          QStringLiteral("sales=") + dir.filePath(QStringLiteral("sales.csv"))};
    // Gives each output its own path in `folder`, for example verify=<dir>/first/verify.csv, so
    // the results of two runs stay apart.
    for (const QString &name : Outputs)
        arguments << QStringLiteral("-file")
                  << QStringLiteral("%1=%2").arg(name, dir.filePath(folder + "/" + name + ".csv"));
    QuarrowRunOptions options;
    // Working directory, home and configuration all point into the temporary directory, which
    // keeps the run away from the user's own files.
    options.workingDirectory = dir.path();
    options.home = dir.path();
    options.configHome = dir.filePath(QStringLiteral("cfg"));
    return runQuarrow(arguments, options).exitCode;
}

} // namespace

void TstRuleEditorsDocument::setThroughEditorsRunsFromCommandLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeRulesDocument(dir);
    QVERIFY(!path.isEmpty());
    // Not const: the last stage points it at a second document before the second command-line run.
    QString saved = dir.filePath(QStringLiteral("saved.transform"));
    // Declared outside the block so that the count taken before saving can be compared after
    // reopening.
    int checkedRules = 0;
    {
        // The block ends this scene before the document is opened again, so nothing is carried
        // over except through the file. `parent` is declared after the fixture and is therefore
        // destroyed before it.
        SceneFixture fixture;
        GraphScene *scene = fixture.scene();
        QVERIFY(loadDocumentFile(path, scene));
        // The input has to run before the editors are created, because the choices below pick
        // columns that are known only after it has run.
        fixture.runAll();
        QWidget parent;
        parent.resize(600, 900);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        // Verify: Quantity is an integer of at least 0, an Error; rows with errors removed.
        auto *verify =
            editorOf<VerifyRulesParameterWidget>(ruleOption(scene, "Verify", "Rules"), &parent);
        QVERIFY(verify);
        VerifyRulesWidget *tree = verify->tree();
        // Columns count from 0 here: Region, Product, Price, Quantity, so 3 is Quantity. The If,
        // Split Rows and Javascript choosers below count from 1 instead.
        QTreeWidgetItem *quantity = tree->columnsHeading()->child(3);
        quantity->setExpanded(true);
        qobject_cast<QComboBox *>(tree->itemWidget(quantity->child(0), 1))
            ->setCurrentIndex(VerifyColumnInteger);
        // In a rule row the check box is in tree column 0, the value in 1 and the severity in 2.
        QTreeWidgetItem *minimum = tree->columnRuleRow(quantity, 11);
        minimum->setCheckState(0, Qt::Checked);
        auto *value = qobject_cast<QSpinBox *>(tree->itemWidget(minimum, 1));
        QVERIFY(value);
        // QSpinBox signals only a real change, so going through 1 makes sure that setting 0 is
        // reported even if the box already shows 0.
        value->setValue(1);
        value->setValue(0);
        qobject_cast<QComboBox *>(tree->itemWidget(minimum, 2))->setCurrentIndex(VerifyError);
        ruleOption(scene, "Verify", "Keep_Remove_rows")
            ->setValue(QStringLiteral("Remove rows with:"));
        for (const char *name : {"No_Fail", "No_Info", "No_Warning"})
            ruleOption(scene, "Verify", name)->setValue(false);
        markRulesChanged(scene, "Verify");

        // If: IF Quantity > 5 THEN big, ELSE IF Product = Pear AND Region = South THEN
        // returned, ELSE small.
        auto *ifEditor = editorOf<IfParameterWidget>(ruleOption(scene, "If", "If"), &parent);
        QVERIFY(ifEditor);
        IfTableWidget *table = ifEditor->table();
        // Index 4 is Quantity, as this chooser's columns start at 1; Product is 2 and Region is 1
        // further down.
        qobject_cast<SingleColumnFilteredWidget *>(table->cellWidget(0, 1))->setCurrentIndex(4);
        qobject_cast<QComboBox *>(table->cellWidget(0, 2))->setCurrentIndex(CompareGreater);
        // Sends key presses instead of calling setText(), so the field goes through the same
        // editing signals as when a user types. The keys add to whatever the field already holds.
        auto typeInto = [](QWidget *widget, const QString &text) {
            auto *edit = qobject_cast<QLineEdit *>(widget);
            QVERIFY(edit);
            edit->setFocus();
            QTest::keyClicks(edit, text);
        };
        typeInto(table->cellWidget(0, 3), "5");
        typeInto(table->cellWidget(1, 1), "big");
        typeInto(table->cellWidget(2, 1), "small");
        // Up to here the table is IF, THEN, ELSE in rows 0 to 2. The two buttons add three rows
        // before ELSE, giving IF, THEN, ELSE IF, AND, THEN, ELSE. The "small" typed in row 2 thus
        // moves to row 5, and rows 2 to 4 are the new ones filled in below.
        table->clearSelection();
        ifEditor->elseIfButton()->click();
        ifEditor->andButton()->click();
        QCOMPARE(table->rowCount(), 6);
        qobject_cast<SingleColumnFilteredWidget *>(table->cellWidget(2, 1))->setCurrentIndex(2);
        qobject_cast<QComboBox *>(table->cellWidget(2, 2))->setCurrentIndex(CompareEqual);
        typeInto(table->cellWidget(2, 3), "Pear");
        qobject_cast<SingleColumnFilteredWidget *>(table->cellWidget(3, 1))->setCurrentIndex(1);
        qobject_cast<QComboBox *>(table->cellWidget(3, 2))->setCurrentIndex(CompareEqual);
        typeInto(table->cellWidget(3, 3), "South");
        typeInto(table->cellWidget(4, 1), "returned");
        markRulesChanged(scene, "If");

        // Unique: one row per Region, Quantity summed.
        auto *unique =
            editorOf<UniqueParameterWidget>(ruleOption(scene, "Unique", "Column_Options"), &parent);
        QVERIFY(unique);
        // The general choice is applied first and columns 0 and 3 are then set singly; in the
        // other order Apply could overwrite them. Product and Price are left on keep first.
        unique->operationCombo()->setCurrentIndex(uniqueOperationIndex(UniqueKeepFirst));
        unique->applyButton()->click();
        unique->table()->optionCombo(0)->setCurrentIndex(uniqueOperationIndex(UniqueKeepUnique));
        unique->table()->optionCombo(3)->setCurrentIndex(uniqueOperationIndex(UniqueSum));
        markRulesChanged(scene, "Unique");

        // Split Rows: once, before Price.
        auto *split = editorOf<SplitRowsParameterWidget>(
            ruleOption(scene, "Split_Rows", "Split_Rows"), &parent);
        QVERIFY(split);
        split->m_everyNColsRadioButton->click();
        split->m_startColComboBox->setCurrentIndex(3);
        markRulesChanged(scene, "Split_Rows");

        // Javascript: Price times Quantity, the variables inserted from the chooser.
        auto *script =
            editorOf<ScriptParameterWidget>(ruleOption(scene, "Javascript", "Script"), &parent);
        QVERIFY(script);
        script->m_scriptEdit->setFocus();
        // With everything selected, the first key replaces the existing script.
        script->m_scriptEdit->selectAll();
        QTest::keyClicks(script->m_scriptEdit, "return ");
        // Choosing a column inserts its variable at the cursor, so typing and choosing must
        // alternate in the order of the finished expression. Index 3 is Price and 4 is Quantity.
        script->m_columnValueComboBox->setCurrentIndex(3);
        QTest::keyClicks(script->m_scriptEdit, " * ");
        script->m_columnValueComboBox->setCurrentIndex(4);
        QTest::keyClicks(script->m_scriptEdit, ";");
        QCOMPARE(ruleOption(scene, "Javascript", "Script")->stringValue(),
                 QStringLiteral("return $(Price) * $(Quantity);"));
        markRulesChanged(scene, "Javascript");
        fixture.runAll();
        checkedRules = verify->tree()->checkedCount();
        // Guards the later comparison: without a checked rule, an editor that lost them all would
        // still match.
        QVERIFY(checkedRules > 0);
        QVERIFY(saveDocumentFile(saved, scene));
    }
    // Opened again and not run yet: every editor shows what the document stores, read-only
    // where it names columns, and the same values once the items have run.
    {
        SceneFixture fixture;
        GraphScene *scene = fixture.scene();
        QVERIFY(loadDocumentFile(saved, scene));
        QWidget parent;
        parent.resize(600, 900);
        parent.show();
        auto *verify =
            editorOf<VerifyRulesParameterWidget>(ruleOption(scene, "Verify", "Rules"), &parent);
        auto *keep = qobject_cast<QComboBox *>(editorWidget(
            createOptionEditor(*ruleOption(scene, "Verify", "Keep_Remove_rows"), &parent)));
        auto *noFail = qobject_cast<QAbstractButton *>(
            editorWidget(createOptionEditor(*ruleOption(scene, "Verify", "No_Fail"), &parent)));
        auto *unique =
            editorOf<UniqueParameterWidget>(ruleOption(scene, "Unique", "Column_Options"), &parent);
        auto *split = editorOf<SplitRowsParameterWidget>(
            ruleOption(scene, "Split_Rows", "Split_Rows"), &parent);
        QVERIFY(verify && keep && noFail && unique && split);
        // `ran` says whether the input has been processed. The stored values must be the same
        // either way; only the enabled state of the two column-based editors and the name of the
        // split column depend on it.
        const auto shownAsStored = [&](bool ran) {
            QCOMPARE(verify->tree()->checkedCount(), checkedRules);
            QCOMPARE(verify->tree()->isEnabled(), ran);
            QCOMPARE(keep->currentText(), QStringLiteral("Remove rows with:"));
            QVERIFY(!noFail->isChecked());
            QCOMPARE(unique->table()->rowCount(), 4);
            QCOMPARE(unique->table()->optionCombo(3)->currentIndex(),
                     uniqueOperationIndex(UniqueSum));
            QCOMPARE(unique->table()->isEnabled(), ran);
            QVERIFY(split->m_everyNColsRadioButton->isChecked());
            // Before the input has run, its columns are known by number only.
            QCOMPARE(split->m_startColComboBox->currentText(),
                     ran ? QStringLiteral("Price") : QStringLiteral("column 3 (unknown)"));
        };
        shownAsStored(false);
        fixture.runAll();
        // These editors were loaded while the columns were unknown. Each must notice that its
        // source has changed, and is then reloaded from its parameter. The two plain option
        // editors name no columns and are checked again without a reload.
        for (ParameterWidget *editor :
             std::initializer_list<ParameterWidget *>{verify, unique, split}) {
            QVERIFY(editor->sourceChangedSinceLoad());
            editor->updateFromParameter();
        }
        shownAsStored(true);
    }
    // The Verify item ends in error (an Error fail): one item not up to date.
    QCOMPARE(runSaved(dir, saved, "first"), 1);
    // South,Pear has Quantity -3, below the minimum of 0, so its row is removed. The same lines
    // are expected from the second run.
    const QStringList verifyLines{"Region,Product,Price,Quantity", "North,Apple,1.5,10",
                                  "North,Plum,4,4", "East,Apple,0.75,12"};
    QCOMPARE(readLines(dir.filePath("first/verify.csv")), verifyLines);
    // Quantities 10 and 12 exceed 5 and give big. The -3 row fails that test but is Pear in South,
    // so returned; 4 matches neither condition and gives small.
    QCOMPARE(readLines(dir.filePath("first/if.csv")),
             (QStringList{"Region,Product,Price,Quantity,If", "North,Apple,1.5,10,big",
                          "South,Pear,2.25,-3,returned", "North,Plum,4,4,small",
                          "East,Apple,0.75,12,big"}));
    // The two North rows merge: Quantity is 10 + 4 = 14, while Product and Price come from the
    // first of them.
    QCOMPARE(readLines(dir.filePath("first/unique.csv")),
             (QStringList{"Region,Product,Price,Quantity", "North,Apple,1.5,14",
                          "South,Pear,2.25,-3", "East,Apple,0.75,12"}));
    // Splitting before Price turns each of the 4 data rows into two, which with the header makes 9
    // lines. The header keeps only the two columns before the split.
    const QStringList split = readLines(dir.filePath("first/split.csv"));
    QCOMPARE(split.size(), 9);
    QCOMPARE(split.mid(0, 5),
             (QStringList{"Region,Product", "North,Apple", "1.5,10", "South,Pear", "2.25,-3"}));
    // Price times Quantity per row: 1.5 * 10 = 15, 2.25 * -3 = -6.75, 4 * 4 = 16 and 0.75 * 12 =
    // 9.
    QCOMPARE(
        readLines(dir.filePath("first/script.csv")),
        (QStringList{"Region,Product,Price,Quantity,Javascript", "North,Apple,1.5,10,15",
                     "South,Pear,2.25,-3,-6.75", "North,Plum,4,4,16", "East,Apple,0.75,12,9"}));

    // Opened again with its input not processed: a click on a dataset rule keeps the column
    // rules, so the command line reports the same fails.
    {
        SceneFixture fixture;
        GraphScene *scene = fixture.scene();
        QVERIFY(loadDocumentFile(saved, scene));
        fixture.runAll();
        Node *input = inputItem(scene);
        QVERIFY(input);
        // Set back after the run, so the editor created next finds an input that is not up to
        // date.
        input->setStatus(StatusToDo, true);
        QWidget parent;
        parent.show();
        auto *verify =
            editorOf<VerifyRulesParameterWidget>(ruleOption(scene, "Verify", "Rules"), &parent);
        QVERIFY(verify);
        // Confirms the premise of this stage: the tree lists no columns, so the column rules
        // cannot be seen in it when the dataset rule is clicked.
        QCOMPARE(verify->tree()->columnsHeading()->childCount(), 0);
        verify->tree()->datasetRuleRow(0)->setCheckState(0, Qt::Checked);
        // Saved under a new name, so the second run reads what this editor wrote and not the
        // earlier document.
        saved = dir.filePath(QStringLiteral("again.transform"));
        QVERIFY(saveDocumentFile(saved, scene));
    }
    QCOMPARE(runSaved(dir, saved, "second"), 1);
    QCOMPARE(readLines(dir.filePath("second/verify.csv")), verifyLines);
}

// Supplies main(), which creates the application object the widgets need. The moc include after it
// is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstRuleEditorsDocument)
#include "tst_ruleeditorsdocument.moc"
