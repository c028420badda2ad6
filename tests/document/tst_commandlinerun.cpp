// Command-line runs end to end: the program is started in a child process without a display
// on documents written into a temporary folder, and its report, exit code and files are
// checked. The overrides' matching of aliases is also checked in process.

#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "data/sanitizerbuild.h"
#include "document/commandlinerun.h"
#include "graph/graphscene.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "support/quarrowprocess.h"
#include "support/scenefixture.h"
#include "support/stubitem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace
{

// One item of a test document.
struct OutputSpec {
    // Percent-encoded by writeDocument before it goes into the document, so a test passes the
    // plain path.
    QString path;
    // The name that "-file alias=value" uses to find the item; two outputs may share a path and
    // differ only here, as in outputsOverwritingOneFile.
    QString alias;
    // Written as enable_output. 0 turns the output off, as for off.csv in
    // disabledOutputIsNotCounted, and writePastTheFileSizeLimit passes WriteAppend or
    // WriteOverwrite. A spec given as {path, alias} keeps 1.
    int writeMode = 1;
};

// Percent-encodes the UTF-8 bytes of a text for an attribute of the document. Quotes, "&" and "<"
// are encoded too, so the result needs no XML escaping, and it is plain ASCII, so fromLatin1 loses
// nothing. "/tmp/in.csv" becomes "%2Ftmp%2Fin.csv".
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// Qt Test calls init() before each test function and again before each data row, so a test starts
// with a new folder holding only in.csv. The usual path through a test is writeDocument(), then
// run(), then checks on the exit code, the console lines and the files left in the folder.
// overwriteCountsBySheet and overrideReachesEveryItemWithAlias build their items in this process
// instead and call CommandLineRun directly.
class TestCommandLineRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void reportByVerbosity_data();
    void reportByVerbosity();
    void failedItemsSetExitCodeAtEveryVerbosity_data();
    void failedItemsSetExitCodeAtEveryVerbosity();
    void memoryLimitEndsRunWithExitCode();
    void abortsBeforeRunning_data();
    void abortsBeforeRunning();
    void overrideRedirectsOutputAndInput();
    void overrideOfFolderInput();
    void disabledOutputIsNotCounted();
    void outputsOverwritingOneFile();
    void overwriteCountsBySheet_data();
    void overwriteCountsBySheet();
    void readerMessagesAreWrittenWhenSilent();
    void brokenGraphs_data();
    void brokenGraphs();
    void optionsLeftEmptyWithAMeaning_data();
    void optionsLeftEmptyWithAMeaning();
    void filesWrittenByAFailedItemAreListed();
    void writePastTheFileSizeLimit_data();
    void writePastTheFileSizeLimit();
    void outOfMemoryEndsTheItemAndReports();
    void logFileAppendsOrOverwrites();
    void logOnFileOfTheRunIsRefused_data();
    void logOnFileOfTheRunIsRefused();
    void failedLogWriteFailsTheRun();
    void inputThatIsNoRegularFile_data();
    void inputThatIsNoRegularFile();
    void overrideReachesEveryItemWithAlias();
    void bundledExampleRuns();
    void startedThroughTheLoader();
    void environmentStaysAsGiven();

private:
    // Writes a document with one file input, an optional Sort transform and the outputs.
    QString writeDocument(const QString &name, const QString &inputPath, bool withTransform,
                          const QList<OutputSpec> &outputs,
                          const QString &transformName = QStringLiteral("Sort"),
                          const QString &inputAlias = QStringLiteral("in"));
    // Runs the program; returns the exit code (-1 shows as 255) and fills the lines written
    // to the console.
    int run(const QStringList &arguments, QStringList *lines = nullptr);
    // Runs in the test's folder, with its own settings.
    QuarrowRunOptions runOptions() const;
    // Takes names relative to the test's folder only: QTemporaryDir::filePath gives back an empty
    // string for an absolute one.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Held by pointer so that init() can replace it; destroying the previous QTemporaryDir removes
    // that folder with what the last test left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Written by init() with three rows. Tests that need other rows truncate it and write their
    // own before the run.
    QString m_inputPath;
    // Only a path: init() creates no file here, so a test that has not made one itself can take
    // its existence as proof that the run wrote it.
    QString m_outputPath;
};

// Gives the next test its own folder and input. A QVERIFY that fails here keeps Qt Test from
// running the test function itself.
void TestCommandLineRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_inputPath = path(QStringLiteral("in.csv"));
    m_outputPath = path(QStringLiteral("out.csv"));
    QFile input(m_inputPath);
    QVERIFY(input.open(QIODevice::WriteOnly));
    // Tests look for "Ada,36" and "Cy,29", the first and the last row, to see that the whole file
    // came through.
    input.write("name,age\nAda,36\nBob,41\nCy,29\n");
}

// Builds the document as text, section by section: the input has id 1, the transform, if wanted,
// id 2, and the outputs 10, 11 and so on, all connected to the same upstream item. Paths and
// aliases are encoded, but transformName goes in as it stands and so must hold no XML special
// characters. Returns the path of the file, or an empty string when it cannot be opened.
QString TestCommandLineRun::writeDocument(const QString &name, const QString &inputPath,
                                          bool withTransform, const QList<OutputSpec> &outputs,
                                          const QString &transformName, const QString &inputAlias)
{
    QString text = QStringLiteral("<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/>"
                                  "<auto_run_on value=\"1\"/></meta>\n<inputs>\n");
    // Both values must go in through one arg() call. An encoded path holds "%2F" for a slash, and
    // a second, chained arg() would take the "%2" in it for a place to fill. The two-argument form
    // replaces in a single pass and leaves inserted text alone.
    text += QStringLiteral("<input medium=\"0\" id=\"1\" header=\"1\" path=\"%1\" "
                           "file_type=\"0\" alias=\"%2\" delimiter=\"1\" "
                           "pos_v12=\"0&#31;0\"/>\n")
                .arg(encoded(inputPath), encoded(inputAlias));
    text += QStringLiteral("</inputs>\n<transforms>\n");
    if (withTransform) {
        // A Sort is given its key: without a window an option not set fails the item.
        const QString options =
            transformName == QLatin1String("Sort")
                ? QStringLiteral("><parameters><parameter type=\"2\" name=\"Columns\" "
                                 "value=\"1\"/></parameters></transform>\n")
                : QStringLiteral("/>\n");
        // The tag is left open here, and the options text closes it: "/>" for an item without
        // parameters, or ">" followed by the parameters and the end tag.
        // outOfMemoryEndsTheItemAndReports searches for the name, position and "/>" exactly as
        // written here, so a change to this line must be made there too.
        text += QStringLiteral("<transform id=\"2\" name=\"%1\" pos_v12=\"150&#31;0\"%2")
                    .arg(transformName, options);
    }
    text += QStringLiteral("</transforms>\n<outputs>\n");
    // Collected apart from the text because the connections stand after the outputs in the
    // document, while their ids are only known inside the loop over the outputs.
    QString connections;
    // With a transform the chain is 1 to 2 to the outputs; without one the outputs hang directly
    // on the input.
    const int upstream = withTransform ? 2 : 1;
    if (withTransform)
        connections += QStringLiteral("<connection start_id=\"1\" end_id=\"2\"/>\n");
    for (int i = 0; i < outputs.size(); ++i) {
        const OutputSpec &output = outputs.at(i);
        // Starting at 10 keeps the outputs' ids clear of 1 and 2, which the input and the
        // transform use.
        const int id = 10 + i;
        // One arg() call with five values, for the same reason as at the input: the encoded path
        // contains "%2F". The numbers are turned into strings because this form takes strings
        // only. The second part of the position grows by 100 per output, so two outputs do not lie
        // on top of each other.
        text += QStringLiteral("<output id=\"%1\" path=\"%2\" file_type=\"0\" alias=\"%3\" "
                               "enable_output=\"%4\" delimiter=\"1\" "
                               "pos_v12=\"300&#31;%5\"/>\n")
                    .arg(QString::number(id), encoded(output.path), encoded(output.alias),
                         QString::number(output.writeMode), QString::number(i * 100));
        connections +=
            QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>\n").arg(upstream).arg(id);
    }
    // The place to fill is looked for in this last piece alone, since arg() is applied before the
    // piece is appended. The percent signs of the encoded paths already in the text are not
    // touched.
    text += QStringLiteral("</outputs>\n<charts/>\n<notes/>\n<connections>\n%1</connections>\n"
                           "</root>\n")
                .arg(connections);
    const QString file = path(name);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    out.write(text.toUtf8());
    return file;
}

