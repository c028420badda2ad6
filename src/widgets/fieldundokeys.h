#pragma once

// Ctrl+Z and Ctrl+Y (the desktop's undo and redo keys) belong to a text field only while it has
// something of its own to undo or redo. A field with nothing to take back (a cell made anew
// after a run, a search field, an untouched editor) lets the key through to the window's undo
// and redo, the usual place a user's last change lives; so does Ctrl+Z in the field of the
// open typing run, whose text is a step of the window's history already (taken back whole,
// and given back by the window's redo). An application-wide event filter.
//
// The same filter marks where typing into one field ends, so that the window's undo takes back
// the whole text typed there as one step: the steps of one option made while a text field holds
// the focus (in one cell, within a table) go on one typing run, which ends when the user moves the
// focus on (Tab, a click, another window), when any other step is made, or at undo and redo. A
// focus moved by the program (a cell put back after a run) does not end it.

#include <QObject>
#include <QString>

class FieldUndoKeys : public QObject
{
    Q_OBJECT

public:
    // Installs the one filter of the application (the first call does; later calls do
    // nothing). Without an application object nothing is installed.
    static void install();

    // Whether a step named `hint` goes on the open typing run (and so belongs to the step
    // taken when the run began).
    static bool continuesTyping(const QString &hint);
    // A step named `hint` was kept in the history: it begins a typing run when a text field
    // has the focus and ends any run otherwise.
    static void stepKept(const QString &hint);
    static void endTyping();

    // Use install(): one filter serves the whole application.
    explicit FieldUndoKeys(QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
