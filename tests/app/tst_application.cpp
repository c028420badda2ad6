/*
 * Tests the application object: its folders, settings store, transform registry, temporary files,
 * memory figures and the way it ends on exceptions. The program plays two parts. Started normally,
 * main makes temporary folders, one command-line Application shared by the tests, and runs them.
 * Cases that end the process or need a fresh start go through runChild, which starts this same
 * program with "--child" and a mode; main then hands over to childMain, which builds an
 * Application of its own and answers by exit code, standard output and standard error. The folders
 * reach the child through environment variables, so they must be set before the first child
 * starts.
 */
#include "app/application.h"
#include "transforms/registry.h"

#include "app/globals.h"
#include "app/memoryusage.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/sanitizerbuild.h"
#include "mainwindow/insufficientmemorydialog.h"
#include "support/testtransform.h"
#include "transform/transform.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <new>
#include <stdexcept>

namespace
{

// A transform with nothing but its names, for the registry's order and look-up.
Transform *namedTransform(const QString &displayName, const QString &name)
{
    // The descriptor takes the name before the display name, the reverse of this function's
    // parameters. The caller owns the result.
    return new TestTransform(TransformDescriptor(0, name, displayName, CategoryOther));
}

// The folder that stands for the program folder, and the platform store's folder.
QString s_appFolder;
QString s_platformFolder;

// Runs this test program as a child in `mode`; returns its exit code and output (and what it
// wrote to standard error).
int runChild(const QStringList &arguments, QString *output = nullptr, QString *errors = nullptr)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // "--child" becomes the child's argv[1], so the first of `arguments` is its argv[2] (the mode)
    // and the second its argv[3].
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--child")} + arguments);
    // A child that does not start or does not finish within 60 seconds gives -100, and one that
    // crashed gives -200 below; neither can be taken for the exit codes 0 to 3 the tests expect.
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return -100;
    }
    // Trimmed because the child ends its answer with a line break; the tests compare the bare
    // text.
    if (output)
        *output = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    if (errors)
        *errors = QString::fromLocal8Bit(child.readAllStandardError());
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -200;
}

} // namespace

// QtTest runs the private slots in the order of their declaration, and a slot called NAME_data
// fills the table of rows for NAME. The tests share one Application, so what one of them sets is
// still there for the next.
class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void accessorsWithoutWindow();
    void dataFolderLayouts_data();
    void dataFolderLayouts();
    void registryOrderAndLookup();
    void codecNames();
    void rememberedFolders_data();
    void rememberedFolders();
    void temporaryFiles();
    void exceptionsEndWithExitCodes_data();
    void exceptionsEndWithExitCodes();
    void outOfMemoryIsReported_data();
    void outOfMemoryIsReported();
    void storeChoiceAtStart();
    void moveSettings();
    void moveSettingsFailures();
    void memoryFigure();
    void parseStatus_data();
    void parseStatus();
    void insufficientMemoryDialog();
    void darkPalette();
};

void TestApplication::accessorsWithoutWindow()
{
    QVERIFY(application());
    QCOMPARE(settings(), application()->settings());
    // True because main puts "-cli" among the arguments.
    QVERIFY(application()->isCommandLineRun());
    QCOMPARE(application()->appFolder(), s_appFolder + QLatin1Char('/'));
    QCOMPARE(application()->iniFilePath(), s_appFolder + QStringLiteral("/quarrow.ini"));
    // QFont::pointSize() is -1 for a font whose size was given in pixels, so a size of 0 or less
    // passes as well.
    QVERIFY(application()->defaultFont().pointSize() >= 10 ||
            application()->defaultFont().pointSize() <= 0);

    // Without a window the hooks answer as if none existed.
    QVERIFY(!isAutoRunOn());
    QCOMPARE(currentDocumentPath(), QString());
}

void TestApplication::dataFolderLayouts_data()
{
    // Folders made below a temporary folder; the program lies in `program`.
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");
    QTest::newRow("build tree") << QStringList{"build/help"} << "build"
                                << "build";
    // From "prefix/bin" the data is found beside the program's folder, in "../share/quarrow",
    // because a "help" folder lies there; in the build tree row "help" lies right in the program's
    // folder.
    QTest::newRow("installed") << QStringList{"prefix/bin", "prefix/share/quarrow/help"}
                               << "prefix/bin"
                               << "prefix/share/quarrow";
    // Without its files the program keeps its own folder, where the help reports the
    // missing page clearly.
    QTest::newRow("installed without files") << QStringList{"prefix/bin"} << "prefix/bin"
                                             << "prefix/bin";
}

