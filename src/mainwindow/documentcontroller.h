#pragma once

#include "document/batchsettings.h"
#include "document/documentfile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class GraphScene;
class MainWindow;
class Node;

// The window's document: the File commands (New, New Window, Open, Save, Save As, Notes),
// opening a document into the window, the record of which file the document belongs to and
// its lock, the document's notes and batch values, the recent-document lists and the
// auto-recovery copy.
//
// Created and owned by the MainWindow, which it reaches through its public accessors (the
// current scene, the panes, the status bar and the form's actions) and the window's message
// channel (MainWindow::showDocumentMessage). The window forwards its document hooks here.
class DocumentController : public QObject
{
    Q_OBJECT

public:
    explicit DocumentController(MainWindow *window);

    // Path of the current ".transform" document; empty while never saved.
    QString documentPath() const { return m_documentPath; }
    // The document as the user knows it: its path, or, for a document opened from an
    // auto-recovery file, the path of the document the file is a copy of (empty when that
    // was never saved). Questions name it, Save As proposes it and the next recovery copy
    // records it; saving still asks for a path.
    QString userDocumentPath() const
    {
        return m_documentPath.isEmpty() ? m_recoveredPath : m_documentPath;
    }
    // Records the path of the document a command-line run loaded (no title, no recent list).
    void setLoadedDocumentPath(const QString &path) { m_documentPath = path; }
    // The document's notes and batch settings.
    QString documentNotes() const { return m_documentNotes; }
    const BatchSettings &batchSettings() const { return m_batchSettings; }
    // The batch settings for the Batch Process window to edit and for emptying the document.
    BatchSettings *editableBatchSettings() { return &m_batchSettings; }
    // The path held locked; empty when no lock is held.
    QString lockedDocumentPath() const { return m_documentLock.path(); }

    // Opens a ".transform" document into the current scene: a relative path is taken against
    // the program folder. The document's lock is taken only after the load succeeded; a failed
    // load shows its error, keeps the previous document with its lock and returns false, as
    // does Cancel at the lock message. Callers ask maybeSave() first.
    bool openDocument(const QString &path);
    // `path`, or for the installed example in a folder the user cannot write, the user's copy
    // of it (made on first use; a message when it cannot be made, and `path` is kept).
    QString bundledExampleToOpen(const QString &path);
    // Save when the document has a path, else Save As; true when it was saved.
    bool saveOrSaveAs();
    // Asks for a path and saves there (saveAsPath); false when cancelled or failed.
    bool saveAs();
    // The steps of Save As after the dialog: the ".transform" extension for a name without
    // one (and the replace question, Cancel by default, when that names an existing file),
    // the folder check, the save, then the lock moves to the new file. A failure shows
    // its message and leaves path, lock, file system and modified flag as they were.
    bool saveAsPath(const QString &chosenPath);
    // Saves the document to the path (in place through the lock when it is the locked file);
    // on failure shows "Unable to save '%1'. %2" and changes nothing.
    bool saveToPath(const QString &path);
    // Records the document's file: empty (and for the auto-recovery file) gives no path.
    void setCurrentDocPath(const QString &path);
    // "Save changes?" when modified; true when the caller may go on.
    bool maybeSave();
    // Lines for the files that the enabled outputs would write, sorted, at most maxCount then
    // "...+%1 more".
    QStringList outputFilesList(int maxCount) const;
    static QStringList outputFilesList(const GraphScene *scene, int maxCount);
    // Save As proposal for a document path: the path with ".transform" in place of another
    // extension, or MyTransform.transform in the remembered document folder.
    static QString saveAsProposal(const QString &documentPath, const QString &documentFolder);

    // --- recent documents (documentcontroller_recent.cpp) ---
    // Reads and stores the two recent-document lists ("recent_docs", "recent_docs_window").
    void readRecentDocs();
    void writeRecentDocs();
    // Puts the document first in both lists (7 and 15 entries at most); nothing in
    // command-line mode.
    void addRecentDoc(const QString &path);
    // The entries of the Recent submenu's list, newest first, as stored.
    QStringList recentDocs() const { return m_recentDocs; }
    // Shows the Open Recent window (startup: with no current document); opens the chosen
    // document. False when nothing was opened.
    bool showOpenRecentDialog(bool atStartup);
    // Answers the Open Recent window in tests: given the paths it would list, returns the
    // one to open (empty: cancel). Null restores the window.
    static void setOpenRecentChooser(QString (*chooser)(const QStringList &listed));

