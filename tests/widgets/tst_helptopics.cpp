/*
 * Checks how a topic name becomes a help page and how the help window shows it, using the help
 * content installed by the build. The main function links that content into a temporary program
 * folder before the Application is created, and the helpers derive the expected paths from the
 * same folder. Tests range from the bare lookup in helpPagePath, through showHelpTopic, to the
 * buttons, menu commands and dialogs that lead to it; others collect topics from the program and
 * its sources and look up their pages. The tests share one help window and the settings, so those
 * that need a certain state set it first.
 */
#include "widgets/helpbutton.h"
#include "widgets/helptopics.h"
#include "widgets/helpwindow.h"
#include "widgets/howdoibutton.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/settings.h"
#include "charts/chartnode.h"
#include "charts/charttypes.h"
#include "data/fileformat.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "mainwindow/commandlinedialog.h"
#include "mainwindow/mainwindow.h"
#include "output/outputnode.h"
#include "preferences/preferencesdialog.h"
#include "transform/transform.h"
#include "transforms/registry.h"

#include <QDialogButtonBox>
#include <QDirIterator>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace
{
// The program folder of the test: a temporary folder holding quarrow.ini, and the help
// folder and howdoi.txt installed beside the program by the build (as links).
QString s_appFolder;

// Closes the next modal message box and hands back its text.
class MessageCatcher
{
public:
    // Has to be made before the call that opens the box. That call blocks in the box's own event
    // loop, and the zero timer set here fires inside that loop.
    MessageCatcher()
    {
        QTimer::singleShot(0, [this]() { catchBox(); });
    }
    QString text() const { return m_text; }

private:
    // Looks up to 100 times, 10 ms apart, so it gives up after about one second. The text then
    // stays empty, which a comparison with an expected message shows as a failure.
    void catchBox()
    {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            m_text = box->text();
            // Ends the box's event loop, so that the blocked call returns to the test.
            box->reject();
            return;
        }
        if (++m_tries < 100)
            QTimer::singleShot(10, [this]() { catchBox(); });
    }

    QString m_text;
    int m_tries = 0;
};

// The path goes through the link in the temporary folder and is not resolved to the link's target,
// so expected paths keep that form.
QString helpFolder()
{
    return QDir(s_appFolder).absoluteFilePath(QStringLiteral("help"));
}

// Only builds the path, for example "Sort" gives help/Sort.html in the program folder. It does not
// look for the page, so it also serves for the path named in a missing page's message.
QString pageOf(const QString &topic)
{
    return QDir(helpFolder()).absoluteFilePath(topic + QStringLiteral(".html"));
}

QString unableText(const QString &topic, const QString &path)
{
    // A missing page is named as such; a topic that is no page name keeps the general text.
    if (path.endsWith(QLatin1String(".html"))) {
        return QStringLiteral("Unable to display topic '%1' in Help file '%2'.\nThe help folder "
                              "has no page for this topic.")
            .arg(topic, path);
    }
    // Passing both values to one arg call replaces the two markers in a single pass, so a % in the
    // topic or the folder name is not taken for a marker. The quoted % in the text has no digit
    // after it and stays as it is.
    return QStringLiteral("Unable to display topic '%1' in Help file '%2'.\nThis can be due to "
                          "unusual characters (such as '%') in the name of the folder where "
                          "Quarrow is installed.")
        .arg(topic, path);
}
} // namespace

// Help topics: the page of each topic, refused topics, the help window, the Help commands
// of the main window and the content installed beside the program.
class TestHelpTopics : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void pagePath_data();
    void pagePath();
    void notFromWorkingFolder();
    void firstPlacement_data();
    void firstPlacement();
    void opensPageAtAnchor();
    void failureShowsMessage();
    void helpButtonOpensTopic();
    void pageForEveryTopic();
    void pageForEveryTopicTheCodeNames();
    void introductionListsEveryTransform();
    void howDoITopicsHavePages();
    void mainWindowHelpCommands_data();
    void mainWindowHelpCommands();
    void helpWindowPlacedOverMainWindowOnce();
    void howDoIButtonInMainWindow();
    void closeKeysCloseTheHelpWindow_data();
    void closeKeysCloseTheHelpWindow();
    void helpFromModalDialogInFront_data();
    void helpFromModalDialogInFront();
};

