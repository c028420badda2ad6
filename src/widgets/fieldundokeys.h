#pragma once

// Ctrl+Z and Ctrl+Y (the desktop's undo and redo keys) belong to a text field only while it has
// something of its own to undo or redo. A field with nothing to take back (a cell made anew
// after a run, a search field, an untouched editor) lets the key through to the window's undo
// and redo, the usual place a user's last change lives. An application-wide event filter.

#include <QObject>

class FieldUndoKeys : public QObject
{
    Q_OBJECT

public:
    // Installs the one filter of the application (the first call does; later calls do
    // nothing). Without an application object nothing is installed.
    static void install();

    // Use install(): one filter serves the whole application.
    explicit FieldUndoKeys(QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