void TestApplication::dataFolderLayouts()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, program);
    QFETCH(QString, expected);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QDir root(temporary.path());
    for (const QString &folder : folders)
        QVERIFY(root.mkpath(folder));
    const QString found = Application::dataFolderFor(root.absoluteFilePath(program));
    // cleanPath drops a trailing slash, so this compares the folders only; the slash that callers
    // can append a file name to is checked on its own below.
    QCOMPARE(QDir::cleanPath(found), QDir::cleanPath(root.absoluteFilePath(expected)));
    QVERIFY(found.endsWith(QLatin1Char('/')));
}

void TestApplication::registryOrderAndLookup()
{
    // Given out of order, and with names that differ from the display names in places ("Date" for
    // "DateTime Format"), as the sort must go by what the user sees.
    QList<Transform *> transforms = {
        namedTransform("Stats", "Stats"),          namedTransform("Split Rows", "SplitRows"),
        namedTransform("Spread", "Spread"),        namedTransform("Stamp", "Stamp"),
        namedTransform("Split Col", "Split"),      namedTransform("UUID", "UUID"),
        namedTransform("Units", "Units"),          namedTransform("Split Name", "SplitName"),
        namedTransform("DateTime Format", "Date"), namedTransform("Dedupe", "Dedupe")};
    sortByDisplayName(transforms);
    QStringList order;
    for (const Transform *t : transforms)
        order << t->displayName();
    // The extra parentheses keep the macro from taking the commas of the list for separators of
    // its own arguments.
    QCOMPARE(order, (QStringList{"DateTime Format", "Dedupe", "Split Col", "Split Name",
                                 "Split Rows", "Spread", "Stamp", "Stats", "Units", "UUID"}));
    qDeleteAll(transforms);

    // The registry itself: sorted the same way, each prototype found by its exact name.
    const QList<Transform *> prototypes = application()->transformPrototypes();
    // The strict comparison also rules out two display names that differ in case only. Starting at
    // 1 makes an empty or one-element list pass without a comparison.
    for (int i = 1; i < prototypes.size(); ++i)
        QVERIFY2(prototypes.at(i - 1)->displayName().toLower() <
                     prototypes.at(i)->displayName().toLower(),
                 qPrintable(prototypes.at(i)->displayName()));
    for (const Transform *t : prototypes) {
        QCOMPARE(application()->transformPrototype(t->name()), t);
        // The look-up is case-sensitive: a lower-cased name must find nothing. Names that are
        // lower-case already are left out, since they would rightly be found.
        const QString lower = t->name().toLower();
        if (lower != t->name())
            QCOMPARE(application()->transformPrototype(lower), nullptr);
    }
    // A display name is no key, only the name is.
    QCOMPARE(application()->transformPrototype(QStringLiteral("Split Col")), nullptr);
}

void TestApplication::codecNames()
{
    const QStringList names = application()->codecNames();
    QVERIFY(names.contains(QStringLiteral("UTF-8")));
    QVERIFY(names.contains(QStringLiteral("ISO-8859-1")));
    // "latin1" is an alias of ISO-8859-1.
    QVERIFY(!names.contains(QStringLiteral("latin1")));
    // Sorting a copy and comparing shows that the list came sorted; QString's operator< goes by
    // character code, so upper case stands before lower case.
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(names, sorted);
    // A set drops duplicates, so equal sizes mean that each name occurs once.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
}

void TestApplication::rememberedFolders_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("docDir");
    QTest::addColumn<QString>("dataDir");
    const QString documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/";
    QTest::newRow("file in existing folder")
        << s_appFolder + "/doc.transform" << s_appFolder + "/" << s_appFolder + "/";
    // Here the two kinds of folder differ: the document folder is always taken as the parent of
    // the path given, while the data folder keeps a path that is itself an existing folder.
    QTest::newRow("folder itself")
        << s_appFolder << QFileInfo(s_appFolder).absolutePath() + "/" << s_appFolder + "/";
    // When the folder is not there, the user's documents folder takes its place, for all three
    // settings.
    QTest::newRow("missing folder")
        << s_appFolder + "/nowhere/doc.transform" << documents << documents;
}