// Runs after each test function and data row. It asks for the existing window, so a test that
// never opened the help does not create one here, and hides it rather than deleting it.
void TestHelpTopics::cleanup()
{
    if (HelpWindow *window = HelpWindow::existingInstance())
        window->hide();
}

void TestHelpTopics::pagePath_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<bool>("found");
    // The path the error message must name: the page's own path when the name is well formed but
    // has no page, the help folder when the name itself is refused. It stays empty for rows that
    // are found.
    QTest::addColumn<QString>("messagePath");
    QTest::newRow("page") << "Introduction" << true << "";
    QTest::newRow("page with anchor") << "Sort#top" << true << "";
    QTest::newRow("missing page") << "No_such_topic" << false << pageOf("No_such_topic");
    QTest::newRow("parent folder") << "../quarrow" << false << helpFolder();
    QTest::newRow("dots alone") << ".." << false << helpFolder();
    QTest::newRow("slash") << "sub/Introduction" << false << helpFolder();
    QTest::newRow("absolute") << "/etc/passwd" << false << helpFolder();
    QTest::newRow("backslash") << "..\\..\\quarrow" << false << helpFolder();
    QTest::newRow("empty") << "" << false << helpFolder();
    QTest::newRow("anchor only") << "#top" << false << helpFolder();
}

void TestHelpTopics::pagePath()
{
    QFETCH(QString, topic);
    QFETCH(bool, found);
    QFETCH(QString, messagePath);
    QString error;
    const QString path = helpPagePath(topic, &error);
    if (found) {
        // The anchor is no part of the file path: "Sort#top" is cut at the # and must give the
        // page of "Sort".
        QCOMPARE(path, pageOf(topic.section('#', 0, 0)));
        QVERIFY(error.isEmpty());
    } else {
        QVERIFY(path.isEmpty());
        QCOMPARE(error, unableText(topic, messagePath));
    }
}

void TestHelpTopics::notFromWorkingFolder()
{
    // A page in the working folder's help folder is never taken.
    QTemporaryDir working;
    QVERIFY(QDir(working.path()).mkpath("help"));
    // The page exists under the working folder, so a lookup relative to that folder would find it.
    QFile page(working.filePath("help/Only_here.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body>Not ours</body></html>");
    page.close();
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(working.path()));
    const QString path = helpPagePath(QStringLiteral("Only_here"));
    const QString folder = helpFilePath();
    // Restored before the checks, because a failing check returns from the function and would
    // leave the later tests in a temporary folder that is about to be removed.
    QDir::setCurrent(previous);
    QVERIFY(path.isEmpty());
    QCOMPARE(folder, helpFolder());
}

void TestHelpTopics::firstPlacement_data()
{
    QTest::addColumn<QRect>("mainWindow");
    QTest::addColumn<QRect>("expected");
    // The rows fit a margin of a tenth of the width, at most 200, and a size of at least 800 x
    // 600. Here the margin is 100 and the height 700 - 200 = 500 is raised to 600. In the last row
    // the margin is 90: the top is -50 + 90 = 40, while the left edge, -100 + 90 = -10, moves to
    // 0.
    QTest::newRow("1000 x 700 at the origin")
        << QRect(0, 0, 1000, 700) << QRect(100, 100, 800, 600);
    QTest::newRow("large: margin 200") << QRect(50, 40, 2400, 1400) << QRect(250, 240, 2000, 1000);
    QTest::newRow("partly off screen") << QRect(-100, -50, 900, 650) << QRect(0, 40, 800, 600);
}

void TestHelpTopics::firstPlacement()
{
    QFETCH(QRect, mainWindow);
    QFETCH(QRect, expected);
    QCOMPARE(helpWindowGeometry(mainWindow), expected);
}