// The options that run() uses. Tests that need a limit take a copy and change it before calling
// runQuarrow() themselves, as writePastTheFileSizeLimit does.
QuarrowRunOptions TestCommandLineRun::runOptions() const
{
    // No display and no platform chosen: "-cli" must find the offscreen platform itself.
    QuarrowRunOptions options;
    // Relative names on the command line, such as "in=in.csv", are resolved against this folder.
    options.workingDirectory = m_dir->path();
    options.home = m_dir->path();
    // Lies inside the test's folder, so a test can put a settings file there before the run, as
    // memoryLimitEndsRunWithExitCode does, and it is gone with the folder afterwards.
    options.configHome = path(QStringLiteral("config"));
    return options;
}

// Tests that only need the exit code leave out the lines. On a failed comparison QCOMPARE shows
// just the two numbers, so tests that change the options call runQuarrow() and print the output
// with QVERIFY2 instead.
int TestCommandLineRun::run(const QStringList &arguments, QStringList *lines)
{
    const QuarrowRunResult result = runQuarrow(arguments, runOptions());
    if (lines)
        *lines = result.lines();
    return result.exitCode;
}

// Compares with case and counts leading blanks: a line beginning "  Input: " with two blanks does
// not start with " Input: " with one. An empty list gives false.
static bool hasLineStarting(const QStringList &lines, const QString &start)
{
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&](const QString &line) { return line.startsWith(start); });
}

// Replaces every `from` in the text file by `to`; false when the file holds no `from` or
// cannot be rewritten.
static bool replaceInFile(const QString &path, const QString &from, const QString &to)
{
    // The whole text is read, changed in memory and written back through the same QFile.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    // open() fails on a file that is already open, so the reading must be ended before the file is
    // opened again for writing.
    file.close();
    // Checked before anything is written. Without it a change in writeDocument's wording would
    // leave the document unaltered, and the test would run on something other than what it means
    // to check.
    if (!text.contains(from))
        return false;
    text.replace(from, to);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    // Compares bytes with bytes: write() returns the number of bytes, which differs from the
    // number of characters once the text holds anything outside ASCII.
    return file.write(bytes) == bytes.size();
}

// Each row gives the beginnings of lines that must be in the output and of lines that must not be.
// A text in "present" needs one matching line; a text in "absent" may match none.
void TestCommandLineRun::reportByVerbosity_data()
{
    QTest::addColumn<int>("verbosity");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // The complete line for the document of reportByVerbosity: one input, the Sort and one output.
    const QString processed =
        QStringLiteral("Processed: 1 Input(s), 1 Transform(s), 1 Output(s), 0 Chart(s)");
    QTest::newRow("0 silent") << 0 << QStringList()
                              << QStringList{QStringLiteral("Processed:"),
                                             QStringLiteral("Results:"),
                                             QStringLiteral("Elapsed:")};
    // "Results: 0 error(s)" is expected while the same text followed by a comma is ruled out. That
    // tells the short line of this level from the longer one of level 2 and up, which goes on
    // after the error count.
    QTest::newRow("1 summary") << 1
                               << QStringList{processed, QStringLiteral("Outputs written: 1"),
                                              QStringLiteral("Elapsed: "),
                                              QStringLiteral("Results: 0 error(s)")}
                               << QStringList{QStringLiteral("File:"), QStringLiteral("Started:"),
                                              QStringLiteral("  Input:"),
                                              QStringLiteral("Finished:"),
                                              QStringLiteral("Results: 0 error(s), ")};
    // "  /" stands for a line with an absolute path indented by two blanks, the list of written
    // files. It is absent here and expected from level 3 on.
    QTest::newRow("2 normal") << 2
                              << QStringList{QStringLiteral("File: '"),
                                             QStringLiteral("Started: "),
                                             QStringLiteral("  Input: "),
                                             QStringLiteral("  Transform: "),
                                             QStringLiteral("  Output: "),
                                             QStringLiteral("Finished: "),
                                             processed,
                                             QStringLiteral("Results: 0 error(s), ")}
                              << QStringList{QStringLiteral("    Info: "), QStringLiteral("  /"),
                                             QStringLiteral("Threads: ")};
    // "    Info: " is the only text ruled out here, and the next row requires it, which fixes the
    // step between levels 3 and 4.
    QTest::newRow("3 extra") << 3
                             << QStringList{QStringLiteral("Results: 0 error(s), "),
                                            QStringLiteral("  /"), QStringLiteral("Threads: 1 (")}
                             << QStringList{QStringLiteral("    Info: ")};
    QTest::newRow("4 maximum") << 4
                               << QStringList{QStringLiteral("    Info: "), QStringLiteral("  /")}
                               << QStringList();
}

// Runs one and the same document at each level, so the rows differ only in what is reported. The
// file must be written at level 0 as well.
void TestCommandLineRun::reportByVerbosity()
{
    QFETCH(int, verbosity);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    const QString document = writeDocument(QStringLiteral("doc.transform"), m_inputPath, true,
                                           {{m_outputPath, QStringLiteral("out")}});
    QStringList lines;
    QCOMPARE(run({QStringLiteral("-cli"), document, QStringLiteral("-verbosity"),
                  QString::number(verbosity)},
                 &lines),
             0);
    // The message holds the wanted beginning followed by the complete output, since QVERIFY2 would
    // otherwise not show what the program wrote.
    for (const QString &start : present)
        QVERIFY2(hasLineStarting(lines, start), qPrintable(start + "\n" + lines.join('\n')));
    for (const QString &start : absent)
        QVERIFY2(!hasLineStarting(lines, start), qPrintable(start + "\n" + lines.join('\n')));
    QVERIFY(QFile::exists(m_outputPath));
    // contains() on the list compares whole lines, so this also checks that nothing follows the
    // path, which the "  /" of the data rows leaves open.
    if (verbosity >= 3)
        QVERIFY(lines.contains(QStringLiteral("  %1").arg(QDir::toNativeSeparators(m_outputPath))));
    // Blank lines are left out of the count. The four are Processed, Outputs written, Elapsed and
    // Results, which the "1 summary" row names; an extra line at this level fails here even if no
    // row rules it out.
    if (verbosity == 1) {
        // Exactly the four summary lines of a run without charts or doubly written files.
        const int reportLines = int(std::count_if(lines.cbegin(), lines.cend(),
                                                  [](const QString &l) { return !l.isEmpty(); }));
        QCOMPARE(reportLines, 4);
    }
}

void TestCommandLineRun::failedItemsSetExitCodeAtEveryVerbosity_data()
{
    QTest::addColumn<int>("verbosity");
    QTest::newRow("silent") << 0;
    QTest::newRow("summary") << 1;
    QTest::newRow("normal") << 2;
}

