#include "mainwindow/mainwindow.h"

// The note commands of the canvas context menu: a note at the menu's point (the scene picks
// the place from the main menu), its arrow pointing back at that point.

#include "data/enumerationsui.h"
#include "graph/graphscene.h"

void MainWindow::addNote(NoteArrowType arrow)
{
    addNoteAt(arrow, actionPosition(sender()));
}

void MainWindow::addNoteAt(NoteArrowType arrow, const QPointF &point)
{
    if (!m_scene || m_scene->isBusy())
        return;
    m_scene->addNote(point, arrow);
}

void MainWindow::onAddNoteAuto()
{
    addNote(ArrowNone);
}

void MainWindow::onAddNoteLeft()
{
    addNote(ArrowRight);
}

void MainWindow::onAddNoteRight()
{
    addNote(ArrowLeft);
}

void MainWindow::onAddNoteAbove()
{
    addNote(ArrowDown);
}

void MainWindow::onAddNoteBelow()
{
    addNote(ArrowUp);
}