void TestHelpTopics::opensPageAtAnchor()
{
    QVERIFY(showHelpTopic(QStringLiteral("Sort#top"), nullptr));
    HelpWindow *window = HelpWindow::existingInstance();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->currentPage(), pageOf("Sort"));
    QCOMPARE(window->currentAnchor(), QStringLiteral("top"));
    // Text from the page body shows that the page was really loaded, not just that its path was
    // noted.
    QVERIFY(window->browser()->toPlainText().contains(
        QStringLiteral("Sort rows by text, numeric and date values in selected columns.")));
    QVERIFY(window->windowTitle().endsWith(QStringLiteral("Sort")));
}

void TestHelpTopics::failureShowsMessage()
{
    // Puts a valid page on show first, so that the last check can tell whether the failed request
    // replaced it.
    QVERIFY(showHelpTopic(QStringLiteral("Introduction"), nullptr));
    MessageCatcher catcher;
    QVERIFY(!showHelpTopic(QStringLiteral("../../etc/passwd"), nullptr));
    QCOMPARE(catcher.text(), unableText("../../etc/passwd", helpFolder()));
    // The window still shows the page it had.
    QCOMPARE(HelpWindow::existingInstance()->currentPage(), pageOf("Introduction"));
}

void TestHelpTopics::helpButtonOpensTopic()
{
    HelpButton button(nullptr, QStringLiteral("Stack"));
    button.click();
    QCOMPARE(HelpWindow::instance()->currentPage(), pageOf("Stack"));
    QVERIFY(HelpWindow::instance()->isVisible());

    // A button of an item asks the item for its topic at click time.
    auto *node = new TransformNode(application()->transformPrototype("Join")->clone());
    HelpButton itemButton(nullptr, node);
    QCOMPARE(itemButton.topic(), QStringLiteral("Join"));
    itemButton.click();
    QCOMPARE(HelpWindow::instance()->currentPage(), pageOf("Join"));
    // The button outlives its item here. It has to notice that the item is gone and answer with an
    // empty topic instead of using the old pointer.
    delete node;
    QVERIFY(itemButton.topic().isEmpty());
}

void TestHelpTopics::pageForEveryTopic()
{
    QStringList topics{"Introduction", "Quick_start_guide", "Expert_tips", "Keyboard_shortcuts",
                       "Locale",       "Comments",          "File_formats"};
    // The item kinds answer their own topics.
    topics << InputNode(FormatDelimited, QStringLiteral("a,b")).helpTopic();
    topics
        << OutputNode(FormatDelimited, QStringLiteral("out.csv"), QString(), QString()).helpTopic();
    // Every registered transform: a transform item's topic is its transform's name.
    const QList<Transform *> prototypes = createTransformPrototypes();
    // An empty list would let the loop below pass without having checked a single transform.
    QVERIFY(!prototypes.isEmpty());
    for (Transform *prototype : prototypes) {
        TransformNode node(prototype);
        topics << node.helpTopic();
    }
    for (const QString &topic : qAsConst(topics)) {
        QString error;
        QVERIFY2(!helpPagePath(topic, &error).isEmpty(), qPrintable(error));
    }
}

