/*
 * Each button of the pane is connected straight to the add-item controller, so the window handles
 * none of these clicks itself. In the other direction the window pushes state into the pane, and
 * both refreshes do nothing until the pane and the scene exist.
 */
#include "mainwindow/mainwindow.h"

// The left action pane: its wiring to the commands that add items, and its refresh from the
// scene.

#include "panes/actionpane.h"

#include "mainwindow/additemcontroller.h"

#include "graph/graphscene.h"
#include "transform/transform.h"

void MainWindow::connectActionPane()
{
    if (!m_actionPane)
        return;
    // The controller must exist by now: Qt refuses a connection to a null receiver, and the
    // buttons would then do nothing.
    AddItemController *adder = m_addItemController.get();
    connect(m_actionPane, &ActionPane::inputFileClicked, adder,
            &AddItemController::onInputDataFromFile);
    connect(m_actionPane, &ActionPane::inputFolderClicked, adder,
            &AddItemController::onInputDataFromFolder);
    connect(m_actionPane, &ActionPane::inputClipboardClicked, adder,
            &AddItemController::onInputFromClipboard);
    connect(m_actionPane, &ActionPane::addedTransform, adder, &AddItemController::onAddedTransform);
    connect(m_actionPane, &ActionPane::outputFileClicked, adder,
            &AddItemController::onOutputDataToFile);
    connect(m_actionPane, &ActionPane::outputChartClicked, adder,
            &AddItemController::onOutputDataToChart);
}

void MainWindow::updateActionPane()
{
    if (m_actionPane && m_scene)
        m_actionPane->updateForSelection(m_scene->nodes(true), m_scene->connections(true));
}

void MainWindow::updateActionPaneCounts()
{
    // False asks for all items, where the refresh above passes true for the selected ones.
    if (m_actionPane && m_scene)
        m_actionPane->updateItemCounts(m_scene->nodes(false));
}

void MainWindow::onSetFocusToTransformFilter()
{
    if (m_actionPane)
        m_actionPane->focusFilter();
}
