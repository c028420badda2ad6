// Chart items in command-line runs without a display: the file written, the report lines,
// the exit code, and "-file" overrides of a chart's path.

#include "support/quarrowprocess.h"

#include "charts/chartnode.h"
#include "data/enumerationsui.h"
#include "data/fileformat.h"
#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "document/documentreader.h"
#include "input/inputnode.h"
#include "panes/chartitemwidget.h"
#include "panes/itempane.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "widgets/multiplecolumnswidget.h"
#include "widgets/singlecolumnfilteredwidget.h"
#include "widgets/widgetutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QSpinBox>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The parts of the generated document that vary between tests. The defaults describe a chart
// connected to the input and plotting its second column.
struct ChartSpec {
    // Has no default: a test sets it to a full path in its temporary folder, and writeDocument
    // encodes it.
    QString path;
    QString alias = QStringLiteral("ch");
    bool connected = true;
    // Written as item id, asterisk and column number from 1, so "1*2" is the second column of item
    // 1. The text goes into the XML unescaped, so several columns are joined with the character
    // reference for separator 31.
    QString yColumns = QStringLiteral("1*2");
};

// Returns empty data both for an empty file and for one that cannot be opened, so callers must
// know by other means that the file exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TstChartCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // The file dialog keeps its state in the user's configuration: here in the test's own
    // temporary folder, which goes with the test.
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", QDir(QDir::tempPath()).filePath("config").toLocal8Bit());
    }
    void init();
    void scatterWrittenThenOverwritten();
    void chartSetUpInPanelRunsFromCommandLine();
    void tooManyPointsFails();
    void fileOverrideRepointsChart();
    void failuresExitWithError_data();
    void failuresExitWithError();
    void refusedTargetsStayAsTheyWere_data();
    void refusedTargetsStayAsTheyWere();
    void windowAndCommandLineWriteOneChart_data();
    void windowAndCommandLineWriteOneChart();

private:
    // Usable only after init, which creates the folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void writeInput(const QString &text);
    QString writeDocument(const ChartSpec &chart, const QString &inputAlias = "in");
    // Returns the exit code and replaces the contents of lines with the output of this run.
    int run(const QStringList &arguments, QStringList *lines);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstChartCommandLine::init()
{
    // Replacing the pointer deletes the folder of the previous test or row, so no separate cleanup
    // slot is needed.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    writeInput(QStringLiteral("x,y\n1,2\n2,4\n3,3\n"));
}

