// Every option editor of every transform kind shows the option the document stores before
// the transform has run: with its input missing, below a Verify that ends in Error, and with
// nothing run yet (Auto run off); and an undo state of a scene that has run shows its
// columns by the names shown before, while it waits for its run.

#include "support/documentfiles.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/storedoptionsdocument.h"

#include "data/enumerationsio.h"
#include "document/documentwriter.h"
#include "editors/editorkinds.h"
#include "editors/parameterwidget.h"
#include "editors/renamecolumnsparameterwidget.h"
#include "editors/uniqueparameterwidget.h"
#include "editors/verifyrulesparameterwidget.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "graph/transformnode.h"
#include "panes/itempane.h"
#include "panes/transformitemwidget.h"
#include "transform/parameter.h"
#include "transform/parameterkinds.h"
#include "transform/records/columnrename.h"
#include "transform/records/verifyrule.h"
#include "transform/transform.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace
{

// The active rules of a rule set, one line each: rules that are off change nothing (the rule
// tree lists every rule of a column once it knows the column).
QStringList activeRules(const VerifyRuleSet &rules)
{
    QStringList lines;
    for (const VerifyRule &rule : rules.datasetRules()) {
        if (rule.active)
            lines << QStringLiteral("dataset %1 %2 %3")
                         .arg(rule.code)
                         .arg(rule.value.toString())
                         .arg(rule.severity);
    }
    for (const ColumnRef &column : rules.listedColumns()) {
        for (const VerifyRule &rule : rules.storedColumnRules(column)) {
            if (rule.active)
                lines << QStringLiteral("%1/%2 %3 %4 %5")
                             .arg(column.itemId())
                             .arg(column.serial())
                             .arg(rule.code)
                             .arg(rule.value.toString())
                             .arg(rule.severity);
        }
    }
    lines.sort();
    return lines;
}

// Two values of the option's kind mean the same: rule sets by their active rules, a column
// order by the columns it names first (the others follow in dataset order), and an integer
// as the option's limits make it, as its editor shows it.
bool sameValue(const Parameter &option, const QVariant &shown, const QVariant &stored)
{
    switch (option.type()) {
    case ParameterType::VerifyRules:
        return activeRules(verifyRulesFromVariant(shown)) ==
               activeRules(verifyRulesFromVariant(stored));
    case ParameterType::ReorderColumns: {
        const QList<ColumnRef> named = ColumnRef::listFromVariant(stored);
        return ColumnRef::listFromVariant(shown).mid(0, named.size()) == named;
    }
    case ParameterType::Int:
        return shown.toLongLong() == option.boundedInt(stored.toLongLong());
    default:
        return shown == stored;
    }
}

// The editor of the option `name` of the transform of a stored options document, in `pane`
// showing the transform's panel; null when there is none.
ParameterWidget *transformOptionEditor(ItemPane &pane, GraphScene *scene, const QString &name)
{
    pane.resize(600, 900);
    pane.setSelectedItems({storedOptionsItem(scene, StoredOptionsTransformId)});
    auto *panel = qobject_cast<TransformItemWidget *>(pane.itemWidget());
    return panel ? dynamic_cast<ParameterWidget *>(panel->findEditor(name)) : nullptr;
}

// The narrowable document of `c`, written into `dir`, opened and run; then its Remove Cols
// set to keep the first column only and the items run again; with reopen, saved, opened
// again and run. Null (error set) when a step fails.
std::unique_ptr<SceneFixture> narrowedDocument(const StoredOptionsCase &c, const QString &dir,
                                               bool reopen, QString *error)
{
    QString path;
    if (!writeStoredOptionsDocument(c, StoredOptionsShape::Narrowable, dir,
                                    QStringLiteral("narrowable"), &path, error))
        return nullptr;
    auto fixture = std::make_unique<SceneFixture>();
    *error = QStringLiteral("cannot open, narrow or save the document");
    if (!loadDocumentFile(path, fixture->scene()))
        return nullptr;
    fixture->runAll();
    if (!keepStoredOptionsColumns(fixture->scene(), 1))
        return nullptr;
    fixture->runAll();
    if (reopen) {
        const QString narrowed = QDir(dir).filePath(QStringLiteral("narrowed.transform"));
        if (!saveDocumentFile(narrowed, fixture->scene()))
            return nullptr;
        fixture = std::make_unique<SceneFixture>();
        if (!loadDocumentFile(narrowed, fixture->scene()))
            return nullptr;
        fixture->runAll();
    }
    return fixture;
}

// The rows of the column list of the option `name` of the transform's panel, each with its
// check mark ("A [x]"); with `click`, the row of that text is clicked first, as the user does.
QStringList columnListRows(GraphScene *scene, const QString &name, const QString &click = {})
{
    ItemPane pane;
    ParameterWidget *editor = transformOptionEditor(pane, scene, name);
    auto *list = editor ? editor->widget()->findChild<QListWidget *>() : nullptr;
    if (!list)
        return {QStringLiteral("no column list")};
    for (int row = 0; row < list->count() && !click.isEmpty(); ++row) {
        if (list->item(row)->text() == click)
            emit list->itemClicked(list->item(row));
    }
    QStringList rows;
    for (int row = 0; row < list->count(); ++row) {
        rows << list->item(row)->text() + (list->item(row)->checkState() == Qt::Checked
                                               ? QStringLiteral(" [x]")
                                               : QStringLiteral(" [ ]"));
    }
    return rows;
}

// What the editor of the option `name` of the transform's panel shows: the current texts of
// its combos (those in table cells too), its list rows, its table cells and its tree rows.
QStringList editorTexts(GraphScene *scene, const QString &name)
{
    ItemPane pane;
    ParameterWidget *editor = transformOptionEditor(pane, scene, name);
    if (!editor)
        return {QStringLiteral("no editor")};
    QStringList shown;
    for (const QComboBox *combo : editor->widget()->findChildren<QComboBox *>())
        shown << combo->currentText();
    for (const QListWidget *list : editor->widget()->findChildren<QListWidget *>()) {
        for (int row = 0; row < list->count(); ++row)
            shown << list->item(row)->text();
    }
    for (const QTableWidget *table : editor->widget()->findChildren<QTableWidget *>()) {
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                if (const QTableWidgetItem *cell = table->item(row, column))
                    shown << cell->text();
            }
        }
    }
    for (const QTreeWidget *tree : editor->widget()->findChildren<QTreeWidget *>()) {
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
            shown << (*it)->text(0);
    }
    return shown;
}

} // namespace