// The exit code has to tell of failed items even at level 0, where no report is written. It is 1
// here, for a run that took place, as against 255 for one that was aborted before it began.
void TestCommandLineRun::failedItemsSetExitCodeAtEveryVerbosity()
{
    QFETCH(int, verbosity);
    // The input's file is missing: the input fails and its output never becomes up to date.
    const QString document =
        writeDocument(QStringLiteral("doc.transform"), path(QStringLiteral("missing.csv")), false,
                      {{m_outputPath, QStringLiteral("out")}});
    QStringList lines;
    QCOMPARE(run({QStringLiteral("-cli"), document, QStringLiteral("-verbosity"),
                  QString::number(verbosity)},
                 &lines),
             1);
    QVERIFY(!QFile::exists(m_outputPath));
    // Two errors from one missing file: the input itself and the output that depends on it.
    if (verbosity >= 1)
        QVERIFY2(hasLineStarting(lines, QStringLiteral("Results: 2 error(s)")),
                 qPrintable(lines.join('\n')));
    // One leading blank, where the clean run in reportByVerbosity expects two. The lines of failed
    // items are told apart by this.
    if (verbosity >= 2)
        QVERIFY(hasLineStarting(lines, QStringLiteral(" Input: ")));
}

void TestCommandLineRun::memoryLimitEndsRunWithExitCode()
{
    // A limit below what any process uses: the first progress report passes it.
    QDir().mkpath(path(QStringLiteral("config/Brindle")));
    // The path is the configHome of runOptions() followed by the program's own folder and file, so
    // the child reads this file as its settings.
    QFile store(path(QStringLiteral("config/Brindle/Quarrow.conf")));
    QVERIFY(store.open(QIODevice::WriteOnly));
    // The program shows the limit with one decimal, so 0.001 appears as "0.0 GB" in the line
    // checked below.
    store.write("[General]\nmax_memory_usage=0.001\n");
    // Closing writes out the buffered text. The child is started while this object still exists
    // and could otherwise find an empty file.
    store.close();
    const QString document = writeDocument(QStringLiteral("doc.transform"), m_inputPath, true,
                                           {{m_outputPath, QStringLiteral("out")}});
    QStringList lines;
    QCOMPARE(
        run({QStringLiteral("-cli"), document, QStringLiteral("-verbosity"), QStringLiteral("2")},
            &lines),
        1);
    const QString log = lines.join('\n');
    QVERIFY2(hasLineStarting(lines, QStringLiteral("Maximum memory usage=0.0 GB.")),
             qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("the maximum memory usage was exceeded")),
             qPrintable(log));
    // The report of the items still follows, with its Results line.
    QVERIFY2(hasLineStarting(lines, QStringLiteral(" Input: ")), qPrintable(log));
    QVERIFY2(hasLineStarting(lines, QStringLiteral("Results: ")), qPrintable(log));
    // The run was ended before the output's turn, so no file may be left.
    QVERIFY(!QFile::exists(m_outputPath));
}

// The "document" column is a keyword that abortsBeforeRunning turns into a file: "doc" is a valid
// document, "shared" gives input and output the same alias, "empty" and "text" are files that are
// no document, and an empty string means that no document is named on the command line.
void TestCommandLineRun::abortsBeforeRunning_data()
{
    QTest::addColumn<QStringList>("extraArguments");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("message");

    QTest::newRow("no document") << QStringList() << QString()
                                 << QStringLiteral("No .transform file specified.");
    QTest::newRow("bad verbosity")
        << QStringList{QStringLiteral("-verbosity"), QStringLiteral("7")} << QStringLiteral("doc")
        << QStringLiteral("Verbosity value '7' not recognised, 0-4 expected");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("-fast")} << QStringLiteral("doc")
                                    << QStringLiteral("Unrecognized argument: -fast");
    QTest::newRow("empty document")
        << QStringList() << QStringLiteral("empty") << QStringLiteral("Unable to open '");
    QTest::newRow("not xml") << QStringList() << QStringLiteral("text")
                             << QStringLiteral("Unable to open '");
    // The message also lists the aliases that do exist, "in" and "out", which are the ones
    // writeDocument is given for "doc".
    QTest::newRow("unknown alias")
        << QStringList{QStringLiteral("-file"), QStringLiteral("nobody=/tmp/x.csv")}
        << QStringLiteral("doc")
        << QStringLiteral("Alias 'nobody' not recognized; the document's aliases are: in, out");
    // With two equals signs the argument could be split in two ways, so it is refused whole rather
    // than cut at one of them.
    QTest::newRow("two equals signs")
        << QStringList{QStringLiteral("-file"), QStringLiteral("a=b=c")} << QStringLiteral("doc")
        << QStringLiteral("Expected <alias>=<value> for a=b=c argument");
    // The message repeats the path as it was typed, relative, and not as resolved against the
    // working folder.
    QTest::newRow("override input missing")
        << QStringList{QStringLiteral("-file"), QStringLiteral("in=nowhere/none.csv")}
        << QStringLiteral("doc") << QStringLiteral("File 'nowhere/none.csv' does not exist");
    // in.csv exists in the working folder, so a missing file cannot be what stops this run; only
    // the shared alias can.
    QTest::newRow("alias of input and output")
        << QStringList{QStringLiteral("-file"), QStringLiteral("both=in.csv")}
        << QStringLiteral("shared")
        << QStringLiteral("Input and Output items cannot have the same alias ('both').");
    // The first override is valid and the second is not. The test then checks that elsewhere.csv
    // was not created, so a valid override earlier on the line does not lead to a partial run.
    QTest::newRow("good override before bad one")
        << QStringList{QStringLiteral("-file"), QStringLiteral("out=elsewhere.csv"),
                       QStringLiteral("-folder"), QStringLiteral("x")}
        << QStringLiteral("doc") << QStringLiteral("Expected <alias>=<value> for x argument");
}

