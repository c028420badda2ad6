/*
 * Command lines are checked here at two levels. Some tests call parseCommandLine and expandLogPath
 * directly in this process and compare what they return, while the others start the program
 * through runQuarrow and look at its exit code and error output. Both kinds share one temporary
 * folder: initTestCase fills it before the first test, withPaths puts its real paths in place of
 * the placeholders in a row, and runOptions sends the child's settings there. A row can therefore
 * be written as fixed text although the folder's name differs from run to run.
 */
#include "document/commandline.h"
#include "support/quarrowprocess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The argument parser as a table of command lines, and the program's exit code and messages
// for refused arguments (run as a child process, since refusing ends the process).
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parse_data();
    void parse();
    void expandLogPath();
    void refusedArguments_data();
    void refusedArguments();
    void versionWithoutDocument();
    void unopenableLogFile();

private:
    // `arguments` with "{doc}", "{doc2}" and "{csv}" replaced by the fixture paths.
    QStringList withPaths(const QStringList &arguments) const;
    // The child runs offscreen with its settings in the fixture folder.
    QuarrowRunOptions runOptions() const
    {
        QuarrowRunOptions options;
        options.platform = QStringLiteral("offscreen");
        options.configHome = m_folder.filePath("config");
        return options;
    }

    // Deleted with its contents when the test object goes, so no test has to remove its files. It
    // must outlive every child process started with paths into it.
    QTemporaryDir m_folder;
};

