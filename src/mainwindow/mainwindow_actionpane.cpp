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

void MainWindow::connectActionPane()
{
    if (!m_actionPane)
        return;
    connect(m_actionPane, &ActionPane::inputFileClicked, this, &MainWindow::onInputDataFromFile);
    connect(m_actionPane, &ActionPane::inputFolderClicked, this,
            &MainWindow::onInputDataFromFolder);
    connect(m_actionPane, &ActionPane::inputClipboardClicked, this,
            &MainWindow::onInputFromClipboard);
    connect(m_actionPane, &ActionPane::addedTransform, this, &MainWindow::onAddedTransform);
    connect(m_actionPane, &ActionPane::outputFileClicked, this, &MainWindow::onOutputDataToFile);
    connect(m_actionPane, &ActionPane::outputChartClicked, this, &MainWindow::onOutputDataToChart);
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
    return scene ? scene->fileInputReading(path) : nullptr;
}

Node *MainWindow::folderInputReadingFile(const GraphScene *scene, const QString &path)
{
    return scene ? scene->folderInputReading(path) : nullptr;
}