    // --- auto-recovery (documentcontroller_recovery.cpp) ---
    // The periodic auto-recovery save, called first by MainWindow::onPrepareUndo: writes the copy
    // when the document has items and unsaved changes and the copy is missing or more than 60 s
    // old. A failure is only logged.
    void saveAutoRecoveryIfDue();
    // The save of the failure path: with Auto run off in the copy, unless the copy was
    // written within the last second. True when it wrote one.
    bool saveAutoRecoveryOnFailure();
    // Offers the orphaned recovery files, newest first; true when one was opened.
    bool offerAutoRecovery();
    // Answers the recovery offer instead of a message box (tests); null restores the box.
    static void setRecoveryOfferAnswer(bool (*answer)(const QString &text));

public slots:
    void onFileNewAction();
    void onFileOpenAction();
    void onFileOpenRecentAction();
    // Save and Save As asked for while the scene is busy (a run still unwinding) are made once
    // it is free, never dropped; the status bar says so meanwhile.
    void onFileSaveAction();
    void onFileSaveAsAction();
    void onFileNewWindowAction();
    void onFileNotesAction();
    void onFileOpen(QString path);
    // Rebuilds the "&Recent" submenu from the recent documents that exist and are not the
    // open one, and enables "Open &Recent..." when its list offers one.
    void onUpdateRecentDocs();
    void onRecentDocSelected();
    void onClearRecentDocSelected();

private:
    // The window's current scene (undo and redo replace it).
    GraphScene *scene() const;
    void resetForNewDocument();
    bool replaceMissingInputs(const QString &documentPath);
    // Saves the document to path (through `held` when it locks that file) and records path
    // as the document's on success; reports a failure in a message.
    bool writeDocumentFile(DocumentLock *held, const QString &path);
    // Before a save that would leave out columns the user chose (columnChoicesASaveLeavesOut):
    // names them and asks whether to save anyway; true to save.
    bool confirmColumnsLeftOut();
    bool applyOpenAutoRun(const QString &path, bool &autoRunOn);
    // Asks, when the policy says so, whether to disable the outputs of the document just
    // opened; true when they were disabled.
    bool askToDisableOutputs(const QString &path, const QStringList &files);
    // What the document's file on disk held when it was opened or last saved (nothing for a
    // new document or the auto-recovery file), and whether a plain save may replace the file
    // now: when another program changed it since, the user is asked first.
    void rememberDiskState(const QString &absolutePath);
    // The document's folder changed with a save: outputs and charts in Error are to do again,
    // since their relative paths now resolve; the next run writes them (a save runs nothing).
    void retryOutputsAfterFolderChange();
    // The items (and those below them) are to do; nothing runs.
    void markToDoAfterSave(const QList<Node *> &items);
    bool confirmReplaceChangedFile(const QString &absolutePath);

    // While the scene is busy: the save (as) waits for it (once, however often asked), and
    // true; false when it is free.
    bool saveWaitsForRun(bool saveAs);
    // Makes the saves that waited, once the scene is free.
    void makeWaitingSaves();

    MainWindow *m_window;
    // A save (as) asked for while the scene was busy waits for it.
    bool m_saveWaiting = false;
    bool m_saveAsWaiting = false;
    QString m_documentPath;
    // See userDocumentPath(); cleared whenever the document path is set.
    QString m_recoveredPath;
    QString m_documentNotes;
    DocumentLock m_documentLock;
    QString m_diskStatePath;
    QByteArray m_diskStateDigest;
    BatchSettings m_batchSettings;
    QObject *m_newWindowProcess = nullptr;
    QStringList m_recentDocs;
    QStringList m_recentDocsWindow;
};
