#include "mainwindow/mainwindow.h"

// The left action pane's wiring and the commands that add items from it.

#include "panes/actionpane.h"

#include "data/paths.h"
#include "graph/graphscene.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "transform/transform.h"

#include <QDir>
#include <QFileInfo>

namespace
{

// The same file for both paths: canonical paths when the files exist, else cleaned absolute
// paths.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo x(a);
    const QFileInfo y(b);
    if (x.exists() && y.exists())
        return x.canonicalFilePath() == y.canonicalFilePath();
    return QDir::cleanPath(x.absoluteFilePath()) == QDir::cleanPath(y.absoluteFilePath());
}

} // namespace

void MainWindow::connectActionPane()
{
    // Comparing two datasets comes with its dialogs; until then the commands are absent
    // (hidden, and their shortcuts with them).
    m_viewCompareHeadersAction->setVisible(false);
    m_viewCompareDataAction->setVisible(false);
    if (!m_actionPane)
        return;
    connect(m_actionPane, &ActionPane::inputFileClicked, this, &MainWindow::onInputDataFromFile);
    connect(m_actionPane, &ActionPane::inputClipboardClicked, this,
            &MainWindow::onInputFromClipboard);
    connect(m_actionPane, &ActionPane::addedTransform, this, &MainWindow::onAddedTransform);
    connect(m_actionPane, &ActionPane::outputFileClicked, this, &MainWindow::onOutputDataToFile);
}

void MainWindow::updateActionPane()
{
    if (m_actionPane && m_scene)
        m_actionPane->updateForSelection(m_scene->nodes(true), m_scene->connections(true));
}

void MainWindow::updateActionPaneCounts()
{
    if (m_actionPane && m_scene)
        m_actionPane->updateItemCounts(m_scene->nodes(false));
}

void MainWindow::onSetFocusToTransformFilter()
{
    if (m_actionPane)
        m_actionPane->focusFilter();
}

QString MainWindow::proposeOutputPath(const GraphScene *scene, const QString &folder,
                                      const QString &extension)
{
    QStringList taken;
    if (scene) {
        for (Node *node : scene->nodesOfType(OutputItemType, false)) {
            if (auto *output = qobject_cast<OutputNode *>(node))
                taken << QDir(folder).absoluteFilePath(output->path());
        }
    }
    return uniqueFilePath(folder, QStringLiteral("output"), extension, taken);
}

Node *MainWindow::inputReadingFile(const GraphScene *scene, const QString &path)
{
    if (!scene)
        return nullptr;
    for (Node *node : scene->nodesOfType(InputItemType, false)) {
        // The same test as the run's refusal to write over an input's file: a workbook
        // input reads the file before its sheet suffix.
        auto *input = qobject_cast<InputNode *>(node);
        if (input && input->isFile() && !input->path().isEmpty()
            && isSameFile(path, pathWithoutSheet(input->path())))
            return input;
    }
    return nullptr;
}

Node *MainWindow::folderInputReadingFile(const GraphScene *scene, const QString &path)
{
    if (!scene)
        return nullptr;
    const QFileInfo file(path);
    for (Node *node : scene->nodesOfType(InputItemType, false)) {
        auto *input = qobject_cast<InputNode *>(node);
        if (!input || input->folderSpec().folder.isEmpty())
            continue;
        const FolderSpec source = input->folderSpec();
        const QString folder = source.dir().absolutePath();
        const QString fileFolder = file.absolutePath();
        const bool inFolder = sameFile(fileFolder, folder)
                              || (source.recurse && isInFolderOf(file.absoluteFilePath(),
                                                               QDir(folder).filePath("x")));
        const QString wildcard = source.fileMatch.isEmpty() ? QStringLiteral("*") : source.fileMatch;
        if (inFolder && QDir::match(wildcard, file.fileName()))
            return input;
    }
    return nullptr;
}
