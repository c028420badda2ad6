/*
 * Runs the batch from the dialog's table and reports on it. onProcess resets the batch state, adds
 * a progress column and walks the rows; rowAliasTable turns a row's input cells into texts per
 * alias, and runCombination does one run for each combination of them. During a run, results come
 * back through onNodeProcessed, and multi-file outputs ask confirmRowTargets through a static
 * hook. Stop is a flag that is looked at between runs, while events are processed. finishBatch has
 * to come last, as it takes the progress column away and gives the buttons back.
 */
#include "mainwindow/batchprocessdialog.h"

// The batch run behind Process: for every row the files of its input cells, then one run of
// a fresh copy of the document per combination, with the row's output and chart locations,
// reported in the results view and the optional log file.

#include "app/globals.h"
#include "app/settings.h"
#include "charts/chartnode.h"
#include "data/enumerationsio.h"
#include "data/filenamevariables.h"
#include "data/numbertext.h"
#include "data/paths.h"
#include "graph/graphscene.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "widgets/browsefilewidget.h"
#include "widgets/browsefolderwidget.h"
#include "widgets/logresultswidget.h"
#include "widgets/tablewidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace
{

// QSet has no fixed iteration order, so the paths are sorted to make the logs of two equal runs
// list their files alike.
QStringList sortedList(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

} // namespace

BatchCombinations BatchProcessDialog::allCombinations(const BatchAliasTable &aliasTable)
{
    return BatchCombinations(aliasTable);
}

void BatchProcessDialog::logLine(QTextStream *stream, const QString &text, bool isError)
{
    // The view gets the line whether or not there is a log file. A null stream or one without a
    // device skips the file part, so callers needn't know whether logging is on.
    m_logTextEdit->appendHtml(batchLogHtml(text, isError));
    if (stream && stream->device()) {
        *stream << batchLogFileText(text, isError) << "\r\n";
        // Flushing after each line keeps the log file in step with the view, so a long batch can
        // be followed there and little is lost if it ends abruptly.
        stream->flush();
    }
}

// Nothing is interrupted here: runCombination reads the flag before its next run, so a run already
// under way is completed and counted. The disabled button shows that the press was taken; the next
// onProcess enables it again.
void BatchProcessDialog::onStop()
{
    m_stopRequested = true;
    m_stopButton->setEnabled(false);
}

void BatchProcessDialog::onNodeProcessed(Node *node)
{
    // m_logStream is set just for the length of a batch. It is non-null even when no log file is
    // open, since a null here would drop the item's lines from the view as well.
    if (!m_logStream || !node)
        return;
    // Read afresh for each item, whereas onProcess reads the level once for its own lines. A level
    // chosen in the middle of a batch therefore changes the item lines but not the run summaries.
    const QVariant data = m_verbosityComboBox->currentData();
    const int verbosity = data.isValid() ? data.toInt() : VerbositySilent;
    if (verbosity >= VerbosityNormal) {
        logLine(m_logStream, node->summaryLine(verbosity >= VerbosityExtra),
                node->status() == StatusError);
    }
    if (verbosity >= VerbosityMaximum && node->hasInfo()) {
        const QStringList lines = node->info();
        for (const QString &line : lines) {
            if (!line.isEmpty())
                logLine(m_logStream, QStringLiteral("    Info: %1").arg(line));
        }
    }
    // Below the highest verbosities the warnings still say why an item failed, or why an
    // input passed nothing on.
    const bool unexplained =
        node->status() == StatusError || (node->type() == InputItemType && node->hasNoRows());
    // From VerbosityExtra up, the warnings of every item are logged. At VerbosityNormal an item
    // that succeeded with warnings stays quiet, while a failed item, or an input without rows,
    // still lists them.
    if (node->hasWarnings() &&
        (verbosity >= VerbosityExtra || (verbosity >= VerbosityNormal && unexplained))) {
        const QStringList lines = node->warnings();
        for (const QString &line : lines) {
            if (!line.isEmpty())
                logLine(m_logStream, QStringLiteral("    Warning: %1").arg(line));
        }
    }
}

BatchAliasTable BatchProcessDialog::rowAliasTable(int row, bool *rowFailed)
{
    BatchAliasTable table;
    QSet<QString> failedAliases;
    // Finds the alias's list or appends an empty one. The reference points into the table, so it
    // must not be kept across another call, which may append and move the entries.
    auto listOf = [&table](const QString &alias) -> QStringList & {
        for (BatchAliasFiles &files : table) {
            if (files.alias == alias)
                return files.texts;
        }
        table.append(BatchAliasFiles{alias, QStringList()});
        return table.last().texts;
    };
    for (InputNode *input : qAsConst(m_inputs)) {
        const QString alias = input->alias();
        QWidget *cell = m_tableWidget->cellWidget(row, columnOf(alias));
        if (auto *folder = qobject_cast<BrowseFolderWidget *>(cell)) {
            QStringList &texts = listOf(alias);
            const QString text = folder->folderText();
            if (!texts.contains(text))
                texts << text;
            continue;
        }
        auto *file = qobject_cast<BrowseFileWidget *>(cell);
        // A cell that holds neither chooser, such as the fixed text for multiple files, adds
        // nothing to the table and isn't a failure.
        if (!file)
            continue;
        const BatchCellFiles found =
            batchFileCellEntries(file->path(true), input->isExcel(), input->fileType());
        // The error is logged and the alias remembered, but no entry is made for it here. Whether
        // the row fails is settled after the loop, because a later input with the same alias may
        // still supply files.
        if (!found.errorLine.isEmpty()) {
            logLine(m_logStream, found.errorLine, true);
            failedAliases.insert(alias);
            continue;
        }
        QStringList &texts = listOf(alias);
        for (const QString &entry : found.entries) {
            if (!texts.contains(entry))
                texts << entry;
        }
    }
    // Combinations follow the columns: the leftmost input column varies slowest.
    std::stable_sort(table.begin(), table.end(),
                     [this](const BatchAliasFiles &a, const BatchAliasFiles &b) {
                         return columnOf(a.alias) < columnOf(b.alias);
                     });
    // An alias that found nothing would leave its items reading the document's own files
    // and writing this row's outputs from them: such a row runs nothing.
    *rowFailed = false;
    for (const QString &alias : qAsConst(failedAliases)) {
        // A failed alias is forgiven if another input with the same alias did find files. With two
        // inputs on one alias, one missing its file and one finding two, the row goes on with
        // those two texts.
        const bool taken = std::any_of(table.cbegin(), table.cend(), [&](const BatchAliasFiles &f) {
            return f.alias == alias && !f.texts.isEmpty();
        });
        if (!taken)
            *rowFailed = true;
    }
    return table;
}

void BatchProcessDialog::onProcess()
{
    // runCombination processes events during the batch, so this slot can be called again before it
    // returns. A second batch would reset the counters and add another progress column under the
    // first.
    if (m_running)
        return;
    m_running = true;
    m_logTextEdit->clear();
    QElapsedTimer batchTimer;
    batchTimer.start();
    // The table has to keep its rows while the batch runs: m_progressBars, m_rowOfTarget and the
    // loop below all go by row number, and a row added or removed between runs would shift them.
    for (QWidget *widget :
         {static_cast<QWidget *>(m_processButton), static_cast<QWidget *>(m_addButton),
          static_cast<QWidget *>(m_removeButton), static_cast<QWidget *>(m_clearButton),
          static_cast<QWidget *>(m_buttonBox)})
        widget->setEnabled(false);
    m_stopButton->setEnabled(true);
    m_stopRequested = false;
    m_runs = 0;
    m_runsWithErrors = 0;
    m_totalErrors = 0;
    m_totalWarnings = 0;
    m_writeCounts.clear();
    m_rowOfTarget.clear();
    m_replacingRowsAccepted.clear();
    // A multi-file output writes files named by its data: a row that would replace what an
    // earlier row of this batch wrote asks first.
    OutputNode::setMultiFileTargetsHook(
        [this](const QStringList &targets) { return confirmRowTargets(targets); });
    // The hook is static and its lambda captures this, so it must not outlast the batch. The
    // destructor clears it on whichever way the function is left.
    struct TargetsHookReset {
        ~TargetsHookReset() { OutputNode::setMultiFileTargetsHook({}); }
    } targetsHookReset;

    // Appended after the alias columns, so the indexes that columnOf returns stay valid during the
    // batch.
    const int progressColumn = m_tableWidget->columnCount();
    m_tableWidget->insertColumn(progressColumn);
    m_tableWidget->setHorizontalHeaderItem(progressColumn, new QTableWidgetItem(tr("Progress")));
    // The progress stays in view: a narrow fixed column beside the stretching alias columns.
    QHeaderView *header = m_tableWidget->horizontalHeader();
    // A header section can't be made narrower than the header's minimum, so the minimum is lowered
    // before the column is resized to 120. updateColumnWidths sets the widths anew in finishBatch.
    header->setMinimumSectionSize(120);
    header->setSectionResizeMode(progressColumn, QHeaderView::Fixed);
    header->resizeSection(progressColumn, 120);
    m_progressBars.clear();
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        auto *bar = new QProgressBar(m_tableWidget);
        bar->setRange(0, 100);
        bar->setValue(0);
        m_tableWidget->setCellWidget(row, progressColumn, bar);
        m_progressBars.insert(row, bar);
    }

    // isVisibleTo asks whether the box is hidden within the dialog, not whether the dialog is on
    // screen. A tick left in a hidden box thus clears nothing.
    const bool clearBeforeAppend =
        m_clearAppendCheckBox->isVisibleTo(this) && m_clearAppendCheckBox->isChecked();
    m_clearedPaths.clear();

    QFile logFile;
    QTextStream stream;
    // Without this the stream would write in the system's locale encoding, and paths with other
    // characters could be garbled. logLine writes its own line ends, so the file is opened without
    // text translation.
    stream.setCodec("UTF-8");
    const QString logPath = m_logResultsWidget->logFilePath();
    if (m_logResultsWidget->isLoggingEnabled() && !logPath.trimmed().isEmpty()) {
        QString expanded = logPath.trimmed();
        expandGlobalVariables(m_documentPath, expanded);
        logFile.setFileName(expanded);
        QIODevice::OpenMode mode = QIODevice::WriteOnly;
        mode |= m_logResultsWidget->isAppend() ? QIODevice::Append : QIODevice::Truncate;
        if (!QFileInfo(expanded).isDir() && logFile.open(mode)) {
            logLine(nullptr, tr("Writing to log file '%1'").arg(expanded));
            stream.setDevice(&logFile);
        } else {
            logLine(nullptr, tr("Unable to write to log file '%1'").arg(expanded), true);
            logLine(nullptr, QString());
        }
    }
    // Set even if no file was opened: the stream then has no device, and logLine writes to the
    // view alone.
    m_logStream = &stream;
    const QVariant data = m_verbosityComboBox->currentData();
    const int verbosity = data.isValid() ? data.toInt() : VerbositySilent;

    if (verbosity >= VerbosityNormal) {
        logLine(m_logStream, tr("File: %1").arg(m_documentPath));
        logLine(m_logStream, tr("Started: %1").arg(currentDateTimeText()));
    }

    // Ends both loops: the break leaves the combinations, the outer condition leaves the rows. The
    // totals and the clean-up below still run, so a stopped batch reports what it had done.
    bool stopped = false;
    for (int row = 0; row < m_tableWidget->rowCount() && !stopped; ++row) {
        m_tableWidget->scrollTo(m_tableWidget->model()->index(row, 0));
        // The hook passes nothing but the target paths, so confirmRowTargets learns from this
        // member which row is writing. It counts from 0; texts shown to the user add 1.
        m_currentRow = row;
        if (verbosity >= VerbositySummary) {
            logLine(m_logStream, QString());
            logLine(m_logStream, tr("Batch row: %1").arg(row + 1));
        }
        bool rowFailed = false;
        const BatchAliasTable table = rowAliasTable(row, &rowFailed);
        // A failed row counts as one error however many of its inputs failed. It adds nothing to
        // the run count, and its progress bar stays at 0.
        if (rowFailed) {
            ++m_totalErrors;
            continue;
        }
        BatchCombinations combinations = allCombinations(table);
        const qint64 count = combinations.count();
        QStringList texts;
        for (qint64 index = 0; combinations.next(&texts); ++index) {
            if (!runCombination(row, table, texts, index, count, verbosity, clearBeforeAppend)) {
                stopped = true;
                break;
            }
        }
    }

    if (verbosity >= VerbosityNormal) {
        logLine(m_logStream, QString());
        logLine(m_logStream, tr("Finished: %1").arg(currentDateTimeText()));
    }
    logLine(m_logStream, QString());
    if (verbosity >= VerbosityNormal) {
        QStringList overwritten;
        for (auto it = m_writeCounts.cbegin(); it != m_writeCounts.cend(); ++it) {
            // A path counted once isn't reported. With counts of 1 for one path and 3 for another,
            // a single path is listed, and it adds one warning to the total, not three.
            if (it.value() > 1)
                overwritten << it.key();
        }
        if (!overwritten.isEmpty()) {
            logLine(m_logStream, tr("Overwritten multiple times: %1").arg(overwritten.size()));
            if (verbosity >= VerbosityExtra) {
                for (const QString &path : qAsConst(overwritten)) {
                    logLine(m_logStream, tr("  Warning: Overwrote '%1' %2 times")
                                             .arg(path)
                                             .arg(m_writeCounts.value(path)));
                }
            }
            m_totalWarnings += overwritten.size();
            logLine(m_logStream, QString());
        }
    }
    logLine(m_logStream, tr("Total elapsed: %1 second(s)").arg(batchSeconds(batchTimer.elapsed())));
    logLine(m_logStream,
            tr("Total .transform runs: %1, %2 with errors").arg(m_runs).arg(m_runsWithErrors),
            m_runsWithErrors > 0);
    QStringList totals{tr("%1 error(s)").arg(m_totalErrors)};
    if (verbosity >= VerbosityNormal)
        totals << tr("%1 warning(s)").arg(m_totalWarnings);
    logLine(m_logStream, tr("Total results: %1").arg(totals.join(QStringLiteral(", "))),
            m_totalErrors > 0);
    finishBatch();
    // The member points at a local stream, so it is reset before that goes out of scope. The
    // stream is then flushed and detached before its file is closed.
    m_logStream = nullptr;
    stream.flush();
    stream.setDevice(nullptr);
    logFile.close();
}

