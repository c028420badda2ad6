// The shell command that runs a document without a window: its parts and warnings, the loop
// over a folder, and the text run by sh.

#include "document/commandlinetext.h"
#include "graph/graphscene.h"
#include "support/quarrowprocess.h"
#include "support/scratchsettings.h"
#include "support/testmetatypes.h"

#include "document/batchtestdocument.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Checks the shell command text that commandLineText() builds for a document, and the two quoting
// helpers it can be compared against. textFor() carries most of the tests: it writes a list of
// items and links to a document in a temporary folder, loads that into a scene and asks for the
// command and its warnings. The table-driven tests compare the result as text. The last two hand
// it to /bin/sh instead, one with the program replaced by printf to see the arguments, the other
// with the real program to see the files it writes.
class TestCommandLineText : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data": the data slot fills the
    // table, then the test runs once for each row.
    void shellQuoting_data();
    void shellQuoting();
    void commandParts_data();
    void commandParts();
    void warnings_data();
    void warnings();
    void quotedAliasStaysOneArgument();
    void loopRunBySh();

private:
    // The command text for the items; `warnings` receives the warnings.
    QString textFor(const QList<TestItem> &items, const TestLinks &links,
                    const CommandLineTextOptions &options, QString *warnings,
                    bool modified = false);
    QString path(const QString &name) const { return m_dir.filePath(name); }

    ScratchSettings m_settings;
    // One folder serves the whole run, and textFor() writes the same doc.transform in it each
    // time, so no test may count on the document of an earlier one.
    QTemporaryDir m_dir;
};

// A document that can't be written or loaded comes back as an error text in place of the command,
// with `warnings` untouched. The caller's comparison then fails and shows the reason.
QString TestCommandLineText::textFor(const QList<TestItem> &items, const TestLinks &links,
                                     const CommandLineTextOptions &options, QString *warnings,
                                     bool modified)
{
    const QString document = path(QStringLiteral("doc.transform"));
    if (!writeTestDocument(document, items, links))
        return QStringLiteral("cannot write");
    GraphScene scene;
    const QString error = loadTestDocument(document, &scene);
    if (!error.isEmpty())
        return error;
    // Has to stand between the load and the command text, because it works on the loaded scene,
    // which is what commandLineText() reads.
    clearEmptyAliases(items, &scene);
    // The program path is a fixed text that need not exist: the tests that run the command search
    // for it and put something else in its place.
    return commandLineText(&scene, QStringLiteral("/opt/q/quarrow"), document, modified, options,
                           warnings);
}

void TestCommandLineText::shellQuoting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::addColumn<QString>("wildcard");
    QTest::newRow("plain") << "a.csv"
                           << "'a.csv'"
                           << "'a.csv'";
    // Inside single quotes sh has no escape, so the quoting is closed, an escaped quote is added
    // and the quoting is opened again: it's becomes 'it', \' and 's' with nothing between them.
    QTest::newRow("single quote") << "it's"
                                  << "'it'\\''s'"
                                  << "'it'\\''s'";
    // Between single quotes sh expands nothing, so the dollar sign, backticks, double quotes and
    // semicolon pass through unchanged.
    QTest::newRow("shell characters") << "$x `y` \"z\";"
                                      << "'$x `y` \"z\";'"
                                      << "'$x `y` \"z\";'";
    // As a pattern, * and ? must stay outside the quotes or sh would match them literally. The
    // runs between them are quoted one by one: *.c?v gives *, '.c', ? and 'v'.
    QTest::newRow("wildcards stay bare") << "*.c?v"
                                         << "'*.c?v'"
                                         << "*'.c'?'v'";
    // An empty argument needs the pair of quotes, else it would vanish from the command. An empty
    // pattern gives no text at all.
    QTest::newRow("empty") << ""
                           << "''"
                           << "";
}

