// The File commands: New, New Window, Open, Save, Save As and Notes, opening a document
// into the window, and the record of which file the document belongs to.

#include "mainwindow/mainwindow.h"

#include "panes/actionpane.h"
#include "panes/itempane.h"

#include "app/application.h"
#include "app/busycursor.h"
#include "app/globals.h"
#include "app/memoryusage.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "canvas/graphpane.h"
#include "charts/chartnode.h"
#include "data/enumerationsio.h"
#include "data/enumerationsui.h"
#include "data/fileformat.h"
#include "data/paths.h"
#include "document/autorecovery.h"
#include "document/commandlinerun.h"
#include "document/scenestaleness.h"
#include "graph/graphscene.h"
#include "input/inputnode.h"
#include "mainwindow/disableautorundialog.h"
#include "output/outputnode.h"
#include "widgets/chooseexcelsheets.h"
#include "widgets/filedialogs.h"
#include "widgets/texteditdlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalBlocker>
#include <QStatusBar>

#include <algorithm>

namespace
{

constexpr int StatusMessageMs = 2000;
// Limits the list of output files in the questions asked on opening. Longer lists end with a count
// of the rest.
constexpr int MaxOutputFileLines = 20;

void (*s_documentMessageHandler)(const QString &) = nullptr;

QString documentFilter()
{
    return QStringLiteral("%1 (*.%2)").arg(productName(), QStringLiteral("transform"));
}

QString lockMessage(const QString &path)
{
    return QObject::tr("Cannot open '%1' to write.\nYou may have insufficient access, it may be "
                       "read-only or it may be open in another application.")
        .arg(path);
}

} // namespace

void MainWindow::setDocumentMessageHandler(void (*handler)(const QString &))
{
    s_documentMessageHandler = handler;
}

void MainWindow::showDocumentMessage(const QString &text, bool critical)
{
    if (s_documentMessageHandler) {
        s_documentMessageHandler(text);
    } else if (m_commandLineMode) {
        logWarning(text);
    } else if (critical) {
        criticalMessageBox(this, text);
    } else {
        warningMessageBox(this, text);
    }
}

// Returns true when the caller may discard or replace the current document. Callers stop on false
// and leave everything as it is.
bool MainWindow::maybeSave()
{
    // Done before the modified flag is read, so that edits still pending in the item pane count as
    // changes.
    flushItemPane();
    if (!isWindowModified())
        return true;
    // Nobody can answer a question in these two modes, so the caller goes ahead and unsaved
    // changes are not written.
    if (m_commandLineMode || s_documentMessageHandler)
        return true;
    const QMessageBox::StandardButton answer = warningMessageBox(
        this, tr("Save changes?"), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
        QMessageBox::Cancel);
    // A save that fails or is cancelled returns false, so the caller stops rather than dropping
    // the changes.
    if (answer == QMessageBox::Save)
        return saveOrSaveAs();
    return answer == QMessageBox::Discard;
}

// --- the record of the document's file -----------------------------------------------------

void MainWindow::setCurrentDocPath(const QString &path)
{
    // A recovery file counts as a document without a name: with the path empty, the next Save asks
    // for a file instead of writing into the recovery file.
    if (path.isEmpty() || isAutoRecoveryFile(path))
        m_documentPath.clear();
    else
        m_documentPath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    updateWindowTitle();
    if (!m_documentPath.isEmpty())
        addRecentDoc(m_documentPath);
    // The batch actions depend on the document path, so they are refreshed after it has changed.
    updateBatchActions();
}

QStringList MainWindow::outputFilesList(int maxCount) const
{
    return outputFilesList(m_scene, maxCount);
}