void TstChartCommandLine::writeInput(const QString &text)
{
    // Opening for writing truncates the file, so a test that calls this again replaces the rows
    // written by init. The file is closed on return, before a program run reads it.
    QFile file(path("in.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

QString TstChartCommandLine::writeDocument(const ChartSpec &chart, const QString &inputAlias)
{
    // All six values go through one arg call, which substitutes in a single pass. The encoded
    // paths contain sequences such as %2F, and chained calls would take the %2 in them for a place
    // marker.
    const QString text =
        QStringLiteral(
            "<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/></meta>\n<inputs>\n"
            "<input medium=\"0\" id=\"1\" header=\"1\" path=\"%1\" file_type=\"0\" alias=\"%2\" "
            "delimiter=\"1\" pos_v12=\"0&#31;0\"/>\n</inputs>\n<transforms/>\n<outputs/>\n"
            "<charts>\n<chart id=\"5\" chart_type=\"1\" chart_x_column=\"1*1\" "
            "chart_y_columns=\"%3\" write_file=\"1\" path=\"%4\" alias=\"%5\" "
            "pos_v12=\"300&#31;0\"/>\n</charts>\n<notes/>\n<connections>%6</connections>\n"
            "</root>\n")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(path("in.csv"))), inputAlias,
                 chart.yColumns, QString::fromLatin1(QUrl::toPercentEncoding(chart.path)),
                 chart.alias,
                 chart.connected ? QStringLiteral("<connection start_id=\"1\" end_id=\"5\"/>")
                                 : QString());
    // The name is fixed, so a second call in the same test overwrites the first document.
    const QString file = path("doc.transform");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    out.write(text.toUtf8());
    return file;
}

int TstChartCommandLine::run(const QStringList &arguments, QStringList *lines)
{
    // No platform named: "-cli" must draw the charts on the offscreen platform by itself.
    QuarrowRunOptions options;
    // Both the working directory and the home are the test's folder: relative paths on the command
    // line resolve there, and the user's own configuration is not read.
    options.workingDirectory = m_dir->path();
    options.home = m_dir->path();
    options.configHome = path("config");
    const QuarrowRunResult result = runQuarrow(arguments, options);
    *lines = result.lines();
    return result.exitCode;
}

// Runs one document twice to see the two report messages, for a new file and for an existing one.
void TstChartCommandLine::scatterWrittenThenOverwritten()
{
    ChartSpec chart;
    chart.path = path("chart.png");
    const QString document = writeDocument(chart);
    const QString shown = QDir::toNativeSeparators(chart.path);
    QStringList lines;
    QCOMPARE(run({document, "-cli", "-verbosity", "4"}, &lines), 0);
    // The document states no image size, so this is also the check of the default.
    QCOMPARE(QImage(chart.path).size(), QSize(1024, 1024));
    QVERIFY(lines.contains(QStringLiteral("    Info: Created file '%1'").arg(shown)));
    QVERIFY(lines.contains("Processed: 1 Input(s), 0 Transform(s), 0 Output(s), 1 Chart(s)"));
    QVERIFY(lines.contains("Charts written: 1"));
    QVERIFY(lines.contains(QStringLiteral("  %1").arg(chart.path)));

    // Nothing changed except that the file now exists, which is what turns Created into Overwrote.
    QCOMPARE(run({document, "-cli", "-verbosity", "4"}, &lines), 0);
    QVERIFY(lines.contains(QStringLiteral("    Info: Overwrote file '%1'").arg(shown)));
}

// A chart set up only through its panel (Scatter, X, Y, write to file, PNG 1024 x 1024) and
// saved runs from the command line and writes its file.
void TstChartCommandLine::chartSetUpInPanelRunsFromCommandLine()
{
    // Declared outside the inner block so that the settings folder outlives the scene.
    ScratchSettings scratch;
    const QString document = path("panel.transform");
    const QString chartPath = path("panel.png");
    {
        // The block destroys the scene and the panel before the separate process opens the saved
        // document.
        SceneFixture scene;
        auto *input =
            scene.add(new InputNode(FormatDelimited, path("in.csv"), QString(), "in"), 0, 0);
        auto *chart = scene.add(new ChartNode(QStringLiteral("chart")), 300, 0);
        scene.link(input, chart);
        scene.runAll();
        ItemPane pane;
        pane.setSelectedItems({chart});
        auto *panel = qobject_cast<ChartItemWidget *>(pane.itemWidget());
        QVERIFY(panel);
        panel->chartTypeCombo()->setCurrentIndex(
            panel->chartTypeCombo()->findData(int(ChartScatter)));
        // Two input columns give three entries, so one entry is not a column and row 1 is selected
        // below, not row 0.
        QCOMPARE(panel->xColumnChooser()->count(), 3);
        panel->xColumnChooser()->setCurrentIndex(1);
        panel->yColumnsList()->setCheckedColumns({ColumnIndex(1)});
        // Checking "write to file" without a path asks for the file at once.
        QTimer answer;
        // The dialog is modal and blocks inside setChecked, so the answer must come from a timer
        // started beforehand, which fires in the dialog's own event loop.
        answer.setInterval(5);
        connect(&answer, &QTimer::timeout, [&] {
            // Until the file dialog is the active modal window the cast gives null, and the next
            // tick tries again.
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                answer.stop();
                dialog->selectFile(chartPath);
                // QFileDialog declares accept as protected while QDialog has it public. The call
                // is virtual, so the file dialog's version still runs.
                static_cast<QDialog *>(dialog)->accept();
            }
        });
        answer.start();
        panel->writeToFileCheck()->setChecked(true);
        // Stops the timer even if no dialog ever appeared.
        answer.stop();
        panel->widthSpin()->setValue(1024);
        panel->heightSpin()->setValue(1024);
        QCOMPARE(chart->path(), chartPath);
        QVERIFY(chart->writesFile());
        QCOMPARE(chart->settings().imageType, int(ChartImagePng));
        QString errorText;
        QVERIFY2(saveDocument(nullptr, scene.scene(), document, QString(), false, BatchSettings(),
                              errorText),
                 qPrintable(errorText));
        // Any file the window may have written is removed, so the image checked below must come
        // from the command-line run.
        QFile::remove(chartPath);
    }
    QStringList lines;
    QCOMPARE(run({document, "-cli"}, &lines), 0);
    QCOMPARE(QImage(chartPath).size(), QSize(1024, 1024));
}