// Qt Test runs this once before the other test functions and skips them if a check here fails, so
// they can rely on the three files being there.
void TestCommandLine::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // Empty files are enough, because the rows turn on whether a path exists and which suffix it
    // has. The suffix in capitals is there for the row that expects it to be accepted like the
    // small one.
    for (const char *name : {"doc.transform", "second.TRANSFORM", "data.csv"}) {
        QFile file(m_folder.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

// Works on copies and passes text without a placeholder through unchanged, so the tests use it for
// expected messages as well as for arguments.
QStringList TestCommandLine::withPaths(const QStringList &arguments) const
{
    QStringList result;
    for (QString argument : arguments) {
        // The closing brace is part of the placeholder, so "{doc}" does not match inside "{doc2}"
        // and the order of the replacements does not matter.
        argument.replace(QLatin1String("{doc}"), m_folder.filePath("doc.transform"));
        argument.replace(QLatin1String("{doc2}"), m_folder.filePath("second.TRANSFORM"));
        argument.replace(QLatin1String("{csv}"), m_folder.filePath("data.csv"));
        // initTestCase creates no file of this name, which is what the "not found" row depends on.
        argument.replace(QLatin1String("{missing}"), m_folder.filePath("missing.transform"));
        result.append(argument);
    }
    return result;
}

// The first column is the input and the rest the expected result, with an empty error meaning the
// line is accepted. For a refused line parse() compares only error, cli and verbosity, so the
// later columns of such rows are fillers.
void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("cli");
    QTest::addColumn<int>("verbosity");
    QTest::addColumn<QStringList>("overrides");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("flags"); // o overwrite, n new_window, v version, b build

    const QStringList none;
    QTest::newRow("no arguments") << none << "" << false << 0 << none << ""
                                  << ""
                                  << "";
    // Mixes -file and -folder to show that both feed one list of overrides, kept in the order
    // given: in, dir, out.
    QTest::newRow("everything") << QStringList{"-cli",       "-log",  "run.log",     "-overwrite",
                                               "-verbosity", "3",     "-new_window", "-version",
                                               "-build",     "-file", "in=/a.csv",   "-folder",
                                               "dir=/b",     "-file", "out=/c.csv",  "{doc}"}
                                << "" << true << 3
                                << QStringList{"in=/a.csv", "dir=/b", "out=/c.csv"} << "{doc}"
                                << "run.log"
                                << "onvb";
    QTest::newRow("options in capitals")
        << QStringList{"-CLI", "-Verbosity", "3", "-LOG", "x"} << "" << true << 3 << none << ""
        << "x"
        << "";
    // This row and the next use the same two options in opposite order: the last one wins, and
    // -verbose counts as level 2.
    QTest::newRow("verbose then verbosity 1")
        << QStringList{"-verbose", "-verbosity", "1"} << "" << false << 1 << none << ""
        << ""
        << "";
    QTest::newRow("verbosity 1 then verbose")
        << QStringList{"-verbosity", "1", "-verbose"} << "" << false << 2 << none << ""
        << ""
        << "";
    QTest::newRow("later log wins")
        << QStringList{"-log", "a", "-log", "b"} << "" << false << 0 << none << ""
        << "b"
        << "";
    QTest::newRow("document suffix in capitals")
        << QStringList{"{doc2}"} << "" << false << 0 << none << "{doc2}"
        << ""
        << "";
    // A second document would silently not run.
    QTest::newRow("second document is refused")
        << QStringList{"{doc}", "{missing}", "{csv}"}
        << "More than one .transform file specified: '{doc}' and '{missing}'" << false << 0 << none
        << ""
        << ""
        << "";
    // The word after -log is taken as its value whatever it looks like, so the path becomes "-cli"
    // and command line mode stays off.
    QTest::newRow("option value may start with a dash")
        << QStringList{"-log", "-cli"} << "" << false << 0 << none << ""
        << "-cli"
        << "";

    QTest::newRow("verbosity 5") << QStringList{"-verbosity", "5"}
                                 << "Verbosity value '5' not recognised, 0-4 expected" << false << 0
                                 << none << ""
                                 << ""
                                 << "";
    // A -cli read before the mistake still counts, hence true here, while the refused number
    // leaves verbosity at 0.
    QTest::newRow("verbosity -1") << QStringList{"-cli", "-verbosity", "-1"}
                                  << "Verbosity value '-1' not recognised, 0-4 expected" << true
                                  << 0 << none << ""
                                  << ""
                                  << "";
    QTest::newRow("verbosity not a number")
        << QStringList{"-verbosity", "loud"}
        << "Verbosity value 'loud' not recognised, 0-4 expected" << false << 0 << none << ""
        << ""
        << "";
    // The message repeats the option as the user typed it, capitals included.
    QTest::newRow("log without value")
        << QStringList{"-cli", "-LOG"} << "No value following -LOG argument" << true << 0 << none
        << ""
        << ""
        << "";
    QTest::newRow("file without value")
        << QStringList{"-file"} << "No value following -file argument" << false << 0 << none << ""
        << ""
        << "";
    QTest::newRow("unknown option")
        << QStringList{"-colour"} << "Unrecognized argument: -colour" << false << 0 << none << ""
        << ""
        << "";
    QTest::newRow("two dashes are reported")
        << QStringList{"--cli"} << "Unrecognized argument: --cli" << false << 0 << none << ""
        << ""
        << "";
    QTest::newRow("a lone dash") << QStringList{"-"} << "Unrecognized argument: -" << false << 0
                                 << none << ""
                                 << ""
                                 << "";
    QTest::newRow("missing document")
        << QStringList{"{missing}"} << "'{missing}' not found" << false << 0 << none << ""
        << ""
        << "";
    QTest::newRow("wrong suffix") << QStringList{"{csv}"}
                                  << "Unrecognized file suffix 'csv' in '{csv}'" << false << 0
                                  << none << ""
                                  << ""
                                  << "";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(bool, cli);
    QFETCH(int, verbosity);
    QFETCH(QStringList, overrides);
    QFETCH(QString, document);
    QFETCH(QString, log);
    QFETCH(QString, flags);

    // The program name comes first, as in argv, and is not itself parsed as an argument.
    const CommandLineOptions options =
        parseCommandLine(QStringList{"quarrow"} + withPaths(arguments));
    // Expected messages may contain placeholders too, so they go through the same replacement as
    // the arguments.
    QCOMPARE(options.error, withPaths({error}).constFirst());
    QCOMPARE(options.ok(), error.isEmpty());
    QCOMPARE(options.commandLineMode, cli);
    QCOMPARE(options.verbosity, verbosity);
    // After an error the remaining fields are not part of what is tested.
    if (!options.ok())
        return;
    QCOMPARE(options.aliasOverrides, overrides);
    QCOMPARE(options.documentPath, withPaths({document}).constFirst());
    QCOMPARE(options.logPath, log);
    // Each letter missing from the flags column is checked as well: the option must then be false.
    QCOMPARE(options.overwrite, flags.contains('o'));
    QCOMPARE(options.newWindow, flags.contains('n'));
    QCOMPARE(options.version, flags.contains('v'));
    QCOMPARE(options.build, flags.contains('b'));
}

void TestCommandLine::expandLogPath()
{
    // The leading :: is needed because the test method of the same name hides the free function
    // inside this class.
    QCOMPARE(::expandLogPath("/logs/{transformfname}.log", "/docs/sales.transform"),
             QStringLiteral("/logs/sales.log"));
    QCOMPARE(::expandLogPath("/logs/plain.log", QString()), QStringLiteral("/logs/plain.log"));
    // The result depends on the day, so the test only asks that the placeholder has gone.
    const QString dated = ::expandLogPath("{date}", QString());
    QVERIFY2(!dated.contains('{'), qPrintable(dated));
}

// The lines are the child's complete error output in order, so an extra message fails the row just
// as a missing one does.
void TestCommandLine::refusedArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("bad verbosity without cli")
        << QStringList{"-verbosity", "9"}
        << QStringList{"Verbosity value '9' not recognised, 0-4 expected", "Aborted processing"};
    QTest::newRow("unknown option without cli")
        << QStringList{"-nowindow"}
        << QStringList{"Unrecognized argument: -nowindow", "Aborted processing"};
    QTest::newRow("cli with two documents")
        << QStringList{"-cli", "{doc}", "{doc2}"}
        << QStringList{"More than one .transform file specified: '{doc}' and '{doc2}'",
                       "Aborted processing"};
    // The empty string stands for a blank line printed before the message.
    QTest::newRow("cli without document")
        << QStringList{"-cli"}
        << QStringList{"", "No .transform file specified.", "Aborted processing"};
}

