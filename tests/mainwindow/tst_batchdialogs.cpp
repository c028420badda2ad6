// The Batch Process, Command Line and Open Recent windows on the offscreen platform: their
// tables and texts, batch runs with their logs, Stop and progress, and the window commands
// that open them.

#include "app/application.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/enumerationsui.h"
#include "data/fileformat.h"
#include "document/batchsettings.h"
#include "document/commandlinetext.h"
#include "graph/graphscene.h"
#include "input/inputnode.h"
#include "mainwindow/batchprocessdialog.h"
#include "mainwindow/commandlinedialog.h"
#include "mainwindow/documentcontroller.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/openrecentdialog.h"
#include "output/outputnode.h"
#include "transforms/registry.h"
#include "widgets/browsefilewidget.h"
#include "widgets/browsefolderwidget.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/logresultswidget.h"
#include "widgets/tablewidget.h"

#include "document/batchtestdocument.h"
#include "support/targetquestions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace
{

QString s_batchAppFolder;
QStringList s_batchMessages;
// What chooseRecent was last offered, and below it what it answers. They are globals because the
// chooser is a plain function with no object to keep them in.
QStringList s_listed;
QString s_choice;

// Installed as the document message handler. It keeps the texts in order of arrival, and init()
// empties the list so that a test sees just its own.
void recordBatchMessage(const QString &text)
{
    s_batchMessages << text;
}

// Stands in for the Open Recent window: it records the paths it is offered and returns the choice
// the test prepared.
QString chooseRecent(const QStringList &listed)
{
    s_listed = listed;
    return s_choice;
}

} // namespace

// Most tests follow one path: write input files, load a small document into the scene, build the
// dialog on it, set cells, call onProcess() and then read the results text, the counters and the
// files. One object serves all tests, so init() and cleanup() renew the folder, the scene and the
// batch settings around each test and each data row.
class TestBatchDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void columnsHeadersAndFirstRow();
    void storedValuesAppliedEmptyOnesIncluded();
    void wildcardRowRunsEachFileWithProgress();
    void twoAliasesGiveSixRunsFirstSlowest();
    void linesByVerbosity_data();
    void linesByVerbosity();
    void logFileMarksErrorsInUtf8();
    void missingInputRowRunsNothing_data();
    void missingInputRowRunsNothing();
    void failedItemCountsAsError();
    void outputCellAsksAsItsOutputWrites();
    void folderMasksKeptAndEmptyReadsExplained();
    void enterInACellKeepsTheDialogOpen_data();
    void enterInACellKeepsTheDialogOpen();
    void sheetQuestionAnsweredByKeysKeepsTheDialogOpen_data();
    void sheetQuestionAnsweredByKeysKeepsTheDialogOpen();
    void tableEditedByKeyboard_data();
    void tableEditedByKeyboard();
    void tabCycleReachesEveryControl();
    void stopInSecondOfFiveRuns();
    void rowReplacingAnotherRowsFilesAsks_data();
    void rowReplacingAnotherRowsFilesAsks();
    void replaceQuestionNamesTheRowOfEachFile();
    void clearBeforeAppendOncePerBatch();
    void batchActionChecksAndMarksModified();
    void commandLineDialogLoopRows();
    void openRecentFilterDuplicatesAndCancel();
    void openRecentEnablingAndStartupChoice();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // The default text is a header and two rows. Some checks count on it: five line ends for two
    // files read into one, and one "x,1" for each run appended to a file.
    void writeCsv(const QString &name, const QByteArray &text = "name,n\nx,1\ny,2\n");
    // Loads a document of one file input "in" (reading `input`) into an Overwrite output "out"
    // writing `output` (write mode `mode`).
    void loadSimple(const QString &input, const QString &output, int mode = WriteOverwrite);
    // The dialog works on m_scene and m_batch by pointer, so a test has to let go of it before
    // cleanup() runs.
    std::unique_ptr<BatchProcessDialog> makeDialog();
    BrowseFileWidget *fileCell(BatchProcessDialog *dialog, int row, int column);
    // Shows the dialog and puts the focus into the path of its first output cell, selected;
    // null when that fails.
    QLineEdit *focusFirstOutputCell(BatchProcessDialog *dialog);
    // Runs the loaded document and makes its output write "Multiple files" named by the
    // input's first column, without asking; false when the document lacks either item.
    bool writeToFilesOfFirstColumn();

    // The scene and the settings hold paths into this folder, and cleanup() therefore drops the
    // scene before the folder is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<GraphScene> m_scene;
    BatchSettings m_batch;
};

// QtTest calls this before every test function and every data row. The settings object outlives a
// single test, so the recent lists and the start-up choice are put back to empty and 0 for tests
// that build a main window.
void TestBatchDialogs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_scene = std::make_unique<GraphScene>();
    m_batch.clear();
    s_batchMessages.clear();
    settings()->setCachedValue(QStringLiteral("recent_docs"), QStringList());
    settings()->setCachedValue(QStringLiteral("recent_docs_window"), QStringList());
    settings()->setOpenPreviousAtStart(0);
}

void TestBatchDialogs::cleanup()
{
    m_scene.reset();
    m_dir.reset();
}