class TstStoredOptionEditors : public QObject
{
    Q_OBJECT

private slots:
    void editorsShowStoredOptions_data();
    void editorsShowStoredOptions();
    void keptColumnsShown_data();
    void keptColumnsShown();
    void columnTakenFromTheLeftShown_data();
    void columnTakenFromTheLeftShown();
    void keptColumnsShownByEachEditor_data();
    void keptColumnsShownByEachEditor();
    void keptUniqueColumnTakenOut_data();
    void keptUniqueColumnTakenOut();
    void keptVerifyRulesTakenOut_data();
    void keptVerifyRulesTakenOut();
    void keptEntryTakenOutByBulkCommand_data();
    void keptEntryTakenOutByBulkCommand();

private:
    ScratchSettings m_settings;
};

void TstStoredOptionEditors::editorsShowStoredOptions_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("run");
    QTest::addColumn<bool>("upstreamToDo");
    QTest::addColumn<bool>("undone");
    const QList<StoredOptionsCase> cases = storedOptionsCases();
    QVERIFY(cases.size() > 70);
    for (const StoredOptionsCase &c : cases) {
        if (c.options.isEmpty())
            continue;
        QTest::newRow(qPrintable(c.transform + QStringLiteral(", input missing")))
            << c.transform << int(StoredOptionsShape::InputMissing) << true << false << false;
        QTest::newRow(qPrintable(c.transform + QStringLiteral(", Verify in Error above")))
            << c.transform << int(StoredOptionsShape::VerifyInError) << true << false << false;
        QTest::newRow(qPrintable(c.transform + QStringLiteral(", auto run off")))
            << c.transform << int(StoredOptionsShape::Plain) << false << false << false;
        // Run once, then everything above it to do again: the values chosen stand, by name.
        QTest::newRow(qPrintable(c.transform + QStringLiteral(", upstream to do after a run")))
            << c.transform << int(StoredOptionsShape::Plain) << true << true << false;
        QTest::newRow(qPrintable(c.transform + QStringLiteral(", undo state after a run")))
            << c.transform << int(StoredOptionsShape::Plain) << true << false << true;
    }
}