bool BatchProcessDialog::runCombination(int row, const BatchAliasTable &table,
                                        const QStringList &texts, qint64 index, qint64 count,
                                        int verbosity, bool clearBeforeAppend)
{
    // Started before the preparation, so the elapsed time of a run includes copying the document
    // and clearing Append outputs.
    QElapsedTimer runTimer;
    runTimer.start();
    // Stop is looked at before anything of the next run is prepared, so a stopped batch
    // neither copies the document nor clears an Append output it will not write.
    QCoreApplication::processEvents();
    if (m_stopRequested) {
        logLine(m_logStream, QString());
        logLine(m_logStream, tr("Stopped by user"), true);
        return false;
    }

    BatchRowRun run(*m_scene, table, texts);
    // The table belongs to the original items, while the run works on a copy, so targets are
    // handed over by the original's id. An item without a column, or whose cell holds no file
    // chooser, gets no target from here.
    for (OutputNode *original : qAsConst(m_outputs)) {
        const int column = columnOf(original->alias());
        if (column < 0)
            continue;
        if (auto *file = qobject_cast<BrowseFileWidget *>(m_tableWidget->cellWidget(row, column)))
            run.setOutputTarget(original->id(), file->path(false), file->sheetName());
    }
    for (ChartNode *original : qAsConst(m_charts)) {
        const int column = columnOf(original->alias());
        if (column < 0)
            continue;
        if (auto *file = qobject_cast<BrowseFileWidget *>(m_tableWidget->cellWidget(row, column)))
            run.setChartTarget(original->id(), file->path(false));
    }
    // An Append output is cleared once per batch, right before the run that writes it.
    if (clearBeforeAppend) {
        // m_clearedPaths lives as long as the batch and is passed to each run, which is how a path
        // cleared for one run can be left alone by the next.
        for (const BatchLogLine &line : run.clearAppendTargets(m_clearedPaths))
            logLine(m_logStream, line.text, line.isError);
    }

    if (verbosity >= VerbosityNormal)
        logLine(m_logStream, tr("Processing:"));
    // Raised after the Stop check and before the signal, so listeners count from 1 and a run that
    // was stopped before it began isn't included.
    ++m_runs;
    emit runStarting(m_runs);
    const BatchRunOutcome outcome = run.run([this](Node *node) { onNodeProcessed(node); });
    for (const QString &file : outcome.overwrites)
        ++m_writeCounts[file];
    // Counts runs, not errors: a run with three errors adds 1 here and 3 to m_totalErrors.
    if (outcome.errors > 0)
        ++m_runsWithErrors;
    const int errors = outcome.errors;
    const int warnings = outcome.warnings;
    const int inputsDone = outcome.inputsDone, transformsDone = outcome.transformsDone,
              outputsDone = outcome.outputsDone, chartsDone = outcome.chartsDone;
    const QSet<QString> &outputFiles = outcome.outputFiles;
    const QSet<QString> &chartFiles = outcome.chartFiles;

    logLine(m_logStream, tr("Processed: %1")
                             .arg(QStringList{tr("%1 Input(s)").arg(inputsDone),
                                              tr("%1 Transform(s)").arg(transformsDone),
                                              tr("%1 Output(s)").arg(outputsDone),
                                              tr("%1 Chart(s)").arg(chartsDone)}
                                      .join(QStringLiteral(", "))));
    if (verbosity >= VerbosityNormal) {
        logLine(m_logStream, tr("Outputs written: %1").arg(outputFiles.size()));
        if (verbosity >= VerbosityExtra) {
            for (const QString &file : sortedList(outputFiles))
                logLine(m_logStream, QStringLiteral("  %1").arg(file));
        }
        if (!chartFiles.isEmpty()) {
            logLine(m_logStream, tr("Charts written: %1").arg(chartFiles.size()));
            if (verbosity >= VerbosityExtra) {
                for (const QString &file : sortedList(chartFiles))
                    logLine(m_logStream, QStringLiteral("  %1").arg(file));
            }
        }
    }
    logLine(m_logStream, tr("Elapsed: %1 second(s)").arg(batchSeconds(runTimer.elapsed())));
    QStringList results{tr("%1 error(s)").arg(errors)};
    if (verbosity >= VerbosityNormal)
        results << tr("%1 warning(s)").arg(warnings);
    logLine(m_logStream, tr("Results: %1").arg(results.join(QStringLiteral(", "))), errors > 0);
    m_totalErrors += errors;
    m_totalWarnings += warnings;
    // Multiplied before dividing, in 64 bits, so integer division doesn't lose the fraction: three
    // combinations give 33, 66 and 100.
    if (QProgressBar *bar = m_progressBars.value(row))
        bar->setValue(count > 0 ? int((index + 1) * 100 / count) : 100);
    emit runFinished(m_runs);
    return true;
}