void TestBatchDialogs::writeCsv(const QString &name, const QByteArray &text)
{
    // QFile does not create folders, so a name such as "in/b.csv" needs its folder made first. For
    // a plain name this is the test folder, which is already there.
    QDir(m_dir->path()).mkpath(QFileInfo(path(name)).path());
    QFile file(path(name));
    // QVERIFY returns from this helper alone: the test is marked as failed, but its function
    // carries on after the call.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void TestBatchDialogs::loadSimple(const QString &input, const QString &output, int mode)
{
    const QString document = path(QStringLiteral("doc.transform"));
    // The ids 1 and 10 are what the link {1, 10} refers to, joining the input to the output. The
    // aliases "in" and "out" become the dialog's columns and are the keys under which batch values
    // are stored.
    TestItem out{TestItem::Output, 10, "out", output};
    out.mode = mode;
    QVERIFY(writeTestDocument(document, {{TestItem::File, 1, "in", input}, out}, {{1, 10}}));
    // An empty string means the document was loaded; anything else is shown as the difference in
    // the failed comparison.
    QCOMPARE(loadTestDocument(document, m_scene.get()), QString());
}

std::unique_ptr<BatchProcessDialog> TestBatchDialogs::makeDialog()
{
    // The stored batch values are read when the dialog is built, so tests that need them fill
    // m_batch before they call this.
    return std::make_unique<BatchProcessDialog>(nullptr, m_scene.get(), &m_batch,
                                                path(QStringLiteral("doc.transform")));
}

// Input columns come before output columns. After loadSimple, column 0 is the input "in" and
// column 1 the output "out". The result is null when the cell holds another kind of widget or
// none.
BrowseFileWidget *TestBatchDialogs::fileCell(BatchProcessDialog *dialog, int row, int column)
{
    return qobject_cast<BrowseFileWidget *>(dialog->tableWidget()->cellWidget(row, column));
}

QLineEdit *TestBatchDialogs::focusFirstOutputCell(BatchProcessDialog *dialog)
{
    dialog->show();
    // A line edit can take the keyboard focus only once its window is active, so asking for the
    // focus earlier would be lost on a slow start.
    if (!QTest::qWaitForWindowActive(dialog))
        return nullptr;
    BrowseFileWidget *cell = fileCell(dialog, 0, 1);
    auto *edit = cell ? cell->findChild<QLineEdit *>() : nullptr;
    if (!edit)
        return nullptr;
    edit->setFocus();
    if (!QTest::qWaitFor([edit] { return edit->hasFocus(); }))
        return nullptr;
    // With the old path selected, the first typed character replaces it, and what a test types
    // becomes the whole cell.
    edit->selectAll();
    return edit;
}

bool TestBatchDialogs::writeToFilesOfFirstColumn()
{
    // The column is taken from the input's dataset, which is there once the document has run. This
    // run also writes the document's own output, before any batch starts.
    m_scene->run(RunEverything, true);
    InputNode *input = m_scene->inputNodes(false).value(0);
    OutputNode *output = m_scene->outputNodes(false).value(0);
    if (!input || !output || !input->dataset())
        return false;
    output->setSingleOrMulti(MultipleFiles);
    output->setFilesColumn(input->dataset()->columnRef(ColumnIndex(0)));
    // The options are a copy, so the change takes effect when they are set back. With this
    // confirmation off, a question seen by the tests comes from one batch row meeting the files of
    // another.
    OutputOptions options = output->options();
    options.confirmMultiFile = false;
    output->setOptions(options);
    return true;
}

void TestBatchDialogs::columnsHeadersAndFirstRow()
{
    const QString document = path(QStringLiteral("doc.transform"));
    TestItem append{TestItem::Output, 11, "y", "/d/y.csv"};
    append.mode = WriteAppend;
    TestItem disabled{TestItem::Output, 12, "w", "/d/w.csv"};
    disabled.mode = WriteDisabled;
    // The inputs are given as b, a and the outputs as z, y, w, out of alphabetical order, so the
    // checks below show that the columns are sorted by alias within inputs and within outputs. The
    // disabled output w gets no column, just a line in the results.
    QVERIFY(writeTestDocument(document,
                              {{TestItem::File, 1, "b", "/d/b.csv"},
                               {TestItem::File, 2, "a", "/d/a.csv"},
                               {TestItem::Output, 10, "z", "/d/z.csv"},
                               append,
                               disabled},
                              {{1, 10}, {2, 11}, {2, 12}}));
    QCOMPARE(loadTestDocument(document, m_scene.get()), QString());
    auto dialog = makeDialog();
    QCOMPARE(dialog->columnAliases(), (QStringList{"a", "b", "y", "z"}));
    QStringList headers;
    for (int column = 0; column < 4; ++column)
        headers << dialog->tableWidget()->horizontalHeaderItem(column)->text();
    QCOMPARE(headers, (QStringList{"Input alias=a", "Input alias=b", "Output alias='y' (Append)",
                                   "Output alias='z' (Overwrite)"}));
    QCOMPARE(dialog->tableWidget()->rowCount(), 1);
    // Overwrite outputs get the upstream alias variable before the extension; Append ones
    // keep their path.
    QCOMPARE(dialog->cellText(0, 0), QStringLiteral("/d/a.csv"));
    QCOMPARE(dialog->cellText(0, 2), QStringLiteral("/d/y.csv"));
    // The link {1, 10} feeds z from the input with alias b, hence "_{b}" before the extension.
    QCOMPARE(dialog->cellText(0, 3), QStringLiteral("/d/z_{b}.csv"));
    QVERIFY(dialog->resultsText().contains(
        "Output with alias 'w' has 'Write mode'='Disabled' and will be ignored."));
    // The dialog has not been shown, so isVisible() would be false for each of its widgets.
    // isVisibleTo() asks whether the box would appear along with the dialog.
    QVERIFY(dialog->clearAppendCheckBox()->isVisibleTo(dialog.get()));
    // Columns of 400 pixels where the screen holds them side by side, narrower (not below
    // 200) where it does not; the dialog stays within the screen.
    const int section = dialog->tableWidget()->horizontalHeader()->minimumSectionSize();
    // The limit is 95 percent of the screen width, cut to a whole number: on a screen 1000 wide it
    // is 950, and four columns between the two extremes must then be narrower than 237.5 each.
    const int available = int(0.95 * dialog->screen()->availableGeometry().width());
    QVERIFY2(section == 400 || section == 200 || 4 * section < available,
             qPrintable(QStringLiteral("section %1, screen %2").arg(section).arg(available)));
    QVERIFY(dialog->width() <= available);
}

void TestBatchDialogs::storedValuesAppliedEmptyOnesIncluded()
{
    loadSimple(QStringLiteral("/d/in.csv"), QStringLiteral("/d/out.csv"));
    // The arguments are the row counted from 0, the alias that names the column, and the cell's
    // text.
    m_batch.addValue(0, QStringLiteral("in"), QStringLiteral("/d/r1.csv"));
    m_batch.addValue(0, QStringLiteral("out"), QStringLiteral("/d/o1.csv"));
    m_batch.addValue(1, QStringLiteral("in"), QStringLiteral("/d/r2.csv"));
    m_batch.addValue(1, QStringLiteral("out"), QString());
    m_batch.setLogging(VerbosityExtra, true, QStringLiteral("/d/log.txt"), true);
    {
        // The block ends the dialog's life before m_batch is read below, so what is checked is
        // what the dialog left behind when it closed.
        auto dialog = makeDialog();
        QCOMPARE(dialog->tableWidget()->rowCount(), 2);
        // The stored empty cell stays empty: it must not take the row above's output.
        QCOMPARE(dialog->cellText(1, 1), QString());
        QCOMPARE(dialog->cellText(1, 0), QStringLiteral("/d/r2.csv"));
        QCOMPARE(dialog->verbosityComboBox()->currentData().toInt(), int(VerbosityExtra));
        // Filling the table from stored values is not an edit. The window counts as modified after
        // the row is added below.
        QVERIFY(!dialog->isWindowModified());
        // A new row starts with the values of the row above it, so the third row repeats
        // /d/r2.csv.
        dialog->onAddRow();
        QCOMPARE(dialog->cellText(2, 0), QStringLiteral("/d/r2.csv"));
        QVERIFY(dialog->isWindowModified());
    }
    QCOMPARE(m_batch.rowCount(), 3);
    // Three rows of two aliases. The count includes the empty output of row 1, and hasValue()
    // tells such a stored empty text from a value that was not stored.
    QCOMPARE(m_batch.keys().size(), 6);
    QVERIFY(m_batch.hasValue(1, QStringLiteral("out")));
    QCOMPARE(m_batch.logPath(), QStringLiteral("/d/log.txt"));
    QVERIFY(m_batch.appendLog());
}

void TestBatchDialogs::wildcardRowRunsEachFileWithProgress()
{
    for (const char *name : {"in/b.csv", "in/a.csv", "in/c.csv"})
        writeCsv(QLatin1String(name));
    // The output folder is made in advance, because an output into a missing folder fails, as
    // failedItemCountsAsError shows.
    QDir(m_dir->path()).mkpath(QStringLiteral("out"));
    loadSimple(path("in/a.csv"), path("out/{in.fname}.csv"));
    auto dialog = makeDialog();
    fileCell(dialog.get(), 0, 0)->setPath(path("in/*.csv"));
    // The variable is filled in for each run from the file being read: in/a.csv is written to
    // out/a.csv. Without it the three runs would overwrite a single file.
    fileCell(dialog.get(), 0, 1)->setPath(path("out/{in.fname}.csv"));
    // Filled at the end of each run with the value of the first progress bar. After one, two and
    // three of three files this is 100/3, 200/3 and 300/3 in whole numbers: 33, 66 and 100.
    QList<int> progress;
    connect(dialog.get(), &BatchProcessDialog::runFinished, this,
            [&]() { progress << dialog->progressBars().value(0)->value(); });
    dialog->onProcess();
    QCOMPARE(progress, (QList<int>{33, 66, 100}));
    QCOMPARE(dialog->runCount(), 3);
    QCOMPARE(dialog->totalErrors(), 0);
    // entryList sorts by name, so this shows which files were written and not the order in which
    // the runs took place.
    QCOMPARE(QDir(path("out")).entryList(QDir::Files), (QStringList{"a.csv", "b.csv", "c.csv"}));
    // The document's own scene is neither run nor changed.
    QCOMPARE(m_scene->nodesWithStatus(StatusDone, false).size(), 0);
    QVERIFY(dialog->processButton()->isEnabled());
    // The table still has its two columns, one input and one output, after the runs.
    QCOMPARE(dialog->tableWidget()->columnCount(), 2);
}

void TestBatchDialogs::twoAliasesGiveSixRunsFirstSlowest()
{
    for (const char *name : {"x/1.csv", "x/2.csv", "y/1.csv", "y/2.csv", "y/3.csv"})
        writeCsv(QLatin1String(name));
    QDir(m_dir->path()).mkpath(QStringLiteral("out"));
    const QString document = path(QStringLiteral("doc.transform"));
    QVERIFY(writeTestDocument(document,
                              {{TestItem::File, 1, "p", path("x/1.csv")},
                               {TestItem::File, 2, "q", path("y/1.csv")},
                               {TestItem::Output, 10, "o", path("o.csv")},
                               {TestItem::Output, 11, "r", path("r.csv")}},
                              {{1, 10}, {2, 11}}));
    QCOMPARE(loadTestDocument(document, m_scene.get()), QString());
    auto dialog = makeDialog();
    // Two files for p and three for q give 2 x 3 = 6 runs, one for each pair. The document has two
    // separate chains, and both run each time.
    fileCell(dialog.get(), 0, 0)->setPath(path("x/*.csv"));
    fileCell(dialog.get(), 0, 1)->setPath(path("y/*.csv"));
    // The name is put together from both inputs: x/2.csv with y/3.csv gives x2-3.csv. That makes
    // the order of the pairs readable from the list of written files.
    fileCell(dialog.get(), 0, 2)->setPath(path("out/{p.lastfolder}{p.fname}-{q.fname}.csv"));
    // This path has no variable, so all six runs write the same file, which the overwrite summary
    // at the end of the results relies on.
    fileCell(dialog.get(), 0, 3)->setPath(path("out/r.csv"));
    // The results list the paths of written files at this verbosity, and the loop below reads the
    // order of the runs from them.
    dialog->verbosityComboBox()->setCurrentIndex(
        dialog->verbosityComboBox()->findData(VerbosityExtra));
    dialog->onProcess();
    QCOMPARE(dialog->runCount(), 6);
    QStringList written;
    const QStringList lines = dialog->resultsText().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Picks the path lines of the first output. The lines for out/r.csv do not start this way
        // and are passed over.
        if (line.startsWith(QStringLiteral("  ") + path("out/x")))
            written << QFileInfo(line.trimmed()).fileName();
    }
    // A file may be listed on more than one line. Removing the repeats keeps the first mention of
    // each, and with it the order.
    written.removeDuplicates();
    // The input of the first column changes slowest: x/1.csv meets all three files of y before
    // x/2.csv has its turn.
    QCOMPARE(written,
             (QStringList{"x1-1.csv", "x1-2.csv", "x1-3.csv", "x2-1.csv", "x2-2.csv", "x2-3.csv"}));
    // r.csv was overwritten six times.
    QVERIFY(dialog->resultsText().contains(QStringLiteral("Overwritten multiple times: 1")));
    QVERIFY(dialog->resultsText().contains(
        QStringLiteral("  Warning: Overwrote '%1' 6 times").arg(path("out/r.csv"))));
}