void TestCommandLineRun::abortsBeforeRunning()
{
    QFETCH(QStringList, extraArguments);
    QFETCH(QString, document);
    QFETCH(QString, message);

    // Stays empty for the "no document" row, and then no path is added to the arguments.
    QString documentPath;
    if (document == QLatin1String("doc")) {
        documentPath = writeDocument(QStringLiteral("doc.transform"), m_inputPath, false,
                                     {{m_outputPath, QStringLiteral("out")}});
    } else if (document == QLatin1String("shared")) {
        // The transform's name is passed only to reach the alias parameter behind it; without a
        // transform it is not used.
        documentPath = writeDocument(QStringLiteral("doc.transform"), m_inputPath, false,
                                     {{m_outputPath, QStringLiteral("both")}}, QString(),
                                     QStringLiteral("both"));
    } else if (document == QLatin1String("empty") || document == QLatin1String("text")) {
        documentPath = path(QStringLiteral("bad.transform"));
        // Opening for writing is enough to create the file, so the "empty" row gets one of zero
        // bytes and only "text" has something written.
        QFile file(documentPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (document == QLatin1String("text"))
            file.write("this is not a document\n");
    }
    QStringList arguments{QStringLiteral("-cli")};
    if (!documentPath.isEmpty())
        arguments << documentPath;
    arguments << extraArguments;

    QStringList lines;
    // The program ends with -1, which a parent process sees as 255 because an exit status keeps
    // eight bits.
    QCOMPARE(run(arguments, &lines), 255);
    QVERIFY2(hasLineStarting(lines, message), qPrintable(lines.join('\n')));
    QVERIFY(lines.contains(QStringLiteral("Aborted processing")));
    QVERIFY(!hasLineStarting(lines, QStringLiteral("Processed:")));
    // Nothing has run: the output file was never written, nor the overridden one.
    QVERIFY(!QFile::exists(m_outputPath));
    QVERIFY(!QFile::exists(path(QStringLiteral("elsewhere.csv"))));
    // Checks more of the line for the empty file: the document's path must be named, followed by
    // the reason, itself beginning with "File '".
    if (document == QLatin1String("empty"))
        QVERIFY(hasLineStarting(lines, QStringLiteral("Unable to open '%1': File '")
                                           .arg(QDir::toNativeSeparators(documentPath))));
}

void TestCommandLineRun::overrideRedirectsOutputAndInput()
{
    // The document points to an input that does not exist, so an exit code of 0 is only possible
    // when the override of "in" has taken effect.
    const QString document =
        writeDocument(QStringLiteral("doc.transform"), path(QStringLiteral("missing.csv")), false,
                      {{m_outputPath, QStringLiteral("out")}});
    // Made beforehand, so the test does not depend on whether a run creates missing folders.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("results")));
    // The document and relative values are taken against the working folder of the run.
    QVERIFY(document.endsWith(QLatin1String("/doc.transform")));
    QStringList lines;
    QCOMPARE(
        run({QStringLiteral("-cli"), QStringLiteral("doc.transform"), QStringLiteral("-verbosity"),
             QStringLiteral("3"), QStringLiteral("-file"), QStringLiteral("in=in.csv"),
             QStringLiteral("-file"), QStringLiteral("out=results/may.csv")},
            &lines),
        0);
    // The path in the document must be replaced by the override, not written in addition to it.
    QVERIFY(!QFile::exists(m_outputPath));
    QFile written(path(QStringLiteral("results/may.csv")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    QVERIFY(content.contains("Ada,36"));
    QVERIFY(content.contains("Cy,29"));
    QVERIFY(lines.contains(QStringLiteral("Outputs written: 1")));
}

void TestCommandLineRun::overrideOfFolderInput()
{
    // A folder input takes a folder location text; a missing folder aborts.
    const QString document = writeDocument(QStringLiteral("doc.transform"), m_inputPath, false,
                                           {{m_outputPath, QStringLiteral("out")}});
    // Turns the file input of writeDocument into a folder input. The text occurs once in the
    // document, since outputs carry no medium.
    QVERIFY(
        replaceInFile(document, QStringLiteral("medium=\"0\""), QStringLiteral("medium=\"2\"")));

    QStringList lines;
    QCOMPARE(run({QStringLiteral("-cli"), document, QStringLiteral("-folder"),
                  QStringLiteral("in=%1/nofolder/*.csv").arg(m_dir->path())},
                 &lines),
             255);
    // The message gives the value of the override whole, with the "*.csv" pattern, although it is
    // the folder part that is missing.
    QVERIFY2(
        hasLineStarting(
            lines, QStringLiteral("Folder '%1/nofolder/*.csv' does not exist").arg(m_dir->path())),
        qPrintable(lines.join('\n')));
}

void TestCommandLineRun::disabledOutputIsNotCounted()
{
    // The second output has write mode 0. It must appear in no count: the Processed line shows 1
    // Output(s) for two in the document, and it is no error that off.csv was not written.
    const QString document =
        writeDocument(QStringLiteral("doc.transform"), m_inputPath, false,
                      {{m_outputPath, QStringLiteral("out")},
                       {path(QStringLiteral("off.csv")), QStringLiteral("off"), 0}});
    QStringList lines;
    QCOMPARE(
        run({QStringLiteral("-cli"), document, QStringLiteral("-verbosity"), QStringLiteral("1")},
            &lines),
        0);
    QVERIFY2(lines.contains(
                 QStringLiteral("Processed: 1 Input(s), 0 Transform(s), 1 Output(s), 0 Chart(s)")),
             qPrintable(lines.join('\n')));
    QVERIFY(lines.contains(QStringLiteral("Results: 0 error(s)")));
    QVERIFY(!QFile::exists(path(QStringLiteral("off.csv"))));
}

void TestCommandLineRun::outputsOverwritingOneFile()
{
    // Two outputs with different aliases and the same path.
    const QString document =
        writeDocument(QStringLiteral("doc.transform"), m_inputPath, false,
                      {{m_outputPath, QStringLiteral("a")}, {m_outputPath, QStringLiteral("b")}});
    QStringList lines;
    QCOMPARE(
        run({QStringLiteral("-cli"), document, QStringLiteral("-verbosity"), QStringLiteral("3")},
            &lines),
        0);
    // Three numbers for one event: this line counts files written more than once, the warning
    // gives the writes to that file, 2, and "Outputs written" counts the file once. The exit code
    // stays 0, so overwriting is reported without failing the run.
    QVERIFY2(lines.contains(QStringLiteral("Overwritten multiple times: 1")),
             qPrintable(lines.join('\n')));
    QVERIFY(lines.contains(QStringLiteral("  Warning: Overwrote '%1' 2 times")
                               .arg(QDir::toNativeSeparators(m_outputPath))));
    QVERIFY(lines.contains(QStringLiteral("Outputs written: 1")));
}

// One written target of the overwrite check: a file of `format`, a sheet, and for workbooks
// the overwrite scope (0 the whole file, 1 the sheet alone).
struct CountedWrite {
    // The defaults suit a list written as {format, file, sheet}: the scope may be left out and is
    // then the sheet alone.
    int format = FormatDelimited;
    QString file;
    // Left empty for a text file, and for a workbook output that names no sheet.
    QString sheet;
    int scope = 1;
};
// Lets addColumn and QFETCH carry the list in a QVariant. It has to stand at file level, after the
// struct is complete and before the first use.
Q_DECLARE_METATYPE(QList<CountedWrite>)

void TestCommandLineRun::overwriteCountsBySheet_data()
{
    // Each row is a set of writes in the order in which the outputs are made, with the counts
    // above one that must result.
    QTest::addColumn<QList<CountedWrite>>("writes");
    QTest::addColumn<QStringList>("counted"); // "key=count", the keys relative to the folder
    const int xlsx = FormatExcelXlsx;
    // Both sheets are written once, so an empty list is expected: targets written a single time do
    // not appear in the counts.
    QTest::newRow("two sheets of one workbook")
        << QList<CountedWrite>{{xlsx, "book.xlsx", "S1"}, {xlsx, "book.xlsx", "S2"}}
        << QStringList();
    QTest::newRow("one sheet twice")
        << QList<CountedWrite>{{xlsx, "book.xlsx", "S1"}, {xlsx, "book.xlsx", "S1"}}
        << QStringList{"book.xlsx[S1]=2"};
    // The first write covers the whole file and the second only S2, yet both count for the
    // workbook. The key is then the file without a sheet.
    QTest::newRow("whole workbook and a sheet of it")
        << QList<CountedWrite>{{xlsx, "book.xlsx", "S1", 0}, {xlsx, "book.xlsx", "S2"}}
        << QStringList{"book.xlsx=2"};
    // Sheets are found without regard to case when written: "A" and "a" are one sheet, and
    // an output without a sheet writes "Quarrow".
    QTest::newRow("one sheet by two spellings")
        << QList<CountedWrite>{{xlsx, "book.xlsx", "A"}, {xlsx, "book.xlsx", "a"}}
        << QStringList{"book.xlsx[A]=2"};
    // Four writes, three of them to one sheet once case is ignored; "Other" was written once and
    // is left out. The key keeps the spelling of the first write. The comparison must go beyond
    // ASCII, or the capital and the small letter with umlaut would count as two sheets.
    QTest::newRow("one sheet by three spellings, outside ASCII")
        << QList<CountedWrite>{{xlsx, "book.xlsx", "\u00C4rger"},
                               {xlsx, "book.xlsx", "\u00E4RGER"},
                               {xlsx, "book.xlsx", "Other"},
                               {xlsx, "book.xlsx", "\u00E4rger"}}
        << QStringList{"book.xlsx[\u00C4rger]=3"};
    QTest::newRow("no sheet and the sheet it writes")
        << QList<CountedWrite>{{xlsx, "book.xlsx", ""}, {xlsx, "book.xlsx", "quarrow"}}
        << QStringList{"book.xlsx[Quarrow]=2"};
    QTest::newRow("one text file twice")
        << QList<CountedWrite>{{FormatDelimited, "out.csv", ""}, {FormatDelimited, "out.csv", ""}}
        << QStringList{"out.csv=2"};
}

// Outputs that write their own sheets into one workbook overwrite nothing of each other; the
// same sheet twice, or a whole file beside anything else, is counted.
void TestCommandLineRun::overwriteCountsBySheet()
{
    // Builds a small graph in this process: one source with a single column and row, linked to an
    // output for each write.
    QFETCH(QList<CountedWrite>, writes);
    QFETCH(QStringList, counted);
    SceneFixture fixture;
    auto *source = fixture.add(new StubItem(QStringLiteral("source"), true));
    source->setData({"a"}, {{"1"}});
    // The position of the next output, also used in its alias: out200, out400 and so on, which
    // keeps the aliases distinct.
    int x = 200;
    for (const CountedWrite &write : writes) {
        auto *output = fixture.add(new OutputNode(write.format, path(write.file), write.sheet,
                                                  QStringLiteral("out%1").arg(x)),
                                   x);
        // The options are fetched, changed in one field and set again, so the others keep the
        // values the node was made with.
        OutputOptions options = output->options();
        options.excel.overwriteSheet = write.scope;
        output->setOptions(options);
        fixture.link(source, output);
        x += 200;
    }
    fixture.runAll();
    QStringList found;
    // Taken after runAll(), when the outputs have run.
    const QMap<QString, int> counts = CommandLineRun::outputPathWriteCounts(fixture.scene());
    // A QMap is walked in the order of its keys, so the list has a fixed order to compare. The
    // folder is removed from the keys because its name differs from run to run; a sheet in
    // brackets at the end simply stays part of the name. "book.xlsx[S1]" with 2 becomes
    // "book.xlsx[S1]=2".
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        found << QStringLiteral("%1=%2")
                     .arg(
                         QDir(m_dir->path()).relativeFilePath(QDir::fromNativeSeparators(it.key())))
                     .arg(it.value());
    // Compares the complete lists, so a count that was not expected fails the test as much as a
    // missing one.
    QCOMPARE(found, counted);
}

// The document names a transform that does not exist. No verbosity is given, and the missing
// Processed line shows that the run is silent then, yet the message about the unknown name still
// has to come out.
void TestCommandLineRun::readerMessagesAreWrittenWhenSilent()
{
    const QString document =
        writeDocument(QStringLiteral("doc.transform"), m_inputPath, true,
                      {{m_outputPath, QStringLiteral("out")}}, QStringLiteral("No_Such_Thing"));
    QStringList lines;
    run({QStringLiteral("-cli"), document}, &lines);
    QVERIFY2(lines.join('\n').contains(QStringLiteral("No_Such_Thing")),
             qPrintable(lines.join('\n')));
    QVERIFY(!hasLineStarting(lines, QStringLiteral("Processed:")));
}

// A table of twelve cases, each run silent and at level 2, which makes 24 rows. The exit code and
// whether a result is written must not depend on the verbosity.
void TestCommandLineRun::brokenGraphs_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("verbosity");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("written");
    // Texts that some line of the console output must hold.
    QTest::addColumn<QStringList>("texts");

    // Expected at level 0 as well: it concerns the reading of the document and not the report of
    // the run.
    const QString notAdded = QStringLiteral("1 connection(s) without two different items");
    struct Case {
        const char *name;
        // The name of a document among the fixtures without its ending, or "deep" for one that the
        // test makes itself.
        const char *document;
        int exitCode;
        // Whether result.csv must hold something new after the run or still the text put there
        // before it.
        bool written;
        QStringList silent; // expected at every verbosity
        QStringList normal; // expected from verbosity 2 on
    };
    // Warnings and errors are kept apart here: a sort column that is gone lets the run succeed
    // with exit code 0, while a key that is not a number, or no key at all, fails the item and
    // gives 1. Only the document that cannot be read ends with 255.
    const QList<Case> cases = {
        {"plain sort", "sort", 0, true, {}, {QStringLiteral("  Transform: 'Sort'")}},
        {"connection to a missing id",
         "connection-to-missing-id",
         1,
         false,
         {notAdded},
         {QStringLiteral(" Output: "), QStringLiteral("Results: 2 error(s)")}},
        {"transform without input",
         "transform-without-input",
         1,
         false,
         {},
         {QStringLiteral("[1 upstream connection expected], Error")}},
        {"join with one input",
         "join-one-input",
         1,
         false,
         {},
         {QStringLiteral("[2 upstream connections expected], Error")}},
        // A sort column gone is left out, with its warning: the other levels sort, and with
        // none left the rows stay as they are.
        {"sort key gone",
         "sort-column-99",
         0,
         true,
         {},
         {QStringLiteral("Transform: 'Sort', Id=2, [No changes], Up to date"),
          QStringLiteral("Results: 0 error(s), 2 warning(s)")}},
        {"one of two sort keys gone",
         "sort-some-columns-missing",
         0,
         true,
         {},
         {QStringLiteral("Transform: 'Sort', Id=2, [Sorted], Up to date")}},
        {"sort key that is no number",
         "sort-unreadable-key",
         1,
         false,
         {},
         {QStringLiteral("['Sorting': 'zzz' is not a valid value], Error")}},
        {"sort without a key",
         "sort-no-key",
         1,
         false,
         {},
         {QStringLiteral("not set ('Sorting')], Error")}},
        {"dedupe column given by name",
         "dedupe-column-by-name",
         1,
         false,
         {},
         {QStringLiteral("['Columns': 'region' is not a valid value], Error")}},
        {"join without options",
         "join-without-options",
         1,
         false,
         {},
         {QStringLiteral("[2 options not set ('Top key column','Bottom key column')], Error"),
          QStringLiteral("Results: 2 error(s)")}},
        {"invalid regular expression",
         "filter-bad-regex",
         1,
         false,
         {},
         {QStringLiteral("[Invalid regular expression '[': ")}},
        {"nested too deep",
         "deep",
         255,
         false,
         {QStringLiteral("more than 64 levels deep"), QStringLiteral("Aborted processing")},
         {}},
    };
    for (const Case &c : cases) {
        for (int verbosity : {0, 2}) {
            // The texts for silent runs are expected at level 2 too, with those of the report
            // added. For "connection to a missing id" that makes one text at level 0 and three at
            // level 2.
            QStringList texts = c.silent;
            if (verbosity >= 2)
                texts += c.normal;
            // The verbosity is part of the row's name so that the two rows of a case can be told
            // apart and run singly.
            QTest::addRow("%s, verbosity %d", c.name, verbosity)
                << QString::fromLatin1(c.document) << verbosity << c.exitCode << c.written << texts;
        }
    }
}

void TestCommandLineRun::brokenGraphs()
{
    QFETCH(QString, document);
    QFETCH(int, verbosity);
    QFETCH(int, exitCode);
    QFETCH(bool, written);
    QFETCH(QStringList, texts);

    // The fixture folder is a macro that must expand to a string literal, because it is joined
    // with the path by the compiler.
    const QDir fixtures(QStringLiteral(QUARROW_FIXTURES "/document/graphs"));
    const QString documentPath = path(QStringLiteral("doc.transform"));
    // 30000 elements opened inside each other and none closed. The program has to stop at its
    // limit of 64 levels; a reader that went down by recursion without a limit could use up its
    // stack.
    if (document == QLatin1String("deep")) {
        QFile file(documentPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE Quarrow>\n<root>" + QByteArray("<a>").repeated(30000) + "\n");
    } else {
        QVERIFY(
            QFile::copy(fixtures.filePath(document + QStringLiteral(".transform")), documentPath));
    }
    QVERIFY(QFile::copy(fixtures.filePath(QStringLiteral("sales.csv")),
                        path(QStringLiteral("sales.csv"))));
    // A result of an earlier run: a run that produces nothing must leave it alone.
    const QString result = path(QStringLiteral("result.csv"));
    {
        // The braces end the life of the QFile, which writes out and closes the file before the
        // child is started.
        QFile stale(result);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale\n");
    }

    QStringList lines;
    // Both overrides are relative names, so the run reads the copied sales.csv and writes
    // result.csv in the test's folder whatever paths the document holds.
    QCOMPARE(
        run({QStringLiteral("-cli"), documentPath, QStringLiteral("-verbosity"),
             QString::number(verbosity), QStringLiteral("-file"), QStringLiteral("sales=sales.csv"),
             QStringLiteral("-file"), QStringLiteral("result=result.csv")},
            &lines),
        exitCode);
    const QString output = lines.join(QLatin1Char('\n'));
    for (const QString &text : texts)
        QVERIFY2(output.contains(text), qPrintable(text + "\n---\n" + output));
    QFile file(result);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old text still there means that nothing was written. A result that was deleted does not
    // pass as "not written", since opening the file above would already have failed.
    QCOMPARE(file.readAll() != "stale\n", written);
}

void TestCommandLineRun::optionsLeftEmptyWithAMeaning_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("expected");
    // Only row keys: one line for each region with its sum, and a last line with the total, 62 +
    // 58 + 33 + 125 = 278.
    QTest::newRow("pivot with row keys only")
        << "pivot-row-keys-only" << QStringList{"region,Grand Sum", "East,62",  "North,58",
                                                "South,33",         "West,125", "Grand Sum,278"};
    // The same sums the other way round: the regions are now the columns and a single line holds
    // 62, 58, 33, 125 and the total 278.
    QTest::newRow("pivot with column keys only")
        << "pivot-column-keys-only"
        << QStringList{"region,East,North,South,West,Grand Sum", "Grand Sum,62,58,33,125,278"};
    // The unnamed key and value columns are written under their numbers.
    QTest::newRow("gather with empty names")
        << "gather-empty-names"
        << QStringList{"id,date,region,product,customer,note,7,8",
                       "0,2024-01-01,North,P9,C8,plain,qty,16",
                       "0,2024-01-01,North,P9,C8,plain,price,380.72"};
}

// The window warns about these options, but their empty value is a choice the transform
// carries out: the run writes the result and reports no error.
void TestCommandLineRun::optionsLeftEmptyWithAMeaning()
{
    QFETCH(QString, document);
    QFETCH(QStringList, expected);
    const QDir fixtures(QStringLiteral(QUARROW_FIXTURES "/document/graphs"));
    const QString documentPath = path(QStringLiteral("doc.transform"));
    // No override is given in this test, so the paths in the document itself have to lead to the
    // copies in this folder.
    QVERIFY(QFile::copy(fixtures.filePath(document + QStringLiteral(".transform")), documentPath));
    QVERIFY(QFile::copy(fixtures.filePath(QStringLiteral("sales.csv")),
                        path(QStringLiteral("sales.csv"))));
    QStringList lines;
    QCOMPARE(run({QStringLiteral("-cli"), documentPath, QStringLiteral("-verbosity"),
                  QStringLiteral("3")},
                 &lines),
             0);
    // The comma after the count matters: the text continues with the warnings, whose number is
    // left open here.
    QVERIFY2(hasLineStarting(lines, QStringLiteral("Results: 0 error(s),")),
             qPrintable(lines.join('\n')));
    QFile file(path(QStringLiteral("result.csv")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Carriage returns are removed first, so the comparison holds for both kinds of line end.
    const QStringList written =
        QString::fromUtf8(file.readAll()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    // Only as many lines as expected are compared, so later rows and the empty piece after the
    // last line end do not count. A file with too few lines still fails, because mid() then
    // returns a shorter list.
    QCOMPARE(written.mid(0, expected.size()), expected);
}

// One file per value with a row that reaches no file fails the item, but the files it did
// write are written: the report counts and lists them.
void TestCommandLineRun::filesWrittenByAFailedItemAreListed()
{
    {
        // The file of init() is replaced. The third row has an empty file name and is the one that
        // reaches no file.
        QFile input(m_inputPath);
        QVERIFY(input.open(QIODevice::WriteOnly | QIODevice::Truncate));
        input.write("file,v\nA.csv,1\nB.csv,2\n,3\n");
    }
    const QString document = writeDocument(QStringLiteral("doc.transform"), m_inputPath, false,
                                           {{m_outputPath, QStringLiteral("out")}});
    // The blank after "<output" keeps the search from also matching the "<outputs>" tag. Column 1
    // is the first column, "file", whose values name the files to write.
    QVERIFY(
        replaceInFile(document, QStringLiteral("<output "),
                      QStringLiteral("<output single_or_multi=\"1\" multi_file_column=\"1\" ")));
    QStringList lines;
    // The exit code reports the row that was lost, while the lines below still name two written
    // files: an item can be in error and have written.
    QCOMPARE(
        run({QStringLiteral("-cli"), document, QStringLiteral("-verbosity"), QStringLiteral("3")},
            &lines),
        1);
    QVERIFY(QFileInfo::exists(path(QStringLiteral("A.csv"))));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("B.csv"))));
    QVERIFY2(lines.contains(QStringLiteral("Outputs written: 2")), qPrintable(lines.join('\n')));
    QVERIFY(lines.contains(QStringLiteral("  %1").arg(path(QStringLiteral("A.csv")))));
    QVERIFY(lines.contains(QStringLiteral("  %1").arg(path(QStringLiteral("B.csv")))));
}

void TestCommandLineRun::writePastTheFileSizeLimit_data()
{
    QTest::addColumn<int>("writeMode");
    // Cast to int because the column is declared as int, and a value of another type is refused
    // when the row is filled.
    QTest::newRow("append") << int(WriteAppend);
    QTest::newRow("overwrite") << int(WriteOverwrite);
}

// Under a file size limit ("ulimit -f") a write that reaches it fails with the system's reason
// instead of ending the program: the file is left as it was before the run.
void TestCommandLineRun::writePastTheFileSizeLimit()
{
    // Checked for both modes, because appending would extend the old file and overwriting would
    // replace it, and in both cases the old content must survive.
    QFETCH(int, writeMode);
    {
        QFile input(m_inputPath);
        QVERIFY(input.open(QIODevice::WriteOnly | QIODevice::Truncate));
        input.write("name,age\n");
        // A row takes at least 11 bytes, as in "person 0,0" with its line end, so 2000 rows come
        // to 22000 bytes or more, well past the 8192 set below.
        for (int i = 0; i < 2000; ++i)
            input.write(QStringLiteral("person %1,%2\n").arg(i).arg(i % 90).toUtf8());
    }
    const QByteArray old = "name,age\nAda,36\n";
    {
        QFile target(m_outputPath);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write(old);
    }
    const QString document = writeDocument(QStringLiteral("doc.transform"), m_inputPath, false,
                                           {{m_outputPath, QStringLiteral("out"), writeMode}});
    QuarrowRunOptions options = runOptions();
    // Set for the child only. This process has already written the larger input and is not
    // limited.
    options.fileSizeLimit = 8192;
    const QuarrowRunResult result = runQuarrow(
        {QStringLiteral("-cli"), document, QStringLiteral("-verbosity"), QStringLiteral("3")},
        options);
    const QString output = result.lines().join(QLatin1Char('\n'));
    // QVERIFY2 in place of QCOMPARE, so that a wrong exit code comes with the program's output.
    QVERIFY2(result.exitCode == 1, qPrintable(output));
    // The system's text for EFBIG, the error a write gets at the limit once the signal SIGXFSZ
    // does not end the process.
    QVERIFY2(output.contains(QStringLiteral("File too large")), qPrintable(output));
    QVERIFY(output.contains(QStringLiteral("Results: 1 error(s)")));
    QFile target(m_outputPath);
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), old);
    // The pattern also matches names that begin with out.csv, so a temporary file left beside the
    // target would show up here.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("out.csv*")}, QDir::Files),
             QStringList{QStringLiteral("out.csv")});
}