void TestCommandLineText::shellQuoting()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QFETCH(QString, wildcard);
    QCOMPARE(shellQuoted(text), quoted);
    QCOMPARE(shellWildcard(text), wildcard);
}

void TestCommandLineText::commandParts_data()
{
    QTest::addColumn<CommandLineTextOptions>("options");
    QTest::addColumn<QString>("tail");

    // The part that follows the document path and is the same in the rows without a loop. Options
    // for verbosity and log come after -cli.
    const QString base = QStringLiteral("-file 'in1=/d/in.csv' -file 'out1=/d/out.csv' -cli");
    CommandLineTextOptions normal;
    QTest::newRow("normal, no log") << normal << base + " -verbosity 2";
    // Verbosity 0 leaves out -verbosity, and -log with it, although logging is on and has a path.
    CommandLineTextOptions silent;
    silent.verbosity = 0;
    silent.logging = true;
    silent.logPath = QStringLiteral("/d/log.txt");
    QTest::newRow("silent drops verbosity and log") << silent << base;
    // Logging is on, but a path of spaces only counts as no path, so -log is left out.
    CommandLineTextOptions blank = normal;
    blank.logging = true;
    blank.logPath = QStringLiteral("   ");
    QTest::newRow("blank log path") << blank << base + " -verbosity 2";
    // The spaces around the log path are trimmed while the one inside stays, and the quotes keep
    // sh from expanding $1. Turning append off adds -overwrite.
    CommandLineTextOptions overwrite = normal;
    overwrite.verbosity = 4;
    overwrite.logging = true;
    overwrite.append = false;
    overwrite.logPath = QStringLiteral(" /d/my log $1.txt ");
    QTest::newRow("log overwrite")
        << overwrite << base + " -verbosity 4 -log '/d/my log $1.txt' -overwrite";
    // The slash that ends the folder must not be doubled before the pattern. When nothing matches,
    // sh leaves the pattern itself in f, and the -e test skips that round. "$f" replaces the path
    // of in1 and stands in double quotes, so it is expanded but not split at spaces.
    CommandLineTextOptions loop = normal;
    loop.loop = true;
    loop.loopAlias = QStringLiteral("in1");
    loop.loopFolder = QStringLiteral("/data/it's here/");
    loop.loopMatching = QStringLiteral("*.csv");
    QTest::newRow("loop, no pause")
        << loop
        << "for f in '/data/it'\\''s here'/*'.csv'; do [ -e \"$f\" ] || continue; "
           "'/opt/q/quarrow' 'DOC' -file 'in1='\"$f\" -file 'out1=/d/out.csv' -cli "
           "-verbosity 2; done";
    // Copies the loop row, so alias and pattern carry over. Without a folder the pattern is
    // relative to the working directory, the pause becomes a sleep before "done", and the sheet
    // suffix is quoted because sh would read [Q1] as a pattern. With terminal off, the text is a
    // script with its own first line and a final newline.
    CommandLineTextOptions paused = loop;
    paused.pauseSeconds = 2;
    paused.loopFolder.clear();
    paused.sheetSuffix = QStringLiteral("[Q1]");
    paused.terminal = false;
    QTest::newRow("script, pause, no folder, sheet suffix")
        << paused
        << "#!/bin/sh\nfor f in *'.csv'; do [ -e \"$f\" ] || continue; '/opt/q/quarrow' 'DOC' "
           "-file 'in1='\"$f\"'[Q1]' -file 'out1=/d/out.csv' -cli -verbosity 2; sleep 2; "
           "done\n";
}