// The limit counts points over all Y columns: 6000 rows times 2 columns is 12000, above 10,000,
// although either column alone would fit.
void TstChartCommandLine::tooManyPointsFails()
{
    QString csv = QStringLiteral("x,a,b\n");
    for (int r = 0; r < 6000; ++r)
        csv += QStringLiteral("%1,%1,%1\n").arg(r);
    writeInput(csv);
    ChartSpec chart;
    chart.path = path("big.png");
    chart.yColumns = QStringLiteral("1*2&#31;1*3");
    QStringList lines;
    QCOMPARE(run({writeDocument(chart), "-cli", "-verbosity", "3"}, &lines), 1);
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.contains("Scatter charts can display a maximum of 10,000 data points");
    }));
    QVERIFY(lines.contains("Results: 1 error(s), 1 warning(s)"));
    // A chart that is refused must not leave a partial or empty file behind.
    QVERIFY(!QFile::exists(chart.path));
}

void TstChartCommandLine::fileOverrideRepointsChart()
{
    ChartSpec chart;
    chart.path = path("chart.png");
    QStringList lines;
    const QString document = writeDocument(chart);
    // The override value is relative and lands in the working directory, which is the test's
    // folder. The path in the document is not written at all.
    QCOMPARE(run({document, "-cli", "-file", "ch=moved.png"}, &lines), 0);
    QVERIFY(QFile::exists(path("moved.png")));
    QVERIFY(!QFile::exists(chart.path));

    // An alias shared by an input and a chart is refused: one value cannot serve both.
    chart.alias = QStringLiteral("in");
    // The abort code -1 shows as 255.
    QCOMPARE(run({writeDocument(chart), "-cli", "-file", "in=other.csv"}, &lines), 255);
    QVERIFY(lines.contains("Input and Chart items cannot have the same alias ('in')."));
}

void TstChartCommandLine::failuresExitWithError_data()
{
    QTest::addColumn<QString>("chartPath");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("line");
    // The place marker stays in the text because init creates the row's folder only after this
    // function has run. The system's own error text is used, so the row does not depend on its
    // wording.
    QTest::newRow("missing folder") << "missing/chart.png" << true
                                    << "    Warning: Unable to write to file '%1': " +
                                           QString::fromLocal8Bit(std::strerror(ENOENT));
    // The path is writable here, leaving the missing connection as the only reason to fail.
    QTest::newRow("no upstream") << "chart.png" << false
                                 << "    Warning: 1 upstream connection expected";
}

void TstChartCommandLine::failuresExitWithError()
{
    QFETCH(QString, chartPath);
    QFETCH(bool, connected);
    QFETCH(QString, line);
    ChartSpec chart;
    chart.path = path(chartPath);
    chart.connected = connected;
    QStringList lines;
    QCOMPARE(run({writeDocument(chart), "-cli", "-verbosity", "3"}, &lines), 1);
    // Only one of the rows has a marker, and QString::arg prints a warning when there is none to
    // replace.
    if (line.contains("%1"))
        line = line.arg(QDir::toNativeSeparators(chart.path));
    QVERIFY2(lines.contains(line), qPrintable(lines.join('\n')));
    // The input still counts as processed; only the failed chart is left out.
    QVERIFY(lines.contains("Processed: 1 Input(s), 0 Transform(s), 0 Output(s), 0 Chart(s)"));
    QVERIFY(!QFile::exists(chart.path));
}

// The message column holds just the fixed part of the line, since the full text includes the
// temporary path. Several rows reach the input by other names, so comparing path texts would not
// be enough to recognise it.
void TstChartCommandLine::refusedTargetsStayAsTheyWere_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    const QString isInput = QStringLiteral("is the file of Input 'in.csv' (Id=1): Chart");
    QTest::newRow("named pipe") << "pipe"
                                << "is not a regular file";
    QTest::newRow("folder") << "folder"
                            << "is not a regular file";
    QTest::newRow("the input") << "in.csv" << isInput;
    QTest::newRow("the input by another name") << "sub/../in.csv" << isInput;
    QTest::newRow("symbolic link to the input") << "link.png" << isInput;
    QTest::newRow("hard link to the input") << "second.png" << isInput;
    QTest::newRow("the document") << "doc.transform"
                                  << "is the open document: Chart";
}