// Memory that runs out in an item (here under an address space limit) ends that item in Error
// with its name, and the run still writes its report.
void TestCommandLineRun::outOfMemoryEndsTheItemAndReports()
{
    if (addressSanitizerBuild)
        QSKIP("AddressSanitizer's shadow memory does not fit the address space limit");
    QString document =
        writeDocument(QStringLiteral("doc.transform"), m_inputPath, true,
                      {{m_outputPath, QStringLiteral("out")}}, QStringLiteral("Copy"));
    // Gives the transform a column and a number of copies that cannot fit. The text searched for
    // has to agree with what writeDocument writes for a transform other than Sort; if it does not,
    // the test stops here.
    QVERIFY(replaceInFile(document, QStringLiteral("name=\"Copy\" pos_v12=\"150&#31;0\"/>"),
                          QStringLiteral("name=\"Copy\" pos_v12=\"150&#31;0\"><parameters>"
                                         "<parameter type=\"1\" name=\"Columns\" value=\"1\"/>"
                                         "<parameter type=\"8\" name=\"Copies\" "
                                         "value=\"999999999\"/></parameters></transform>")));
    QuarrowRunOptions options = runOptions();
    // 1 GiB, or 1073741824 bytes. Even at one byte a copy, the 999999999 copies would take about
    // 93 per cent of it, with the program itself still to fit in.
    options.addressSpaceLimit = qint64(1) << 30;
    const QuarrowRunResult result = runQuarrow(
        {QStringLiteral("-cli"), document, QStringLiteral("-verbosity"), QStringLiteral("2")},
        options);
    const QString output = result.lines().join(QLatin1Char('\n'));
    QVERIFY2(result.exitCode == 1, qPrintable(output));
    // The message uses the name shown to the user, 'Copy Cols', where the document says "Copy".
    QVERIFY2(output.contains(QStringLiteral("Processing stopped: out of memory in Transform "
                                            "'Copy Cols' (Id=2)")),
             qPrintable(output));
    QVERIFY(output.contains(QStringLiteral("[Out of memory], Error")));
    // The input is counted as processed and the transform is not. The two errors are the transform
    // and the output below it, which got no data.
    QVERIFY(output.contains(QStringLiteral("Processed: 1 Input(s), 0 Transform(s)")));
    QVERIFY(output.contains(QStringLiteral("Results: 2 error(s)")));
    QVERIFY(!QFileInfo::exists(m_outputPath));
}

