/*
 * Shows help pages in one shared, parentless window that is created on first use and only hidden
 * when closed, so its history survives until the application quits. showPage() loads the page,
 * shows the window and, while a modal dialog is active, ties the window to that dialog so it stays
 * usable; eventFilter() undoes the tie when the dialog hides. The browser inside adapts the pages'
 * style sheet to a dark palette. Navigation within the browser comes back through sourceChanged,
 * which keeps the title in step with the page.
 */
#include "widgets/helpwindow.h"

#include "app/globals.h"
#include "app/settings.h"
#include "widgets/helptopics.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QShortcut>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace
{
const char *const GeometryKey = "help_window_geometry";
const char *const ContentsTopic = "Introduction";

// The help pages' style sheet is written for a light background. On a dark one (the Dark
// theme gives the browser a dark base) the browser adds the colours that keep links,
// headings and table headers readable, and reloads the page when the theme changes.
class HelpBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl &name) override
    {
        QVariant resource = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::StyleSheetResource)
            return resource;
        // Remembers which background the sheet was made for; changeEvent() reloads only when this
        // differs from the new palette.
        m_shownDark = isDark();
        if (!m_shownDark)
            return resource;
        const QString text = palette().color(QPalette::Text).name();
        const QString header = palette().color(QPalette::Base).lighter(170).name();
        QString css = resource.type() == QVariant::ByteArray
                          ? QString::fromUtf8(resource.toByteArray())
                          : resource.toString();
        // Appended at the end, because between rules of equal weight the later one wins.
        css += QStringLiteral("\nh1, h2, a { color: #6cb0f0; }\n"
                              "th { background-color: %1; color: %2; }\n"
                              ".note { color: #a8abb0; }\n")
                   .arg(header, text);
        return css;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QTextBrowser::changeEvent(event);
        if ((event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) &&
            !source().isEmpty()) {
            const bool dark = isDark();
            if (dark != m_shownDark) {
                // Set before reloading, because a page without a style sheet never reaches the
                // assignment in loadResource() and would be reloaded at each later style or
                // palette change.
                m_shownDark = dark;
                reload();
            }
        }
    }

private:
    // Lightness runs from 0 to 255, so 127 still counts as dark and 128 as light.
    bool isDark() const { return palette().color(QPalette::Base).lightness() < 128; }

    bool m_shownDark = false;
};

} // namespace

QPointer<HelpWindow> HelpWindow::s_instance;

HelpWindow *HelpWindow::instance()
{
    // The pointer turns null when the window is deleted, so a call after that builds a new one.
    if (!s_instance) {
        s_instance = new HelpWindow;
        // The window has no parent: it goes with the application object.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, s_instance.data(),
                         &QObject::deleteLater);
    }
    return s_instance;
}

HelpWindow *HelpWindow::existingInstance()
{
    return s_instance;
}

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("helpWindow"));
    // Otherwise an open help window would keep the application running after its last other window
    // was closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("%1 Help").arg(productName()));

    m_backButton = new QToolButton(this);
    m_backButton->setText(tr("Back"));
    m_backButton->setToolTip(tr("Go back to the previous page."));
    m_forwardButton = new QToolButton(this);
    m_forwardButton->setText(tr("Forward"));
    m_forwardButton->setToolTip(tr("Go forward to the next page."));
    m_contentsButton = new QToolButton(this);
    m_contentsButton->setText(tr("Contents"));
    m_contentsButton->setToolTip(tr("Show the introduction with the list of topics."));

    m_browser = new HelpBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(true);
    // Lets relative names in the pages, such as style sheets and pictures, be found in the help
    // folder.
    m_browser->setSearchPaths(QStringList{helpFilePath()});

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_backButton);
    buttons->addWidget(m_forwardButton);
    buttons->addWidget(m_contentsButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);

    // There is no history yet, and the browser's signals switch the buttons only once there is
    // some.
    m_backButton->setEnabled(false);
    m_forwardButton->setEnabled(false);
    connect(m_backButton, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forwardButton, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_backButton, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forwardButton, &QWidget::setEnabled);
    connect(m_contentsButton, &QToolButton::clicked, this, &HelpWindow::onContents);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::onSourceChanged);
    // Escape and the usual close keys close the help as they close other tool windows.
    // (A key bound twice would fire neither shortcut: the platform's Close keys may hold
    // Ctrl+W already.)
    QList<QKeySequence> closeKeys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Close)) {
        if (!closeKeys.contains(keys))
            closeKeys << keys;
    }
    for (const QKeySequence &keys : qAsConst(closeKeys)) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    resize(900, 700);
    Settings *store = settings();
    // With nothing stored the byte array is empty, restoreGeometry() changes nothing and the size
    // set above stays.
    if (store)
        restoreGeometry(store->cachedValue(GeometryKey).toByteArray());
}

