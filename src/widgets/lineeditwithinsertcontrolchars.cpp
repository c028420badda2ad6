/*
 * Extends the standard context menu of a line edit with a submenu whose actions each insert one
 * control character through a slot.
 */
#include "widgets/lineeditwithinsertcontrolchars.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <memory>

LineEditWithInsertControlChars::LineEditWithInsertControlChars(QWidget *parent) : QLineEdit(parent)
{
}

QMenu *LineEditWithInsertControlChars::createContextMenu()
{
    QMenu *menu = createStandardContextMenu();
    menu->addSeparator();
    // The submenu belongs to the menu, so deleting the returned menu frees both.
    QMenu *insert = menu->addMenu(tr("&Insert Character"));
    connect(insert->addAction(tr("&Carriage Return")), &QAction::triggered, this,
            &LineEditWithInsertControlChars::onInsertCr);
    connect(insert->addAction(tr("&Line Feed")), &QAction::triggered, this,
            &LineEditWithInsertControlChars::onInsertLf);
    connect(insert->addAction(tr("&Tab")), &QAction::triggered, this,
            &LineEditWithInsertControlChars::onInsertTab);
    connect(insert->addAction(tr("&Null")), &QAction::triggered, this,
            &LineEditWithInsertControlChars::onInsertNul);
    return menu;
}

void LineEditWithInsertControlChars::contextMenuEvent(QContextMenuEvent *event)
{
    // exec() returns only once the menu has closed, so the menu outlives the user's choice and is
    // then deleted here.
    const std::unique_ptr<QMenu> menu(createContextMenu());
    menu->exec(event->globalPos());
}

void LineEditWithInsertControlChars::onInsertLf()
{
    insert(QString(QChar(0x0A)));
}

void LineEditWithInsertControlChars::onInsertCr()
{
    insert(QString(QChar(0x0D)));
}

void LineEditWithInsertControlChars::onInsertTab()
{
    insert(QString(QChar(0x09)));
}

void LineEditWithInsertControlChars::onInsertNul()
{
    // Built from a QChar because a C string would end at the null and give an empty text.
    insert(QString(QChar(0x00)));
}