void TestApplication::rememberedFolders()
{
    QFETCH(QString, path);
    QFETCH(QString, docDir);
    QFETCH(QString, dataDir);
    // One path goes into all three setters. The output data folder follows the rule of the
    // document folder, so both are compared with `docDir`.
    application()->setLastDocDir(path);
    application()->setLastOutputDataDir(path);
    application()->setLastDataDir(path);
    QCOMPARE(application()->lastDocDir(), docDir);
    QCOMPARE(application()->lastOutputDataDir(), docDir);
    QCOMPARE(application()->lastDataDir(), dataDir);
}

void TestApplication::temporaryFiles()
{
    const QString first = application()->temporaryFilePath(QStringLiteral("csv"));
    const QString second = application()->temporaryFilePath(QStringLiteral("csv"));
    QVERIFY(!first.isEmpty());
    // The same extension twice must give two files; the first exists already when its path is
    // returned, as the next check shows.
    QVERIFY(first != second);
    QVERIFY(QFileInfo(first).isFile());
    QVERIFY(first.endsWith(QStringLiteral(".csv")));
    QCOMPARE(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath());
    // The folder must give neither reading nor writing to the group or to others; the execute bits
    // are not looked at.
    const QFile::Permissions folder = QFileInfo(QFileInfo(first).absolutePath()).permissions();
    QVERIFY(
        !(folder & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
    // A separator in the extension cannot move the file out of its folder.
    const QString odd = application()->temporaryFilePath(QStringLiteral("../../x"));
    QCOMPARE(QFileInfo(odd).absolutePath(), QFileInfo(first).absolutePath());

    // The files go when the application ends.
    QString childPath;
    // The child prints the path and returns normally, so its Application is destroyed before the
    // parent looks. Both the file and the folder that held it must be gone.
    QCOMPARE(runChild({QStringLiteral("tempfile")}, &childPath), 0);
    QVERIFY(!childPath.isEmpty());
    QVERIFY(!QFileInfo::exists(childPath));
    QVERIFY(!QFileInfo::exists(QFileInfo(childPath).absolutePath()));
}

void TestApplication::exceptionsEndWithExitCodes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("exitCode");
    // Each row names what childMain does in its "throw" mode. The exit code tells the causes
    // apart: 1 for memory, 2 for a std::exception, 3 for anything else thrown.
    QTest::newRow("none") << "quit" << 0;
    QTest::newRow("memory limit") << "max" << 1;
    QTest::newRow("std::exception") << "std" << 2;
    QTest::newRow("other") << "int" << 3;
    // Two exceptions are queued; the second must not change the code that the first one settled.
    QTest::newRow("twice") << "twice" << 2;
}

void TestApplication::exceptionsEndWithExitCodes()
{
    QFETCH(QString, mode);
    QFETCH(int, exitCode);
    QCOMPARE(runChild({QStringLiteral("throw"), mode}), exitCode);
}

void TestApplication::outOfMemoryIsReported_data()
{
    // `mode` and `what` are the child's arguments, `shown` is its whole standard output and
    // `written` the message expected on standard error, empty where it must not appear.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("written");
    const QString message = QStringLiteral("Quarrow ran out of memory!");
    QTest::newRow("bad_alloc, command line") << "throw"
                                             << "alloc"
                                             << "" << message;
    // AddressSanitizer's operator new never throws: a failed one ends the program with the
    // sanitizer's report (whatever allocator_may_return_null says).
    if (!addressSanitizerBuild) {
        QTest::newRow("failed new, command line") << "throw"
                                                  << "new"
                                                  << "" << message;
    }
    // The text before the bar is the dialog's window title and the text after it the label, as the
    // child's "window" mode prints them.
    QTest::newRow("bad_alloc, window") << "window"
                                       << "alloc"
                                       << "Out of memory|" + message << "";
}

// Running out of memory ends the program with exit code 1 after telling the user: on standard
// error in a command-line run, in the dialog built at start-up otherwise.
void TestApplication::outOfMemoryIsReported()
{
    QFETCH(QString, mode);
    QFETCH(QString, what);
    QFETCH(QString, shown);
    QFETCH(QString, written);
    QString output;
    QString errors;
    QCOMPARE(runChild({mode, what}, &output, &errors), 1);
    QCOMPARE(output, shown);
    // This shorter text is expected on standard error in both kinds of run; the full message
    // checked next belongs to the command-line run alone.
    QVERIFY2(errors.contains(QStringLiteral("Out of memory")), qPrintable(errors));
    QCOMPARE(errors.contains(QStringLiteral("ran out of memory!")), !written.isEmpty());
    if (!written.isEmpty())
        QVERIFY(errors.contains(written));
}

void TestApplication::storeChoiceAtStart()
{
    QTemporaryDir folder;
    QString kind;
    QCOMPARE(runChild({QStringLiteral("store"), folder.path()}, &kind), 0);
    // Without "quarrow.ini" in its folder the child uses the platform store and prints just the
    // kind.
    QCOMPARE(kind, QStringLiteral("0"));
    QFile ini(folder.filePath(QStringLiteral("quarrow.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nsessions=4\n");
    ini.close();
    QCOMPARE(runChild({QStringLiteral("store"), folder.path()}, &kind), 0);
    // With the file in place the kind is 1 (IniFile), and the 4 is the `sessions` value written
    // above, which shows that the file was read and not merely noticed.
    QCOMPARE(kind, QStringLiteral("1 4"));
}

void TestApplication::moveSettings()
{
    Application *app = application();
    // Needs the platform store at the start and leaves it in use at the end. The casts give
    // QCOMPARE the same type on both sides.
    QCOMPARE(settings()->storeKind(), int(Settings::PlatformStore));
    settings()->setProcessingDelay(6.5);
    settings()->setUiTheme(2);

    QVERIFY(app->moveSettingsToIniFile());
    QCOMPARE(settings()->storeKind(), int(Settings::IniFile));
    QVERIFY(QFileInfo::exists(app->iniFilePath()));
    QCOMPARE(settings()->processingDelay(), 6.5);
    QCOMPARE(settings()->uiTheme(), 2);
    // Changed while the ini file is in use, so that the move back can be told apart: a 2
    // afterwards would be the old platform value, a 1 is the one carried over from the file.
    settings()->setUiTheme(1);

    QVERIFY(app->moveSettingsToPlatformStore());
    QCOMPARE(settings()->storeKind(), int(Settings::PlatformStore));
    // Moving back has to remove the file, since its presence at the next start would choose the
    // ini store again, as storeChoiceAtStart shows.
    QVERIFY(!QFileInfo::exists(app->iniFilePath()));
    QCOMPARE(settings()->uiTheme(), 1);
    QCOMPARE(settings()->processingDelay(), 6.5);
}

void TestApplication::moveSettingsFailures()
{
    // A program folder that is a file cannot hold "quarrow.ini"; a folder named
    // "quarrow.ini" cannot be deleted. Both hold even for the super-user.
    QTemporaryDir folder;
    QFile blocker(folder.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString result;
    QCOMPARE(runChild({QStringLiteral("toini"), blocker.fileName()}, &result), 0);
    // "false" is the result of the move and 0 the store kind afterwards: a failed move leaves the
    // settings in the platform store.
    QCOMPARE(result, QStringLiteral("false 0"));

    // The folder holds another one, "x", so it is not empty and a plain removal of a folder fails
    // on it too. The 1 expected below says that the ini store is still the one in use.
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("quarrow.ini/x")));
    QCOMPARE(runChild({QStringLiteral("toplatform"), folder.path()}, &result), 0);
    QCOMPARE(result, QStringLiteral("false 1"));
}

void TestApplication::memoryFigure()
{
    QFile status(QStringLiteral("/proc/self/status"));
    QVERIFY(status.open(QIODevice::ReadOnly));
    bool ok = false;
    // 1073741824 is 2^30, the bytes in one of the GB that processMemoryUsageGB counts.
    const double proc = parseProcessStatusMemory(status.readAll(), &ok) / 1073741824.0;
    QVERIFY(ok);
    const double measured = processMemoryUsageGB();
    QVERIFY(measured > 0.0);
    // The two readings are taken one after the other and memory use moves in between, hence a
    // tolerance of 0.05 GB, about 51 MB.
    QVERIFY(qAbs(measured - proc) < 0.05);
}

void TestApplication::parseStatus_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("bytes");
    // The two figures are added: 2048 kB + 1024 kB = 3072 kB, which is 3 * 1024 * 1024 bytes. The
    // differing blanks before the numbers must not matter.
    QTest::newRow("both") << QByteArray("Name:\tx\nRssAnon:\t  2048 kB\nVmSwap:\t 1024 kB\n")
                          << true << qint64(3 * 1024 * 1024);
    // A missing VmSwap line counts as 0, whereas a missing RssAnon line in the next row is a
    // failure with 0 bytes.
    QTest::newRow("no swap line") << QByteArray("RssAnon:\t100 kB\n") << true << qint64(100 * 1024);
    QTest::newRow("no RssAnon") << QByteArray("VmSwap:\t100 kB\n") << false << qint64(0);
    QTest::newRow("empty") << QByteArray() << false << qint64(0);
    QTest::newRow("bad number") << QByteArray("RssAnon:\tlots kB\n") << false << qint64(0);
    QTest::newRow("bad unit") << QByteArray("RssAnon:\t100 MB\n") << false << qint64(0);
}

void TestApplication::parseStatus()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(qint64, bytes);
    // Starts as the opposite of the expected flag, so a parser that never sets it fails the test.
    bool parsed = !ok;
    QCOMPARE(parseProcessStatusMemory(text, &parsed), bytes);
    QCOMPARE(parsed, ok);
}