void HelpWindow::showPage(const QString &path, const QString &anchor)
{
    QUrl url = QUrl::fromLocalFile(path);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    if (m_browser->source() == url)
        m_browser->reload();
    else
        m_browser->setSource(url);
    // Asking again for the same anchor has to bring a reader who has scrolled away back to it.
    if (!anchor.isEmpty())
        m_browser->scrollToAnchor(anchor);
    // Has to come before the modal handling: showing creates the native window, and windowHandle()
    // is null until then.
    show();
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // A window is not blocked by a modal dialog it is transient for, and the window manager
    // keeps it above that dialog.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != this && windowHandle() && modal->window()->windowHandle()) {
        // One dialog is watched at a time, so the filter leaves the previous one before it moves
        // to the new one.
        if (m_modalOwner && m_modalOwner != modal)
            m_modalOwner->removeEventFilter(this);
        m_modalOwner = modal->window();
        m_modalOwner->installEventFilter(this);
        windowHandle()->setTransientParent(m_modalOwner->windowHandle());
    }
    raise();
    activateWindow();
}

bool HelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_modalOwner && event->type() == QEvent::Hide) {
        // The dialog went away: the help stays in front of the main window, on its own.
        m_modalOwner->removeEventFilter(this);
        m_modalOwner = nullptr;
        // Released while the dialog's native window still exists, so the help window is not left
        // tied to one that may be destroyed next.
        if (windowHandle())
            windowHandle()->setTransientParent(nullptr);
        // After the window system has activated the dialog's parent.
        QTimer::singleShot(0, this, [this] {
            // The user may have closed the help before the timer fires; raising it is only right
            // while it is still shown.
            if (isVisible()) {
                raise();
                activateWindow();
            }
        });
    }
    // The Hide event is only observed, not consumed, so the dialog still handles it.
    return QWidget::eventFilter(watched, event);
}

QString HelpWindow::currentPage() const
{
    return m_browser->source().toLocalFile();
}

QString HelpWindow::currentAnchor() const
{
    return m_browser->source().fragment();
}

void HelpWindow::hideEvent(QHideEvent *event)
{
    // Closing only hides the window, so this is where its place is saved for the constructor to
    // restore in a later run.
    if (Settings *store = settings())
        store->setCachedValue(GeometryKey, saveGeometry());
    QWidget::hideEvent(event);
}

void HelpWindow::onSourceChanged(const QUrl &)
{
    // The signal comes after the page is loaded, so the title is the new page's; a page without
    // one gets the plain window title.
    const QString title = m_browser->documentTitle();
    setWindowTitle(title.isEmpty() ? tr("%1 Help").arg(productName())
                                   : tr("%1 Help - %2").arg(productName(), title));
}

void HelpWindow::onContents()
{
    // Takes the same route as any other topic, so a missing page is reported in a message box over
    // this window.
    showHelpTopic(QString::fromLatin1(ContentsTopic), this);
}