// Lists what a run would write: outputs that are not disabled, followed by the lines for charts. A
// null scene gives an empty list, and a negative maxCount means no limit.
QStringList MainWindow::outputFilesList(const GraphScene *scene, int maxCount)
{
    QStringList lines;
    if (!scene)
        return lines;
    for (OutputNode *output : scene->outputNodes(false)) {
        if (output->writeMode() == WriteDisabled)
            continue;
        if (output->singleOrMulti() == MultipleFiles) {
            lines << QStringLiteral("%1 (paths calculated from data)")
                         .arg(singleOrMultiName(MultipleFiles));
        } else {
            lines << QStringLiteral("%1 (%2)").arg(output->nativePath(true),
                                                   writeModeName(output->writeMode()));
        }
    }
    // Sorted before the chart lines are added, so those stay together at the end.
    std::sort(lines.begin(), lines.end());
    lines << ChartNode::fileListLines(scene);
    const int total = lines.size();
    // With 25 lines and a limit of 20, the first 20 stay and "...+5 more" follows, so the result
    // can be one line longer than the limit.
    if (maxCount >= 0 && total > maxCount) {
        lines = lines.mid(0, maxCount);
        lines << QStringLiteral("...+%1 more").arg(total - maxCount);
    }
    return lines;
}

// Proposes the current path with the document extension, or a default name in the given folder
// when there is no path yet.
QString MainWindow::saveAsProposal(const QString &documentPath, const QString &documentFolder)
{
    QString proposal = documentPath;
    if (!proposal.isEmpty() && fileExtension(proposal) != QLatin1String("transform")) {
        const int slash = std::max(proposal.lastIndexOf(QLatin1Char('/')),
                                   proposal.lastIndexOf(QLatin1Char('\\')));
        const int dot = proposal.lastIndexOf(QLatin1Char('.'));
        // A dot counts only after the last separator. "sales.csv" becomes "sales.transform", but
        // in "C:\my.docs\plan" the dot at 5 lies before the separator at 10, so the folder name is
        // not cut.
        if (dot > slash)
            proposal = proposal.left(dot) + QStringLiteral(".transform");
    }
    if (proposal.isEmpty()) {
        QString folder = documentFolder;
        ensureTrailingSeparator(folder);
        proposal = QStringLiteral("%1%2.%3").arg(folder, QStringLiteral("MyTransform"),
                                                 QStringLiteral("transform"));
    }
    return proposal;
}

// --- saving ------------------------------------------------------------------------------------

bool MainWindow::saveOrSaveAs()
{
    // An unnamed document, which includes one opened from a recovery file, has no path to write to
    // and goes through Save As.
    if (m_documentPath.isEmpty())
        return saveAs();
    return saveToPath(m_documentPath);
}

bool MainWindow::saveAs()
{
    const QString folder = application() ? application()->lastDocDir() : QDir::homePath();
    const QString proposal = saveAsProposal(m_documentPath, folder);
    const QString filter = documentFilter();
    QString selectedFilter = filterForPath(proposal, filter);
    QString chosen = QFileDialog::getSaveFileName(this, tr("Save"), proposal, filter,
                                                  &selectedFilter, fileDialogOptions());
    chosen = QDir::toNativeSeparators(chosen);
    // Lets pending events run, so the window can repaint where the dialog was before the save
    // begins.
    QCoreApplication::processEvents();
    if (chosen.isEmpty())
        return false;
    return saveAsPath(chosen);
}

// Takes a path already chosen, completes and checks it, then writes. The document's path, title
// and modified flag change only once the write has succeeded.
bool MainWindow::saveAsPath(const QString &chosenPath)
{
    QString path = chosenPath;
    // "report" and "report." both become "report.transform". A name with any suffix is kept, so
    // "v1.2" stays as it is because "2" counts as its suffix.
    if (QFileInfo(path).suffix().isEmpty()) {
        if (!path.endsWith(QLatin1Char('.')))
            path += QLatin1Char('.');
        path += QStringLiteral("transform");
    }
    const QFileInfo info(path);
    // The folder is never created here. A missing one ends the save with a message.
    if (!info.absoluteDir().exists()) {
        showDocumentMessage(tr("Folder '%1' does not exist.").arg(info.absolutePath()));
        return false;
    }
    const QString absolute = info.absoluteFilePath();
    // Paths are compared in absolute form. When the target is the file this window has locked, it
    // is written through that lock, and testing for another instance is not needed.
    const bool sameFile =
        m_documentLock.isValid() && QFileInfo(m_documentLock.path()).absoluteFilePath() == absolute;
    if (sameFile)
        return saveToPath(path);

    // Another instance may be editing an existing target: test its lock before writing.
    // The current lock is kept until the new file has been written, so that a failed save
    // leaves the document, its lock and the file system as they were.
    if (info.exists()) {
        DocumentLock probe;
        if (!probe.acquire(absolute)) {
            showDocumentMessage(lockMessage(path));
            return false;
        }
    }
    // No lock is passed, because the one held belongs to the former file.
    if (!writeDocumentFile(nullptr, path))
        return false;
    m_documentLock.release();
    m_documentLock.acquire(absolute);
    return true;
}