void TestApplication::insufficientMemoryDialog()
{
    // The usage comes first, then the limit. The label shows one decimal, so 4.26 reads as 4.3.
    InsufficientMemoryDialog dialog(nullptr, 4.26, 4.0);
    const QString label = dialog.findChild<QLabel *>(QStringLiteral("m_label"))->text();
    QVERIFY(label.contains(
        QStringLiteral("Maximum memory usage=4.0 GB. Current memory usage=4.3 GB.")));
    auto *spin = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("m_gbMemorySpinBox"));
    QCOMPARE(spin->value(), 4.5);
    // A spin box clamps to its range: 3.0 lies below the minimum and ends at 4.5, so a limit under
    // the present usage cannot be entered.
    spin->setValue(3.0);
    QCOMPARE(spin->value(), 4.5);
    auto *exitButton = dialog.findChild<QRadioButton *>(QStringLiteral("m_exitNowRadioButton"));
    // With no parent window there is nothing that could have unsaved changes.
    QCOMPARE(exitButton->text(), QStringLiteral("Exit now (no changes to save)"));

    // Closing decides nothing: the checked radio button does.
    dialog.show();
    dialog.close();
    QVERIFY(!dialog.exitChosen());
    QCOMPARE(dialog.newMemoryLimit(), 4.5);
    exitButton->setChecked(true);
    QVERIFY(dialog.exitChosen());

    // The exit choice tells whether the window it is asked over has unsaved changes.
    QWidget window;
    // Qt needs the "[*]" placeholder in the title to show the modified state and warns when it is
    // missing.
    window.setWindowTitle(QStringLiteral("doc[*]"));
    window.setWindowModified(true);
    InsufficientMemoryDialog unsaved(&window, 4.26, 4.0);
    QCOMPARE(unsaved.findChild<QRadioButton *>(QStringLiteral("m_exitNowRadioButton"))->text(),
             QStringLiteral("Exit now (changes not saved)"));
}