void TestCommandLineText::commandParts()
{
    QFETCH(CommandLineTextOptions, options);
    QFETCH(QString, tail);
    QString warnings;
    const QString text = textFor(
        {{TestItem::File, 1, "in1", "/d/in.csv"}, {TestItem::Output, 2, "out1", "/d/out.csv"}},
        {{1, 2}}, options, &warnings);
    // The temporary folder has a new name in each run, so the table holds 'DOC' and the quoted
    // path is put in here.
    const QString document = shellQuoted(path(QStringLiteral("doc.transform")));
    QString expected = tail;
    expected.replace(QStringLiteral("'DOC'"), document);
    // The loop rows spell out the whole text, the others only its tail. The arg() call with two
    // arguments fills both places in one pass, so a percent sign in the path is not taken for a
    // marker.
    if (!options.loop)
        expected = QStringLiteral("'/opt/q/quarrow' %1 %2").arg(document, expected);
    QCOMPARE(text, expected);
    QCOMPARE(warnings, QString());
}

void TestCommandLineText::warnings_data()
{
    QTest::addColumn<QList<TestItem>>("items");
    QTest::addColumn<TestLinks>("links");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QStringList>("overrides");
    QTest::addColumn<QStringList>("warnings");

    // The input is dropped because it leads only to a chart, yet the chart keeps its override. As
    // it was the only input, the second warning follows.
    QTest::newRow("input feeding only a chart")
        << QList<TestItem>{{TestItem::File, 1, "in", "/d/in.csv"},
                           {TestItem::Chart, 2, "c", "/d/c.png"}}
        << TestLinks{{1, 2}} << false << QStringList{"-file 'c=/d/c.png'"}
        << QStringList{"Input with alias 'in' is not connected to an output and will be ignored.",
                       "No input aliases that can be used."};
    // Three items share the alias 'a' but give one override. Its fragment stops at "/d/", so the
    // row does not fix which of the three paths is used.
    QTest::newRow("two inputs with one alias, output sharing it, modified")
        << QList<TestItem>{{TestItem::File, 1, "a", "/d/1.csv"},
                           {TestItem::File, 2, "a", "/d/2.csv"},
                           {TestItem::Output, 3, "a", "/d/o.csv"},
                           {TestItem::Output, 4, "z", "/d/z.csv"}}
        << TestLinks{{1, 3}, {2, 4}} << true << QStringList{"-file 'a=/d/", "-file 'z=/d/z.csv'"}
        << QStringList{"Input alias 'a' occurs more than once.",
                       "Alias 'a' occurs for both input and output.",
                       "This .transform file has unsaved changes."};
    // The fifth value, 0, is the write mode that the warning calls 'Disabled'. No override is
    // left, and the pasted input is passed over without a warning.
    QTest::newRow("disabled output, empty alias, pasted input skipped")
        << QList<TestItem>{{TestItem::Pasted, 1, "p", ""},
                           {TestItem::File, 2, "", "/d/1.csv"},
                           {TestItem::Output, 3, "o", "/d/o.csv", 0}}
        << TestLinks{{2, 3}} << false << QStringList()
        << QStringList{"Empty input alias.", "No input aliases that can be used.",
                       "Output with alias 'o' has 'Write mode'='Disabled' and will be ignored.",
                       "No Output/Chart items are written to."};
}

void TestCommandLineText::warnings()
{
    QFETCH(QList<TestItem>, items);
    QFETCH(TestLinks, links);
    QFETCH(bool, modified);
    QFETCH(QStringList, overrides);
    QFETCH(QStringList, warnings);
    QString text;
    const QString command = textFor(items, links, CommandLineTextOptions(), &text, modified);
    // Each override once, nothing else between the document and "-cli".
    QCOMPARE(command.count(QStringLiteral(" -file ")), overrides.size());
    for (const QString &fragment : overrides)
        QVERIFY2(command.contains(fragment), qPrintable(command));
    // The warnings arrive as one text with a line for each, and their order counts. An empty text
    // would split into one empty string, so a row without warnings could not be given as an empty
    // list.
    QCOMPARE(text.split(QLatin1Char('\n')), warnings);
}

