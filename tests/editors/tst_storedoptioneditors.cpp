// Every option editor of every transform kind shows the option the document stores before
// the transform has run: with its input missing, below a Verify that ends in Error, and with
// nothing run yet (Auto run off); and an undo state of a scene that has run shows its
// columns by the names shown before, while it waits for its run.

#include "support/documentfiles.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/storedoptionsdocument.h"

#include "editors/editorkinds.h"
#include "editors/parameterwidget.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "graph/transformnode.h"
#include "panes/itempane.h"
#include "panes/transformitemwidget.h"
#include "transform/parameter.h"
#include "transform/parameterkinds.h"
#include "transform/records/verifyrule.h"
#include "transform/transform.h"

#include <QComboBox>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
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

} // namespace

class TstStoredOptionEditors : public QObject
{
    Q_OBJECT

private slots:
    void editorsShowStoredOptions_data();
    void editorsShowStoredOptions();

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

QTEST_MAIN(TstStoredOptionEditors)
#include "tst_storedoptioneditors.moc"