void TestApplication::darkPalette()
{
    // Both roles are set in each palette, so neither verdict depends on the default colours of the
    // platform's style.
    QPalette light;
    light.setColor(QPalette::Window, QColor(239, 239, 239));
    light.setColor(QPalette::WindowText, Qt::black);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, Qt::white);
    QVERIFY(!isDarkPalette(light));
    QVERIFY(isDarkPalette(dark));
}

// Child modes, run through runChild: each creates its own Application.
static int childMain(int argc, char **argv)
{
    const QString mode = QString::fromLocal8Bit(argv[2]);
    // The "tempfile" mode passes no folder and works in the one the parent handed down through the
    // environment.
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : s_appFolder;
    // Arrays and variables rather than literals: argv entries are writable char pointers, and a Qt
    // application keeps referring to argc and argv as long as it lives.
    char cliArgument[] = "-cli";
    char *childArgv[] = {argv[0], cliArgument, nullptr};
    int childArgc = 2;
    QTextStream out(stdout);
    if (mode == QLatin1String("throw")) {
        Application app(childArgc, childArgv, folder);
        // The timer fires once exec() runs, so the exception is thrown from within event handling
        // and not straight out of childMain.
        QTimer::singleShot(0, &app, [argv, &app]() {
            const QByteArray what(argv[3]);
            if (what == "quit")
                QCoreApplication::exit(0);
            else if (what == "max")
                app.endAtMemoryLimit();
            else if (what == "alloc")
                throw std::bad_alloc();
            else if (what == "new") {
                // A failing operator new calls the installed handler. 2^62 bytes is more than can
                // be had, and `volatile` hides the size from the compiler, which might otherwise
                // drop the unused allocation.
                std::set_new_handler(outOfMemoryHandler);
                volatile std::size_t huge = std::size_t(1) << 62;
                void *lost = ::operator new(huge);
                ::operator delete(lost);
            } else if (what == "std" || what == "twice")
                throw std::runtime_error("test");
            else
                throw 42;
        });
        if (QByteArray(argv[3]) == "twice")
            QTimer::singleShot(0, &app, []() { throw std::runtime_error("again"); });
        return app.exec();
    }
    if (mode == QLatin1String("window")) {
        // No "-cli": the program has a window, and the out-of-memory dialog is kept ready.
        int windowArgc = 1;
        // With a count of 1 the "-cli" entry of childArgv is not seen.
        Application app(windowArgc, childArgv, folder);
        QTimer::singleShot(0, &app, []() { throw std::bad_alloc(); });
        // The dialog runs an event loop of its own, in which this second timer fires 50 ms later
        // and finds it as the active modal widget. Should there be none, nothing is printed and
        // the parent's comparison fails.
        QTimer::singleShot(50, &app, []() {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            const auto *label = dialog->findChild<QLabel *>(QStringLiteral("m_label"));
            std::printf("%s|%s\n", qPrintable(dialog->windowTitle()),
                        qPrintable(label ? label->text() : QString()));
            // Closes the dialog, which would otherwise wait for a user until runChild's time is
            // up.
            dialog->accept();
        });
        return app.exec();
    }
    if (mode == QLatin1String("tempfile")) {
        Application app(childArgc, childArgv, folder);
        out << app.temporaryFilePath(QStringLiteral("txt")) << Qt::endl;
        // Leaving the block destroys `app`, which is what removes the file.
        return 0;
    }
    Application app(childArgc, childArgv, folder);
    if (mode == QLatin1String("store")) {
        out << app.settings()->storeKind();
        if (app.settings()->storeKind() == Settings::IniFile)
            out << ' ' << app.settings()->sessions();
    } else if (mode == QLatin1String("toini")) {
        // The move comes first and the kind is read after it, so the answer shows which store is
        // in use once the move has succeeded or failed.
        out << (app.moveSettingsToIniFile() ? "true " : "false ") << app.settings()->storeKind();
    } else if (mode == QLatin1String("toplatform")) {
        out << (app.moveSettingsToPlatformStore() ? "true " : "false ")
            << app.settings()->storeKind();
    }
    out << Qt::endl;
    return 0;
}