void TestBatchDialogs::linesByVerbosity_data()
{
    // The texts under "present" must each begin some line, with leading spaces counting. Those
    // under "absent" must not occur anywhere in the results.
    QTest::addColumn<int>("verbosity");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QStringList always{
        "Processed: 1 Input(s), 0 Transform(s), 1 Output(s), 0 Chart(s)",
        "Elapsed: ", "Total elapsed: ", "Total .transform runs: 1, 0 with errors"};
    QTest::newRow("silent (stored, not in the list)")
        << 0 << always + QStringList{"Results: 0 error(s)", "Total results: 0 error(s)"}
        << QStringList{"Batch row:", "File:", "Processing:", "Outputs written:", "warning(s)"};
    QTest::newRow("summary") << 1 << always + QStringList{"Batch row: 1"}
                             << QStringList{"Started:", "  Input:", "warning(s)"};
    QTest::newRow("normal")
        << 2
        << always +
               QStringList{"File: ",    "Started: ",          "Processing:",
                           "  Input: ", "Outputs written: 1", "Results: 0 error(s), 0 warning(s)",
                           "Finished: "}
        << QStringList{"    Info:"};
    // The text "  /" is an indented absolute path, the line that names a written file. Nothing is
    // listed as absent at this level.
    QTest::newRow("maximum") << 4 << always + QStringList{"    Info: ", "  /"} << QStringList();
}

void TestBatchDialogs::linesByVerbosity()
{
    QFETCH(int, verbosity);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    writeCsv(QStringLiteral("in.csv"));
    loadSimple(path("in.csv"), path("out.csv"));
    // Stored before the dialog is built, which is how a verbosity that the list does not offer can
    // be tested at all. The later arguments are whether to log to a file, its path and whether to
    // append to it.
    m_batch.setLogging(verbosity, false, QString(), false);
    auto dialog = makeDialog();
    dialog->onProcess();
    const QStringList lines = dialog->resultsText().split(QLatin1Char('\n'));
    // Each expected text is looked for at the start of a line, so "  Input: " is not satisfied by
    // a longer line that contains it further on.
    for (const QString &start : present) {
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                             [&](const QString &line) { return line.startsWith(start); }),
                 qPrintable(start + QStringLiteral(" missing in:\n") + lines.join('\n')));
    }
    for (const QString &part : absent) {
        QVERIFY2(!dialog->resultsText().contains(part),
                 qPrintable(part + QStringLiteral(" present in:\n") + lines.join('\n')));
    }
}

