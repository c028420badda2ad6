#include "mainwindow/additemcontroller.h"

// The note commands of the canvas context menu: a note at the menu's point (the scene picks
// the place from the main menu), its arrow pointing back at that point.

#include "data/enumerationsui.h"
#include "graph/graphscene.h"
#include "mainwindow/mainwindow.h"

void AddItemController::addNote(NoteArrowType arrow)
{
    addNoteAt(arrow, MainWindow::actionPosition(sender()));
}

void AddItemController::addNoteAt(NoteArrowType arrow, const QPointF &point)
{
    if (!scene() || scene()->isBusy())
        return;
    scene()->addNote(point, arrow);
}

void AddItemController::onAddNoteAuto()
{
    addNote(ArrowNone);
}

void AddItemController::onAddNoteLeft()
{
    addNote(ArrowRight);
}

void AddItemController::onAddNoteRight()
{
    addNote(ArrowLeft);
}

void AddItemController::onAddNoteAbove()
{
    addNote(ArrowDown);
}

void AddItemController::onAddNoteBelow()
{
    addNote(ArrowUp);
}
