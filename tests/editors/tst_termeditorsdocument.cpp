/*
 * Edits transform options through their real editor widgets, then checks that the edits survive
 * saving and a separate command line run. Each test fills a template document in a temporary
 * directory, loads it into a scene and finds the parameters to edit by transform name. The
 * in-process scene only serves the editors. The expected rows are compared with files written by
 * the command line run of the saved document, so an edit that never reached the parameter or the
 * saved text shows up as wrong output.
 */
#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "editors/editorkinds.h"
#include "editors/filtercolumnsparameterwidget.h"
#include "editors/namechangedialogs.h"
#include "editors/renamecolumnsparameterwidget.h"
#include "editors/replacetermsparameterwidget.h"
#include "editors/sortcolumnsparameterwidget.h"
#include "graph/graphscene.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "transform/transform.h"
#include "widgets/singlecolumnfilteredwidget.h"

#include "support/clipboardtext.h"
#include "support/documentfiles.h"
#include "support/quarrowprocess.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"

#include "data/enumerationsio.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <QMap>

// Documents whose sort, filter, rename, replace and pivot options are set through their
// editors, saved and run on the command line.
class TstTermEditorsDocument : public QObject
{
    Q_OBJECT

private slots:
    void setThroughEditorsRunsFromCommandLine();
    void filterSwitchedToRemoveBeforeRunning();

private:
    // A member rather than a local, so it is in place before the first test and lasts until the
    // last one has finished.
    ScratchSettings m_settings;
};