void TstStoredOptionEditors::editorsShowStoredOptions()
{
    QFETCH(QString, transform);
    QFETCH(int, shape);
    QFETCH(bool, run);
    QFETCH(bool, upstreamToDo);
    QFETCH(bool, undone);
    const StoredOptionsCase c = storedOptionsCase(transform);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error, path;
    QVERIFY2(writeStoredOptionsDocument(c, StoredOptionsShape(shape), dir.path(),
                                        QStringLiteral("doc"), &path, &error),
             qPrintable(error));
    SceneFixture fixture;
    QVERIFY(loadDocumentFile(path, fixture.scene()));
    if (run)
        fixture.runAll();
    // Undo puts back a copy of the scene made before the change; nothing runs (Auto run off).
    std::unique_ptr<GraphScene> undoState(undone ? fixture.scene()->clone() : nullptr);
    GraphScene *scene = undone ? undoState.get() : fixture.scene();
    auto *item = dynamic_cast<TransformNode *>(storedOptionsItem(scene, StoredOptionsTransformId));
    QVERIFY(item && item->transform());
    if (upstreamToDo) {
        for (Node *node : scene->nodes(false)) {
            if (node != item)
                node->setStatus(StatusToDo, false);
        }
    }

    // The item's panel, as the window shows it when the item is selected.
    ItemPane pane;
    pane.resize(600, 900);
    pane.setSelectedItems({item});
    auto *panel = qobject_cast<TransformItemWidget *>(pane.itemWidget());
    QVERIFY(panel);
    QStringList hidden;
    if (item->transform()->hidesDisabledParameters()) {
        for (const auto &state : item->transform()->shownParameterStates()) {
            if (!state.second)
                hidden << state.first;
        }
    }
    for (const auto &stored : c.options) {
        Parameter *option = item->transform()->parameter(stored.first);
        QVERIFY2(option, qPrintable(stored.first));
        if (!editorKind(option->type()).create)
            continue;
        // Only an option the transform hides (by the stored options) has no editor.
        auto *editor = dynamic_cast<ParameterWidget *>(panel->findEditor(stored.first));
        if (!editor) {
            QVERIFY2(hidden.contains(stored.first), qPrintable(stored.first));
            continue;
        }
        // What the controls hold reads back as what the option stands for: the stored
        // value, its columns by number while they are not known yet.
        QVERIFY2(sameValue(*option, editor->value(), editor->shownValue()),
                 qPrintable(QStringLiteral("%1 (%2): %3 shown for %4")
                                .arg(stored.first, parameterKind(option->type()).name,
                                     QVariant(editor->value()).toString(), stored.second)));
    }
    if (!upstreamToDo && !undone)
        return;
    // Whether a chosen column is gone only a run can tell: none is shown as missing; and the
    // names known before are shown, none as unknown.
    QStringList shown;
    for (const QComboBox *combo : panel->findChildren<QComboBox *>())
        shown << combo->currentText();
    for (const QListWidget *list : panel->findChildren<QListWidget *>()) {
        for (int row = 0; row < list->count(); ++row)
            shown << list->item(row)->text();
    }
    for (const QTableWidget *table : panel->findChildren<QTableWidget *>()) {
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                if (const QTableWidgetItem *cell = table->item(row, column))
                    shown << cell->text();
            }
        }
    }
    for (const QString &text : qAsConst(shown)) {
        QVERIFY2(!text.contains(QStringLiteral("(missing)")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("(unknown)")), qPrintable(text));
    }
}

