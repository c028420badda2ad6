// The recent-document lists of the window and the File > Recent submenu.

#include "mainwindow/documentcontroller.h"
#include "mainwindow/mainwindow.h"

#include "app/application.h"
#include "app/settings.h"
#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "graph/graphscene.h"
#include "mainwindow/openrecentdialog.h"
#include "transforms/registry.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace
{

// Filled in main() before the Application is built from it; it names a temporary folder, so it is
// only valid while main() runs.
QString s_recentAppFolder;

} // namespace

// The tests share the process-wide settings() and one temporary folder. Lists written through one
// window are therefore still there for the next window, until init() empties them.
class TestRecentDocs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the documents of the row before.
    void init();
    void listsKeepNewestOnce_data();
    void listsKeepNewestOnce();
    void submenuShowsExistingOtherDocuments();
    void openRecentWindowClosesEveryWay_data();
    void openRecentWindowClosesEveryWay();
    void newDocumentOffersTheSavedOne();
    void lastFoldersKeptAsTheyAre();

private:
    // Lives as long as the test object: files made by one row are still on disk for later ones,
    // and go when main() ends.
    QTemporaryDir m_dir;
    // Creates the file as well as its path, because the submenu leaves out documents that don't
    // exist. The content is no real document, so these paths are only for listing, not for
    // opening. Calling it again with the same number gives the same path.
    QString document(int n)
    {
        const QString path = m_dir.filePath(QStringLiteral("doc%1.transform").arg(n));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
        return QDir::toNativeSeparators(path);
    }
    // Leaves separators out, so the result is the document paths followed by the Clear Menu entry,
    // or empty once the menu is cleared.
    static QStringList menuTexts(MainWindow &window)
    {
        QStringList texts;
        const QList<QAction *> actions = window.m_fileRecentDocsMenu->actions();
        for (QAction *action : actions) {
            if (!action->isSeparator())
                texts << action->text();
        }
        return texts;
    }
};

void TestRecentDocs::init()
{
    settings()->setCachedValue(QStringLiteral("recent_docs"), QStringList());
    settings()->setCachedValue(QStringLiteral("recent_docs_window"), QStringList());
}

void TestRecentDocs::listsKeepNewestOnce_data()
{
    QTest::addColumn<QList<int>>("opened");
    QTest::addColumn<int>("menuCount");
    QTest::addColumn<int>("windowCount");
    QTest::addColumn<int>("first");
    QTest::newRow("same document nine times")
        << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1} << 1 << 1 << 1;
    // Eight different documents are one more than the submenu's list holds: it stops at 7 while
    // the window's list keeps all 8, and document 8, added last, leads.
    QTest::newRow("eight documents") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << 7 << 8 << 8;
    // Adding 1 again moves it to the front instead of adding a fourth entry, so both lists hold 3.
    QTest::newRow("back to an older one") << QList<int>{1, 2, 3, 1} << 3 << 3 << 1;
}

void TestRecentDocs::listsKeepNewestOnce()
{
    QFETCH(QList<int>, opened);
    QFETCH(int, menuCount);
    QFETCH(int, windowCount);
    QFETCH(int, first);
    MainWindow window(QStringList{"quarrow"});
    for (int n : opened)
        window.documentController()->addRecentDoc(document(n));
    QCOMPARE(window.documentController()->recentDocs().size(), menuCount);
    QCOMPARE(settings()->cachedValue("recent_docs_window").toStringList().size(), windowCount);
    // The size check above returns from the test on a mismatch, so first() is not reached with an
    // empty list.
    QVERIFY(window.documentController()->recentDocs().first().endsWith(
        QStringLiteral("doc%1.transform").arg(first)));
    // Another window reads the stored lists back.
    MainWindow later(QStringList{"quarrow"});
    // Compares order as well as content.
    QCOMPARE(later.documentController()->recentDocs(), window.documentController()->recentDocs());
}

void TestRecentDocs::submenuShowsExistingOtherDocuments()
{
    MainWindow window(QStringList{"quarrow"});
    QVERIFY(!window.m_fileRecentDocsMenu->isEnabled());
    const QString one = document(1);
    const QString two = document(2);
    const QString gone = document(3);
    for (const QString &path : {one, two, gone})
        window.documentController()->addRecentDoc(path);
    // Removed only after it was added, so the list holds a path without a file.
    QFile::remove(gone);
    window.documentController()->setCurrentDocPath(two);
    window.documentController()->onUpdateRecentDocs();
    // Of three documents, the third is gone from disk and the second is the open one, which leaves
    // the first.
    QCOMPARE(menuTexts(window), (QStringList{one, QStringLiteral("&Clear Menu")}));
    QVERIFY(window.m_fileRecentDocsMenu->isEnabled());
    // The deleted file stays in the stored list.
    QCOMPARE(window.documentController()->recentDocs().size(), 3);

    // Clear Menu is the last entry. It empties the submenu but not the list behind Open Recent,
    // which therefore stays enabled.
    window.m_fileRecentDocsMenu->actions().last()->trigger();
    QVERIFY(menuTexts(window).isEmpty());
    QVERIFY(!window.m_fileRecentDocsMenu->isEnabled());
    QVERIFY(!settings()->cachedValue("recent_docs_window").toStringList().isEmpty());
    QVERIFY(window.m_fileOpenRecentAction->isEnabled());
}