bool MainWindow::saveToPath(const QString &path)
{
    // Brings pending edits of the item pane into the scene before it is written.
    flushItemPane();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Only the locked file itself is written through the lock.
    DocumentLock *held =
        m_documentLock.isValid() && QFileInfo(m_documentLock.path()).absoluteFilePath() == absolute
            ? &m_documentLock
            : nullptr;
    return writeDocumentFile(held, path);
}

// The common end of all saves. On failure the path, the recent list and the modified flag stay
// untouched, so the document still counts as unsaved. A null held lock means that the file is not
// written through a lock.
bool MainWindow::writeDocumentFile(DocumentLock *held, const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (m_statusBar)
        m_statusBar->showMessage(tr("Saving %1").arg(path), StatusMessageMs);
    QString errorText;
    bool ok = false;
    {
        // The inner scope ends the busy cursor before a failure message can appear.
        BusyCursor busy;
        ok = saveDocument(held, m_scene, QDir::toNativeSeparators(absolute), m_documentNotes,
                          isAutoRunChecked(), m_batchSettings, errorText);
    }
    if (!ok) {
        showDocumentMessage(tr("Unable to save '%1'. %2").arg(path, errorText));
        return false;
    }
    setCurrentDocPath(absolute);
    if (Application *app = application())
        app->setLastDocDir(absolute);
    if (m_statusBar)
        m_statusBar->showMessage(tr("Saved %1").arg(path), StatusMessageMs);
    // Cleared only after the file was written and the path recorded.
    setWindowModified(false);
    return true;
}

// --- opening -----------------------------------------------------------------------------------

