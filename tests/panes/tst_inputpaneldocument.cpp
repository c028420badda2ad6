// Inputs set up through the input panel (type, long or wide, manual fixed widths, a schema,
// meta information), saved, and run on the command line; saved again unedited, the
// document is byte for byte the same.

#include "panes/inputitemwidget.h"
#include "panes/itempane.h"

#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "graph/graphscene.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "widgets/fixedwidthautomanualwidget.h"
#include "widgets/fixedwidthmanualdialog.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/metainfowidget.h"
#include "widgets/schemadialog.h"
#include "widgets/schemawidget.h"
#include "widgets/tablewidget.h"

#include "support/autorunhooks.h"
#include "support/documentfiles.h"
#include "support/quarrowprocess.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace
{

// A document's bytes without the line that records when it was saved.
QByteArray documentWithoutSaveLine(const QString &path)
{
    // Splitting and joining on the same newline gives back each remaining byte unchanged, carriage
    // returns and a final newline included, so only the save line can drop out of a comparison.
    QList<QByteArray> lines = fileBytes(path).split('\n');
    lines.erase(
        std::remove_if(lines.begin(), lines.end(),
                       [](const QByteArray &line) { return line.contains("<last_saved_by "); }),
        lines.end());
    return lines.join('\n');
}

// Call this before the statement that opens the dialog. The zero timer is only queued here and
// fires once the dialog's own event loop runs, while the opening statement is still blocked. The
// act has to close the dialog, or that statement does not return. If the active modal widget is
// not a T, act is not called.
template <class T> void actOnNextPanelDialog(const std::function<void(T *)> &act)
{
    QTimer::singleShot(0, [act] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()))
            act(dialog);
    });
}

// The working directory, home and configuration directory all lie in the test's temporary
// directory, which keeps the user's own files and settings out of the run.
QuarrowRunResult runCli(const QTemporaryDir &dir, const QString &document)
{
    QuarrowRunOptions options;
    options.workingDirectory = dir.path();
    options.home = dir.path();
    options.configHome = dir.filePath(QStringLiteral("cfg"));
    return runQuarrow({QStringLiteral("-cli"), document}, options);
}

} // namespace

class TstInputPanelDocument : public QObject
{
    Q_OBJECT

private slots:
    void setUpThroughPanelRunsFromCommandLine();
    void schemaRefusingExtraColumnsFailsTheRun();

private:
    // Returns null when the pane's widget for the item is not an InputItemWidget, so callers check
    // the result before use. The pointer belongs to the current selection and is fetched again
    // after another node is selected.
    InputItemWidget *show(Node *item)
    {
        m_pane.setSelectedItems({item});
        return qobject_cast<InputItemWidget *>(m_pane.itemWidget());
    }

    // Declared ahead of the pane so that it is constructed first and destroyed last.
    ScratchSettings m_settings;
    ItemPane m_pane;
};