void TestRecentDocs::openRecentWindowClosesEveryWay_data()
{
    // A new word here needs its own branch in the timer below, where an unmatched one presses OK,
    // and a look at the final check of the path.
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("window closed") << "close";
    QTest::newRow("document chosen") << "choose";
    QTest::newRow("document double-clicked") << "double";
}

// File > Open Recent runs its window modally; however it is closed, the window goes and the
// main window goes on (a chosen document is opened).
void TestRecentDocs::openRecentWindowClosesEveryWay()
{
    QFETCH(QString, how);
    const QString path =
        QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("saved.transform")));
    QString error;
    {
        // A real document is needed here, since two of the rows open it.
        GraphScene empty;
        QVERIFY2(saveDocument(nullptr, &empty, path, QString(), false, BatchSettings(), error),
                 qPrintable(error));
    }
    // Messages of the opening go to a handler, not to message boxes.
    MainWindow::setDocumentMessageHandler([](const QString &) {});
    // The handler is static and would outlast this test; the guard resets it even when a failed
    // check returns early.
    const auto restore = qScopeGuard([] { MainWindow::setDocumentMessageHandler(nullptr); });
    MainWindow window(QStringList{"quarrow"});
    window.documentController()->addRecentDoc(path);
    QVERIFY(window.m_fileOpenRecentAction->isEnabled());
    bool seen = false;
    // Must be queued before trigger(), which doesn't return until the dialog closes; the timer
    // fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&seen, how] {
        auto *dialog = qobject_cast<OpenRecentDialog *>(QApplication::activeModalWidget());
        // Leaves seen false, so the check after trigger() fails.
        if (!dialog)
            return;
        seen = true;
        if (how == QLatin1String("cancel")) {
            dialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else if (how == QLatin1String("close")) {
            dialog->close();
        } else if (how == QLatin1String("double")) {
            QTreeWidgetItem *row = dialog->listView()->topLevelItem(0);
            // Row 0 is the only document, as init() emptied the list and one was added.
            emit dialog->listView()->itemDoubleClicked(row, 0);
        } else {
            dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        }
    });
    window.m_fileOpenRecentAction->trigger();
    QVERIFY(seen);
    QVERIFY(!QApplication::activeModalWidget());
    // The dialog must be destroyed, not just hidden, or each use would leave another child on the
    // window.
    QVERIFY(window.findChildren<OpenRecentDialog *>().isEmpty());
    const bool chosen = how == QLatin1String("choose") || how == QLatin1String("double");
    QCOMPARE(window.documentController()->documentPath(), chosen ? path : QString());
}

// The saved document is offered again as soon as another one (a new one) is open.
void TestRecentDocs::newDocumentOffersTheSavedOne()
{
    const QString path =
        QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("first.transform")));
    MainWindow window(QStringList{"quarrow"});
    QVERIFY(!window.m_fileOpenRecentAction->isEnabled());
    // Saving both records the path as recent and makes it the current document.
    QVERIFY(window.documentController()->saveAsPath(path));
    // The open document itself is not offered.
    QVERIFY(!window.m_fileRecentDocsMenu->isEnabled());
    window.documentController()->onFileNewAction();
    QCOMPARE(menuTexts(window), (QStringList{path, QStringLiteral("&Clear Menu")}));
    QVERIFY(window.m_fileOpenRecentAction->isEnabled());
}

// The folders the file dialogs start in come back from the settings as they were stored, and
// are stored again unchanged.
void TestRecentDocs::lastFoldersKeptAsTheyAre()
{
    // The trailing separator is part of the test: stripping, doubling or converting it would break
    // the comparisons.
    const QString folder = QDir::toNativeSeparators(m_dir.path()) + QDir::separator();
    settings()->setValue(QStringLiteral("last_doc_dir"), folder);
    settings()->setValue(QStringLiteral("last_output_data_dir"), folder);
    {
        // The inner scope destroys the window before the settings are read again, so anything
        // stored as it closes is checked too.
        MainWindow window(QStringList{"quarrow"});
        QCOMPARE(application()->lastDocDir(), folder);
        QCOMPARE(application()->lastOutputDataDir(), folder);
    }
    QCOMPARE(settings()->value(QStringLiteral("last_doc_dir")).toString(), folder);
    QCOMPARE(settings()->value(QStringLiteral("last_output_data_dir")).toString(), folder);
}

int main(int argc, char **argv)
{
    QTemporaryDir appFolder;
    s_recentAppFolder = appFolder.path();
    // The empty settings file has to exist in the folder before the Application starts there.
    QFile ini(appFolder.filePath("quarrow.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    // Qt chooses its platform plugin while the application object is constructed, so this must
    // come first; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, s_recentAppFolder);
    app.setTransformCatalog(makeTransformRegistry());
    TestRecentDocs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recentdocs.moc"
