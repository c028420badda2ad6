#pragma once

#include "widgets/highlightemptylineedit.h"

#include <QTimer>

// A line edit for option values that reports the user's edits after a pause in typing
// (1000 ms after the last key) or at once when the box loses the focus, is hidden or is
// deleted on its own with a change still pending. Text set by the program is not reported.
//
// An edit deleted together with its parent reports nothing, since the parent's part of the
// receivers is already gone: owners that delete a panel of edits hide it or call flush()
// first, so that the last edit is not lost.
class DelayedEditLineEdit : public HighlightEmptyLineEdit
{
    Q_OBJECT

public:
    static constexpr int Delay = 1000;

    explicit DelayedEditLineEdit(QWidget *parent = nullptr);
    ~DelayedEditLineEdit() override;

    // Whether a change waits to be reported.
    bool isPending() const { return m_timer.isActive(); }
    // Reports a pending change now; nothing when none is pending.
    void flush();

signals:
    void delayedEditTextChanged(const QString &text);
    void escapePressed();

public slots:
    void onTextChanged();
    void onTimeOut();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTimer m_timer;
};