void TstStoredOptionEditors::keptColumnsShown_data()
{
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<bool>("takenOut");
    QTest::addColumn<QString>("keptRow");
    // Open, the column keeps the name it was chosen by; opened again, only its place is known.
    QTest::newRow("after the narrowed run") << false << false << "C (missing)";
    QTest::newRow("after the narrowed run, taken out") << false << true << "C (missing)";
    QTest::newRow("saved, opened again and run") << true << false << "column 3 (unknown)";
    QTest::newRow("saved, opened again and run, taken out") << true << true << "column 3 (unknown)";
}

void TstStoredOptionEditors::keptColumnsShown()
{
    // Input A,B,C -> Remove Cols -> Copy Cols of columns 1 and 3. The Remove Cols is set to
    // keep column 1 and the items run: the Copy's list shows the kept column 3 after the
    // source's columns, checked, until the user unchecks it; the saved text names it while
    // it is checked; once the Remove Cols keeps every column again, the row is column C.
    QFETCH(bool, reopen);
    QFETCH(bool, takenOut);
    QFETCH(QString, keptRow);
    const StoredOptionsCase c = storedOptionsCaseNamingColumns(QStringLiteral("Copy"));
    QCOMPARE(c.options.value(0).second, QStringLiteral("1^3"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    const std::unique_ptr<SceneFixture> fixture = narrowedDocument(c, dir.path(), reopen, &error);
    QVERIFY2(fixture, qPrintable(error));
    const QString columns = QStringLiteral("Columns");
    const QString kept = keptRow + QStringLiteral(" [x]");
    QCOMPARE(columnListRows(fixture->scene(), columns), QStringList({"A [x]", kept}));
    if (takenOut) {
        QCOMPARE(columnListRows(fixture->scene(), columns, keptRow),
                 QStringList({"A [x]", keptRow + QStringLiteral(" [ ]")}));
        fixture->runAll();
        QCOMPARE(columnListRows(fixture->scene(), columns), QStringList({"A [x]"}));
    }
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QVERIFY(saveDocumentFile(saved, fixture->scene()));
    const auto texts = documentOptionTexts(saved, StoredOptionsTransformId);
    const auto text = std::find_if(texts.cbegin(), texts.cend(),
                                   [&](const auto &option) { return option.first == columns; });
    QVERIFY(text != texts.cend());
    QCOMPARE(storedOptionFields(ParameterType::MultipleColumns, text->second),
             takenOut ? QStringList({"1"}) : QStringList({"1", "3"}));

    QVERIFY(keepStoredOptionsColumns(fixture->scene(), 3));
    fixture->runAll();
    QCOMPARE(columnListRows(fixture->scene(), columns),
             QStringList({"A [x]", "B [ ]", takenOut ? "C [ ]" : "C [x]"}));
}

void TstStoredOptionEditors::columnTakenFromTheLeftShown_data()
{
    QTest::addColumn<QString>("click");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("widened");
    QTest::newRow("left alone") << QString() << QStringList({"B [ ]", "C [x]", "A (missing) [x]"})
                                << QStringList({"A [x]", "B [ ]", "C [x]"});
    QTest::newRow("another column chosen")
        << "B" << QStringList({"B [x]", "C [x]", "A (missing) [x]"})
        << QStringList({"A [x]", "B [x]", "C [x]"});
    // Unchecked, the row stays until the list is shown again.
    QTest::newRow("taken out") << "A (missing)" << QStringList({"B [ ]", "C [x]"})
                               << QStringList({"A [ ]", "B [ ]", "C [x]"});
}

void TstStoredOptionEditors::columnTakenFromTheLeftShown()
{
    // Input A,B,C -> Remove Cols -> Copy Cols of columns 1 and 3, and the Remove Cols set to
    // keep B and C: A's place is B's now, so a save cannot name A. The list shows it as it
    // shows a column taken from the end, an edit of the list keeps it until the user takes it
    // out, and the save names it first.
    QFETCH(QString, click);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, widened);
    const StoredOptionsCase c = storedOptionsCaseNamingColumns(QStringLiteral("Copy"));
    QCOMPARE(c.options.value(0).second, QStringLiteral("1^3"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error, path;
    QVERIFY2(writeStoredOptionsDocument(c, StoredOptionsShape::Narrowable, dir.path(),
                                        QStringLiteral("narrowable"), &path, &error),
             qPrintable(error));
    SceneFixture fixture;
    QVERIFY(loadDocumentFile(path, fixture.scene()));
    fixture.runAll();
    QVERIFY(keepStoredOptionsColumns(fixture.scene(), QList<int>{2, 3}));
    fixture.runAll();
    const QString columns = QStringLiteral("Columns");
    const QStringList clicked = columnListRows(fixture.scene(), columns, click);
    QCOMPARE(clicked.mid(0, 2), rows.mid(0, 2));
    QVERIFY2(clicked.value(2).startsWith(QLatin1String("A (missing)")),
             qPrintable(clicked.join(QLatin1Char(','))));
    fixture.runAll();
    QCOMPARE(columnListRows(fixture.scene(), columns), rows);
    const QStringList leftOut = columnChoicesASaveLeavesOut(fixture.scene());
    if (rows.last().startsWith(QLatin1String("A (missing)")))
        QCOMPARE(leftOut, QStringList{"'Copy Cols' (Id=20), option 'Columns': 'A'"});
    else
        QCOMPARE(leftOut, QStringList());

    QVERIFY(keepStoredOptionsColumns(fixture.scene(), 3));
    fixture.runAll();
    QCOMPARE(columnListRows(fixture.scene(), columns), widened);
}

void TstStoredOptionEditors::keptColumnsShownByEachEditor_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("widened");
    // Open, a column keeps the name it was chosen by; opened again, only its place is known (a
    // Unique's text is saved with its columns' names, so the name is known there too).
    const struct {
        const char *editor, *transform, *option, *open, *reopened, *widened;
    } rows[] = {
        // Levels n ascending, m descending.
        {"sort table", "Sort", "Columns", "m (missing)", "column 2 (unknown)", "m"},
        // Total of V by G.
        {"single column", "Total", "By", "G (missing)", "column 2 (unknown)", "G"},
        {"filter terms", "Filter", "Columns", "code (missing)", "column 4 (unknown)", "code"},
        {"if conditions", "If", "If", "Price (missing)", "column 2 (unknown)", "Price"},
        {"column order", "Reorder", "Columns", "B (missing)", "column 2 (unknown)", "B"},
        {"verify rules", "Verify", "Rules", "Column 2: code (missing)",
         "Column 2: column 2 (unknown)", "Column 2: code"},
        {"aggregate per column", "Unique", "Column_Options", "V (missing)", "V (missing)", "V"},
        // B renamed to A.
        {"column renames", "Rename_Cols", "RenameColumns", "B (missing)", "column 2 (unknown)",
         "B"},
    };
    for (const auto &row : rows) {
        QTest::newRow(qPrintable(QStringLiteral("%1, after the narrowed run").arg(row.editor)))
            << row.transform << row.option << false << row.open << row.widened;
        QTest::newRow(qPrintable(QStringLiteral("%1, saved, opened again and run").arg(row.editor)))
            << row.transform << row.option << true << row.reopened << row.widened;
    }
}

void TstStoredOptionEditors::keptColumnsShownByEachEditor()
{
    // The transform's input is narrowed upstream to its first column and the items run (then
    // saved, opened again and run): the editor shows the column the option keeps beyond it,
    // and the saved text still names it; widened again, the editor shows the column itself.
    QFETCH(QString, transform);
    QFETCH(QString, option);
    QFETCH(bool, reopen);
    QFETCH(QString, kept);
    QFETCH(QString, widened);
    const StoredOptionsCase c = storedOptionsCaseNamingColumns(transform);
    const auto stored = std::find_if(c.options.cbegin(), c.options.cend(),
                                     [&](const auto &set) { return set.first == option; });
    QVERIFY(stored != c.options.cend());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    const std::unique_ptr<SceneFixture> fixture = narrowedDocument(c, dir.path(), reopen, &error);
    QVERIFY2(fixture, qPrintable(error));
    const int width = storedOptionsItem(fixture->scene(), 1)->dataset()->columnCount();
    // A tree row's text goes on after the column's name.
    const auto showsText = [](const QStringList &texts, const QString &text) {
        return std::any_of(texts.cbegin(), texts.cend(), [&text](const QString &shown) {
            return shown == text || shown.startsWith(text + QLatin1Char(' '));
        });
    };
    const QStringList shown = editorTexts(fixture->scene(), option);
    QVERIFY2(showsText(shown, kept), qPrintable(shown.join(QStringLiteral(", "))));
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QVERIFY(saveDocumentFile(saved, fixture->scene()));
    auto *item = dynamic_cast<TransformNode *>(
        storedOptionsItem(fixture->scene(), StoredOptionsTransformId));
    QVERIFY(item && item->transform() && item->transform()->parameter(option));
    const int type = item->transform()->parameter(option)->type();
    for (const auto &text : documentOptionTexts(saved, StoredOptionsTransformId)) {
        if (text.first != option)
            continue;
        QStringList writtenFields = storedOptionFields(type, text.second);
        QStringList readFields = storedOptionFields(type, stored->second);
        // Columns after the last renamed one are not renamed whether or not a field says so.
        for (QStringList *fields : {&writtenFields, &readFields}) {
            while (type == ParameterType::RenameColumns && !fields->isEmpty() &&
                   fields->last() == QStringLiteral("*NORENAME*"))
                fields->removeLast();
        }
        const QString written = writtenFields.join(QLatin1Char('|'));
        const QString read = readFields.join(QLatin1Char('|'));
        // A Verify text once read lists every dataset rule before the column rules.
        if (type == ParameterType::VerifyRules)
            QVERIFY2(written.endsWith(QLatin1Char('|') + read), qPrintable(written));
        else
            QCOMPARE(written, read);
    }

    QVERIFY(keepStoredOptionsColumns(fixture->scene(), width));
    fixture->runAll();
    const QStringList again = editorTexts(fixture->scene(), option);
    QVERIFY2(showsText(again, widened), qPrintable(again.join(QStringLiteral(", "))));
    for (const QString &text : again) {
        QVERIFY2(!text.contains(QStringLiteral("(missing)")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("(unknown)")), qPrintable(text));
    }
}

void TstStoredOptionEditors::keptUniqueColumnTakenOut_data()
{
    QTest::addColumn<bool>("reopen");
    QTest::newRow("after the narrowed run") << false;
    QTest::newRow("saved, opened again and run") << true;
}

void TstStoredOptionEditors::keptUniqueColumnTakenOut()
{
    // Unique of K (Keep unique) and V (Keep last), narrowed to K: setting V's kept row back
    // to "Keep first" takes V out of the saved text; widened again, V is "Keep first".
    QFETCH(bool, reopen);
    const StoredOptionsCase c = storedOptionsCaseNamingColumns(QStringLiteral("Unique"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    const std::unique_ptr<SceneFixture> fixture = narrowedDocument(c, dir.path(), reopen, &error);
    QVERIFY2(fixture, qPrintable(error));
    const QString option = QStringLiteral("Column_Options");
    {
        ItemPane pane;
        ParameterWidget *editor = transformOptionEditor(pane, fixture->scene(), option);
        auto *table = editor ? editor->widget()->findChild<UniqueTableWidget *>() : nullptr;
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 2);
        // Saved, the text goes with its columns' names: V is known by its name either way.
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("V (missing)"));
        QComboBox *combo = table->optionCombo(1);
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), QStringLiteral("Keep last"));
        combo->setCurrentIndex(combo->findText(QStringLiteral("Keep first")));
    }
    fixture->runAll();
    QCOMPARE(editorTexts(fixture->scene(), option).filter(QStringLiteral("(")), QStringList());
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QVERIFY(saveDocumentFile(saved, fixture->scene()));
    for (const auto &text : documentOptionTexts(saved, StoredOptionsTransformId)) {
        if (text.first == option)
            QCOMPARE(storedOptionFields(ParameterType::Unique, text.second), QStringList({"0"}));
    }

    QVERIFY(keepStoredOptionsColumns(fixture->scene(), 2));
    fixture->runAll();
    const QStringList again = editorTexts(fixture->scene(), option);
    QVERIFY2(again.contains(QStringLiteral("V")) && again.contains(QStringLiteral("Keep first")) &&
                 !again.contains(QStringLiteral("Keep last")),
             qPrintable(again.join(QStringLiteral(", "))));
}