// Every topic the window can ask for has a page: the topics named in the sources (dialogs'
// Help buttons, the action pane's buttons) and those the chart item answers per type.
void TestHelpTopics::pageForEveryTopicTheCodeNames()
{
    QStringList topics;
    // Walks the enumeration by number, so it relies on consecutive values with ChartNone first and
    // ChartDonut last. A type added after ChartDonut is covered only when this bound moves with
    // it.
    for (int type = ChartNone; type <= ChartDonut; ++type) {
        ChartSettings chart;
        chart.chartType = type;
        ChartNode node(1, QString(), chart, QString());
        topics << node.helpTopic();
    }
    // The folder comes from a path fixed at compile time, so the test needs the source tree on the
    // machine where it runs.
    const QDir sources(QStringLiteral(QUARROW_FIXTURES "/../../src"));
    QVERIFY(sources.exists());
    // showHelpTopic(QStringLiteral("Topic"), ...), a handler's topic and the action pane's
    // buttons (addButton(header, label, shortcut, QStringLiteral("Topic"), ...)).
    const QRegularExpression named(
        QString::fromLatin1("(?:showHelpTopic|s_helpTopicHandler)\\(\\s*(?:this,\\s*)?"
                            "QStringLiteral\\(\"([^\"]+)\"\\)"));
    // Finds the topic by the shortcut in front of it: QStringLiteral("Alt+S"),
    // QStringLiteral("Sort") yields Sort, also when a line break separates the two. A button whose
    // shortcut does not start with Alt+ is not matched.
    const QRegularExpression button(QString::fromLatin1(
        "QStringLiteral\\(\"Alt\\+[^\"]*\"\\),\\s*QStringLiteral\\(\"([A-Za-z_]+)\"\\)"));
    // Reads .cpp files in all subfolders. Topics named in headers, or built at run time, are not
    // picked up by this scan.
    QDirIterator it(sources.absolutePath(), {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        ++files;
        for (const QRegularExpression *pattern : {&named, &button}) {
            for (auto match = pattern->globalMatch(text); match.hasNext();)
                topics << match.next().captured(1);
        }
    }
    // Guards against a scan of the wrong folder, which would find few topics and so little to
    // complain about.
    QVERIFY(files > 100);
    topics.removeDuplicates();
    // The scan found the dialogs' topics (a pattern that stops matching fails here).
    for (const char *known : {"Batch_processing", "Preferences_window", "Input_data", "Chart_data"})
        QVERIFY2(topics.contains(QLatin1String(known)), known);
    // Collected first and checked once at the end, so that a single run names all the topics
    // without a page.
    QStringList missing;
    for (const QString &topic : qAsConst(topics)) {
        if (helpPagePath(topic).isEmpty())
            missing << topic;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

// The contents page links every transform's page, and only pages that exist.
void TestHelpTopics::introductionListsEveryTransform()
{
    QFile page(helpPagePath(QStringLiteral("Introduction")));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    const QList<Transform *> prototypes = createTransformPrototypes();
    for (Transform *prototype : prototypes) {
        // The closing quote is part of the search, so a transform needs a link to its page as a
        // whole; a link to an anchor within the page does not count.
        const QString link = QStringLiteral("href=\"%1.html\"").arg(prototype->name());
        QVERIFY2(html.contains(link), qPrintable(prototype->name()));
    }
    // The caller owns the prototypes. They are deleted only now, as the loop above reads their
    // names.
    qDeleteAll(prototypes);
    // Captures the page name up to .html: href="Sort.html#top" gives Sort, while a link within the
    // page such as href="#top" does not match. A link with a folder in it fails too, since
    // helpPagePath refuses a slash.
    const QRegularExpression href(QStringLiteral("href=\"([^\"#]+)\\.html"));
    for (auto it = href.globalMatch(html); it.hasNext();) {
        const QString topic = it.next().captured(1);
        QVERIFY2(!helpPagePath(topic).isEmpty(), qPrintable(topic));
    }
}

void TestHelpTopics::howDoITopicsHavePages()
{
    HowDoIButton button;
    // Without entries the loop over the questions would have nothing to check.
    QVERIFY(button.hasEntries());
    const QStringList questions = button.questions();
    for (const QString &question : questions) {
        const QString topic = button.answer(question);
        QVERIFY2(!topic.isEmpty(), qPrintable(question));
        QVERIFY2(!helpPagePath(topic).isEmpty(), qPrintable(topic));
    }
    // Choosing a question opens its topic.
    const std::unique_ptr<QMenu> menu(button.createMenu());
    // value(0) gives a null pointer for an empty menu, which the next check reports, where
    // indexing would be out of range.
    QAction *first = menu->actions().value(0);
    QVERIFY(first);
    first->trigger();
    QCOMPARE(HelpWindow::instance()->currentPage(), pageOf(first->data().toString()));
}

void TestHelpTopics::mainWindowHelpCommands_data()
{
    // Either "F1", which is sent as a key press, or the object name of an action in the main
    // window. Renaming such an action breaks its row, as it is looked up by that name.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("topic");
    QTest::newRow("F1") << "F1"
                        << "Introduction";
    QTest::newRow("Quick start") << "m_helpQuickStartAction"
                                 << "Quick_start_guide";
    QTest::newRow("Expert tips") << "m_helpExpertTipsAction"
                                 << "Expert_tips";
    QTest::newRow("Keyboard shortcuts") << "m_helpKeyboardShortcutsAction"
                                        << "Keyboard_shortcuts";
}

void TestHelpTopics::mainWindowHelpCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, topic);
    // Not a first start: the Getting Started dialog would take the key.
    settings()->setCachedValue(QStringLiteral("show_getting_started"), false);
    MainWindow window(QStringList{"quarrow"});
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (command == QLatin1String("F1")) {
        QTest::keyClick(&window, Qt::Key_F1);
    } else {
        auto *action = window.findChild<QAction *>(command);
        QVERIFY(action);
        action->trigger();
    }
    HelpWindow *help = HelpWindow::existingInstance();
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->currentPage(), pageOf(topic));
}

