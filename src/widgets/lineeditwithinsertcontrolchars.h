#pragma once

#include <QLineEdit>

class QMenu;

// A line edit whose context menu can insert the control characters carriage return, line
// feed, tab and null at the cursor.
class LineEditWithInsertControlChars : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEditWithInsertControlChars(QWidget *parent = nullptr);

    // The standard context menu followed by a separator and the "&Insert Character" submenu;
    // the caller owns it.
    QMenu *createContextMenu();

public slots:
    void onInsertLf();
    void onInsertCr();
    void onInsertTab();
    void onInsertNul();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
};
