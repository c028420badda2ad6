// Item creation commands of the File menu and the left pane that add through the scene.

#include "mainwindow/additemcontroller.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "graph/graphscene.h"
#include "graph/undohooks.h"
#include "mainwindow/documentcontroller.h"
#include "mainwindow/mainwindow.h"
#include "transform/transform.h"
#include "widgets/filedialogs.h"
#include "widgets/widgetutils.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

AddItemController::AddItemController(MainWindow *window) : m_window(window) {}

GraphScene *AddItemController::scene() const
{
    return m_window->scene();
}

void AddItemController::onInputDataFromFile()
{
    inputDataFromFile(MainWindow::actionPosition(sender()));
}

void AddItemController::inputDataFromFile(const QPointF &point)
{
    if (!scene() || scene()->isBusy())
        return;
    Application *app = application();
    Settings *store = settings();
    const QString filter = store ? OptionDefaults(*store).inputFileDialogFilter() : QString();
    const QString folder =
        app && !app->lastDataDir().isEmpty() ? app->lastDataDir() : QDir::homePath();
    const QStringList paths =
        QFileDialog::getOpenFileNames(m_window, tr("Files To Input"), folder, filter);
    if (paths.isEmpty() || !scene())
        return;
    if (app)
        app->setLastDataDir(paths.first());
    UndoStep step(QStringLiteral("add file(s)"));
    scene()->addInputFiles(paths, point);
}

void AddItemController::onInputFromClipboard()
{
    inputFromClipboard(MainWindow::actionPosition(sender()));
}

namespace
{

// True when the clipboard offers no data at all, or only empty data.
bool clipboardIsEmpty(const QMimeData *mime)
{
    if (!mime)
        return true;
    const QStringList formats = mime->formats();
    return std::all_of(formats.cbegin(), formats.cend(),
                       [mime](const QString &format) { return mime->data(format).isEmpty(); });
}

} // namespace

void AddItemController::inputFromClipboard(const QPointF &point)
{
    if (!scene() || scene()->isBusy())
        return;
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (mime && mime->hasUrls()) {
        // Files and folders on the clipboard are added as if they had been dropped.
        addInputUrls(mime->urls(), point);
        return;
    }
    // A spreadsheet's CSV flavour is taken before its plain text, as a drop does.
    const QString text = mimeDataText(mime);
    if (!text.isEmpty()) {
        addTextInput(text, point);
        return;
    }
    if (clipboardIsEmpty(mime))
        m_window->showDocumentMessage(tr("The clipboard is empty."), false);
    else
        m_window->showDocumentMessage(tr("Data type pasted not recognized."));
}

void AddItemController::onAddedTransform(Transform *transform)
{
    if (!scene() || scene()->isBusy() || !transform)
        return;
    // The scene opens the one undo step "add '<name>'" and refuses a selection that does
    // not fit.
    scene()->addTransform(transform);
}

void AddItemController::addInputUrls(const QList<QUrl> &urls, const QPointF &scenePos)
{
    if (!scene() || scene()->isBusy())
        return;
    QStringList files;
    QStringList folders;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        // A link counts as what it points at; a broken link is passed over.
        const QFileInfo info(url.toLocalFile());
        const QFileInfo target(info.isSymLink() ? info.canonicalFilePath() : info.filePath());
        if (target.filePath().isEmpty() || !target.exists())
            continue;
        if (target.isDir())
            folders << target.absoluteFilePath();
        else
            files << target.absoluteFilePath();
    }
    if (!files.isEmpty() && !folders.isEmpty()) {
        m_window->showDocumentMessage(
            tr("%1 folder(s) and %2 file(s) dragged.\nDrag either folders or "
               "files.")
                .arg(folders.size())
                .arg(files.size()));
        return;
    }
    if (!files.isEmpty()) {
        // A dropped document is opened in place of the current one; the other files are not
        // added, and of several documents only the first is opened.
        for (const QString &file : qAsConst(files)) {
            if (QFileInfo(file).suffix().trimmed().toLower() == QLatin1String("transform")) {
                m_window->documentController()->onFileOpen(file);
                return;
            }
        }
        if (files.size() >= 5 &&
            !m_window->askOkCancel(
                tr("Add %1 files as %1 individual file Inputs?").arg(files.size()), true))
            return;
        UndoStep step(QStringLiteral("add file(s)"));
        scene()->addInputFiles(files, scenePos);
    }
    if (!folders.isEmpty()) {
        if (folders.size() > 1 &&
            !m_window->askOkCancel(
                tr("Add %1 folders as multiple file Inputs?").arg(folders.size())))
            return;
        // Each folder gets the folder dialog; a cancel there ends the adding, and the
        // folders added before it stay, in this one step.
        UndoStep step(QStringLiteral("add folder(s)"));
        scene()->addFolderInputs(folders, scenePos);
    }
}

// --- From Folder ---------------------------------------------------------------------------

namespace
{

QString (*s_folderChooser)(const QString &start) = nullptr;

} // namespace

void AddItemController::setFolderChooser(QString (*chooser)(const QString &start))
{
    s_folderChooser = chooser;
}

void AddItemController::onInputDataFromFolder()
{
    if (!scene() || scene()->isBusy())
        return;
    Application *app = application();
    // The remembered data folder, else the document's own folder, else home.
    QString start = app ? app->lastDataDir() : QString();
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = m_window->documentPath().isEmpty()
                    ? QString()
                    : QFileInfo(m_window->documentPath()).absolutePath();
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    const QString folder =
        s_folderChooser
            ? s_folderChooser(start)
            : QFileDialog::getExistingDirectory(m_window, tr("Folder To Input"), start,
                                                fileDialogOptions(QFileDialog::ShowDirsOnly));
    if (folder.isEmpty() || !scene() || scene()->isBusy())
        return;
    // The scene shows the folder dialog and, on OK, adds the item in the step "add folder".
    scene()->addFolderInput(QDir::toNativeSeparators(folder));
}

void AddItemController::addTextInput(const QString &text, const QPointF &scenePos)
{
    if (!scene() || scene()->isBusy() || text.isEmpty())
        return;
    UndoStep step(QStringLiteral("add clipboard"));
    scene()->addClipboardInput(text, scenePos);
}