void TestCommandLineRun::logFileAppendsOrOverwrites()
{
    const QString document = writeDocument(QStringLiteral("doc.transform"), m_inputPath, false,
                                           {{m_outputPath, QStringLiteral("out")}});
    const QString log = path(QStringLiteral("run.log"));
    // Shared by the three runs, so they differ only in the "-overwrite" added to the last.
    const QStringList arguments{QStringLiteral("-cli"),       document,
                                QStringLiteral("-verbosity"), QStringLiteral("2"),
                                QStringLiteral("-log"),       log};
    QStringList lines;
    QCOMPARE(run(arguments, &lines), 0);
    QVERIFY(hasLineStarting(lines, QStringLiteral("Log: ")));
    QCOMPARE(run(arguments), 0);

    // Reads the log anew at each call. A log that cannot be opened gives an empty text, which the
    // count after it then reports as 0.
    auto logText = [&]() {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QString text = logText();
    // One Processed line from each of the two runs: without "-overwrite" the second is added
    // behind the first.
    QCOMPARE(text.count(QStringLiteral("Processed: ")), 2);
    QVERIFY(text.contains(QStringLiteral("File: '")));
    // The line that names the log belongs to the console only, where the first run was checked for
    // it.
    QVERIFY(!text.contains(QStringLiteral("Log: ")));

    // The list is const, so the option is added to a copy. The log then holds the third run alone,
    // and the count falls from 2 to 1.
    QCOMPARE(run(QStringList(arguments) << QStringLiteral("-overwrite")), 0);
    text = logText();
    QCOMPARE(text.count(QStringLiteral("Processed: ")), 1);
}

void TestCommandLineRun::logOnFileOfTheRunIsRefused_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("message");
    QTest::newRow("the input") << "in.csv"
                               << "is the file of Input 'in.csv' (Id=1): it is not written";
    // The link has a name of its own, so comparing paths as text would not find it. The message
    // names the input behind the link.
    QTest::newRow("a link to the input")
        << "link.log"
        << "is the file of Input 'in.csv' (Id=1): it is not written";
    QTest::newRow("the output") << "old.csv"
                                << "is the file of Output";
    QTest::newRow("the document") << "doc.transform"
                                  << "is the document: it is not written";
}

