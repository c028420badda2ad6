#pragma once

class QWidget;

// Suspends the repainting of one widget for the guard's lifetime. Only the guard that
// switched updates off switches them on again, so nested guards and widgets whose updates
// were already off keep their state. The widget is not owned and must outlive the guard; a
// null widget makes a guard that does nothing.
class UpdateBlocker
{
public:
    explicit UpdateBlocker(QWidget *widget);
    virtual ~UpdateBlocker();
    UpdateBlocker(const UpdateBlocker &) = delete;
    UpdateBlocker &operator=(const UpdateBlocker &) = delete;

private:
    QWidget *m_widget;
    bool m_reenable = false;
};