void TestBatchDialogs::logFileMarksErrorsInUtf8()
{
    writeCsv(QStringLiteral("in.csv"));
    loadSimple(path("in.csv"), path("out.csv"));
    m_batch.setLogging(VerbosityNormal, true, path(QStringLiteral("log.txt")), false);
    auto dialog = makeDialog();
    // This file is not created. The accent in its name is what shows the encoding: the log is
    // decoded as UTF-8, and any other encoding would not give the name back.
    fileCell(dialog.get(), 0, 0)->setPath(path("missing_é.csv"));
    dialog->onProcess();
    QFile log(path(QStringLiteral("log.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The log marks an error line with asterisks on both sides and ends its lines with CR LF. The
    // file is opened without text mode, so both characters are still there to compare.
    QVERIFY2(text.contains(
                 QStringLiteral("** Input file '%1' not found. **\r\n").arg(path("missing_é.csv"))),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("** Total results: 1 error(s), 0 warning(s) **")));
    // The notice about the log file belongs to the view and is not written into the log itself.
    QVERIFY(!text.contains(QStringLiteral("Writing to log file")));
    QVERIFY(dialog->resultsText().startsWith(QStringLiteral("Writing to log file '")));

    // A log path that cannot be opened is reported in the view and the batch goes on.
    dialog.reset();
    m_batch.setLogging(VerbosityNormal, true, path(QStringLiteral("no/such/folder/log.txt")),
                       false);
    auto second = makeDialog();
    fileCell(second.get(), 0, 0)->setPath(path("in.csv"));
    // The log's folder does not exist. The run still takes place, with the notice at the top of
    // the results.
    second->onProcess();
    QVERIFY(second->resultsText().startsWith(QStringLiteral("Unable to write to log file '")));
    QCOMPARE(second->runCount(), 1);
}

void TestBatchDialogs::missingInputRowRunsNothing_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("line");
    // The %1 stands for the full path of the cell, which the test fills in before it searches the
    // results.
    QTest::newRow("missing file") << "gone.csv"
                                  << "Input file '%1' not found.";
    QTest::newRow("wildcard matching nothing") << "*.none"
                                               << "No files match wildcard '%1'.";
}

// A row whose input cannot be found adds one error although its run count stays 0, so the errors
// are not merely a count of failed runs.
void TestBatchDialogs::missingInputRowRunsNothing()
{
    QFETCH(QString, cell);
    QFETCH(QString, line);
    writeCsv(QStringLiteral("in.csv"));
    loadSimple(path("in.csv"), path("out.csv"));
    auto dialog = makeDialog();
    // The document's own input exists and is readable. It must not take the place of the cell's
    // missing one, and an absent row1.csv is the proof.
    fileCell(dialog.get(), 0, 0)->setPath(path(cell));
    fileCell(dialog.get(), 0, 1)->setPath(path("row1.csv"));
    dialog->onProcess();
    QVERIFY(dialog->resultsText().contains(line.arg(path(cell))));
    // Nothing ran: the document's own input is not written to the row's output.
    QCOMPARE(dialog->runCount(), 0);
    QVERIFY(!QFile::exists(path("row1.csv")));
    QCOMPARE(dialog->totalErrors(), 1);
}

// A row's output file is asked about as the output of its column writes it (the one target
// rule of every road): an existing text file is named in the replace question.
void TestBatchDialogs::outputCellAsksAsItsOutputWrites()
{
    writeCsv(QStringLiteral("in.csv"));
    writeCsv(QStringLiteral("taken.csv"));
    // The output is an Append one, and the cell passes that mode on as its write target. The
    // question still asks about replacing.
    loadSimple(path("in.csv"), path("out.csv"), WriteAppend);
    auto dialog = makeDialog();
    BrowseFileWidget *cell = fileCell(dialog.get(), 0, 1);
    QVERIFY(cell);
    QCOMPARE(cell->writeTarget().writeMode, int(WriteAppend));
    QCOMPARE(cell->writeTarget().format, int(FormatDelimited));
    const QString before = cell->path(true);
    QString asked;
    // Set up before the edit because onPathEdited() does not return while the question is open.
    // The timer fires inside the question's own event loop, keeps its text and cancels it.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            asked = box->text();
            box->done(QMessageBox::Cancel);
        }
    });
    cell->lineEdit()->setText(path("taken.csv"));
    // setText() clears the edit's modified flag. Setting it again makes the new path count as
    // typed by the user.
    cell->lineEdit()->setModified(true);
    cell->onPathEdited();
    QCOMPARE(asked, QStringLiteral("taken.csv already exists.\nDo you want to replace it?"));
    // Cancel puts back the path the cell had before the edit.
    QCOMPARE(cell->path(true), before);
}

void TestBatchDialogs::failedItemCountsAsError()
{
    writeCsv(QStringLiteral("in.csv"));
    loadSimple(path("in.csv"), path("out.csv"));
    auto dialog = makeDialog();
    // The input is fine and the output's folder is missing, so the failure comes from an item
    // during the run and not from a check of the row before it.
    fileCell(dialog.get(), 0, 1)->setPath(path("no/such/folder/out.csv"));
    dialog->onProcess();
    const QString text = dialog->resultsText();
    // The failed output is left out of the count of processed items, while the run itself is
    // counted and listed as one with errors.
    QVERIFY2(text.contains(QStringLiteral("Processed: 1 Input(s), 0 Transform(s), 0 Output(s)")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Total .transform runs: 1, 1 with errors")));
    // The failed output says why, at the default verbosity too.
    QVERIFY2(text.contains(QStringLiteral("    Warning: ")), qPrintable(text));
    QCOMPARE(dialog->totalErrors(), 1);
}

// A folder mask with "[...]" is a file mask, as stored and as run; a mask that matches
// nothing says so in the log.
void TestBatchDialogs::folderMasksKeptAndEmptyReadsExplained()
{
    for (const char *name : {"in/m_01.csv", "in/m_02.csv", "in/m_03.csv"})
        writeCsv(QLatin1String(name));
    const QString document = path(QStringLiteral("doc.transform"));
    TestItem folder{TestItem::Folder, 1, "in", path("in")};
    // The brackets are a set of characters: the mask takes m_01.csv and m_02.csv and leaves out
    // m_03.csv. In an Excel path the same brackets would name a sheet, as in book.xlsx[Monthly].
    folder.match = QStringLiteral("*_0[12].csv");
    QVERIFY(writeTestDocument(document, {folder, {TestItem::Output, 10, "out", path("out.csv")}},
                              {{1, 10}}));
    QCOMPARE(loadTestDocument(document, m_scene.get()), QString());
    const QString mask = QDir::toNativeSeparators(path("in/")) + QStringLiteral("*_0[12].csv");
    const QString none = QDir::toNativeSeparators(path("in/")) + QStringLiteral("*_0[9].csv");
    // Row 0 has a mask that matches two files and row 1 one that matches none. The two outputs
    // differ, so row 1 cannot disturb the file checked for row 0.
    m_batch.addValue(0, QStringLiteral("in"), mask);
    m_batch.addValue(0, QStringLiteral("out"), path("out.csv"));
    m_batch.addValue(1, QStringLiteral("in"), none);
    m_batch.addValue(1, QStringLiteral("out"), path("none.csv"));
    auto dialog = makeDialog();
    QCOMPARE(dialog->cellText(0, 0), mask);
    QCOMPARE(dialog->cellText(1, 0), none);
    dialog->onProcess();
    QFile out(path("out.csv"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll().count('\n'), 5); // the header and two rows of each matching file
    const QString text = dialog->resultsText();
    // The message gives the folder and the mask separately, the folder without its closing
    // separator.
    QVERIFY2(text.contains(QStringLiteral("No files read: no file in '%1' matches '*_0[9].csv'")
                               .arg(QDir::toNativeSeparators(path("in")))),
             qPrintable(text));
}

void TestBatchDialogs::enterInACellKeepsTheDialogOpen_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer"); // the sheet given, "Ok"/"Cancel" for "replace?"
    QTest::addColumn<QString>("shown");  // the cell afterwards; empty: as before
    // The path is new, so no question is raised and the typed text simply stays in the cell.
    QTest::newRow("new file") << "typed.csv" << QString() << "typed.csv";
    QTest::newRow("workbook, sheet named") << "book.xlsx"
                                           << "Monthly"
                                           << "book.xlsx[Monthly]";
    // An empty answer cancels the sheet question, and the empty last column means the cell goes
    // back to the path it had.
    QTest::newRow("workbook, sheet cancelled") << "book.xlsx" << QString() << QString();
    QTest::newRow("existing file replaced") << "old.csv"
                                            << "Ok"
                                            << "old.csv";
    QTest::newRow("existing file kept") << "old.csv"
                                        << "Cancel" << QString();
}

// Enter commits a typed output cell; the question it may raise is answered and the dialog
// stays open whatever the answer, the cell keeping its old text when the answer declined.
void TestBatchDialogs::enterInACellKeepsTheDialogOpen()
{
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    writeCsv(QStringLiteral("in.csv"));
    // Both possible targets are there for every row, so the typed name alone decides which
    // question comes up.
    writeCsv(QStringLiteral("old.csv"));
    QVERIFY(writeExistingWorkbook(path("book.xlsx")));
    loadSimple(path("in.csv"), path("out.csv"));
    auto dialog = makeDialog();
    const QString before = dialog->cellText(0, 1);
    QLineEdit *edit = focusFirstOutputCell(dialog.get());
    QVERIFY(edit);
    QTest::keyClicks(edit, path(typed));
    // "Cancel" is turned into a refusal with no sheet name. A sheet name also leaves the replace
    // answer at false, which has no effect in those rows, as a workbook raises the sheet question.
    TargetQuestionAnswers answers(answer == QLatin1String("Ok"),
                                  answer == QLatin1String("Cancel") ? QString() : answer);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    QVERIFY(dialog->isVisible());
    // A result of 0 is also what a rejected dialog has, so this check means something just
    // together with the one that the dialog is still visible.
    QCOMPARE(dialog->result(), 0);
    QCOMPARE(dialog->cellText(0, 1), shown.isEmpty() ? before : path(shown));
}

void TestBatchDialogs::sheetQuestionAnsweredByKeysKeepsTheDialogOpen_data()
{
    QTest::addColumn<QString>("typed"); // typed into the question's box; empty: none
    QTest::addColumn<int>("key");       // the key that answers
    QTest::addColumn<QString>("shown"); // the cell afterwards; empty: as before
    QTest::newRow("name typed, Enter")
        << "Weekly figures" << int(Qt::Key_Return) << "book.xlsx[Weekly figures]";
    QTest::newRow("name typed, keypad Enter")
        << "Weekly figures" << int(Qt::Key_Enter) << "book.xlsx[Weekly figures]";
    // Nothing is typed, so Enter accepts the name the question proposes. The %1 stands for the
    // product name, which is filled in when the cell is checked.
    QTest::newRow("proposed name, Enter") << QString() << int(Qt::Key_Return) << "book.xlsx[%1]";
    QTest::newRow("name typed, Escape") << "Weekly figures" << int(Qt::Key_Escape) << QString();
}

// The sheet question of an output cell naming a workbook, answered by the keyboard in the
// question itself (a name typed and Enter, the proposed name, Escape): the answer ends there
// and the batch dialog stays open.
void TestBatchDialogs::sheetQuestionAnsweredByKeysKeepsTheDialogOpen()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, shown);
    writeCsv(QStringLiteral("in.csv"));
    QVERIFY(writeExistingWorkbook(path("book.xlsx")));
    loadSimple(path("in.csv"), path("out.csv"));
    auto dialog = makeDialog();
    const QString before = dialog->cellText(0, 1);
    QLineEdit *edit = focusFirstOutputCell(dialog.get());
    QVERIFY(edit);
    QTest::keyClicks(edit, path(QStringLiteral("book.xlsx")));
    bool asked = false;
    // The Enter sent further down does not return until the question has closed, so the answer has
    // to come from a timer started before it.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&poll, &asked, typed, key] {
        auto *question = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        QWidget *focus = QApplication::focusWidget();
        // Waits until the focus is inside the question. A key sent earlier would go to the batch
        // dialog, or nowhere.
        if (!question || !focus || !question->isAncestorOf(focus))
            return;
        // Stopped before any key is sent, because sending keys can let the timer fire again and
        // answer twice.
        poll.stop();
        asked = true;
        if (!typed.isEmpty()) {
            // Selecting the proposed name lets the typed one replace it instead of being added to
            // it.
            if (auto *line = qobject_cast<QLineEdit *>(focus))
                line->selectAll();
            QTest::keyClicks(focus, typed);
        }
        // The focus is looked up again here, so the key goes to whichever widget has it after the
        // typing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    });
    poll.start();
    QTest::keyClick(edit, Qt::Key_Return);
    // By now the question has come and gone within the key press. Without this check a missing
    // question would pass unnoticed in the Escape row, which expects the old path anyway.
    QVERIFY(asked);
    QApplication::processEvents();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->result(), 0);
    QCOMPARE(dialog->cellText(0, 1), shown.isEmpty() ? before : path(shown.arg(productName())));
}