void TestHelpTopics::helpWindowPlacedOverMainWindowOnce()
{
    // A window left over from an earlier test has already been placed. Deleting it, together with
    // setting the flag below, brings back the state before the first help request; deleting a null
    // pointer does nothing.
    delete HelpWindow::existingInstance();
    settings()->setCachedValue(QStringLiteral("first_help_show"), true);
    MainWindow window(QStringList{"quarrow"});
    window.setGeometry(QRect(0, 0, 1000, 700));
    QVERIFY(showHelpTopic(QStringLiteral("Introduction"), &window));
    HelpWindow *help = HelpWindow::existingInstance();
    QCOMPARE(help->geometry().size(), QSize(800, 600));
    // The fallback passed is true, so this holds only if false was really stored when the help was
    // first shown.
    QVERIFY(!settings()->cachedValue(QStringLiteral("first_help_show"), true).toBool());

    // Later topics leave the window where the user put it.
    help->setGeometry(QRect(20, 30, 900, 650));
    QVERIFY(showHelpTopic(QStringLiteral("Sort"), &window));
    QCOMPARE(help->geometry().size(), QSize(900, 650));
}

void TestHelpTopics::howDoIButtonInMainWindow()
{
    {
        MainWindow window(QStringList{"quarrow"});
        auto *button = window.findChild<HowDoIButton *>();
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("How Do I?"));
        QCOMPARE(button->toolTip(), QStringLiteral("Click to show answers to common questions."));
    }

    // Without a usable line the button is left out.
    const QString path = QDir(s_appFolder).absoluteFilePath("howdoi.txt");
    // The file beside the program is a link to the installed one. The target is remembered and the
    // link removed before writing, because writing through the link would overwrite the installed
    // file.
    const QString link = QFile::symLinkTarget(path);
    QVERIFY(QFile::remove(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first line lacks the three parts of an entry; the second has them but is marked for mac,
    // so the check expects to run on another platform.
    file.write("not^a usable line\nmac^Other platform?^Sort\n");
    file.close();
    {
        MainWindow window(QStringList{"quarrow"});
        QVERIFY(!window.findChild<HowDoIButton *>());
    }
    QVERIFY(QFile::remove(path));
    // Puts the link back for the tests that follow, which read the same program folder.
    QVERIFY(QFile::link(link, path));
}

void TestHelpTopics::helpFromModalDialogInFront_data()
{
    QTest::addColumn<QString>("dialogKind");
    QTest::addColumn<bool>("byKey"); // F1, else the Help button
    QTest::addColumn<QString>("page");
    // Two dialogs times two ways of asking give four rows, with names such as "Preferences, F1".
    for (const bool byKey : {false, true}) {
        const QByteArray road = byKey ? ", F1" : ", button";
        QTest::newRow("Preferences" + road) << "preferences" << byKey << "Preferences_window";
        QTest::newRow("Command line" + road) << "command line" << byKey << "Command_line_arguments";
    }
}

// Help asked for in a modal dialog opens over that dialog, unblocked and active, and stays in
// front once the dialog closes.
void TestHelpTopics::helpFromModalDialogInFront()
{
    QFETCH(QString, dialogKind);
    QFETCH(bool, byKey);
    QFETCH(QString, page);
    // Makes sure that a help window seen later was opened from this dialog.
    if (HelpWindow *old = HelpWindow::existingInstance())
        old->close();
    installDialogHelpKey();
    QWidget main;
    main.resize(400, 300);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QDialog *dialog = nullptr;
    if (dialogKind == QLatin1String("preferences"))
        dialog = new PreferencesDialog(&main);
    else
        dialog = new CommandLineDialog(&main, {});
    // The dialog is deleted once exec ends, so the pointer must not be used after that. What has
    // to be known about it is stored in the two flags while it is still open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    bool helpActive = false;
    bool helpUnderDialog = false;
    // exec blocks, so the steps are queued beforehand and run inside the dialog's event loop. They
    // end by rejecting the dialog, which lets exec return.
    QTimer::singleShot(0, [&] {
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        if (byKey) {
            // A real key press goes to the widget with the focus, so F1 has to work from there;
            // the dialog itself is used when nothing has the focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                            Qt::Key_F1);
        } else {
            auto *box = dialog->findChild<QDialogButtonBox *>();
            QVERIFY(box && box->button(QDialogButtonBox::Help));
            box->button(QDialogButtonBox::Help)->click();
        }
        HelpWindow *help = HelpWindow::existingInstance();
        QVERIFY(help && help->isVisible());
        QTRY_VERIFY(help->isActiveWindow());
        helpActive = true;
        // The transient parent is the window the system keeps the help above. While the dialog is
        // open it has to be the dialog, not the main window.
        helpUnderDialog = help->windowHandle()->transientParent() == dialog->windowHandle();
        dialog->reject();
    });
    dialog->exec();
    QVERIFY(helpActive);
    QVERIFY(helpUnderDialog);
    HelpWindow *help = HelpWindow::existingInstance();
    QCOMPARE(help->currentPage(), pageOf(page));
    // Closed, the dialog leaves the help in front of the main window.
    QTRY_VERIFY(help->isActiveWindow());
    // The dialog's window is gone, so the help must no longer be tied to it.
    QVERIFY(!help->windowHandle()->transientParent());
    help->close();
}

int main(int argc, char **argv)
{
    // Declared before the application and so removed after it, which keeps the folder in place for
    // the application's whole life.
    QTemporaryDir appFolder;
    s_appFolder = appFolder.path();
    QFile ini(appFolder.filePath("quarrow.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    const QDir program(QStringLiteral(QUARROW_PROGRAM_DIR));
    if (!QFile::link(program.absoluteFilePath("help"), appFolder.filePath("help")) ||
        !QFile::link(program.absoluteFilePath("howdoi.txt"), appFolder.filePath("howdoi.txt")))
        return 1;
    // Set before the Application is built, because Qt picks the platform plugin in that
    // constructor. It replaces a value from the environment, so the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, s_appFolder);
    // Needed before the tests start: helpButtonOpensTopic asks the application for the prototype
    // of "Join".
    app.setTransformCatalog(makeTransformRegistry());
    TestHelpTopics test;
    return QTest::qExec(&test, argc, argv);
}

void TestHelpTopics::closeKeysCloseTheHelpWindow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
}

void TestHelpTopics::closeKeysCloseTheHelpWindow()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QVERIFY(showHelpTopic(QStringLiteral("Introduction"), nullptr));
    HelpWindow *help = HelpWindow::existingInstance();
    QVERIFY(help && help->isVisible());
    help->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(help));
    // The key goes to the widget that has the focus, as a real one would, so closing has to work
    // from inside the window and not just when the window itself gets the key.
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : help;
    QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The pointer is still used after the key, so closing has to hide the window without
    // destroying it at once.
    QVERIFY(!help->isVisible());
}

#include "tst_helptopics.moc"