void TstChartCommandLine::refusedTargetsStayAsTheyWere()
{
    QFETCH(QString, target);
    QFETCH(QString, message);
    // Needed for the target "sub/../in.csv", which resolves only if sub exists. Everything is
    // created for every row, though a row targets only one of the names.
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    // Opening a pipe for writing waits for a reader, so a program that opened its target before
    // checking the type would hang here.
    QCOMPARE(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    QVERIFY(QFile::link(path("in.csv"), path("link.png")));
    // A hard link has no trace of the other name; only the file's identity on disk shows that both
    // are the same file.
    QCOMPARE(::link(QFile::encodeName(path("in.csv")).constData(),
                    QFile::encodeName(path("second.png")).constData()),
             0);
    // Must match what init writes, byte for byte.
    const QByteArray input = "x,y\n1,2\n2,4\n3,3\n";

    ChartSpec chart;
    chart.path = path(target);
    const QString document = writeDocument(chart);
    // Taken before the run because the document is itself one of the targets.
    const QByteArray documentBefore = readAll(document);
    QStringList lines;
    QCOMPARE(run({document, "-cli", "-verbosity", "3"}, &lines), 1);
    QCOMPARE(readAll(document), documentBefore);
    QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                         [&](const QString &line) { return line.contains(message); }),
             qPrintable(lines.join('\n')));
    QFile in(path("in.csv"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), input);
    struct stat info;
    // The pipe is examined without being opened, as reading from it could block. lstat also does
    // not follow links, so it reports what stands at that very name.
    QCOMPARE(::lstat(QFile::encodeName(path("pipe")).constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    // The link must still be a link: writing a new file and renaming it over the target would have
    // replaced it.
    QVERIFY(QFileInfo(path("link.png")).isSymLink());
    QVERIFY(QFileInfo(path("folder")).isDir());
}

void TstChartCommandLine::windowAndCommandLineWriteOneChart_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light theme") << false;
    QTest::newRow("dark theme") << true;
}

// A chart file is drawn from the item's settings alone: written in a window with its own
// interface font, a locale that groups digits and possibly the Dark theme, it has the pixels
// a command-line run of the same document writes.
void TstChartCommandLine::windowAndCommandLineWriteOneChart()
{
    QFETCH(bool, dark);
    // The Y values reach 1000 and more so that digit grouping would show on the axis, as 1,000 in
    // place of 1000.
    writeInput(QStringLiteral("x,y\n1,1000\n2,2500\n3,4000\n"));
    ChartSpec chart;
    chart.path = path("chart.png");
    const QString document = writeDocument(chart);
    QStringList lines;
    QCOMPARE(run({document, "-cli"}, &lines), 0);
    const QImage fromCommandLine(chart.path);
    QCOMPARE(fromCommandLine.size(), QSize(1024, 1024));
    // 96 dots per inch, not the screen's resolution (this test platform's is 100).
    QCOMPARE(fromCommandLine.dotsPerMeterX(), 3780);
    // 96 dots per inch divided by 0.0254 metres per inch is 3779.5, stored as 3780 dots per metre.
    QCOMPARE(fromCommandLine.dotsPerMeterY(), 3780);
    const QByteArray commandLineBytes = readAll(chart.path);
    // With the file gone, a window run that failed to load or draw leaves nothing to read, and the
    // byte comparison below fails.
    QVERIFY(QFile::remove(chart.path));

    const QFont font = QApplication::font();
    const QLocale locale;
    // A 6-point interface font would change the labels and the plot area if the chart took its
    // font from the application.
    QFont small = font;
    small.setPointSize(6);
    QApplication::setFont(small);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (dark)
        qApp->setStyleSheet(darkStyleSheet());
    // Declared outside the block so that the image is still there after the scene is destroyed.
    QImage fromWindow;
    {
        ScratchSettings scratch;
        SceneFixture scene;
        BatchSettings batch;
        DocumentReadResult read;
        QString errorText;
        const bool loaded = loadDocument(document, scene.scene(), batch, read, errorText);
        if (loaded)
            scene.runAll();
        fromWindow = QImage(chart.path);
        QCOMPARE(readAll(chart.path), commandLineBytes);
    }
    // Style sheet, locale and font are application-wide, so they are put back for the next row.
    qApp->setStyleSheet(QString());
    QLocale::setDefault(locale);
    QApplication::setFont(font);
    QCOMPARE(fromWindow.size(), fromCommandLine.size());
    // QImage treats different pixel formats as unequal, so both images are brought to one format
    // and only the pixels decide.
    QVERIFY(fromWindow.convertToFormat(QImage::Format_ARGB32) ==
            fromCommandLine.convertToFormat(QImage::Format_ARGB32));
}

// Provides the QApplication that the panel and the file dialog need.
QTEST_MAIN(TstChartCommandLine)
#include "tst_chartcommandline.moc"
