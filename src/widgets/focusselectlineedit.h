#pragma once

#include <QLineEdit>

// A line edit that selects its whole text when it takes the focus (also after a click into
// it) and clears the selection when it loses the focus. The selection waits for the events
// queued at the focus-in (the click); it is not made once a key has been typed meanwhile, or
// once code has put the text cursor back where the user left it (restoreTextCursorPlace):
// it would take away what was typed, or the place.
class FocusSelectLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit FocusSelectLineEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Between a focus-in and its queued selection: nothing typed or placed since.
    bool m_selectPending = false;
};
