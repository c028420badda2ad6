#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QUrl>

class GraphScene;
class MainWindow;
class Node;
class Transform;
enum NoteArrowType : int;

// Adding items to the current scene from the window: inputs of files, folders, the clipboard
// and drops, transforms from the action pane, outputs (To File, with the checks of the chosen
// file) and charts, notes, and the items of a copied document (paste).
//
// Created and owned by the MainWindow, which it reaches through its public accessors (the
// current scene, the document path, the message channel and the Ok/Cancel question). The
// window wires the action pane, the canvas drops and the canvas menus to it; the scene opens
// the undo steps of what it adds unless noted.
class AddItemController : public QObject
{
    Q_OBJECT

public:
    explicit AddItemController(MainWindow *window);

    // Adding at a scene point (the null point lets the scene choose): inputs of the files
    // chosen in the file dialog, an input of the clipboard's files or text, and a note whose
    // arrow points back at the point.
    void inputDataFromFile(const QPointF &point);
    void inputFromClipboard(const QPointF &point);
    void addNoteAt(NoteArrowType arrow, const QPointF &point);
    // Answers the folder chooser of "From Folder" in tests: given the start folder, returns
    // the chosen folder (empty: cancel). Null restores the file dialog.
    static void setFolderChooser(QString (*chooser)(const QString &start));

    // --- To File (additemcontroller_output.cpp) ---
    // What To File does with a chosen file: add the output, refuse a blocked extension,
    // refuse a file that an input reads (the run would never write it), or ask first when a
    // folder input would read it.
    enum OutputFileCheck {
        OutputFileAccepted,
        OutputFileBlocked,
        OutputFileReadByInput,
        OutputFileReadByFolderInput
    };
    // Decides for the path (absolute) against the comma-separated blocked extensions and the
    // scene's inputs; `message` receives the refusal or the question (empty when accepted).
    static OutputFileCheck checkOutputFile(const GraphScene *scene, const QString &path,
                                           const QString &blockedExtensions, QString *message);
    // The path proposed for a new output: "output", "output1", ... with the extension in
    // the folder, the first that no output item of the scene writes and no file takes; empty
    // when none is free. When a folder input would read that file, the nearest folder above
    // whose proposal no folder input reads is used instead.
    static QString proposeOutputPath(const GraphScene *scene, const QString &folder,
                                     const QString &extension);
    // The input item that reads exactly that file; null when none does.
    static Node *inputReadingFile(const GraphScene *scene, const QString &path);
    // The folder input that would read that file (its folder, or below it when it searches
    // sub-folders, and a matching file wildcard); null when none would.
    static Node *folderInputReadingFile(const GraphScene *scene, const QString &path);
    // Warns about the files that more than one output writes; nothing when none is.
    void warnOverwrittenOutputs();
    // Take the place of the save dialog (given the proposed path, returns the chosen one,
    // empty to cancel) and of the Ok/Cancel question of To File in tests; null restores them.
    static void setOutputFileChooser(QString (*chooser)(const QString &proposal));
    static void setOutputQuestionAnswer(bool (*answer)(const QString &question));

    // --- Paste (additemcontroller_paste.cpp) ---
    // The clipboard's data of our own type; empty when there is none.
    static QByteArray clipboardTransformData();
    // Pastes a copied document's items at point (null: the scene chooses). Data that is not
    // a readable document of ours writes a debug line and adds nothing (false).
    bool pasteDocument(const QByteArray &bytes, const QPointF &point);
    // Pastes the clipboard's document at point in the undo step "paste", the selection
    // cleared first; nothing while the scene is busy.
    void pasteAt(const QPointF &point);

public slots:
    // The sender's canvas point (a context-menu action) places the new items.
    void onInputDataFromFile();
    void onInputDataFromFolder();
    void onInputFromClipboard();
    void onOutputDataToFile();
    void onOutputDataToChart();
    void onAddNoteAuto();
    void onAddNoteLeft();
    void onAddNoteRight();
    void onAddNoteAbove();
    void onAddNoteBelow();
    void onAddedTransform(Transform *transform);
    // Edit > Paste, at the sender's canvas point when a context menu holds one.
    void onEditPasteAction();
    // Inputs for dropped files and folders at a scene position: links are resolved to their
    // targets and broken links skipped; one undo step "add file(s)" or "add folder(s)".
    void addInputUrls(const QList<QUrl> &urls, const QPointF &scenePos);
    // An input of dropped or pasted text at a scene position, in the undo step "add clipboard".
    void addTextInput(const QString &text, const QPointF &scenePos);

private:
    // The window's current scene (undo and redo replace it).
    GraphScene *scene() const;
    // Adds a note with the arrow type at the sender's canvas point.
    void addNote(NoteArrowType arrow);

    MainWindow *m_window;
};