void TestCommandLineRun::logOnFileOfTheRunIsRefused()
{
    QFETCH(QString, log);
    QFETCH(QString, message);
    // Made before the run so that there is something to lose: its text must still be "kept" at the
    // end.
    const QString oldOutput = path(QStringLiteral("old.csv"));
    {
        QFile file(oldOutput);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept\n");
    }
    // A symbolic link to the input, used by the second data row and made for the others too, where
    // it has no effect.
    QVERIFY(QFile::link(m_inputPath, path(QStringLiteral("link.log"))));
    const QString document = writeDocument(QStringLiteral("doc.transform"), m_inputPath, false,
                                           {{oldOutput, QStringLiteral("out")}});
    auto bytes = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Taken before the run and compared afterwards, since the log option names one of these files
    // in most rows.
    const QByteArray documentBytes = bytes(document);
    const QByteArray inputBytes = bytes(m_inputPath);

    QStringList lines;
    // "-overwrite" makes the check strict: a log opened before the refusal would empty the file it
    // names.
    QCOMPARE(run({QStringLiteral("-cli"), document, QStringLiteral("-verbosity"),
                  QStringLiteral("2"), QStringLiteral("-log"), log, QStringLiteral("-overwrite")},
                 &lines),
             255);
    // Both texts have to be in the same line, so the name of the log and the reason for refusing
    // it belong together.
    QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                         [&](const QString &line) {
                             return line.startsWith(QStringLiteral("Log file '")) &&
                                    line.contains(message);
                         }),
             qPrintable(lines.join('\n')));
    QVERIFY(lines.contains(QStringLiteral("Aborted processing")));
    // Nothing was truncated and nothing ran.
    QCOMPARE(bytes(document), documentBytes);
    QCOMPARE(bytes(m_inputPath), inputBytes);
    QCOMPARE(bytes(oldOutput), QByteArray("kept\n"));
}

void TestCommandLineRun::failedLogWriteFailsTheRun()
{
    // /dev/full accepts being opened and fails each write with "No space left on device", which
    // gives a failing log without filling a disk.
    if (!QFileInfo(QStringLiteral("/dev/full")).exists())
        QSKIP("no /dev/full here");
    const QString document = writeDocument(QStringLiteral("doc.transform"), m_inputPath, false,
                                           {{m_outputPath, QStringLiteral("out")}});
    QStringList lines;
    // The items succeed, so the 1 comes from the log alone.
    QCOMPARE(run({QStringLiteral("-cli"), document, QStringLiteral("-verbosity"),
                  QStringLiteral("2"), QStringLiteral("-log"), QStringLiteral("/dev/full")},
                 &lines),
             1);
    QVERIFY2(lines.contains(
                 QStringLiteral("Unable to write log file '/dev/full': No space left on device")),
             qPrintable(lines.join('\n')));
    // The run itself did its work.
    QVERIFY(QFile::exists(m_outputPath));
}

// A plain name is made in the test's folder, while "/dev/zero" is used as it is. The device would
// deliver bytes without end if it were read.
void TestCommandLineRun::inputThatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("named pipe") << "pipe";
    QTest::newRow("device") << "/dev/zero";
    QTest::newRow("link to a device") << "zero-link.csv";
}