void TstInputPanelDocument::setUpThroughPanelRunsFromCommandLine()
{
    AutoRunHooks hooks(false);
    m_settings.settings().setCachedValue(QStringLiteral("tip_long_or_wide"), true);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The two records have tag lists of unequal length. Read wide, x and y share the row of id 1,
    // which makes two data rows in all, the count checked further down as "rows 2".
    QVERIFY(
        writeFileBytes(dir.filePath("rows.json"),
                       "[{\"id\": 1, \"tags\": [\"x\", \"y\"]}, {\"id\": 2, \"tags\": [\"z\"]}]"));
    QVERIFY(writeFileBytes(dir.filePath("fixed.txt"), "id  name\n1   ann \n22  bob \n"));
    SceneFixture fixture;
    // Created as delimited although the file holds JSON, so that only the change in the type box
    // can make it JSON.
    auto *json = fixture.add(
        new InputNode(FormatDelimited, dir.filePath("rows.json"), QString(), "rows"), 0, 0);
    auto *fixed = fixture.add(
        new InputNode(FormatFixedWidth, dir.filePath("fixed.txt"), QString(), "fixed"), 0, 100);
    auto *jsonOut = fixture.add(
        new OutputNode(FormatDelimited, dir.filePath("json.csv"), QString(), "jsonout"), 200, 0);
    auto *fixedOut = fixture.add(
        new OutputNode(FormatDelimited, dir.filePath("fixed.csv"), QString(), "fixedout"), 200,
        100);
    fixture.link(json, jsonOut);
    fixture.link(fixed, fixedOut);
    // This first run comes before any panel edit, because the fixed width dialog below starts from
    // widths the reader has guessed.
    fixture.runAll();

    // JSON, read wide, through the type and format boxes.
    InputItemWidget *panel = show(json);
    QVERIFY(panel);
    // The entry is found by its stored value, so the order of the box does not matter.
    panel->fileTypeBox()->setCurrentIndex(panel->fileTypeBox()->findData(int(FormatJson)));
    // QComboBox emits no change signal when the index is already current. Going to 0 first makes
    // the step to 1 a real change whatever the box showed before.
    panel->longOrWideBox()->setCurrentIndex(0);
    panel->longOrWideBox()->setCurrentIndex(1);
    QCOMPARE(json->fileType(), int(FormatJson));
    QCOMPARE(json->longOrWide(), int(WideMoreColumns));
    // Meta information at the end.
    actOnNextPanelDialog<MetaInfoTextDialog>([](MetaInfoTextDialog *dialog) {
        dialog->textEdit()->setText(QStringLiteral("rows $(DataRows)"));
        dialog->accept();
    });
    // Changing the index opens the dialog and returns after the queued act has accepted it, so the
    // node can be checked straight away.
    panel->metaInfoEditor()->comboBox()->setCurrentIndex(MetaAtEnd);
    QCOMPARE(json->metaInfoPosition(), int(MetaAtEnd));
    QCOMPARE(json->metaInfoText(), QStringLiteral("rows $(DataRows)"));

    // Fixed widths: manual, from the reader's guess merged into one column and split again.
    panel = show(fixed);
    QVERIFY(panel);
    actOnNextPanelDialog<FixedWidthManualDialog>([](FixedWidthManualDialog *dialog) {
        dialog->selectRows(0, dialog->widths().size() - 1);
        // Clicking a disabled button does nothing.
        if (dialog->mergeButton()->isEnabled())
            dialog->mergeButton()->click();
        // After the merge a single row is left. Splitting row 0 turns that one width into two, the
        // size checked below, however many columns the guess had.
        dialog->selectRows(0, 0);
        dialog->splitButton()->click();
        dialog->accept();
    });
    panel->fixedWidthEditor()->comboBox()->setCurrentIndex(1);
    QCOMPARE(fixed->fixedWidthsMode(), int(FixedWidthManual));
    QCOMPARE(fixed->fixedWidths().size(), 2);

    // Run again with the edited settings; these outputs are the reference for the command line
    // run.
    fixture.runAll();
    QCOMPARE(json->status(), int(StatusDone));
    QCOMPARE(fixed->status(), int(StatusDone));
    const QByteArray jsonExpected = fileBytes(dir.filePath("json.csv"));
    const QByteArray fixedExpected = fileBytes(dir.filePath("fixed.csv"));
    QVERIFY(jsonExpected.contains("rows 2"));
    QVERIFY(!fixedExpected.isEmpty());

    const QString document = dir.filePath("panel.transform");
    QVERIFY(saveDocumentFile(document, fixture.scene()));
    // With the outputs removed, the comparisons below can only pass on files the command line run
    // has written.
    QFile::remove(dir.filePath("json.csv"));
    QFile::remove(dir.filePath("fixed.csv"));
    const QuarrowRunResult run = runCli(dir, document);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(fileBytes(dir.filePath("json.csv")), jsonExpected);
    QCOMPARE(fileBytes(dir.filePath("fixed.csv")), fixedExpected);

    // Opened and saved again without edits: the same bytes.
    SceneFixture reopened;
    QVERIFY(loadDocumentFile(document, reopened.scene()));
    // Read before the next save, which overwrites the same path.
    const QByteArray first = documentWithoutSaveLine(document);
    QVERIFY(saveDocumentFile(document, reopened.scene()));
    QCOMPARE(documentWithoutSaveLine(document), first);
}

void TstInputPanelDocument::schemaRefusingExtraColumnsFailsTheRun()
{
    AutoRunHooks hooks(false);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFileBytes(dir.filePath("in.csv"), "a,b\n1,2\n"));
    SceneFixture fixture;
    auto *input = fixture.add(
        new InputNode(FormatDelimited, dir.filePath("in.csv"), QString(), QString()), 0, 0);
    auto *output = fixture.add(
        new OutputNode(FormatDelimited, dir.filePath("out.csv"), QString(), QString()), 200, 0);
    fixture.link(input, output);
    // The schema is filled from the columns this run reads, a and b.
    fixture.runAll();
    InputItemWidget *panel = show(input);
    QVERIFY(panel);
    // The schema starts from the columns read; extra columns are an error.
    actOnNextPanelDialog<SchemaDialog>([](SchemaDialog *dialog) {
        // The index chosen here is the value expected in extraColumns below.
        dialog->extraColumnsComboBox()->setCurrentIndex(2);
        dialog->accept();
    });
    panel->schemaEditor()->comboBox()->setCurrentIndex(1);
    QVERIFY(input->schema().inUse);
    QCOMPARE(input->schema().columnNames, (QStringList{"a", "b"}));
    QCOMPARE(input->schema().extraColumns, 2);
    const QString document = dir.filePath("schema.transform");
    QVERIFY(saveDocumentFile(document, fixture.scene()));

    // The input still matches the schema here, which shows that the later failure comes from the
    // added column and not from the document.
    QuarrowRunResult run = runCli(dir, document);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFile::exists(dir.filePath("out.csv")));
    // A new column in the input: the run fails and writes nothing.
    QFile::remove(dir.filePath("out.csv"));
    QVERIFY(writeFileBytes(dir.filePath("in.csv"), "a,b,c\n1,2,3\n"));
    run = runCli(dir, document);
    // A failure prints what the process wrote to both streams.
    QVERIFY2(run.exitCode > 0, qPrintable(run.standardOutput + run.standardError));
    QVERIFY(!QFile::exists(dir.filePath("out.csv")));
}

// Supplies the QApplication that the widgets need. The moc file is included because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TstInputPanelDocument)
#include "tst_inputpaneldocument.moc"