namespace
{

const QString TermEditorFixtures = QStringLiteral(QUARROW_FIXTURES "/document/termeditors/");

// Returns the path of the filled document, or an empty string when the template cannot be read or
// the copy cannot be opened for writing.
QString writeTermsDocument(const QTemporaryDir &dir, const QMap<QString, QString> &values)
{
    QFile in(TermEditorFixtures + QStringLiteral("chain.transform"));
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(in.readAll());
    // The key SORT replaces the text %SORT%. Values go in as raw document text, so separators must
    // already be written as &#31;.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text.replace(QStringLiteral("%%1%").arg(it.key()), it.value());
    // Matching the whole attribute, quotes included, leaves other mentions of a file name alone
    // while these paths become absolute ones in the temporary directory.
    for (const QString &name : {"sales.csv", "result.csv", "pivot.csv"})
        text.replace(QStringLiteral("path=\"%1\"").arg(name),
                     QStringLiteral("path=\"%1\"").arg(dir.filePath(name)));
    const QString path = dir.filePath(QStringLiteral("chain.transform"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    out.write(text.toUtf8());
    QFile::copy(TermEditorFixtures + QStringLiteral("sales.csv"),
                dir.filePath(QStringLiteral("sales.csv")));
    return path;
}

// FILTER is the one value that is not blank: it holds two leading fields and no term. The second
// test's value continues after such a pair with 1, 1 and North.
QMap<QString, QString> emptyOptions()
{
    return {{"SORT", ""},    {"FILTER", "1&#31;0"}, {"RENAME", ""},
            {"REPLACE", ""}, {"PIVOT_ROWS", ""},    {"PIVOT_COLUMNS", ""}};
}

// The first transform of that name wins; nodes of other kinds fail the cast and are skipped. Null
// when there is none.
TransformNode *item(GraphScene *scene, const QString &transformName)
{
    for (Node *node : scene->nodes(false)) {
        auto *found = dynamic_cast<TransformNode *>(node);
        if (found && found->transform() && found->transform()->name() == transformName)
            return found;
    }
    return nullptr;
}

Parameter *termOption(GraphScene *scene, const QString &transformName, const QString &name)
{
    TransformNode *found = item(scene, transformName);
    return found ? found->transform()->parameter(name) : nullptr;
}

// Puts the transform back to do after an edit, ahead of the next runAll(). An unknown name is
// silently ignored.
void markTermsChanged(GraphScene *scene, const QString &transformName)
{
    if (TransformNode *found = item(scene, transformName))
        found->setStatus(StatusToDo, true);
}

// Returns the output's lines. A failure comes back as a one-entry list such as "exit code 1", so
// the caller's QCOMPARE prints the reason beside the expected rows.
QStringList runAndRead(const QTemporaryDir &dir, const QString &document, const QString &alias)
{
    QuarrowRunOptions options;
    options.workingDirectory = dir.path();
    options.home = dir.path();
    options.configHome = dir.filePath(QStringLiteral("cfg"));
    // Alias "result" gives result-out.csv, which differs from the result.csv named in the
    // document, so a file left there by the scene's own run is not read by mistake.
    const QString output = dir.filePath(alias + QStringLiteral("-out.csv"));
    const QuarrowRunResult run =
        runQuarrow({QStringLiteral("-cli"), document, QStringLiteral("-file"),
                    QStringLiteral("sales=") + dir.filePath(QStringLiteral("sales.csv")),
                    QStringLiteral("-file"), alias + QStringLiteral("=") + output},
                   options);
    if (run.exitCode != 0)
        return {QStringLiteral("exit code %1").arg(run.exitCode)};
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("no output")};
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left in place would become part of the first column name and break the
    // comparison.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

void TstTermEditorsDocument::setThroughEditorsRunsFromCommandLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeTermsDocument(dir, emptyOptions());
    QVERIFY(!path.isEmpty());
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(loadDocumentFile(path, scene));
    // Run once before any editor opens, so that the editors have processed input to take their
    // columns from.
    fixture.runAll();
    // Declared after the fixture and so destroyed before it: editors owned by this widget go while
    // the scene's parameters still exist.
    QWidget parent;

    // Sort: Region ascending, then Qty descending.
    Parameter *sort = termOption(scene, "Sort", "Columns");
    QVERIFY(sort);
    auto *sortEditor =
        dynamic_cast<SortColumnsParameterWidget *>(createOptionEditor(*sort, &parent));
    QVERIFY(sortEditor);
    sortEditor->addButton()->click();
    sortEditor->addButton()->click();
    // Indexes count from 0, so 2 is Qty after Region and Product. The first row stays as it was
    // added.
    qobject_cast<SingleColumnFilteredWidget *>(sortEditor->table()->cellWidget(1, 0))
        ->setCurrentIndex(2);
    qobject_cast<QComboBox *>(sortEditor->table()->cellWidget(1, 1))->setCurrentIndex(1);
    markTermsChanged(scene, "Sort");
    fixture.runAll();

    // Filter: keep the North rows, pasted as text.
    Parameter *filter = termOption(scene, "Filter", "Columns");
    auto *filterEditor =
        dynamic_cast<FilterColumnsParameterWidget *>(createOptionEditor(*filter, &parent));
    QVERIFY(filterEditor);
    // Cleared first, so the pasted term is the only one.
    filterEditor->clearButton()->click();
    setClipboardText(QStringLiteral("1,1,North"));
    filterEditor->pasteButton()->click();
    filterEditor->keepCombo()->setCurrentIndex(0);
    markTermsChanged(scene, "Filter");
    fixture.runAll();

    // Rename Cols: prefix every name with "s_".
    Parameter *rename = termOption(scene, "Rename_Cols", "RenameColumns");
    auto *renameEditor =
        dynamic_cast<RenameColumnsParameterWidget *>(createOptionEditor(*rename, &parent));
    QVERIFY(renameEditor);
    // One row for each of Region, Product and Qty.
    QCOMPARE(renameEditor->table()->rowCount(), 3);
    QString example;
    QCOMPARE(renameEditor->table()->addPrefixSuffix(true, "s_", false, true, example), 3);
    markTermsChanged(scene, "Rename_Cols");
    fixture.runAll();

    // Replace: apple becomes Apple.
    Parameter *replace = termOption(scene, "Replace_Multi", "Replace");
    auto *replaceEditor =
        dynamic_cast<ReplaceTermsParameterWidget *>(createOptionEditor(*replace, &parent));
    QVERIFY(replaceEditor);
    replaceEditor->clearButton()->click();
    setClipboardText(QStringLiteral("1,apple,Apple"));
    replaceEditor->pasteButton()->click();
    // No run is needed here: the runAll() after the pivot edits covers this change too.
    markTermsChanged(scene, "Replace_Multi");

    // Pivot: products across, regions down.
    Parameter *pivotRows = termOption(scene, "Pivot", "Rows");
    Parameter *pivotColumns = termOption(scene, "Pivot", "Columns");
    auto *rowsEditor =
        dynamic_cast<SortColumnsParameterWidget *>(createOptionEditor(*pivotRows, &parent));
    auto *columnsEditor =
        dynamic_cast<SortColumnsParameterWidget *>(createOptionEditor(*pivotColumns, &parent));
    QVERIFY(rowsEditor && columnsEditor);
    rowsEditor->addButton()->click();
    // Index 1 puts Region down the side, while the row added for the columns keeps its initial
    // choice, Product.
    qobject_cast<SingleColumnFilteredWidget *>(rowsEditor->table()->cellWidget(0, 0))
        ->setCurrentIndex(1);
    columnsEditor->addButton()->click();
    markTermsChanged(scene, "Pivot");
    fixture.runAll();

    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QVERIFY(saveDocumentFile(saved, scene));
    QCOMPARE(runAndRead(dir, saved, "result"),
             (QStringList{"s_Region,s_Product,s_Qty", "North,pear,20", "North,Apple,15",
                          "North,Apple,5"}));
    // North has apple 15 + 5 = 20 and pear 20; a pair with no rows gives 0. East, South, the plain
    // header and lower-case apple show that the pivot takes its data from before the filter,
    // rename and replace.
    QCOMPARE(runAndRead(dir, saved, "pivot"),
             (QStringList{"Region,apple,pear", "East,7,0", "North,20,20", "South,0,12"}));
}

void TstTermEditorsDocument::filterSwitchedToRemoveBeforeRunning()
{
    // Opened without running: the Filter's input is unprocessed. Switching it to Remove
    // keeps its term on its own column, and the saved document filters on it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QMap<QString, QString> values = emptyOptions();
    values["SORT"] = "3";
    values["FILTER"] = "1&#31;0&#31;1&#31;1&#31;North";
    // No expected row contains zzz, so this replacement leaves the data as it is.
    values["REPLACE"] = "0&#31;zzz&#31;y";
    values["PIVOT_ROWS"] = "2";
    values["PIVOT_COLUMNS"] = "1";
    const QString path = writeTermsDocument(dir, values);
    SceneFixture fixture;
    GraphScene *scene = fixture.scene();
    QVERIFY(loadDocumentFile(path, scene));
    Parameter *filter = termOption(scene, "Filter", "Columns");
    QVERIFY(filter);
    QWidget parent;
    auto *editor =
        dynamic_cast<FilterColumnsParameterWidget *>(createOptionEditor(*filter, &parent));
    QVERIFY(editor);
    // Document text still pending: nothing is editable yet. Resolve it as processing would
    // once the input is ready, without running the Filter's input.
    if (!editor->keepCombo()->isEnabled()) {
        // The order matters: the full run makes the columns known, then Sort is put back to do so
        // that the Filter's source is unready again, and only then does the editor reread its
        // parameter.
        fixture.runAll();
        item(scene, "Sort")->setStatus(StatusToDo, true);
        editor->updateFromParameter();
    }
    QVERIFY(editor->keepCombo()->isEnabled());
    QVERIFY(!editor->sourceReady());
    // Index 1 is Remove, where the other test uses 0 for keep. The North rows go, leaving East and
    // South.
    editor->keepCombo()->setCurrentIndex(1);
    const QString saved = dir.filePath(QStringLiteral("saved.transform"));
    QVERIFY(saveDocumentFile(saved, scene));
    QCOMPARE(runAndRead(dir, saved, "result"),
             (QStringList{"Region,Product,Qty", "East,apple,7", "South,pear,12"}));
}

// Widgets and the clipboard need the QApplication that this macro creates.
QTEST_MAIN(TstTermEditorsDocument)
#include "tst_termeditorsdocument.moc"