void TstStoredOptionEditors::keptVerifyRulesTakenOut_data()
{
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<QString>("kept");
    QTest::newRow("after the narrowed run") << false << "Column 2: code (missing)";
    QTest::newRow("saved, opened again and run") << true << "Column 2: column 2 (unknown)";
}

void TstStoredOptionEditors::keptVerifyRulesTakenOut()
{
    // Verify with rules on column 2, narrowed to column 1: unchecking the kept column's rules
    // takes the column out of the saved text; widened again, column 2 has no rules.
    QFETCH(bool, reopen);
    QFETCH(QString, kept);
    const StoredOptionsCase c = storedOptionsCaseNamingColumns(QStringLiteral("Verify"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    const std::unique_ptr<SceneFixture> fixture = narrowedDocument(c, dir.path(), reopen, &error);
    QVERIFY2(fixture, qPrintable(error));
    const QString option = QStringLiteral("Rules");
    // The columns the saved text lists rules for: after the dataset rules (a count, then five
    // fields each), each column's number, type, rule count and rules (five fields each).
    const auto savedColumns = [&](const QString &path) {
        QList<int> columns;
        if (!saveDocumentFile(path, fixture->scene()))
            return QList<int>({-1});
        for (const auto &text : documentOptionTexts(path, StoredOptionsTransformId)) {
            if (text.first != option)
                continue;
            const QStringList fields = storedOptionFields(ParameterType::VerifyRules, text.second);
            for (int at = 1 + 5 * fields.value(0).toInt(); at + 2 < fields.size();
                 at += 3 + 5 * fields.at(at + 2).toInt())
                columns << fields.at(at).toInt();
        }
        return columns;
    };
    QVERIFY(savedColumns(dir.filePath(QStringLiteral("kept.transform"))).contains(2));
    {
        ItemPane pane;
        ParameterWidget *editor = transformOptionEditor(pane, fixture->scene(), option);
        auto *tree = editor ? editor->widget()->findChild<QTreeWidget *>() : nullptr;
        QVERIFY(tree);
        QTreeWidgetItem *column = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !column; ++it) {
            if ((*it)->text(0).startsWith(kept + QLatin1Char(' ')))
                column = *it;
        }
        QVERIFY(column);
        QVERIFY2(column->text(0).contains(QStringLiteral("2 rules active")),
                 qPrintable(column->text(0)));
        for (int i = 0; i < column->childCount(); ++i) {
            if (column->child(i)->checkState(0) == Qt::Checked)
                column->child(i)->setCheckState(0, Qt::Unchecked);
        }
    }
    fixture->runAll();
    // The saved text no longer lists the column; opened and widened again, column 2 has no
    // rule.
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QVERIFY(!savedColumns(saved).contains(2));
    SceneFixture opened;
    QVERIFY(loadDocumentFile(saved, opened.scene()));
    opened.runAll();
    QVERIFY(keepStoredOptionsColumns(opened.scene(), 2));
    opened.runAll();
    const QStringList again =
        editorTexts(opened.scene(), option).filter(QStringLiteral("Column 2:"));
    QCOMPARE(again.size(), 1);
    QVERIFY2(again.first().contains(QStringLiteral(" 0 rules active")), qPrintable(again.first()));
}

void TstStoredOptionEditors::keptEntryTakenOutByBulkCommand_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<QString>("kept");
    for (bool reopen : {false, true}) {
        const QString road =
            reopen ? QStringLiteral("saved, opened again and run") : QStringLiteral("open");
        // B renamed to A: "Reset all to original name".
        QTest::newRow(qPrintable(QStringLiteral("rename reset, %1").arg(road)))
            << "Rename_Cols" << QString() << reopen
            << (reopen ? "column 2 (unknown)" : "B (missing)");
        // An entry for column 2 whose one rule is not ticked ("0 rules active"): "Uncheck
        // all" has nothing to untick, and takes the entry out all the same.
        QTest::newRow(
            qPrintable(QStringLiteral("verify entry without a ticked rule, %1").arg(road)))
            << "Verify"
            << "0^2^0^1^4^7^^2^0" << reopen
            << (reopen ? "Column 2: column 2 (unknown)" : "Column 2: code (missing)");
    }
}

