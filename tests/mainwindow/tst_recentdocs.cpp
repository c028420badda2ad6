// The recent-document lists of the window and the File > Recent submenu.

#include "mainwindow/documentcontroller.h"
#include "mainwindow/mainwindow.h"

#include "app/application.h"
#include "app/settings.h"
#include "transforms/registry.h"

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

QString s_recentAppFolder;

} // namespace

class TestRecentDocs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void listsKeepNewestOnce_data();
    void listsKeepNewestOnce();
    void submenuShowsExistingOtherDocuments();

private:
    QTemporaryDir m_dir;
    QString document(int n)
    {
        const QString path = m_dir.filePath(QStringLiteral("doc%1.transform").arg(n));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
        return QDir::toNativeSeparators(path);
    }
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
    QTest::newRow("eight documents") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << 7 << 8 << 8;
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
    QVERIFY(window.documentController()->recentDocs().first().endsWith(
        QStringLiteral("doc%1.transform").arg(first)));
    // Another window reads the stored lists back.
    MainWindow later(QStringList{"quarrow"});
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
    QFile::remove(gone);
    window.documentController()->setCurrentDocPath(two);
    window.documentController()->onUpdateRecentDocs();
    QCOMPARE(menuTexts(window), (QStringList{one, QStringLiteral("&Clear Menu")}));
    QVERIFY(window.m_fileRecentDocsMenu->isEnabled());
    // The deleted file stays in the stored list.
    QCOMPARE(window.documentController()->recentDocs().size(), 3);

    window.m_fileRecentDocsMenu->actions().last()->trigger();
    QVERIFY(menuTexts(window).isEmpty());
    QVERIFY(!window.m_fileRecentDocsMenu->isEnabled());
    QVERIFY(!settings()->cachedValue("recent_docs_window").toStringList().isEmpty());
    QVERIFY(window.m_fileOpenRecentAction->isEnabled());
}

int main(int argc, char **argv)
{
    QTemporaryDir appFolder;
    s_recentAppFolder = appFolder.path();
    QFile ini(appFolder.filePath("quarrow.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, s_recentAppFolder);
    app.setTransformCatalog(makeTransformRegistry());
    TestRecentDocs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recentdocs.moc"
