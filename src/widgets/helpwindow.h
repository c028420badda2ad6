#pragma once

#include <QPointer>
#include <QWidget>

class QTextBrowser;
class QToolButton;
class QUrl;

// The program's help window: one window for the whole run showing the HTML pages of the help
// folder, with Back, Forward and Contents buttons. Links between pages stay in the window;
// web links open in the desktop's browser. It remembers its geometry under
// "help_window_geometry" and never keeps the program running on its own.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    // The window of the run, made on first use.
    static HelpWindow *instance();
    // The window when it was made, else null.
    static HelpWindow *existingInstance();

    // Shows the page file (an absolute path), scrolled to `anchor` when not empty, and brings
    // the window to the front. Opened while a modal dialog is up, the window stands over that
    // dialog (not blocked by it, in front and active) and, when the dialog closes, comes to
    // the front again rather than staying behind the main window.
    void showPage(const QString &path, const QString &anchor = QString());
    // The page shown, an absolute path; empty before the first page.
    QString currentPage() const;
    // The anchor of the page shown; empty when none.
    QString currentAnchor() const;
    QTextBrowser *browser() const { return m_browser; }

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit HelpWindow(QWidget *parent = nullptr);
    void onSourceChanged(const QUrl &source);
    void onContents();

    static QPointer<HelpWindow> s_instance;
    // The modal dialog the window was last opened over.
    QPointer<QWidget> m_modalOwner;
    QTextBrowser *m_browser = nullptr;
    QToolButton *m_backButton = nullptr;
    QToolButton *m_forwardButton = nullptr;
    QToolButton *m_contentsButton = nullptr;
};