bool BatchProcessDialog::confirmRowTargets(const QStringList &targets)
{
    // Each file with the earlier row that wrote it.
    QList<QPair<QString, int>> replaced;
    QList<int> earlierRows;
    for (const QString &target : targets) {
        const int row = m_rowOfTarget.value(target, -1);
        // Nothing is asked for a file no row has written, for one this row wrote in an earlier
        // combination, or for an earlier row whose replacement was already accepted for this row.
        if (row < 0 || row == m_currentRow ||
            m_replacingRowsAccepted.contains(qMakePair(m_currentRow, row)))
            continue;
        replaced.append({QDir::toNativeSeparators(target), row});
        if (!earlierRows.contains(row))
            earlierRows << row;
    }
    if (!replaced.isEmpty()) {
        std::sort(earlierRows.begin(), earlierRows.end());
        const bool oneRow = earlierRows.size() == 1;
        constexpr int Shown = 10;
        QStringList lines;
        // At most ten files are listed so the message box stays a usable size: twelve files give
        // ten lines and "...+2 more". Row numbers are added to the lines just when several rows
        // are involved.
        for (int i = 0; i < replaced.size() && i < Shown; ++i) {
            lines << (oneRow ? replaced.at(i).first
                             : tr("%1 (batch row %2)")
                                   .arg(replaced.at(i).first)
                                   .arg(replaced.at(i).second + 1));
        }
        QString list = lines.join(QLatin1Char('\n'));
        if (replaced.size() > Shown)
            list += tr("\n...+%1 more").arg(replaced.size() - Shown);
        QStringList rowNumbers;
        for (int row : qAsConst(earlierRows))
            rowNumbers << QString::number(row + 1);
        const QString text =
            oneRow ? tr("Batch row %1 would replace %2 file(s) that batch row %3 of this run "
                        "wrote:\n%4\n\nReplace them?")
                         .arg(m_currentRow + 1)
                         .arg(replaced.size())
                         .arg(earlierRows.first() + 1)
                         .arg(list)
                   : tr("Batch row %1 would replace %2 file(s) that batch rows %3 of this run "
                        "wrote:\n%4\n\nReplace them?")
                         .arg(m_currentRow + 1)
                         .arg(replaced.size())
                         .arg(rowNumbers.join(QStringLiteral(", ")))
                         .arg(list);
        // Cancel is the default button, so pressing Enter without reading keeps the earlier files.
        const auto answer = warningMessageBox(this, text, QMessageBox::Ok | QMessageBox::Cancel,
                                              QMessageBox::Cancel);
        // Returns before anything is recorded: the files still belong to the earlier row, and the
        // question comes up again if another combination of this row targets them.
        if (answer != QMessageBox::Ok) {
            logLine(m_logStream,
                    oneRow ? tr("  Not written: the files of batch row %1 were kept")
                                 .arg(earlierRows.first() + 1)
                           : tr("  Not written: the files of batch rows %1 were kept")
                                 .arg(rowNumbers.join(QStringLiteral(", "))),
                    true);
            return false;
        }
        // Accepting covers the pair of rows, not the single files. If row 3 may replace files of
        // rows 1 and 2, the pairs (2, 0) and (2, 1) are stored, and its later combinations replace
        // other files of those rows without asking.
        for (const QString &target : targets) {
            const int row = m_rowOfTarget.value(target, -1);
            if (row >= 0 && row != m_currentRow)
                m_replacingRowsAccepted.insert(qMakePair(m_currentRow, row));
        }
    }
    // The current row becomes the owner, also of files that were new. A later row is then asked
    // about this row and no longer about the one before it.
    for (const QString &target : targets)
        m_rowOfTarget.insert(target, m_currentRow);
    return true;
}

void BatchProcessDialog::finishBatch()
{
    const int progressColumn = m_tableWidget->columnCount() - 1;
    // Guards the alias columns: with three aliases the progress column has index 3 and is removed,
    // but if it weren't there the last index would be 2 and nothing is taken away.
    if (progressColumn >= m_columnAliases.size())
        m_tableWidget->removeColumn(progressColumn);
    // The bars go with their column, so the pointers to them must not be kept.
    m_progressBars.clear();
    updateColumnWidths();
    m_running = false;
    m_addButton->setEnabled(true);
    m_buttonBox->setEnabled(true);
    m_stopButton->setEnabled(false);
    // The Process, Remove and Clear buttons aren't enabled here directly but left to this call,
    // which comes after m_running is reset.
    onUpdateButtons();
    m_stopRequested = false;
    if (m_soundCheckBox->isChecked())
        QApplication::beep();
}