void TestCommandLineText::quotedAliasStaysOneArgument()
{
    // Each character here would end the quoting, split the argument or start an expansion if the
    // alias were not quoted.
    const QString alias = QStringLiteral("it's \"$HOME\" `x`");
    QString warnings;
    const QString command = textFor(
        {{TestItem::File, 1, alias, "/d/a b's.csv"}, {TestItem::Output, 2, "out", "/d/o.csv"}},
        {{1, 2}}, CommandLineTextOptions(), &warnings);
    // sh prints every argument of the command on its own line.
    QString script = command;
    // The backslash and n reach printf as two characters, and printf turns them into the line
    // break.
    script.replace(QStringLiteral("'/opt/q/quarrow'"), QStringLiteral("printf '%s\\n'"));
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    QVERIFY(sh.waitForFinished(10000));
    // The output ends with a line break, which would otherwise add an empty last entry.
    const QStringList arguments =
        QString::fromUtf8(sh.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(arguments.value(1), QStringLiteral("-file"));
    QCOMPARE(arguments.value(2), alias + QStringLiteral("=/d/a b's.csv"));
    // Document, -file, the input, -file, the output, -cli, -verbosity and its value make 8. An
    // argument split at a space would raise the count.
    QCOMPARE(arguments.size(), 8);
}

void TestCommandLineText::loopRunBySh()
{
    // The space in the folder name makes the script depend on right quoting around both the
    // pattern and "$f".
    QDir(m_dir.path()).mkpath(QStringLiteral("in dir"));
    QDir(m_dir.path()).mkpath(QStringLiteral("out"));
    for (const char *name : {"a.csv", "b.csv"}) {
        QFile file(path(QStringLiteral("in dir/%1").arg(QLatin1String(name))));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("name,n\nx,1\ny,2\n");
    }
    CommandLineTextOptions options;
    options.loop = true;
    options.loopAlias = QStringLiteral("in");
    options.loopFolder = path(QStringLiteral("in dir"));
    options.loopMatching = QStringLiteral("*.csv");
    options.verbosity = 1;
    options.terminal = false;
    QString warnings;
    // The placeholder in the output path gives each round its own file: a.csv is written as
    // a_copy.csv. Without it the second round would write to the same name as the first.
    QString script = textFor({{TestItem::File, 1, "in", path("in dir/a.csv")},
                              {TestItem::Output, 2, "out", path("out/{in.fname}_copy.csv")}},
                             {{1, 2}}, options, &warnings);
    QCOMPARE(warnings, QString());
    // Both sides go through shellQuoted(), so the quotes around the old path are replaced together
    // with it.
    script.replace(shellQuoted(QStringLiteral("/opt/q/quarrow")), shellQuoted(quarrowExecutable()));
    QVERIFY(script.startsWith(QStringLiteral("#!/bin/sh\nfor f in ")));
    const QString scriptPath = path(QStringLiteral("run.sh"));
    QFile file(scriptPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    // Closing writes out what is still buffered, before sh reads the script.
    file.close();

    QProcess sh;
    // Home and configuration folder point into the temporary folder, to keep the user's own
    // settings out of the run. Without the display variables and a platform set from outside, the
    // program has to manage with no window system.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    sh.setProcessEnvironment(environment);
    sh.setWorkingDirectory(m_dir.path());
    sh.start(QStringLiteral("/bin/sh"), {scriptPath});
    QVERIFY(sh.waitForFinished(120000));
    // The exit code of the script is that of the last command in the loop, so it speaks for b.csv
    // only. A failure on a.csv shows in the list of written files below.
    QVERIFY2(sh.exitStatus() == QProcess::NormalExit && sh.exitCode() == 0,
             sh.readAllStandardError().constData());
    const QStringList written =
        QDir(path(QStringLiteral("out"))).entryList(QDir::Files, QDir::Name);
    QCOMPARE(written, (QStringList{"a_copy.csv", "b_copy.csv"}));
}

QTEST_MAIN(TestCommandLineText)
#include "tst_commandlinetext.moc"