void TestBatchDialogs::tableEditedByKeyboard_data()
{
    QTest::addColumn<int>("key"); // pressed at the table on the current cell; 0: a character
    QTest::newRow("F2") << int(Qt::Key_F2);
    QTest::newRow("Return") << int(Qt::Key_Return);
    // No key code is 0 here, so the test takes 0 to mean that the character x is typed instead.
    QTest::newRow("typing") << 0;
}

// The batch table is a keyboard table: Tab enters it at the first cell's path, the current
// cell follows the focus, and F2, Return or a character typed at the table edit the current
// cell (a character replaces its text).
void TestBatchDialogs::tableEditedByKeyboard()
{
    QFETCH(int, key);
    writeCsv(QStringLiteral("in.csv"));
    loadSimple(path("in.csv"), path("out.csv"));
    auto dialog = makeDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    TableWidget *table = dialog->tableWidget();
    const auto lineOf = [&](int column) {
        return fileCell(dialog.get(), 0, column)->findChild<QLineEdit *>();
    };
    // The reason given for the focus matters: arriving by Tab passes it on to the path of the
    // first cell, while the other reason used below leaves it on the table.
    table->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(lineOf(0)));
    QCOMPARE(table->currentIndex(), table->model()->index(0, 0));

    table->setFocus(Qt::OtherFocusReason);
    table->setCurrentCell(0, 1);
    // The focus is given again after the current cell has changed, and the next line waits until
    // the table itself has it. The key below must reach the table and not an editor that is
    // already open.
    table->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(table->hasFocus());
    const QString before = dialog->cellText(0, 1);
    if (key != 0)
        QTest::keyClick(table, Qt::Key(key));
    else
        QTest::keyClicks(table, QStringLiteral("x"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(lineOf(1)));
    // F2 and Return open the cell with its text unchanged. The typed x replaces the whole path, so
    // it is the cell's complete text.
    QCOMPARE(lineOf(1)->text(), key != 0 ? before : QStringLiteral("x"));
    QVERIFY(dialog->isVisible());
}

void TestBatchDialogs::rowReplacingAnotherRowsFilesAsks_data()
{
    QTest::addColumn<bool>("sameFiles"); // the second row's data names the first row's files
    QTest::addColumn<bool>("replace");   // the answer
    // Answering the question lets row 2 write over the file of row 1; in the next case the file of
    // row 1 has to survive.
    QTest::newRow("replaced") << true << true;
    QTest::newRow("kept") << true << false;
    QTest::newRow("other files: no question") << false << false;
}