void TestCommandLineRun::inputThatIsNoRegularFile()
{
    QFETCH(QString, input);
    // Opened for reading, a pipe without a writer would block the run for ever.
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0600), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("zero-link.csv"))));
    // path() accepts relative names only, so the absolute device path has to go around it.
    const QString inputPath = input.startsWith('/') ? input : path(input);
    const QString document = writeDocument(QStringLiteral("doc.transform"), inputPath, false,
                                           {{m_outputPath, QStringLiteral("out")}});
    QStringList lines;
    QCOMPARE(
        run({QStringLiteral("-cli"), document, QStringLiteral("-verbosity"), QStringLiteral("3")},
            &lines),
        1);
    // For the link the message carries the link's own path and not the device it leads to,
    // although the judgement is about the target.
    QVERIFY2(lines.contains(QStringLiteral("    Warning: '%1' is not a regular file")
                                .arg(QDir::toNativeSeparators(inputPath))),
             qPrintable(lines.join('\n')));
    QVERIFY(!QFile::exists(m_outputPath));
}

// Works on a scene in this process, because the changed paths of single items can be looked at
// directly here.
void TestCommandLineRun::overrideReachesEveryItemWithAlias()
{
    GraphScene scene;
    // The first two inputs share the alias "in"; the third differs only in case and must be left
    // alone.
    auto *first = new InputNode(FormatDelimited, QStringLiteral("/old/a.csv"), QString(),
                                QStringLiteral("in"));
    auto *second = new InputNode(FormatDelimited, QStringLiteral("/old/b.csv"), QString(),
                                 QStringLiteral("in"));
    auto *other = new InputNode(FormatDelimited, QStringLiteral("/old/c.csv"), QString(),
                                QStringLiteral("In"));
    auto *output = new OutputNode(FormatExcelXlsx, QStringLiteral("/old/out.xlsx"),
                                  QStringLiteral("Old"), QStringLiteral("out"));
    // The casts give the list one element type, which a mix of input and output pointers would not
    // have. The scene owns the items once they are added and deletes them at the end.
    for (QGraphicsItem *item :
         {static_cast<QGraphicsItem *>(first), static_cast<QGraphicsItem *>(second),
          static_cast<QGraphicsItem *>(other), static_cast<QGraphicsItem *>(output)})
        scene.addItem(item);

    bool inputChanged = false;
    QString error;
    // The blanks around the alias are there on purpose: it must be trimmed before it is compared.
    QVERIFY(CommandLineRun::applyAliasOverride(&scene, QStringLiteral(" in "), m_inputPath,
                                               inputChanged, error));
    QVERIFY(inputChanged);
    QCOMPARE(first->path(), m_inputPath);
    QCOMPARE(second->path(), m_inputPath);
    // Aliases are compared with case.
    QCOMPARE(other->path(), QStringLiteral("/old/c.csv"));

    // The value is split into the path and the sheet in brackets. Neither the folder nor the file
    // exists, so an output's target is not checked here as an input's file is.
    QVERIFY(CommandLineRun::applyAliasOverride(&scene, QStringLiteral("out"),
                                               QStringLiteral("/new/book.xlsx[Sales]"),
                                               inputChanged, error));
    // The variable was true from the call before, so this shows that the function sets it to false
    // and does not merely leave it alone.
    QVERIFY(!inputChanged);
    QCOMPARE(output->path(), QStringLiteral("/new/book.xlsx"));
    QCOMPARE(output->sheet(), QStringLiteral("Sales"));
}

void TestCommandLineRun::bundledExampleRuns()
{
    // The document scripts/run runs where there is no display.
    const QString example =
        QDir(QStringLiteral(QUARROW_FIXTURES))
            .absoluteFilePath(QStringLiteral("../../examples/example.transform"));
    QVERIFY(QFile::exists(example));
    QStringList lines;
    // The alias "sorted" is the example's output. Redirecting it puts the result in the test's
    // folder and leaves the examples folder as it is.
    QCOMPARE(
        run({QStringLiteral("-cli"), example, QStringLiteral("-verbosity"), QStringLiteral("1"),
             QStringLiteral("-file"), QStringLiteral("sorted=%1").arg(m_outputPath)},
            &lines),
        0);
    QVERIFY2(lines.contains(QStringLiteral("Results: 0 error(s)")), qPrintable(lines.join('\n')));
    QFile output(m_outputPath);
    // Text mode turns carriage return and line feed into a plain line feed, so the row compared
    // below has no stray character at its end.
    QVERIFY(output.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList rows = QString::fromUtf8(output.readAll()).split(QLatin1Char('\n'));
    // Sorted by age, oldest first.
    QVERIFY(rows.size() > 2);
    // Row 0 is the header, so index 1 is the first person. The size check above keeps at() within
    // the list.
    QCOMPARE(rows.at(1), QStringLiteral("Sam Whitaker,York,52"));
}

// The program is a plain executable: started by the dynamic loader by hand, as debuggers and
// tools that wrap programs do, it runs as it does when started directly.
void TestCommandLineRun::startedThroughTheLoader()
{
    // The usual place of the 64-bit x86 loader of glibc. On a system without it the test is
    // skipped.
    const QString loader = QStringLiteral("/lib64/ld-linux-x86-64.so.2");
    if (!QFile::exists(loader))
        QSKIP("no dynamic loader at the usual place");
    const QString document = writeDocument(QStringLiteral("loader.transform"), m_inputPath, true,
                                           {OutputSpec{m_outputPath, QStringLiteral("out")}});
    QuarrowRunOptions options;
    options.workingDirectory = m_dir->path();
    options.home = m_dir->path();
    options.configHome = path(QStringLiteral("config"));
    // The one option that differs from runOptions(): the program is then handed to the loader to
    // be started.
    options.loader = loader;
    const QuarrowRunResult result = runQuarrow({QStringLiteral("-cli"), document}, options);
    QVERIFY2(result.exitCode == 0, qPrintable(result.lines().join('\n')));
    QVERIFY(QFile::exists(m_outputPath));
}

// What the program was given as its environment is what it runs with, and so what every
// program it starts inherits: nothing is added on the way in.
void TestCommandLineRun::environmentStaysAsGiven()
{
    QProcess program;
    QuarrowRunOptions options;
    options.workingDirectory = m_dir->path();
    options.home = m_dir->path();
    options.configHome = path(QStringLiteral("config"));
    // No "-cli" is passed, so the program starts as a window application and needs to be given a
    // platform that works without a display.
    options.platform = QStringLiteral("offscreen");
    startQuarrow(program, {}, options);
    QVERIFY(program.waitForStarted());
    // The process id is only known once the program has started, so this must follow
    // waitForStarted().
    const QString proc = QStringLiteral("/proc/%1/").arg(program.processId());
    // Opens the file again at each call, which the wait below depends on: the list of mapped files
    // grows while the program starts. Files under /proc state no size, and readAll() reads them up
    // to their end.
    const auto read = [&proc](const QString &name) {
        QFile file(proc + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Once the platform plugin is loaded (the application object is made), the program is past
    // every step of its start; the plugin is loaded from its own file whether the program's
    // libraries are shared or linked in.
    QTRY_VERIFY_WITH_TIMEOUT(read(QStringLiteral("maps")).contains("libqoffscreen"), 30000);
    QStringList running;
    // The entries are separated by zero bytes, with one after the last as well, so the split ends
    // in an empty piece that is skipped. The kernel shows the block the process was last started
    // with, so a program that had started itself again with a variable added would be noticed
    // here.
    for (const QByteArray &entry : read(QStringLiteral("environ")).split('\0')) {
        if (!entry.isEmpty())
            running << QString::fromLocal8Bit(entry);
    }
    // Must come after both reads, because the folder under /proc disappears with the process.
    program.kill();
    program.waitForFinished();
    QStringList given = program.processEnvironment().toStringList();
    // Both lists are sorted, since the order of the variables has no meaning and need not agree.
    running.sort();
    given.sort();
    QCOMPARE(running, given);
}

// Written out instead of using QTEST_MAIN because the platform has to be set before the
// QApplication is made, which is when Qt loads it. The test object comes after the application, as
// its graph items need one.
int main(int argc, char **argv)
{
    // Canvas items need a widget application; the child processes choose their own platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestCommandLineRun test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_commandlinerun.moc"