void TestCommandLine::refusedArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);

    const QuarrowRunResult result = runQuarrow(withPaths(arguments), runOptions());
    // An exit status keeps only the low eight bits, so -1 arrives as 255.
    QCOMPARE(result.exitCode, 255); // -1
    QCOMPARE(result.errorLines(), withPaths(lines));
}

// Asked only for the version, the run gives it and ends as done.
void TestCommandLine::versionWithoutDocument()
{
    const QuarrowRunResult result = runQuarrow({"-cli", "-version"}, runOptions());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.errorLines(), (QStringList{"", "Version: Quarrow v2.14.2"}));
}

void TestCommandLine::unopenableLogFile()
{
    // A run whose log cannot be written is refused before anything runs.
    const QString log = m_folder.filePath("no/such/folder/run.log");
    // The document exists and has the right suffix, so the log path is the only reason left to
    // refuse this run.
    const QuarrowRunResult result =
        runQuarrow({"-cli", "-log", log, m_folder.filePath("doc.transform")}, runOptions());
    QCOMPARE(result.exitCode, 255);
    const QString errors = result.standardError;
    QVERIFY2(errors.contains(QStringLiteral("Could not open log file at '%1'").arg(log)),
             qPrintable(errors));
    QVERIFY2(errors.contains("Aborted processing"), qPrintable(errors));
    // Neither the file nor the folders leading to it may have been created by the attempt.
    QVERIFY(!QFileInfo::exists(log));
}

// This process needs no GUI application, since windows belong only to the child.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