bool MainWindow::openDocument(const QString &path)
{
    QString absolute = path;
    // A relative path is taken from the application's folder, not from the current directory of
    // the process.
    if (QFileInfo(path).isRelative()) {
        const QString base =
            application() ? application()->appFolder() : Application::programFolder();
        absolute = absolutePathFrom(path, QDir::fromNativeSeparators(base));
    }
    if (m_statusBar)
        m_statusBar->showMessage(tr("Loading %1").arg(absolute), StatusMessageMs);

    // The new lock is only tested here; it replaces the old one once the load succeeded, so
    // a failed load never leaves the previous document saving into the failed file.
    const bool recoveryFile = isAutoRecoveryFile(absolute);
    // Reopening the file this window already has locked skips the test below and later keeps the
    // same lock.
    const bool alreadyHeld =
        m_documentLock.isValid() && QFileInfo(m_documentLock.path()).absoluteFilePath() ==
                                        QFileInfo(absolute).absoluteFilePath();
    bool locked = alreadyHeld;
    if (!recoveryFile && !alreadyHeld && QFileInfo(absolute).isFile()) {
        DocumentLock probe;
        locked = probe.acquire(absolute);
        // In command-line mode, or with a message handler installed, a locked file is opened
        // without asking. Cancel here returns before anything of the current document has been
        // touched.
        if (!locked && !m_commandLineMode && !s_documentMessageHandler) {
            const QMessageBox::StandardButton answer = criticalMessageBox(
                this,
                lockMessage(absolute) +
                    tr("\nOpen it read-only and select 'File'>Save as...' to save it to a "
                       "different filename/folder."),
                QMessageBox::Ok | QMessageBox::Cancel);
            if (answer != QMessageBox::Ok)
                return false;
        }
    }
    // A pending undo timer must not fire while the scene's content is being replaced.
    m_undoTimer.stop();

    // The load fills local copies. Notes and batch settings reach the members only after success,
    // so a failed load leaves those of the previous document in place.
    QString notes = m_documentNotes;
    BatchSettings batch;
    bool autoRunOn = true;
    QString errorText;
    QString messages;
    bool newerVersion = false;
    QString localeName;
    bool pathsChanged = false;
    bool loaded = false;
    {
        BusyCursor busy;
        loaded = loadDocument(absolute, m_scene, notes, batch, autoRunOn, errorText, messages,
                              newerVersion, localeName, pathsChanged);
        // Setting the check mark only mirrors the loaded scene. With signals blocked it does not
        // act as if the user had toggled the action.
        const QSignalBlocker blocker(m_editSnapToGridAction);
        m_editSnapToGridAction->setChecked(m_scene->snapToGrid());
    }
    // Kept as read from the file, to find out at the end whether opening has changed it.
    const bool storedAutoRun = autoRunOn;
    const bool wasModified = isWindowModified();
    m_scene->updateSceneRect();
    emit m_scene->nodesAdded();
    if (m_graphPane)
        m_graphPane->onZoomToFit();
    if (!loaded) {
        // The refresh above must not mark the untouched previous document as changed.
        setWindowModified(wasModified);
        showDocumentMessage(
            tr("Unable to open '%1': %2").arg(QDir::toNativeSeparators(absolute), errorText));
        return false;
    }
    // Three outcomes: a file that could not be locked, or a recovery file, leaves the window
    // without a lock; a newly tested file is locked now; a file already held keeps its lock.
    // Without a lock, a later save to the same path passes none either.
    if (!locked || recoveryFile)
        m_documentLock.release();
    else if (!alreadyHeld)
        m_documentLock.acquire(absolute);
    m_documentNotes = notes;
    m_batchSettings = batch;

    bool inputsReplaced = false;
    bool outputsDisabled = false;
    // The document's locale becomes the default for the whole process and for this window. The
    // message is shown only when the settings ask for it and someone is there to read it.
    if (!localeName.isEmpty() && QLocale(localeName) != QLocale()) {
        const QLocale locale(localeName);
        QLocale::setDefault(locale);
        setLocale(locale);
        Settings *store = settings();
        if (!m_commandLineMode && !s_documentMessageHandler && store &&
            store->warnOnLocaleChange()) {
            informationMessageBox(this, tr("The locale has changed to %1.\nYou can turn off "
                                           "this warning in 'Preferences'.")
                                            .arg(QStringLiteral("%1/%2").arg(
                                                QLocale::languageToString(locale.language()),
                                                QLocale::countryToString(locale.country()))));
        }
    }
    if (!m_commandLineMode) {
        if (!messages.isEmpty())
            showDocumentMessage(messages, false);
        // Missing inputs are settled before Auto Run is decided and long before the run starts
        // further down, so that run already uses the new paths.
        inputsReplaced = replaceMissingInputs(absolute);
        if (autoRunOn)
            outputsDisabled = applyOpenAutoRun(absolute, autoRunOn);
    } else {
        // A command-line run turns Auto Run on whatever the document stores, and skips the
        // questions about inputs and outputs.
        autoRunOn = true;
    }

    setCurrentDocPath(absolute);
    if (!recoveryFile) {
        if (Application *app = application())
            app->setLastDocDir(absolute);
    }
    for (Node *node : m_scene->nodes(false))
        node->setMoveRecorded(false);

    bool overridesApplied = false;
    // Overrides are applied before the run below, so it uses their values. A faulty one is
    // reported and skipped, and the others still apply.
    for (const QString &text : qAsConst(m_aliasOverrides)) {
        QString alias;
        QString value;
        bool inputChanged = false;
        if (!CommandLineRun::splitOverride(text, alias, value, errorText) ||
            !CommandLineRun::applyAliasOverride(m_scene, alias, value, inputChanged, errorText)) {
            showDocumentMessage(errorText, false);
            continue;
        }
        overridesApplied = overridesApplied || inputChanged;
    }
    // They are meant for one document only. The next one opened in this window starts without
    // them.
    m_aliasOverrides.clear();

    QCoreApplication::processEvents();
    // setChecked emits no signal when the state stays the same, so in that case the run has to be
    // started directly.
    if (m_runAutoAction->isChecked() == autoRunOn)
        m_scene->runChangesIfAutoRun();
    else
        m_runAutoAction->setChecked(autoRunOn);

    warnOverwrittenOutputs();
    if (m_actionPane)
        m_actionPane->resetFilter();
    updateActionPaneCounts();
    onGraphSelectionChanged();
    // Set after all the steps above, so it overrides whatever they did to the flag. If the file
    // stores Auto Run as on and the user turned it off in the dialog, the two values differ and
    // the document counts as modified. A recovered document does so in any case.
    setWindowModified(pathsChanged || autoRunOn != storedAutoRun || inputsReplaced ||
                      outputsDisabled || overridesApplied || recoveryFile);

    if (newerVersion && !m_commandLineMode && !s_documentMessageHandler) {
        const QMessageBox::StandardButton answer = warningMessageBox(
            this,
            tr("This document was created with a later version of the software.\nSome "
               "information may not be readable and information may be lost if you overwrite "
               "the existing document.\nIt is recommended that you click 'Save' and save to a "
               "new document before continuing."),
            QMessageBox::Ok | QMessageBox::Save);
        // Comes after the modified flag was set, because a successful save clears it.
        if (answer == QMessageBox::Save)
            saveAs();
    }
    m_viewZoomFitAction->setChecked(true);
    // Undo starts afresh, so it cannot step back into the previous document.
    clearUndoHistory();
    return true;
}

