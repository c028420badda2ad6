/*
 * Entries are kept in stored form and become absolute native paths only in shownPath(), so the
 * menu and the check for an existing file work on the shown form. addRecentDoc() changes both
 * lists, writes them to the settings and rebuilds the menu. readRecentDocs() only fills the two
 * members, so onUpdateRecentDocs() has to follow it before the menu and the Open Recent command
 * match them. Both ways of picking a document end in openDocument(), after maybeSave() except at
 * start.
 */
#include "mainwindow/documentcontroller.h"

// The recent-document lists: the short one behind File > Recent and the longer one of the
// Open Recent window, kept in the settings and changed whenever a document gets a path, and
// the Open Recent window that opens one of them.

#include "app/application.h"
#include "app/settings.h"
#include "data/paths.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/openrecentdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSet>

namespace
{

const int MaxMenuDocs = 7;
const int MaxWindowDocs = 15;
const char *const MenuKey = "recent_docs";
const char *const WindowKey = "recent_docs_window";

// A relative entry is resolved against the program folder, the same base addRecentDoc() uses when
// it shortens a path; changing one without the other would make stored entries point elsewhere.
QString shownPath(const QString &stored)
{
    const QString absolute = QFileInfo(stored).isRelative()
                                 ? absolutePathFrom(stored, Application::programFolder())
                                 : stored;
    return QDir::toNativeSeparators(absolute);
}

// Moves a known path to the front instead of listing it twice. With maxCount 3, putting C into [A,
// B, C, D] gives [A, B, D], then [C, A, B, D], then [C, A, B]. The match is exact, so two
// spellings of one path stay two entries here.
void putFirst(QStringList &list, const QString &path, int maxCount)
{
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > maxCount)
        list.removeLast();
}

QString (*s_openRecentChooser)(const QStringList &listed) = nullptr;

} // namespace

void DocumentController::setOpenRecentChooser(QString (*chooser)(const QStringList &listed))
{
    s_openRecentChooser = chooser;
}

void DocumentController::readRecentDocs()
{
    Settings *store = settings();
    if (!store)
        return;
    m_recentDocs = store->cachedValue(QLatin1String(MenuKey)).toStringList();
    m_recentDocsWindow = store->cachedValue(QLatin1String(WindowKey)).toStringList();
    // With no longer list stored, the window starts from the entries of the menu.
    if (m_recentDocsWindow.isEmpty())
        m_recentDocsWindow = m_recentDocs;
}

void DocumentController::writeRecentDocs()
{
    Settings *store = settings();
    if (!store)
        return;
    store->setCachedValue(QLatin1String(MenuKey), m_recentDocs);
    store->setCachedValue(QLatin1String(WindowKey), m_recentDocsWindow);
}

void DocumentController::addRecentDoc(const QString &path)
{
    if (m_window->isCommandLineMode() || path.isEmpty())
        return;
    QString stored = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    Settings *store = settings();
    if (store && store->storeKind() == Settings::IniFile)
        stored = relativePathFrom(stored, Application::programFolder());
    putFirst(m_recentDocs, stored, MaxMenuDocs);
    putFirst(m_recentDocsWindow, stored, MaxWindowDocs);
    writeRecentDocs();
    onUpdateRecentDocs();
}

// Entries that are open now or whose file is gone are skipped but stay in m_recentDocs, so they
// can show up again at a later rebuild.
void DocumentController::onUpdateRecentDocs()
{
    m_window->m_fileRecentDocsMenu->clear();
    QSet<QString> seen;
    int added = 0;
    for (const QString &entry : qAsConst(m_recentDocs)) {
        const QString path = shownPath(entry);
        // Paths that differ only in case or outer blanks share a key, and the first, most recent
        // one is shown.
        const QString key = path.trimmed().toLower();
        if (path == m_documentPath || !QFileInfo::exists(path) || seen.contains(key))
            continue;
        seen.insert(key);
        QAction *action = m_window->m_fileRecentDocsMenu->addAction(path);
        action->setStatusTip(tr("Open this .transform document."));
        connect(action, &QAction::triggered, this, &DocumentController::onRecentDocSelected);
        ++added;
    }
    if (added > 0) {
        m_window->m_fileRecentDocsMenu->addSeparator();
        QAction *clear = m_window->m_fileRecentDocsMenu->addAction(tr("&Clear Menu"));
        clear->setStatusTip(tr("Clear the recent .transform documents menu."));
        connect(clear, &QAction::triggered, this, &DocumentController::onClearRecentDocSelected);
    }
    m_window->m_fileRecentDocsMenu->setEnabled(added > 0);
    // Worked out separately, because the window's list can still have entries when the menu has
    // none, as after Clear Menu.
    bool windowHasEntry = false;
    for (const QString &entry : qAsConst(m_recentDocsWindow)) {
        const QString path = shownPath(entry);
        if (path != m_documentPath && QFileInfo::exists(path)) {
            windowHasEntry = true;
            break;
        }
    }
    m_window->m_fileOpenRecentAction->setEnabled(windowHasEntry);
}

void DocumentController::onRecentDocSelected()
{
    const auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    // Copied out of the action first: rebuilding the menu deletes its actions, this one included.
    const QString path = action->text();
    if (!QFileInfo::exists(path)) {
        m_window->showDocumentMessage(tr("'%1' not found.").arg(path));
        return;
    }
    if (!maybeSave())
        return;
    m_window->m_viewZoomFitAction->setChecked(true);
    // A failed open rebuilds the menu, which drops the entry if its file has gone meanwhile.
    if (!openDocument(path))
        onUpdateRecentDocs();
}

void DocumentController::onClearRecentDocSelected()
{
    // Only the menu's list is emptied; the list of the Open Recent window is written back
    // unchanged.
    m_recentDocs.clear();
    writeRecentDocs();
    onUpdateRecentDocs();
}

// The result differs by mode: at start true means the window is up and will open the choice
// itself, otherwise true means a document was opened.
bool DocumentController::showOpenRecentDialog(bool atStartup)
{
    const QString current = atStartup ? QString() : m_documentPath;
    // Captures by value, since at start it runs long after this method has returned. An empty
    // choice opens nothing and returns false.
    auto openChosen = [this, atStartup](const QString &chosen) {
        if (chosen.isEmpty() || (!atStartup && !maybeSave()))
            return false;
        m_window->m_viewZoomFitAction->setChecked(true);
        return openDocument(chosen);
    };
    if (s_openRecentChooser)
        return openChosen(
            s_openRecentChooser(OpenRecentDialog::listedPaths(m_recentDocsWindow, current, 0)));
    if (atStartup) {
        // At start the window opens over the main window without holding up its
        // construction; the choice is opened when it is accepted, and the window deletes
        // itself once it is closed.
        auto *dialog = new OpenRecentDialog(m_window, m_recentDocsWindow, current);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::accepted, this,
                [dialog, openChosen]() { openChosen(dialog->selectedPath()); });
        dialog->setWindowModality(Qt::WindowModal);
        dialog->show();
        return true;
    }
    // A modal run reads the choice after exec() returns, so the dialog must outlive it: it is
    // owned here, never deleted on close (exec() would delete it before the choice is read).
    QString chosen;
    {
        OpenRecentDialog dialog(m_window, m_recentDocsWindow, current);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedPath();
    }
    return openChosen(chosen);
}