void TstStoredOptionEditors::keptEntryTakenOutByBulkCommand()
{
    // The transform's input narrowed to its first column: the editor lists the entry of the
    // gone column and the bulk command takes it out of the option; the item runs without a
    // warning naming it, and widened again the column has no entry.
    QFETCH(QString, transform);
    QFETCH(QString, rules);
    QFETCH(bool, reopen);
    QFETCH(QString, kept);
    StoredOptionsCase c = storedOptionsCaseNamingColumns(transform);
    if (!rules.isEmpty())
        c.options = {{QStringLiteral("Rules"), rules}};
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    const std::unique_ptr<SceneFixture> fixture = narrowedDocument(c, dir.path(), reopen, &error);
    QVERIFY2(fixture, qPrintable(error));
    const QString option =
        rules.isEmpty() ? QStringLiteral("RenameColumns") : QStringLiteral("Rules");
    auto *item = dynamic_cast<TransformNode *>(
        storedOptionsItem(fixture->scene(), StoredOptionsTransformId));
    QVERIFY(item);
    QCOMPARE(nodeStatusName(item->status()), nodeStatusName(StatusDone));
    QVERIFY2(item->warnings().join('\n').contains(QStringLiteral("not found in the input")),
             qPrintable(item->warnings().join('\n')));
    {
        ItemPane pane;
        ParameterWidget *editor = transformOptionEditor(pane, fixture->scene(), option);
        QVERIFY(editor);
        if (auto *renames = dynamic_cast<RenameColumnsParameterWidget *>(editor->widget())) {
            QCOMPARE(renames->table()->rowCount(), 2);
            QCOMPARE(renames->table()->oldName(1), kept);
            QCOMPARE(renames->table()->newName(1), QStringLiteral("A"));
            renames->buttons().at(7)->click();
        } else {
            auto *verify = dynamic_cast<VerifyRulesParameterWidget *>(editor->widget());
            QVERIFY(verify);
            const QStringList shown = editorTexts(fixture->scene(), option);
            QVERIFY2(std::any_of(shown.cbegin(), shown.cend(),
                                 [&kept](const QString &text) {
                                     return text.startsWith(kept + QLatin1Char(' '));
                                 }),
                     qPrintable(shown.join(QStringLiteral(", "))));
            verify->uncheckButton()->click();
        }
    }
    fixture->runAll();
    QCOMPARE(nodeStatusName(item->status()), nodeStatusName(StatusDone));
    QVERIFY2(!item->warnings().join('\n').contains(QStringLiteral("not found in the input")),
             qPrintable(item->warnings().join('\n')));
    const QStringList after = editorTexts(fixture->scene(), option);
    for (const QString &text : after) {
        QVERIFY2(!text.contains(QStringLiteral("(missing)")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("(unknown)")), qPrintable(text));
    }
    const Parameter *held = item->transform()->parameter(option);
    QVERIFY(held);
    if (held->type() == ParameterType::RenameColumns) {
        QCOMPARE(held->columnRenames().size(), 0);
    } else {
        // The tree writes the rules of every column it has shown (unticked ones too): only
        // the gone column's entry must have left.
        for (const ColumnRef &ref : held->verifyRules().listedColumns())
            QVERIFY2(held->columnNumberOf(ref).value() > 0, qPrintable(held->toString()));
    }
}

QTEST_MAIN(TstStoredOptionEditors)
#include "tst_storedoptioneditors.moc"
