// The File commands: New, New Window, Open, Save, Save As and Notes, opening a document
// into the window, and the record of which file the document belongs to.

#include "mainwindow/documentcontroller.h"

#include "data/environment.h"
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
#include "document/bundledexample.h"
#include "document/commandlinerun.h"
#include "document/documentreader.h"
#include "document/documentwriter.h"
#include "document/scenestaleness.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "input/inputnode.h"
#include "mainwindow/additemcontroller.h"
#include "mainwindow/disableautorundialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/runcontroller.h"
#include "mainwindow/statusbar.h"
#include "output/outputnode.h"
#include "widgets/chooseexcelsheets.h"
#include "widgets/disableoutputsdlg.h"
#include "widgets/filedialogs.h"
#include "widgets/texteditdlg.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace
{

// How long the Loading, Saving and Saved messages stay in the status bar.
constexpr int StatusMessageMs = 2000;
// How soon a save asked for while the scene was busy looks again whether it is free.
constexpr int BusySaveRetryMs = 50;
// How many lines the questions asked on opening show before the rest is summed up as a number.
constexpr int MaxOutputFileLines = 20;

// The filter in the form Qt's file dialogs take: a name, then the pattern *.transform in brackets.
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

DocumentController::DocumentController(MainWindow *window) : m_window(window) {}

GraphScene *DocumentController::scene() const
{
    return m_window->scene();
}

// Tells the caller whether it may go on and drop the current document. That holds when nothing is
// modified, when there is nobody to ask, or when the user discards the changes. After Save the
// answer is the result of the save, so a cancelled file dialog or a failed write stops the caller
// just as Cancel does.
bool DocumentController::maybeSave()
{
    // Comes before the modified test, so that a change made by the flush is counted.
    m_window->flushItemPane();
    if (!m_window->isWindowModified())
        return true;
    if (m_window->isCommandLineMode() || MainWindow::hasDocumentMessageHandler())
        return true;
    const QMessageBox::StandardButton answer = warningMessageBox(
        m_window, tr("Save changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return saveOrSaveAs();
    return answer == QMessageBox::Discard;
}

// --- the record of the document's file -----------------------------------------------------

void DocumentController::setCurrentDocPath(const QString &path)
{
    // A new path ends the link to a recovered document. openDocument() sets the member after
    // calling this method; the other way round the value would be lost.
    m_recoveredPath.clear();
    // A recovery file does not become the document's path. With the path empty, saveOrSaveAs()
    // asks for a name and does not write into the recovery file.
    if (path.isEmpty() || isAutoRecoveryFile(path))
        m_documentPath.clear();
    else
        m_documentPath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    m_window->updateWindowTitle();
    // The list leaves out the open document, so every change of it changes what is offered.
    if (!m_documentPath.isEmpty())
        addRecentDoc(m_documentPath);
    else
        onUpdateRecentDocs();
    m_window->updateBatchActions();
}

QStringList DocumentController::outputFilesList(int maxCount) const
{
    return outputFilesList(scene(), maxCount);
}

// Lists the files the enabled outputs and the charts would write, one line each. Output lines are
// sorted among themselves and chart lines follow in the order they are given. With maxCount 20 and
// 23 lines, the first 20 are kept and "...+3 more" is added, so the result can be one line longer
// than maxCount. A negative maxCount gives the full list.
QStringList DocumentController::outputFilesList(const GraphScene *scene, int maxCount)
{
    QStringList lines;
    if (!scene)
        return lines;
    for (OutputNode *output : scene->outputNodes(false)) {
        if (output->writeMode() == WriteDisabled)
            continue;
        // Such an output has no single path to show, as its file names come from the data.
        if (output->singleOrMulti() == MultipleFiles) {
            lines << QStringLiteral("%1 (paths calculated from data)")
                         .arg(singleOrMultiName(MultipleFiles));
        } else {
            lines << QStringLiteral("%1 (%2)").arg(output->nativePath(true),
                                                   writeModeName(output->writeMode()));
        }
    }
    std::sort(lines.begin(), lines.end());
    lines << ChartNode::fileListLines(scene);
    // Taken before the cut, since the number in the closing line is counted from it.
    const int total = lines.size();
    if (maxCount >= 0 && total > maxCount) {
        lines = lines.mid(0, maxCount);
        lines << QStringLiteral("...+%1 more").arg(total - maxCount);
    }
    return lines;
}

// Works out the name the Save dialog starts with. The extension of an existing path is replaced,
// so /a/b.old becomes /a/b.transform; an empty path gives MyTransform.transform in documentFolder.
QString DocumentController::saveAsProposal(const QString &documentPath,
                                           const QString &documentFolder)
{
    QString proposal = documentPath;
    if (!proposal.isEmpty() && fileExtension(proposal) != QLatin1String("transform")) {
        const int slash = std::max(proposal.lastIndexOf(QLatin1Char('/')),
                                   proposal.lastIndexOf(QLatin1Char('\\')));
        const int dot = proposal.lastIndexOf(QLatin1Char('.'));
        // Only a dot behind the last separator belongs to the file name. In /v1.2/report the dot
        // is part of the folder, so the path is left as it is.
        if (dot > slash)
            proposal = proposal.left(dot) + QStringLiteral(".transform");
    }
    if (proposal.isEmpty()) {
        // A copy, because the separator is added in place.
        QString folder = documentFolder;
        ensureTrailingSeparator(folder);
        proposal = QStringLiteral("%1%2.%3").arg(folder, QStringLiteral("MyTransform"),
                                                 QStringLiteral("transform"));
    }
    return proposal;
}

// --- saving ------------------------------------------------------------------------------------

bool DocumentController::saveOrSaveAs()
{
    if (m_documentPath.isEmpty())
        return saveAs();
    return saveToPath(m_documentPath);
}

bool DocumentController::saveAs()
{
    const QString folder = application() ? application()->lastDocDir() : QDir::homePath();
    const QString proposal = saveAsProposal(userDocumentPath(), folder);
    const QString filter = documentFilter();
    QString selectedFilter = filterForPath(proposal, filter);
    QString chosen = QFileDialog::getSaveFileName(m_window, tr("Save"), proposal, filter,
                                                  &selectedFilter, fileDialogOptions());
    chosen = QDir::toNativeSeparators(chosen);
    // Lets waiting events, such as repaints after the dialog has closed, be handled before the
    // save starts.
    QCoreApplication::processEvents();
    if (chosen.isEmpty())
        return false;
    return saveAsPath(chosen);
}

// Saves under a chosen name and makes that file the document's. The steps go from harmless to
// final: complete the name, check the folder, ask about replacing, test the target's lock, write,
// and swap the locks last. A false result from one of the earlier steps means that nothing has
// been written.
bool DocumentController::saveAsPath(const QString &chosenPath)
{
    QString path = chosenPath;
    // Both "report" and "report." become report.transform, while report.v2 already has a suffix
    // and is kept.
    if (QFileInfo(path).suffix().isEmpty()) {
        if (!path.endsWith(QLatin1Char('.')))
            path += QLatin1Char('.');
        path += QStringLiteral("transform");
    }
    const QFileInfo info(path);
    if (!info.absoluteDir().exists()) {
        m_window->showDocumentMessage(tr("Folder '%1' does not exist.").arg(info.absolutePath()));
        return false;
    }
    const QString absolute = info.absoluteFilePath();
    // Both sides are brought to absolute form first, so a relative spelling of the locked file is
    // still recognised.
    const bool sameFile =
        m_documentLock.isValid() && QFileInfo(m_documentLock.path()).absoluteFilePath() == absolute;
    // The dialog asked about the name as typed; with the extension added it names another
    // file, which is not replaced unasked. A habitual Return keeps it.
    if (path != chosenPath && !sameFile && info.exists() &&
        !m_window->askOkCancel(tr("%1 already exists.\nDo you want to replace it?")
                                   .arg(QDir::toNativeSeparators(absolute)),
                               false, MainWindow::QuestionDefault::Cancel))
        return false;
    // The document's own file takes the route of a plain save, which writes through the held lock
    // and checks for changes made by other programs.
    if (sameFile)
        return saveToPath(path);

    // Another instance may be editing an existing target: test its lock before writing.
    // The current lock is kept until the new file has been written, so that a failed save
    // leaves the document, its lock and the file system as they were.
    if (info.exists()) {
        DocumentLock probe;
        if (!probe.acquire(absolute)) {
            m_window->showDocumentMessage(lockMessage(path));
            return false;
        }
    }
    // No lock is passed, as the one held belongs to the former file. On success this call has
    // already made the new path the document's.
    if (!writeDocumentFile(nullptr, path))
        return false;
    // The one lock object moves from the old file to the new one, so the old file becomes free for
    // others.
    m_documentLock.release();
    m_documentLock.acquire(absolute);
    return true;
}

// Saves to a path without asking for a name. It passes the held lock on if that lock is for this
// very file; otherwise it first tests whether someone else holds the file.
bool DocumentController::saveToPath(const QString &path)
{
    // Edits still waiting in the item pane have to reach the scene before it is written.
    m_window->flushItemPane();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Only the locked file itself is written through the lock.
    DocumentLock *held =
        m_documentLock.isValid() && QFileInfo(m_documentLock.path()).absoluteFilePath() == absolute
            ? &m_documentLock
            : nullptr;
    // A document opened read-only (another window holds it) is saved only under another name:
    // a plain save would overwrite what that window is editing.
    if (!held && QFileInfo(absolute).isFile()) {
        // Reached only for an existing file; when the file has been removed in the meantime there
        // is nothing to overwrite, and the save creates it anew.
        DocumentLock probe;
        if (!probe.acquire(absolute)) {
            m_window->showDocumentMessage(
                lockMessage(path) + tr("\nSelect 'File'>Save as...' to save it to a different "
                                       "filename/folder."));
            return false;
        }
    }
    // Comes after the lock test, so no question is put about a file that the lock refuses.
    if (!confirmReplaceChangedFile(absolute))
        return false;
    return writeDocumentFile(held, path);
}

namespace
{

// A digest of the file's bytes; empty when there is no file to read.
QByteArray documentFileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The device is read to its end in pieces, so the file need not fit in memory. A read error
    // gives the same empty result as a missing file; compared with a remembered digest that counts
    // as a change, and confirmReplaceChangedFile() asks.
    if (!hash.addData(&file))
        return QByteArray();
    return hash.result();
}

} // namespace

// Records path and digest together, as confirmReplaceChangedFile() compares both. An empty path or
// a recovery file clears the two, which switches that check off. It has to run after each
// successful write too, or the next save would take the document's own last version for another
// program's.
void DocumentController::rememberDiskState(const QString &absolutePath)
{
    // The held lock keeps other writers out only where they take it too: a sync or
    // version-control tool that renames a new version over the file does not.
    m_diskStatePath = absolutePath.isEmpty() || isAutoRecoveryFile(absolutePath)
                          ? QString()
                          : QFileInfo(absolutePath).absoluteFilePath();
    m_diskStateDigest =
        m_diskStatePath.isEmpty() ? QByteArray() : documentFileDigest(m_diskStatePath);
}

// Returns true when the file may be overwritten. The path must be in the form
// QFileInfo::absoluteFilePath() gives, because it is compared as text with the remembered one.
bool DocumentController::confirmReplaceChangedFile(const QString &absolutePath)
{
    // Nothing to ask when the record is about another file, when no user is there to answer, or
    // when the file is gone and no foreign version can be lost.
    if (m_diskStatePath != absolutePath || m_window->isCommandLineMode() ||
        !QFileInfo(absolutePath).isFile())
        return true;
    // The contents are compared and not the time stamp, so a file that was rewritten with the same
    // bytes raises no question.
    const QByteArray now = documentFileDigest(absolutePath);
    if (now == m_diskStateDigest)
        return true;
    // Ok throws the other program's version away: a habitual Return keeps it.
    return m_window->askOkCancel(
        tr("'%1' has been changed by another program since it was opened or last saved.\n"
           "Replace it with this document?")
            .arg(QDir::toNativeSeparators(absolutePath)),
        false, MainWindow::QuestionDefault::Cancel);
}

// Returns true when the save may go on: either no column choice would be lost, or the user accepts
// the loss. It only asks and changes nothing in the scene.
bool DocumentController::confirmColumnsLeftOut()
{
    QStringList sameNamed;
    // Two lists come back: the result holds columns the inputs lack or have moved, and the out
    // parameter those lost among columns of the same name. Each gets its own explanation below.
    QStringList lines = columnChoicesASaveLeavesOut(scene(), &sameNamed);
    if (lines.isEmpty() && sameNamed.isEmpty())
        return true;
    // The two lists share about this many lines, each giving up at most 7 to the other. With 20
    // and 3 entries the first gets 15 - 3 = 12 lines and the second 15 - 7 = 8. Of the 20, 12 are
    // then shown, followed by "... and 8 more".
    const int shown = 15;
    auto shorten = [shown](QStringList list, int room) {
        room = std::max(1, room);
        if (list.size() > room) {
            const int more = list.size() - room;
            list = list.mid(0, room);
            list << tr("... and %1 more").arg(more);
        }
        return list.join(QLatin1Char('\n'));
    };
    QStringList parts;
    if (!lines.isEmpty()) {
        parts << tr("These columns cannot be saved: the items' inputs lack them now, or moved them "
                    "while the items using them have not run since, and other columns stand at "
                    "the places the document would give them. A save leaves them out of the "
                    "options.\n\n%1")
                     .arg(shorten(lines, shown - std::min<int>(sameNamed.size(), shown / 2)));
    }
    if (!sameNamed.isEmpty()) {
        // Lost among columns of one name, they may be in the inputs still: not "lack them".
        const QString reason =
            lines.isEmpty()
                ? tr("These columns cannot be saved: they cannot be told apart from columns of "
                     "the same name, or without a name, that the items' inputs have now. A save "
                     "leaves them out of the options.\n\n%1")
                : tr("These columns cannot be saved either: they cannot be told apart from "
                     "columns of the same name, or without a name, that the items' inputs have "
                     "now.\n\n%1");
        parts << reason.arg(shorten(sameNamed, shown - std::min<int>(lines.size(), shown / 2)));
    }
    const QString text = tr("%1\n\nSave anyway, or cancel and put the columns back first?")
                             .arg(parts.join(QStringLiteral("\n\n")));
    // Cancel is the default button, and closing the question also counts as not saving.
    return warningMessageBox(m_window, text, QMessageBox::Save | QMessageBox::Cancel,
                             QMessageBox::Cancel) == QMessageBox::Save;
}

// The common last step of saveToPath() and saveAsPath(). The path, the record of the file on disk
// and the modified mark change only after the write has succeeded, so a refusal or an error leaves
// them as they were. held is the lock to write through, or null when the target is not the locked
// file.
bool DocumentController::writeDocumentFile(DocumentLock *held, const QString &path)
{
    if (!confirmColumnsLeftOut())
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (m_window->statusBarWidget())
        m_window->statusBarWidget()->showMessage(tr("Saving %1").arg(path), StatusMessageMs);
    QString errorText;
    bool ok = false;
    {
        // The inner block ends the busy cursor before the error message below can open.
        BusyCursor busy;
        ok = saveDocument(held, scene(), QDir::toNativeSeparators(absolute), m_documentNotes,
                          m_window->isAutoRunChecked(), m_batchSettings, errorText);
    }
    if (!ok) {
        m_window->showDocumentMessage(tr("Unable to save '%1'. %2").arg(path, errorText));
        return false;
    }
    // Read before setCurrentDocPath() replaces the path. On a first save it is empty, which
    // differs from the new folder and so counts as a change of folder.
    const QString previousFolder =
        m_documentPath.isEmpty() ? QString() : QFileInfo(m_documentPath).absolutePath();
    setCurrentDocPath(absolute);
    rememberDiskState(absolute);
    if (previousFolder != QFileInfo(absolute).absolutePath())
        retryOutputsAfterFolderChange();
    if (Application *app = application())
        app->setLastDocDir(absolute);
    if (m_window->statusBarWidget())
        m_window->statusBarWidget()->showMessage(tr("Saved %1").arg(path), StatusMessageMs);
    // The save writes the document and nothing else: the session keeps the columns the file
    // leaves out as its options' own (shown "NAME (missing)"), and no item runs.
    m_window->setWindowModified(false);
    return true;
}

void DocumentController::markToDoAfterSave(const QList<Node *> &items)
{
    if (items.isEmpty())
        return;
    // A save writes the document and nothing else: the items wait for the next run (Auto run
    // or the run commands), which writes their files then.
    Node::setStatusWithDownstream(items, StatusToDo);
    m_window->runController()->onUpdateRunStatus();
}

void DocumentController::retryOutputsAfterFolderChange()
{
    // Paths relative to the document (a "Multiple files" output's file names) mean other
    // files now, or something at last (the first save): outputs and charts that failed are to
    // be written again by the next run.
    QList<Node *> failed;
    // Items in error are the ones picked; outputs and charts that were written without one are not
    // collected for another run.
    for (Node *item : scene()->nodes(false)) {
        if ((item->type() == OutputItemType || item->type() == ChartItemType) &&
            item->status() == StatusError)
            failed << item;
    }
    markToDoAfterSave(failed);
}

// --- opening -----------------------------------------------------------------------------------

QString DocumentController::bundledExampleToOpen(const QString &path)
{
    // A command line run opens exactly the path it was given, without putting a copy in its place.
    if (m_window->isCommandLineMode())
        return path;
    const BundledExample example = BundledExample::forProgram();
    if (!example.contains(path))
        return path;
    const QString folder = QFileInfo(path).absolutePath();
    QString error;
    const QString opened =
        example.documentToOpen(path, BundledExample::folderWritable(folder), &error);
    // An empty result means that no document could be provided; error then holds the reason.
    if (opened.isEmpty()) {
        // The installed example still opens; its outputs will say why they cannot be written.
        m_window->showDocumentMessage(error, false);
        return path;
    }
    return opened;
}

// Loads a document into the window's scene, then brings the lock, the path, the settings kept here
// and the window into line with it. Returns false if the user declines to open a locked file or if
// loading fails, and true once the document is loaded, even if messages were shown on the way. It
// does not ask about unsaved changes: onFileOpen() and onFileOpenAction() do that beforehand
// through maybeSave().
bool DocumentController::openDocument(const QString &path)
{
    QString absolute = path;
    // A relative path is taken from the application's folder, not from the current directory of
    // the process.
    if (QFileInfo(path).isRelative()) {
        const QString base =
            application() ? application()->appFolder() : Application::programFolder();
        absolute = absolutePathFrom(path, QDir::fromNativeSeparators(base));
    }
    // Kept to tell further down whether the user's copy of the example was opened in place of the
    // path asked for.
    const QString requested = absolute;
    absolute = bundledExampleToOpen(absolute);
    if (m_window->statusBarWidget())
        m_window->statusBarWidget()->showMessage(tr("Loading %1").arg(absolute), StatusMessageMs);

    // The new lock is only tested here; it replaces the old one once the load succeeded, so
    // a failed load never leaves the previous document saving into the failed file.
    const bool recoveryFile = isAutoRecoveryFile(absolute);
    // When the open document is opened again its lock is already held here, so it is neither
    // tested nor taken a second time.
    const bool alreadyHeld =
        m_documentLock.isValid() && QFileInfo(m_documentLock.path()).absoluteFilePath() ==
                                        QFileInfo(absolute).absoluteFilePath();
    // Stays false for a recovery file and for a path that is not an existing file, as neither is
    // tested.
    bool locked = alreadyHeld;
    if (!recoveryFile && !alreadyHeld && QFileInfo(absolute).isFile()) {
        DocumentLock probe;
        locked = probe.acquire(absolute);
        if (!locked && !m_window->isCommandLineMode() && !MainWindow::hasDocumentMessageHandler()) {
            const QMessageBox::StandardButton answer = criticalMessageBox(
                m_window,
                lockMessage(absolute) +
                    tr("\nOpen it read-only and select 'File'>Save as...' to save it to a "
                       "different filename/folder."),
                QMessageBox::Ok | QMessageBox::Cancel);
            // Ok goes on with locked still false. The old lock is then dropped without a new one,
            // and saveToPath() refuses a plain save for as long as the other holder keeps the
            // file.
            if (answer != QMessageBox::Ok)
                return false;
        }
    }
    m_window->stopUndoTimer();

    BatchSettings batch;
    QString errorText;
    DocumentReadResult read;
    bool loaded = false;
    {
        BusyCursor busy;
        loaded = loadDocument(absolute, scene(), batch, read, errorText);
        // The action is only brought into step with the loaded scene; without the blocker its
        // signals would treat this as a click by the user.
        const QSignalBlocker blocker(m_window->m_editSnapToGridAction);
        m_window->m_editSnapToGridAction->setChecked(scene()->snapToGrid());
    }
    const bool wasModified = m_window->isWindowModified();
    scene()->updateSceneRect();
    emit scene()->nodesAdded();
    if (m_window->graphPane())
        m_window->graphPane()->onZoomToFit();
    if (!loaded) {
        // The refresh above must not mark the untouched previous document as changed.
        m_window->setWindowModified(wasModified);
        m_window->showDocumentMessage(
            tr("Unable to open '%1': %2").arg(QDir::toNativeSeparators(absolute), errorText));
        return false;
    }
    // From here on the load has succeeded and the lock follows the document. A recovery file, or
    // one that could not be locked, leaves the document with no lock at all.
    if (!locked || recoveryFile)
        m_documentLock.release();
    else if (!alreadyHeld)
        m_documentLock.acquire(absolute);
    m_documentNotes = read.notes;
    m_batchSettings = batch;
    // The questions below may switch this one off. storedAutoRun keeps what the file says, and a
    // difference at the end marks the document as modified.
    bool autoRunOn = read.autoRunOn;
    const bool storedAutoRun = read.autoRunOn;
    const QString &messages = read.messages;
    const QString &localeName = read.locale;
    // A recovered document is named as the user's own in the questions that follow.
    const QString shownPath = read.recoveredPath.isEmpty() ? absolute : read.recoveredPath;

    bool inputsReplaced = false;
    bool outputsDisabled = false;
    // A document that stores no locale, or the one already in use, changes nothing.
    if (!localeName.isEmpty() && !isDefaultLocale(QLocale(localeName))) {
        const QLocale locale(localeName);
        // The default applies to QLocale objects made from now on; the window has its own locale
        // and is set separately.
        QLocale::setDefault(locale);
        m_window->setLocale(locale);
        Settings *store = settings();
        if (!m_window->isCommandLineMode() && !MainWindow::hasDocumentMessageHandler() && store &&
            store->warnOnLocaleChange()) {
            informationMessageBox(m_window, tr("The locale has changed to %1.\nYou can turn off "
                                               "this warning in 'Preferences'.")
                                                .arg(localeDisplayName(locale)));
        }
    }
    if (!m_window->isCommandLineMode()) {
        if (!messages.isEmpty())
            m_window->showDocumentMessage(messages, false);
        // Missing inputs are settled before the Auto run question, and both before the run is
        // started further down, so that run already sees the replaced files.
        inputsReplaced = replaceMissingInputs(shownPath);
        if (autoRunOn)
            outputsDisabled = applyOpenAutoRun(shownPath, autoRunOn);
    } else {
        // A command line run goes ahead whatever the document stores about Auto run.
        autoRunOn = true;
    }

    setCurrentDocPath(absolute);
    // The record is cleared for a recovery file, as its later save goes to another path.
    rememberDiskState(recoveryFile ? QString() : absolute);
    if (recoveryFile)
        m_recoveredPath = read.recoveredPath;
    if (!recoveryFile) {
        if (Application *app = application())
            app->setLastDocDir(absolute);
    }
    for (Node *node : scene()->nodes(false))
        node->setMoveRecorded(false);

    bool overridesApplied = false;
    // Applied after loading and before the run below, so the first run uses the new values.
    const QStringList aliasOverrides = m_window->takeAliasOverrides();
    for (const QString &text : aliasOverrides) {
        QString alias;
        QString value;
        bool inputChanged = false;
        // The text is split first, as alias and value are filled by that step. An override that
        // fails in either step is reported and skipped, and the following ones are still tried.
        if (!CommandLineRun::splitOverride(text, alias, value, errorText) ||
            !CommandLineRun::applyAliasOverride(scene(), alias, value, inputChanged, errorText)) {
            m_window->showDocumentMessage(errorText, false);
            continue;
        }
        overridesApplied = overridesApplied || inputChanged;
    }
    if (absolute != requested && m_window->logPane())
        m_window->logPane()->appendMessage(
            tr("'%1' cannot be written: the example is opened from your copy '%2'.")
                .arg(QDir::toNativeSeparators(QFileInfo(requested).absolutePath()),
                     QDir::toNativeSeparators(absolute)));

    QCoreApplication::processEvents();
    // Qt signals a toggle only when the state changes. If the action already stands as wanted,
    // nothing would react to the new document, so the scene is asked to run directly.
    if (m_window->m_runAutoAction->isChecked() == autoRunOn)
        scene()->runChangesIfAutoRun();
    else
        m_window->m_runAutoAction->setChecked(autoRunOn);

    m_window->addItemController()->warnOverwrittenOutputs();
    if (m_window->actionPane())
        m_window->actionPane()->resetFilter();
    m_window->updateActionPaneCounts();
    m_window->onGraphSelectionChanged();
    // The bundled example and the user's copy of it name the files of the folder they were
    // written in; finding them beside the document is expected, not an edit to save.
    const bool pathsChanged =
        read.pathsChanged && !BundledExample::forProgram().isExampleOrCopy(absolute);
    // A document that changed as it opened (Auto run switched off among them) is shown as
    // modified, so that closing asks to save it.
    m_window->setWindowModified(pathsChanged || autoRunOn != storedAutoRun || inputsReplaced ||
                                outputsDisabled || overridesApplied || recoveryFile);

    // Asked after the document is fully in place, because choosing Save starts a complete save
    // under another name.
    if (read.newerVersion && !m_window->isCommandLineMode() &&
        !MainWindow::hasDocumentMessageHandler()) {
        const QMessageBox::StandardButton answer = warningMessageBox(
            m_window,
            tr("This document was created with a later version of the software.\nSome "
               "information may not be readable and information may be lost if you overwrite "
               "the existing document.\nIt is recommended that you click 'Save' and save to a "
               "new document before continuing."),
            QMessageBox::Ok | QMessageBox::Save);
        // Leads to Save As and not to a plain save, so the newer file is not overwritten without a
        // name being chosen.
        if (answer == QMessageBox::Save)
            saveAs();
    }
    m_window->m_viewZoomFitAction->setChecked(true);
    // Done at the end, so neither the steps of the former document nor those recorded while
    // opening can be undone.
    m_window->clearUndoHistory();
    return true;
}

// Offers a new file for the file inputs whose file is not found. Returns whether at least one
// input was changed, which openDocument() counts as a modification of the document.
bool DocumentController::replaceMissingInputs(const QString &documentPath)
{
    QList<IONode *> items;
    QStringList paths;
    for (InputNode *input : scene()->inputNodes(false)) {
        if (!input->isFile())
            continue;
        const QString file = input->nativePath(false);
        // A blank path counts as missing too; the question shows it as <unset>.
        if (!file.trimmed().isEmpty() && QFileInfo(file).isFile())
            continue;
        items << input;
        const QString key = input->nativePath(true);
        // Inputs with the same path count once here, so the number in the question is of paths and
        // can be smaller than that of inputs.
        if (!paths.contains(key))
            paths << key;
    }
    if (paths.isEmpty() || MainWindow::hasDocumentMessageHandler())
        return false;

    QStringList shown;
    // At most five paths are named: with seven missing, the list ends in "+ 2 more".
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
    if (warningMessageBox(m_window, text, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return false;

    bool replaced = false;
    // Maps a former path to its replacement, so a second input with the same former path takes
    // over the choice without another dialog.
    QMap<QString, QString> chosenFor;
    QString lastFolder;
    for (IONode *input : qAsConst(items)) {
        const QString oldKey = input->nativePath(true);
        QString newPath = chosenFor.value(oldKey);
        if (newPath.isEmpty()) {
            const QFileInfo old(input->nativePath(false));
            // The dialog starts in the old file's folder if that still exists, else in the folder
            // of the last choice, else beside the document. The old file name is offered in each
            // case.
            QString start;
            if (!input->path().isEmpty() && old.absoluteDir().exists())
                start = old.absoluteFilePath();
            else if (!lastFolder.isEmpty())
                start = QDir(lastFolder).filePath(old.fileName());
            else
                start = QDir(QFileInfo(documentPath).absolutePath()).filePath(old.fileName());
            newPath = QFileDialog::getOpenFileName(
                m_window, tr("Input alias=%1").arg(input->alias()), start,
                optionDefaults().inputFileDialogFilter(), nullptr, fileDialogOptions());
            // Cancelling skips this input alone. Nothing is noted for its path, so another input
            // that shares it is asked about again.
            if (newPath.isEmpty())
                continue;
            lastFolder = QFileInfo(newPath).absolutePath();
        }
        const bool reused = chosenFor.contains(oldKey);
        const int type =
            optionDefaults().inputFileTypeForPath(m_window, pathWithoutSheet(newPath), -1, true);
        // Without a usable file type the input keeps its former path and type.
        if (type < 0 || type >= NoFileFormat)
            continue;
        // A reused path already carries the sheet picked the first time, so that question is not
        // repeated.
        if (isExcelFormat(type) && !reused) {
            // A new workbook may hold several sheets: ask for one, offering the former.
            const QString oldSheet = input->sheet();
            const QStringList sheets = chooseExcelSheets(
                m_window, type, newPath, true, tr(" (previously '%1')").arg(oldSheet), oldSheet);
            newPath = pathWithSheet(newPath, sheets.value(0));
        }
        input->setFileType(type);
        input->setPathAndSheet(pathWithoutSheet(newPath), sheetOfPath(newPath));
        // Stored with the sheet included, and under the path as it was before this input was
        // changed.
        chosenFor.insert(oldKey, newPath);
        replaced = true;
    }
    return replaced;
}

// Applies the user's policy for a document that opens with Auto run on, before its first run.
// Switching Auto run off is reported through autoRunOn, while the return value says only whether
// outputs or charts were changed. openDocument() takes either as a modification.
bool DocumentController::applyOpenAutoRun(const QString &path, bool &autoRunOn)
{
    Settings *store = settings();
    // Without a settings store the policy that asks is used.
    const int policy = store ? store->openAutoRun() : OpenAutoRunPromptDisableAutoRun;
    switch (policy) {
    case OpenAutoRunPromptDisableAutoRun: {
        const QStringList files = outputFilesList(MaxOutputFileLines);
        // There is nothing to ask about if no file would be written, and no question can be shown
        // with a message handler in place; Auto run stays on in both cases.
        if (files.isEmpty() || MainWindow::hasDocumentMessageHandler())
            return false;
        DisableAutoRunDlg dialog(m_window, path, files);
        if (dialog.exec() == QDialog::Accepted)
            autoRunOn = false;
        return false;
    }
    case OpenAutoRunPromptDisableOutputs:
    case OpenAutoRunDisableOutputs: {
        const QStringList files = outputFilesList(MaxOutputFileLines);
        if (files.isEmpty())
            return false;
        // Only the prompting policy asks, and a refusal leaves the outputs as they are. With a
        // message handler in place the question is left out and the outputs are disabled.
        if (policy == OpenAutoRunPromptDisableOutputs && !MainWindow::hasDocumentMessageHandler() &&
            !askToDisableOutputs(path, files))
            return false;
        bool changed = false;
        for (OutputNode *output : scene()->outputNodes(false)) {
            if (output->writeMode() != WriteDisabled) {
                output->setWriteMode(WriteDisabled);
                changed = true;
            }
        }
        for (ChartNode *chart : scene()->chartNodes(false)) {
            if (chart->writesFile()) {
                chart->setWriteToFile(false);
                changed = true;
            }
        }
        return changed;
    }
    // Here no question is asked and the list of files plays no part: Auto run goes off even for a
    // document that writes nothing.
    case OpenAutoRunDisableAutoRun:
        autoRunOn = false;
        return false;
    default:
        return false;
    }
}

bool DocumentController::askToDisableOutputs(const QString &path, const QStringList &files)
{
    DisableOutputsDlg dialog(m_window, path, files);
    return dialog.exec() == QDialog::Accepted;
}

// --- the commands ------------------------------------------------------------------------------

void DocumentController::resetForNewDocument()
{
    m_window->stopUndoTimer();
    BusyCursor busy;
    m_window->clearUndoHistory();
    // Frees the former file for other instances before the path is forgotten.
    m_documentLock.release();
    setCurrentDocPath(QString());
    rememberDiskState(QString());
    if (m_window->logPane())
        m_window->logPane()->clear();
    // Comes before the items are deleted, so the pane does not go on showing a widget for an item
    // that is gone.
    if (m_window->itemPane())
        m_window->itemPane()->clearItemWidget();
    scene()->deleteAllItems();
    m_batchSettings.clear();
    // Only useful after the items have been deleted, as their memory is what is given back.
    returnFreedMemory();
    // A new document starts without the notes of the previous one.
    m_documentNotes.clear();
    if (m_window->actionPane())
        m_window->actionPane()->resetFilter();
    m_window->updateActionsForItems();
    m_window->onGraphSelectionChanged();
    m_window->updateWindowTitle();
    // An opened document may have changed the locale, so the one from the settings is put back.
    if (Settings *store = settings()) {
        const QLocale locale = store->locale();
        if (!isDefaultLocale(locale)) {
            QLocale::setDefault(locale);
            m_window->setLocale(locale);
        }
    }
    // The freed memory shows at once, not at the next run's heartbeat.
    if (StatusBar *statusBar = m_window->statusBarWidget()) {
        statusBar->updateLocale();
        statusBar->updateMemoryUsage();
        statusBar->refreshMemoryFigure(true);
    }
    m_window->m_viewZoomFitAction->setChecked(true);
    // Set last, so that a modified mark left by the steps above does not remain on the empty
    // document.
    m_window->setWindowModified(false);
}

void DocumentController::onFileNewAction()
{
    // The busy test comes first, so no question about saving appears while a run is going on.
    if (scene()->isBusy() || !maybeSave())
        return;
    resetForNewDocument();
    // By now the former document has been saved or given up, so its recovery file has served its
    // purpose.
    removeAutoRecoveryFile();
}

void DocumentController::onFileNewWindowAction()
{
    if (scene()->isBusy())
        return;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.isEmpty())
        return;
    // Kept for the rest of the run; the new instance is never stopped from here.
    auto *process = new QProcess(m_window);
    process->setProgram(QCoreApplication::applicationFilePath());
    process->setArguments({QStringLiteral("-new_window")});
    qint64 pid = 0;
    // Started detached, so the new instance goes on when this one ends.
    process->startDetached(&pid);
    m_newWindowProcess = process;
}

void DocumentController::onFileNotesAction()
{
    if (scene()->isBusy())
        return;
    TextEditDlg dialog(m_window, tr("Notes"), m_documentNotes, false);
    // Accepting the dialog with unchanged text does not mark the document as modified.
    if (dialog.exec() == QDialog::Accepted && dialog.text() != m_documentNotes) {
        m_documentNotes = dialog.text();
        m_window->setWindowModified(true);
    }
}

void DocumentController::onFileOpenAction()
{
    if (scene()->isBusy() || !maybeSave())
        return;
    const QString folder = application() ? application()->lastDocDir() : QDir::homePath();
    QString path = QFileDialog::getOpenFileName(m_window, tr("Open"), folder, documentFilter(),
                                                nullptr, fileDialogOptions());
    path = QDir::toNativeSeparators(path);
    QCoreApplication::processEvents();
    // The recovery file goes only after a successful open; when the dialog is cancelled or loading
    // fails it is kept.
    if (!path.isEmpty() && openDocument(path))
        removeAutoRecoveryFile();
}

void DocumentController::onFileOpen(QString path)
{
    if (!scene()->isBusy() && maybeSave() && openDocument(path))
        removeAutoRecoveryFile();
}

void DocumentController::onFileOpenRecentAction()
{
    if (scene()->isBusy())
        return;
    showOpenRecentDialog(false);
}

// Returns true when the save has to be put off because the scene is busy; the caller then does
// nothing more. Save and Save As have a flag each, so one request of each kind can wait at the
// same time.
bool DocumentController::saveWaitsForRun(bool saveAs)
{
    if (!scene()->isBusy())
        return false;
    bool &waiting = saveAs ? m_saveAsWaiting : m_saveWaiting;
    // The same command pressed again during the wait adds no second save.
    if (waiting)
        return true;
    waiting = true;
    if (StatusBar *statusBar = m_window->statusBarWidget())
        statusBar->showMessage(saveAs ? tr("Save As opens when the run ends")
                                      : tr("The document will be saved when the run ends"));
    // With just one flag set this is the first request and needs a timer. With both set, the timer
    // started for the other command is still pending and serves the two.
    if (!m_saveWaiting || !m_saveAsWaiting)
        QTimer::singleShot(BusySaveRetryMs, this, &DocumentController::makeWaitingSaves);
    return true;
}

void DocumentController::makeWaitingSaves()
{
    if (!m_saveWaiting && !m_saveAsWaiting)
        return;
    if (scene() && scene()->isBusy()) {
        // Still busy: the flags stay set and the next look is scheduled, so there is one pending
        // timer at a time.
        QTimer::singleShot(BusySaveRetryMs, this, &DocumentController::makeWaitingSaves);
        return;
    }
    // The flags are cleared before the commands run. If the scene is busy again by then,
    // saveWaitsForRun() must find its flag unset, or it would return without starting a timer and
    // the request would be lost.
    const bool save = std::exchange(m_saveWaiting, false);
    const bool saveAsToo = std::exchange(m_saveAsWaiting, false);
    // Save goes first, so the present file gets the current state before Save As moves the
    // document to another name.
    if (save)
        onFileSaveAction();
    if (saveAsToo)
        onFileSaveAsAction();
}

void DocumentController::onFileSaveAction()
{
    // An undo or redo pressed before the save and still waiting goes first: the save writes
    // what the user saw last.
    m_window->onWaitingSwaps();
    // While the save waits, the right-hand side is not evaluated and the recovery file stays; it
    // is removed only once the document has been written.
    if (!saveWaitsForRun(false) && saveOrSaveAs())
        removeAutoRecoveryFile();
}

void DocumentController::onFileSaveAsAction()
{
    // The same order as for Save: waiting undo steps first, then the busy test, then the dialog.
    m_window->onWaitingSwaps();
    if (!saveWaitsForRun(true) && saveAs())
        removeAutoRecoveryFile();
}