// Asks for replacements for input files that do not exist. True means that at least one input was
// changed, which openDocument uses to mark the document as modified.
bool MainWindow::replaceMissingInputs(const QString &documentPath)
{
    QList<IONode *> items;
    QStringList paths;
    for (InputNode *input : m_scene->inputNodes(false)) {
        if (!input->isFile())
            continue;
        const QString file = input->nativePath(false);
        // An unset path counts as missing, and so does a path that leads to a folder.
        if (!file.trimmed().isEmpty() && QFileInfo(file).isFile())
            continue;
        items << input;
        const QString key = input->nativePath(true);
        // Inputs that share a path appear once in the message, though each of them stays in the
        // list to be updated.
        if (!paths.contains(key))
            paths << key;
    }
    if (paths.isEmpty() || s_documentMessageHandler)
        return false;

    QStringList shown;
    // At most five paths are shown: seven missing ones give five lines and "+ 2 more".
    for (int i = 0; i < paths.size() && i < 5; ++i)
        shown << (paths.at(i).trimmed().isEmpty() ? tr("<unset>") : paths.at(i));
    if (paths.size() > 5)
        shown << tr("+ %1 more").arg(paths.size() - 5);
    const QString text =
        paths.size() == 1
            ? tr("The following input file cannot be found:\n\n%1\n\nDo you wish to choose a "
                 "new input file?")
                  .arg(shown.first())
            : tr("The following %1 input files cannot be found:\n\n%2\n\nDo you wish to choose "
                 "new input files?")
                  .arg(paths.size())
                  .arg(shown.join(QLatin1Char('\n')));
    if (warningMessageBox(this, text, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return false;

    bool replaced = false;
    QMap<QString, QString> chosenFor;
    QString lastFolder;
    for (IONode *input : qAsConst(items)) {
        // Read before the input gets its new path, since the old one is the key under which the
        // choice is remembered.
        const QString oldKey = input->nativePath(true);
        QString newPath = chosenFor.value(oldKey);
        if (newPath.isEmpty()) {
            const QFileInfo old(input->nativePath(false));
            QString start;
            // The dialog starts at the old location if that folder still exists, otherwise in the
            // folder last chosen here, and failing that next to the document. The old file name is
            // kept in all three cases.
            if (!input->path().isEmpty() && old.absoluteDir().exists())
                start = old.absoluteFilePath();
            else if (!lastFolder.isEmpty())
                start = QDir(lastFolder).filePath(old.fileName());
            else
                start = QDir(QFileInfo(documentPath).absolutePath()).filePath(old.fileName());
            newPath = QFileDialog::getOpenFileName(this, tr("Input alias=%1").arg(input->alias()),
                                                   start, optionDefaults().inputFileDialogFilter(),
                                                   nullptr, fileDialogOptions());
            // Cancelling skips only this input. Nothing is remembered for its path, so another
            // input with the same path asks again.
            if (newPath.isEmpty())
                continue;
            lastFolder = QFileInfo(newPath).absolutePath();
        }
        const bool reused = chosenFor.contains(oldKey);
        const int type =
            optionDefaults().inputFileTypeForPath(this, pathWithoutSheet(newPath), -1, true);
        // Without a usable file type the input keeps its old path.
        if (type < 0 || type >= NoFileFormat)
            continue;
        // A reused choice already carries its sheet, because the path is remembered with the sheet
        // added. The question is therefore not repeated for it.
        if (isExcelFormat(type) && !reused) {
            // A new workbook may hold several sheets: ask for one, offering the former.
            const QString oldSheet = input->sheet();
            const QStringList sheets = chooseExcelSheets(
                this, type, newPath, true, tr(" (previously '%1')").arg(oldSheet), oldSheet);
            newPath = pathWithSheet(newPath, sheets.value(0));
        }
        input->setFileType(type);
        input->setPathAndSheet(pathWithoutSheet(newPath), sheetOfPath(newPath));
        chosenFor.insert(oldKey, newPath);
        replaced = true;
    }
    return replaced;
}

// Applies the preference for Auto Run on opening and reports in two ways: autoRunOn is switched
// off through the reference, while the return value is true only if outputs were disabled.
// openDocument treats either as a change to the document.
bool MainWindow::applyOpenAutoRun(const QString &path, bool &autoRunOn)
{
    Settings *store = settings();
    // Without a settings store, the user is asked about Auto Run.
    const int policy = store ? store->openAutoRun() : OpenAutoRunPromptDisableAutoRun;
    switch (policy) {
    case OpenAutoRunPromptDisableAutoRun: {
        const QStringList files = outputFilesList(MaxOutputFileLines);
        // With no file to be written there is nothing to warn about.
        if (files.isEmpty() || s_documentMessageHandler)
            return false;
        DisableAutoRunDlg dialog(this, path, files);
        if (dialog.exec() == QDialog::Accepted)
            autoRunOn = false;
        return false;
    }
    case OpenAutoRunPromptDisableOutputs:
    case OpenAutoRunDisableOutputs: {
        const QStringList files = outputFilesList(MaxOutputFileLines);
        if (files.isEmpty())
            return false;
        // Only the prompting policy asks, and a refusal leaves all outputs as they are. With a
        // message handler installed, the outputs are disabled without a question.
        if (policy == OpenAutoRunPromptDisableOutputs && !s_documentMessageHandler &&
            !askToDisableOutputs(path, files))
            return false;
        bool changed = false;
        // Only items that would still write are touched, so true means that something really
        // changed.
        for (OutputNode *output : m_scene->outputNodes(false)) {
            if (output->writeMode() != WriteDisabled) {
                output->setWriteMode(WriteDisabled);
                changed = true;
            }
        }
        for (ChartNode *chart : m_scene->chartNodes(false)) {
            if (chart->writesFile()) {
                chart->setWriteToFile(false);
                changed = true;
            }
        }
        return changed;
    }
    case OpenAutoRunDisableAutoRun:
        autoRunOn = false;
        return false;
    default:
        return false;
    }
}

// --- the commands ------------------------------------------------------------------------------

void MainWindow::resetForNewDocument()
{
    // Stopped first, so it cannot fire while the items are being deleted.
    m_undoTimer.stop();
    BusyCursor busy;
    clearUndoHistory();
    m_documentLock.release();
    setCurrentDocPath(QString());
    if (m_logPane)
        m_logPane->clear();
    // The panel is cleared before the items go, so it does not outlive the item it shows.
    if (m_itemPane)
        m_itemPane->clearItemWidget();
    m_scene->deleteAllItems();
    m_batchSettings.clear();
    returnFreedMemory();
    // A new document starts without the notes of the previous one.
    m_documentNotes.clear();
    if (m_actionPane)
        m_actionPane->resetFilter();
    updateActionsForItems();
    onGraphSelectionChanged();
    updateWindowTitle();
    // An opened document may have changed the default locale, so the one from the settings is put
    // back.
    if (Settings *store = settings()) {
        const QLocale locale = store->locale();
        if (locale != QLocale()) {
            QLocale::setDefault(locale);
            setLocale(locale);
        }
    }
    m_viewZoomFitAction->setChecked(true);
    // Comes last, since the steps before it may mark the window as modified.
    setWindowModified(false);
}

void MainWindow::onFileNewAction()
{
    // The busy test comes first, so nobody is asked about saving for a command that cannot run.
    if (m_scene->isBusy() || !maybeSave())
        return;
    resetForNewDocument();
    removeAutoRecoveryFile();
}

void MainWindow::onFileNewWindowAction()
{
    if (m_scene->isBusy())
        return;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.isEmpty())
        return;
    // Kept for the rest of the run; the new instance is never stopped from here.
    auto *process = new QProcess(this);
    process->setProgram(QCoreApplication::applicationFilePath());
    // The new instance runs detached and goes on after this window closes.
    process->setArguments({QStringLiteral("-new_window")});
    qint64 pid = 0;
    process->startDetached(&pid);
    m_newWindowProcess = process;
}

void MainWindow::onFileNotesAction()
{
    if (m_scene->isBusy())
        return;
    TextEditDlg dialog(this, tr("Notes"), m_documentNotes, false);
    // Accepting the dialog without a change to the text does not mark the document as modified.
    if (dialog.exec() == QDialog::Accepted && dialog.text() != m_documentNotes) {
        m_documentNotes = dialog.text();
        setWindowModified(true);
    }
}

void MainWindow::onFileOpenAction()
{
    if (m_scene->isBusy() || !maybeSave())
        return;
    const QString folder = application() ? application()->lastDocDir() : QDir::homePath();
    QString path = QFileDialog::getOpenFileName(this, tr("Open"), folder, documentFilter(), nullptr,
                                                fileDialogOptions());
    path = QDir::toNativeSeparators(path);
    QCoreApplication::processEvents();
    // The recovery file is removed only after a successful open. A cancelled or failed one leaves
    // it in place.
    if (!path.isEmpty() && openDocument(path))
        removeAutoRecoveryFile();
}

void MainWindow::onFileOpen(QString path)
{
    // The order matters: each step runs only if the one before it succeeded, so the document is
    // replaced only after the question about saving.
    if (!m_scene->isBusy() && maybeSave() && openDocument(path))
        removeAutoRecoveryFile();
}

void MainWindow::onFileOpenRecentAction()
{
    if (m_scene->isBusy())
        return;
    showOpenRecentDialog(false);
}

void MainWindow::onFileSaveAction()
{
    if (!m_scene->isBusy() && saveOrSaveAs())
        removeAutoRecoveryFile();
}

void MainWindow::onFileSaveAsAction()
{
    if (!m_scene->isBusy() && saveAs())
        removeAutoRecoveryFile();
}

// Shows the scene at the current undo position in place of the present one. An index outside the
// list, or a scene already shown, changes nothing.
void MainWindow::activateScene()
{
    if (m_undoIndex < 0 || m_undoIndex >= m_undoList.size())
        return;
    GraphScene *next = m_undoList.at(m_undoIndex);
    if (next == m_scene)
        return;
    // Compares both scenes, so it must run before the old one may be deleted below.
    markItemsChangedSince(next, m_scene);
    // A scene still in the undo list is kept for a later step and only loses its connections to
    // the window. Otherwise coming back to it would connect its signals twice. A scene outside the
    // list is deleted here.
    if (m_undoList.contains(m_scene))
        m_scene->disconnect(this);
    else
        delete m_scene;
    m_scene = next;
    m_scene->clearSelection();
    updateFindDialogScene();
    if (m_graphPane) {
        m_graphPane->setScene(m_scene);
        connectSceneSignals();
        m_graphPane->onZoomToFit();
    }
    onGraphSelectionChanged();
    // Items the swap marked for running enable Run Unprocessed at once.
    onUpdateRunStatus();
    Settings *store = settings();
    const double delay = store ? store->processingDelay() : 2.0;
    m_undoTimer.setSingleShot(true);
    // The delay is in seconds and the timer takes milliseconds: 2.0 gives 2000. Starting it again
    // restarts the wait, so after several quick steps it fires once, after the last.
    m_undoTimer.start(int(delay * 1000));
}