int main(int argc, char **argv)
{
    // Set before an Application exists, as Qt reads it when the platform plugin is loaded; the
    // tests then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A child works in the folders its parent made and hands down: several child modes end
    // without running destructors, so a folder of their own would be left behind.
    const char *const appFolderVariable = "QUARROW_TEST_APP_FOLDER";
    const char *const storeVariable = "QUARROW_TEST_PLATFORM_STORE";
    // childMain reads argv[2], hence the check for more than two arguments.
    if (argc > 2 && qstrcmp(argv[1], "--child") == 0) {
        s_appFolder = qEnvironmentVariable(appFolderVariable);
        s_platformFolder = qEnvironmentVariable(storeVariable);
        // setPath affects only QSettings objects made afterwards, so it comes before the child
        // creates its Application.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, s_platformFolder);
        return childMain(argc, argv);
    }

    // Declared before `app` and so destroyed after it: the folders outlast the application that
    // works in them, and are then deleted.
    QTemporaryDir platformFolder;
    QTemporaryDir appFolder;
    s_platformFolder = platformFolder.path();
    s_appFolder = appFolder.path();
    qputenv(appFolderVariable, s_appFolder.toLocal8Bit());
    // Both parent and child keep away from the real user's store.
    const QString platformStore = qEnvironmentVariableIsSet(storeVariable)
                                      ? qEnvironmentVariable(storeVariable)
                                      : s_platformFolder;
    // A store folder already given in the environment wins over the temporary one. It is written
    // back so that children, which inherit the environment, use the same store as the parent.
    qputenv(storeVariable, platformStore.toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, platformStore);

    char cliArgument[] = "-cli";
    QVector<char *> arguments(argv, argv + argc);
    // Only the Application sees "-cli". qExec below gets the original arguments, because QtTest
    // would refuse an option it doesn't know.
    arguments.insert(1, cliArgument);
    int appArgc = arguments.size();
    // Appended after the count is taken: argv ends with a null pointer that argc leaves out.
    // data() is called once the vector has stopped growing, since an append may move its contents.
    arguments.append(nullptr);
    Application app(appArgc, arguments.data(), s_appFolder);
    // registryOrderAndLookup reads its prototypes from this catalog, so it must be set before the
    // tests run.
    app.setTransformCatalog(makeTransformRegistry());
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