// A "Multiple files" output writes the files its data names: a batch row about to replace files
// that an earlier row of the same batch wrote asks first, and a declined question keeps them.
void TestBatchDialogs::rowReplacingAnotherRowsFilesAsks()
{
    QFETCH(bool, sameFiles);
    QFETCH(bool, replace);
    const QString a = path("a.csv");
    const QString b = path("b.csv");
    const QString other = path("c.csv");
    // The first column holds full paths and decides where each line goes. The first input writes 1
    // into a.csv and 2 into b.csv; the second writes 3 into a.csv or into c.csv.
    writeCsv(QStringLiteral("in1.csv"), QStringLiteral("file,n\n%1,1\n%2,2\n").arg(a, b).toUtf8());
    writeCsv(QStringLiteral("in2.csv"),
             QStringLiteral("file,n\n%1,3\n").arg(sameFiles ? a : other).toUtf8());
    loadSimple(path("in1.csv"), path("out.csv"));
    QVERIFY(writeToFilesOfFirstColumn());
    // Values are stored for the input alone, so both rows use the output as the document has it,
    // with its files named by the data.
    m_batch.addValue(0, QStringLiteral("in"), path("in1.csv"));
    m_batch.addValue(1, QStringLiteral("in"), path("in2.csv"));
    auto dialog = makeDialog();
    QCOMPARE(dialog->tableWidget()->rowCount(), 2);
    TargetQuestionAnswers answers(replace, QString());
    dialog->onProcess();
    QCOMPARE(answers.asked, sameFiles ? QStringLiteral("replace") : QString());
    if (sameFiles) {
        // Rows are counted from 1 in the message and from 0 in the settings. Just one file is in
        // conflict, because the second input does not name b.csv.
        QVERIFY2(answers.boxText.startsWith(
                     QStringLiteral("Batch row 2 would replace 1 file(s) that batch row 1 of "
                                    "this run wrote:\n%1")
                         .arg(QDir::toNativeSeparators(a))),
                 qPrintable(answers.boxText));
    }
    QFile first(a);
    QVERIFY(first.open(QIODevice::ReadOnly));
    // The value row of the row that wrote last (a byte order mark and CR LF line ends).
    QCOMPARE(first.readAll().trimmed().right(1), sameFiles && replace ? "3" : "1");
    QCOMPARE(QFile::exists(other), !sameFiles);
}

// Files that two earlier rows wrote: the question names, for each file, the row that wrote it.
void TestBatchDialogs::replaceQuestionNamesTheRowOfEachFile()
{
    // Row 1 writes a.csv, row 2 writes b.csv, and row 3 wants both. The first two have no file in
    // common, so a single question is expected, at row 3.
    const QString a = path("a.csv");
    const QString b = path("b.csv");
    writeCsv(QStringLiteral("in1.csv"), QStringLiteral("file,n\n%1,1\n").arg(a).toUtf8());
    writeCsv(QStringLiteral("in2.csv"), QStringLiteral("file,n\n%1,2\n").arg(b).toUtf8());
    writeCsv(QStringLiteral("in3.csv"), QStringLiteral("file,n\n%1,3\n%2,4\n").arg(a, b).toUtf8());
    loadSimple(path("in1.csv"), path("out.csv"));
    QVERIFY(writeToFilesOfFirstColumn());
    for (int row = 0; row < 3; ++row)
        m_batch.addValue(row, QStringLiteral("in"), path(QStringLiteral("in%1.csv").arg(row + 1)));
    auto dialog = makeDialog();
    TargetQuestionAnswers answers(false, QString());
    dialog->onProcess();
    QCOMPARE(answers.asked, QStringLiteral("replace"));
    // With two earlier rows involved, each file is followed by the row that wrote it. With one, as
    // in the test above, that row is named in the first line.
    QVERIFY2(answers.boxText.startsWith(
                 QStringLiteral("Batch row 3 would replace 2 file(s) that batch rows 1, 2 of this "
                                "run wrote:\n%1 (batch row 1)\n%2 (batch row 2)")
                     .arg(QDir::toNativeSeparators(a), QDir::toNativeSeparators(b))),
             qPrintable(answers.boxText));
    // A declined question is reported in the results, so the missing files of row 3 are explained
    // there.
    QVERIFY(dialog->resultsText().contains(
        QStringLiteral("Not written: the files of batch rows 1, 2 were kept")));
}

// Forward Tab goes round every control of the dialog, again and again, in the same order as
// Shift+Tab goes back; a control shows the focus as soon as the dialog opens.
void TestBatchDialogs::tabCycleReachesEveryControl()
{
    writeCsv(QStringLiteral("in.csv"));
    loadSimple(path("in.csv"), path("out.csv"));
    auto dialog = makeDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // The first control has the focus, drawn as the keyboard's.
    QTRY_VERIFY(QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget()));
    auto *opened = qobject_cast<QPushButton *>(QApplication::focusWidget());
    QVERIFY(opened && opened->text() == QStringLiteral("Add"));
    QStyleOptionButton look;
    // initFrom() copies the widget's present state into the option. It shows not just that the
    // button has the focus but that it would be drawn with the keyboard's focus mark, without the
    // user having pressed a key.
    look.initFrom(opened);
    QVERIFY(look.state.testFlag(QStyle::State_HasFocus));
    QVERIFY(look.state.testFlag(QStyle::State_KeyboardFocusChange));
    const auto name = [&dialog](QWidget *widget) {
        if (!widget)
            return QStringLiteral("none");
        QString text = QString::fromLatin1(widget->metaObject()->className());
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text += QLatin1Char(' ') + button->text();
        // The cell is found by position: a point just inside the widget is mapped to the table's
        // viewport. This is used only for widgets within the table, where several cells have
        // editors of the same class and need the cell to tell them apart.
        const QModelIndex cell = dialog->tableWidget()->indexAt(
            dialog->tableWidget()->viewport()->mapFromGlobal(widget->mapToGlobal(QPoint(1, 1))));
        if (dialog->tableWidget()->isAncestorOf(widget))
            text += QStringLiteral(" cell %1,%2").arg(cell.row()).arg(cell.column());
        return text;
    };
    QStringList forward;
    // Each step notes the focused control before it presses Tab, so the first entry is the control
    // that had the focus at the start. Sixty steps have to cover several rounds.
    for (int i = 0; i < 60; ++i) {
        forward << name(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Round after round (Remove takes part once Tab through the cells has selected a row).
    const int round = forward.indexOf(forward.first(), 1);
    QVERIFY2(round > 0, qPrintable(forward.join(QStringLiteral(", "))));
    for (const QString &control :
         {QStringLiteral("QPushButton Add"), QStringLiteral("QPushButton Remove"),
          QStringLiteral("QPushButton Clear"), QStringLiteral("QCheckBox show tips"),
          QStringLiteral("QPushButton Process"), QStringLiteral("QPushButton Help")})
        QVERIFY2(forward.mid(round).count(control) >= 2, qPrintable(control));
}

void TestBatchDialogs::stopInSecondOfFiveRuns()
{
    for (int i = 1; i <= 5; ++i)
        writeCsv(QStringLiteral("in/%1.csv").arg(i));
    QDir(m_dir->path()).mkpath(QStringLiteral("out"));
    loadSimple(path("in/1.csv"), path("out/{in.fname}.csv"));
    auto dialog = makeDialog();
    fileCell(dialog.get(), 0, 0)->setPath(path("in/*.csv"));
    // The signal passes the number of the run, counted from 1. Pressing Stop as run 2 begins lets
    // that run finish, so two files are written and run 3 does not start.
    connect(dialog.get(), &BatchProcessDialog::runStarting, this, [&](int run) {
        if (run == 2)
            dialog->stopButton()->click();
    });
    dialog->onProcess();
    QCOMPARE(dialog->runCount(), 2);
    const QString text = dialog->resultsText();
    QVERIFY(text.contains(QStringLiteral("Stopped by user")));
    // The notice must follow the summary of the last run, which shows that the stop took effect
    // after run 2 and did not cut it short.
    QVERIFY(text.indexOf(QStringLiteral("Stopped by user")) > text.lastIndexOf("Processed: "));
    QVERIFY(text.contains(QStringLiteral("Total .transform runs: 2, 0 with errors")));
    QCOMPARE(QDir(path("out")).entryList(QDir::Files), (QStringList{"1.csv", "2.csv"}));
    QVERIFY(!dialog->stopButton()->isEnabled());
}

void TestBatchDialogs::clearBeforeAppendOncePerBatch()
{
    writeCsv(QStringLiteral("in/1.csv"));
    writeCsv(QStringLiteral("in/2.csv"));
    // Old content that must be gone afterwards: clearing happens once before the first append, not
    // before each run.
    writeCsv(QStringLiteral("log.csv"), "old,lines\n1,2\n");
    loadSimple(path("in/1.csv"), path("log.csv"), WriteAppend);
    settings()->setCachedValue(QStringLiteral("batch_clear_before_append"), true);
    auto dialog = makeDialog();
    dialog->show();
    QVERIFY(dialog->clearAppendCheckBox()->isChecked());
    // One row with two input files gives two runs that append to the same file.
    fileCell(dialog.get(), 0, 0)->setPath(path("in/*.csv"));
    dialog->onProcess();
    const QString text = dialog->resultsText();
    QCOMPARE(text.count(QStringLiteral("cleared before first append")), 1);
    QFile appended(path("log.csv"));
    QVERIFY(appended.open(QIODevice::ReadOnly));
    const QByteArray content = appended.readAll();
    QVERIFY2(!content.contains("old"), content.constData());
    // Each input brings one line "x,1". A count of 1 would mean that the file was cleared again
    // before the second run.
    QCOMPARE(content.count("x,1"), 2);

    // Stop pressed during row 1's run: row 2's run is never prepared, so its Append output
    // is not cleared.
    writeCsv(QStringLiteral("b.csv"), "old,lines\n");
    auto stopping = makeDialog();
    stopping->show();
    // The added row gets an output of its own below, which makes it possible to see whether row 2
    // was touched at all.
    stopping->onAddRow();
    fileCell(stopping.get(), 0, 0)->setPath(path("in/1.csv"));
    fileCell(stopping.get(), 1, 0)->setPath(path("in/2.csv"));
    fileCell(stopping.get(), 1, 1)->setPath(path("b.csv"));
    // Stop comes as soon as a run starts, so the first run is completed and no other follows.
    connect(stopping.get(), &BatchProcessDialog::runStarting, this, [&]() { stopping->onStop(); });
    stopping->onProcess();
    QCOMPARE(stopping->runCount(), 1);
    QFile kept(path("b.csv"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old,lines\n"));
}

void TestBatchDialogs::batchActionChecksAndMarksModified()
{
    // Refusals are collected by this function so the test can compare their text. The handler is
    // static and is taken away again at the end of the test.
    MainWindow::setDocumentMessageHandler(recordBatchMessage);
    MainWindow window(QStringList{"quarrow"});
    const QString document = path(QStringLiteral("doc.transform"));
    QVERIFY(writeTestDocument(
        document, {{TestItem::Pasted, 1, "p", ""}, {TestItem::Output, 10, "o", path("o.csv")}},
        {{1, 10}}));
    QVERIFY(window.documentController()->openDocument(document));
    QVERIFY(window.m_fileBatchProcessAction->isVisible());
    QCOMPARE(window.m_fileBatchProcessAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
    // Only a pasted input: refused, and the Command Line has no input it could override but
    // still enables (the document is saved and has an input).
    window.m_fileBatchProcessAction->trigger();
    // The whole list is compared, so a second message would fail the test as well.
    QCOMPARE(s_batchMessages,
             (QStringList{"There must be at least 1 file input for batch processing."}));
    QVERIFY(window.m_fileCommandLineAction->isEnabled());

    writeCsv(QStringLiteral("in.csv"));
    const QString second = path(QStringLiteral("doc2.transform"));
    QVERIFY(writeTestDocument(
        second,
        {{TestItem::File, 1, "in", path("in.csv")}, {TestItem::Output, 10, "o", path("o.csv")}},
        {{1, 10}}));
    QVERIFY(window.documentController()->openDocument(second));
    // Starts from an unmodified window, so that a change of the flag below can come only from the
    // batch dialog.
    window.setWindowModified(false);
    // Static because the handler lambda captures nothing and still has to see the value change
    // between the two openings.
    static bool addRow;
    MainWindow::setBatchDialogHandler([](BatchProcessDialog *dialog) {
        if (addRow)
            dialog->onAddRow();
    });
    // Opening the dialog without adding a row still leaves one row in the settings. That alone
    // does not mark the document as modified.
    addRow = false;
    window.m_fileBatchProcessAction->trigger();
    QVERIFY(!window.isWindowModified());
    QCOMPARE(window.documentController()->batchSettings().rowCount(), 1);
    // The second opening starts from the stored row and adds one, hence two rows and a modified
    // window.
    addRow = true;
    window.m_fileBatchProcessAction->trigger();
    QVERIFY(window.isWindowModified());
    QCOMPARE(window.documentController()->batchSettings().rowCount(), 2);
    MainWindow::setBatchDialogHandler(nullptr);
    MainWindow::setDocumentMessageHandler(nullptr);

    // Command Line: only for a saved document with an input.
    window.setWindowModified(false);
    // The window was set to unmodified just before, so there are no changes to ask about when the
    // new document replaces the old one. The new one has no path, which disables the action.
    window.documentController()->onFileNewAction();
    QVERIFY(!window.m_fileCommandLineAction->isEnabled());
}

void TestBatchDialogs::commandLineDialogLoopRows()
{
    MainWindow window(QStringList{"quarrow"});
    const QString document = path(QStringLiteral("doc.transform"));
    writeCsv(QStringLiteral("in.2024.csv"));
    QVERIFY(writeTestDocument(document,
                              {{TestItem::File, 1, "in", path("in.2024.csv")},
                               {TestItem::Output, 10, "o", path("o.csv")}},
                              {{1, 10}}));
    QVERIFY(window.documentController()->openDocument(document));
    // The aliases go straight into the dialog. The second belongs to no input of the document and
    // is there to try a path with a sheet.
    QMap<QString, QString> aliases{{"in", path("in.2024.csv")}, {"xl", "/w/sales.xlsx[Q1]"}};
    CommandLineDialog dialog(&window, aliases);
    QVERIFY(dialog.loopCheckBox()->isEnabled());
    // Two rows without the loop and four with it. The same counts are checked again after
    // switching the loop off and on.
    QCOMPARE(dialog.formLayout()->rowCount(), 2);
    QVERIFY(dialog.commandText().startsWith(
        shellQuoted(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()))));
    QVERIFY(dialog.commandText().contains(QStringLiteral("-cli -verbosity 2")));
    QVERIFY(!dialog.warningsLabel()->isVisibleTo(&dialog));
    // The name is cut at its first dot, so in.2024.csv gives *.2024.csv and not *.csv.
    QCOMPARE(dialog.loopMatchingLineEdit()->text(), QStringLiteral("*.2024.csv"));

    dialog.loopCheckBox()->setChecked(true);
    QCOMPARE(dialog.formLayout()->rowCount(), 4);
    QVERIFY(dialog.commandText().startsWith(QStringLiteral("for f in ")));
    QVERIFY(dialog.commandText().contains(QStringLiteral("; sleep 2; done")));
    // The second format turns the same loop into a shell script, recognised by its first line.
    dialog.formatComboBox()->setCurrentIndex(1);
    QVERIFY(dialog.commandText().startsWith(QStringLiteral("#!/bin/sh\n")));
    dialog.loopAliasComboBox()->setCurrentText(QStringLiteral("xl"));
    // The path /w/sales.xlsx[Q1] is taken apart into the folder /w, the mask *.xlsx and the sheet
    // suffix [Q1], which is kept aside and not mixed into the mask.
    QCOMPARE(dialog.sheetSuffix(), QStringLiteral("[Q1]"));
    QCOMPARE(dialog.loopFolderLineEdit()->text(), QStringLiteral("/w"));
    QCOMPARE(dialog.loopMatchingLineEdit()->text(), QStringLiteral("*.xlsx"));
    // Off and on again: the loop's rows must leave the form and return once, in their old place.
    // The pause box in the second row is checked for that.
    dialog.loopCheckBox()->setChecked(false);
    QCOMPARE(dialog.formLayout()->rowCount(), 2);
    dialog.loopCheckBox()->setChecked(true);
    QCOMPARE(dialog.formLayout()->rowCount(), 4);
    QCOMPARE(dialog.formLayout()->itemAt(1, QFormLayout::FieldRole)->widget(),
             static_cast<QWidget *>(dialog.pauseSpinBox()));

    // At verbosity 0 the option is left out of the command entirely, and the log settings are
    // hidden.
    dialog.verbosityComboBox()->setCurrentIndex(dialog.verbosityComboBox()->findData(0));
    QVERIFY(!dialog.logResultsWidget()->isVisibleTo(&dialog));
    QVERIFY(!dialog.commandText().contains(QStringLiteral("-verbosity")));
}

void TestBatchDialogs::openRecentFilterDuplicatesAndCancel()
{
    const QDateTime now = QDateTime::currentDateTime();
    auto document = [&](const QString &name, int daysOld) {
        const QString file = path(name);
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write("x");
        out.close();
        // At noon of the day daysOld days back: the filter counts calendar days, and a time
        // near midnight would fall on the next day when the test runs just before midnight.
        if (out.open(QIODevice::ReadOnly)) {
            // The time is set after the content has been written and the file closed, because a
            // later write would move it to the present.
            out.setFileTime(QDateTime(now.date().addDays(-daysOld), QTime(12, 0)),
                            QFileDevice::FileModificationTime);
        }
        return file;
    };
    // The ages sit on the edges of the filters: 7 days still counts for the seven-day filter and 8
    // does not, while 30 days still counts for the thirty-day one.
    const QString week = document(QStringLiteral("week.transform"), 7);
    const QString older = document(QStringLiteral("older.transform"), 8);
    const QString month = document(QStringLiteral("month.transform"), 30);
    const QString open = document(QStringLiteral("open.transform"), 0);
    const QString gone = path(QStringLiteral("gone.transform"));
    // Differs from week.transform only in case: one row, the first.
    const QString upper = document(QStringLiteral("WEEK.transform"), 7);
    // The list also holds a repeated path, a file that does not exist and the document that is
    // open. None of these may get a row of its own, and the rest must keep the order given.
    const QStringList recent{week, upper, week, gone, open, older, month};
    QCOMPARE(OpenRecentDialog::listedPaths(recent, open, RecentAll, now),
             (QStringList{week, older, month}));
    QCOMPARE(OpenRecentDialog::listedPaths(recent, open, RecentLast7Days, now), QStringList{week});
    QCOMPARE(OpenRecentDialog::listedPaths(recent, open, RecentLast30Days, now),
             (QStringList{week, older, month}));
    // A path relative to the program folder is listed absolute.
    const QString relative = QDir(Application::programFolder()).relativeFilePath(older);
    QCOMPARE(OpenRecentDialog::listedPaths({relative}, QString(), RecentAll, now),
             QStringList{QDir::cleanPath(older)});

    // The dialog starts with the stored filter, so just the seven-day-old file is listed and
    // selected at first.
    settings()->setCachedValue(QStringLiteral("open_recent_filter"), int(RecentLast7Days));
    {
        OpenRecentDialog dialog(nullptr, recent, open);
        QCOMPARE(dialog.listView()->topLevelItemCount(), 1);
        QCOMPARE(dialog.selectedPath(), week);
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled());
        // The filter's value also serves as its index in the box. Widening the filter must keep
        // the selection on the same document.
        dialog.lastModifiedCombo()->setCurrentIndex(RecentAll);
        QCOMPARE(dialog.listView()->topLevelItemCount(), 3);
        QCOMPARE(dialog.selectedPath(), week);
        dialog.startOpenComboBox()->setCurrentIndex(1);
        // Cancelling keeps the filter and the start-up choice all the same, as both settings are
        // read back below.
        dialog.reject();
    }
    QCOMPARE(settings()->cachedValue(QStringLiteral("open_recent_filter")).toInt(), int(RecentAll));
    QCOMPARE(settings()->openPreviousAtStart(), 1);
    // The single recent file does not exist, so the list is empty and there is nothing for Ok to
    // open.
    OpenRecentDialog none(nullptr, {gone}, QString());
    QVERIFY(!none.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled());
}

void TestBatchDialogs::openRecentEnablingAndStartupChoice()
{
    // Only the existence of these files matters here. Their content is CSV text and they are not
    // opened as documents.
    writeCsv(QStringLiteral("a.transform"));
    writeCsv(QStringLiteral("b.transform"));
    const QString a = path(QStringLiteral("a.transform"));
    const QString b = path(QStringLiteral("b.transform"));
    // Stored relative to the program folder, as the ini-file store keeps them.
    settings()->setCachedValue(QStringLiteral("recent_docs_window"),
                               QStringList{QDir(Application::programFolder()).relativeFilePath(a)});
    {
        MainWindow window(QStringList{"quarrow"});
        // The stored path is relative and still enables the action, so it is resolved against the
        // program folder when the file is looked for.
        QVERIFY(window.m_fileOpenRecentAction->isEnabled());
        window.documentController()->setCurrentDocPath(a);
        window.documentController()->onUpdateRecentDocs();
        // The list holds only the open document now (setCurrentDocPath added it).
        QVERIFY(!window.m_fileOpenRecentAction->isEnabled());
        // A second, existing document gives the list something besides the open one, and the
        // action is enabled at once. Deleting it below disables the action at the next update.
        window.documentController()->addRecentDoc(b);
        QVERIFY(window.m_fileOpenRecentAction->isEnabled());
        QFile::remove(b);
        window.documentController()->onUpdateRecentDocs();
        QVERIFY(!window.m_fileOpenRecentAction->isEnabled());
    }
    // Start-up choice 2 shows the window; its choice is opened.
    const QString document = path(QStringLiteral("doc.transform"));
    writeCsv(QStringLiteral("in.csv"));
    QVERIFY(writeTestDocument(
        document,
        {{TestItem::File, 1, "in", path("in.csv")}, {TestItem::Output, 10, "o", path("o.csv")}},
        {{1, 10}}));
    settings()->setCachedValue(QStringLiteral("recent_docs_window"), QStringList{document});
    settings()->setOpenPreviousAtStart(2);
    // The window makes its start-up choice while it is constructed, so the stored list, the answer
    // and the chooser must all be in place before that. The chooser can be taken away directly
    // afterwards.
    s_choice = document;
    DocumentController::setOpenRecentChooser(chooseRecent);
    MainWindow window(QStringList{"quarrow"});
    DocumentController::setOpenRecentChooser(nullptr);
    // The chooser is offered paths with native separators, and the window reports its document in
    // the same form.
    QCOMPARE(s_listed, QStringList{QDir::toNativeSeparators(document)});
    QCOMPARE(window.documentPath(), QDir::toNativeSeparators(document));
}

// The settings folder is a temporary one holding an empty quarrow.ini, created before the
// Application that is pointed at it. The platform variable also has to be set first, because Qt
// reads it when the application object is made.
int main(int argc, char **argv)
{
    QTemporaryDir appFolder;
    s_batchAppFolder = appFolder.path();
    QFile ini(appFolder.filePath("quarrow.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, s_batchAppFolder);
    // The transforms are registered before any test builds a dialog or a main window.
    app.setTransformCatalog(makeTransformRegistry());
    TestBatchDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_batchdialogs.moc"
